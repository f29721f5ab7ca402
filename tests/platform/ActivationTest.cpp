// Activation as a user meets it: a click in the view that is active already
// takes the keyboard back from a pane; the document left after a close gets
// its view activated once the closed one is gone; a click on a window that
// a modal dialog disables activates that dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "afx_dialog.h"
#include "DialogTemplateBytes.h"
#include "framework_app/FrameworkTestSupport.h"
#include "HostWindowClass.h"
#include "ModalAct.h"
#include "vesk_resource_table.h"
#include "windlg.h"

namespace {

// Activation comes through the window system's own events: the loop is
// pumped until the window is active, bounded only against a hang.
void PumpUntilActive(HWND hwnd) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (GetActiveWindow() != hwnd && std::chrono::steady_clock::now() < deadline) VeskPumpMessages();
}

void Click(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  VeskSendDeviceMouseInput(hwnd, WM_LBUTTONDOWN, r.right / 2, r.bottom / 2, MK_LBUTTON);
  VeskSendDeviceMouseInput(hwnd, WM_LBUTTONUP, r.right / 2, r.bottom / 2, 0);
  VeskPumpMessages();
}

std::vector<CView*> ViewsOf(CDocument* doc) {
  std::vector<CView*> views;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) views.push_back(doc->GetNextView(pos));
  return views;
}

}  // namespace

using ActivationTest = FrameworkAppTest;

// The field of a pane had the keyboard; a click in the view that is the
// frame's active one already gives the view the keyboard again (so Ctrl+Z
// and Space reach the view, not the field). A click in the view that has it
// activates nothing again; a click in another view makes that one active.
TEST_F(ActivationTest, AClickInTheActiveViewTakesTheKeyboardFromAPane) {
  ASSERT_TRUE(Start());
  CMDIChildWnd* child = Main()->MDIGetActive();
  ASSERT_NE(child, nullptr);
  CView* active = child->GetActiveView();
  ASSERT_NE(active, nullptr);
  HWND field = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 2, 2, 80, 20,
                               Main()->m_wndPane.m_hWnd, reinterpret_cast<HMENU>(100), nullptr, nullptr);
  SetFocus(field);
  ASSERT_EQ(GetFocus(), field);
  const int before = Followed().activations;
  Click(active->m_hWnd);
  EXPECT_EQ(GetFocus(), active->m_hWnd);
  EXPECT_EQ(Followed().activations, before + 1);
  EXPECT_EQ(child->GetActiveView(), active);

  Click(active->m_hWnd);
  EXPECT_EQ(Followed().activations, before + 1);
  EXPECT_EQ(GetFocus(), active->m_hWnd);

  // A window of the view's own (a field in it) that has the keyboard keeps it.
  HWND inner = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 12, active->m_hWnd, nullptr, nullptr,
                               nullptr);
  SetFocus(inner);
  Click(active->m_hWnd);
  EXPECT_EQ(GetFocus(), inner);
  EXPECT_EQ(Followed().activations, before + 1);
  DestroyWindow(inner);

  std::vector<CView*> views = ViewsOf(active->GetDocument());
  ASSERT_EQ(views.size(), 4u);
  CView* other = views[0] == active ? views[1] : views[0];
  Click(other->m_hWnd);
  EXPECT_EQ(child->GetActiveView(), other);
  EXPECT_EQ(GetFocus(), other->m_hWnd);
  EXPECT_EQ(Followed().activations, before + 2);
  DestroyWindow(field);
}

WNDPROC g_childProc = nullptr;
LRESULT g_childAnswer = 0;
LRESULT CALLBACK RefusingChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEACTIVATE) return g_childAnswer;
  return CallWindowProcA(g_childProc, hwnd, msg, wParam, lParam);
}

