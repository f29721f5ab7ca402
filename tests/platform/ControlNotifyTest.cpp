// The order in which the built-in controls tell their parent what happened,
// from the user's input and from the program, as Windows sends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "afxcmn.h"

namespace {

// A parent that writes down every notification as text ("EN_CHANGE", ...).
class ParentWnd : public CWnd {
 public:
  // Each message is written down first and then goes on to CWnd::WindowProc, so the default
  // handling still runs. The end of a label edit is the exception: its case returns at once,
  // because the return value is the parent's answer to the view.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND: log.push_back(CommandName(HIWORD(wParam))); break;
      case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        log.push_back(NotifyName(nm->code));
        if (nm->code == TVN_SELCHANGEDA) treeAction = reinterpret_cast<NMTREEVIEWA*>(lParam)->action;
        // The tree is asked while the notification is still being handled, so the test learns
        // where the caret stood at that moment, not where it ended up.
        if (nm->code == TVN_SELCHANGEDA) caretAtChange = Caret(nm->hwndFrom);
        if (nm->code == NM_CLICK) caretAtClick = Caret(nm->hwndFrom);
        if (nm->code == LVN_ENDLABELEDITA || nm->code == TVN_ENDLABELEDITA) {
          // Both records put the item's text at the same place behind the header.
          const char* text = nm->code == LVN_ENDLABELEDITA ? reinterpret_cast<NMLVDISPINFOA*>(lParam)->item.pszText
                                                           : reinterpret_cast<NMTVDISPINFOA*>(lParam)->item.pszText;
          // A cancelled edit arrives with a null pszText, and a std::string can't be built from
          // null, so a marker text stands for it.
          endLabel = text ? text : "(cancelled)";
          // A nonzero answer lets the view keep the new text. With FALSE the label would stay as
          // it was.
          return acceptLabel;
        }
        break;
      }
      // A trackbar reports through WM_HSCROLL with its code in the low word of wParam. TB_LINEDOWN
      // is 1, so one step to the right is logged as "TB_1".
      case WM_HSCROLL: log.push_back("TB_" + std::to_string(LOWORD(wParam))); break;
      case WM_DRAWITEM: log.push_back("WM_DRAWITEM"); break;
      default: break;
    }
    // Reads the button's state inside the click, which shows whether an auto check box moved its
    // check before telling. A later click on another button overwrites the value, so a test has to
    // read it straight after the click it means.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
      checkAtClick = ::SendMessageA(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  static HTREEITEM Caret(HWND tree) {
    return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  }
  // A code without a name is logged as a number instead of being dropped, so an unexpected
  // notification makes the comparison of the log fail and shows up in the message.
  static std::string CommandName(UINT code) {
    switch (code) {
      case EN_SETFOCUS: return "EN_SETFOCUS";
      case EN_KILLFOCUS: return "EN_KILLFOCUS";
      case EN_CHANGE: return "EN_CHANGE";
      case EN_UPDATE: return "EN_UPDATE";
      case EN_MAXTEXT: return "EN_MAXTEXT";
      case BN_CLICKED: return "BN_CLICKED";
      default: return "WM_COMMAND " + std::to_string(code);
    }
  }
  static std::string NotifyName(UINT code) {
    switch (code) {
      case NM_CLICK: return "NM_CLICK";
      case NM_SETFOCUS: return "NM_SETFOCUS";
      case NM_KILLFOCUS: return "NM_KILLFOCUS";
      case TVN_SELCHANGINGA: return "TVN_SELCHANGING";
      case TVN_SELCHANGEDA: return "TVN_SELCHANGED";
      case TVN_ITEMEXPANDINGA: return "TVN_ITEMEXPANDING";
      case TVN_ITEMEXPANDEDA: return "TVN_ITEMEXPANDED";
      case TVN_DELETEITEMA: return "TVN_DELETEITEM";
      case TCN_SELCHANGING: return "TCN_SELCHANGING";
      case TCN_SELCHANGE: return "TCN_SELCHANGE";
      case LVN_INSERTITEM: return "LVN_INSERTITEM";
      case LVN_DELETEITEM: return "LVN_DELETEITEM";
      case LVN_DELETEALLITEMS: return "LVN_DELETEALLITEMS";
      case LVN_ITEMCHANGING: return "LVN_ITEMCHANGING";
      case LVN_ITEMCHANGED: return "LVN_ITEMCHANGED";
      case LVN_BEGINLABELEDITA: return "LVN_BEGINLABELEDIT";
      case LVN_ENDLABELEDITA: return "LVN_ENDLABELEDIT";
      case TVN_BEGINLABELEDITA: return "TVN_BEGINLABELEDIT";
      case TVN_ENDLABELEDITA: return "TVN_ENDLABELEDIT";
      // Notification codes are negative numbers kept in a UINT. The cast prints an unlisted
      // NM_RCLICK as -5 and not as 4294967291.
      default: return "WM_NOTIFY " + std::to_string(static_cast<int>(code));
    }
  }
  // Hands over the log and leaves it empty, so the next comparison sees just what came after this
  // call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  std::vector<std::string> log;
  // -1 is none of the BST_ values, so it can't be mistaken for a state that a button returned.
  LRESULT checkAtClick = -1;
  // 0 is also TVC_UNKNOWN, so this value alone doesn't show that a change was reported; the log
  // does.
  UINT treeAction = 0;
  std::string endLabel;
  LRESULT acceptLabel = TRUE;
  HTREEITEM caretAtClick = NULL, caretAtChange = NULL;
};

