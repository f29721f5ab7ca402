// The report list view as the program and the user drive it: rows keep their
// texts, data and states through inserts, deletions, column changes and
// sorts; a long list costs what its rows' data costs; the keys and the
// mouse select, stretch and tick rows as on Windows, each change told once.
// Input goes through Qt's window-system queue, as a device's does.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "WindowPicture.h"
#include "afxcmn.h"
#include "windlg.h"

namespace {

std::vector<std::pair<int, std::string>> g_heard;  // row and what changed, of each LVN_ITEMCHANGED
bool g_listening = true;
int g_asked = 0;  // LVN_GETDISPINFO questions heard
// The rows whose box the host ticks, for a list whose boxes it keeps
// (callback mask LVIS_STATEIMAGEMASK); the rows whose state it was asked.
std::set<int> g_hostTicks;
std::vector<int> g_askedState;

// The host's answer for a cell whose text is its to give: "p<item data>.<column>",
// for item data 7 a text of its own instead of the list's buffer, for 8 no
// text at all (a null pointer), for 6 the question handed back
// (LPSTR_TEXTCALLBACK), for 4 the buffer left empty.
void AnswerText(NMLVDISPINFOA* info) {
  ++g_asked;
  static char own[] = "the host's own";
  if (info->item.mask & LVIF_STATE) {
    g_askedState.push_back(info->item.iItem);
    info->item.state = INDEXTOSTATEIMAGEMASK(g_hostTicks.count(info->item.iItem) ? 2 : 1);
  }
  if (!(info->item.mask & LVIF_TEXT)) return;
  if (info->item.lParam == 7 || info->item.lParam == 8) {
    info->item.pszText = info->item.lParam == 7 ? own : nullptr;
    return;
  }
  if (info->item.lParam == 6) {
    info->item.pszText = LPSTR_TEXTCALLBACKA;
    return;
  }
  if (info->item.lParam == 4) return;
  std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "p%d.%d",
                static_cast<int>(info->item.lParam), info->item.iSubItem);
}

std::string Change(const NMLISTVIEW* nm) {
  std::string what;
  const UINT changed = nm->uOldState ^ nm->uNewState;
  if (changed & LVIS_STATEIMAGEMASK) what += ((nm->uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2 ? "+tick" : "-tick";
  if (changed & LVIS_SELECTED) what += (nm->uNewState & LVIS_SELECTED) ? "+sel" : "-sel";
  if (changed & LVIS_FOCUSED) what += (nm->uNewState & LVIS_FOCUSED) ? "+focus" : "-focus";
  return what;
}

// Every notice the parent hears: its code, row, column and the row's data.
struct Note {
  UINT code;
  int item, sub;
  LPARAM param;
  bool operator==(const Note&) const = default;
};
std::vector<Note> g_notes;
bool g_refuseTrack = false;  // the answer to HDN_BEGINTRACK
bool g_acceptLabel = false;  // the answer to LVN_ENDLABELEDIT
POINT g_clickAt{};           // where the last NM_CLICK or NM_RCLICK says the click was

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (nm->hdr.code == LVN_ITEMCHANGED && g_listening) g_heard.emplace_back(nm->iItem, Change(nm));
    if (nm->hdr.code == LVN_GETDISPINFOA) AnswerText(reinterpret_cast<NMLVDISPINFOA*>(lParam));
    if (nm->hdr.code == HDN_BEGINTRACKA) {
      g_notes.push_back({nm->hdr.code, reinterpret_cast<const NMHEADERA*>(lParam)->iItem, 0, 0});
      return g_refuseTrack;
    }
    if (nm->hdr.code == LVN_BEGINLABELEDITA || nm->hdr.code == LVN_ENDLABELEDITA) {
      const LVITEMA& item = reinterpret_cast<const NMLVDISPINFOA*>(lParam)->item;
      g_notes.push_back({nm->hdr.code, item.iItem, item.iSubItem, item.pszText != nullptr});
      return nm->hdr.code == LVN_ENDLABELEDITA && g_acceptLabel;
    }
    if (nm->hdr.code == NM_CLICK || nm->hdr.code == NM_RCLICK) g_clickAt = nm->ptAction;
    // A run of rows: its first and last row (the notice is shorter than a
    // row's).
    if (nm->hdr.code == LVN_ODSTATECHANGED) {
      const auto* run = reinterpret_cast<const NMLVODSTATECHANGE*>(lParam);
      if (g_listening) g_notes.push_back({nm->hdr.code, run->iFrom, run->iTo, static_cast<LPARAM>(run->uNewState)});
      return 0;
    }
    // The focus notices carry the header alone.
    const bool headerOnly = nm->hdr.code == NM_SETFOCUS || nm->hdr.code == NM_KILLFOCUS;
    if (g_listening && headerOnly) g_notes.push_back({nm->hdr.code, -1, 0, 0});
    if (g_listening && !headerOnly && nm->hdr.code != NM_CUSTOMDRAW && nm->hdr.code != LVN_GETDISPINFOA)
      g_notes.push_back({nm->hdr.code, nm->iItem, nm->iSubItem, nm->lParam});
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeHost() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "VeskListHost";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "VeskListHost", "list", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 320, nullptr,
                         nullptr, nullptr, nullptr);
}

void PressKey(UINT vk, const char* text = nullptr) {
  VeskSendDeviceKeyInput(vk, TRUE, text);
  VeskSendDeviceKeyInput(vk, FALSE, nullptr);
  VeskPumpMessages();
}

// A key pressed while a modifier is held.
void PressWith(UINT modifier, UINT vk) {
  VeskSendDeviceKeyInput(modifier, TRUE, nullptr);
  PressKey(vk);
  VeskSendDeviceKeyInput(modifier, FALSE, nullptr);
  VeskPumpMessages();
}

class ListViewTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (IsWindow(host_)) DestroyWindow(host_);
    VeskPumpMessages();
    g_heard.clear();
    g_notes.clear();
    g_listening = true;
    g_refuseTrack = false;
    g_acceptLabel = false;
    g_asked = 0;
    g_hostTicks.clear();
    g_askedState.clear();
  }

  // A report list of `rows` rows named "r0", "r1", ... with item data 100 + i.
  HWND MakeList(DWORD style, DWORD exStyle, int rows) {
    host_ = MakeHost();
    list_ = CreateWindowExA(WS_EX_CLIENTEDGE, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 5, 5,
                            300, 240, host_, reinterpret_cast<HMENU>(100), nullptr, nullptr);
    ::SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle);
    for (int c = 0; c < 2; ++c) {
      LVCOLUMNA column{};
      column.mask = LVCF_WIDTH;
      column.cx = 120;
      ::SendMessageA(list_, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    for (int i = 0; i < rows; ++i) Insert(i, std::string("r").append(std::to_string(i)).c_str(), 100 + i);
    VeskPumpMessages();
    g_heard.clear();
    g_notes.clear();
    return list_;
  }
  int Insert(int at, const char* text, LPARAM param) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<char*>(text);
    item.lParam = param;
    return static_cast<int>(::SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  }
  std::string Text(int row, int sub = 0) {
    char buffer[256] = "?";
    LVITEMA item{};
    item.iSubItem = sub;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    ::SendMessageA(list_, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  void SetText(int row, int sub, const char* text) {
    LVITEMA item{};
    item.iSubItem = sub;
    item.pszText = const_cast<char*>(text);
    ::SendMessageA(list_, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  }
  LPARAM Param(int row) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.lParam = -1;
    return ::SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : -1;
  }
  UINT State(int row, UINT mask) { return static_cast<UINT>(::SendMessageA(list_, LVM_GETITEMSTATE, row, mask)); }
  bool SetState(int row, UINT state, UINT mask) {
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    return ::SendMessageA(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item)) != 0;
  }
  bool Ticked(int row) { return (State(row, LVIS_STATEIMAGEMASK) >> 12) == 2; }
  std::vector<int> Rows(UINT flag) {
    std::vector<int> rows;
    for (int i = -1; (i = static_cast<int>(::SendMessageA(list_, LVM_GETNEXTITEM, i, flag))) >= 0;) rows.push_back(i);
    return rows;
  }
  // Dark pixels in the row's check box, as the list is drawn now.
  int BoxInk(int row) {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageA(list_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    POINT client{0, 0};
    ClientToScreen(list_, &client);
    RECT window;
    GetWindowRect(list_, &window);
    const int dx = client.x - window.left, dy = client.y - window.top;
    WindowPicture picture(list_);
    int ink = 0;
    for (int y = r.top + dy; y < r.bottom + dy; ++y)
      for (int x = r.left + dx; x < r.left + dx + 18; ++x) {
        const COLORREF c = picture.At(x, y);
        ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96;
      }
    return ink;
  }
  POINT RowPoint(int row, int left = 60) {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageA(list_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + left, (r.top + r.bottom) / 2};
  }
  void Click(int row) {
    const POINT at = RowPoint(row);
    VeskSendDeviceMouseInput(list_, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
    VeskSendDeviceMouseInput(list_, WM_LBUTTONUP, at.x, at.y, 0);
    VeskPumpMessages();
  }
  // A click while Shift or Ctrl is held down.
  void ClickWith(UINT modifier, int row) {
    const POINT at = RowPoint(row);
    const UINT keys = modifier == VK_SHIFT ? MK_SHIFT : MK_CONTROL;
    VeskSendDeviceKeyInput(modifier, TRUE, nullptr);
    VeskSendDeviceMouseInput(list_, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON | keys);
    VeskSendDeviceMouseInput(list_, WM_LBUTTONUP, at.x, at.y, keys);
    VeskSendDeviceKeyInput(modifier, FALSE, nullptr);
    VeskPumpMessages();
  }

  HWND host_ = nullptr;
  HWND list_ = nullptr;
};

// Texts stay with their rows wherever rows and columns go; a text reads back
// byte for byte (code page 932, longer than a short string's buffer).
TEST_F(ListViewTest, RowsKeepTheirTextsAndDataThroughInsertsDeletionsAndColumns) {
  MakeList(0, 0, 3);
  EXPECT_EQ(Insert(0, "first", 7), 0);
  EXPECT_EQ(Insert(99, "last", 8), 4);  // past the end: appended
  EXPECT_EQ(Insert(2, "middle", 9), 2);
  const std::vector<std::string> names{"first", "r0", "middle", "r1", "r2", "last"};
  const std::vector<LPARAM> params{7, 100, 9, 101, 102, 8};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Text(i), names[static_cast<size_t>(i)]);
    EXPECT_EQ(Param(i), params[static_cast<size_t>(i)]);
  }
  const char* long_japanese = "\x83\x57\x83\x87\x83\x43\x83\x93\x83\x67\x96\xbc\x82\xcc\x92\xb7\x82\xa2\x96\xbc\x91\x4f";
  SetText(2, 1, long_japanese);
  SetText(3, 1, "b");
  EXPECT_EQ(Text(2, 1), long_japanese);
  EXPECT_EQ(Text(2, 4), "");  // a column the row never had

  // A column put in front moves every text one column to the right; taking
  // it away moves them back.
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  column.cx = 40;
  ASSERT_EQ(::SendMessageA(list_, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)), 0);
  EXPECT_EQ(Text(2, 0), "");
  EXPECT_EQ(Text(2, 1), "middle");
  EXPECT_EQ(Text(2, 2), long_japanese);
  EXPECT_TRUE(::SendMessageA(list_, LVM_DELETECOLUMN, 0, 0));
  EXPECT_EQ(Text(2, 0), "middle");
  EXPECT_EQ(Text(2, 1), long_japanese);
  // Rows and columns past the last read empty.
  for (auto [row, sub] : {std::pair{2, 2}, std::pair{6, 0}, std::pair{-1, 0}, std::pair{2, -1}}) EXPECT_EQ(Text(row, sub), "") << row << "," << sub;
  EXPECT_EQ(Text(5), "last");

  EXPECT_TRUE(::SendMessageA(list_, LVM_DELETEITEM, 2, 0));
  EXPECT_EQ(Text(2), "r1");
  EXPECT_EQ(Text(2, 1), "b");
  EXPECT_EQ(Param(2), 101);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 5);
}

