// Tree helpers: flatten order, counting, and owned item data deleted
// exactly once by every road (delete-all, delete-item, window destruction).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "TreeCtrl.h"

namespace {

// Item data that records its own deletion.
std::map<int, int> g_deleted;

class Tracked : public CObjectBase {
 public:
  explicit Tracked(int id) : m_id(id) {}
  // The override means the base destructor is virtual, so a delete through a CObjectBase pointer
  // still reaches this counter.
  ~Tracked() override { ++g_deleted[m_id]; }
  int m_id;
};

class TreeCtrlTest : public ::testing::Test {
 protected:
  // The deletion counts are global, so they are cleared before each test; ids can then start from
  // 0 again without seeing deletions from an earlier test.
  void SetUp() override {
    g_deleted.clear();
    ASSERT_TRUE(owner.CreateEx(0, NULL, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), NULL, 0));
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &owner, 1));
  }
  // Destroying the owner takes the child tree with it. The pump then handles messages still queued
  // before the next test starts.
  void TearDown() override {
    owner.DestroyWindow();
    VeskPumpMessages();
  }
  // TVI_LAST appends the item behind its siblings, so the order of the calls is the order in the
  // tree. The flatten and count tests depend on that.
  HTREEITEM Add(CWnd* target, HTREEITEM parent, const char* label, LPARAM data) {
    CTreeItemInfo info;
    info.SetMask(TVIF_PARAM);
    info.SetLabel(label);
    info.SetParam(data);
    return TreeInsertItem(target, info, parent, TVI_LAST);
  }
  // Owned data: a tracked object with the id.
  HTREEITEM AddOwned(HTREEITEM parent, int id) {
    // The new object has no other owner. A caller must set m_bDeleteItemData first, or nothing
    // frees it.
    return Add(&tree, parent, "x", reinterpret_cast<LPARAM>(new Tracked(id)));
  }
  // Root R with A (child A1) and B; each item's data its letter.
  void BuildSample() {
    r = Add(&tree, TVI_ROOT, "R", 'R');
    a = Add(&tree, r, "A", 'A');
    a1 = Add(&tree, a, "A1", '1');
    b = Add(&tree, r, "B", 'B');
  }
  static std::vector<int> DeletionCounts(int n) {
    std::vector<int> counts;
    // operator[] adds a zero entry for an unknown id, so an object that was never deleted reads as
    // 0. It also makes the map non-empty, so a test of g_deleted.empty() can't come after this
    // call.
    for (int id = 0; id < n; ++id) counts.push_back(g_deleted[id]);
    return counts;
  }

  CWnd owner;
  CCTTreeCtrl tree;
  HTREEITEM r = NULL, a = NULL, a1 = NULL, b = NULL;
};

TEST_F(TreeCtrlTest, InsertedItemCarriesLabelAndData) {
  BuildSample();
  char text[16] = "";
  EXPECT_EQ(tree.GetItemText(a1, text, sizeof text), 2);
  EXPECT_STREQ(text, "A1");
  EXPECT_EQ(tree.GetItemData(b), static_cast<DWORD_PTR>('B'));
  EXPECT_EQ(tree.GetParentItem(a1), a);
}

TEST_F(TreeCtrlTest, FlattenWritesEachItemAfterItsDescendantsAndLaterSiblings) {
  BuildSample();
  CArrayBuffer<TREEITEMRECORD> records;
  // The result counts the items below R and leaves R out. Under R the walk takes A first, writes
  // its child A1, then its later sibling B, and A itself last.
  ASSERT_EQ(FlattenTreeItems(records, &tree, r, 0), 3);
  ASSERT_EQ(records.GetSize(), 3);
  struct Expected {
    HTREEITEM item;
    int depth;
    DWORD_PTR data;
    HTREEITEM parent;
    // The run counts the item together with its later siblings: A has B after it and gets 2, while
    // B and A1 are last in their rows and get 1.
    int run;
  } const expected[] = {{a1, 2, '1', a, 1}, {b, 1, 'B', r, 1}, {a, 1, 'A', r, 2}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].hItem, expected[i].item);
    EXPECT_EQ(records[i].iDepth, expected[i].depth);
    EXPECT_EQ(records[i].dwData, expected[i].data);
    EXPECT_EQ(records[i].hParent, expected[i].parent);
    EXPECT_EQ(records[i].iSiblingRun, expected[i].run);
  }

  // With the start item: one more record in front, depth 0, no data.
  ASSERT_EQ(FlattenTreeItems(records, &tree, r, 1), 3);
  // The return value stays 3 although four records are there, because the start record isn't
  // counted. A size of 4 rather than 7 also shows that the call replaces the earlier contents.
  ASSERT_EQ(records.GetSize(), 4);
  EXPECT_EQ(records[0].hItem, r);
  EXPECT_EQ(records[0].iDepth, 0);
  // R was inserted with 'R' as its data, so the 0 here shows that the start record doesn't copy
  // the item's data.
  EXPECT_EQ(records[0].dwData, 0u);
  EXPECT_EQ(records[0].iSiblingRun, 1);
  EXPECT_EQ(records[1].hItem, a1);
  EXPECT_EQ(records[3].hItem, a);

  // A leaf: nothing below; only the start record when it is asked for.
  EXPECT_EQ(FlattenTreeItems(records, &tree, b, 0), 0);
  EXPECT_EQ(FlattenTreeItems(records, &tree, b, 1), 0);
  ASSERT_EQ(records.GetSize(), 1);
  EXPECT_EQ(records[0].hItem, b);
}