using Log = std::vector<std::string>;

// Each test gets a fresh visible parent, puts controls on it with Make, drives them by input or by
// program calls, and compares what Take returns with the expected order. The log runs on between
// the steps, so a test empties it before the step it wants to see alone.
class ControlNotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here keeps the test body from running. The pump afterwards handles what
    // the creation left in the queue.
    ASSERT_TRUE(parent.CreateEx(0, NULL, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), NULL, 0));
    VeskPumpMessages();
  }
  void TearDown() override {
    // Destroying the parent destroys its child windows too. The wrappers are members and are freed
    // later with the fixture, when their windows are already gone.
    parent.DestroyWindow();
    VeskPumpMessages();
  }
  // The control's own class attached to a window made here: a temporary
  // CWnd of FromHandle is not a CTreeCtrl and may not be used as one.
  template <class T>
  T* Wrap(HWND hwnd) {
    auto ctrl = std::make_unique<T>();
    EXPECT_TRUE(ctrl->Attach(hwnd));
    // The plain pointer is taken before the move empties ctrl. The fixture keeps the ownership, so
    // the pointer holds until the test ends and must not be deleted. T has to derive from CWnd to
    // fit into the list.
    T* raw = ctrl.get();
    wrappers.push_back(std::move(ctrl));
    return raw;
  }
  HWND Make(const char* cls, DWORD style, const RECT& r, int id = 100, const char* text = "") {
    HWND hwnd = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                nullptr, nullptr);
    EXPECT_TRUE(hwnd);
    // Whatever the control told while it was created is dropped, and so is anything still logged
    // from controls made earlier. Take an earlier log before making another control.
    parent.log.clear();
    return hwnd;
  }
  // The whole text travels with one key press, so a text of several characters reaches the control
  // in one piece. The cast keeps a lead byte of 0x80 or above from becoming a negative key code.
  static void Type(const char* text) {
    VeskSendKeyInput(static_cast<unsigned char>(text[0]), TRUE, text);
    VeskSendKeyInput(static_cast<unsigned char>(text[0]), FALSE, nullptr);
  }
  // The release carries no MK_LBUTTON because the button is no longer down at that point.
  static void Click(HWND hwnd, POINT pt) {
    VeskSendMouseInput(hwnd, WM_LBUTTONDOWN, pt.x, pt.y, MK_LBUTTON, 0);
    VeskSendMouseInput(hwnd, WM_LBUTTONUP, pt.x, pt.y, 0, 0);
  }
  static std::string Text(HWND hwnd) {
    char buffer[64] = "";
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
  }

  ParentWnd parent;
  std::vector<std::unique_ptr<CWnd>> wrappers;
};

