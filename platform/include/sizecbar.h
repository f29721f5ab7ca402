// A resizable docking control bar (in the manner of the well-known
// CSizingControlBar): docks left, right, top or bottom, is resized by
// dragging its inner edge, draws a gripper and its title. Floating is not
// offered.
#pragma once

#include "afxext.h"

#define SCBS_EDGELEFT 0x00000001
#define SCBS_EDGERIGHT 0x00000002
#define SCBS_EDGETOP 0x00000004
#define SCBS_EDGEBOTTOM 0x00000008
#define SCBS_EDGEALL 0x0000000F
#define SCBS_SHOWEDGES 0x00000010
#define SCBS_GRIPPER 0x00000020

class VESK_PLATFORM_API CSizingControlBar : public CControlBar {
  DECLARE_DYNAMIC(CSizingControlBar)
 public:
  CSizingControlBar();
  ~CSizingControlBar() override;

  // `title` is shown in the gripper; `defaultSize` is the docked size
  // (width when docked left or right, height top or bottom).
  using CWnd::Create;
  virtual BOOL Create(LPCSTR title, CWnd* parent, CSize defaultSize, BOOL hasGripper, UINT id,
                      DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP);
  BOOL Create(LPCSTR title, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP) {
    return Create(title, parent, CSize(200, 100), TRUE, id, style);
  }
  // The docked extent across the frame's side.
  int GetDockedExtent() const;
  void SetDockedExtent(int extent);
  BOOL IsHorzDocked() const;

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // The gripper strip (title) and the dragged edge lie outside the client
  // area, so the bar's children fill the whole client rectangle.
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

  int m_cxEdge = 5;
  int m_cyGripper = 16;

 protected:
  // Places the title strip and the edge handle over the non-client area.
  void PlaceDecorations();
  CSize m_szHorz{200, 100};
  CSize m_szVert{200, 100};
  BOOL m_bHasGripper = TRUE;
  DWORD m_dwLaidOutSide = 0;
  struct Decorations;
  Decorations* m_pDecorations = NULL;
};

// The name MFC programs derive their docking windows from.
typedef CSizingControlBar baseCMyBar;
