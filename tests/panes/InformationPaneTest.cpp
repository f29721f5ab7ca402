// The information pane docked in a frame: only the current page follows the
// notifications, a chosen page is refreshed fully, a hidden pane ignores
// them, the add buttons belong to their pages; and the mesh and motion
// lists: the kinds they report, refills that are not user actions, the
// rename state machine, appended meshes, duplicate and delete.
#include <functional>

#include "PaneTestSupport.h"
#include "DockListView.h"
#include "FrameHelpers.h"
#include "ListWalk.h"
#include "afxdlgs.h"

class InformationPaneTest : public DockedPaneTest<CDockListView, 320> {
 protected:
  CCTDockViewModeTab& Tab() { return pane_->m_Tab; }
  CCTLISTMotion& MotionList() { return Tab().m_MotionList; }
  CCTLISTMesh& MeshList() { return Tab().m_MeshList; }
  void ShowPage(int page) {
    ClickTab(Tab(), page);
    ASSERT_EQ(Tab().GetCurSel(), page);
  }
  // The centre of a cell of the list.
  static CPoint CellCenter(CListCtrl& list, int item, int column) {
    CRect rect;
    list.GetSubItemRect(item, column, LVIR_LABEL, rect);
    return rect.CenterPoint();
  }
  // Selects the row unless it is the selected one, then clicks its cell:
  // a click on the selected row asks to edit its label. The two clicks lie
  // apart, so they do not make a double click.
  void ClickCellTwice(CListCtrl& list, int item, int column) {
    const CPoint point = CellCenter(list, item, column);
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    if (list.GetItemState(item, both) != both) Click(list.GetSafeHwnd(), point.x - 6, point.y);
    Click(list.GetSafeHwnd(), point.x + 6, point.y);
  }
};

TEST_F(InformationPaneTest, OnlyTheCurrentPageFollowsAndAChosenPageIsRefreshed) {
  pane_->SetActiveDoc(doc_.get());
  ASSERT_EQ(Tab().GetCurSel(), 0);
  ASSERT_EQ(MotionList().GetItemCount(), 2);
  ASSERT_EQ(MeshList().GetItemCount(), 2);
  std::strcpy(Joints().GetMotionData(0)->NAME, "renamed");
  Meshes().GetMesh(1)->m_txMeshName = "moved";
  Notify(UPDDOC_EDIT);
  EXPECT_EQ(ItemText(MotionList(), 0, 2), "walk");  // not the current page
  ShowPage(1);
  EXPECT_EQ(ItemText(MotionList(), 0, 2), "renamed");
  EXPECT_EQ(ItemText(MeshList(), 1, 1), "hidden");
  ShowPage(2);
  EXPECT_EQ(ItemText(MeshList(), 1, 1), "moved");
}

TEST_F(InformationPaneTest, HiddenPaneIgnoresChangesAndIsRefreshedWhenShown) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(1);
  frame_->ShowControlBar(pane_, FALSE, FALSE);
  ASSERT_FALSE(IsWindowVisibleStyle(pane_));
  Joints().AddMotion(-1);
  EXPECT_EQ(pane_->UpdateDocData(UPDDOC_EDIT, nullptr), 0);
  Notify(UPDDOC_EDIT);
  EXPECT_EQ(MotionList().GetItemCount(), 2);
  // Shown again, it catches up at once.
  frame_->ShowControlBar(pane_, TRUE, FALSE);
  EXPECT_EQ(MotionList().GetItemCount(), 3);
  EXPECT_EQ(pane_->UpdateDocData(UPDDOC_EDIT, frame_), 1);
}

TEST_F(InformationPaneTest, AddButtonsOnlyOnTheirOwnPage) {
  // A pane made without a document offers no command that needs one.
  EXPECT_FALSE(Tab().m_btMotionAdd.IsWindowEnabled());
  EXPECT_FALSE(Tab().m_btMeshAdd.IsWindowEnabled());
  pane_->SetActiveDoc(doc_.get());
  EXPECT_TRUE(Tab().m_btMotionAdd.IsWindowEnabled());
  EXPECT_TRUE(Tab().m_btMeshAdd.IsWindowEnabled());
  for (int page : {1, 2, 0}) {
    ShowPage(page);
    EXPECT_EQ(Visible(Tab().m_btMotionAdd), page == 1) << page;
    EXPECT_EQ(Visible(Tab().m_btMeshAdd), page == 2) << page;
    EXPECT_EQ(Visible(Tab().m_JointPage), page == 0) << page;
    EXPECT_EQ(Visible(MotionList()), page == 1) << page;
  }
  // Each list leaves the button strip free under it.
  CRect list, button;
  MotionList().GetWindowRect(&list);
  Tab().m_btMotionAdd.GetWindowRect(&button);
  EXPECT_EQ(button.top, list.bottom);
  EXPECT_EQ(button.Height(), CCTDockViewModeTab::kButtonStrip);
}

