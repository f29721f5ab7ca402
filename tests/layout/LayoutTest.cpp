// The program's window layout as a user meets it on a 1400 x 900 screen
// (this suite's own screen): the frame, the panes, the views and their
// camera controllers, the labels of the panels, and the frame's size and
// place kept across starts in the profile.
#include "../app/ProgramTestSupport.h"
#include "DGVertexList.h"
#include "MatrixControllerDll.h"
#include "DGComVerEffect.h"
#include "WNDComPanels.h"
#include "WNDModePanel.h"
#include "commctrl.h"

namespace {

CRect WindowRect(HWND hwnd) {
  CRect r;
  ::GetWindowRect(hwnd, &r);
  return r;
}
CRect WindowRect(const CWnd* wnd) { return WindowRect(wnd->m_hWnd); }

// Width the window's text takes in the window's font (a dialog's control
// that does not tell its font has the one its dialog gave it).
int TextWidth(HWND hwnd) {
  char text[256] = {};
  ::GetWindowTextA(hwnd, text, sizeof(text));
  auto font = reinterpret_cast<HGDIOBJ>(::SendMessageA(hwnd, WM_GETFONT, 0, 0));
  if (!font) font = reinterpret_cast<HGDIOBJ>(::SendMessageA(::GetParent(hwnd), WM_GETFONT, 0, 0));
  HDC dc = ::GetDC(hwnd);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return extent.cx;
}

}  // namespace

class LayoutTest : public ProgramTest {
 protected:
  std::vector<CVeskView*> Views() {
    std::vector<CVeskView*> views;
    CVeskDoc* doc = ActiveDoc();
    if (!doc) return views;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;)
      if (auto* v = dynamic_cast<CVeskView*>(doc->GetNextView(pos))) views.push_back(v);
    return views;
  }

  // The four views have one size, give or take the splitter bar the last
  // row and column lose; with fit, each view's controller strip shows every
  // control inside the view.
  void ExpectFourEqualViews(bool fit) {
    std::vector<CVeskView*> views = Views();
    ASSERT_EQ(views.size(), 4u);
    CRect first;
    views[0]->GetClientRect(&first);
    for (CVeskView* v : views) {
      CRect r;
      v->GetClientRect(&r);
      EXPECT_NEAR(r.Width(), first.Width(), 7);
      EXPECT_NEAR(r.Height(), first.Height(), 7);
      if (!fit) continue;
      HWND strip = v->m_pMatrixCon->GetConWnd();
      ASSERT_NE(strip, nullptr);
      const CRect inView = WindowRect(v);
      for (int id : {21002, 21003, 21004, 21008, 21013, 21015, 21016, 21017}) {
        SCOPED_TRACE(id);
        HWND control = ::GetDlgItem(strip, id);
        ASSERT_NE(control, nullptr);
        CRect c = WindowRect(control);
        if (!::IsWindowVisible(control)) continue;  // the rotation pane outside perspective
        EXPECT_GE(c.left, inView.left);
        EXPECT_LE(c.right, inView.right);
        EXPECT_GE(c.Width(), 12);
      }
    }
  }
};

TEST_F(LayoutTest, AtFirstStartTheFrameFillsTheScreenWithEveryPaneInReach) {
  ASSERT_TRUE(Start({Sample()}));
  CMainFrame* frame = Main();
  EXPECT_EQ(WindowRect(frame), CRect(0, 0, 1400, 900));

  // The mode panel floats inside the frame, below the menu and the bars
  // (the client area begins below them).
  CRect panel = WindowRect(frame->m_pWNDModePanel);
  CRect client = WindowRect(frame->m_hWndMDIClient);
  EXPECT_GE(panel.top, client.top);
  EXPECT_LE(panel.bottom, WindowRect(frame).bottom);
  EXPECT_GE(panel.left, WindowRect(frame).left);
  // ...and leaves the list pages' buttons free: 追加 of the mesh page is
  // the only way to import.
  CCTDockViewModeTab& pages = frame->m_pDockListView->m_Tab;
  pages.SetCurSel(CCTDockViewModeTab::TAB_MESH);
  pages.ShowCtrles();
  CRect add = WindowRect(pages.m_btMeshAdd);
  ASSERT_FALSE(add.IsRectEmpty());
  CRect overlap;
  EXPECT_FALSE(overlap.IntersectRect(&panel, &add)) << "the mode panel covers 追加";

  // Every tab of the information pane is in sight: no tab needs the
  // scroll arrows.
  CTabCtrl& tab = frame->m_pDockListView->m_Tab;
  CRect tabClient;
  tab.GetClientRect(&tabClient);
  ASSERT_EQ(tab.SendMessage(TCM_GETITEMCOUNT), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    RECT item{};
    ASSERT_TRUE(tab.SendMessage(TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)));
    EXPECT_GE(item.left, 0);
    EXPECT_LE(item.right, tabClient.right);
  }

  ExpectFourEqualViews(true);
}

