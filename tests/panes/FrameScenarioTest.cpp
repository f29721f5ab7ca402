// The panes in the real program: the sample opened in the main frame, the
// edits a user makes in the panes and their dialogs, an undo, a save and a
// fresh open that shows every kept edit.
#include "../app/ProgramTestSupport.h"
#include "CTDockViewModeTab.h"
#include "DGJointMove.h"
#include "DGVertexList.h"
#include "WNDComPanels.h"

namespace {

void Pump() { VeskPumpMessages(); }

void Click(CWnd& wnd, CPoint point) {
  VeskSendMouseInput(wnd.GetSafeHwnd(), WM_LBUTTONDOWN, point.x, point.y, MK_LBUTTON, 0);
  VeskSendMouseInput(wnd.GetSafeHwnd(), WM_LBUTTONUP, point.x, point.y, 0, 0);
  Pump();
}

void ClickCenter(CWnd& wnd) {
  CRect rect;
  wnd.GetClientRect(&rect);
  Click(wnd, rect.CenterPoint());
}

void Key(UINT key, const char* text = nullptr) {
  VeskSendKeyInput(key, TRUE, text);
  VeskSendKeyInput(key, FALSE, nullptr);
  Pump();
}

void TypeAndEnter(CWnd& edit, const char* text) {
  edit.SetFocus();
  edit.SendMessage(EM_SETSEL, 0, -1);
  for (const char* p = text; *p; ++p) {
    const char one[2] = {*p, 0};
    const UINT key = *p == '.' ? 0xBE : *p == '-' ? 0xBD : static_cast<UINT>(*p);
    VeskSendKeyInput(key, TRUE, one);
    VeskSendKeyInput(key, FALSE, nullptr);
  }
  Key(VK_RETURN);
}

CPoint CellCenter(CListCtrl& list, int item, int column) {
  CRect rect;
  list.GetSubItemRect(item, column, LVIR_LABEL, rect);
  return rect.CenterPoint();
}

}  // namespace

class FrameScenarioTest : public ProgramTest {};

TEST_F(FrameScenarioTest, EditsInThePanesSurviveSaveAndOpen) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  CMEJointContainer& joints = *doc->GetJointContainer();
  CCTDockViewModeTab& tab = Main()->m_pDockListView->m_Tab;
  CWNDModePanel& panel = *Main()->m_pWNDModePanel;
  ASSERT_TRUE(::IsWindowVisible(panel.GetSafeHwnd()));

  // Rename joint 2 in the tree: select it, edit its label, Enter.
  CCTJointTree& tree = tab.m_JointPage.m_Tree;
  HTREEITEM item = tree.SerchJointItem(2);
  ASSERT_NE(item, nullptr);
  tree.EnsureVisible(item);
  CRect label;
  tree.GetItemRect(item, &label, TRUE);
  Click(tree, label.CenterPoint());
  ASSERT_EQ(doc->m_iSelJointId, 2);
  tree.SetFocus();
  HWND editor = reinterpret_cast<HWND>(tree.SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
  ASSERT_NE(editor, nullptr);
  ::SetWindowTextA(editor, "spine");
  Key(VK_RETURN);
  EXPECT_EQ(joints.GetJoint(2)->JNM, "spine");

  // Rename motion 1 in the motion list, in place.
  CRect header;
  tab.GetItemRect(1, &header);
  Click(tab, header.CenterPoint());
  CCTLISTMotion& motions = tab.m_MotionList;
  ASSERT_EQ(motions.GetItemCount(), 2);
  const CPoint cell = CellCenter(motions, 1, 2);
  Click(motions, CPoint(cell.x - 6, cell.y));
  Click(motions, CPoint(cell.x + 6, cell.y));
  ASSERT_TRUE(motions.IsEditing());
  motions.GetInPlaceEdit().SetWindowText("wave");
  Key(VK_RETURN);
  EXPECT_STREQ(joints.GetMotionData(1)->NAME, "wave");

  // Add a motion: the smallest free id is 2.
  ClickCenter(tab.m_btMotionAdd);
  ASSERT_NE(joints.GetMotionData(2), nullptr);
  EXPECT_EQ(doc->m_iSelMotionFrame, 2);
  EXPECT_EQ(motions.GetItemCount(), 3);

  // The base position of joint 2 in its dialog (joint MOVE is the start command).
  CDGJointMove& move = *Main()->m_pDockEditView->m_pJointPos->m_pSub->m_pJointMove;
  ASSERT_TRUE(::IsWindowVisible(move.GetSafeHwnd()));
  TypeAndEnter(move.m_edPos[0], "1.5");
  EXPECT_EQ(joints.GetJoint(2)->OPOS.x, 1.5f);

  // BIND through the mode panel, then lock vertices in the vertex list.
  ClickCenter(panel.m_btCommand[2]);
  ASSERT_EQ(doc->GetComMode()->GetEditJointData()->GetEditCommand(), EDCOMMAND_BIND);
  CDGVertexList& vertices = *Main()->m_pDockEditView->m_pJointBind->m_pVertexList;
  ASSERT_TRUE(::IsWindowVisible(vertices.GetSafeHwnd()));
  CMEMesh* mesh = CMEMeshList::GetAt(doc->GetMeshContainer()->GetMeshList().GetHeadPosition());
  for (int i = 0; i < 3; ++i) mesh->m_aVertices.m_pData[i].Select = 1;
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  ASSERT_EQ(vertices.m_List.GetItemCount(), 3);
  vertices.m_List.SetCheck(0, TRUE);
  vertices.m_List.SetCheck(1, TRUE);
  EXPECT_EQ(mesh->m_aVertices.m_pData[0].Lock, 1);
  EXPECT_EQ(mesh->m_aVertices.m_pData[1].Lock, 1);

  // Undo takes back the last lock only.
  Main()->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
  Pump();
  EXPECT_EQ(mesh->m_aVertices.m_pData[1].Lock, 0);
  EXPECT_EQ(mesh->m_aVertices.m_pData[0].Lock, 1);
  EXPECT_FALSE(vertices.m_List.GetCheck(1));
  EXPECT_TRUE(doc->IsModified());

  // Save, open again and compare.
  const std::string path = dir_ + "/work/edited.vko";
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  EXPECT_FALSE(doc->IsModified());
  doc->OnCloseDocument();
  Pump();
  ASSERT_NE(theApp.OpenDocumentFile(path.c_str()), nullptr);
  Pump();
  CVeskDoc* again = ActiveDoc();
  ASSERT_NE(again, nullptr);
  CMEJointContainer& reread = *again->GetJointContainer();
  EXPECT_EQ(reread.GetJoint(2)->JNM, "spine");
  EXPECT_EQ(reread.GetJoint(2)->OPOS.x, 1.5f);
  EXPECT_STREQ(reread.GetMotionData(1)->NAME, "wave");
  ASSERT_NE(reread.GetMotionData(2), nullptr);
  EXPECT_STREQ(reread.GetMotionData(2)->NAME, "新規");
  CMEMesh* rereadMesh = CMEMeshList::GetAt(again->GetMeshContainer()->GetMeshList().GetHeadPosition());
  EXPECT_EQ(rereadMesh->m_aVertices.m_pData[0].Lock, 1);
  EXPECT_EQ(rereadMesh->m_aVertices.m_pData[1].Lock, 0);
  // The panes show the opened document.
  EXPECT_EQ(Main()->m_pDockListView->m_pDoc, again);
  EXPECT_EQ(Main()->m_pDockListView->m_Tab.m_MotionList.GetItemCount(), 3);
  EXPECT_TRUE(boxes_.empty());
}
