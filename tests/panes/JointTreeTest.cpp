// The joint tree: item-by-item synchronisation with the document, the
// context menu and its commands, rename of the edited item, and
// re-parenting by dragging one item onto another.
#include "CTJointListViewTab.h"
#include "PaneTestSupport.h"

namespace {

// One entry of a shown pop-up menu.
struct MENU_ITEM {
  UINT id;
  bool enabled;
};

}  // namespace

class JointTreeTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    ASSERT_TRUE(page_.Create(frame_));
    page_.MoveWindow(0, 0, 300, 400);
    Forward([this](BYTE kind, void* sender) { page_.UpdateDocData(sender, kind); });
    // The menu is read while it is up: it is gone once it returns.
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind != VESK_MODAL_MENU) return request.kind == VESK_MODAL_MESSAGEBOX ? IDOK : 0;
      shown_.clear();
      for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
        const UINT id = GetMenuItemID(request.menu, i);
        shown_.push_back({id, (GetMenuState(request.menu, id, MF_BYCOMMAND) & MF_GRAYED) == 0});
      }
      const INT_PTR answer = menuAnswers_.empty() ? 0 : menuAnswers_.front();
      if (!menuAnswers_.empty()) menuAnswers_.pop_front();
      return answer;
    });
    page_.SetActiveDoc(doc_.get());
    ExpandAll();
  }
  void TearDown() override {
    Forward(nullptr);
    page_.DestroyWindow();
    PaneTest::TearDown();
  }
  CCTJointTree& Tree() { return page_.m_Tree; }
  void ExpandAll() {
    for (int id = 0; id < 16; ++id)
      if (HTREEITEM item = Tree().SerchJointItem(id)) Tree().Expand(item, TVE_EXPAND);
    Pump();
  }
  CPoint ItemPoint(int jointId) {
    CRect rect;
    Tree().GetItemRect(Tree().SerchJointItem(jointId), &rect, TRUE);
    return rect.CenterPoint();
  }
  void RightClickJoint(int jointId) {
    const CPoint point = ItemPoint(jointId);
    RightClick(Tree().GetSafeHwnd(), point.x, point.y);
  }
  // A left-button drag from one item to another through the input road.
  void Drag(int fromId, int toId) {
    const CPoint from = ItemPoint(fromId), to = ItemPoint(toId);
    HWND hwnd = Tree().GetSafeHwnd();
    VeskSendMouseInput(hwnd, WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON, 0);
    VeskSendMouseInput(hwnd, WM_MOUSEMOVE, from.x + 10, from.y + 10, MK_LBUTTON, 0);
    VeskSendMouseInput(hwnd, WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON, 0);
    VeskSendMouseInput(hwnd, WM_LBUTTONUP, to.x, to.y, 0, 0);
    Pump();
  }
  int ParentJointOf(int jointId) {
    HTREEITEM parent = Tree().GetParentItem(Tree().SerchJointItem(jointId));
    return parent ? static_cast<int>(Tree().GetItemData(parent)) : -1;
  }

  CCTJointListViewTab page_;
  std::vector<MENU_ITEM> shown_;
};

