// Windows and messages: the order Windows sends them in, re-entrant sends,
// posting, capture, destruction and the framework's dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "afxwin.h"

namespace {

// Holds raw values only, so an entry can still be compared after its window is gone.
struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
// Shared by the windows of the logging class, which makes the order between parent and child
// visible. Tests clear it just before the step they examine.
std::vector<Logged> g_log;

// Logs a message before acting on it, so anything sent from inside the handling lands after the
// message that caused it. The order checks below depend on this.
LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_log.push_back({hwnd, msg, wParam, lParam});
  // Capture lasts from press to release, as in a control that tracks a drag. Without it, a move
  // outside the window would not arrive here.
  if (msg == WM_LBUTTONDOWN) SetCapture(hwnd);
  if (msg == WM_LBUTTONUP) ReleaseCapture();
  if (msg == WM_USER + 1) {
    // Each level sends the next one before answering.
    return wParam == 0 ? 1 : static_cast<LRESULT>(wParam) + SendMessageA(hwnd, WM_USER + 1, wParam - 1, 0);
  }
  // Logged messages still get their default handling. The tests need it: for instance, the default
  // WM_PAINT validates the window, and the default WM_WINDOWPOSCHANGED sends WM_MOVE and WM_SIZE.
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Registers the class on the first call and returns its name. After a failed registration the flag
// stays false, so the next call tries again.
const char* LoggingClass() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = LoggingProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "P2LoggingWindow";
    registered = RegisterClassA(&wc) != 0;
  }
  return "P2LoggingWindow";
}

// Picks the wanted messages out of the log in arrival order, repeats included, so an extra message
// fails a comparison too. The order of `wanted` plays no part, and a null `only` accepts messages
// of any window.
std::vector<UINT> Messages(std::initializer_list<UINT> wanted, HWND only = nullptr) {
  std::set<UINT> keep(wanted);
  std::vector<UINT> out;
  for (const Logged& l : g_log)
    if (keep.count(l.msg) && (!only || l.hwnd == only)) out.push_back(l.msg);
  return out;
}

class WindowMessages : public ::testing::Test {
 protected:
  // The fixture object is new for each test but the log is global, so it would otherwise still
  // hold the previous test's messages.
  void SetUp() override { g_log.clear(); }
  void TearDown() override {
    // A test may have destroyed a window itself, and destroying a parent takes its children along,
    // so each handle is checked first. The pump then drains what is still queued.
    for (HWND h : windows_)
      if (IsWindow(h)) DestroyWindow(h);
    VeskPumpMessages();
  }
  // Creates the window at 10, 20 and notes it for TearDown. A failed creation notes a null handle,
  // which IsWindow rejects there.
  HWND Make(DWORD style, HWND parent = nullptr, int w = 120, int h = 80) {
    HWND hwnd = CreateWindowExA(0, LoggingClass(), "test", style, 10, 20, w, h, parent, nullptr, nullptr, nullptr);
    windows_.push_back(hwnd);
    return hwnd;
  }
  std::vector<HWND> windows_;
};

TEST_F(WindowMessages, CreationShowPaintAndMouseCaptureComeInWindowsOrder) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(Messages({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                      WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}),
            (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                               WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
  // The size message carries the client size.
  auto size = std::find_if(g_log.begin(), g_log.end(), [](const Logged& l) { return l.msg == WM_SIZE; });
  // A popup without border or caption is all client area, so the client size equals the 120 x 80
  // asked for, width in the low word and height in the high word.
  EXPECT_EQ(size->lParam, MAKELPARAM(120, 80));

  g_log.clear();
  UpdateWindow(hwnd);
  // WM_ERASEBKGND comes second because it is sent from within the handling of WM_PAINT, when
  // painting begins.
  EXPECT_EQ(Messages({WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  g_log.clear();
  UpdateWindow(hwnd);  // validated: nothing more
  EXPECT_TRUE(Messages({WM_PAINT}).empty());

  g_log.clear();
  VeskSendMouseInput(hwnd, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON, 0);
  // LoggingProc took the capture while handling the press.
  EXPECT_EQ(GetCapture(), hwnd);
  // Far outside the window: the capture still delivers it here.
  VeskSendMouseInput(hwnd, WM_MOUSEMOVE, 300, -5, MK_LBUTTON, 0);
  VeskSendMouseInput(hwnd, WM_LBUTTONUP, 300, -5, 0, 0);
  // WM_MOUSEACTIVATE and WM_SETCURSOR appear once, for the press; the captured move and release
  // add neither. WM_CAPTURECHANGED is last because LoggingProc releases the capture after logging
  // the button-up.
  EXPECT_EQ(Messages({WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED}),
            (std::vector<UINT>{WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP,
                               WM_CAPTURECHANGED}));
  auto move = std::find_if(g_log.begin(), g_log.end(), [](const Logged& l) { return l.msg == WM_MOUSEMOVE; });
  // Each coordinate is a signed 16-bit half of lParam. The -5 travels as 0xFFFB, which the
  // GET_Y_LPARAM macro extends back to -5; a plain HIWORD would give 65531.
  EXPECT_EQ(GET_X_LPARAM(move->lParam), 300);
  EXPECT_EQ(GET_Y_LPARAM(move->lParam), -5);
  EXPECT_EQ(move->wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowMessages, DoubleClickNeedsTheClassStyle) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE);
  // LoggingClass registers with CS_DBLCLKS. To a class without that style Windows delivers the
  // second press as another WM_LBUTTONDOWN.
  VeskSendMouseInput(hwnd, WM_LBUTTONDBLCLK, 5, 5, MK_LBUTTON, 0);
  EXPECT_EQ(Messages({WM_LBUTTONDBLCLK}).size(), 1u);
}

TEST_F(WindowMessages, SendMessageIsReentrantAndPostedMessagesWaitForTheLoop) {
  HWND hwnd = Make(WS_POPUP);
  // 5 + 4 + 3 + 2 + 1 + 1: every level ran to completion inside the one before.
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 5, 0), 16);

  g_log.clear();
  // Posting only queues the messages: the log stays empty of them until the pump runs, and then
  // shows them first in, first out.
  for (WPARAM i = 0; i < 3; ++i) PostMessageA(hwnd, WM_USER + 2, i, 0);
  EXPECT_TRUE(Messages({WM_USER + 2}).empty());
  VeskPumpMessages();
  std::vector<WPARAM> order;
  for (const Logged& l : g_log)
    if (l.msg == WM_USER + 2) order.push_back(l.wParam);
  EXPECT_EQ(order, (std::vector<WPARAM>{0, 1, 2}));
  // A handle that names no window makes the post fail instead of queueing.
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));
}

