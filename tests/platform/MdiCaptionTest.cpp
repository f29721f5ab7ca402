// The captions of MDI children as a user meets them: a click on an inactive
// one activates the child and brings it to the top, a drag moves it, a
// double click maximises it, its buttons minimise, maximise, restore and
// close it, and a maximised child's buttons sit at the end of the frame's
// menu bar. All input goes through Qt as a device makes it.
#include <vector>

#include "WindowPicture.h"
#include "framework_app/FrameworkTestSupport.h"

namespace {

// What reached the child frames' procedures.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
};
std::vector<Seen> g_seen;
WNDPROC g_childProc = nullptr;

LRESULT CALLBACK WatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHILDACTIVATE || msg == WM_SYSCOMMAND || msg == WM_CLOSE || msg == WM_MDIACTIVATE)
    g_seen.push_back(Seen{hwnd, msg, wParam});
  return CallWindowProcA(g_childProc, hwnd, msg, wParam, lParam);
}

bool SawMessage(HWND hwnd, UINT msg, WPARAM wParam = 0) {
  for (const Seen& s : g_seen)
    if (s.hwnd == hwnd && s.msg == msg && (!wParam || (s.wParam & 0xFFF0) == wParam)) return true;
  return false;
}

CRect WindowRectOf(HWND hwnd) {
  CRect r;
  ::GetWindowRect(hwnd, &r);
  return r;
}

// A point on the child's caption as a client point of the child (the input
// calls take client points): x from the window's left edge, or from its
// right edge when negative.
POINT OnCaption(HWND child, int x) {
  CRect r = WindowRectOf(child);
  POINT origin{0, 0};
  ::ClientToScreen(child, &origin);
  int sx = x >= 0 ? r.left + x : r.right + x;
  int sy = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  return POINT{sx - origin.x, sy - origin.y};
}

// A point of the child's window rectangle (x, y from its top-left) as a
// client point of the child.
POINT OnFrame(HWND child, int x, int y) {
  CRect r = WindowRectOf(child);
  POINT origin{0, 0};
  ::ClientToScreen(child, &origin);
  return POINT{r.left + x - origin.x, r.top + y - origin.y};
}

// The caption buttons' centres, from the window's right edge.
constexpr int kClose = -14, kMaximize = -32, kMinimize = -48;

void Press(HWND hwnd, POINT p, UINT msg = WM_LBUTTONDOWN) {
  VeskSendDeviceMouseInput(hwnd, msg, p.x, p.y, MK_LBUTTON);
  VeskPumpMessages();
}
void Release(HWND hwnd, POINT p) {
  VeskSendDeviceMouseInput(hwnd, WM_LBUTTONUP, p.x, p.y, 0);
  VeskPumpMessages();
}
void Click(HWND hwnd, POINT p) {
  Press(hwnd, p);
  Release(hwnd, p);
}
void DoubleClick(HWND hwnd, POINT p) {
  Click(hwnd, p);
  Press(hwnd, p, WM_LBUTTONDBLCLK);
  Release(hwnd, p);
}

class MdiCaptionTest : public FrameworkAppTest {
 protected:
  // Two documents, cascaded: the second one active, on top of the first.
  void StartCascaded() {
    ASSERT_TRUE(Start());
    theNoteApp.OnFileNew();
    VeskPumpMessages();
    ASSERT_EQ(Docs().size(), 2u);
    Main()->MDICascade();
    VeskPumpMessages();
    second_ = Main()->MDIGetActive()->m_hWnd;
    std::vector<HWND> children;
    for (HWND c = ::GetWindow(Main()->m_hWndMDIClient, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      children.push_back(c);
    ASSERT_EQ(children.size(), 2u);
    first_ = children[0] == second_ ? children[1] : children[0];
    g_seen.clear();
    g_childProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(first_, GWLP_WNDPROC));
    for (HWND c : children) ::SetWindowLongPtrA(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchProc));
  }

  HWND Active() {
    CMDIChildWnd* child = Main()->MDIGetActive();
    return child ? child->m_hWnd : nullptr;
  }
  bool Maximized() {
    BOOL maximized = FALSE;
    Main()->MDIGetActive(&maximized);
    return maximized != FALSE;
  }
  HWND Strip() { return ::GetDlgItem(Main()->m_hWnd, 0xE8F0); }  // the frame's menu bar

  HWND first_ = nullptr, second_ = nullptr;
};