// The last row and column are taken, the first past them refused; so are
// negative ones.
TEST_F(ListViewTest, RowAndColumnNumbersAreCheckedOnBothSides) {
  MakeList(0, 0, 3);
  EXPECT_EQ(Param(2), 102);
  EXPECT_EQ(Param(3), -1);
  EXPECT_EQ(Param(-1), -1);
  EXPECT_TRUE(SetState(2, LVIS_CUT, LVIS_CUT));
  EXPECT_FALSE(SetState(3, LVIS_CUT, LVIS_CUT));
  for (int row : {3, -2}) EXPECT_EQ(State(row, ~0u), 0u) << row;
  EXPECT_TRUE(::SendMessageA(list_, LVM_SETCOLUMNWIDTH, 0, 80));
  EXPECT_EQ(::SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0), 80);
  // A new row is an item, never a subitem; records that are not there are refused.
  LVITEMA sub{};
  sub.iItem = 0;
  sub.iSubItem = 1;
  EXPECT_EQ(::SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&sub)), -1);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_FALSE(::SendMessageA(list_, LVM_SETITEMTEXTA, 0, 0));
  EXPECT_EQ(::SendMessageA(list_, LVM_HITTEST, 0, 0), -1);
  EXPECT_EQ(::SendMessageA(list_, LVM_SUBITEMHITTEST, 0, 0), -1);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETCOLUMNWIDTH, 1, 0), 120);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETCOLUMNWIDTH, 2, 0), 0);
  EXPECT_TRUE(::SendMessageA(list_, LVM_SETCOLUMNWIDTH, 1, 50));
  EXPECT_FALSE(::SendMessageA(list_, LVM_SETCOLUMNWIDTH, 2, 50));
  EXPECT_FALSE(::SendMessageA(list_, LVM_SETCOLUMNWIDTH, -1, 50));
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  EXPECT_TRUE(::SendMessageA(list_, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(column.cx, 50);
  EXPECT_FALSE(::SendMessageA(list_, LVM_GETCOLUMNA, 2, reinterpret_cast<LPARAM>(&column)));
  EXPECT_FALSE(::SendMessageA(list_, LVM_SETCOLUMNA, 2, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(::SendMessageA(list_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&column)), -1);
  EXPECT_FALSE(::SendMessageA(list_, LVM_DELETECOLUMN, 2, 0));
  EXPECT_FALSE(::SendMessageA(list_, LVM_DELETECOLUMN, static_cast<WPARAM>(-1), 0));
  EXPECT_FALSE(::SendMessageA(list_, LVM_DELETEITEM, 3, 0));
  EXPECT_TRUE(::SendMessageA(list_, LVM_DELETEITEM, 2, 0));
  EXPECT_FALSE(::SendMessageA(list_, LVM_ENSUREVISIBLE, 2, 0));
  EXPECT_TRUE(::SendMessageA(list_, LVM_ENSUREVISIBLE, 1, 0));
  // A search starts after the given row; -1 searches from the top.
  LVFINDINFOA find{};
  find.flags = LVFI_PARAM;
  find.lParam = 100;
  EXPECT_EQ(::SendMessageA(list_, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 0);
  EXPECT_EQ(::SendMessageA(list_, LVM_FINDITEMA, 0, reinterpret_cast<LPARAM>(&find)), -1);
  find.flags = LVFI_STRING | LVFI_PARTIAL;
  find.psz = "R";
  EXPECT_EQ(::SendMessageA(list_, LVM_FINDITEMA, 0, reinterpret_cast<LPARAM>(&find)), 1);
}

// Rows that hold the same text each read it back, and one row's new text
// leaves the others' alone.
TEST_F(ListViewTest, RowsSharingATextEachKeepIt) {
  MakeList(0, 0, 0);
  for (int i = 0; i < 3; ++i) Insert(i, "same", i);
  SetText(0, 1, "cell");
  SetText(2, 1, "cell");
  SetText(1, 0, "other");
  EXPECT_EQ(Text(0), "same");
  EXPECT_EQ(Text(1), "other");
  EXPECT_EQ(Text(2), "same");
  EXPECT_EQ(Text(0, 1), "cell");
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_EQ(Text(2, 1), "cell");
  SetText(2, 1, nullptr);  // no text empties the cell
  EXPECT_EQ(Text(2, 1), "");
  EXPECT_EQ(Text(0, 1), "cell");
}

// A column's header text is set and read back through LVCOLUMN; a null text
// empties it, and a null buffer is not written. The list's background is the
// window colour.
TEST_F(ListViewTest, ColumnTextsAreSetAndReadBack) {
  MakeList(0, 0, 1);
  auto columnText = [this](int column) {
    char buffer[32] = "?";
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT;
    c.pszText = buffer;
    c.cchTextMax = sizeof buffer;
    EXPECT_TRUE(::SendMessageA(list_, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&c)));
    return std::string(buffer);
  };
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = const_cast<char*>("Name");
  EXPECT_EQ(::SendMessageA(list_, LVM_SETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)), TRUE);
  EXPECT_EQ(columnText(1), "Name");
  EXPECT_EQ(columnText(0), "");
  EXPECT_FALSE(::SendMessageA(list_, LVM_SETCOLUMNA, 1, 0));
  EXPECT_FALSE(::SendMessageA(list_, LVM_SETCOLUMNA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&column)));
  column.pszText = nullptr;
  EXPECT_EQ(::SendMessageA(list_, LVM_SETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)), TRUE);
  EXPECT_EQ(columnText(1), "");
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.iSubItem = -1;
  EXPECT_TRUE(::SendMessageA(list_, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(column.iSubItem, 1);
  EXPECT_EQ(column.cx, 120);
  EXPECT_EQ(static_cast<COLORREF>(::SendMessageA(list_, LVM_GETBKCOLOR, 0, 0)), GetSysColor(COLOR_WINDOW));
  // A column none of whose cells ever had a text goes; the others keep theirs.
  EXPECT_TRUE(::SendMessageA(list_, LVM_DELETECOLUMN, 1, 0));
  EXPECT_EQ(Text(0), "r0");
}

// Check boxes turned on give every row the empty box (each told once);
// turned on again they keep the ticks; turned off, the row's left edge is
// its label and Space ticks nothing. The mask changes only its bits, and
// the old style comes back.
TEST_F(ListViewTest, CheckBoxesTurnedOnAndOffOnExistingRows) {
  MakeList(0, LVS_EX_FULLROWSELECT, 3);
  auto setStyle = [this](DWORD mask, DWORD style) {
    return static_cast<DWORD>(::SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style));
  };
  auto hitFlags = [this](int row) {
    LVHITTESTINFO hit{};
    hit.pt = RowPoint(row, 5);
    ::SendMessageA(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return hit.flags;
  };
  EXPECT_EQ(State(1, LVIS_STATEIMAGEMASK), 0u);
  EXPECT_EQ(hitFlags(1), static_cast<UINT>(LVHT_ONITEMLABEL));
  EXPECT_EQ(setStyle(LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES), static_cast<DWORD>(LVS_EX_FULLROWSELECT));
  EXPECT_EQ(::SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(State(row, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1)) << row;
  EXPECT_EQ(g_heard, (std::vector<std::pair<int, std::string>>{{0, "-tick"}, {1, "-tick"}, {2, "-tick"}}));
  EXPECT_EQ(hitFlags(1), static_cast<UINT>(LVHT_ONITEMSTATEICON));
  SetState(1, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
  g_heard.clear();
  setStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
  EXPECT_TRUE(Ticked(1));
  EXPECT_TRUE(g_heard.empty());

  EXPECT_EQ(setStyle(LVS_EX_CHECKBOXES, 0), LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  EXPECT_EQ(hitFlags(1), static_cast<UINT>(LVHT_ONITEMLABEL));
  SetFocus(list_);
  VeskPumpMessages();
  SetState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  PressKey(VK_SPACE, " ");
  EXPECT_FALSE(Ticked(0));
  // A zero mask sets the whole style.
  EXPECT_EQ(setStyle(0, LVS_EX_CHECKBOXES), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_CHECKBOXES);
  // A row added to a check-box list comes with the empty box.
  EXPECT_EQ(Insert(3, "new", 0), 3);
  EXPECT_EQ(State(3, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
}

// A page holds the rows that fit whole; Page Down from the top lands on the
// last of them, and each further page moves one page less a row, as the
// last row of a page becomes the first of the next; Page Up comes back.
TEST_F(ListViewTest, PageKeysMoveByTheRowsThatFitWhole) {
  MakeList(0, LVS_EX_FULLROWSELECT, 40);
  const int perPage = static_cast<int>(::SendMessageA(list_, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(perPage, 2);
  RECT client{};
  GetClientRect(list_, &client);
  RECT last{LVIR_BOUNDS, 0, 0, 0}, next{LVIR_BOUNDS, 0, 0, 0};
  ::SendMessageA(list_, LVM_GETITEMRECT, perPage - 1, reinterpret_cast<LPARAM>(&last));
  ::SendMessageA(list_, LVM_GETITEMRECT, perPage, reinterpret_cast<LPARAM>(&next));
  EXPECT_LE(last.bottom, client.bottom);
  EXPECT_GT(next.bottom, client.bottom);
  Click(0);
  PressKey(VK_NEXT);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{perPage - 1});
  EXPECT_EQ(::SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), 0);
  PressKey(VK_NEXT);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{2 * (perPage - 1)});
  EXPECT_EQ(::SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), perPage - 1);
  PressKey(VK_PRIOR);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{perPage - 1});
  PressKey(VK_PRIOR);
  PressKey(VK_PRIOR);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{0});
  PressKey(VK_END);
  PressKey(VK_NEXT);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{39});
}

// LVITEM sets and reads a row's text, image, data and states in one go; a
// subitem takes only its text. Pictures stay with their rows when rows come
// and go before them.
TEST_F(ListViewTest, ItemsAreSetAndReadThroughLvItem) {
  MakeList(0, 0, 3);
  auto setItem = [this](LVITEMA item) { return ::SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)); };
  auto getItem = [this](int row, LVITEMA* item) {
    static char buffer[32];
    std::snprintf(buffer, sizeof buffer, "?");
    item->mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item->iItem = row;
    item->pszText = buffer;
    item->cchTextMax = sizeof buffer;
    item->stateMask = LVIS_CUT | LVIS_SELECTED;
    return ::SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)) != 0;
  };
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  item.iItem = 1;
  item.pszText = const_cast<char*>("one");
  item.iImage = 1;
  item.lParam = 55;
  item.state = LVIS_CUT | LVIS_FOCUSED;
  item.stateMask = LVIS_CUT;
  EXPECT_TRUE(setItem(item));
  LVITEMA got{};
  ASSERT_TRUE(getItem(1, &got));
  EXPECT_STREQ(got.pszText, "one");
  EXPECT_EQ(got.iImage, 1);
  EXPECT_EQ(got.lParam, 55);
  EXPECT_EQ(got.state, static_cast<UINT>(LVIS_CUT));
  EXPECT_EQ(State(1, LVIS_FOCUSED), 0u);  // outside the mask
  ASSERT_TRUE(getItem(2, &got));
  EXPECT_EQ(got.iImage, 0);
  EXPECT_EQ(got.state, 0u);

  // A subitem: the text alone; the row's data stays.
  item.iSubItem = 1;
  item.pszText = const_cast<char*>("cell");
  item.lParam = 77;
  item.iImage = 9;
  EXPECT_TRUE(setItem(item));
  EXPECT_EQ(Text(1, 1), "cell");
  EXPECT_EQ(Param(1), 55);
  ASSERT_TRUE(getItem(1, &got));
  EXPECT_EQ(got.iImage, 1);
  // Rows and subitems that are not there are refused.
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<char*>("x");
  for (auto [row, sub] : {std::pair{3, 0}, std::pair{-1, 0}, std::pair{1, -1}}) {
    item.iItem = row;
    item.iSubItem = sub;
    EXPECT_FALSE(setItem(item)) << row << "," << sub;
  }
  EXPECT_FALSE(::SendMessageA(list_, LVM_SETITEMA, 0, 0));
  EXPECT_FALSE(getItem(3, &got));
  EXPECT_EQ(Text(1), "one");

  // A row put in front and one taken away: the picture goes with its row.
  LVITEMA front{};
  front.mask = LVIF_IMAGE;
  front.iImage = 2;
  EXPECT_EQ(::SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&front)), 0);
  for (auto [row, image] : {std::pair{0, 2}, std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 0}}) {
    ASSERT_TRUE(getItem(row, &got));
    EXPECT_EQ(got.iImage, image) << row;
  }
  EXPECT_TRUE(::SendMessageA(list_, LVM_DELETEITEM, 1, 0));
  ASSERT_TRUE(getItem(1, &got));
  EXPECT_EQ(got.iImage, 1);
  EXPECT_STREQ(got.pszText, "one");

  // The first picture of a list may come with a new row.
  ::SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
  Insert(0, "a", 0);
  Insert(1, "b", 0);
  front.iItem = 1;
  EXPECT_EQ(::SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&front)), 1);
  for (auto [row, image] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{2, 0}}) {
    ASSERT_TRUE(getItem(row, &got));
    EXPECT_EQ(got.iImage, image) << row;
  }
}

// The selected rows are counted, and found downwards or, with LVNI_ABOVE,
// upwards from a row, the row itself left out.
TEST_F(ListViewTest, SelectedRowsAreCountedAndFoundBothWays) {
  MakeList(0, 0, 5);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  SetState(0, LVIS_SELECTED, LVIS_SELECTED);
  SetState(3, LVIS_SELECTED | LVIS_CUT, LVIS_SELECTED | LVIS_CUT);
  SetState(4, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 3);
  struct Case {
    int start;
    UINT flags;
    int found;
  } cases[] = {
      {-1, LVNI_SELECTED, 0},
      {0, LVNI_SELECTED, 3},
      {4, LVNI_SELECTED, -1},
      {3, LVNI_SELECTED | LVNI_ABOVE, 0},
      {0, LVNI_SELECTED | LVNI_ABOVE, -1},
      {-1, LVNI_SELECTED | LVNI_CUT, 3},
      {3, LVNI_SELECTED | LVNI_CUT, -1},
      {1, LVNI_ALL, 2},
      {2, LVNI_ALL | LVNI_ABOVE, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(::SendMessageA(list_, LVM_GETNEXTITEM, c.start, c.flags), c.found) << c.start << " " << c.flags;
}

// A sorted list puts each new row in its place by its text, whatever place
// the program asks for, ignoring case; a row of an equal text goes after
// the rows it equals.
TEST_F(ListViewTest, ASortedListPlacesNewRowsByTheirText) {
  for (DWORD style : {static_cast<DWORD>(LVS_SORTASCENDING), static_cast<DWORD>(LVS_SORTDESCENDING)}) {
    MakeList(style, 0, 0);
    std::vector<int> places;
    for (const char* text : {"b", "A", "c", "a"}) places.push_back(Insert(0, text, 0));
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) order.push_back(Text(i));
    if (style == LVS_SORTASCENDING) {
      EXPECT_EQ(places, (std::vector<int>{0, 0, 2, 1}));
      EXPECT_EQ(order, (std::vector<std::string>{"A", "a", "b", "c"}));
    } else {
      EXPECT_EQ(places, (std::vector<int>{0, 1, 0, 3}));
      EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "A", "a"}));
    }
    DestroyWindow(host_);
  }
}