TEST_F(InformationPaneTest, AddedMotionTakesTheSmallestFreeIdAndUndoRemovesIt) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(1);
  ClickCenter(Tab().m_btMotionAdd);
  ASSERT_NE(Joints().GetMotionData(1), nullptr);
  EXPECT_STREQ(Joints().GetMotionData(1)->NAME, "新規");
  EXPECT_EQ(doc_->m_iSelMotionFrame, 1);
  EXPECT_EQ(MotionList().GetItemCount(), 3);
  EXPECT_EQ(doc_->GetUpdateCount(), 1);
  for (int joint : {0, 1, 2, 3}) EXPECT_EQ(Joints().GetKeyFrameList(joint, 1)->m_iRepeat, 0);
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetMotionData(1), nullptr);
  EXPECT_EQ(MotionList().GetItemCount(), 2);
  EXPECT_EQ(doc_->GetUpdateCount(), 0);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(InformationPaneTest, RefillsAreNotTakenForUserActions) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(1);
  ShowPage(2);
  Notify(UPDDOC_EDIT);  // counted once itself
  int reported = 0;
  for (const REPORT& report : reports_) reported += report.sender == &MotionList() || report.sender == &MeshList();
  EXPECT_EQ(reported, 0);
  EXPECT_EQ(doc_->GetUpdateCount(), 1);
  EXPECT_EQ(Joints().GetMotionData(2)->EXPORT, 0);  // the unchecked row stays so
  EXPECT_FALSE(MotionList().GetCheck(1));
}

// A check box changes one flag; showing a mesh is a view change (kind 1),
// marking a motion for export a committed edit (kind 3). Selecting a motion
// row selects the motion.
TEST_F(InformationPaneTest, CheckBoxesAndSelectionReportTheirKinds) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(2);
  reports_.clear();
  // The visible flag is saved with the document: a committed edit.
  CRect row;
  MeshList().GetItemRect(1, &row, LVIR_BOUNDS);
  Click(MeshList().GetSafeHwnd(), row.left + 8, row.CenterPoint().y);  // on the box
  EXPECT_EQ(Meshes().GetMesh(1)->m_iVisible, 1);
  ASSERT_EQ(CountKind(UPDDOC_EDIT), 1);
  EXPECT_EQ(reports_.back().sender, &MeshList());
  EXPECT_EQ(doc_->GetUpdateCount(), 1);
  EXPECT_TRUE(doc_->IsModified());

  ShowPage(1);
  reports_.clear();
  MotionList().SetCheck(1, TRUE);
  EXPECT_EQ(Joints().GetMotionData(2)->EXPORT, 1);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  EXPECT_EQ(doc_->GetUpdateCount(), 2);

  const CPoint first = CellCenter(MotionList(), 0, 1);
  Click(MotionList().GetSafeHwnd(), first.x, first.y);
  EXPECT_EQ(doc_->m_iSelMotionFrame, 0);
  reports_.clear();
  const CPoint cell = CellCenter(MotionList(), 1, 1);
  Click(MotionList().GetSafeHwnd(), cell.x, cell.y);
  EXPECT_EQ(doc_->m_iSelMotionFrame, 2);
  EXPECT_EQ(CountKind(UPDDOC_SELECT), 1);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 0);
}

