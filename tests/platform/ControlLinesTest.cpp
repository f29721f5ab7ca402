// Lines the common controls draw on request, probed at pixels of the
// window's picture: a report list's grid (LVS_EX_GRIDLINES) and a tree's
// connecting lines (TVS_HASLINES, TVS_LINESATROOT).
#include <gtest/gtest.h>

#include <cstring>

#include "WindowPicture.h"
#include "afxcmn.h"

namespace {

HWND MakeList(HWND host) {
  HWND list = CreateWindowExA(0, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, host,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 100;
  column.pszText = const_cast<char*>("名前");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  column.pszText = const_cast<char*>("値");
  SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
  for (int row = 0; row < 3; ++row) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<char*>("腕");
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  return list;
}

// Grid pixels along a row's bottom edge and a column's right edge, in the
// list's window coordinates.
struct GridProbe {
  int rowBottomY, columnRightX, rowMiddleY, emptyRowY;
};

GridProbe ProbeOf(HWND list) {
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  int height = row.bottom - row.top;
  // Item rectangles are client coordinates; the window has no frame here.
  return GridProbe{row.bottom - 1, 100 - 1, (row.top + row.bottom) / 2, row.top + 4 * height - 1};
}

TEST(ControlLines, GridLinesRunBetweenRowsAndColumnsOfAReportList) {
  HWND host = MakePictureHost();
  HWND list = MakeList(host);
  COLORREF grid = GetSysColor(COLOR_BTNFACE);
  GridProbe at = ProbeOf(list);
  {
    WindowPicture plain(list);
    ASSERT_TRUE(plain.ok());
    EXPECT_NE(plain.At(150, at.rowBottomY), grid);
  }
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
  WindowPicture lined(list);
  ASSERT_TRUE(lined.ok());
  EXPECT_EQ(lined.At(150, at.rowBottomY), grid);        // below the first row
  EXPECT_EQ(lined.At(at.columnRightX, at.rowMiddleY), grid);  // right of the first column
  EXPECT_EQ(lined.At(150, at.emptyRowY), grid);          // the grid goes on below the last row
  EXPECT_EQ(lined.At(60, at.rowMiddleY + 1), GetSysColor(COLOR_WINDOW));  // inside a cell: no line
  DestroyWindow(host);
}

HTREEITEM AddNode(HWND tree, HTREEITEM parent, const char* text) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char*>(text);
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

RECT LabelRect(HWND tree, HTREEITEM item) {
  RECT r{};
  std::memcpy(&r, &item, sizeof item);  // the item goes in, the rectangle comes out
  SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  return r;
}

// Line pixels (the grey of the dotted lines) in the band left of a label.
int LinePixels(const WindowPicture& picture, const RECT& label, int width) {
  return picture.Count(label.left - width, label.top, label.left - 1, label.bottom, GetSysColor(COLOR_GRAYTEXT));
}

TEST(ControlLines, TreeLinesJoinChildrenToTheirParentsAndRootsWhenAsked) {
  HWND host = MakePictureHost();
  struct Case {
    DWORD style;
    bool childLines, rootLines;
  };
  for (Case c : {Case{0, false, false}, Case{TVS_HASLINES, true, false}, Case{TVS_HASLINES | TVS_LINESATROOT, true, true}}) {
    SCOPED_TRACE(c.style);
    HWND tree = CreateWindowExA(0, "SysTreeView32", "", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 200, 200, host,
                                reinterpret_cast<HMENU>(2), nullptr, nullptr);
    HTREEITEM root = AddNode(tree, TVI_ROOT, "体");
    HTREEITEM arm = AddNode(tree, root, "腕");
    AddNode(tree, root, "脚");
    HTREEITEM second = AddNode(tree, TVI_ROOT, "頭");
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    WindowPicture picture(tree);
    ASSERT_TRUE(picture.ok());
    RECT child = LabelRect(tree, arm), top = LabelRect(tree, second);
    ASSERT_GT(child.left, top.left);
    EXPECT_EQ(LinePixels(picture, child, 19) > 4, c.childLines);
    EXPECT_EQ(top.left > 0 && LinePixels(picture, top, std::min<int>(19, top.left)) > 4, c.rootLines);
    DestroyWindow(tree);
  }
  DestroyWindow(host);
}

}  // namespace