// What the parent hears carries the row and its data: a new row, a state
// change, and each row of a list emptied at once, every one as the first
// row. The selection mark follows its row as rows come and go before it,
// and is gone with it.
TEST_F(ListViewTest, NoticesCarryTheRowsDataAndTheMarkFollowsItsRow) {
  MakeList(0, 0, 0);
  Insert(0, "a", 7);
  Insert(1, "b", 8);
  SetState(1, LVIS_CUT, LVIS_CUT);
  EXPECT_TRUE(::SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0));
  const std::vector<Note> heard{{LVN_INSERTITEM, 0, 0, 7},    {LVN_INSERTITEM, 1, 0, 8},
                                {LVN_ITEMCHANGING, 1, 0, 8},  {LVN_ITEMCHANGED, 1, 0, 8},
                                {LVN_DELETEALLITEMS, -1, 0, 0}, {LVN_DELETEITEM, 0, 0, 7},
                                {LVN_DELETEITEM, 0, 0, 8}};
  EXPECT_EQ(g_notes, heard);

  for (int i = 0; i < 4; ++i) Insert(i, "r", i);
  auto mark = [this] { return ::SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0); };
  EXPECT_EQ(mark(), -1);
  EXPECT_EQ(::SendMessageA(list_, LVM_SETSELECTIONMARK, 0, 1), -1);
  Insert(0, "r", 9);  // before the mark
  EXPECT_EQ(mark(), 2);
  Insert(3, "r", 9);  // after it
  EXPECT_EQ(mark(), 2);
  Insert(2, "r", 9);  // at it: the marked row moves down
  EXPECT_EQ(mark(), 3);
  ::SendMessageA(list_, LVM_DELETEITEM, 2, 0);
  ::SendMessageA(list_, LVM_DELETEITEM, 3, 0);
  EXPECT_EQ(mark(), 2);
  ::SendMessageA(list_, LVM_DELETEITEM, 0, 0);
  EXPECT_EQ(mark(), 1);
  ::SendMessageA(list_, LVM_DELETEITEM, 1, 0);
  EXPECT_EQ(mark(), -1);
}

// A click on a column's header tells LVN_COLUMNCLICK with that column and
// no row, and selects no row; a press on the line between two headers asks HDN_BEGINTRACK
// first, and a parent that refuses keeps the width as it was.
TEST_F(ListViewTest, HeaderClicksTellTheColumnAndAResizeAsksFirst) {
  MakeList(0, 0, 2);
  RECT first{LVIR_BOUNDS, 0, 0, 0};
  ::SendMessageA(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  const int y = first.top / 2;  // the headers lie above the first row
  ASSERT_GT(y, 2);
  auto press = [this, y](int x, int to) {
    VeskSendDeviceMouseInput(list_, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    VeskSendDeviceMouseInput(list_, WM_MOUSEMOVE, to, y, MK_LBUTTON);
    VeskSendDeviceMouseInput(list_, WM_LBUTTONUP, to, y, 0);
    VeskPumpMessages();
  };
  SetFocus(list_);
  VeskPumpMessages();
  g_notes.clear();
  press(180, 180);
  EXPECT_EQ(g_notes, (std::vector<Note>{{LVN_COLUMNCLICK, -1, 1, 0}}));
  EXPECT_TRUE(Rows(LVNI_SELECTED).empty());
  g_notes.clear();
  g_refuseTrack = true;
  press(120, 150);
  EXPECT_EQ(g_notes, (std::vector<Note>{{HDN_BEGINTRACKA, 0, 0, 0}}));
  EXPECT_EQ(::SendMessageA(list_, LVM_GETCOLUMNWIDTH, 0, 0), 120);

  // Headers that are no buttons tell no click.
  DestroyWindow(host_);
  MakeList(LVS_NOSORTHEADER, 0, 2);
  press(180, 180);
  for (const Note& note : g_notes) EXPECT_NE(note.code, static_cast<UINT>(LVN_COLUMNCLICK));
}

// Hit tests name the row, the column (LVM_HITTEST always the first) and
// the part; outside the rows no row and no column. Rectangles: the row, a
// cell, the picture and the label after the check box and the picture.
TEST_F(ListViewTest, HitTestsAndRectanglesOfRowsCellsPicturesAndLabels) {
  MakeList(0, LVS_EX_CHECKBOXES, 3);
  auto hit = [this](UINT message, POINT at) {
    LVHITTESTINFO info{};
    info.pt = at;
    info.iSubItem = 99;
    const int row = static_cast<int>(::SendMessageA(list_, message, 0, reinterpret_cast<LPARAM>(&info)));
    return std::tuple{row, info.iSubItem, info.flags};
  };
  const POINT cell = RowPoint(1, 180);
  EXPECT_EQ(hit(LVM_SUBITEMHITTEST, cell), std::tuple(1, 1, static_cast<UINT>(LVHT_ONITEMLABEL)));
  EXPECT_EQ(hit(LVM_HITTEST, cell), std::tuple(1, 0, static_cast<UINT>(LVHT_ONITEMLABEL)));
  EXPECT_EQ(hit(LVM_HITTEST, RowPoint(0, 5)), std::tuple(0, 0, static_cast<UINT>(LVHT_ONITEMSTATEICON)));
  RECT client{};
  GetClientRect(list_, &client);
  EXPECT_EQ(hit(LVM_SUBITEMHITTEST, POINT{60, client.bottom - 2}), std::tuple(-1, -1, static_cast<UINT>(LVHT_NOWHERE)));
  EXPECT_EQ(hit(LVM_SUBITEMHITTEST, POINT{60, client.bottom + 5}), std::tuple(-1, -1, static_cast<UINT>(LVHT_BELOW)));
  EXPECT_EQ(hit(LVM_SUBITEMHITTEST, POINT{260, RowPoint(0).y}), std::tuple(-1, -1, static_cast<UINT>(LVHT_NOWHERE)));

  auto rect = [this](UINT message, int row, int sub, int code) {
    RECT r{code, sub, 0, 0};
    if (!::SendMessageA(list_, message, row, reinterpret_cast<LPARAM>(&r))) return std::pair{-1, -1};
    return std::pair{static_cast<int>(r.left), static_cast<int>(r.right - r.left)};
  };
  EXPECT_EQ(rect(LVM_GETITEMRECT, 1, 0, LVIR_BOUNDS), std::pair(0, 240));
  EXPECT_EQ(rect(LVM_GETSUBITEMRECT, 1, 1, LVIR_BOUNDS), std::pair(120, 120));
  EXPECT_EQ(rect(LVM_GETSUBITEMRECT, 1, 0, LVIR_BOUNDS), std::pair(0, 240));
  EXPECT_EQ(rect(LVM_GETITEMRECT, 1, 0, LVIR_ICON), std::pair(0, 18));
  EXPECT_EQ(rect(LVM_GETITEMRECT, 1, 0, LVIR_LABEL), std::pair(18, 102));
  EXPECT_EQ(rect(LVM_GETITEMRECT, 3, 0, LVIR_BOUNDS), std::pair(-1, -1));
  EXPECT_EQ(rect(LVM_GETSUBITEMRECT, 1, 2, LVIR_LABEL), std::pair(-1, -1));
  EXPECT_FALSE(::SendMessageA(list_, LVM_GETITEMRECT, 1, 0));

  // A small image list: its pictures follow the check box.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  ASSERT_TRUE(images);
  EXPECT_EQ(::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)), 0);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(images));
  EXPECT_EQ(::SendMessageA(list_, LVM_GETIMAGELIST, LVSIL_NORMAL, 0), 0);
  EXPECT_EQ(::SendMessageA(list_, LVM_SETIMAGELIST, 3, reinterpret_cast<LPARAM>(images)), 0);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETIMAGELIST, 3, 0), 0);
  EXPECT_EQ(rect(LVM_GETITEMRECT, 1, 0, LVIR_ICON), std::pair(0, 36));
  EXPECT_EQ(rect(LVM_GETITEMRECT, 1, 0, LVIR_LABEL), std::pair(36, 84));
  EXPECT_EQ(std::get<2>(hit(LVM_HITTEST, RowPoint(1, 17))), static_cast<UINT>(LVHT_ONITEMSTATEICON));
  EXPECT_EQ(std::get<2>(hit(LVM_HITTEST, RowPoint(1, 18))), static_cast<UINT>(LVHT_ONITEMICON));
  EXPECT_EQ(std::get<2>(hit(LVM_HITTEST, RowPoint(1, 35))), static_cast<UINT>(LVHT_ONITEMICON));
  EXPECT_EQ(std::get<2>(hit(LVM_HITTEST, RowPoint(1, 36))), static_cast<UINT>(LVHT_ONITEMLABEL));
  EXPECT_EQ(::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(images));
  ImageList_Destroy(images);
}