TEST_F(TreeCtrlTest, CountsEveryItemOnce) {
  HTREEITEM parent = Add(&tree, TVI_ROOT, "P", 0);
  HTREEITEM first = NULL;
  for (int i = 0; i < 25; ++i) {
    HTREEITEM leaf = Add(&tree, parent, "leaf", i);
    if (!first) first = leaf;
  }
  Add(&tree, first, "deep", 0);
  Add(&tree, TVI_ROOT, "Q", 0);
  struct Case {
    HTREEITEM item;
    BOOL descendants, siblings;
    // With siblings set, the item itself and its later siblings count; with descendants alone the
    // item is left out. So the first leaf with siblings gives 25, and P with both gives P, Q, 25
    // leaves and the grandchild, 28.
    int count;
  } const cases[] = {
      {parent, 1, 0, 26},  // 25 leaves and the grandchild
      {parent, 0, 0, 0},   {first, 0, 1, 25}, {first, 1, 1, 26},
      {parent, 1, 1, 28},  // the whole tree from the first root
  };
  for (const Case& c : cases) EXPECT_EQ(CountTreeItems(&tree, c.item, c.descendants, c.siblings), c.count);
}

TEST_F(TreeCtrlTest, DeleteAllFreesEachOwnedObjectOnce) {
  tree.m_bDeleteItemData = 1;
  HTREEITEM r0 = AddOwned(TVI_ROOT, 0);
  HTREEITEM c1 = AddOwned(r0, 1);
  AddOwned(c1, 2);
  AddOwned(r0, 3);
  AddOwned(TVI_ROOT, 4);
  AddOwned(TVI_ROOT, 5);
  // A selected root makes the tree delete the item its selection points to.
  tree.SelectItem(r0);
  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_EQ(DeletionCounts(6), std::vector<int>(6, 1));
  // Destroying the control afterwards deletes nothing twice.
  tree.DestroyWindow();
  EXPECT_EQ(DeletionCounts(6), std::vector<int>(6, 1));
}

TEST_F(TreeCtrlTest, DeleteItemFreesTheSubtreesObjectsEvenWithoutChildrenFlag) {
  tree.m_bDeleteItemData = 1;
  HTREEITEM r0 = AddOwned(TVI_ROOT, 0);
  HTREEITEM c1 = AddOwned(r0, 1);
  AddOwned(c1, 2);
  HTREEITEM keep = AddOwned(TVI_ROOT, 3);
  // Even with 0 as the second argument the items below r0 go too, so objects 1 and 2 must be freed
  // along with 0. Object 3 belongs to another root and stays.
  tree.DeleteItem(r0, 0);
  EXPECT_EQ(DeletionCounts(4), (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(tree.GetRootItem(), keep);
  EXPECT_EQ(tree.GetCount(), 1u);
}

TEST_F(TreeCtrlTest, ItemDataStaysWithItsOwnerWithoutTheFlag) {
  // These objects live on the stack, and the second hangs on two items. A tree that took ownership
  // would delete memory that isn't from the heap, and one object twice.
  Tracked first(0), second(1);
  HTREEITEM item = Add(&tree, TVI_ROOT, "a", reinterpret_cast<LPARAM>(&first));
  Add(&tree, item, "b", reinterpret_cast<LPARAM>(&second));
  Add(&tree, TVI_ROOT, "c", reinterpret_cast<LPARAM>(&second));
  tree.DeleteItem(item);
  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetCount(), 0u);
  // This must be checked while both objects are alive, since their own destructors add to the map
  // at the end of the test.
  EXPECT_TRUE(g_deleted.empty());
}

TEST_F(TreeCtrlTest, DestroyingTheControlFreesItsObjects) {
  tree.m_bDeleteItemData = 1;
  // The inner call runs first and returns the handle that becomes the parent, so object 1 sits
  // below object 0.
  AddOwned(AddOwned(TVI_ROOT, 0), 1);
  // Only the parent window is destroyed, so the tree has to free its objects while it goes down as
  // a child.
  owner.DestroyWindow();
  EXPECT_EQ(DeletionCounts(2), std::vector<int>(2, 1));
}

TEST_F(TreeCtrlTest, TreeViewIsATreeControlThatOwnsItsObjectsToo) {
  auto* view = static_cast<CMCTreeView*>(RUNTIME_CLASS(CMCTreeView)->CreateObject());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Create(NULL, NULL, 0, CRect(0, 0, 100, 100), &owner, 3));
  char cls[32] = "";
  GetClassNameA(view->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "SysTreeView32");
  // Create was given 0 as its style, so the view must add these bits by itself.
  EXPECT_EQ(view->GetStyle() & 0x50800000u, 0x50800000u);
  view->m_bDeleteItemData = 1;
  CTreeItemInfo info;
  info.SetMask(TVIF_PARAM);
  info.SetParam(reinterpret_cast<LPARAM>(new Tracked(0)));
  HTREEITEM root = view->InsertItem(info, TVI_ROOT, TVI_LAST);
  info.SetParam(reinterpret_cast<LPARAM>(new Tracked(1)));
  view->InsertItem(info, root, TVI_LAST);
  EXPECT_EQ(view->GetTreeCtrl().GetCount(), 2u);
  EXPECT_EQ(view->GetTreeCtrl().GetChildItem(root), view->GetTreeCtrl().GetNextItem(root, TVGN_CHILD));
  view->DestroyWindow();  // the view deletes itself with its window
  EXPECT_EQ(DeletionCounts(2), std::vector<int>(2, 1));
}

}  // namespace