TEST_F(LayoutTest, TheViewsStayEqualWhenTheFrameIsResizedOrMaximised) {
  ASSERT_TRUE(Start({Sample()}));
  CMainFrame* frame = Main();
  frame->MoveWindow(20, 10, 1000, 700);
  VeskPumpMessages();
  ExpectFourEqualViews(true);
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  VeskPumpMessages();
  ExpectFourEqualViews(true);
  frame->ShowWindow(SW_RESTORE);
  frame->MoveWindow(0, 0, 1300, 880);
  VeskPumpMessages();
  ExpectFourEqualViews(true);
}

// A small main window: each view's buttons (the option gear, the
// controller's panes and presets) share its top strip without covering one
// another, and a click on a preset reaches it; the mode panel goes along
// when the frame moves and stays inside it when it shrinks.
TEST_F(LayoutTest, ASmallMainWindowKeepsEveryViewButtonFreeAndTheModePanelInside) {
  ASSERT_TRUE(Start({Sample()}));
  CMainFrame* frame = Main();
  frame->MoveWindow(100, 60, 1200, 800);
  VeskPumpMessages();
  CRect panel = WindowRect(frame->m_pWNDModePanel);
  frame->MoveWindow(300, 200, 1200, 800);
  VeskPumpMessages();
  panel.OffsetRect(200, 140);
  EXPECT_EQ(WindowRect(frame->m_pWNDModePanel), panel) << "the mode panel stays behind";
  frame->MoveWindow(300, 200, 880, 590);
  VeskPumpMessages();
  CRect client;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  panel = WindowRect(frame->m_pWNDModePanel);
  CRect inside;
  inside.IntersectRect(&client, &panel);
  EXPECT_EQ(inside, panel) << "the mode panel leaves the frame";

  for (CVeskView* view : Views()) {
    HWND strip = view->m_pMatrixCon->GetConWnd();
    ASSERT_NE(strip, nullptr);
    std::vector<std::pair<int, CRect>> buttons{{0, WindowRect(::GetWindow(view->m_hWnd, GW_CHILD))}};
    for (int id : {21002, 21003, 21004, 21008, 21013, 21015, 21016, 21017})
      if (::IsWindowVisible(::GetDlgItem(strip, id))) buttons.emplace_back(id, WindowRect(::GetDlgItem(strip, id)));
    const CRect inView = WindowRect(view);
    for (size_t a = 0; a < buttons.size(); ++a) {
      EXPECT_GE(buttons[a].second.left, inView.left) << buttons[a].first;
      EXPECT_LE(buttons[a].second.right, inView.right) << buttons[a].first;
      for (size_t b = a + 1; b < buttons.size(); ++b) {
        CRect overlap;
        EXPECT_FALSE(overlap.IntersectRect(&buttons[a].second, &buttons[b].second))
            << buttons[a].first << " covers " << buttons[b].first;
      }
    }
  }
  // L (the left preset) of the first view, clicked.
  CVeskView* view = Views().front();
  HWND left = ::GetDlgItem(view->m_pMatrixCon->GetConWnd(), 21015);
  CRect r;
  ::GetClientRect(left, &r);
  VeskSendDeviceMouseInput(left, WM_LBUTTONDOWN, r.Width() / 2, r.Height() / 2, MK_LBUTTON);
  VeskSendDeviceMouseInput(left, WM_LBUTTONUP, r.Width() / 2, r.Height() / 2, 0);
  VeskPumpMessages();
  MATRIX_CONTROLLER_STATE state;
  view->m_pMatrixCon->GetState(state);
  EXPECT_EQ(state.GetViewMode(), 3);  // left
}