// The mouse's finer points: the right button never ticks a box and keeps a
// selected row's selection; Ctrl+Shift stretches from the mark keeping the
// rows selected before; a left click on the box ticks without selecting.
TEST_F(ListViewTest, RightClicksCtrlShiftClicksAndClicksOnTheBox) {
  MakeList(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES, 7);
  ClickWith(VK_SHIFT, 4);  // no mark yet: the row alone
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{4});
  auto rightClick = [this](POINT at) {
    VeskSendDeviceMouseInput(list_, WM_RBUTTONDOWN, at.x, at.y, MK_RBUTTON);
    VeskSendDeviceMouseInput(list_, WM_RBUTTONUP, at.x, at.y, 0);
    VeskPumpMessages();
  };
  g_notes.clear();
  rightClick(RowPoint(1, 5));
  EXPECT_FALSE(Ticked(1));
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.back().code, static_cast<UINT>(NM_RCLICK));
  EXPECT_EQ(g_notes.back().item, 1);
  EXPECT_EQ(g_clickAt.x, RowPoint(1, 5).x);
  EXPECT_EQ(g_clickAt.y, RowPoint(1, 5).y);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{1});
  Click(0);
  ClickWith(VK_CONTROL, 2);
  rightClick(RowPoint(2));
  EXPECT_EQ(Rows(LVNI_SELECTED), (std::vector<int>{0, 2}));
  EXPECT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{2});
  Click(5);
  ClickWith(VK_CONTROL, 1);
  const POINT at = RowPoint(3);
  VeskSendDeviceKeyInput(VK_CONTROL, TRUE, nullptr);
  VeskSendDeviceKeyInput(VK_SHIFT, TRUE, nullptr);
  VeskSendDeviceMouseInput(list_, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON | MK_SHIFT | MK_CONTROL);
  VeskSendDeviceMouseInput(list_, WM_LBUTTONUP, at.x, at.y, MK_SHIFT | MK_CONTROL);
  VeskSendDeviceKeyInput(VK_SHIFT, FALSE, nullptr);
  VeskSendDeviceKeyInput(VK_CONTROL, FALSE, nullptr);
  VeskPumpMessages();
  EXPECT_EQ(Rows(LVNI_SELECTED), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{3});
  const POINT box = RowPoint(6, 5);
  VeskSendDeviceMouseInput(list_, WM_LBUTTONDOWN, box.x, box.y, MK_LBUTTON);
  VeskSendDeviceMouseInput(list_, WM_LBUTTONUP, box.x, box.y, 0);
  VeskPumpMessages();
  EXPECT_TRUE(Ticked(6));
  EXPECT_EQ(Rows(LVNI_SELECTED), (std::vector<int>{1, 2, 3, 5}));
}

// Keys on a list that had no row when it took the focus start at the top;
// a typed letter goes to the next row whose name starts with it.
TEST_F(ListViewTest, KeysOnAListFilledAfterItTookTheFocus) {
  MakeList(0, 0, 0);
  SetFocus(list_);
  VeskPumpMessages();
  for (const char* name : {"apple", "banana", "cherry"}) Insert(99, name, 0);
  VeskPumpMessages();
  PressKey(VK_UP);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{0});
  PressKey('C', "c");
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{2});
}

// A label edit starts with the row's own text; a search by exact text
// matches the text alone, whatever the row's data.
TEST_F(ListViewTest, LabelEditsAndSearchesByTextTakeTheRowsText) {
  MakeList(LVS_EDITLABELS, 0, 3);
  HWND edit = reinterpret_cast<HWND>(::SendMessageA(list_, LVM_EDITLABELA, 2, 0));
  ASSERT_TRUE(edit);
  EXPECT_EQ(reinterpret_cast<HWND>(::SendMessageA(list_, LVM_GETEDITCONTROL, 0, 0)), edit);
  char text[16] = "";
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "r2");
  PressKey(VK_ESCAPE);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETEDITCONTROL, 0, 0), 0);
  EXPECT_FALSE(::SendMessageA(list_, LVM_EDITLABELA, 3, 0));
  // Ended with a new text: a parent that answers FALSE keeps the old one,
  // one that answers TRUE takes it. Both hear which row it was.
  for (bool accept : {false, true}) {
    g_acceptLabel = accept;
    g_notes.clear();
    edit = reinterpret_cast<HWND>(::SendMessageA(list_, LVM_EDITLABELA, 2, 0));
    ASSERT_TRUE(edit);
    SetWindowTextA(edit, "new");
    SetFocus(edit);
    VeskPumpMessages();
    PressKey(VK_RETURN, "\r");
    EXPECT_EQ(Text(2), accept ? "new" : "r2");
    std::vector<Note> edits;
    for (const Note& note : g_notes)
      if (note.code == LVN_BEGINLABELEDITA || note.code == LVN_ENDLABELEDITA) edits.push_back(note);
    EXPECT_EQ(edits, (std::vector<Note>{{LVN_BEGINLABELEDITA, 2, 0, 1}, {LVN_ENDLABELEDITA, 2, 0, 1}}));
  }
  // A click on the selected, focused first row's label starts an edit too.
  Click(0);
  ASSERT_EQ(::SendMessageA(list_, LVM_GETEDITCONTROL, 0, 0), 0);
  Click(0);
  EXPECT_NE(::SendMessageA(list_, LVM_GETEDITCONTROL, 0, 0), 0);
  PressKey(VK_ESCAPE);
  LVFINDINFOA find{};
  find.flags = LVFI_STRING;
  find.psz = "R1";
  find.lParam = 100;  // row 0's data, not asked for
  EXPECT_EQ(::SendMessageA(list_, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);
  find.psz = "r";
  EXPECT_EQ(::SendMessageA(list_, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), -1);
}

// A column sized to its contents takes the width its longest text needs.
TEST_F(ListViewTest, AColumnSizedToItsContentsFitsItsLongestText) {
  MakeList(0, 0, 2);
  SetText(1, 1, "a rather long text for a column");
  ::SendMessageA(list_, LVM_SETCOLUMNWIDTH, 1, 10);
  EXPECT_TRUE(::SendMessageA(list_, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE));
  const int need = static_cast<int>(
      ::SendMessageA(list_, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("a rather long text for a column")));
  EXPECT_GE(::SendMessageA(list_, LVM_GETCOLUMNWIDTH, 1, 0), need);
  EXPECT_GT(need, 100);
}

// A click at the left edge of the first column hits the check box up to
// its width, the label from there.
TEST_F(ListViewTest, TheCheckBoxTakesTheFirstEighteenPixelsOfARow) {
  MakeList(0, LVS_EX_CHECKBOXES, 2);
  for (auto [left, flags] : {std::pair{17, LVHT_ONITEMSTATEICON}, std::pair{18, LVHT_ONITEMLABEL}}) {
    LVHITTESTINFO hit{};
    hit.pt = RowPoint(1, left);
    EXPECT_EQ(::SendMessageA(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1) << left;
    EXPECT_EQ(hit.flags, static_cast<UINT>(flags)) << left;
  }
}

// Sorting moves the whole row: texts, data, states; the focused and marked
// row stay the same item.
TEST_F(ListViewTest, SortingMovesWholeRowsAndTheFocusAndMarkGoWithThem) {
  MakeList(0, LVS_EX_CHECKBOXES, 4);
  SetText(0, 1, "zero");
  SetState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetState(0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
  ::SendMessageA(list_, LVM_SETSELECTIONMARK, 0, 1);
  auto descending = [](LPARAM a, LPARAM b, LPARAM) -> int { return a > b ? -1 : a < b ? 1 : 0; };
  EXPECT_TRUE(::SendMessageA(list_, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(static_cast<PFNLVCOMPARE>(descending))));
  EXPECT_EQ(Text(0), "r3");
  EXPECT_EQ(Text(3), "r0");
  EXPECT_EQ(Text(3, 1), "zero");
  EXPECT_TRUE(Ticked(3));
  EXPECT_FALSE(Ticked(0));
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{2});
  EXPECT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{2});
  EXPECT_EQ(::SendMessageA(list_, LVM_GETSELECTIONMARK, 0, 0), 2);
  // The keys go on from the focused row where it now stands.
  SetFocus(list_);
  VeskPumpMessages();
  PressKey(VK_DOWN);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{3});
}