TEST_F(JointTreeTest, ASyncKeepsUnchangedItemsAndMovesReparentedOnes) {
  HTREEITEM skin = Tree().SerchJointItem(1);
  HTREEITEM three = Tree().SerchJointItem(3);
  Tree().Expand(skin, TVE_EXPAND);
  Tree().Expand(Tree().GetRootItem(), TVE_COLLAPSE);
  Tree().Expand(Tree().GetRootItem(), TVE_EXPAND);

  Joints().ChangeParent(2, 3);  // 2 leaves 1 for 3
  Joints().GetJoint(1)->SetName("renamed");
  Notify(UPDDOC_EDIT);

  EXPECT_EQ(Tree().SerchJointItem(1), skin);
  EXPECT_EQ(Tree().SerchJointItem(3), three);
  EXPECT_TRUE(Tree().GetItemState(skin, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(ParentJointOf(2), 3);
  EXPECT_EQ(Tree().GetChildItem(skin), nullptr);
  char label[64] = "";
  Tree().GetItemText(skin, label, sizeof label);
  EXPECT_STREQ(label, "renamed");
  EXPECT_EQ(Tree().GetCount(), 4u);

  // A selection-only change keeps every item as it is.
  doc_->SetSelJointId(2);
  Notify(UPDDOC_SELECT);
  EXPECT_EQ(Tree().GetSelectedItem(), Tree().SerchJointItem(2));
  EXPECT_EQ(Tree().SerchJointItem(1), skin);
}

TEST_F(JointTreeTest, TheRootsMenuOffersOnlyAddAndPaste) {
  RightClickJoint(0);
  ASSERT_EQ(shown_.size(), 5u);
  const MENU_ITEM expected[] = {{ID_JOINTTREE_ADD, true},
                                {ID_JOINTTREE_COPY, false},
                                {ID_JOINTTREE_PASTE, false},  // nothing copied
                                {ID_JOINTTREE_DELETE, false},
                                {ID_JOINTTREE_DELETE_ALL, false}};
  for (size_t i = 0; i < shown_.size(); ++i) {
    EXPECT_EQ(shown_[i].id, expected[i].id) << i;
    EXPECT_EQ(shown_[i].enabled, expected[i].enabled) << i;
  }
  RightClickJoint(3);
  EXPECT_EQ(doc_->m_iSelJointId, 3);  // the right click selects
  ASSERT_EQ(shown_.size(), 5u);
  EXPECT_TRUE(shown_[1].enabled && shown_[3].enabled && shown_[4].enabled);
  EXPECT_FALSE(shown_[2].enabled);
}

TEST_F(JointTreeTest, MenuCommandsEditTheJointsWithUndo) {
  // Add under joint 3: the new joint is selected and shown under it.
  reports_.clear();
  menuAnswers_.push_back(ID_JOINTTREE_ADD);
  RightClickJoint(3);
  const int added = doc_->m_iSelJointId;
  ASSERT_NE(Joints().GetJoint(added), nullptr);
  EXPECT_EQ(Joints().GetJoint(added)->GetParentId(), 3);
  EXPECT_EQ(ParentJointOf(added), 3);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  EXPECT_EQ(doc_->GetUpdateCount(), 1);
  // The undo takes the selected item away: the tree moves its selection
  // from inside the undo's notification, and the undo still counts down.
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetJoint(added), nullptr);
  EXPECT_EQ(Tree().SerchJointItem(added), nullptr);
  EXPECT_EQ(doc_->GetUpdateCount(), 0);
  EXPECT_FALSE(doc_->IsModified());

  // Delete alone: 2 moves up to the root; undo brings 1 back above it.
  menuAnswers_.push_back(ID_JOINTTREE_DELETE);
  RightClickJoint(1);
  EXPECT_EQ(Joints().GetJoint(1), nullptr);
  EXPECT_EQ(ParentJointOf(2), 0);
  // The control hands the deleted item's selection on to a neighbour.
  EXPECT_NE(doc_->m_iSelJointId, 1);
  EXPECT_EQ(Tree().GetSelectedItem(), Tree().SerchJointItem(doc_->m_iSelJointId));
  doc_->OnEditUndo();
  EXPECT_EQ(ParentJointOf(2), 1);

  // Delete with the subtree.
  menuAnswers_.push_back(ID_JOINTTREE_DELETE_ALL);
  RightClickJoint(1);
  EXPECT_EQ(Joints().GetJoint(1), nullptr);
  EXPECT_EQ(Joints().GetJoint(2), nullptr);
  EXPECT_EQ(Tree().GetCount(), 2u);
  doc_->OnEditUndo();
  EXPECT_EQ(Tree().GetCount(), 4u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(JointTreeTest, DragReparentsButNeverOntoItselfOrBelow) {
  struct CASE {
    int from, to, parentAfter;
  } cases[] = {
      {1, 2, 0},  // onto its own child: refused
      {1, 1, 0},  // onto itself: refused
      {3, 2, 2},  // onto another branch: moves
  };
  for (const CASE& c : cases) {
    reports_.clear();
    Drag(c.from, c.to);
    EXPECT_EQ(Joints().GetJoint(c.from)->GetParentId(), c.parentAfter) << c.from << "->" << c.to;
    EXPECT_EQ(ParentJointOf(c.from), c.parentAfter) << c.from << "->" << c.to;
    EXPECT_EQ(CountKind(UPDDOC_EDIT), c.parentAfter == 0 ? 0 : 1);
  }
  EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
  doc_->OnEditUndo();
  EXPECT_EQ(ParentJointOf(3), 0);
}

// Dropping and deleting joints change which joints a vertex may blend with:
// the weights follow at once. Quad vertex 0 lies 0.25 from the origin and
// is bound to bone 3 (at the origin, no range of its own); bone 2 (range
// 1.25, origin at the origin too) dropped under 3 becomes its partner with
// (0.25 / 1.25 + 1) / 2 = 0.6, and leaves it wholly to 3 when deleted.
TEST_F(JointTreeTest, DropsAndDeletesWeighTheVerticesAgain) {
  ME_VERTEX& v = *Meshes().GetMesh(0)->m_aVertices.FindVertex(0);
  v.JIT[0] = 3;
  doc_->DoUpdateJoint(-1);
  ASSERT_EQ(v.JIT[1], 0);
  ASSERT_FLOAT_EQ(v.WEI[0], 1.0f);

  Drag(2, 3);
  ASSERT_EQ(Joints().GetJoint(2)->GetParentId(), 3);
  EXPECT_EQ(v.JIT[1], 2);
  EXPECT_FLOAT_EQ(v.WEI[0], 0.6f);

  menuAnswers_.push_back(ID_JOINTTREE_DELETE);
  RightClickJoint(2);
  ASSERT_EQ(Joints().GetJoint(2), nullptr);
  EXPECT_EQ(v.JIT[1], 0);
  EXPECT_FLOAT_EQ(v.WEI[0], 1.0f);
  EXPECT_FLOAT_EQ(v.WEI[1], 0.0f);
}

TEST_F(JointTreeTest, RenameNamesTheEditedItemsJointNotTheSelection) {
  doc_->SetSelJointId(1);
  Notify(UPDDOC_SELECT);
  Tree().SetFocus();
  HWND editor = reinterpret_cast<HWND>(
      Tree().SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(Tree().SerchJointItem(3))));
  ASSERT_NE(editor, nullptr);
  // 130 bytes of two-byte characters: cut at 126, never inside one.
  std::string name;
  while (name.size() < 130) name += "\x83\x41";  // katakana A
  ::SetWindowTextA(editor, name.c_str());
  Key(VK_RETURN);
  EXPECT_EQ(Joints().GetJoint(3)->JNM, name.substr(0, 126).c_str());
  EXPECT_EQ(Joints().GetJoint(1)->JNM, "ボマソ 本 x");
}

// A rename still open when the page is handed another document (or none)
// is dropped: its text never lands in the next document, and no editor is
// left over the emptied tree.
TEST_F(JointTreeTest, ARenameLeftOpenIsDroppedWhenTheDocumentChanges) {
  Tree().SetFocus();
  HWND editor = reinterpret_cast<HWND>(
      Tree().SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(Tree().SerchJointItem(3))));
  ASSERT_NE(editor, nullptr);
  const std::string before = Joints().GetJoint(3)->JNM.GetPtr();
  ::SetWindowTextA(editor, "typed");
  page_.SetActiveDoc(nullptr);
  EXPECT_FALSE(::IsWindow(editor));
  EXPECT_EQ(Tree().GetEditControl(), nullptr);
  page_.SetActiveDoc(doc_.get());
  Tree().SetFocus();
  EXPECT_EQ(std::string(Joints().GetJoint(3)->JNM.GetPtr()), before);
}

TEST_F(JointTreeTest, EnterInTheTreeIsTakenAndKeepsEditing) {
  Tree().SetFocus();
  MSG msg{};
  msg.hwnd = Tree().GetSafeHwnd();
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_RETURN;
  EXPECT_TRUE(Tree().PreTranslateMessage(&msg));
  EXPECT_TRUE(Tree().GetStyle() & TVS_EDITLABELS);
  msg.wParam = VK_DOWN;
  EXPECT_FALSE(Tree().PreTranslateMessage(&msg));
}

TEST_F(JointTreeTest, CopyFillsTheBufferAndPasteAddsAChildWithTheCopiedData) {
  auto mainFrame = std::make_unique<CMainFrame>();
  Joints().GetJoint(3)->RTP = ROTTYPE_AXISY;
  menuAnswers_.push_back(ID_JOINTTREE_COPY);
  RightClickJoint(3);
  EXPECT_TRUE(mainFrame->IsEnableCpJoint());

  reports_.clear();
  menuAnswers_.push_back(ID_JOINTTREE_PASTE);
  RightClickJoint(1);
  EXPECT_TRUE(shown_[2].enabled);  // paste, now that a joint is copied
  EXPECT_EQ(doc_->m_iSelJointId, 1);  // the target stays selected
  HTREEITEM target = Tree().SerchJointItem(1);
  EXPECT_TRUE(Tree().GetItemState(target, TVIS_EXPANDED) & TVIS_EXPANDED);
  int pasted = -1;
  for (HTREEITEM child = Tree().GetChildItem(target); child; child = Tree().GetNextSiblingItem(child))
    if (Tree().GetItemData(child) != 2) pasted = static_cast<int>(Tree().GetItemData(child));
  ASSERT_NE(Joints().GetJoint(pasted), nullptr);
  EXPECT_EQ(Joints().GetJoint(pasted)->RTP, ROTTYPE_AXISY);
  EXPECT_NE(Joints().GetJoint(pasted)->JNM, Joints().GetJoint(3)->JNM);  // keeps its own name
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetJoint(pasted), nullptr);

  mainFrame.reset();
  gpRunStateTrace = trace_.get();  // the frame took the trace over and dropped it
}