// Where the frame puts the mode panel: on a full screen over the lower part
// of the information pane's tree, between its tabs and its buttons, leaving
// the tree more rows than it covers; in a frame made small (880 x 590), where
// that pane is too short for it, over the lower left corner of the views,
// so it covers no pane: not the tree and lists of the information pane, the
// time table (キー追加, the joint names) or the edit pane. A panel the user
// moved stays where it was put, only kept inside the frame.
TEST_F(LayoutTest, ASmallFramePlacesTheModePanelWhereItCoversNoCommand) {
  ASSERT_TRUE(Start({Sample()}));
  CMainFrame* frame = Main();
  CRect panel = WindowRect(frame->m_pWNDModePanel);
  CRect info = WindowRect(frame->m_pDockListView);
  CRect overlap;
  overlap.IntersectRect(&panel, &info);
  EXPECT_EQ(overlap, panel) << "on a full screen the mode panel leaves the information pane";
  const int tabs = WindowRect(frame->m_pDockListView->m_Tab).top + 30;
  EXPECT_GE(panel.top, tabs) << "it covers the pages' tabs";
  EXPECT_LE(panel.bottom, info.bottom - CCTDockViewModeTab::kButtonStrip) << "it covers the pages' buttons";
  EXPECT_GE(panel.top - tabs, panel.Height()) << "it covers more of the tree than it leaves";

  frame->MoveWindow(300, 200, 880, 590);
  VeskPumpMessages();
  panel = WindowRect(frame->m_pWNDModePanel);
  info = WindowRect(frame->m_pDockListView);
  const CRect keys = WindowRect(frame->m_pDockTimeTableView), edit = WindowRect(frame->m_pDockEditView);
  EXPECT_FALSE(overlap.IntersectRect(&panel, &keys)) << "the mode panel covers the time table";
  EXPECT_FALSE(overlap.IntersectRect(&panel, &edit)) << "the mode panel covers the edit pane";
  EXPECT_FALSE(overlap.IntersectRect(&panel, &info)) << "the mode panel covers the information pane";
  const CRect views = WindowRect(frame->m_hWndMDIClient);
  overlap.IntersectRect(&panel, &views);
  EXPECT_EQ(overlap, panel) << "the mode panel leaves the views";

  // Moved by the user: a new size only keeps it inside.
  frame->m_pWNDModePanel->SetWindowPos(nullptr, 700, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  frame->MoveWindow(300, 200, 900, 600);
  VeskPumpMessages();
  EXPECT_EQ(WindowRect(frame->m_pWNDModePanel).TopLeft(), CPoint(700, 300));
}

// Where the information pane's list keeps in sight exactly twice what the
// panel covers (its height and its margin), the frame puts the panel over
// the pane; one pixel less and it goes over the lower left corner of the
// views; one more and it stays over the pane. The frame is resized as a
// user does it, with the panel where the frame last put it.
TEST_F(LayoutTest, TheModePanelLeavesTheInformationPaneOnePixelBelowTheListItNeeds) {
  ASSERT_TRUE(Start({Sample()}));
  CMainFrame* frame = Main();
  const int panelHeight = WindowRect(frame->m_pWNDModePanel).Height();
  const int needed = 2 * (panelHeight + 8);
  // The pages' list: from below their tabs to the margin above their buttons.
  auto list = [&] {
    const CRect info = WindowRect(frame->m_pDockListView);
    return info.bottom - CCTDockViewModeTab::kButtonStrip - 8 - (WindowRect(frame->m_pDockListView->m_Tab).top + 30);
  };
  // The frame's height that leaves the list the given height.
  auto resizeForList = [&](int want) {
    int height = 700;
    for (int tries = 0; tries < 8; ++tries) {
      frame->MoveWindow(200, 0, 1000, height);
      VeskPumpMessages();
      if (list() == want) return true;
      height += want - list();
    }
    return false;
  };
  for (int delta : {0, -1, 1}) {
    SCOPED_TRACE(delta);
    ASSERT_TRUE(resizeForList(needed + delta)) << "no frame height leaves the list " << needed + delta;
    const CRect panel = WindowRect(frame->m_pWNDModePanel);
    const CRect info = WindowRect(frame->m_pDockListView), views = WindowRect(frame->m_hWndMDIClient);
    CRect overlap;
    if (delta >= 0) {
      overlap.IntersectRect(&panel, &info);
      EXPECT_EQ(overlap, panel) << "the panel leaves the information pane";
      EXPECT_GE(panel.top, WindowRect(frame->m_pDockListView->m_Tab).top + 30) << "it covers the pages' tabs";
      EXPECT_LE(panel.bottom, info.bottom - CCTDockViewModeTab::kButtonStrip) << "it covers the pages' buttons";
    } else {
      EXPECT_FALSE(overlap.IntersectRect(&panel, &info)) << "the panel covers the information pane";
      overlap.IntersectRect(&panel, &views);
      EXPECT_EQ(overlap, panel) << "the panel leaves the views";
      EXPECT_LT(panel.left - views.left, views.Width() / 4) << "not at the views' left";
      EXPECT_LT(views.bottom - panel.bottom, panel.Height()) << "not at the views' bottom";
    }
  }
}

TEST_F(LayoutTest, LabelsOfTheBindPanelAndTheVertexListFitTheirText) {
  ASSERT_TRUE(Start({Sample()}));
  CDGVertexList* list = Main()->m_pDockEditView->m_pJointBind->m_pVertexList;
  for (CButton* button : {&list->m_btAssign, &list->m_btPickUp, &list->m_btSelCancel}) {
    char text[64] = {};
    button->GetWindowText(text, sizeof(text));
    SCOPED_TRACE(text);
    CRect r;
    button->GetClientRect(&r);
    // The button's edges and focus frame take 4 pixels on each side.
    EXPECT_LE(TextWidth(button->m_hWnd) + 8, r.Width());
  }
  // Side by side, not over each other.
  EXPECT_LE(WindowRect(&list->m_btAssign).right, WindowRect(&list->m_btPickUp).left);
  EXPECT_LE(WindowRect(&list->m_btPickUp).right, WindowRect(&list->m_btSelCancel).left);
  EXPECT_LE(WindowRect(&list->m_btSelCancel).right, WindowRect(list).right);
  // The vertex ID column holds a four-digit ID and its margins.
  CListCtrl& ids = list->m_List;
  HDC dc = ::GetDC(ids.m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(ids.SendMessage(WM_GETFONT)));
  SIZE digits{};
  ::GetTextExtentPoint32A(dc, "8888", 4, &digits);
  ::SelectObject(dc, old);
  ::ReleaseDC(ids.m_hWnd, dc);
  EXPECT_LE(digits.cx + 12, ids.GetColumnWidth(1));
}

// The mode panel's check box of the bind command shows its whole text beside
// its box; the value fields of the joint effect dialogs (ボーンの関節,
// スキンの範囲) lie whole inside their dialog and their frame, with room for
// their longest value.
TEST_F(LayoutTest, TheBindCheckBoxAndTheEffectValueFieldsShowTheirWholeText) {
  ASSERT_TRUE(Start({Sample()}));
  CButton& check = Main()->m_pWNDModePanel->m_wndOptionBind.m_chAllMeshHide;
  CRect box;
  check.GetClientRect(&box);
  // The box and the gap after it take 16 pixels, the focus frame 2 more.
  EXPECT_LE(TextWidth(check.m_hWnd) + 18, box.Width()) << "the check box cuts its text";
  CRect panel;
  Main()->m_pWNDModePanel->GetClientRect(&panel);
  Main()->m_pWNDModePanel->ClientToScreen(&panel);
  CRect inside;
  const CRect checkRect = WindowRect(&check);
  inside.IntersectRect(&panel, &checkRect);
  EXPECT_EQ(inside, checkRect) << "the check box leaves the mode panel";

  CWND_COM_Joint_VerEffect_Sub* sub = Main()->m_pDockEditView->m_pJointVerEffect->m_pSub;
  for (CDG_COM_Joint_VerEffect_Base* effect : sub->m_pEffect) {
    CRect dialog;
    effect->GetClientRect(&dialog);
    effect->ClientToScreen(&dialog);
    const CRect field = WindowRect(&effect->m_edRange);
    inside.IntersectRect(&dialog, &field);
    EXPECT_EQ(inside, field) << "the value field leaves its dialog";
    HDC dc = ::GetDC(effect->m_edRange.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(effect->m_edRange.SendMessage(WM_GETFONT)));
    SIZE value{};
    ::GetTextExtentPoint32A(dc, "10.00000", 8, &value);  // the longest value, 10
    ::SelectObject(dc, old);
    ::ReleaseDC(effect->m_edRange.m_hWnd, dc);
    CRect client;
    effect->m_edRange.GetClientRect(&client);
    // Inside the edge, a margin of a pixel on each side.
    EXPECT_LE(value.cx + 2, client.Width()) << "the value field cuts its value";
  }
}

TEST_F(LayoutTest, TheNextStartRestoresTheFramesSizeAndPlace) {
  ASSERT_TRUE(Start());
  Main()->MoveWindow(100, 80, 1000, 700);
  VeskPumpMessages();
  theApp.ResetForNextStart();
  VeskPumpMessages();
  ASSERT_TRUE(Start());
  EXPECT_EQ(WindowRect(Main()), CRect(100, 80, 1100, 780));
  EXPECT_FALSE(Main()->GetStyle() & WS_MAXIMIZE);

  // Left maximised: maximised again, with the size it had before.
  Main()->ShowWindow(SW_SHOWMAXIMIZED);
  VeskPumpMessages();
  theApp.ResetForNextStart();
  VeskPumpMessages();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Main()->GetStyle() & WS_MAXIMIZE);
  Main()->ShowWindow(SW_RESTORE);
  VeskPumpMessages();
  EXPECT_EQ(WindowRect(Main()), CRect(100, 80, 1100, 780));

  // A place off this screen (a profile from a larger one) is not taken.
  theApp.ResetForNextStart();
  theApp.WriteProfileString("Settings", "WindowPlacement", "1,3000,2000,4000,2600");
  ASSERT_TRUE(Start());
  EXPECT_EQ(WindowRect(Main()), CRect(0, 0, 1400, 900));
}