TEST_F(InformationPaneTest, RenameCommitsOnEnterAndFocusLossAndCancelsOnEscape) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(1);
  // Enter commits one edit.
  ClickCellTwice(MotionList(), 0, 2);
  ASSERT_TRUE(MotionList().IsEditing());
  CInPlaceEdit& editor = MotionList().GetInPlaceEdit();
  EXPECT_EQ(WindowText(editor), "walk");
  reports_.clear();
  editor.SetWindowText("stride");
  Key(VK_RETURN);
  EXPECT_FALSE(MotionList().IsEditing());
  EXPECT_STREQ(Joints().GetMotionData(0)->NAME, "stride");
  EXPECT_EQ(ItemText(MotionList(), 0, 2), "stride");
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);

  // Escape changes nothing and reports nothing.
  ClickCellTwice(MotionList(), 0, 2);
  ASSERT_TRUE(MotionList().IsEditing());
  reports_.clear();
  MotionList().GetInPlaceEdit().SetWindowText("lost");
  Key(VK_ESCAPE);
  EXPECT_FALSE(MotionList().IsEditing());
  EXPECT_STREQ(Joints().GetMotionData(0)->NAME, "stride");
  EXPECT_TRUE(reports_.empty());
  // End-of-edit notices that write nothing (a cancelled edit hands back no
  // text; another column is refused) take no snapshot: undo still takes
  // back the rename.
  for (int column : {2, 1}) {
    NMLVDISPINFOA info{};
    info.hdr.hwndFrom = MotionList().GetSafeHwnd();
    info.hdr.idFrom = static_cast<UINT_PTR>(MotionList().GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDITA;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = 0;
    info.item.iSubItem = column;
    info.item.pszText = column == 2 ? nullptr : const_cast<char*>("refused");
    MotionList().GetParent()->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  }
  EXPECT_STREQ(Joints().GetMotionData(0)->NAME, "stride");
  doc_->OnEditUndo();
  EXPECT_STREQ(Joints().GetMotionData(0)->NAME, "walk");

  // Losing the focus commits.
  ClickCellTwice(MotionList(), 1, 2);
  ASSERT_TRUE(MotionList().IsEditing());
  MotionList().GetInPlaceEdit().SetWindowText("sprint");
  Tab().m_btMotionAdd.SetFocus();
  Pump();
  EXPECT_FALSE(MotionList().IsEditing());
  EXPECT_STREQ(Joints().GetMotionData(2)->NAME, "sprint");

  // Only the name column opens an editor.
  ClickCellTwice(MotionList(), 0, 1);
  EXPECT_FALSE(MotionList().IsEditing());
  EXPECT_EQ(MotionList().GetEditControl(), nullptr);
  EXPECT_STREQ(Joints().GetMotionData(0)->NAME, "walk");
  EXPECT_TRUE(boxes_.empty());
}

// A rename still open when the pane is handed another document (or none)
// is dropped: its text never lands in the next document, and no box is left
// over the emptied list.
TEST_F(InformationPaneTest, ARenameLeftOpenIsDroppedWhenTheDocumentChanges) {
  pane_->SetActiveDoc(doc_.get());
  struct Case {
    int page;
    CCTLISTNameEdit& list;
    int column;
    std::function<std::string()> name;
  };
  const Case cases[] = {
      {1, MotionList(), 2, [this] { return std::string(Joints().GetMotionData(0)->NAME); }},
      {2, MeshList(), 1, [this] { return std::string(Meshes().GetMesh(0)->m_txMeshName.GetPtr()); }},
  };
  for (const Case& c : cases) {
    ShowPage(c.page);
    const std::string before = c.name();
    ClickCellTwice(c.list, 0, c.column);
    ASSERT_TRUE(c.list.IsEditing()) << c.page;
    HWND box = c.list.GetInPlaceEdit().GetSafeHwnd();
    c.list.GetInPlaceEdit().SetWindowText("typed");
    pane_->SetActiveDoc(nullptr);
    EXPECT_FALSE(c.list.IsEditing()) << c.page;
    EXPECT_FALSE(::IsWindow(box)) << c.page;
    pane_->SetActiveDoc(doc_.get());
    Tab().m_btMotionAdd.SetFocus();
    Pump();
    EXPECT_EQ(c.name(), before) << c.page;
  }
}

TEST_F(InformationPaneTest, MeshRenameIsOneCommittedEdit) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(2);
  ClickCellTwice(MeshList(), 0, 1);
  ASSERT_TRUE(MeshList().IsEditing());
  reports_.clear();
  MeshList().GetInPlaceEdit().SetWindowText("face");
  Key(VK_RETURN);
  EXPECT_EQ(Meshes().GetMesh(0)->m_txMeshName, "face");
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  EXPECT_EQ(ItemText(MeshList(), 0, 1), "face");
}

