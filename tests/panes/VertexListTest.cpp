// The vertex list: it lists the selected vertices of every mesh, binds them
// to the selected joint except the locked ones, toggles the lock of all
// highlighted rows at once and keeps a sort while the selection keeps its
// size.
#include "PaneTestSupport.h"
#include "DGVertexList.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

class VertexListTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    ASSERT_TRUE(dialog_.Create(frame_));
    dialog_.MoveWindow(0, 0, 400, 400);
    dialog_.ShowWindow(SW_SHOW);
    // The quad's four vertices (vertex 2 locked, vertex 1 bound to joint 1)
    // and the hidden triangle's first vertex.
    for (int i = 0; i < 4; ++i) Vertex(0, i).Select = 1;
    Vertex(1, 0).Select = 1;
  }
  void TearDown() override {
    dialog_.DestroyWindow();
    PaneTest::TearDown();
  }
  ME_VERTEX& Vertex(int mesh, int id) { return *Meshes().GetMesh(mesh)->m_aVertices.FindVertex(id); }
  CCTLISTVertex& List() { return dialog_.m_List; }
  // The (mesh, vertex) of each row, top to bottom, from the row texts.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < List().GetItemCount(); ++i) rows.push_back(ItemText(List(), i, 4) + ":" + ItemText(List(), i, 1));
    return rows;
  }
  // A click on a row's ID cell (with Ctrl: its highlight toggled, with
  // Shift: the rows from the last clicked one highlighted) and one on its
  // check box.
  void ClickRow(int row, WPARAM keys = 0) {
    CRect cell;
    List().GetSubItemRect(row, 1, LVIR_LABEL, cell);
    const CPoint at = cell.CenterPoint();
    VeskSendMouseInput(List().GetSafeHwnd(), WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON | keys, 0);
    VeskSendMouseInput(List().GetSafeHwnd(), WM_LBUTTONUP, at.x, at.y, keys, 0);
    Pump();
  }
  void ClickBox(int row) {
    CRect box;
    List().GetItemRect(row, &box, LVIR_BOUNDS);
    Click(List().GetSafeHwnd(), box.left + 6, box.CenterPoint().y);
  }
  static void ShiftEnd() {
    VeskSendKeyInput(VK_SHIFT, TRUE, nullptr);
    Key(VK_END);
    VeskSendKeyInput(VK_SHIFT, FALSE, nullptr);
  }
  // Whether the run-state trace names the entry since the mark (the report
  // lists the entries newest first).
  void Mark() { trace_->AddRunState("VertexListTest::Mark"); }
  bool TracedSinceMark(const std::string& name) {
    trace_->OutputRunState("vertex list");
    CTextString path;
    CRunStateTrace::GetLogPath(path, "RunState.txt");
    std::ifstream report(path.GetPtr());
    for (std::string line; std::getline(report, line);) {
      if (line.find(name) != std::string::npos) return true;
      if (line.find("VertexListTest::Mark") != std::string::npos) return false;
    }
    return false;
  }

  CDGVertexList dialog_;
};

TEST_F(VertexListTest, ListsSelectedVerticesOfAllMeshes) {
  dialog_.SetActiveDoc(doc_.get());
  std::vector<std::string> headings;
  for (int c = 0; c < 6; ++c) {
    char text[64] = "";
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = sizeof text;
    if (List().SendMessage(LVM_GETCOLUMNA, c, reinterpret_cast<LPARAM>(&column))) headings.push_back(text);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"ロック", "ID", "ジョイントID", "ジョイント名", "メッシュ名"}));
  ASSERT_EQ(List().GetItemCount(), 5);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"四角 quad:00", "四角 quad:01", "四角 quad:02", "四角 quad:03", "hidden:00"}));
  EXPECT_EQ(ItemText(List(), 1, 2), "1");
  EXPECT_EQ(ItemText(List(), 1, 3), "ボマソ 本 x");
  EXPECT_TRUE(List().GetCheck(2));
  EXPECT_FALSE(List().GetCheck(1));
  Vertex(0, 3).JIT[0] = 9;  // names no joint
  dialog_.UpdateDocData(UPDDOC_SELECT, nullptr);
  EXPECT_EQ(ItemText(List(), 3, 3), "---");
}