TEST_F(ControlNotifyTest, EditTellsFocusEachRealChangeAndAFullField) {
  HWND edit = Make("EDIT", ES_AUTOHSCROLL | WS_BORDER, CRect(0, 0, 120, 20));
  HWND other = Make("EDIT", WS_BORDER, CRect(0, 30, 120, 50), 101);
  SetFocus(edit);
  Type("a");
  Type("b");
  // Each key gives one pair, EN_UPDATE before the new text is drawn and EN_CHANGE after it. The
  // focus is told once, ahead of both.
  EXPECT_EQ(parent.Take(), (Log{"EN_SETFOCUS", "EN_UPDATE", "EN_CHANGE", "EN_UPDATE", "EN_CHANGE"}));
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), TRUE);

  // A full field takes nothing more and tells only that it is full.
  SendMessageA(edit, EM_LIMITTEXT, 2, 0);
  // The field already holds "ab", which is the limit of two.
  Type("c");
  EXPECT_EQ(parent.Take(), (Log{"EN_MAXTEXT"}));
  EXPECT_EQ(Text(edit), "ab");

  // The program's text is a change too, but not the user's.
  SetWindowTextA(edit, "xyz");
  EXPECT_EQ(parent.Take(), (Log{"EN_UPDATE", "EN_CHANGE"}));
  // Setting the text clears the modify flag that the typing had set.
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), FALSE);
  EXPECT_EQ(Text(edit), "xyz");  // not limited

  // Typing over the limit keeps whole two-byte characters only.
  SetWindowTextA(edit, "a");
  SendMessageA(edit, EM_LIMITTEXT, 4, 0);
  // Setting the text leaves the caret at the start, so it is moved behind the "a" before typing.
  SendMessageA(edit, EM_SETSEL, 1, 1);
  parent.log.clear();
  Type("あい");
  // The limit of 4 leaves 3 bytes after "a". The first character takes 2 of them, and the 1 left
  // over can't hold half of the second, so the field ends at 3 bytes.
  EXPECT_EQ(Text(edit), "aあ");
  EXPECT_EQ(parent.Take(), (Log{"EN_MAXTEXT", "EN_UPDATE", "EN_CHANGE"}));

  SetFocus(other);
  Log log = parent.Take();
  ASSERT_FALSE(log.empty());
  // Just the first entry is checked: the field that loses the focus speaks before the one that
  // gains it.
  EXPECT_EQ(log.front(), "EN_KILLFOCUS");
}

TEST_F(ControlNotifyTest, ButtonClickIsToldOnceAfterTheCheckMoved) {
  HWND box = Make("BUTTON", BS_AUTOCHECKBOX, CRect(0, 0, 100, 20), 100, "box");
  Click(box, POINT{10, 10});
  EXPECT_EQ(parent.Take(), (Log{"BN_CLICKED"}));
  EXPECT_EQ(parent.checkAtClick, BST_CHECKED);
  // The program's check is not a click.
  SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_TRUE(parent.Take().empty());

  // Pressing and leaving the button before releasing is no click.
  HWND push = Make("BUTTON", BS_PUSHBUTTON, CRect(0, 30, 100, 50), 101, "push");
  VeskSendMouseInput(push, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON, 0);
  // The button is 100 wide, so x = 300 lies outside it. The release still goes to the button, as
  // it does for a window that has captured the mouse.
  VeskSendMouseInput(push, WM_LBUTTONUP, 300, 10, 0, 0);
  EXPECT_TRUE(parent.Take().empty());
  Click(push, POINT{10, 10});
  EXPECT_EQ(parent.Take(), (Log{"BN_CLICKED"}));

  // An owner-drawn button asks its parent to draw it.
  HWND owner = Make("BUTTON", BS_OWNERDRAW, CRect(0, 60, 100, 80), 102);
  InvalidateRect(owner, nullptr, TRUE);
  // InvalidateRect just marks the area; the painting, and with it WM_DRAWITEM, comes while the
  // messages are pumped.
  VeskPumpMessages();
  Log log = parent.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "WM_DRAWITEM"), log.end());
}

TEST_F(ControlNotifyTest, TreeTellsTheClickBeforeTheSelectionMoves) {
  HWND tree = Make(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 200, 200));
  CTreeCtrl* ctrl = Wrap<CTreeCtrl>(tree);
  HTREEITEM root = ctrl->InsertItem("root");
  HTREEITEM child = ctrl->InsertItem("child", root);
  HTREEITEM second = ctrl->InsertItem("second");
  parent.log.clear();

  ctrl->SelectItem(root);
  EXPECT_EQ(parent.Take(), (Log{"TVN_SELCHANGING", "TVN_SELCHANGED"}));
  EXPECT_EQ(parent.treeAction, static_cast<UINT>(TVC_UNKNOWN));
  ctrl->SelectItem(root);  // already the caret: nothing
  EXPECT_TRUE(parent.Take().empty());

  // The program's expansion is not announced (Windows tells only the user's).
  ctrl->Expand(root, TVE_EXPAND);
  EXPECT_TRUE(parent.Take().empty());
  EXPECT_TRUE(ctrl->GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);

  CRect label;
  // TRUE asks for the rectangle of the text alone, so its centre is sure to hit the label and not
  // the empty part of the row.
  ASSERT_TRUE(ctrl->GetItemRect(second, &label, TRUE));
  // The tree gets the focus beforehand and the log is emptied, so that NM_SETFOCUS doesn't mix
  // with the notifications of the click.
  SetFocus(tree);
  parent.log.clear();
  Click(tree, label.CenterPoint());
  EXPECT_EQ(parent.Take(), (Log{"NM_CLICK", "TVN_SELCHANGING", "TVN_SELCHANGED"}));
  // At NM_CLICK the caret is still on root, the item selected by the program above; at
  // TVN_SELCHANGED it is already on second.
  EXPECT_EQ(parent.caretAtClick, root);
  EXPECT_EQ(parent.caretAtChange, second);
  EXPECT_EQ(parent.treeAction, static_cast<UINT>(TVC_BYMOUSE));

  // Children go before their parent.
  ctrl->SelectItem(second);
  parent.log.clear();
  ctrl->DeleteItem(root);
  // One entry stands for child and one for root, which leaves second as the single item.
  EXPECT_EQ(parent.Take(), (Log{"TVN_DELETEITEM", "TVN_DELETEITEM"}));
  EXPECT_EQ(ctrl->GetCount(), 1u);
  (void)child;
}