TEST_F(InformationPaneTest, NewMeshesAreAppendedAndDeletedMeshesComeBackWithUndo) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(2);
  auto* mesh = new CMEMesh;
  mesh->m_txMeshName = "added";
  mesh->SetMeshId(doc_->GetMeshContainer()->GetNewMeshId());
  doc_->GetMeshContainer()->AddMesh(mesh);
  Notify(UPDDOC_EDIT);
  ASSERT_EQ(MeshList().GetItemCount(), 3);
  EXPECT_EQ(ItemText(MeshList(), 0, 1), "四角 quad");
  EXPECT_EQ(ItemText(MeshList(), 2, 1), "added");

  // Delete through the context menu of the selected row.
  const CPoint cell = CellCenter(MeshList(), 0, 1);
  Click(MeshList().GetSafeHwnd(), cell.x, cell.y);
  menuAnswers_.push_back(CCTLISTMesh::IDM_DELMESH);
  RightClick(MeshList().GetSafeHwnd(), cell.x, cell.y);
  Pump();
  EXPECT_EQ(Meshes().GetMesh(0), nullptr);
  ASSERT_EQ(MeshList().GetItemCount(), 2);
  EXPECT_EQ(ItemText(MeshList(), 0, 1), "hidden");
  doc_->OnEditUndo();
  EXPECT_NE(Meshes().GetMesh(0), nullptr);
  EXPECT_EQ(MeshList().GetItemCount(), 3);
  EXPECT_TRUE(boxes_.empty());
}

// Every joint keeps exactly one motion frame per motion record.
TEST_F(InformationPaneTest, DuplicateAndDeleteKeepOneFramePerMotion) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(1);
  auto framesPerJoint = [&] {
    std::vector<int> counts;
    ForEachElement(Joints().GetJointList(), [&](CMEJoint* joint) { counts.push_back(joint->GetMotionFrames().GetSize()); });
    return counts;
  };
  const CPoint cell = CellCenter(MotionList(), 0, 1);
  Click(MotionList().GetSafeHwnd(), cell.x, cell.y);
  menuAnswers_.push_back(CCTLISTMotion::IDM_REPRODUCT);
  RightClick(MotionList().GetSafeHwnd(), cell.x, cell.y);
  Pump();
  ASSERT_NE(Joints().GetMotionData(1), nullptr);
  EXPECT_STREQ(Joints().GetMotionData(1)->NAME, "walk");
  EXPECT_EQ(Joints().GetKeyFrameList(1, 1)->GetSize(), 2);
  EXPECT_EQ(doc_->m_iSelMotionFrame, 0);  // the copied motion stays selected
  EXPECT_EQ(framesPerJoint(), std::vector<int>(4, 3));
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetMotionData(1), nullptr);
  EXPECT_EQ(framesPerJoint(), std::vector<int>(4, 2));

  // The deletion's snapshot keeps the joints but no vertex, although the
  // motion shown went and every vertex was posed anew.
  doc_->GetComMode()->SetComMode(COMMODE_EDITMOTION);
  Meshes().GetMesh(0)->m_aVertices[3].JIT[0] = 3;
  doc_->DoUpdateJoint(-1);
  Joints().GetKeyFrameList(3, 0)->AddKeyFrame(0)->POS[1] = 2.0f;
  Notify(UPDDOC_SELECT);
  const std::vector<ME_VERTEX> before = VertexRecords(*doc_);
  menuAnswers_.push_back(CCTLISTMotion::IDM_DEL);
  RightClick(MotionList().GetSafeHwnd(), cell.x, cell.y);
  Pump();
  EXPECT_EQ(Joints().GetMotionData(0), nullptr);
  EXPECT_EQ(framesPerJoint(), std::vector<int>(4, 1));
  EXPECT_EQ(MotionList().GetItemCount(), 1);
  EXPECT_NE(VertexRecords(*doc_)[3].PW[1], before[3].PW[1]);
  EXPECT_EQ(doc_->GetDTUndo()->m_DEL_LISTVertex.GetBytes(), 0u);
  EXPECT_GT(doc_->GetDTUndo()->m_DEL_JointCont.GetMotionCount(), 0);
  doc_->OnEditUndo();
  EXPECT_NE(Joints().GetMotionData(0), nullptr);
  EXPECT_EQ(framesPerJoint(), std::vector<int>(4, 2));
  EXPECT_TRUE(SameRestoredFields(VertexRecords(*doc_), before));
  // With no row highlighted it deletes nothing, and its snapshot keeps no
  // vertex either.
  MotionList().SetItemState(-1, 0, LVIS_SELECTED);
  MotionList().OnDel();
  EXPECT_EQ(Joints().GetMotionCount(), 2);
  EXPECT_EQ(doc_->GetDTUndo()->GetLastUpdateType(), static_cast<DWORD>(UTYPE_DEL));
  EXPECT_EQ(doc_->GetDTUndo()->m_DEL_LISTVertex.GetBytes(), 0u);
  EXPECT_TRUE(boxes_.empty());
}

