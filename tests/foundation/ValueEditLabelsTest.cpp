// Labels and check boxes that change only what differs: the value static,
// list cells, and the exact check-box reading and setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckBox.h"
#include "ValueStatic.h"

namespace {

// Records the messages a window receives.
template <class Base>
class Recording : public Base {
 public:
  // The range from BM_GETCHECK to BM_SETSTATE covers reading and setting both check and state.
  // Messages that the control's own methods send pass through here too, which lets the tests count
  // them.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETTEXT || (message >= BM_GETCHECK && message <= BM_SETSTATE)) messages.push_back(message);
    return Base::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> messages;
};

class LabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, NULL, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), NULL, 0));
  }
  void TearDown() override {
    owner.DestroyWindow();
    VeskPumpMessages();
  }
  CWnd owner;
};

TEST_F(LabelsTest, ValueStaticWritesOnlyWhenTheTextChanges) {
  Recording<CCTValueStatic> label;
  ASSERT_TRUE(label.Create("---", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(0, 0, 60, 20), &owner, 1053));
  EXPECT_STREQ(label.GetFormat(), "%d");
  // Drops anything recorded during creation, so only the SetValue calls count.
  label.messages.clear();
  label.SetValue(12);
  label.SetValue(12);
  label.SetValue(-3);
  // Three calls but two writes: the second 12 finds its text already shown.
  EXPECT_EQ(label.messages, (std::vector<UINT>{WM_SETTEXT, WM_SETTEXT}));
  char text[16] = "";
  label.GetWindowText(text, sizeof text);
  EXPECT_STREQ(text, "-3");
  // On any window.
  EXPECT_FALSE(CCTValueStatic::SetTextIfChanged(owner.m_hWnd, "owner"));
  EXPECT_TRUE(CCTValueStatic::SetTextIfChanged(owner.m_hWnd, "other"));
}

TEST_F(LabelsTest, ListCellIsSetOnlyWhenItDiffers) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &owner, 1));
  list.InsertColumn(0, "a", LVCFMT_LEFT, 60);
  list.InsertColumn(1, "b", LVCFMT_LEFT, 60);
  list.InsertItem(0, "row");
  list.SetItemText(0, 1, "abあ");
  struct Case {
    const char* text;
    // Whether a write is expected. The cases share one cell, and each starts from the text the one
    // before left, so their order matters: "ab" is written once and then found equal.
    BOOL set;
  } const cases[] = {
      {"abあ", 0},
      {"ab", 1},  // a prefix of the cell is not equal to it
      {"ab", 0},
      {"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SetListItemTextIfChanged(list, 0, 1, c.text), c.set);
    // The "?" shows that the empty text in the last case was really read from the cell and not
    // just left over in the buffer.
    char text[16] = "?";
    list.GetItemText(0, 1, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  EXPECT_EQ(SetListItemTextIfChanged(list, 0, 0, CTextString("row")), 0);
}

TEST_F(LabelsTest, CheckBoxReadsAndSetsExactly) {
  Recording<CCTCheckBox> box;
  // Only a three-state box can hold BST_INDETERMINATE, which the cases below need.
  ASSERT_TRUE(box.Create("x", WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, CRect(0, 0, 60, 20), &owner, 1));
  struct Case {
    WPARAM before;
    int wanted;
    // The reading always comes first; BM_SETCHECK follows only if the box differs from the wanted
    // state.
    std::vector<UINT> sent;
    LRESULT after;
  } const cases[] = {
      {BST_CHECKED, 1, {BM_GETCHECK}, BST_CHECKED},
      {BST_UNCHECKED, 0, {BM_GETCHECK}, BST_UNCHECKED},
      {BST_UNCHECKED, 1, {BM_GETCHECK, BM_SETCHECK}, BST_CHECKED},
      {BST_CHECKED, 2, {BM_GETCHECK, BM_SETCHECK}, BST_UNCHECKED},  // only 1 means on
      {BST_INDETERMINATE, 0, {BM_GETCHECK, BM_SETCHECK}, BST_UNCHECKED},
  };
  for (const Case& c : cases) {
    box.SendMessage(BM_SETCHECK, c.before);
    // The line above sends a BM_SETCHECK of its own, which must not count as sent by SetCheck.
    box.messages.clear();
    box.SetCheck(c.wanted);
    // Compared before the next line, whose BM_GETCHECK would be recorded as well.
    EXPECT_EQ(box.messages, c.sent);
    EXPECT_EQ(box.SendMessage(BM_GETCHECK), c.after);
  }
  box.SendMessage(BM_SETCHECK, BST_INDETERMINATE);
  // The third state reads as not checked, just as SetCheck treats 2 as off.
  EXPECT_EQ(box.IsCheck(), 0);
  box.SendMessage(BM_SETCHECK, BST_CHECKED);
  EXPECT_EQ(box.IsCheck(), 1);
  EXPECT_EQ(IsButtonChecked(&box), 1);
}

}  // namespace