TEST_F(MdiCaptionTest, ClickOnAnInactiveCaptionActivatesTheChildAndBringsItToTheTop) {
  StartCascaded();
  CRect firstRect = WindowRectOf(first_), secondRect = WindowRectOf(second_);
  ASSERT_LT(firstRect.top, secondRect.top);
  // A point of the second child's caption that lies over the first child.
  POINT client{0, 0};
  ::ClientToScreen(Main()->m_hWndMDIClient, &client);
  POINT probe{secondRect.left + 60 - client.x, secondRect.top + 10 - client.y};
  {
    WindowPicture before(Main()->m_hWndMDIClient);
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(before.At(probe.x, probe.y), GetSysColor(COLOR_ACTIVECAPTION));
    WindowPicture inactive(first_);
    EXPECT_EQ(inactive.At(60, 10), GetSysColor(COLOR_INACTIVECAPTION));
  }

  Click(first_, OnCaption(first_, 60));
  EXPECT_EQ(Active(), first_);
  EXPECT_TRUE(SawMessage(first_, WM_CHILDACTIVATE));
  EXPECT_TRUE(SawMessage(first_, WM_MDIACTIVATE));
  EXPECT_EQ(WindowRectOf(first_), firstRect);  // a click is no move
  WindowPicture after(Main()->m_hWndMDIClient);
  COLORREF over = after.At(probe.x, probe.y);
  EXPECT_NE(over, GetSysColor(COLOR_ACTIVECAPTION));  // the first child covers it now
  EXPECT_NE(over, GetSysColor(COLOR_INACTIVECAPTION));
  WindowPicture active(first_), inactive(second_);
  EXPECT_EQ(active.At(60, 10), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(inactive.At(60, 10), GetSysColor(COLOR_INACTIVECAPTION));
}

TEST_F(MdiCaptionTest, DraggingTheCaptionMovesTheChild) {
  StartCascaded();
  CRect before = WindowRectOf(first_);
  POINT grab = OnCaption(first_, 60);
  Press(first_, grab);
  // The input keeps using the press's client coordinates while the window moves.
  VeskSendDeviceMouseInput(first_, WM_MOUSEMOVE, grab.x + 20, grab.y + 10, MK_LBUTTON);
  VeskSendDeviceMouseInput(first_, WM_MOUSEMOVE, grab.x + 40, grab.y + 30, MK_LBUTTON);
  VeskPumpMessages();
  CRect moved = WindowRectOf(first_);
  Release(first_, POINT{grab.x + 40, grab.y + 30});
  EXPECT_EQ(Active(), first_);
  EXPECT_GT(moved.left, before.left);
  EXPECT_GT(moved.top, before.top);
  EXPECT_EQ(moved.Size(), before.Size());
  // The move ended with the release: more motion leaves the child alone.
  CRect dropped = WindowRectOf(first_);
  VeskSendDeviceMouseInput(first_, WM_MOUSEMOVE, 5, 5, 0);
  VeskPumpMessages();
  EXPECT_EQ(WindowRectOf(first_), dropped);
}

TEST_F(MdiCaptionTest, DraggingTheSizingFrameSizesTheChild) {
  StartCascaded();
  // The second child lies on top, its corner uncovered.
  CRect before = WindowRectOf(second_);
  // The bottom-right corner, dragged 30 right and 20 down.
  POINT corner = OnFrame(second_, before.Width() - 2, before.Height() - 2);
  Press(second_, corner);
  VeskSendDeviceMouseInput(second_, WM_MOUSEMOVE, corner.x + 30, corner.y + 20, MK_LBUTTON);
  VeskPumpMessages();
  Release(second_, POINT{corner.x + 30, corner.y + 20});  // the client did not move: the same points
  CRect sized = WindowRectOf(second_);
  EXPECT_EQ(sized.TopLeft(), before.TopLeft());
  EXPECT_EQ(sized.Size(), CSize(before.Width() + 30, before.Height() + 20));
  EXPECT_EQ(Active(), second_);

  // The left edge dragged far right stops at the smallest width a window takes.
  POINT left = OnFrame(second_, 1, sized.Height() / 2);
  Press(second_, left);
  VeskSendDeviceMouseInput(second_, WM_MOUSEMOVE, left.x + sized.Width(), left.y, MK_LBUTTON);
  VeskPumpMessages();
  CRect narrow = WindowRectOf(second_);
  // Released where it was moved to (the client's origin has moved with the edge).
  int moved = narrow.left - sized.left;
  Release(second_, POINT{left.x + sized.Width() - moved, left.y});
  EXPECT_EQ(narrow.Width(), GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(narrow.right, sized.right);
  EXPECT_EQ(narrow.Height(), sized.Height());
}

TEST_F(MdiCaptionTest, DoubleClickMaximisesAndTheMenuBarButtonsRestoreAndClose) {
  StartCascaded();
  CRect normal = WindowRectOf(first_);
  ASSERT_FALSE(Maximized());
  DoubleClick(first_, OnCaption(first_, 60));
  EXPECT_EQ(Active(), first_);
  EXPECT_TRUE(Maximized());
  EXPECT_TRUE(SawMessage(first_, WM_SYSCOMMAND, SC_MAXIMIZE));
  EXPECT_TRUE(::GetWindowLongA(first_, GWL_STYLE) & WS_MAXIMIZE);

  // The maximised child's restore button at the end of the menu bar.
  CRect strip;
  ::GetClientRect(Strip(), &strip);
  Click(Strip(), POINT{strip.right + kMaximize + 6, strip.Height() / 2});
  EXPECT_FALSE(Maximized());
  EXPECT_TRUE(SawMessage(first_, WM_SYSCOMMAND, SC_RESTORE));
  EXPECT_EQ(WindowRectOf(first_), normal);

  // Maximised again through the caption's own button, then closed from the
  // menu bar.
  Click(first_, OnCaption(first_, kMaximize));
  EXPECT_TRUE(Maximized());
  Click(Strip(), POINT{strip.right + kClose + 4, strip.Height() / 2});
  EXPECT_TRUE(SawMessage(first_, WM_SYSCOMMAND, SC_CLOSE));
  EXPECT_EQ(Docs().size(), 1u);
  EXPECT_EQ(Active(), second_);
  EXPECT_TRUE(Maximized());  // the other child takes the maximised place
}

TEST_F(MdiCaptionTest, AChildMadeMaximisedIsRestoredWithItsCaptionInsideTheClient) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Maximized());
  HWND child = Active();
  CRect strip;
  ::GetClientRect(Strip(), &strip);
  Click(Strip(), POINT{strip.right + kMaximize + 6, strip.Height() / 2});
  EXPECT_FALSE(Maximized());
  CRect window = WindowRectOf(child), client;
  ::GetWindowRect(Main()->m_hWndMDIClient, &client);
  EXPECT_GE(window.top, client.top);
  EXPECT_GE(window.left, client.left);
  EXPECT_LT(window.Width(), client.Width());
}