// A child frame that refuses activation (MA_NOACTIVATE, or with the click
// eaten) keeps its active view and the keyboard where they were.
TEST_F(ActivationTest, AFrameThatRefusesActivationKeepsItsActiveView) {
  ASSERT_TRUE(Start());
  CMDIChildWnd* child = Main()->MDIGetActive();
  CView* active = child->GetActiveView();
  std::vector<CView*> views = ViewsOf(active->GetDocument());
  CView* other = views[0] == active ? views[1] : views[0];
  g_childProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(child->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingChildProc)));
  for (LRESULT answer : {LRESULT{MA_NOACTIVATE}, LRESULT{MA_NOACTIVATEANDEAT}}) {
    SCOPED_TRACE(answer);
    g_childAnswer = answer;
    SetFocus(Main()->m_wndPane.m_hWnd);
    const int before = Followed().activations;
    Click(other->m_hWnd);
    Click(active->m_hWnd);
    EXPECT_EQ(child->GetActiveView(), active);
    EXPECT_EQ(Followed().activations, before);
  }
  SetWindowLongPtrA(child->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_childProc));
}

LRESULT g_hostAnswer = 0;
LRESULT CALLBACK AnsweringHostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEACTIVATE) return g_hostAnswer;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A view that lies in a window of its own inside the child frame (a view
// in a panel): the window's answer to the click, not the frame's, decides.
// Refused (MA_NOACTIVATE, or with the click eaten), the frame's active view
// and the keyboard stay where they were, and the child frame never hears of
// the click; taken (or left to the view), the view becomes the active one
// and takes the keyboard.
TEST_F(ActivationTest, AViewWhoseHostRefusesActivationLeavesTheActiveViewAndTheKeyboard) {
  ASSERT_TRUE(Start());
  CMDIChildWnd* child = Main()->MDIGetActive();
  ASSERT_NE(child, nullptr);
  CView* active = child->GetActiveView();
  ASSERT_NE(active, nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = AnsweringHostProc;
  wc.lpszClassName = "VeskActivationAnsweringHost";
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 80, child->m_hWnd,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  CCreateContext context;
  context.m_pCurrentDoc = active->GetDocument();
  auto* inner = new CNoteView;
  ASSERT_TRUE(inner->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 80), CWnd::FromHandle(host),
                            AFX_IDW_PANE_FIRST + 100, &context));
  HWND field = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 2, 2, 80, 20,
                               Main()->m_wndPane.m_hWnd, reinterpret_cast<HMENU>(100), nullptr, nullptr);
  VeskPumpMessages();
  const struct {
    LRESULT answer;
    bool taken;
  } cases[] = {{MA_NOACTIVATE, false}, {MA_NOACTIVATEANDEAT, false}, {MA_ACTIVATE, true}, {MA_ACTIVATEANDEAT, true},
               {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    g_hostAnswer = c.answer;
    child->SetActiveView(active);
    SetFocus(field);
    ASSERT_EQ(GetFocus(), field);
    const int before = Followed().activations;
    Click(inner->m_hWnd);
    EXPECT_EQ(child->GetActiveView(), c.taken ? inner : active);
    EXPECT_EQ(GetFocus(), c.taken ? inner->m_hWnd : field);
    EXPECT_EQ(Followed().activations, before + (c.taken ? 1 : 0));
  }
  child->SetActiveView(active);
  DestroyWindow(host);
  DestroyWindow(field);
  VeskPumpMessages();
  EXPECT_EQ(ViewsOf(active->GetDocument()).size(), 4u);
}

// Two documents; the one in front is closed (by the File menu's command or
// by its frame's close, as Ctrl+F4 does): the view of the one left is
// activated after the closed document is gone, so what follows the active
// document shows the one left. Closing the last one activates nothing.
TEST_F(ActivationTest, TheDocumentLeftAfterACloseHasItsViewActivatedAfterTheOtherIsGone) {
  for (bool byFrame : {false, true}) {
    SCOPED_TRACE(byFrame ? "frame closed" : "File Close");
    ASSERT_TRUE(Start());
    ASSERT_EQ(Docs().size(), 1u);
    CNoteDoc* first = Docs()[0];
    theNoteApp.OnFileNew();
    ASSERT_EQ(Docs().size(), 2u);
    CNoteDoc* second = ActiveDoc();
    ASSERT_NE(second, first);
    EXPECT_EQ(Followed().doc, second);
    if (byFrame)
      Main()->MDIGetActive()->SendMessage(WM_CLOSE);
    else
      Main()->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    VeskPumpMessages();
    ASSERT_EQ(Docs().size(), 1u);
    EXPECT_EQ(Followed().doc, first);
    CView* view = Main()->MDIGetActive()->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetFocus(), view->m_hWnd);

    const int before = Followed().activations;
    Main()->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    VeskPumpMessages();
    EXPECT_TRUE(Docs().empty());
    EXPECT_EQ(Followed().doc, nullptr);
    EXPECT_EQ(Followed().activations, before);
    theNoteApp.Reset();
    VeskPumpMessages();
  }
}