// A row whose text changes over and over keeps one text: the list does not
// grow with the texts it once held, and every row still reads its own.
TEST_F(ListViewTest, TextsNoRowHoldsAnyLongerAreLetGo) {
  MakeList(0, 0, 50);
  const SIZE_T before = VeskListViewMemory(list_);
  char text[32];
  for (int i = 0; i < 100000; ++i) {
    std::snprintf(text, sizeof text, "value %d", i);
    SetText(7, 1, text);
  }
  EXPECT_EQ(Text(7, 1), "value 99999");
  EXPECT_EQ(Text(8), "r8");
  EXPECT_EQ(Text(49), "r49");
  EXPECT_LT(VeskListViewMemory(list_), before + 200000);
  EXPECT_EQ(VeskListViewMemory(host_), 0u);  // no list view
}

// Every distinct text is kept once: rows given texts the list holds
// already, in another order, cost nothing more, and each reads its own.
TEST_F(ListViewTest, ATextTheListHoldsAlreadyCostsNothingMore) {
  MakeList(0, 0, 0);
  constexpr int kRows = 2000;
  char text[32];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(text, sizeof text, "text %d", i);
    Insert(i, text, i);
  }
  const SIZE_T before = VeskListViewMemory(list_);
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(text, sizeof text, "text %d", (i + 1) % kRows);
    SetText(i, 0, text);
  }
  EXPECT_EQ(VeskListViewMemory(list_), before);
  EXPECT_EQ(Text(0), "text 1");
  EXPECT_EQ(Text(kRows - 1), "text 0");
}

// A list emptied, all at once or row by row, gives back what its rows and
// texts held.
TEST_F(ListViewTest, AnEmptiedListGivesItsMemoryBack) {
  MakeList(0, 0, 0);
  auto fill = [this] {
    char text[32];
    for (int i = 0; i < 1000; ++i) {
      std::snprintf(text, sizeof text, "row %d", i);
      Insert(i, text, i);
      SetText(i, 1, text);
      LVITEMA item{};
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      item.iImage = 1;
      ::SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    VeskPumpMessages();
    EXPECT_GT(VeskListViewMemory(list_), 16000u);
  };
  fill();
  EXPECT_TRUE(::SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_LT(VeskListViewMemory(list_), 256u);
  fill();
  for (int i = 999; i >= 0; --i) ::SendMessageA(list_, LVM_DELETEITEM, i, 0);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_LT(VeskListViewMemory(list_), 256u);
}

// A list of a hundred thousand rows of the vertex list's shape (check
// boxes, an ID of its own and three repeated texts a row) holds at most 64
// bytes a row, and 100 with what Qt keeps for it. The allocator's count is
// read where the allocator keeps one (not under the address sanitizer).
TEST_F(ListViewTest, AHundredThousandRowsCostWhatTheirDataCosts) {
  MakeList(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT, 0);
  for (int c = 2; c < 5; ++c) {
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    column.cx = 50;
    ::SendMessageA(list_, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
  }
  constexpr int kRows = 100000;
  g_listening = false;  // the notes of a hundred thousand changes are the test's, not the list's
  const size_t heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
  char text[32];
  for (int i = 0; i < kRows; ++i) {
    Insert(i, "", i);
    std::snprintf(text, sizeof text, "%02d", i);
    SetText(i, 1, text);
    SetText(i, 2, "3");
    SetText(i, 3, "\x83\x57\x83\x87\x83\x43\x83\x93\x83\x67");
    SetText(i, 4, "body");
  }
  VeskPumpMessages();  // the view lays the rows out
  const size_t heapAfter = mallinfo2().uordblks + mallinfo2().hblkhd;

  EXPECT_EQ(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), kRows);
  EXPECT_EQ(Text(kRows - 1, 1), "99999");
  EXPECT_LE(VeskListViewMemory(list_), static_cast<SIZE_T>(kRows) * 64);
  if (heapAfter > heapBefore) {
    EXPECT_LE(heapAfter - heapBefore, static_cast<size_t>(kRows) * 100);
  }
}

// A row given LPSTR_TEXTCALLBACK as its text asks the parent for each of
// its cells' texts whenever one is read, until a cell is given a text of
// its own; a row with a text of its own asks only for the cells given
// LPSTR_TEXTCALLBACK. The answer follows the row (its item data) through a
// sort, and may be a text of the parent's instead of the list's buffer.
TEST_F(ListViewTest, CallbackTextsAreTheParentsAnswerWhenRead) {
  MakeList(0, 0, 2);
  EXPECT_EQ(Insert(2, LPSTR_TEXTCALLBACKA, 5), 2);
  EXPECT_EQ(Insert(3, LPSTR_TEXTCALLBACKA, 7), 3);
  EXPECT_EQ(Text(2), "p5.0");
  EXPECT_EQ(Text(2, 1), "p5.1");
  EXPECT_EQ(State(2, 0xFFFFFFFFu), 0u);  // the mark is no state
  EXPECT_EQ(Text(3, 1), "the host's own");
  // No text, the question handed back, or the buffer left as it came: the
  // cell is empty.
  for (LPARAM data : {8, 6, 4}) {
    SCOPED_TRACE(data);
    EXPECT_EQ(Insert(4, LPSTR_TEXTCALLBACKA, data), 4);
    EXPECT_EQ(Text(4), "");
    EXPECT_EQ(Text(4, 1), "");
    ::SendMessageA(list_, LVM_DELETEITEM, 4, 0);
  }
  SetText(2, 1, "given");
  EXPECT_EQ(Text(2, 1), "given");
  EXPECT_EQ(Text(2), "p5.0");
  SetText(2, 0, "named");
  EXPECT_EQ(Text(2), "named");
  EXPECT_EQ(Text(2, 1), "given");

  g_asked = 0;
  EXPECT_EQ(Text(0, 1), "");  // a row with a text of its own
  EXPECT_EQ(g_asked, 0);
  SetText(0, 1, LPSTR_TEXTCALLBACKA);
  EXPECT_EQ(Text(0, 1), "p100.1");
  EXPECT_EQ(Text(0), "r0");
  EXPECT_EQ(Text(1, 1), "");
  LVITEMA item{};
  char buffer[32] = "";
  item.mask = LVIF_TEXT;
  item.iItem = 0;
  item.iSubItem = 1;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  ASSERT_TRUE(::SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(buffer, "p100.1");

  auto descending = [](LPARAM a, LPARAM b, LPARAM) -> int { return a > b ? -1 : a < b ? 1 : 0; };
  ::SendMessageA(list_, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(static_cast<PFNLVCOMPARE>(descending)));
  EXPECT_EQ(Text(1, 1), "p100.1");
  EXPECT_EQ(Text(2, 1), "the host's own");
  EXPECT_EQ(Text(3, 1), "given");
}

// A text is taken only with LVIF_TEXT in the mask: an insertion or a change
// of the item data alone leaves the row's text as it is. A label edit
// starts from the item's text, the first column's.
TEST_F(ListViewTest, TextsAreTakenOnlyWhenTheMaskSaysSo) {
  MakeList(LVS_EDITLABELS, 0, 1);
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = 1;
  item.pszText = const_cast<char*>("not a text");
  item.lParam = 5;
  EXPECT_EQ(::SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(Text(1), "");
  item.iItem = 0;
  item.pszText = nullptr;
  EXPECT_TRUE(::SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(Text(0), "r0");
  EXPECT_EQ(Param(0), 5);
  SetText(0, 1, "second column");
  HWND editor = reinterpret_cast<HWND>(::SendMessageA(list_, LVM_EDITLABELA, 0, 0));
  ASSERT_NE(editor, nullptr);
  char text[64] = "";
  GetWindowTextA(editor, text, sizeof text);
  EXPECT_STREQ(text, "r0");
}

// Texts the parent gives change without the list knowing: the parent
// invalidates the list, and the list asks again as it draws its rows.
TEST_F(ListViewTest, AnInvalidatedListAsksTheParentForItsTextsAgain) {
  MakeList(0, 0, 0);
  g_listening = false;
  for (int i = 0; i < 5; ++i) Insert(i, LPSTR_TEXTCALLBACKA, i);
  UpdateWindow(list_);
  VeskPumpMessages();
  g_asked = 0;
  InvalidateRect(list_, nullptr, FALSE);
  UpdateWindow(list_);
  VeskPumpMessages();
  EXPECT_GE(g_asked, 5);
}

// A long list whose texts all come from the parent holds its rows' data
// and states alone, with room for exactly the rows it was told of
// (LVM_SETITEMCOUNT), and asks for the texts of the rows it draws, not of
// every row.
TEST_F(ListViewTest, ALongCallbackListKeepsNoTextsAndAsksOnlyForTheRowsItDraws) {
  MakeList(0, LVS_EX_CHECKBOXES, 0);
  constexpr int kRows = 100000;
  g_listening = false;
  // The first row with a text of its own: the room is made for the column
  // it already has too.
  Insert(0, "first", 0);
  EXPECT_TRUE(::SendMessageA(list_, LVM_SETITEMCOUNT, kRows, 0));
  for (int i = 1; i < kRows; ++i) Insert(i, LPSTR_TEXTCALLBACKA, i);
  g_asked = 0;
  UpdateWindow(list_);
  VeskPumpMessages();
  EXPECT_EQ(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), kRows);
  EXPECT_GT(g_asked, 0);
  EXPECT_LT(g_asked, 1000);
  EXPECT_EQ(Text(kRows - 1, 1), "p99999.1");
  // Item data, state bits and a number a row in the first column, which
  // the first row's text made: 16 bytes a row.
  EXPECT_LE(VeskListViewMemory(list_), static_cast<SIZE_T>(kRows) * 16 + 4096);
}

// The focus comes to a check-box list from the keyboard: the first row
// shows the focus frame without being selected, and Space ticks that row,
// which takes the focus.
TEST_F(ListViewTest, SpaceTicksTheRowWithTheFocusFrameWhenTheFocusCameByKeyboard) {
  MakeList(LVS_SINGLESEL, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, 3);
  SetFocus(list_);
  VeskPumpMessages();
  ASSERT_EQ(GetFocus(), list_);
  EXPECT_TRUE(Rows(LVNI_SELECTED).empty());
  PressKey(VK_SPACE, " ");
  EXPECT_TRUE(Ticked(0));
  EXPECT_FALSE(Ticked(1));
  EXPECT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{0});
  EXPECT_TRUE(Rows(LVNI_SELECTED).empty());
  EXPECT_EQ(g_heard, (std::vector<std::pair<int, std::string>>{{0, "+focus"}, {0, "+tick"}}));
  // The arrow goes on from there, and Space follows it.
  PressKey(VK_DOWN);
  PressKey(VK_SPACE, " ");
  EXPECT_TRUE(Ticked(1));
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{1});
}

// A row put before the row with the focus frame leaves the frame on its
// row: Space ticks that row, not the new one.
TEST_F(ListViewTest, TheFocusFrameStaysOnItsRowWhenARowComesBeforeIt) {
  MakeList(0, LVS_EX_CHECKBOXES, 3);
  SetFocus(list_);
  VeskPumpMessages();
  ASSERT_TRUE(Rows(LVNI_FOCUSED).empty());
  EXPECT_EQ(Insert(0, "new", 9), 0);
  VeskPumpMessages();
  PressKey(VK_SPACE, " ");
  EXPECT_FALSE(Ticked(0));
  EXPECT_TRUE(Ticked(1));
  EXPECT_EQ(Text(1), "r0");
}

// Rows are as high as the small pictures they show, and lower again once
// the pictures are gone.
TEST_F(ListViewTest, RowsWithPicturesAreAsHighAsThePictures) {
  MakeList(0, 0, 0);
  Insert(0, "Ag", 0);
  auto rowHeight = [this] {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageA(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    return static_cast<int>(r.bottom - r.top);
  };
  const int plain = rowHeight();
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  HDC screen = GetDC(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(ImageList_Add(images, picture, nullptr), 0);
  ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  EXPECT_GE(rowHeight(), 16);
  EXPECT_GT(rowHeight(), plain);
  ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  EXPECT_EQ(rowHeight(), plain);
  ImageList_Destroy(images);
  DeleteObject(picture);
}

// Without a click, Shift+End stretches the selection from the row with the
// focus frame to the last, and one Space ticks them all.
TEST_F(ListViewTest, ShiftEndFromTheFocusFrameSelectsToTheLastRow) {
  MakeList(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, 4);
  SetFocus(list_);
  VeskPumpMessages();
  PressWith(VK_SHIFT, VK_END);
  EXPECT_EQ(Rows(LVNI_SELECTED), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{3});
  PressKey(VK_SPACE, " ");
  for (int row = 0; row < 4; ++row) EXPECT_TRUE(Ticked(row)) << row;
}

// A multiple-selection list: Shift and Ctrl clicks select several rows, and
// Space ticks each of them (one notification a row that changed), keeping
// the selection; again, Space takes the ticks away.
TEST_F(ListViewTest, SpaceTicksEverySelectedRowOnceAndKeepsTheSelection) {
  MakeList(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, 7);
  SetState(2, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);  // ticked already
  Click(1);
  ClickWith(VK_SHIFT, 3);
  ClickWith(VK_CONTROL, 5);
  const std::vector<int> selected{1, 2, 3, 5};
  ASSERT_EQ(Rows(LVNI_SELECTED), selected);
  ASSERT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{5});
  g_heard.clear();
  PressKey(VK_SPACE, " ");
  for (int row : {1, 2, 3, 5}) EXPECT_TRUE(Ticked(row)) << row;
  for (int row : {0, 4, 6}) EXPECT_FALSE(Ticked(row)) << row;
  EXPECT_EQ(g_heard, (std::vector<std::pair<int, std::string>>{{5, "+tick"}, {1, "+tick"}, {3, "+tick"}}));
  EXPECT_EQ(Rows(LVNI_SELECTED), selected);
  g_heard.clear();
  PressKey(VK_SPACE, " ");
  for (int row : {1, 2, 3, 5}) EXPECT_FALSE(Ticked(row)) << row;
  EXPECT_EQ(g_heard.size(), 4u);
  EXPECT_EQ(Rows(LVNI_SELECTED), selected);

  // Ctrl+Up moves the focus alone, off the selection: Space ticks the
  // focused row only, and the selected rows keep their boxes.
  PressWith(VK_CONTROL, VK_UP);
  ASSERT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{4});
  ASSERT_EQ(Rows(LVNI_SELECTED), selected);
  g_heard.clear();
  PressKey(VK_SPACE, " ");
  EXPECT_TRUE(Ticked(4));
  for (int row : {0, 1, 2, 3, 5, 6}) EXPECT_FALSE(Ticked(row)) << row;
  EXPECT_EQ(g_heard, (std::vector<std::pair<int, std::string>>{{4, "+tick"}}));
}

// The arrows select the row they land on; with Shift they stretch the
// selection from the mark, with Ctrl they move the focus alone. The ends
// hold: Up on the first row and Down on the last stay there.
TEST_F(ListViewTest, ArrowsSelectStretchAndStopAtTheEnds) {
  MakeList(LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 6);
  Click(2);
  PressWith(VK_SHIFT, VK_DOWN);
  PressWith(VK_SHIFT, VK_DOWN);
  EXPECT_EQ(Rows(LVNI_SELECTED), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{4});
  for (int i = 0; i < 3; ++i) PressWith(VK_SHIFT, VK_UP);
  EXPECT_EQ(Rows(LVNI_SELECTED), (std::vector<int>{1, 2}));
  PressWith(VK_CONTROL, VK_DOWN);
  EXPECT_EQ(Rows(LVNI_SELECTED), (std::vector<int>{1, 2}));
  EXPECT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{2});
  PressKey(VK_UP);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{1});
  PressKey(VK_UP);
  PressKey(VK_UP);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{0});
  PressKey(VK_END);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{5});
  PressKey(VK_DOWN);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{5});
  PressKey(VK_HOME);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{0});
  PressKey(VK_NEXT);  // a page down, at most to the last row
  const std::vector<int> paged = Rows(LVNI_SELECTED);
  ASSERT_EQ(paged.size(), 1u);
  EXPECT_GT(paged[0], 1);
  EXPECT_LE(paged[0], 5);
}