TEST_F(MdiCaptionTest, CaptionButtonsMinimiseRestoreAndClose) {
  StartCascaded();
  CRect normal = WindowRectOf(first_);
  Click(first_, OnCaption(first_, kMinimize));
  EXPECT_TRUE(::GetWindowLongA(first_, GWL_STYLE) & WS_MINIMIZE);
  EXPECT_EQ(Active(), second_);  // the other child takes over
  CRect icon = WindowRectOf(first_), client;
  ::GetWindowRect(Main()->m_hWndMDIClient, &client);
  EXPECT_LT(icon.Height(), 40);
  EXPECT_GT(icon.bottom, client.bottom - 10);  // along the bottom of the client

  // Its first button restores it to where it was.
  Click(first_, OnCaption(first_, kMinimize));
  EXPECT_FALSE(::GetWindowLongA(first_, GWL_STYLE) & WS_MINIMIZE);
  EXPECT_EQ(WindowRectOf(first_), normal);
  EXPECT_EQ(Active(), first_);

  // A press on the close button that leaves it does nothing; a click closes.
  Press(second_, OnCaption(second_, kClose));
  POINT away = OnCaption(second_, 60);
  VeskSendDeviceMouseInput(second_, WM_MOUSEMOVE, away.x, away.y, MK_LBUTTON);
  Release(second_, away);
  EXPECT_FALSE(SawMessage(second_, WM_SYSCOMMAND, SC_CLOSE));
  EXPECT_EQ(Docs().size(), 2u);
  Click(second_, OnCaption(second_, kClose));
  EXPECT_TRUE(SawMessage(second_, WM_SYSCOMMAND, SC_CLOSE));
  EXPECT_TRUE(SawMessage(second_, WM_CLOSE));
  EXPECT_EQ(Docs().size(), 1u);
}

TEST_F(MdiCaptionTest, CtrlF6GoesThroughTheChildrenAndCtrlF4ClosesTheActiveOne) {
  StartCascaded();
  auto chord = [](UINT key, bool shift) {
    VeskSendDeviceKeyInput(VK_CONTROL, TRUE, nullptr);
    if (shift) VeskSendDeviceKeyInput(VK_SHIFT, TRUE, nullptr);
    VeskSendDeviceKeyInput(key, TRUE, nullptr);
    VeskSendDeviceKeyInput(key, FALSE, nullptr);
    if (shift) VeskSendDeviceKeyInput(VK_SHIFT, FALSE, nullptr);
    VeskSendDeviceKeyInput(VK_CONTROL, FALSE, nullptr);
    VeskPumpMessages();
  };
  ::SetFocus(Main()->MDIGetActive()->GetActiveView()->m_hWnd);
  chord(VK_F6, false);
  EXPECT_EQ(Active(), first_);
  EXPECT_TRUE(SawMessage(second_, WM_SYSCOMMAND, SC_NEXTWINDOW));
  chord(VK_F6, true);
  EXPECT_EQ(Active(), second_);
  chord(VK_F4, false);
  EXPECT_TRUE(SawMessage(second_, WM_SYSCOMMAND, SC_CLOSE));
  EXPECT_EQ(Docs().size(), 1u);
  EXPECT_EQ(Active(), first_);
}

}  // namespace
