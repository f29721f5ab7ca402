/*
 * Keeps one device per type for the user-interface thread and, on request, one per type for each
 * render worker. GetDevice picks between the two sets by the calling thread, so drawing code asks
 * in the same way on either. Create has to run before PrepareWorkerDevices, because the worker
 * devices are made from the main ones. Render targets and material textures go through the main
 * devices, and PrepareWorkerTarget then hands a Direct3D half over to a worker. CleanUp brings
 * everything back to the state after construction.
 */
#include "RenderDeviceServer.h"

#include <cstring>

#include "DeviceBase.h"
#include "DeviceDX.h"
#include "DeviceGL.h"
#include "DibImage.h"
#include "Mesh.h"
#include "MissingTextureReport.h"
#include "PixelImage.h"
#include "RenderTarget.h"
#include "RunState.h"
#include "TextString.h"
#include "TexturePath.h"
#include "afx_app.h"
#include "crtio.h"

namespace {
PFN_GETRENDERDEVICESERVER gpfnGetServer = nullptr;
void* gpServerOwner = nullptr;
}  // namespace

CRenderDeviceServer* GetRenderDeviceServer() { return gpfnGetServer ? gpfnGetServer(gpServerOwner) : nullptr; }

void SetRenderDeviceServerOwner(PFN_GETRENDERDEVICESERVER get, void* owner) {
  gpfnGetServer = get;
  // Without a getter the owner is dropped too, so no pointer to a departed owner stays behind.
  gpServerOwner = get ? owner : nullptr;
}

CRenderDeviceServer::CRenderDeviceServer()
    : m_pDevice{nullptr, nullptr}, m_pWorkerDevice{}, m_bWorkersFailed{0, 0} {}

CRenderDeviceServer::~CRenderDeviceServer() { CleanUp(); }

// Cleans up first, so a second call replaces the devices instead of leaking them, and worker types
// that failed may be tried again. One missing device is no failure: a null Direct3D slot beside an
// OpenGL device still gives 1.
BOOL CRenderDeviceServer::Create(CWnd* pFrame) {
  AddRunState("CRenderDeviceServer::Create");
  CleanUp();
  m_pDevice[DEVICE_DEVTYPE_DX] = CreateDeviceDX(pFrame);
  m_pDevice[DEVICE_DEVTYPE_GL] = CreateDeviceGL(pFrame);
  return (m_pDevice[DEVICE_DEVTYPE_DX] != nullptr || m_pDevice[DEVICE_DEVTYPE_GL] != nullptr) ? 1 : 0;
}

CDeviceBase* CRenderDeviceServer::CreateDeviceDX(CWnd* pFrame) {
  CDeviceDX* pDevice = new CDeviceDX;
  if (pDevice->Create(pFrame)) return pDevice;
  delete pDevice;
  return nullptr;
}

CDeviceBase* CRenderDeviceServer::CreateDeviceGL(CWnd* pFrame) {
  CDeviceGL* pDevice = new CDeviceGL;
  if (pDevice->Create(pFrame)) return pDevice;
  delete pDevice;
  return nullptr;
}

// Each slot is null after its delete, so this may run repeatedly, as it does from Create and again
// from the destructor.
void CRenderDeviceServer::CleanUp() {
  AddRunState("CRenderDeviceServer::CleanUp");
  for (auto& devices : m_pWorkerDevice) {
    for (CDeviceBase*& pDevice : devices) {
      delete pDevice;
      pDevice = nullptr;
    }
  }
  for (CDeviceBase*& pDevice : m_pDevice) {
    delete pDevice;
    pDevice = nullptr;
  }
  m_bWorkersFailed[0] = m_bWorkersFailed[1] = 0;
}

// Answers for the calling thread: on a render worker this is 0 until PrepareWorkerDevices has made
// that worker's device, even when the main device exists.
BOOL CRenderDeviceServer::IsEnableDevice(BYTE byDevType) const {
  AddRunState("CRenderDeviceServer::IsEnableDevice");
  return GetDevice(byDevType) != nullptr ? 1 : 0;
}

CDeviceBase* CRenderDeviceServer::GetDevice(BYTE byDevType) const {
  if (byDevType >= DEVICE_DEVTYPE_NUM) return nullptr;
  const int slot = GetRenderWorkerSlot();
  return slot >= 0 ? m_pWorkerDevice[slot][byDevType] : m_pDevice[byDevType];
}

// Fills only the empty slots, so calls after a success merely check them. If slot 2 fails, slots 0
// and 1 keep their devices and slot 3 is not tried; later calls return 0 at once until CleanUp
// clears the mark.
BOOL CRenderDeviceServer::PrepareWorkerDevices(BYTE byDevType) {
  AddRunState("CRenderDeviceServer::PrepareWorkerDevices");
  if (byDevType >= DEVICE_DEVTYPE_NUM || m_pDevice[byDevType] == nullptr || m_bWorkersFailed[byDevType]) return 0;
  for (auto& devices : m_pWorkerDevice) {
    CDeviceBase*& pDevice = devices[byDevType];
    if (pDevice != nullptr) continue;
    if (byDevType == DEVICE_DEVTYPE_GL) {
      pDevice = CreateDeviceGL(m_pDevice[byDevType]->GetOwnerWnd());
    } else {
      auto* pDX = new CDeviceDX;
      // The cast holds because the Direct3D slot is filled by CreateDeviceDX alone.
      if (pDX->CreateLike(*static_cast<CDeviceDX*>(m_pDevice[byDevType]))) {
        pDevice = pDX;
      } else {
        delete pDX;
      }
    }
    if (pDevice == nullptr) {
      // Not asked again at every redraw: the views of the type are drawn on
      // the user-interface thread from now on.
      m_bWorkersFailed[byDevType] = 1;
      return 0;
    }
  }
  return 1;
}

