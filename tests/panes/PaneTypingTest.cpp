// Typing into the fields of the docked panes as a user does: a click of the
// input device into the field (the pane takes the focus on the activation
// first), then keys from the keyboard. The value arrives in the document.
#include "DGJointCom.h"
#include "DGKeyFrameCom.h"
#include "DockEditView.h"
#include "PaneTestSupport.h"
#include "WNDComPanels.h"

namespace {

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

}  // namespace