TEST_F(WindowMessages, DestroyGoesParentFirstThenNcDestroyChildFirst) {
  HWND parent = Make(WS_POPUP);
  HWND child = Make(WS_CHILD | WS_VISIBLE, parent, 20, 20);
  g_log.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  // Both windows write to the same log, so the handle is kept beside the message to tell them
  // apart.
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged& l : g_log)
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) order.emplace_back(l.hwnd, l.msg);
  // WM_DESTROY goes down the tree while the children still exist, WM_NCDESTROY comes back up, so
  // the parent's is the last message of the four.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(parent));
  // A live window would answer 1 to this message with wParam 0, so a zero shows that LoggingProc
  // was not reached.
  EXPECT_FALSE(SendMessageA(child, WM_USER + 1, 0, 0));
}

// A message for the descendants reaches every child, and with deep every
// level under them too, each window once; without deep the children only.
TEST_F(WindowMessages, AMessageToTheDescendantsReachesEveryLevelOnlyWhenDeep) {
  HWND top = Make(WS_POPUP);
  HWND child = Make(WS_CHILD, top, 60, 40);
  HWND sibling = Make(WS_CHILD, top, 60, 40);
  HWND grandchild = Make(WS_CHILD, child, 30, 20);
  HWND greatGrandchild = Make(WS_CHILD, grandchild, 10, 10);
  // Differs from WM_USER + 1, which LoggingProc answers with sends of its own.
  const UINT kNote = WM_USER + 7;
  for (const BOOL deep : {TRUE, FALSE}) {
    SCOPED_TRACE(deep ? "deep" : "children only");
    g_log.clear();
    CWnd::FromHandle(top)->SendMessageToDescendants(kNote, 0, 0, deep);
    // A multiset keeps repeats, so a window reached twice fails the comparison, while the order of
    // delivery stays free. The top window is not expected in either round.
    std::multiset<HWND> reached;
    for (const Logged& l : g_log)
      if (l.msg == kNote) reached.insert(l.hwnd);
    const std::multiset<HWND> expected =
        deep ? std::multiset<HWND>{child, sibling, grandchild, greatGrandchild} : std::multiset<HWND>{child, sibling};
    EXPECT_EQ(reached, expected);
  }
}

TEST_F(WindowMessages, ShowAndEnableReportThePreviousState) {
  HWND hwnd = Make(WS_POPUP);
  // ShowWindow returns whether the window was visible before the call, and this one was made
  // without WS_VISIBLE.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  // EnableWindow returns nonzero if the window was disabled before the call, so the result
  // describes the old state and not success.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));  // was enabled
  EXPECT_TRUE(EnableWindow(hwnd, FALSE));   // already disabled
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  EXPECT_TRUE(IsWindowEnabled(hwnd));
}