TEST_F(ControlNotifyTest, TabAsksThenTellsOnAClickButNotOnTheProgramsChoice) {
  HWND tab = Make(WC_TABCONTROLA, 0, CRect(0, 0, 300, 100));
  CTabCtrl* ctrl = Wrap<CTabCtrl>(tab);
  ctrl->InsertItem(0, "one");
  ctrl->InsertItem(1, "two");
  // The first tab is made current so that the click on the second is a real change.
  ctrl->SetCurSel(0);
  parent.log.clear();
  CRect second;
  ASSERT_TRUE(ctrl->GetItemRect(1, &second));
  Click(tab, second.CenterPoint());
  EXPECT_EQ(parent.Take(), (Log{"TCN_SELCHANGING", "TCN_SELCHANGE"}));
  EXPECT_EQ(ctrl->GetCurSel(), 1);
  ctrl->SetCurSel(0);
  EXPECT_TRUE(parent.Take().empty());
}

TEST_F(ControlNotifyTest, TrackbarTellsStepsThenTheEndOfTracking) {
  HWND bar = Make(TRACKBAR_CLASSA, 0, CRect(0, 0, 200, 30));
  CSliderCtrl* ctrl = Wrap<CSliderCtrl>(bar);
  ctrl->SetRange(0, 10);
  ctrl->SetPos(5);
  EXPECT_TRUE(parent.Take().empty());
  SetFocus(bar);
  parent.log.clear();
  VeskSendKeyInput(VK_RIGHT, TRUE, nullptr);
  VeskSendKeyInput(VK_RIGHT, FALSE, nullptr);
  // The key going down gives the step from 5 to 6, and the key coming up gives TB_ENDTRACK.
  EXPECT_EQ(parent.Take(), (Log{"TB_" + std::to_string(TB_LINEDOWN), "TB_" + std::to_string(TB_ENDTRACK)}));
  EXPECT_EQ(ctrl->GetPos(), 6);

  // A reversed range is held as given; the position stays inside it.
  ctrl->SetRange(10, 0);
  EXPECT_EQ(ctrl->GetRangeMin(), 10);
  EXPECT_EQ(ctrl->GetRangeMax(), 0);
  ctrl->SetPos(40);
  // With the ends at 10 and 0, a position of 40 is held at the larger end, 10, although that end
  // was given as the minimum.
  EXPECT_EQ(ctrl->GetPos(), 10);
}

TEST_F(ControlNotifyTest, ListViewTellsInsertsStateChangesAndDeletions) {
  HWND list = Make(WC_LISTVIEWA, LVS_REPORT, CRect(0, 0, 300, 200));
  CListCtrl* ctrl = Wrap<CListCtrl>(list);
  ctrl->InsertColumn(0, "name", LVCFMT_LEFT, 100);
  ctrl->InsertItem(0, "a");
  ctrl->InsertItem(1, "b");
  EXPECT_EQ(parent.Take(), (Log{"LVN_INSERTITEM", "LVN_INSERTITEM"}));
  ctrl->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(parent.Take(), (Log{"LVN_ITEMCHANGING", "LVN_ITEMCHANGED"}));
  ctrl->DeleteAllItems();
  Log log = parent.Take();
  ASSERT_FALSE(log.empty());
  // The announcement for the whole list must come first; what follows it is left open.
  EXPECT_EQ(log.front(), "LVN_DELETEALLITEMS");
  EXPECT_EQ(ctrl->GetItemCount(), 0);
}