TEST_F(VertexListTest, AssignSkipsLockedVerticesAndIsUndone) {
  dialog_.SetActiveDoc(doc_.get());
  doc_->SetSelJointId(3);
  auto records = [&] {
    std::vector<ME_VERTEX> all;
    ForEachElement(Meshes(), [&](CMEMesh* m) { all.insert(all.end(), m->m_aVertices.m_pData, m->m_aVertices.m_pData + m->m_aVertices.m_iCount); });
    return all;
  };
  const std::vector<ME_VERTEX> before = records();
  int heldWhenTold = -1;
  Forward([&](BYTE kind, void*) {
    if (kind == UPDDOC_EDIT) heldWhenTold = doc_->GetDTUndo()->m_MEV_LISTVertex.GetSize();
  });
  ClickCenter(dialog_.m_btAssign);
  Forward(nullptr);
  const std::vector<ME_VERTEX> after = records();
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    changed += std::memcmp(before[i].JIT, after[i].JIT, sizeof(before[i].JIT)) != 0 ||
               std::memcmp(before[i].WEI, after[i].WEI, sizeof(before[i].WEI)) != 0;
  }
  EXPECT_LT(changed, static_cast<int>(before.size()));
  EXPECT_EQ(Vertex(0, 0).JIT[0], 3);
  EXPECT_EQ(Vertex(0, 1).JIT[0], 3);
  // Weighed again for the new joint: bone 3 has no range and no children,
  // so nothing blends with it.
  EXPECT_EQ(Vertex(0, 1).JIT[1], 0);
  EXPECT_FLOAT_EQ(Vertex(0, 1).WEI[0], 1.0f);
  EXPECT_FLOAT_EQ(Vertex(0, 1).WEI[1], 0.0f);
  EXPECT_EQ(Vertex(0, 2).JIT[0], 0);  // locked
  EXPECT_EQ(Vertex(1, 0).JIT[0], 3);
  EXPECT_EQ(ItemText(List(), 0, 2), "3");
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  // The undo keeps the bindings the assignment changed (20 bytes each: the
  // place, joints and weights), not every vertex, already when the windows
  // are told.
  EXPECT_EQ(heldWhenTold, changed);
  EXPECT_EQ(doc_->GetDTUndo()->m_MEV_LISTVertex.GetSize(), changed);
  EXPECT_EQ(doc_->GetDTUndo()->m_MEV_LISTVertex.GetBytes(), 20u * changed);
  doc_->OnEditUndo();
  EXPECT_EQ(Vertex(0, 1).JIT[0], 1);
  EXPECT_EQ(Vertex(0, 1).JIT[1], 2);
  EXPECT_FLOAT_EQ(Vertex(0, 1).WEI[0], 0.75f);
  EXPECT_EQ(Vertex(0, 0).JIT[0], 0);
  EXPECT_TRUE(SameRestoredFields(VertexRecords(*doc_), before));
  EXPECT_EQ(ItemText(List(), 0, 2), "0");  // the rows show the bindings given back
}

// Bound to a skin joint, a vertex blends with the joint's parent by its
// distance d from the joint's origin over the joint's range: (1 - d/r, d/r).
// The skin joint 1 (range 2.5) is put at (0, 0, 0.25), the quad's corner 0.
TEST_F(VertexListTest, AssignWeighsTheVerticesForTheirNewJoint) {
  CVector3::Set(Joints().GetJoint(1)->OPOS, 0.0f, 0.0f, 0.25f);
  dialog_.SetActiveDoc(doc_.get());
  doc_->SetSelJointId(1);
  ClickCenter(dialog_.m_btAssign);
  struct Expected {
    int mesh, id;
    float second;  // WEI[1]
  } expected[] = {
      {0, 0, 0.0f},                       // on the origin
      {0, 1, 0.4f},                       // (1, 0, 0.25): d = 1
      {0, 3, 1.41421356f / 2.5f},         // (1, 1, 0.25): d = sqrt 2
      {1, 0, 0.1f},                       // the hidden triangle's (0, 0, 0): d = 0.25
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(testing::Message() << e.mesh << ":" << e.id);
    const ME_VERTEX& v = Vertex(e.mesh, e.id);
    EXPECT_EQ(v.JIT[0], 1);
    EXPECT_EQ(v.JIT[1], 0);
    EXPECT_NEAR(v.WEI[0], 1.0f - e.second, 1e-6f);
    EXPECT_NEAR(v.WEI[1], e.second, 1e-6f);
  }
  EXPECT_EQ(Vertex(0, 2).JIT[0], 0);  // locked, and bound to nothing
}

