// What the built-in controls show, probed at a few pixels of the window's
// picture (PrintWindow): column alignment of rows added later, the combo
// box's field without a scroll bar.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>

#include "WindowPicture.h"
#include "afxcmn.h"

namespace {

void AddRow(HWND list, int row, const char* name, const char* value) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<char*>(name);
  SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  item.iSubItem = 1;
  item.pszText = const_cast<char*>(value);
  SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

struct ColumnSpec {
  const char* text;
  int width;
  int format;
};

// A report list of 300 x 200 in the host, with these columns.
HWND ReportList(HWND host, std::initializer_list<ColumnSpec> columns, DWORD style = 0) {
  HWND list = CreateWindowExA(0, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, 300, 200, host,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
  int index = 0;
  for (const ColumnSpec& spec : columns) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = const_cast<char*>(spec.text);
    column.cx = spec.width;
    column.fmt = spec.format;
    SendMessageA(list, LVM_INSERTCOLUMNA, index++, reinterpret_cast<LPARAM>(&column));
  }
  return list;
}

TEST(ControlPaint, RightAlignedColumnDrawsRowsAddedLaterOnTheRight) {
  HWND host = MakePictureHost();
  HWND list = ReportList(host, {{"名前", 80, LVCFMT_LEFT}, {"値", 160, LVCFMT_RIGHT}});
  AddRow(list, 0, "腕", "12");  // after the column was set
  AddRow(list, 1, "脚", "345");

  WindowPicture picture(list);
  ASSERT_TRUE(picture.ok());
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    RECT cell{LVIR_BOUNDS, 1, 0, 0};  // top: the sub-item, left: the part
    ASSERT_TRUE(SendMessageA(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell)));
    auto [first, last] = picture.InkSpan(cell.left, cell.top, cell.right, cell.bottom);
    ASSERT_GE(first, 0) << "no text in the cell";
    EXPECT_GT(first, (cell.left + cell.right) / 2);  // in the right half of the cell
    EXPECT_GT(last, cell.right - 16);
  }
  DestroyWindow(host);
}

// A selected row is drawn in one highlight across its cells; the others on
// the window colour.
TEST(ControlPaint, SelectedRowsAreDrawnInTheHighlightColour) {
  HWND host = MakePictureHost();
  HWND list = ReportList(host, {{"", 100, LVCFMT_LEFT}, {"", 100, LVCFMT_LEFT}}, LVS_SHOWSELALWAYS);
  AddRow(list, 0, "a", "1");
  AddRow(list, 1, "b", "2");
  LVITEMA state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));

  WindowPicture picture(list);
  ASSERT_TRUE(picture.ok());
  for (int row = 0; row < 2; ++row) {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)));
    const int y = (r.top + r.bottom) / 2;
    for (int x : {80, 180}) {
      if (row == 1) EXPECT_NE(picture.At(x, y), GetSysColor(COLOR_WINDOW)) << x;
      else EXPECT_EQ(picture.At(x, y), GetSysColor(COLOR_WINDOW)) << x;
    }
    EXPECT_EQ(picture.At(80, y), picture.At(180, y)) << row;
  }
  DestroyWindow(host);
}

// Each column's cells take its alignment (left, centred), and the headers
// show the columns' texts, one given later through LVM_SETCOLUMN too.
TEST(ControlPaint, ColumnsAlignTheirCellsAndHeadersShowTheirTexts) {
  HWND host = MakePictureHost();
  HWND list = ReportList(host, {{"Name", 120, LVCFMT_LEFT}, {"", 120, LVCFMT_CENTER}});
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = const_cast<char*>("Value");
  SendMessageA(list, LVM_SETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
  AddRow(list, 0, "ab", "12");

  WindowPicture picture(list);
  ASSERT_TRUE(picture.ok());
  RECT left{LVIR_BOUNDS, 0, 0, 0}, centre{LVIR_BOUNDS, 1, 0, 0};
  ASSERT_TRUE(SendMessageA(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&centre)));
  ASSERT_TRUE(SendMessageA(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&left)));
  left.right = centre.left;  // the first column's cell, not the whole row
  auto [first, last] = picture.InkSpan(left.left, left.top, left.right, left.bottom);
  ASSERT_GE(first, 0) << "no text in the first cell";
  EXPECT_LT(first, left.left + 12);
  std::tie(first, last) = picture.InkSpan(centre.left, centre.top, centre.right, centre.bottom);
  ASSERT_GE(first, 0) << "no text in the second cell";
  EXPECT_GT(first, centre.left + 30);
  EXPECT_LT(last, centre.right - 30);
  // The headers above the row: each shows its text.
  for (const RECT& cell : {left, centre}) {
    auto [inkFirst, inkLast] = picture.InkSpan(cell.left + 4, 3, cell.right - 4, left.top - 3);
    EXPECT_GE(inkFirst, 0) << "no text in the header over " << cell.left;
  }
  DestroyWindow(host);
}

// The usual resource form of a drop-down list carries WS_VSCROLL: its field
// still fills the whole window.
TEST(ControlPaint, ComboBoxWithScrollStyleHasNoScrollBarBesideItsField) {
  HWND host = MakePictureHost();
  HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 150,
                               120, host, reinterpret_cast<HMENU>(2), nullptr, nullptr);
  RECT window, client;
  GetWindowRect(combo, &window);
  GetClientRect(combo, &client);
  EXPECT_EQ(client.right, window.right - window.left);
  DestroyWindow(host);
}

}  // namespace
