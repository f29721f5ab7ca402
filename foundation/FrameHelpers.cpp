/*
 * Tells where a control bar is docked, shows or hides it through its frame, and adds small key and
 * window tests. The three docking tests share DockSideOf, whose single answer means that a bar
 * counts as top/bottom, left/right or floating, and not as two of these at once.
 */
#include "FrameHelpers.h"

namespace {

constexpr UINT kKeyEnter = 13;
constexpr UINT kKeyEscape = 27;

enum DockSide { DOCK_NONE, DOCK_TOP_BOTTOM, DOCK_LEFT_RIGHT };

// The side from the dock bar the bar sits in (the frame's dock bars have
// fixed ids); a bar that the frame places itself tells its own side.
DockSide DockSideOf(const CControlBar* pBar) {
  HWND hParent = ::GetParent(pBar->GetSafeHwnd());
  if (hParent == NULL) return DOCK_NONE;
  switch (::GetDlgCtrlID(hParent)) {
    case AFX_IDW_DOCKBAR_TOP:
    case AFX_IDW_DOCKBAR_BOTTOM: return DOCK_TOP_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT:
    case AFX_IDW_DOCKBAR_RIGHT: return DOCK_LEFT_RIGHT;
    default: break;
  }
  const CFrameWnd* pSite = pBar->GetDockingFrame();
  // The bar's own side counts only while its docking frame is also its direct parent; inside
  // another window it is floating.
  if (pSite == nullptr || pSite->GetSafeHwnd() != hParent) return DOCK_NONE;
  switch (pBar->GetDockSide()) {
    case CBRS_ALIGN_TOP:
    case CBRS_ALIGN_BOTTOM: return DOCK_TOP_BOTTOM;
    case CBRS_ALIGN_LEFT:
    case CBRS_ALIGN_RIGHT: return DOCK_LEFT_RIGHT;
    default: return DOCK_NONE;
  }
}

CFrameWnd* ParentFrameOf(const CWnd* pWnd) {
  for (HWND h = ::GetParent(pWnd->GetSafeHwnd()); h != NULL; h = ::GetParent(h)) {
    // FromHandlePermanent gives only objects that already exist and makes no temporary wrapper, so
    // a parent without one is passed over and the climb goes on.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h))) return pFrame;
  }
  return nullptr;
}

}  // namespace

void CmdUISetCheck(CCmdUI* pCmdUI, int iFlag) { pCmdUI->SetCheck(iFlag != 0 ? 1 : 0); }

BOOL FilterDialogKeys(CWnd*, const MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == kKeyEnter || pMsg->wParam == kKeyEscape)) return 0;
  return 1;
}

BOOL IsDockedTopBottom(const CControlBar* pBar) { return DockSideOf(pBar) == DOCK_TOP_BOTTOM; }
BOOL IsDockedLeftRight(const CControlBar* pBar) { return DockSideOf(pBar) == DOCK_LEFT_RIGHT; }
BOOL IsFloatingBar(const CControlBar* pBar) { return DockSideOf(pBar) == DOCK_NONE; }

BOOL ShowControlBarCmd(CControlBar* pBar, int iShow) {
  CFrameWnd* pFrame = ParentFrameOf(pBar);
  if (pFrame == nullptr) return 0;
  pFrame->ShowControlBar(pBar, iShow == 1, FALSE);
  return 1;
}

BOOL IsWindowVisibleStyle(const CWnd* pWnd) { return (pWnd->GetStyle() & WS_VISIBLE) != 0; }
