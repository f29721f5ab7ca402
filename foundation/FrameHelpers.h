// Small helpers of the frames and their docked panes.
#pragma once

#include "afxcmn.h"
#include "afxext.h"

// SetCheck with 1 for a non-zero flag, else 0.
void CmdUISetCheck(CCmdUI* pCmdUI, int iFlag);
// 0 for a WM_KEYDOWN of Enter or Escape, else 1. Dialogs and panels call it
// first in PreTranslateMessage and return 0 at once on 0, so these keys
// reach the focused control instead of the dialog's default and cancel
// handling.
BOOL FilterDialogKeys(CWnd* pDialog, const MSG* pMsg);
// Which side the bar is docked to; a bar docked to neither is floating.
BOOL IsDockedTopBottom(const CControlBar* pBar);
BOOL IsDockedLeftRight(const CControlBar* pBar);
BOOL IsFloatingBar(const CControlBar* pBar);
// Shows or hides the bar (iShow 1 shows) through its frame, at once; 0 when
// the bar has no frame.
BOOL ShowControlBarCmd(CControlBar* pBar, int iShow);
// 1 when the window has the WS_VISIBLE style.
BOOL IsWindowVisibleStyle(const CWnd* pWnd);