// A single-selection list keeps one selected row whatever the modifiers.
TEST_F(ListViewTest, ASingleSelectionListIgnoresShiftAndCtrl) {
  MakeList(LVS_SINGLESEL, 0, 5);
  Click(1);
  ClickWith(VK_SHIFT, 3);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{3});
  PressWith(VK_SHIFT, VK_DOWN);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{4});
  PressWith(VK_CONTROL, VK_UP);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{3});
}

}  // namespace

// An owner-data list: LVM_SETITEMCOUNT makes its rows at once, without a
// word a row, and they cost their state and a slot; every text is asked of
// the parent by row; a shorter count keeps the first rows' states; sorting
// is the parent's (refused).
TEST_F(ListViewTest, AnOwnerDataListsRowsComeAtOnceAndAskForTheirTexts) {
  MakeList(LVS_OWNERDATA, LVS_EX_FULLROWSELECT, 0);
  constexpr int kRows = 100000;
  EXPECT_TRUE(::SendMessageA(list_, LVM_SETITEMCOUNT, kRows, LVSICF_NOINVALIDATEALL));
  VeskPumpMessages();
  EXPECT_EQ(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), kRows);
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(Text(kRows - 1, 1), "p0.1");  // the row's text, its data 0
  EXPECT_LE(VeskListViewMemory(list_), static_cast<SIZE_T>(kRows) * 12 + 4096);
  SetState(3, LVIS_SELECTED, LVIS_SELECTED);
  for (auto [rows, selected] : {std::pair{4, std::vector<int>{3}}, std::pair{3, std::vector<int>{}}}) {
    SCOPED_TRACE(rows);
    ::SendMessageA(list_, LVM_SETITEMCOUNT, rows, 0);
    EXPECT_EQ(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), rows);
    EXPECT_EQ(Rows(LVNI_SELECTED), selected);
    // The room of the long list is given back, and not made again for a
    // picture.
    EXPECT_LE(VeskListViewMemory(list_), 4096u);
  }
  auto image = [&](int row) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = -1;
    ::SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
  };
  LVITEMA picture{};
  picture.mask = LVIF_IMAGE;
  picture.iImage = 2;
  ::SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&picture));
  EXPECT_LE(VeskListViewMemory(list_), 4096u);
  SetText(0, 1, "kept");  // a text set on a row is kept, though the parent's is shown
  ::SendMessageA(list_, LVM_SETITEMCOUNT, 6, 0);
  EXPECT_EQ(image(0), 2);
  EXPECT_EQ(image(5), 0);
  SetText(5, 1, "kept too");  // the grown rows have their cells
  EXPECT_EQ(Text(5, 1), "p0.1");
  EXPECT_FALSE(::SendMessageA(list_, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+[](LPARAM, LPARAM, LPARAM) {
                                return 0;
                              })));
  ::SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 0);
}

