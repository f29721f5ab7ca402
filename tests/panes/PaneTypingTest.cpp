// Typing into the fields of the docked panes as a user does: a click of the
// input device into the field (the pane takes the focus on the activation
// first), then keys from the keyboard. The value arrives in the document.
#include "DGJointCom.h"
#include "DGKeyFrameCom.h"
#include "DockEditView.h"
#include "PaneDoc.h"
#include "PaneTestSupport.h"
#include "WNDComPanels.h"
#include "WNDTimeTableRuler.h"
#include "WNDTimeTableView.h"

namespace {

// A click at the middle of the window, through the window system's queue.
void DeviceClick(CWnd& rWnd) {
  CRect rect;
  rWnd.GetClientRect(&rect);
  const HWND hwnd = rWnd.GetSafeHwnd();
  VeskSendDeviceMouseInput(hwnd, WM_LBUTTONDOWN, rect.Width() / 2, rect.Height() / 2, MK_LBUTTON);
  VeskSendDeviceMouseInput(hwnd, WM_LBUTTONUP, rect.Width() / 2, rect.Height() / 2, 0);
  VeskPumpMessages();
}

void DeviceKey(UINT key, const char* text) {
  VeskSendDeviceKeyInput(key, TRUE, text);
  VeskSendDeviceKeyInput(key, FALSE, nullptr);
}

// Clicks into the field, clears it from the keyboard, types the text and
// commits it with Enter.
void ClickAndType(CWnd& rField, const char* text) {
  DeviceClick(rField);
  ASSERT_EQ(::GetFocus(), rField.GetSafeHwnd()) << "the click left the keyboard elsewhere";
  DeviceKey(VK_END, nullptr);
  for (int i = rField.GetWindowTextLength(); i > 0; --i) DeviceKey(VK_BACK, "\b");
  for (const char* p = text; *p; ++p) {
    const char one[2] = {*p, 0};
    const UINT key = *p == '.' ? 0xBE /* VK_OEM_PERIOD */ : static_cast<UINT>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    DeviceKey(key, one);
  }
  DeviceKey(VK_RETURN, "\r");
  VeskPumpMessages();
}

class EditPaneTypingTest : public DockedPaneTest<CDockEditView, 260> {
 protected:
  void SetUp() override {
    DockedPaneTest::SetUp();
    pane_->SetActiveDoc(doc_.get());
  }
};

TEST_F(EditPaneTypingTest, AClickIntoTheJointNameFieldTakesTheTyping) {
  SetCommand(COMMODE_EDITJOINT, 0);
  doc_->SetSelJointId(3);
  Notify(UPDDOC_SELECT);
  ClickAndType(pane_->m_pJointSel->m_pSub->m_pJointCom->m_edName, "neck");
  EXPECT_EQ(Joints().GetJoint(3)->JNM, "neck");
  ClickAndType(pane_->m_pJointSel->m_pSub->m_pJointCom->m_edUserId, "42");
  EXPECT_EQ(Joints().GetJoint(3)->UID, 42);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(EditPaneTypingTest, AClickIntoAKeyValueFieldTakesTheTyping) {
  SetCommand(COMMODE_EDITMOTION, EDCOMMAND_MOVE);
  Joints().GetJoint(1)->RTP = ROTTYPE_BALL;
  doc_->SetSelMotionId(0);
  doc_->SetFrameTimeVal(10);
  doc_->SetSelJointId(1);  // keys at 0 and 10 of motion 0
  Notify(UPDDOC_SELECT);
  CDGKeyFrameCom& page = *pane_->m_pMotMove->m_pSub->m_pKeyFrameCom;
  ClickAndType(page.m_wndMov.m_edValue[1], "2.5");
  EXPECT_EQ(Joints().GetKeyFrameAtFrame(1, 0, 10)->POS[1], 2.5f);
}

// A click on a button of a pane takes the keyboard from the pane as well.
TEST_F(EditPaneTypingTest, AClickOnAComboOrButtonOfAPaneTakesTheFocus) {
  SetCommand(COMMODE_EDITJOINT, 0);
  doc_->SetSelJointId(3);
  Notify(UPDDOC_SELECT);
  CCTJoint_TypeCmb& type = pane_->m_pJointSel->m_pSub->m_pJointCom->m_cbJointType;
  pane_->m_pJointSel->SetFocus();
  DeviceClick(type);
  EXPECT_EQ(::GetFocus(), type.GetSafeHwnd());
  type.SendMessage(CB_SHOWDROPDOWN, FALSE, 0);  // closes the list the click opened
  VeskPumpMessages();
}

class TimeTableTypingTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    view_ = new CWNDTimeTableView;
    ASSERT_TRUE(view_->Create(frame_));
    view_->SetRect(CRect(0, 0, 900, 300));
    doc_->SetSelMotionId(0);
    view_->SetActiveDoc(doc_.get());
    Forward([this](BYTE kind, void* sender) { view_->UpdateDocData(kind, sender); });
    view_->UpdateDocData(PANE_UPD_EDIT, nullptr);
    Pump();
  }
  void TearDown() override {
    Forward(nullptr);
    view_->DestroyWindow();
    delete view_;
    PaneTest::TearDown();
  }
  CWNDTimeTableView* view_ = nullptr;
};

TEST_F(TimeTableTypingTest, AClickIntoTheCurrentFrameFieldTakesTheTyping) {
  ClickAndType(view_->m_pTitleJName->m_edFrame, "37");
  EXPECT_EQ(doc_->m_iFrameTimeVal, 37);
}

}  // namespace