// The in-place label editor of both views: it starts with the whole label
// selected and the keyboard; Enter ends it with the text, which the view keeps
// when the parent agrees; Escape ends it without a text.
TEST_F(ControlNotifyTest, LabelEditorsEndWithTheTextOnEnterAndWithoutOnEscape) {
  HWND list = Make(WC_LISTVIEWA, LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 120), 100);
  CListCtrl* listCtrl = Wrap<CListCtrl>(list);
  listCtrl->InsertColumn(0, "name", LVCFMT_LEFT, 100);
  listCtrl->InsertItem(0, "before");
  HWND tree = Make(WC_TREEVIEWA, TVS_EDITLABELS, CRect(0, 130, 300, 290), 101);
  CTreeCtrl* treeCtrl = Wrap<CTreeCtrl>(tree);
  HTREEITEM item = treeCtrl->InsertItem("before");

  // Lets one loop run the same steps on both views: begin and end are the names expected in the
  // log, edit starts the editing and returns the editor's window, and label reads what the view
  // holds at that moment.
  struct View {
    const char* begin;
    const char* end;
    std::function<HWND()> edit;
    std::function<std::string()> label;
  };
  const View views[] = {
      {"LVN_BEGINLABELEDIT", "LVN_ENDLABELEDIT",
       [&] { return reinterpret_cast<HWND>(::SendMessageA(list, LVM_EDITLABELA, 0, 0)); },
       [&] {
         char text[64] = "";
         listCtrl->GetItemText(0, 0, text, sizeof text);
         return std::string(text);
       }},
      {"TVN_BEGINLABELEDIT", "TVN_ENDLABELEDIT",
       [&] { return reinterpret_cast<HWND>(::SendMessageA(tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item))); },
       [&] {
         char text[64] = "";
         treeCtrl->GetItemText(item, text, sizeof text);
         return std::string(text);
       }},
  };
  for (const View& view : views) {
    SCOPED_TRACE(view.begin);
    parent.log.clear();
    HWND edit = view.edit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Text(edit), view.label());
    DWORD start = 0, end = 0;
    ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    // The selection runs from 0 to the length of the label, which is 6 for "before".
    EXPECT_EQ(end, view.label().size());

    SetWindowTextA(edit, "after");
    ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(parent.endLabel, "after");
    EXPECT_EQ(view.label(), "after");
    Log log = parent.Take();
    // The names are searched for instead of comparing the whole log, since the focus moving to the
    // editor and back may add entries of its own.
    EXPECT_NE(std::find(log.begin(), log.end(), view.begin), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), view.end), log.end());

    // The second editing starts from "after", so "dropped" must leave no trace in the view once
    // Escape ends it.
    edit = view.edit();
    ASSERT_TRUE(edit);
    SetWindowTextA(edit, "dropped");
    ::SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(parent.endLabel, "(cancelled)");
    EXPECT_EQ(view.label(), "after");
  }
}

// EditLabel and GetEditControl hand the editor out as a CEdit: an object of
// that class (not a plain temporary window cast to it), the same one each
// time, whose members work on the editor.
TEST_F(ControlNotifyTest, LabelEditorsComeBackAsEdits) {
  CListCtrl* list = Wrap<CListCtrl>(Make(WC_LISTVIEWA, LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 120), 100));
  list->InsertColumn(0, "name", LVCFMT_LEFT, 100);
  list->InsertItem(0, "before");
  CTreeCtrl* tree = Wrap<CTreeCtrl>(Make(WC_TREEVIEWA, TVS_EDITLABELS, CRect(0, 130, 300, 290), 101));
  HTREEITEM item = tree->InsertItem("before");
  struct View {
    const char* name;
    std::function<CEdit*()> begin;
    std::function<CEdit*()> current;
  };
  const View views[] = {
      {"list", [&] { return list->EditLabel(0); }, [&] { return list->GetEditControl(); }},
      {"tree", [&] { return tree->EditLabel(item); }, [&] { return tree->GetEditControl(); }},
  };
  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    CEdit* edit = view.begin();
    ASSERT_NE(edit, nullptr);
    // The pointer is first turned into a CWnd so that the cast back checks the object's real class
    // at run time. A dynamic_cast from CEdit to CEdit would check nothing.
    EXPECT_NE(dynamic_cast<CEdit*>(static_cast<CWnd*>(edit)), nullptr);
    EXPECT_EQ(view.current(), edit);
    edit->SetSel(1, 3);
    int start = 0, end = 0;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    // The window handle is kept before Escape, because the CEdit object may not be used once the
    // editor has ended.
    const HWND hwnd = edit->GetSafeHwnd();
    ::SendMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

}  // namespace