// Many rows of an owner-data list change together and are told once: a
// click deselects the others (row -1) and selects its row (a run of one),
// Shift+End selects to the last row (one run), every row's state set at
// once (LVM_SETITEMSTATE on row -1) is asked and told once with row -1.
TEST_F(ListViewTest, AnOwnerDataListTellsAChangeOfManyRowsOnce) {
  MakeList(LVS_OWNERDATA | LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 0);
  ::SendMessageA(list_, LVM_SETITEMCOUNT, 1000, 0);
  VeskPumpMessages();
  Click(5);
  PressWith(VK_SHIFT, VK_END);
  EXPECT_EQ(::SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 995);
  EXPECT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{999});
  const std::vector<Note> runs{{LVN_ODSTATECHANGED, 5, 5, LVIS_SELECTED},
                               {LVN_ODSTATECHANGED, 5, 999, LVIS_SELECTED}};
  std::vector<Note> heard;
  for (const Note& n : g_notes)
    if (n.code == LVN_ODSTATECHANGED || (n.code == LVN_ITEMCHANGED && n.item == -1)) heard.push_back(n);
  EXPECT_EQ(heard, runs);
  EXPECT_LE(g_heard.size(), 4u);  // the runs, the focus moved: no notice a row
  ::SendMessageA(list_, LVM_ENSUREVISIBLE, 2, FALSE);
  g_notes.clear();
  g_heard.clear();
  Click(2);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{2});
  EXPECT_EQ(g_heard.front(), (std::pair<int, std::string>{-1, "-sel"}));
  // The row alone selected already: a click on it changes no row.
  g_notes.clear();
  Click(2);
  for (const Note& n : g_notes) EXPECT_NE(n.code, static_cast<UINT>(LVN_ODSTATECHANGED));
  g_heard.clear();
  g_notes.clear();
  EXPECT_TRUE(SetState(-1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(::SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 1000);
  EXPECT_EQ(Rows(LVNI_FOCUSED), std::vector<int>{2});  // one row holds the focus
  EXPECT_EQ(g_heard, (std::vector<std::pair<int, std::string>>{{-1, "+sel"}}));
  EXPECT_EQ(g_notes.size(), 2u);  // asked, then told
  // A click on one row of every row selected: every row is told to lose the
  // selection (row -1), the clicked row to take it again, though it kept it.
  g_notes.clear();
  Click(2);
  EXPECT_EQ(Rows(LVNI_SELECTED), std::vector<int>{2});
  std::vector<Note> runsHeard;
  for (const Note& n : g_notes)
    if (n.code == LVN_ODSTATECHANGED) runsHeard.push_back(n);
  EXPECT_EQ(runsHeard, (std::vector<Note>{{LVN_ODSTATECHANGED, 2, 2, LVIS_SELECTED}}));
  EXPECT_TRUE(SetState(-1, 0, LVIS_SELECTED));
  EXPECT_EQ(::SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  // One row is every row too.
  ::SendMessageA(list_, LVM_SETITEMCOUNT, 1, 0);
  g_heard.clear();
  EXPECT_TRUE(SetState(-1, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(g_heard, (std::vector<std::pair<int, std::string>>{{-1, "+sel"}}));
}

// Boxes the parent keeps (callback mask LVIS_STATEIMAGEMASK) show and read
// as the parent answers; a click on one, or Space, asks the parent to
// change it (one notice, the focused row's alone even among selected rows)
// and the list keeps nothing: the box shows what the parent says next.
// Setting the box the parent already shows tells nothing.
TEST_F(ListViewTest, BoxesTheParentKeepsAreItsAnswers) {
  MakeList(LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, 4);
  EXPECT_TRUE(::SendMessageA(list_, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0));
  EXPECT_EQ(::SendMessageA(list_, LVM_GETCALLBACKMASK, 0, 0), LVIS_STATEIMAGEMASK);
  g_hostTicks = {1};
  EXPECT_FALSE(Ticked(0));
  EXPECT_TRUE(Ticked(1));
  // Drawn as the parent says: the ticked row's box holds the tick's ink.
  EXPECT_GT(BoxInk(1), BoxInk(0));
  g_hostTicks = {0};
  InvalidateRect(list_, nullptr, TRUE);
  VeskPumpMessages();
  EXPECT_GT(BoxInk(0), BoxInk(1));
  g_hostTicks = {1};
  g_heard.clear();
  POINT box = RowPoint(0, 5);
  VeskSendDeviceMouseInput(list_, WM_LBUTTONDOWN, box.x, box.y, MK_LBUTTON);
  VeskSendDeviceMouseInput(list_, WM_LBUTTONUP, box.x, box.y, 0);
  VeskPumpMessages();
  EXPECT_EQ(g_heard, (std::vector<std::pair<int, std::string>>{{0, "+tick"}}));
  EXPECT_FALSE(Ticked(0));
  g_hostTicks.insert(0);
  EXPECT_TRUE(Ticked(0));
  g_heard.clear();
  EXPECT_TRUE(SetState(1, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK));
  EXPECT_TRUE(g_heard.empty());
  Click(2);
  ClickWith(VK_SHIFT, 3);
  g_heard.clear();
  PressKey(VK_SPACE, " ");
  EXPECT_EQ(g_heard, (std::vector<std::pair<int, std::string>>{{3, "+tick"}}));
  // A new row takes no box of its own: the parent, which ticks the row at
  // its place, hears nothing.
  g_hostTicks = {4};
  g_heard.clear();
  Insert(4, "r4", 104);
  EXPECT_TRUE(g_heard.empty());
  EXPECT_TRUE(Ticked(4));
}

// The selection mark of an owner-data list goes with its row when the count
// cuts the row off (a Shift+click then selects its row alone, as without a
// mark) and stays when the row is kept, also when the count grows again;
// Ctrl+Shift stretches from the mark and keeps the other selected rows.
TEST_F(ListViewTest, AnOwnerDataListsMarkGoesWithItsRow) {
  struct Case {
    int mark;
    std::vector<int> selected;
  };
  for (const Case& c : {Case{8, {3, 4, 5, 6, 7, 8}}, Case{9, {3}}}) {
    SCOPED_TRACE(c.mark);
    MakeList(LVS_OWNERDATA | LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 0);
    ::SendMessageA(list_, LVM_SETITEMCOUNT, 12, 0);
    VeskPumpMessages();
    Click(c.mark);
    ::SendMessageA(list_, LVM_SETITEMCOUNT, 9, 0);
    ::SendMessageA(list_, LVM_SETITEMCOUNT, 12, 0);
    ClickWith(VK_SHIFT, 3);
    EXPECT_EQ(Rows(LVNI_SELECTED), c.selected);
    DestroyWindow(host_);
  }
  MakeList(LVS_OWNERDATA | LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 0);
  ::SendMessageA(list_, LVM_SETITEMCOUNT, 12, 0);
  VeskPumpMessages();
  Click(1);
  ClickWith(VK_CONTROL, 5);
  const POINT at = RowPoint(7);
  VeskSendDeviceKeyInput(VK_CONTROL, TRUE, nullptr);
  VeskSendDeviceKeyInput(VK_SHIFT, TRUE, nullptr);
  VeskSendDeviceMouseInput(list_, WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON | MK_SHIFT | MK_CONTROL);
  VeskSendDeviceMouseInput(list_, WM_LBUTTONUP, at.x, at.y, MK_SHIFT | MK_CONTROL);
  VeskSendDeviceKeyInput(VK_SHIFT, FALSE, nullptr);
  VeskSendDeviceKeyInput(VK_CONTROL, FALSE, nullptr);
  VeskPumpMessages();
  EXPECT_EQ(Rows(LVNI_SELECTED), (std::vector<int>{1, 5, 6, 7}));
}