// A document that no frame shows closes without activating anything.
TEST_F(ActivationTest, ADocumentWithoutAFrameClosesWithoutActivatingAView) {
  ASSERT_TRUE(Start());
  CNoteDoc* shown = Docs()[0];
  auto* alone = new CNoteDoc;
  const int before = Followed().activations;
  alone->OnCloseDocument();  // deletes it
  VeskPumpMessages();
  EXPECT_EQ(Followed().activations, before);
  EXPECT_EQ(Docs().size(), 1u);
  EXPECT_EQ(Docs()[0], shown);
}

namespace {

constexpr int kEdit = 1101;

// A field and OK.
std::vector<unsigned char> FieldDialogBytes() {
  return DialogTemplateBytes("描画", 120, 50, 100,
                             {{kEdit, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6},
                              {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 26}});
}

void RegisterFieldDialog() {
  static const std::vector<unsigned char> data = FieldDialogBytes();
  static const VeskResourceEntry entries[] = {
      {5, nullptr, 7301, nullptr, data.data(), static_cast<unsigned>(data.size())}};
  static bool registered = false;
  if (!registered) VeskRegisterResources(&entries, entries, 1);
  registered = true;
}

HWND MakeWindow(const char* title, DWORD style, DWORD exStyle, HWND owner) {
  RegisterPlainHostClass("VeskActivationHost");
  return CreateWindowExA(exStyle, "VeskActivationHost", title, style | WS_VISIBLE, 40, 40, 300, 200, owner, nullptr,
                         nullptr, nullptr);
}

}  // namespace

