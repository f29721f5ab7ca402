// MFC's extension classes: control bars (toolbar, status bar) docked in a
// frame, and the static splitter window.
#pragma once

#include <string>
#include <vector>

#include "afx_doc.h"

// Control-bar styles (the bar style, not the window style).
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Toolbar control styles.
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_ALTDRAG 0x0400
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_TRANSPARENT 0x8000

// Toolbar button styles (MFC's TBBS_*).
#define TBBS_BUTTON 0x0000
#define TBBS_SEPARATOR 0x0001
#define TBBS_CHECKBOX 0x0002
#define TBBS_GROUP 0x0004
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_CHECKED 0x0100
#define TBBS_PRESSED 0x0200
#define TBBS_DISABLED 0x0400
#define TBBS_INDETERMINATE 0x0800
#define TBBS_HIDDEN 0x1000

// Status-bar pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

// The base of docked bars: a child window of the frame that the frame's
// RecalcLayout places at the side it is docked to.
class VESK_PLATFORM_API CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  ~CControlBar() override;

  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style);
  void EnableDocking(DWORD dockStyle);
  DWORD GetEnabledAlignment() const { return m_dwDockStyle; }
  // The side the bar is docked to: CBRS_ALIGN_TOP, _BOTTOM, _LEFT or _RIGHT.
  DWORD GetDockSide() const { return m_dwDockSide; }
  void SetDockSide(DWORD side) { m_dwDockSide = side; }
  BOOL IsFloating() const { return FALSE; }
  BOOL IsVisible() const { return IsWindowVisible(); }
  CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
  void SetWindowText(LPCSTR text) { CWnd::SetWindowText(text); }

  // The size the bar wants when docked (horizontal: height; vertical: width).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
  virtual CSize CalcDynamicLayout(int length, DWORD mode);
  // Update-UI of the bar's items for the frame (at idle).
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) { (void)target, (void)disableIfNoHandler; }
  // Update-UI of the bar's child controls whose ids are commands.
  void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

  void PostNcDestroy() override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  DWORD m_dwDockSide = CBRS_ALIGN_TOP;
  CFrameWnd* m_pDockSite = NULL;
  BOOL m_bAutoDelete = FALSE;
  int m_cxLeftBorder = 2, m_cyTopBorder = 2, m_cxRightBorder = 2, m_cyBottomBorder = 2;

 protected:
  // Registers the bar with its frame (the parent).
  BOOL AttachToFrame(CWnd* parent);
};

// A toolbar over a Qt toolbar: buttons of a RT_TOOLBAR resource with the
// images of the bitmap of the same id; tool tips and status prompts from the
// "prompt\ntip" string of each command.
class VESK_PLATFORM_API CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;

  using CWnd::Create;
  using CWnd::CreateEx;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect borders = CRect(0, 0, 0, 0),
                UINT id = AFX_IDW_TOOLBAR);
  BOOL LoadToolBar(UINT idResource);
  BOOL LoadToolBar(LPCSTR resourceName);
  BOOL SetButtons(const UINT* ids, int count);
  BOOL LoadBitmap(UINT idResource);

  int GetCount() const { return (int)m_buttons.size(); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  // The button's rectangle in the bar's client coordinates.
  void GetItemRect(int index, LPRECT rect) const;
  // Layer extension: presses the button as a click would.
  BOOL PressButton(int index);

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  void OnSize(UINT type, int cx, int cy) override;

  struct Button {
    UINT id;
    UINT style;
    int image;
  };

 private:
  void Rebuild();
  std::vector<Button> m_buttons;
  CSize m_sizeButton{23, 22};
  CSize m_sizeImage{16, 15};
  UINT m_nBitmapId = 0;
  HINSTANCE m_hInstImage = NULL;
  DWORD m_dwCtrlStyle = TBSTYLE_FLAT;
};

// A status bar over a Qt status bar: indicator panes whose texts are the
// string resources of their ids; pane 0 (ID_SEPARATOR) shows the messages.
class VESK_PLATFORM_API CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;

  using CWnd::Create;
  using CWnd::CreateEx;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
  BOOL SetIndicators(const UINT* ids, int count);
  int GetCount() const { return (int)m_panes.size(); }
  BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
  // The pane's text (code page 932).
  std::string GetPaneText(int index) const;
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  UINT GetPaneStyle(int index) const;
  void SetPaneStyle(int index, UINT style);
  // The pane's rectangle in the bar's client coordinates.
  void GetItemRect(int index, LPRECT rect) const;

  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  // Caps, num, scroll and kana panes follow the keys' state; the rest ask
  // the frame's routing.
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  struct Pane {
    UINT id;
    UINT style;
    int width;
    std::string text;
    std::string onText;  // an indicator's text when its state is on
  };

 private:
  void Rebuild();
  void ShowPane(int index);
  std::vector<Pane> m_panes;
};

// A static splitter: rows x columns of panes (ids AFX_IDW_PANE_FIRST +
// row * 16 + column) separated by bars that the mouse drags.
class VESK_PLATFORM_API CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  CSplitterWnd();
  ~CSplitterWnd() override;

  BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = AFX_IDW_PANE_FIRST);
  // Makes a view of the class in the pane with the ideal size.
  virtual BOOL CreateView(int row, int col, CRuntimeClass* viewClass, SIZE initialSize, CCreateContext* context);
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  void SetRowInfo(int row, int ideal, int min);
  void SetColumnInfo(int col, int ideal, int min);
  void GetRowInfo(int row, int& current, int& min) const;
  void GetColumnInfo(int col, int& current, int& min) const;
  virtual void RecalcLayout();
  // The pane of the active view when it is one of this splitter's.
  CWnd* GetActivePane(int* row = NULL, int* col = NULL);
  // Makes the pane (wnd, else the one at row, col) the frame's active view
  // and gives it the keyboard.
  virtual void SetActivePane(int row, int col, CWnd* wnd = NULL);
  // Next Pane / Previous Pane: the panes in rows, left to right, the last
  // followed by the first. Possible while there is another pane to go to.
  virtual BOOL CanActivateNext(BOOL prev = FALSE);
  virtual void ActivateNext(BOOL prev = FALSE);

  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Width of a splitter bar between two panes.
  int m_cxSplitter = 6, m_cySplitter = 6;

 private:
  struct RowColInfo {
    int idealSize = 0;
    int minSize = 10;
    int currentSize = 0;
    // Share of the splitter's width (height) the pane takes, once known; a
    // resize of the splitter keeps it. Negative: not yet known.
    double share = -1.0;
  };
  // Bar hit by the point: 0 none, 1 vertical bar (columns), 2 horizontal
  // bar (rows), 3 their crossing.
  int HitBar(CPoint point, int* col, int* row) const;
  int m_nRows = 0, m_nCols = 0;
  std::vector<RowColInfo> m_rowInfo, m_colInfo;
  int m_trackKind = 0, m_trackCol = -1, m_trackRow = -1;
  CPoint m_trackStart;
  std::vector<RowColInfo> m_trackRowStart, m_trackColStart;
};