TEST_F(WindowMessages, ChildGeometryAndEdges) {
  HWND parent = Make(WS_POPUP | WS_VISIBLE, nullptr, 200, 150);
  // Created directly because Make offers no extended style or control id. For a child window the
  // menu argument carries the id, here 77. The parent's destruction in TearDown takes this window
  // along.
  HWND child = CreateWindowExA(WS_EX_CLIENTEDGE, LoggingClass(), "", WS_CHILD | WS_VISIBLE, 30, 40, 50, 60, parent,
                               reinterpret_cast<HMENU>(77), nullptr, nullptr);
  RECT client;
  GetClientRect(child, &client);
  // The window is 50 x 60, so the edges leave 50 - 4 = 46 by 60 - 4 = 56.
  EXPECT_EQ(client.right, 46);  // two-pixel edge on each side
  EXPECT_EQ(client.bottom, 56);
  POINT p{0, 0};
  MapWindowPoints(child, parent, &p, 1);
  // The child's client origin lies inside its edge: 30 + 2 across and 40 + 2 down in the parent's
  // client area.
  EXPECT_EQ(p.x, 32);
  EXPECT_EQ(p.y, 42);
  EXPECT_EQ(GetDlgItem(parent, 77), child);
  EXPECT_EQ(GetDlgCtrlID(child), 77);
  EXPECT_EQ(GetParent(child), parent);
  g_log.clear();
  // Position and width both change, so WM_MOVE and WM_SIZE are both due. They follow
  // WM_WINDOWPOSCHANGED because its default handling sends them.
  MoveWindow(child, 0, 0, 80, 60, TRUE);
  EXPECT_EQ(Messages({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, child),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
}

TEST_F(WindowMessages, ScrollBarHidesWhenThePageCoversTheRangeAndClampsThePosition) {
  HWND hwnd = Make(WS_POPUP | WS_VSCROLL, nullptr, 100, 100);
  RECT client;
  GetClientRect(hwnd, &client);
  // The vertical bar takes 16 of the 100 pixels.
  EXPECT_EQ(client.right, 84);
  // The values after the mask are minimum 0, maximum 199, page 50 and position 500. The position
  // is beyond the end and is cut to 199 - 50 + 1 = 150.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 199, 50, 500, 0};
  EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &si, TRUE), 150);  // max - page + 1
  // Range 0 to 99 holds 100 units and the page shows them all, so the bar goes and the client area
  // regains its width. No position is passed, yet the earlier 150 is cut to 99 - 100 + 1 = 0.
  si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 100, 0, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & WS_VSCROLL, 0);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);
  EXPECT_FALSE(GetScrollInfo(hwnd, SB_HORZ, &si));  // never had one
}

TEST_F(WindowMessages, TextRoundTripsWithoutSplittingTwoByteCharacters) {
  HWND hwnd = Make(WS_POPUP);
  SetWindowTextA(hwnd, "aモ");  // 'a' and one two-byte character
  // Room for two bytes and the terminator. The full text needs four, and filling the second byte
  // would leave half a character, so the copy stops after 'a'.
  char buffer[3];
  EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "a");
  // The length counts bytes, not characters: 1 + 2.
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 3);
}

// --- the framework's window class --------------------------------------------------

class ProbeWnd : public CWnd {
 public:
  // Records the handlers in the order they ran, with their arguments, so one comparison checks
  // both.
  std::vector<std::string> calls;
  int OnCreate(LPCREATESTRUCTA cs) override {
    calls.push_back("create");
    return CWnd::OnCreate(cs);
  }
  void OnSize(UINT type, int cx, int cy) override {
    calls.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    CWnd::OnSize(type, cx, cy);
  }
  void OnLButtonDown(UINT, CPoint p) override { calls.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    // Answered before the base class sees it, which shows that WindowProc comes ahead of the
    // framework's own dispatch.
    if (msg == 2024) {
      calls.push_back("private " + std::to_string(w));
      return 1;
    }
    return CWnd::WindowProc(msg, w, l);
  }
  // The framework calls this after the window's last message, so "gone" has to be the final entry.
  void PostNcDestroy() override { calls.push_back("gone"); }
};

TEST(CWndDispatch, MessagesReachTheVirtualHandlersAndTheObjectDetachesAtTheEnd) {
  ProbeWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, NULL, "probe", WS_POPUP | WS_VISIBLE, CRect(0, 0, 64, 48), NULL, 0));
  // A window made through CWnd maps back to its own object, not to a temporary wrapper.
  EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
  EXPECT_EQ(wnd.SendMessage(2024, 7), 1);
  VeskSendMouseInput(wnd.m_hWnd, WM_LBUTTONDOWN, 3, 4, MK_LBUTTON, 0);
  VeskSendMouseInput(wnd.m_hWnd, WM_LBUTTONUP, 3, 4, 0, 0);
  // Kept aside because destruction clears m_hWnd, and the lookup below needs the old value.
  HWND hwnd = wnd.m_hWnd;
  wnd.DestroyWindow();
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  // The release leaves no entry, since ProbeWnd does not override a handler for it.
  EXPECT_EQ(wnd.calls, (std::vector<std::string>{"create", "size 64x48", "private 7", "down 3,4", "gone"}));
}

TEST(CWndDispatch, TemporaryWrappersServeWindowsTheFrameworkDidNotMake) {
  HWND hwnd = CreateWindowExA(0, LoggingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CWnd* temp = CWnd::FromHandle(hwnd);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hWnd, hwnd);
  // FromHandle made a temporary wrapper; the permanent map still knows nothing of this window.
  // Once the window is destroyed, FromHandle finds nothing either, so `temp` must not be used
  // beyond that point.
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  DestroyWindow(hwnd);
  EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
}

}  // namespace