// While a modal dialog runs, the window system activating its disabled
// owner or the owner's floating tool window (a click there) activates the
// dialog again, and its field gets the keyboard back. Once the dialog is
// answered the owner takes the activation itself.
TEST(ActivationDisabledOwner, AClickOnAWindowTheDialogDisablesActivatesTheDialog) {
  RegisterFieldDialog();
  HWND owner = MakeWindow("owner", WS_OVERLAPPEDWINDOW, 0, nullptr);
  HWND palette = MakeWindow("palette", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, owner);
  VeskPumpMessages();
  CDialog dialog(7301u, CWnd::FromHandle(owner));
  struct Seen {
    HWND active = nullptr, focus = nullptr;
  } afterOwner, afterPalette;
  BOOL ownerEnabled = TRUE;
  HWND shown = nullptr, field = nullptr;
  auto pumpUntilActive = [&dialog] {
    PumpUntilActive(dialog.m_hWnd);
  };
  HWND elsewhere = MakeWindow("elsewhere", WS_OVERLAPPEDWINDOW, 0, nullptr);
  testsupport::ActInNextModalLoop([&] {
    VeskPumpMessages();
    shown = dialog.m_hWnd;
    field = GetDlgItem(shown, kEdit);
    ownerEnabled = IsWindowEnabled(owner);
    // Another window in front first (the user went to another program):
    // the dialog is still the one the owner hands its activation to.
    VeskSendDeviceActivation(elsewhere);
    PumpUntilActive(elsewhere);
    VeskSendDeviceActivation(owner);
    VeskPumpMessages();
    pumpUntilActive();
    afterOwner = {GetActiveWindow(), GetFocus()};
    VeskSendDeviceActivation(palette);
    VeskPumpMessages();
    pumpUntilActive();
    afterPalette = {GetActiveWindow(), GetFocus()};
    EndDialog(dialog.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(ownerEnabled);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(afterOwner.active, shown);
  EXPECT_EQ(afterOwner.focus, field);
  EXPECT_EQ(afterPalette.active, shown);
  EXPECT_EQ(afterPalette.focus, field);

  VeskSendDeviceActivation(owner);
  PumpUntilActive(owner);
  EXPECT_EQ(GetActiveWindow(), owner);
  // An enabled owner keeps the activation from a window it owns that was
  // active before it.
  VeskSendDeviceActivation(palette);
  PumpUntilActive(palette);
  ASSERT_EQ(GetActiveWindow(), palette);
  VeskSendDeviceActivation(owner);
  PumpUntilActive(owner);
  VeskPumpMessages();
  EXPECT_EQ(GetActiveWindow(), owner);
  DestroyWindow(owner);
  DestroyWindow(elsewhere);
  VeskPumpMessages();
}

// A modal dialog opened from a modal dialog: a click on the frame, on the
// first dialog or on the frame's palette (all disabled) activates the
// second, and its field gets the keyboard back, whether the activation was
// in the program or in another program's window; a hidden window of the
// frame's and a modeless one open before take no part. Once the second is
// answered, a click on the frame activates the first again.
TEST(ActivationDisabledOwner, NestedModalDialogsHandTheActivationToTheInnermost) {
  RegisterFieldDialog();
  HWND owner = MakeWindow("owner", WS_OVERLAPPEDWINDOW, 0, nullptr);
  HWND elsewhere = MakeWindow("elsewhere", WS_OVERLAPPEDWINDOW, 0, nullptr);
  // Not a tool window: no modal dialog disables it.
  HWND modeless = MakeWindow("modeless", WS_POPUP | WS_CAPTION, 0, owner);
  VeskPumpMessages();
  CDialog first(7301u, CWnd::FromHandle(owner));
  CDialog second(7301u, &first);
  auto activate = [](HWND window, HWND awaited) {
    VeskSendDeviceActivation(window);
    VeskPumpMessages();
    PumpUntilActive(awaited);
  };
  struct Click {
    std::string what;
    HWND expected, active, field, focus;
  };
  std::vector<Click> clicks;
  // A click on the window, with the activation first in the program's
  // active window or elsewhere.
  auto click = [&](const char* what, HWND window, HWND expected) {
    for (bool fromElsewhere : {false, true}) {
      if (fromElsewhere) activate(elsewhere, elsewhere);
      activate(window, expected);
      clicks.push_back({std::string(what) + (fromElsewhere ? ", from elsewhere" : ""), expected, GetActiveWindow(),
                        GetDlgItem(expected, kEdit), GetFocus()});
    }
  };
  HWND ownerOfSecond = nullptr, firstShown = nullptr, palette = nullptr;
  BOOL paletteEnabled = TRUE;
  bool laterToSecond = false;
  testsupport::ActInNextModalLoop([&] {
    VeskPumpMessages();
    firstShown = first.m_hWnd;
    // Made while the first runs, so later than it among the frame's
    // windows; it closes with the second.
    palette = MakeWindow("palette", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, owner);
    testsupport::ActInNextModalLoop([&] {
      VeskPumpMessages();
      ownerOfSecond = GetWindow(second.m_hWnd, GW_OWNER);
      paletteEnabled = IsWindowEnabled(palette);
      HWND hidden = CreateWindowExA(0, "VeskActivationHost", "hidden", WS_POPUP, 0, 0, 50, 50, owner, nullptr,
                                    nullptr, nullptr);
      click("the frame, under the second", owner, second.m_hWnd);
      click("the first, under the second", first.m_hWnd, second.m_hWnd);
      click("the palette, under the second", palette, second.m_hWnd);
      // A window made later than the second, the second being active: the
      // active one is where the activation goes.
      HWND later = MakeWindow("later", WS_POPUP | WS_CAPTION, 0, owner);
      activate(second.m_hWnd, second.m_hWnd);
      activate(owner, second.m_hWnd);
      laterToSecond = GetActiveWindow() == second.m_hWnd;
      DestroyWindow(later);
      DestroyWindow(hidden);
      DestroyWindow(palette);
      EndDialog(second.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    VeskPumpMessages();
    click("the frame, under the first", owner, first.m_hWnd);
    EndDialog(first.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(first.DoModal(), IDCANCEL);
  ASSERT_NE(firstShown, nullptr);
  EXPECT_EQ(ownerOfSecond, firstShown);
  EXPECT_FALSE(paletteEnabled);
  EXPECT_TRUE(IsWindowEnabled(modeless));
  EXPECT_TRUE(laterToSecond);
  ASSERT_EQ(clicks.size(), 8u);
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.active, c.expected);
    EXPECT_NE(c.field, nullptr);
    EXPECT_EQ(c.focus, c.field);
  }
  DestroyWindow(owner);
  DestroyWindow(elsewhere);
  VeskPumpMessages();
}