TEST_F(VertexListTest, TogglingAHighlightedRowTogglesAllHighlightedRows) {
  dialog_.SetActiveDoc(doc_.get());
  for (int i : {0, 1, 3}) List().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  List().SetCheck(1, TRUE);  // as a click on the box does
  EXPECT_EQ(Vertex(0, 0).Lock, 1);
  EXPECT_EQ(Vertex(0, 1).Lock, 1);
  EXPECT_EQ(Vertex(0, 3).Lock, 1);
  EXPECT_EQ(Vertex(1, 0).Lock, 0);
  EXPECT_TRUE(List().GetCheck(3));
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  doc_->OnEditUndo();  // the box took an undo snapshot
  EXPECT_EQ(Vertex(0, 0).Lock, 0);

  // A row that is not highlighted changes alone; the snapshot has the
  // hidden mesh's vertices too.
  List().SetCheck(4, TRUE);
  EXPECT_EQ(Vertex(1, 0).Lock, 1);
  EXPECT_EQ(Vertex(0, 0).Lock, 0);
  doc_->OnEditUndo();
  EXPECT_EQ(Vertex(1, 0).Lock, 0);
}

// A tick keeps an 8-byte patch (place and lock) for each vertex whose lock
// it changed, none for the others (a highlighted row already locked among
// them), and never more than that (no whole copy is made); the undo gives
// every vertex back as it was.
TEST_F(VertexListTest, ALockTickKeepsAPatchForEachVertexItChanged) {
  struct Case {
    const char* name;
    std::vector<int> highlighted;
    int ticked;
    int changed;
  };
  const Case cases[] = {
      {"highlighted rows, one of them locked", {0, 2, 3, 4}, 3, 3},
      {"a row alone", {0, 1}, 4, 1},
  };
  dialog_.SetActiveDoc(doc_.get());
  const CDTVertexStore& store = doc_->GetDTUndo()->m_MEV_LISTVertex;
  std::vector<int> heldWhenTold;
  Forward([&](BYTE kind, void*) {
    if (kind == UPDDOC_EDIT) heldWhenTold.push_back(store.GetSize());
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heldWhenTold.clear();
    for (int i = 0; i < List().GetItemCount(); ++i) List().SetItemState(i, 0, LVIS_SELECTED);
    for (int i : c.highlighted) List().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    const std::vector<ME_VERTEX> before = VertexRecords(*doc_);
    List().SetCheck(c.ticked, TRUE);
    EXPECT_EQ(heldWhenTold, std::vector<int>{c.changed});
    EXPECT_EQ(store.GetSize(), c.changed);
    EXPECT_EQ(store.GetBytes(), 8u * c.changed);
    doc_->OnEditUndo();
    EXPECT_TRUE(SameRestoredFields(VertexRecords(*doc_), before));
    dialog_.UpdateDocData(UPDDOC_EDIT, nullptr);  // as the undo's notification does
    EXPECT_FALSE(List().GetCheck(c.ticked));
  }
  Forward(nullptr);
}

// As a user ticks: a click on a row, Shift+End, a click on a highlighted
// row's box. With every row highlighted (the list's one count of its
// highlight) and with all but the first (the rows found one by one), the
// tick locks the highlighted rows' vertices alone, keeps their locks for
// the undo, and the boxes show the locks; Ctrl+Z gives every vertex back.
TEST_F(VertexListTest, ATickFromTheKeyboardsHighlightLocksThoseRowsAndIsUndone) {
  struct Case {
    int firstHighlighted;
    std::vector<int> locked;  // rows whose vertex is locked after the tick
  };
  const Case cases[] = {{0, {1, 1, 1, 1, 1}}, {1, {0, 1, 1, 1, 1}}};
  dialog_.SetActiveDoc(doc_.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstHighlighted);
    const std::vector<ME_VERTEX> before = VertexRecords(*doc_);
    ClickRow(c.firstHighlighted);
    ShiftEnd();
    ASSERT_EQ(static_cast<int>(List().GetSelectedCount()), 5 - c.firstHighlighted);
    ClickBox(3);
    std::vector<int> locked, shown;
    for (int row = 0; row < 5; ++row) {
      locked.push_back(Vertex(row < 4 ? 0 : 1, row < 4 ? row : 0).Lock);
      shown.push_back(List().GetCheck(row));
    }
    EXPECT_EQ(locked, c.locked);
    EXPECT_EQ(shown, c.locked);
    // Vertex 2 was locked already: the snapshot keeps the others' locks.
    EXPECT_EQ(doc_->GetDTUndo()->m_MEV_LISTVertex.GetSize(), 4 - c.firstHighlighted);
    doc_->OnEditUndo();
    EXPECT_TRUE(SameRestoredFields(VertexRecords(*doc_), before));
    EXPECT_TRUE(List().GetCheck(2));
    EXPECT_FALSE(List().GetCheck(3));
  }
}

