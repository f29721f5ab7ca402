// Fixture of the pane tests: a program folder of the test's own, the
// run-state trace without a main frame, a document holding the rich test
// character, a frame window to dock and parent the windows under test, a
// record of every change the document's hub reports, and modal answers
// (message boxes recorded, pop-up menus answered from a queue).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../formats/DocumentFixtures.h"
#include "../shell/ShellTestSupport.h"
#include "ComMode.h"
#include "DTUndo.h"
#include "JointContainer.h"
#include "MainFrame.h"
#include "MeshContainer.h"
#include "ProgramFolder.h"
#include "RunStateTrace.h"
#include "VeskDoc.h"
#include "afx_frame.h"
#include "afxcmn.h"
#include "afxext.h"
#include "windlg.h"

// One change the hub reported.
struct REPORT {
  BYTE kind;
  void* sender;
};

class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = OpenTestProgramFolder("panes", trace_);
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind == VESK_MODAL_MESSAGEBOX) {
        boxes_.push_back(request.text ? request.text : "");
        return IDOK;
      }
      if (request.kind == VESK_MODAL_MENU) {
        menus_.push_back(request.menu);
        if (menuAnswers_.empty()) return 0;
        const INT_PTR answer = menuAnswers_.front();
        menuAnswers_.pop_front();
        return answer;
      }
      return 0;
    });
    doc_ = std::make_unique<CVeskDoc>();
    PlaceRichDocument(*doc_);
    doc_->GetComMode()->AddUpdateCallBackAllWays(&PaneTest::Record, this, 0);
    frame_ = new CFrameWnd;
    ASSERT_TRUE(frame_->Create(NULL, "panes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 700)));
    frame_->EnableDocking(CBRS_ALIGN_ANY);
  }

  void TearDown() override {
    if (frame_->GetSafeHwnd()) frame_->DestroyWindow();  // the frame deletes itself
    doc_.reset();
    VeskSetModalHook(nullptr);
    CloseTestProgramFolder(dir_, trace_);
  }

  static int Record(void* data, BYTE kind, void* sender) {
    auto* self = static_cast<PaneTest*>(data);
    self->reports_.push_back({kind, sender});
    if (self->forward_) self->forward_(kind, sender);
    return 1;
  }

  // Every change the hub reports also reaches f, as the main frame passes
  // them to the panes.
  void Forward(std::function<void(BYTE, void*)> f) { forward_ = std::move(f); }

  int CountKind(BYTE kind) const {
    int n = 0;
    for (const REPORT& report : reports_) n += report.kind == kind;
    return n;
  }

  static void Pump() { VeskPumpMessages(); }

  // A left click at a client point of the window, through the input road.
  static void Click(HWND hwnd, int x, int y) {
    VeskSendMouseInput(hwnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON, 0);
    VeskSendMouseInput(hwnd, WM_LBUTTONUP, x, y, 0, 0);
    Pump();
  }
  static void ClickCenter(CWnd& rWnd) {
    CRect rect;
    rWnd.GetClientRect(&rect);
    Click(rWnd.GetSafeHwnd(), rect.Width() / 2, rect.Height() / 2);
  }
  static void RightClick(HWND hwnd, int x, int y) {
    VeskSendMouseInput(hwnd, WM_RBUTTONDOWN, x, y, MK_RBUTTON, 0);
    VeskSendMouseInput(hwnd, WM_RBUTTONUP, x, y, 0, 0);
    Pump();
  }
  // A key press and release at the focused window.
  static void Key(UINT key, const char* text = nullptr) {
    VeskSendKeyInput(key, TRUE, text);
    VeskSendKeyInput(key, FALSE, nullptr);
    Pump();
  }
  // Types the text into the focused edit, replacing its content, and
  // commits it with Enter.
  static void TypeAndEnter(CWnd& rEdit, const char* text) {
    rEdit.SetFocus();
    rEdit.SendMessage(EM_SETSEL, 0, -1);
    for (const char* p = text; *p; ++p) {
      const char one[2] = {*p, 0};
      VeskSendKeyInput(VirtualKey(*p), TRUE, one);
      VeskSendKeyInput(VirtualKey(*p), FALSE, nullptr);
    }
    Key(VK_RETURN);
  }

  // A click at the middle of the window as the input device makes it,
  // through the window system's queue (the activation comes first).
  static void DeviceClick(CWnd& rWnd) {
    CRect rect;
    rWnd.GetClientRect(&rect);
    VeskSendDeviceMouseInput(rWnd.GetSafeHwnd(), WM_LBUTTONDOWN, rect.Width() / 2, rect.Height() / 2, MK_LBUTTON);
    VeskSendDeviceMouseInput(rWnd.GetSafeHwnd(), WM_LBUTTONUP, rect.Width() / 2, rect.Height() / 2, 0);
    Pump();
  }
  static void DeviceKey(UINT key, const char* text) {
    VeskSendDeviceKeyInput(key, TRUE, text);
    VeskSendDeviceKeyInput(key, FALSE, nullptr);
  }
  // Clicks into the field, clears it from the keyboard, types the text and
  // commits it with Enter, all as a user does.
  static void ClickAndType(CWnd& rField, const char* text) {
    DeviceClick(rField);
    ASSERT_EQ(::GetFocus(), rField.GetSafeHwnd()) << "the click left the keyboard elsewhere";
    DeviceKey(VK_END, nullptr);
    for (int i = rField.GetWindowTextLength(); i > 0; --i) DeviceKey(VK_BACK, "\b");
    for (const char* p = text; *p; ++p) {
      const char one[2] = {*p, 0};
      DeviceKey(VirtualKey(*p), one);
    }
    DeviceKey(VK_RETURN, "\r");
    Pump();
  }

  // A click on the tab's page header.
  static void ClickTab(CTabCtrl& rTab, int page) {
    CRect rect;
    rTab.GetItemRect(page, &rect);
    Click(rTab.GetSafeHwnd(), rect.CenterPoint().x, rect.CenterPoint().y);
  }

  // The key that types an ASCII character on a US layout.
  static UINT VirtualKey(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<UINT>(c - 'a' + 'A');
    if (c == '.') return 0xBE;  // VK_OEM_PERIOD
    if (c == '-') return 0xBD;  // VK_OEM_MINUS
    return static_cast<UINT>(c);
  }

  static std::string WindowText(CWnd& rWnd) {
    char buffer[512] = "";
    rWnd.GetWindowText(buffer, sizeof buffer);
    return buffer;
  }
  static std::string ItemText(CListCtrl& rList, int item, int column) {
    char buffer[512] = "";
    rList.GetItemText(item, column, buffer, sizeof buffer);
    return buffer;
  }
  static bool Visible(CWnd& rWnd) { return (rWnd.GetStyle() & WS_VISIBLE) != 0; }

  CMEJointContainer& Joints() { return *doc_->GetJointContainer(); }
  CMEMeshList& Meshes() { return doc_->GetMeshContainer()->GetMeshList(); }
  void Notify(BYTE kind, void* sender = nullptr) { doc_->GetComMode()->UpdateDocDatas(sender, kind); }
  void SetCommand(BYTE mode, BYTE command) {
    CComMode* hub = doc_->GetComMode();
    if (mode == COMMODE_EDITJOINT) hub->GetEditJointData()->SetEditCommand(command);
    if (mode == COMMODE_EDITMOTION) hub->GetEditMotionData()->SetEditCommand(command);
    hub->SetComMode(mode);
  }

  std::string dir_;
  std::unique_ptr<CRunStateTrace> trace_;
  std::unique_ptr<CVeskDoc> doc_;
  CFrameWnd* frame_ = nullptr;
  std::vector<REPORT> reports_;
  std::vector<std::string> boxes_;
  std::vector<HMENU> menus_;
  std::deque<INT_PTR> menuAnswers_;
  std::function<void(BYTE, void*)> forward_;
};

// A pane of class P docked in the frame at the given extent, fed every
// change the hub reports as the main frame feeds its panes.
template <class P, int kDockedExtent>
class DockedPaneTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    pane_ = new P;
    ASSERT_TRUE(pane_->Create(frame_));
    pane_->SetDockedExtent(kDockedExtent);
    frame_->RecalcLayout();
    Pump();
    Forward([this](BYTE kind, void* sender) { pane_->UpdateDocData(kind, sender); });
  }
  void TearDown() override {
    Forward(nullptr);
    pane_->DestroyWindow();
    delete pane_;
    PaneTest::TearDown();
  }

  P* pane_ = nullptr;
};
