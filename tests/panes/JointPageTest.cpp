// The joint page with its (minimal) tree: the hierarchy and names of the
// document's joints, the selected joint both ways, renaming in place, and
// the icon tabs.
#include "PaneTestSupport.h"
#include "CTJointListViewTab.h"

// Drives a real joint page inside the test frame and compares its tree with the document after
// each step. SetUp forwards document notifications to the page, so a test changes the document,
// calls Notify and reads the tree; the other way round, it clicks or types in the tree and reads
// the document and the recorded reports. Each test calls SetActiveDoc before it looks up items,
// because SetUp does not.
class JointPageTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    ASSERT_TRUE(page_.Create(frame_));
    page_.MoveWindow(0, 0, 300, 400);
    Forward([this](BYTE kind, void* sender) { page_.UpdateDocData(sender, kind); });
  }
  void TearDown() override {
    // The forwarder calls into page_, so it comes off before the window is destroyed.
    Forward(nullptr);
    page_.DestroyWindow();
    PaneTest::TearDown();
  }
  CCTJointTree& Tree() { return page_.m_Tree; }
  std::string Label(HTREEITEM item) {
    char buffer[256] = "";
    Tree().GetItemText(item, buffer, sizeof buffer);
    return buffer;
  }
  // Renames the item through the tree's own label editor and Enter.
  void Rename(HTREEITEM item, const char* text) {
    Tree().SetFocus();
    // The editor's window itself: the tree makes it, no CEdit object is ours.
    HWND editor = reinterpret_cast<HWND>(Tree().SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
    // A failure here returns from Rename only; the calling test carries on.
    ASSERT_NE(editor, nullptr);
    ::SetWindowTextA(editor, text);
    Key(VK_RETURN);
  }

  CCTJointListViewTab page_;
};

TEST_F(JointPageTest, ShowsTheHierarchyAndFollowsTheSelection) {
  page_.SetActiveDoc(doc_.get());
  HTREEITEM root = Tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Label(root), "Root");
  HTREEITEM skin = Tree().SerchJointItem(1);
  EXPECT_EQ(Tree().GetParentItem(skin), root);
  EXPECT_EQ(Tree().GetParentItem(Tree().SerchJointItem(2)), skin);
  EXPECT_EQ(Label(skin), "ボマソ 本 x");
  EXPECT_EQ(Tree().GetCount(), 4u);

  doc_->SetSelJointId(2);
  Notify(UPDDOC_SELECT);
  EXPECT_EQ(Tree().GetSelectedItem(), Tree().SerchJointItem(2));

  reports_.clear();
  CRect rect;
  // TRUE asks for the label text's rectangle alone, so the centre hits the label and not the empty
  // row beside it.
  Tree().GetItemRect(Tree().SerchJointItem(3), &rect, TRUE);
  Click(Tree().GetSafeHwnd(), rect.CenterPoint().x, rect.CenterPoint().y);
  EXPECT_EQ(doc_->m_iSelJointId, 3);
  EXPECT_EQ(CountKind(UPDDOC_SELECT), 1);
}

TEST_F(JointPageTest, RenameCommitsAndTheRootKeepsItsName) {
  page_.SetActiveDoc(doc_.get());
  doc_->SetSelJointId(3);
  Notify(UPDDOC_SELECT);
  reports_.clear();
  Rename(Tree().SerchJointItem(3), "left leg");
  EXPECT_EQ(Joints().GetJoint(3)->JNM, "left leg");
  EXPECT_EQ(Label(Tree().SerchJointItem(3)), "left leg");
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  // No Notify follows: the label check relies on the undo's own notification reaching the page.
  doc_->OnEditUndo();
  EXPECT_EQ(Label(Tree().SerchJointItem(3)), "NewJoint_3");

  doc_->SetSelJointId(0);
  Notify(UPDDOC_SELECT);
  Rename(Tree().GetRootItem(), "Top");
  EXPECT_EQ(Joints().GetJoint(0)->JNM, "Root");
  // The root's rename is refused silently, without a message box.
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(JointPageTest, TabsChooseTheIcons) {
  page_.SetActiveDoc(doc_.get());
  int image = -1, selected = -1;
  Tree().GetItemImage(Tree().SerchJointItem(1), image, selected);
  EXPECT_EQ(image, 2);  // skin
  ClickTab(page_, 1);
  EXPECT_EQ(Tree().m_byViewType, 1);
  Tree().GetItemImage(Tree().SerchJointItem(1), image, selected);
  // On tab 1 the expected icon index is the joint's rotation type.
  EXPECT_EQ(image, ROTTYPE_AXISZ);
  ClickTab(page_, 0);
  Tree().GetItemImage(Tree().GetRootItem(), image, selected);
  EXPECT_EQ(image, 0);
}