// However the user highlights the rows (a click, Ctrl+clicks, Shift+End, a
// click on one row of many highlighted ones, Shift+click back, a sort), a
// tick locks the vertices of exactly the rows the list shows highlighted,
// and the pane knows them from the list's notices of the change: it reads
// no row's highlight back from the list.
TEST_F(VertexListTest, ATickLocksTheRowsTheUsersGesturesHighlighted) {
  enum Gesture { kClick, kCtrlClick, kShiftClick, kShiftEnd, kSortByLock };
  struct Case {
    const char* name;
    std::vector<std::pair<Gesture, int>> gestures;
    int ticked;
    std::vector<int> locked;  // rows whose vertex is locked after the tick (quad:02 was)
  };
  const Case cases[] = {
      {"Ctrl+clicks", {{kCtrlClick, 0}, {kCtrlClick, 3}}, 3, {1, 0, 1, 1, 0}},
      {"Shift+End, one row taken out", {{kClick, 1}, {kShiftEnd, 0}, {kCtrlClick, 3}}, 4, {0, 1, 1, 0, 1}},
      {"one row clicked of every row highlighted", {{kClick, 0}, {kShiftEnd, 0}, {kClick, 3}}, 3, {0, 0, 1, 1, 0}},
      {"the first row clicked of every row highlighted", {{kClick, 0}, {kShiftEnd, 0}, {kClick, 0}}, 0, {1, 0, 1, 0, 0}},
      {"Shift+click back to the first row", {{kClick, 3}, {kShiftEnd, 0}, {kShiftClick, 0}}, 1, {1, 1, 1, 1, 0}},
      {"Ctrl+click on the sole highlighted row", {{kClick, 4}, {kCtrlClick, 4}, {kCtrlClick, 1}}, 1, {0, 1, 1, 0, 0}},
      {"a sort after Shift+End", {{kClick, 0}, {kShiftEnd, 0}, {kSortByLock, 0}, {kCtrlClick, 4}}, 4, {1, 0, 0, 0, 1}},
  };
  dialog_.SetActiveDoc(doc_.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List().SetItemState(-1, 0, LVIS_SELECTED);  // none highlighted
    const std::vector<ME_VERTEX> before = VertexRecords(*doc_);
    for (const auto& [gesture, row] : c.gestures) {
      switch (gesture) {
        case kClick: ClickRow(row); break;
        case kCtrlClick: ClickRow(row, MK_CONTROL); break;
        case kShiftClick: ClickRow(row, MK_SHIFT); break;
        case kShiftEnd: ShiftEnd(); break;
        case kSortByLock: {
          NMLISTVIEW click{};
          click.hdr.hwndFrom = List().GetSafeHwnd();
          click.hdr.code = LVN_COLUMNCLICK;
          click.iItem = -1;
          click.iSubItem = CCTLISTVertex::COL_LOCK;
          dialog_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
          break;
        }
      }
    }
    ASSERT_TRUE(List().GetItemState(c.ticked, LVIS_SELECTED) & LVIS_SELECTED);
    Mark();
    ClickBox(c.ticked);
    EXPECT_FALSE(TracedSinceMark("CCTLISTVertex::ReadHighlight"));
    std::vector<int> locked;
    for (const std::string& row : Rows()) {
      const size_t colon = row.find(':');
      locked.push_back(Vertex(row.rfind("hidden", 0) == 0 ? 1 : 0, std::stoi(row.substr(colon + 1))).Lock);
    }
    EXPECT_EQ(locked, c.locked);
    doc_->OnEditUndo();
    EXPECT_TRUE(SameRestoredFields(VertexRecords(*doc_), before));
  }
}

// A notice the list did not give (rows said highlighted that are not) is
// found by the list's count of its highlighted rows: the pane reads the
// highlight back and locks the one highlighted row alone.
TEST_F(VertexListTest, AHighlightNoticeTheListDidNotGiveIsReadBack) {
  dialog_.SetActiveDoc(doc_.get());
  ClickRow(1);
  NMLVODSTATECHANGE run{};
  run.hdr.hwndFrom = List().GetSafeHwnd();
  run.hdr.code = LVN_ODSTATECHANGED;
  run.iFrom = 0;
  run.iTo = 4;
  run.uNewState = LVIS_SELECTED;
  dialog_.SendMessage(WM_NOTIFY, List().GetDlgCtrlID(), reinterpret_cast<LPARAM>(&run));
  Mark();
  ClickBox(1);
  EXPECT_TRUE(TracedSinceMark("CCTLISTVertex::ReadHighlight"));
  EXPECT_EQ(Vertex(0, 1).Lock, 1);
  EXPECT_EQ(Vertex(0, 0).Lock + Vertex(0, 3).Lock + Vertex(1, 0).Lock, 0);
}