// A deleted joint's vertices fall to the root, in every mesh, the hidden one
// too; with the subtree, its joints' vertices as well, the first of them
// included. Vertices of joints that stay keep them.
TEST_F(JointTreeTest, DeletedJointsLeaveTheirVerticesToTheRoot) {
  struct CASE {
    UINT command;
    int jointAfter[3];  // what vertices bound to joints 1, 2 and 3 are bound to after
  } cases[] = {
      {ID_JOINTTREE_DELETE, {0, 2, 3}},
      {ID_JOINTTREE_DELETE_ALL, {0, 0, 3}},
  };
  CMEMesh* quad = Meshes().GetMesh(0);
  CMEMesh* hidden = Meshes().GetMesh(1);
  ASSERT_TRUE(quad && hidden);
  ME_VERTEX* bound[3] = {&quad->m_aVertices[0], &hidden->m_aVertices[0], &quad->m_aVertices[3]};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.command);
    for (int k = 0; k < 3; ++k) {
      bound[k]->JIT[0] = k + 1;
      bound[k]->JIT[1] = 0;
    }
    menuAnswers_.push_back(c.command);
    RightClickJoint(1);
    ASSERT_EQ(Joints().GetJoint(1), nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bound[k]->JIT[0], c.jointAfter[k]) << "bound to " << k + 1;
    doc_->OnEditUndo();
    ASSERT_NE(Joints().GetJoint(1), nullptr);
  }
}
