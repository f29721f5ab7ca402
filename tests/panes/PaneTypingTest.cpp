// Typing into the fields of the docked panes as a user does: a click of the
// input device into the field (the pane takes the focus on the activation
// first), then keys from the keyboard. The value arrives in the document.
#include "DGJointCom.h"
#include "DGKeyFrameCom.h"
#include "DTUndo.h"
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

// Characters this system cannot hold, typed into the joint name field as an
// input method commits them, are refused with a message naming them: the
// joint keeps its name, the field shows it again and no undo step is made.
TEST_F(EditPaneTypingTest, AJointNameWithCharactersThatCannotBeHeldIsRefused) {
  SetCommand(COMMODE_EDITJOINT, 0);
  doc_->SetSelJointId(3);
  Notify(UPDDOC_SELECT);
  CWnd& field = pane_->m_pJointSel->m_pSub->m_pJointCom->m_edName;
  const CTextString before = Joints().GetJoint(3)->JNM;
  const int undoBefore = doc_->GetDTUndo()->IsUndo();
  DeviceClick(field);
  ASSERT_EQ(::GetFocus(), field.GetSafeHwnd());
  field.SendMessage(EM_SETSEL, 0, -1);
  VeskSendInputMethodText("\xED\x95\x9C\xC3\xA9");
  DeviceKey(VK_RETURN, "\r");
  Pump();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "名前に使えない文字があります: <U+D55C><U+00E9>\n名前は変わりません");
  EXPECT_EQ(Joints().GetJoint(3)->JNM, before);
  EXPECT_EQ(WindowText(field), before.GetPtr());
  EXPECT_EQ(doc_->GetDTUndo()->IsUndo(), undoBefore);
  // The same field takes a name of characters the system holds.
  boxes_.clear();
  ClickAndType(field, "neck");
  EXPECT_EQ(Joints().GetJoint(3)->JNM, "neck");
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