// A sort moves the vertices to other rows: the highlight, which belongs to
// the rows, goes with it, and a tick after the sort changes its own row's
// vertex alone.
TEST_F(VertexListTest, ASortLetsTheHighlightGoSoATickChangesOnlyItsRow) {
  dialog_.SetActiveDoc(doc_.get());
  for (int i : {0, 1, 3}) List().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  NMLISTVIEW click{};
  click.hdr.hwndFrom = List().GetSafeHwnd();
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = 0;
  dialog_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  ASSERT_EQ(Rows()[0], "四角 quad:02");
  EXPECT_EQ(List().GetSelectedCount(), 0u);
  EXPECT_TRUE(List().GetCheck(0));  // the box follows its vertex
  List().SetCheck(1, TRUE);         // now the quad's vertex 0
  EXPECT_EQ(Vertex(0, 0).Lock, 1);
  EXPECT_EQ(Vertex(0, 1).Lock + Vertex(0, 3).Lock + Vertex(1, 0).Lock, 0);
  // The first row's box as any other; a change of every row at once (row
  // -1) is no tick.
  List().SetCheck(0, FALSE);
  EXPECT_EQ(Vertex(0, 2).Lock, 0);
  List().SetCheck(-1, TRUE);
  EXPECT_EQ(Vertex(0, 1).Lock + Vertex(0, 2).Lock + Vertex(0, 3).Lock + Vertex(1, 0).Lock, 0);
}

// The list asks for rows it has: the last row's texts are its vertex's, a
// row past the end has none.
TEST_F(VertexListTest, OnlyTheListsOwnRowsHaveTexts) {
  dialog_.SetActiveDoc(doc_.get());
  for (const auto& [row, text] : {std::pair{4, std::string("hidden")}, std::pair{5, std::string()}}) {
    SCOPED_TRACE(row);
    char buffer[64] = "?";
    NMLVDISPINFOA info{};
    info.hdr.hwndFrom = List().GetSafeHwnd();
    info.hdr.code = LVN_GETDISPINFOA;
    info.item.mask = LVIF_TEXT | LVIF_STATE;
    info.item.stateMask = LVIS_STATEIMAGEMASK;
    info.item.iItem = row;
    info.item.iSubItem = CCTLISTVertex::COL_MESHNAME;
    info.item.pszText = buffer;
    info.item.cchTextMax = sizeof buffer;
    dialog_.SendMessage(WM_NOTIFY, List().GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::string(buffer), text);
    EXPECT_EQ(info.item.state, static_cast<UINT>(INDEXTOSTATEIMAGEMASK(1)));
  }
}

// Each tick is a gesture of its own: the undo gives back the last one's
// locks alone.
TEST_F(VertexListTest, TheUndoGivesBackTheLastTickAlone) {
  dialog_.SetActiveDoc(doc_.get());
  List().SetCheck(4, TRUE);
  List().SetCheck(1, TRUE);
  EXPECT_EQ(doc_->GetDTUndo()->m_MEV_LISTVertex.GetSize(), 1);
  doc_->OnEditUndo();
  EXPECT_EQ(Vertex(0, 1).Lock, 0);
  EXPECT_EQ(Vertex(1, 0).Lock, 1);
}

