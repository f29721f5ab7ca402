// The main frame's size and place across starts, and where the floating
// mode panel first appears.
#include <algorithm>
#include <cstdio>

#include "DockListView.h"
#include "MainFrame.h"
#include "WNDModePanel.h"
#include "afx_app.h"

namespace {

constexpr char kSection[] = "Settings";
constexpr char kEntry[] = "WindowPlacement";
// At least this much of a restored frame must lie on the screen, so that a
// profile from a larger screen cannot put the window out of reach.
constexpr int kMinOnScreen = 120;
// The information pane's page tabs, from the top of its tab control.
constexpr int kPageTabs = 30;

}  // namespace

int CMainFrame::RestorePlacement(int showCmd) {
  AddRunState("CMainFrame::RestorePlacement");
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT rect = screen;
  int maximized = 0;
  const std::string saved = AfxGetApp()->GetProfileString(kSection, kEntry, "");
  RECT read{};
  int state = 0;
  if (std::sscanf(saved.c_str(), "%d,%d,%d,%d,%d", &state, &read.left, &read.top, &read.right, &read.bottom) ==
      5) {
    RECT visible;
    const bool sized = read.right - read.left >= GetSystemMetrics(SM_CXMINTRACK) &&
                       read.bottom - read.top >= GetSystemMetrics(SM_CYMINTRACK);
    if (sized && IntersectRect(&visible, &read, &screen) && visible.right - visible.left >= kMinOnScreen &&
        visible.bottom - visible.top >= GetSystemMetrics(SM_CYCAPTION)) {
      rect = read;
      maximized = state == SW_SHOWMAXIMIZED;
    }
  }
  MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
  const bool ordinary = showCmd == SW_SHOWNORMAL || showCmd == SW_SHOW || showCmd == SW_SHOWDEFAULT;
  return maximized && ordinary ? SW_SHOWMAXIMIZED : showCmd;
}

void CMainFrame::OnWindowPosChanged(WINDOWPOS* pos) {
  CMDIFrameWnd::OnWindowPosChanged(pos);
  if (!(GetStyle() & WS_MAXIMIZE)) ::GetWindowRect(m_hWnd, &m_rectNormal);
  KeepModePanelInside();
}

// The panel is a window of its own on the screen: left alone it would stay
// behind when the frame moves, and outside it when the frame shrinks.
void CMainFrame::KeepModePanelInside() {
  if (!m_bIsCreatePanes || !::IsWindow(m_pWNDModePanel->m_hWnd) || (GetStyle() & WS_MINIMIZE)) return;
  CRect frame;
  GetWindowRect(&frame);
  CRect panel;
  m_pWNDModePanel->GetWindowRect(&panel);
  const CRect last(m_rectPanelFrame);
  m_rectPanelFrame = frame;
  // Where the frame put the panel itself, a new size puts it anew: kept
  // inside by pushing alone, a shrunk frame would get it over the time
  // table's commands.
  const bool placed = m_bPanelPlaced && panel.left == m_ptPanelPlaced.x && panel.top == m_ptPanelPlaced.y;
  if (placed && !last.IsRectEmpty() && last.Size() != frame.Size()) {
    PlaceModePanel();
    return;
  }
  if (!last.IsRectEmpty()) panel.OffsetRect(frame.left - last.left, frame.top - last.top);
  CRect area;
  GetClientRect(&area);
  ClientToScreen(&area);
  // The right and bottom edges first, so a panel larger than the area keeps
  // its caption in reach at the top left.
  if (panel.right > area.right) panel.OffsetRect(area.right - panel.right, 0);
  if (panel.bottom > area.bottom) panel.OffsetRect(0, area.bottom - panel.bottom);
  if (panel.left < area.left) panel.OffsetRect(area.left - panel.left, 0);
  if (panel.top < area.top) panel.OffsetRect(0, area.top - panel.top);
  CRect now;
  m_pWNDModePanel->GetWindowRect(&now);
  if (panel.TopLeft() != now.TopLeft())
    m_pWNDModePanel->SetWindowPos(nullptr, panel.left, panel.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Moved along with the frame, the panel is still where the frame put it.
  if (placed) m_ptPanelPlaced = panel.TopLeft();
}

void CMainFrame::SavePlacement() {
  AddRunState("CMainFrame::SavePlacement");
  const RECT& r = m_rectNormal;
  if (!::IsWindow(m_hWnd) || r.right <= r.left || r.bottom <= r.top) return;
  const int state = (GetStyle() & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  char text[96];
  std::snprintf(text, sizeof(text), "%d,%d,%d,%d,%d", state, r.left, r.top, r.right, r.bottom);
  AfxGetApp()->WriteProfileString(kSection, kEntry, text);
}

void CMainFrame::PlaceModePanel() {
  AddRunState("CMainFrame::PlaceModePanel");
  if (!m_bIsCreatePanes || !::IsWindow(m_pWNDModePanel->m_hWnd)) return;
  CRect panel;
  m_pWNDModePanel->GetWindowRect(&panel);
  // The joint tree rarely fills the information pane: its lower part is
  // where the panel hides the least, kept above the list pages' button
  // strip (the mesh page's 追加 is the only way to import), as long as the
  // pages keep at least as much of their list in sight as the panel covers.
  // In a pane too short for that (a small frame), the panel goes to the
  // lower left corner of the views, whose picture the camera can move; it
  // goes there too without the pane.
  CRect area;
  CRect views;
  CWnd::FromHandle(m_hWndMDIClient)->GetWindowRect(&views);
  bool inPane = false;
  if (m_pDockListView->GetStyle() & WS_VISIBLE) {
    m_pDockListView->GetWindowRect(&area);
    area.bottom -= CCTDockViewModeTab::kButtonStrip + 8;
    CRect pages;
    m_pDockListView->m_Tab.GetWindowRect(&pages);
    const int list = area.bottom - (pages.top + kPageTabs);
    inPane = list >= 2 * (panel.Height() + 8);
  }
  int x, y;
  if (inPane) {
    x = area.left + std::max(0, (area.Width() - panel.Width()) / 2);
    y = std::max(area.top, area.bottom - panel.Height() - 8);
  } else {
    x = views.left + 8;
    y = std::max(views.top, views.bottom - panel.Height() - 8);
  }
  m_pWNDModePanel->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect placed;
  m_pWNDModePanel->GetWindowRect(&placed);
  m_ptPanelPlaced = placed.TopLeft();
  m_bPanelPlaced = TRUE;
  GetWindowRect(&m_rectPanelFrame);
}
