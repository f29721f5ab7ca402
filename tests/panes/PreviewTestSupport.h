// Fixture of the motion preview tests: the program started on the sample
// character with its first motion selected, the preview dialog opened
// modally with a scenario played inside it, message boxes recorded, and
// waits that pump the event loop until a condition holds.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../app/ProgramTestSupport.h"
#include "CTPlayButton.h"
#include "DGMotionPreview.h"
#include "ListWalk.h"
#include "PreviewIds.h"

class PreviewTest : public ProgramTest {
 protected:
  static constexpr const char* kCaption = "モーションプレビュー";
  static constexpr int kWalkLength = 48;

  void SetUp() override {
    ProgramTest::SetUp();
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind == VESK_MODAL_MESSAGEBOX) {
        boxes_.push_back(request.text ? request.text : "");
        if (onBox_) onBox_();
        return IDOK;
      }
      if (request.kind == VESK_MODAL_DIALOG && request.caption && std::string(request.caption) == kCaption) {
        CDGMotionPreview* dialog = dynamic_cast<CDGMotionPreview*>(CWnd::FromHandlePermanent(request.hwnd));
        if (scenario_ && dialog) scenario_(*dialog);
        // The dialog is left to the scenario's close requests.
        return 0;
      }
      return request.kind == VESK_MODAL_DIALOG ? dialogAnswer_ : 0;
    });
    ASSERT_TRUE(Start({Sample()}));
    doc_ = ActiveDoc();
    ASSERT_NE(doc_, nullptr);
    doc_->SetSelMotionId(0);
    doc_->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
    SetPreviewPlayState(1);
  }

  void TearDown() override {
    SetPreviewPlayState(1);
    ProgramTest::TearDown();
  }

  // Opens the preview on the active document with the frame's options and
  // plays the scenario inside it; returns when the dialog has ended.
  INT_PTR RunPreview(const std::function<void(CDGMotionPreview&)>& scenario) {
    return RunPreview(Main()->m_dtPreviewOption, scenario);
  }
  INT_PTR RunPreview(const DT_RENDEROPTION& option, const std::function<void(CDGMotionPreview&)>& scenario) {
    scenario_ = scenario;
    CDGMotionPreview dialog(doc_, option, Main());
    const INT_PTR result = dialog.DoModal();
    scenario_ = nullptr;
    return result;
  }

  // Pumps the event loop until the condition holds; false after 30 s, so a
  // hang fails the test instead of stopping the run.
  static bool PumpUntil(const std::function<bool()>& condition) {
    const DWORD start = timeGetTime();
    while (!condition()) {
      if (timeGetTime() - start > 30000) return false;
      VeskPumpMessages();
    }
    return true;
  }

  // Pumps until n more frames have been drawn.
  static bool PumpFrames(CDGMotionPreview& dialog, int n) {
    const int target = dialog.GetRenderWnd().GetDrawnFrames() + n;
    return PumpUntil([&] { return dialog.GetRenderWnd().GetDrawnFrames() >= target; });
  }

  // The frame times of the frames drawn after the first `first` (by default
  // from now on), pumping until the condition holds for them (at most the
  // window's log size).
  static std::vector<int> WatchFrames(CDGMotionPreview& dialog, const std::function<bool(const std::vector<int>&)>& done,
                                      int first = -1) {
    CWNDMotionPreview& wnd = dialog.GetRenderWnd();
    if (first < 0) first = wnd.GetDrawnFrames();
    std::vector<int> seen;
    PumpUntil([&] {
      CArrayBuffer<int> log;
      wnd.GetFrameLog(log);
      const int fresh = std::min(wnd.GetDrawnFrames() - first, log.GetSize());
      seen.assign(log.GetData() + log.GetSize() - fresh, log.GetData() + log.GetSize());
      return fresh >= CWNDMotionPreview::kFrameLogSize || done(seen);
    });
    return seen;
  }

  // The user's close box.
  static void Close(CDGMotionPreview& dialog) { dialog.SendMessage(WM_CLOSE, 0, 0); }

  static void Click(HWND button) {
    VeskSendMouseInput(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON, 0);
    VeskSendMouseInput(button, WM_LBUTTONUP, 5, 5, 0, 0);
    VeskPumpMessages();
  }

  // Every byte of every mesh's vertices and faces.
  std::string MeshBytes() const {
    std::string bytes;
    ForEachElement(doc_->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
      bytes.append(reinterpret_cast<const char*>(mesh->m_aVertices.GetData()),
                   sizeof(ME_VERTEX) * mesh->m_aVertices.GetSize());
      bytes.append(reinterpret_cast<const char*>(mesh->m_aFaces.GetData()), sizeof(ME_FACE) * mesh->m_aFaces.GetSize());
    });
    return bytes;
  }

  CVeskDoc* doc_ = nullptr;
  std::function<void(CDGMotionPreview&)> scenario_;
  std::function<void()> onBox_;
};