TEST_F(VertexListTest, ContextMenuLocksHighlightedRowsWithoutSnapshot) {
  dialog_.SetActiveDoc(doc_.get());
  for (int i : {0, 4}) List().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  CRect cell;
  List().GetSubItemRect(0, 1, LVIR_LABEL, cell);
  menuAnswers_.push_back(CCTLISTVertex::IDM_SELLOCKALL);
  RightClick(List().GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
  Pump();
  EXPECT_EQ(Vertex(0, 0).Lock, 1);
  EXPECT_EQ(Vertex(1, 0).Lock, 1);
  EXPECT_EQ(Vertex(0, 1).Lock, 0);
  EXPECT_FALSE(doc_->GetDTUndo()->IsUndo());
  EXPECT_EQ(doc_->GetDTUndo()->m_MEV_LISTVertex.GetSize(), 0);
  menuAnswers_.push_back(CCTLISTVertex::IDM_SELUNLOCKALL);
  RightClick(List().GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
  Pump();
  EXPECT_EQ(Vertex(0, 0).Lock, 0);
  EXPECT_EQ(Vertex(1, 0).Lock, 0);
}

// A click on a row only highlights it; the start of a column resize and the
// end of a label edit are let go on (answer 0: the column is resized).
TEST_F(VertexListTest, ARowClickAColumnResizeAndALabelEditChangeNothing) {
  dialog_.SetActiveDoc(doc_.get());
  const std::vector<std::string> rows = Rows();
  CRect cell;
  List().GetSubItemRect(1, 1, LVIR_LABEL, cell);
  Mark();
  Click(List().GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
  EXPECT_TRUE(TracedSinceMark("CCTLISTVertex::OnItemclick"));
  EXPECT_TRUE(List().GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED);
  EXPECT_EQ(Vertex(0, 1).Lock, 0);
  EXPECT_FALSE(List().GetCheck(1));
  EXPECT_TRUE(reports_.empty());
  EXPECT_FALSE(doc_->GetDTUndo()->IsUndo());

  HDITEMA width{};
  width.mask = HDI_WIDTH;
  width.cxy = 30;
  NMHEADERA track{};
  track.hdr.hwndFrom = List().GetSafeHwnd();
  track.hdr.code = HDN_BEGINTRACKA;
  track.pitem = &width;
  NMLVDISPINFOA edit{};
  edit.hdr.hwndFrom = List().GetSafeHwnd();
  edit.hdr.code = LVN_ENDLABELEDITA;
  edit.item.iItem = 1;
  edit.item.pszText = const_cast<char*>("99");
  const struct {
    NMHDR* notify;
    const char* handler;
  } cases[] = {{&track.hdr, "CCTLISTVertex::OnBegintrack"}, {&edit.hdr, "CCTLISTVertex::OnEndlabeledit"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    Mark();
    EXPECT_EQ(dialog_.SendMessage(WM_NOTIFY, List().GetDlgCtrlID(), reinterpret_cast<LPARAM>(c.notify)), 0);
    EXPECT_TRUE(TracedSinceMark(c.handler));
  }
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(Vertex(0, 1).ID, 1);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(VertexListTest, SortSurvivesARefillOfTheSameCount) {
  dialog_.SetActiveDoc(doc_.get());
  // Column "ロック": locked rows first.
  NMLISTVIEW click{};
  click.hdr.hwndFrom = List().GetSafeHwnd();
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = 0;
  dialog_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(Rows()[0], "四角 quad:02");
  Notify(UPDDOC_SELECT);
  dialog_.UpdateDocData(UPDDOC_SELECT, nullptr);
  EXPECT_EQ(Rows()[0], "四角 quad:02");
  // "ジョイント名" does not sort.
  click.iSubItem = 3;
  dialog_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(Rows()[0], "四角 quad:02");
  // One more selected vertex rebuilds the rows in mesh and vertex order,
  // none highlighted: a tick on a row highlighted next locks its vertex
  // alone, none of the rows highlighted before.
  for (int row : {0, 1}) List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  Vertex(1, 1).Select = 1;
  dialog_.UpdateDocData(UPDDOC_SELECT, nullptr);
  EXPECT_EQ(List().GetSelectedCount(), 0u);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"四角 quad:00", "四角 quad:01", "四角 quad:02", "四角 quad:03", "hidden:00",
                                               "hidden:01"}));
  ClickRow(4, MK_CONTROL);
  ClickRow(5, MK_CONTROL);
  ClickBox(4);
  EXPECT_EQ(Vertex(1, 0).Lock + Vertex(1, 1).Lock, 2);
  EXPECT_EQ(Vertex(0, 0).Lock + Vertex(0, 1).Lock + Vertex(0, 3).Lock, 0);
}

TEST_F(VertexListTest, PickUpAddsTheJointsVerticesAndDeselectClearsAll) {
  for (int i = 0; i < 4; ++i) Vertex(0, i).Select = 0;
  Vertex(1, 0).Select = 0;
  Vertex(1, 2).Select = 1;
  Vertex(0, 0).JIT[0] = 1;  // the first vertex of a mesh
  dialog_.SetActiveDoc(doc_.get());
  doc_->SetSelJointId(1);
  ClickCenter(dialog_.m_btPickUp);
  EXPECT_EQ(Vertex(0, 0).Select, 1);
  EXPECT_EQ(Vertex(0, 1).Select, 1);
  EXPECT_EQ(Vertex(1, 2).Select, 1);
  EXPECT_EQ(List().GetItemCount(), 3);
  ClickCenter(dialog_.m_btSelCancel);
  EXPECT_EQ(Vertex(1, 2).Select, 0);  // the hidden mesh too
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 0);
}

TEST_F(VertexListTest, ButtonsSitInTheStripUnderTheList) {
  CRect client, list, assign, cancel;
  dialog_.GetClientRect(&client);
  List().GetWindowRect(&list);
  dialog_.ScreenToClient(&list);
  dialog_.m_btAssign.GetWindowRect(&assign);
  dialog_.ScreenToClient(&assign);
  dialog_.m_btSelCancel.GetWindowRect(&cancel);
  dialog_.ScreenToClient(&cancel);
  EXPECT_EQ(list.left, 0);
  EXPECT_EQ(list.right, client.right);
  EXPECT_EQ(assign.left, 5);
  EXPECT_EQ(cancel.right, client.right - 5);
  EXPECT_GT(assign.top, list.bottom - 1);
  EXPECT_LE(assign.bottom, client.bottom);
  // Centred in the strip: as much room above the button as below, to a pixel.
  EXPECT_LE(std::abs((assign.top - list.bottom) - (client.bottom - assign.bottom)), 1);
}

// The first mesh grown to n vertex records, every one of them selected
// (the hidden mesh's selected vertex dropped).
class LongVertexListTest : public VertexListTest {
 protected:
  void SelectMany(int n) {
    CMEVertexArray& vertices = Meshes().GetMesh(0)->m_aVertices;
    vertices.SetSize(n);
    for (int i = 0; i < n; ++i) {
      vertices[i] = ME_VERTEX{};
      vertices[i].ID = i;
      vertices[i].JIT[0] = i % 3;
      vertices[i].Select = 1;
    }
    Vertex(1, 0).Select = 0;
  }
  static size_t HeapBytes() { return mallinfo2().uordblks + mallinfo2().hblkhd; }
  // Whether the progress window was at work since Mark(), as the run-state
  // report tells (newest first; the rows' own entries may push the mark out).
  void Mark() { trace_->AddRunState("LongVertexListTest::Mark"); }
  bool ProgressSinceMark() {
    trace_->OutputRunState("vertex list");
    CTextString path;
    CRunStateTrace::GetLogPath(path, "RunState.txt");
    std::ifstream report(path.GetPtr());
    for (std::string line; std::getline(report, line);) {
      if (line.find("CDGWorkProgress::") != std::string::npos) return true;
      if (line.find("LongVertexListTest::Mark") != std::string::npos) return false;
    }
    return false;
  }
};

// From 50,000 rows on, a refill shows the progress window, emptying as
// well as filling; one row fewer shows none.
TEST_F(LongVertexListTest, ALongRefillShowsItsProgressFromFiftyThousandRowsOn) {
  for (auto [rows, shown] : {std::pair{49999, false}, std::pair{50000, true}}) {
    SCOPED_TRACE(rows);
    SelectMany(rows);
    Mark();
    dialog_.SetActiveDoc(doc_.get());
    ASSERT_EQ(List().GetItemCount(), rows);
    EXPECT_EQ(ProgressSinceMark(), shown);
    EXPECT_EQ(ItemText(List(), rows - 1, 1), std::to_string(rows - 1));
    EXPECT_EQ(ItemText(List(), rows - 1, 2), std::to_string((rows - 1) % 3));
    Mark();
    ClickCenter(dialog_.m_btSelCancel);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(ProgressSinceMark(), shown);
  }
}

// A selection of 100,000 vertices (each ID a text of its own): the list
// keeps no texts, only each row's item data and state (12 bytes a row),
// and the refill (the pane's pairs, the
// rows, what Qt keeps for them) at most 48 bytes a vertex more than a
// selection of half as many does (what is made once, the progress window's
// first showing, is no row's). The allocator's count is read where the
// allocator keeps one (not under the address sanitizer).
TEST_F(LongVertexListTest, ASelectionOfAHundredThousandVerticesKeepsTheListSmall) {
  constexpr int kVertices = 100000;
  SelectMany(kVertices / 2);
  dialog_.SetActiveDoc(doc_.get());
  Pump();
  SelectMany(kVertices);
  const size_t before = HeapBytes();
  dialog_.UpdateDocData(UPDDOC_SELECT, nullptr);
  Pump();
  const size_t after = HeapBytes();
  ASSERT_EQ(List().GetItemCount(), kVertices);
  EXPECT_LE(VeskListViewMemory(List().GetSafeHwnd()), static_cast<SIZE_T>(kVertices) * 12 + 4096);
  if (after > before) {
    EXPECT_LE(after - before, static_cast<size_t>(kVertices / 2) * 48);
  }
  EXPECT_EQ(ItemText(List(), kVertices - 1, 1), std::to_string(kVertices - 1));
  // 割り当て on all of them leaves the list as small.
  doc_->SetSelJointId(2);
  ClickCenter(dialog_.m_btAssign);
  EXPECT_EQ(ItemText(List(), kVertices - 1, 2), "2");
  EXPECT_LE(VeskListViewMemory(List().GetSafeHwnd()), static_cast<SIZE_T>(kVertices) * 12 + 4096);
}

// The list's commands on every vertex of a character of 140,000 vertex
// records in two meshes (the first longer than a run of the weighing),
// through the list's rows and buttons: every vertex selected and told, every
// row highlighted (a click, Shift+End) and a box ticked, Ctrl+Z, every row
// but the first highlighted and ticked, Ctrl+Z, 割り当て, Ctrl+Z. Each
// command changes exactly its vertices, its undo keeps 8 (a lock) or 20 (a
// binding) bytes of each of them and gives the character back whole, and
// the boxes show the locks.
TEST_F(LongVertexListTest, TheListsCommandsOnEveryVertexOfALargeCharacter) {
  constexpr int kFirst = 100000, kSecond = 40000, kRows = kFirst + kSecond;
  auto grow = [&](int mesh, int n) {
    CMEVertexArray& vertices = Meshes().GetMesh(mesh)->m_aVertices;
    vertices.SetSize(n);
    for (int i = 0; i < n; ++i) {
      vertices[i] = ME_VERTEX{};
      vertices[i].ID = i;
      vertices[i].MID = mesh;
      vertices[i].JIT[0] = 1 + i % 2;
      vertices[i].WEI[0] = 1.0f;
      vertices[i].Lock = i % 1000 == 7;
      vertices[i].Select = 1;
    }
  };
  grow(0, kFirst);
  grow(1, kSecond);
  const int kLockedBefore = kFirst / 1000 + kSecond / 1000;
  auto count = [&](auto field) {
    int n = 0;
    ForEachElement(Meshes(), [&](CMEMesh* m) {
      for (int i = 0; i < m->m_aVertices.m_iCount; ++i) n += field(m->m_aVertices[i]);
    });
    return n;
  };
  auto locked = [](const ME_VERTEX& v) { return v.Lock == 1; };
  const CDTVertexStore& store = doc_->GetDTUndo()->m_MEV_LISTVertex;
  Forward([&](BYTE kind, void*) { dialog_.UpdateDocData(kind, nullptr); });  // as the main frame passes them on
  dialog_.SetActiveDoc(doc_.get());
  ASSERT_EQ(List().GetItemCount(), kRows);
  const std::vector<ME_VERTEX> before = VertexRecords(*doc_);

  struct Tick {
    int firstHighlighted, lockedAfter;
  } ticks[] = {{0, kRows}, {1, kRows - 1}};
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.firstHighlighted);
    List().EnsureVisible(0, FALSE);
    ClickRow(t.firstHighlighted);
    ShiftEnd();
    ASSERT_EQ(static_cast<int>(List().GetSelectedCount()), kRows - t.firstHighlighted);
    Mark();
    ClickBox(List().GetTopIndex() + 1);  // a row in sight: Shift+End showed the last ones
    EXPECT_FALSE(TracedSinceMark("CCTLISTVertex::ReadHighlight"));
    EXPECT_EQ(count(locked), t.lockedAfter);
    EXPECT_EQ(List().GetCheck(0), t.firstHighlighted == 0);
    EXPECT_TRUE(List().GetCheck(kRows - 1));
    EXPECT_EQ(store.GetSize(), t.lockedAfter - kLockedBefore);
    EXPECT_EQ(store.GetBytes(), 8u * static_cast<size_t>(t.lockedAfter - kLockedBefore));
    doc_->OnEditUndo();
    EXPECT_EQ(count(locked), kLockedBefore);
    EXPECT_FALSE(List().GetCheck(kRows - 1));
  }

  doc_->SetSelJointId(3);
  ClickCenter(dialog_.m_btAssign);
  const int kBound = kRows - kLockedBefore;
  // Bone 3 has no range and no children: a vertex bound to it is its alone.
  EXPECT_EQ(count([](const ME_VERTEX& v) { return v.JIT[0] == 3 && v.WEI[0] == 1.0f && v.JIT[1] == 0; }), kBound);
  EXPECT_EQ(store.GetSize(), kBound);
  EXPECT_EQ(store.GetBytes(), 20u * static_cast<size_t>(kBound));
  EXPECT_EQ(ItemText(List(), kRows - 1, 2), "3");
  doc_->OnEditUndo();
  EXPECT_TRUE(SameRestoredFields(VertexRecords(*doc_), before));
  EXPECT_EQ(ItemText(List(), kRows - 1, 2), std::to_string(1 + (kSecond - 1) % 2));
  Forward(nullptr);
}