// The mesh page's add button asks for a Metasequoia file; a cancelled
// dialog changes nothing, a file that cannot be read is reported and changes
// nothing either.
TEST_F(InformationPaneTest, MeshAddAsksForAMetasequoiaFile) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(2);
  struct Answer {
    int calls = 0;
    std::string defExt, filter;
    int result = IDCANCEL;
  } answer;
  VeskSetFileDialogAnswer(
      [](OPENFILENAMEA* ofn, BOOL open, void* context) -> int {
        auto* a = static_cast<Answer*>(context);
        ++a->calls;
        EXPECT_TRUE(open);
        a->defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
        for (const char* p = ofn->lpstrFilter; p && *p; p += std::strlen(p) + 1) a->filter += std::string(p) + "|";
        if (a->result == IDOK) std::strcpy(ofn->lpstrFile, "/nonexistent/figure.mqo");
        return a->result;
      },
      &answer);
  ClickCenter(Tab().m_btMeshAdd);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.defExt, "MQO");
  EXPECT_EQ(answer.filter, "メタセコイア オブジェクト ファイル (*.MQO)|*.mqo|");
  answer.result = IDOK;
  ClickCenter(Tab().m_btMeshAdd);
  EXPECT_EQ(answer.calls, 2);
  EXPECT_FALSE(boxes_.empty());
  VeskSetFileDialogAnswer(nullptr, nullptr);
  EXPECT_EQ(MeshList().GetItemCount(), 2);
  EXPECT_EQ(doc_->GetUpdateCount(), 0);
}

// A name typed with a character this system cannot hold, or with a '"' the
// files cannot quote, is refused with a message naming it and the old name
// stays; a name of characters it holds (Japanese included) is taken.
TEST_F(InformationPaneTest, ARenameWithCharactersThatCannotBeHeldIsRefused) {
  pane_->SetActiveDoc(doc_.get());
  ShowPage(1);
  struct Case {
    const char* typed;  // UTF-8, as an input method commits it
    const char* name;   // the motion's name afterwards
    const char* told;   // what the message names; empty: no message
  };
  const Case cases[] = {
      {"\xED\x95\x9C\xC3\xA9", "walk", "<U+D55C><U+00E9>"},
      {"caf\xC3\xA9?", "walk", "<U+00E9>"},
      {"say \"hi\"", "walk", "\""},
      {"\xE8\x83\xB4?", "胴?", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes_.clear();
    ClickCellTwice(MotionList(), 0, 2);
    ASSERT_TRUE(MotionList().IsEditing());
    CInPlaceEdit& editor = MotionList().GetInPlaceEdit();
    editor.SetFocus();
    editor.SendMessage(EM_SETSEL, 0, -1);
    VeskSendInputMethodText(c.typed);
    reports_.clear();
    Key(VK_RETURN);
    EXPECT_FALSE(MotionList().IsEditing());
    EXPECT_STREQ(Joints().GetMotionData(0)->NAME, c.name);
    if (c.told[0] == '\0') {
      EXPECT_TRUE(boxes_.empty());
      EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
      continue;
    }
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], std::string("名前に使えない文字があります: ") + c.told + "\n名前は変わりません");
    EXPECT_EQ(CountKind(UPDDOC_EDIT), 0);
  }
  // A refused edit leaves nothing behind for a name that comes without one.
  ClickCellTwice(MotionList(), 0, 2);
  MotionList().GetInPlaceEdit().SetFocus();
  MotionList().GetInPlaceEdit().SendMessage(EM_SETSEL, 0, -1);
  VeskSendInputMethodText("\xC3\xA9");
  Key(VK_RETURN);
  boxes_.clear();
  NMLVDISPINFOA info{};
  info.hdr.hwndFrom = MotionList().GetSafeHwnd();
  info.hdr.idFrom = static_cast<UINT_PTR>(MotionList().GetDlgCtrlID());
  info.hdr.code = LVN_ENDLABELEDITA;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = 0;
  info.item.iSubItem = 2;
  info.item.pszText = const_cast<char*>("run?");
  MotionList().GetParent()->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(Joints().GetMotionData(0)->NAME, "run?");
  EXPECT_TRUE(boxes_.empty());
}
