// Helpers of the render tests: counting the system-error boxes of failed
// checks, a recording device, and pixels of an OpenGL render target.
#pragma once

#include <cstring>
#include <vector>

#include "DeviceBase.h"
#include "RunStateTrace.h"
#include "VertexServer.h"
#include "windlg.h"

// Installs a run-state trace (checks report only while one is installed)
// and answers every message box, counting the system-error boxes and
// keeping the texts of the others.
class CheckCounter {
 public:
  CheckCounter() {
    gpRunStateTrace = &m_Trace;
    VeskSetModalHook([this](const VeskModalRequest& r) -> INT_PTR {
      if (r.kind != VESK_MODAL_MESSAGEBOX) return IDCANCEL;
      if (r.text != nullptr && std::strcmp(r.text, "システムエラー") == 0) {
        ++m_iErrors;
      } else {
        m_Messages.emplace_back(r.text ? r.text : "");
      }
      return IDOK;
    });
  }
  ~CheckCounter() {
    VeskSetModalHook(nullptr);
    gpRunStateTrace = nullptr;
  }
  int Errors() const { return m_iErrors; }
  const std::vector<std::string>& Messages() const { return m_Messages; }

 private:
  CRunStateTrace m_Trace;
  int m_iErrors = 0;
  std::vector<std::string> m_Messages;
};

// A device that records each batch it is given.
class RecordingDevice : public CDeviceBase {
 public:
  struct Batch {
    BYTE server;
    BYTE verType;
    int vertices;
    int primitives;
    CMEMaterial* material;
    std::vector<BYTE> bytes;
  };
  void ClearRenderTarget(DWORD) override {}
  void ClearZBuffer(float) override {}
  void ClearStencil(int) override {}
  BOOL CreateMaterial(CMEMaterial*) override { return 1; }
  void SetLight(CLight*) override {}
  void SetCameraState(CCamera* camera) override { CDeviceBase::SetCameraState(camera); }
  void SetRenderTarget(CRenderTarget*) override {}
  using CDeviceBase::Draw;
  void Draw(CVertexServerBase* server) override {
    Batch batch{server->DrawFunc(), server->GetVerType(), server->GetVertexCount(), server->GetPrimitiveCount(),
                server->GetMaterial(), {}};
    batch.bytes.assign(server->GetVertexBuffer(), server->GetVertexBuffer() + server->GetByteCount());
    batches.push_back(batch);
    CDeviceBase::Draw(server);
  }
  std::vector<Batch> batches;
};

// Every server empty and detached, as at the start of a frame.
inline void ResetAllServers() {
  CVertexServerBase* servers[] = {&g_VertexServer_Line, &g_VertexServer_Tri, &g_VertexServer_Point,
                                  &g_VertexServer_Line2D, &g_VertexServer_Tri2D};
  for (CVertexServerBase* s : servers) {
    s->ResetVertexPool();
    s->SetTargetDevice(nullptr);
  }
}