BOOL CRenderDeviceServer::PrepareWorkerTarget(CRenderTarget* pTarget, BYTE byDevType, int slot) {
  AddRunState("CRenderDeviceServer::PrepareWorkerTarget");
  if (pTarget == nullptr || byDevType >= DEVICE_DEVTYPE_NUM || slot < 0 || slot >= kRenderWorkerCount) return 0;
  CDeviceBase* pDevice = m_pWorkerDevice[slot][byDevType];
  if (pDevice == nullptr) return 0;
  if (byDevType == DEVICE_DEVTYPE_GL) return pTarget->IsUsable(byDevType);
  // The result replaces the usable mark, so after a failed adoption CRenderTarget::Render does not
  // present this half either.
  pTarget->SetUsable(DEVICE_DEVTYPE_DX, static_cast<CDeviceDX*>(pDevice)->AdoptRenderTarget(pTarget));
  return pTarget->IsUsable(DEVICE_DEVTYPE_DX);
}

BOOL CRenderDeviceServer::CreateRenderTarget(CRenderTarget* pTarget, CWnd* pView, const CIntPoint& size) {
  AddRunState("CRenderDeviceServer::CreateRenderTarget");
  if (pTarget == nullptr) return 1;
  // A type without a device leaves its mark as it was, which is 0 in a new target.
  if (auto* pDX = static_cast<CDeviceDX*>(m_pDevice[DEVICE_DEVTYPE_DX])) {
    pTarget->SetUsable(DEVICE_DEVTYPE_DX, pDX->CreateRenderTarget(pTarget, pView, size));
  }
  if (auto* pGL = static_cast<CDeviceGL*>(m_pDevice[DEVICE_DEVTYPE_GL])) {
    pTarget->SetUsable(DEVICE_DEVTYPE_GL, pGL->CreateRenderTarget(pTarget, pView, size));
  }
  return 1;
}

BOOL CRenderDeviceServer::LoadPictureFromBMP(CPixelImage* pImage, LPCSTR path) {
  CBMPLoader loader;
  if (!loader.LoadFile(path)) return 0;
  return pImage->CreateFromDibImage(loader, 1);
}

BOOL CRenderDeviceServer::LoadPicture(CPixelImage* pImage, LPCSTR fileName, LPCSTR folder) {
  AddRunState("CRenderDeviceServer::LoadPicture");
  CTextString path;
  if (!FindTexturePath(path, fileName, folder)) {
    // Named, since a model may carry many textures; one file's are told
    // together.
    CMissingTextureReport::Add(fileName);
    return 0;
  }
  // The bitmap loader needs no device; the Direct3D device is the second try, so on OpenGL alone
  // only what CBMPLoader reads can be loaded. A null image skips both and ends in the message.
  if (pImage != nullptr && LoadPictureFromBMP(pImage, path.GetPtr())) return 1;
  CDeviceBase* pDX = m_pDevice[DEVICE_DEVTYPE_DX];
  if (pImage != nullptr && pDX != nullptr && pDX->LoadPicture(pImage, path.GetPtr(), folder)) return 1;
  CTextString message(fileName);
  message.Append("テクスチャピクチャーの読み込みに失敗しました");
  AfxMessageBox(message.GetPtr());
  return 0;
}

BOOL CRenderDeviceServer::CreateMaterial(CMEMaterial* pMaterial, LPCSTR folder) {
  AddRunState("CRenderDeviceServer::CreateMaterial");
  if (pMaterial == nullptr || pMaterial->m_mtMaterial.m_byTexture != 1) return 1;
  auto* pImage = static_cast<CPixelImage*>(pMaterial->GetTextureImage());
  if (pImage == nullptr) {
    pImage = new CPixelImage;
    pMaterial->SetTextureImage(pImage);
  }
  // The name is read from the material's record, which is NUL-terminated
  // within its field whatever the file held.
  char name[sizeof(pMaterial->m_mtMaterial.TNM) + 1];
  std::memcpy(name, pMaterial->m_mtMaterial.TNM, sizeof(pMaterial->m_mtMaterial.TNM));
  // The buffer is one byte longer than the field, so a name that fills the field completely is
  // still terminated.
  name[sizeof(name) - 1] = '\0';
  if (!LoadPicture(pImage, name, folder)) {
    // The material keeps its texture's name, so that a save or an export
    // still carries it; without a picture it is drawn untextured.
    pMaterial->SetTextureImage(nullptr);
    return 0;
  }
  for (CDeviceBase* pDevice : m_pDevice) {
    if (pDevice != nullptr) pDevice->CreateMaterial(pMaterial);
  }
  return 1;
}
