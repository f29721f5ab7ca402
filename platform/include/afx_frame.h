// MFC's frame windows and command routing: CCmdUI, CFrameWnd, CMDIFrameWnd,
// CMDIChildWnd, with the menu bar, accelerator tables, MDI client messages
// and file drops that they stand on.
//
// Routing of WM_COMMAND (menus, toolbars, accelerators) in place of message
// maps: every CCmdTarget's OnCmdMsg is asked in turn; nCode CN_COMMAND runs
// the command, CN_UPDATE_COMMAND_UI (pExtra a CCmdUI*) asks for its state.
// A target that handles a command returns TRUE. The order is view,
// document, child frame, main frame, application. An item whose update
// finds no handler at all is disabled.
#pragma once

#include <string>
#include <vector>

#include "afx_cwnd.h"
#include "windlg.h"

class CDocument;
class CView;
class CControlBar;
class CDocTemplate;
class CMDIChildWnd;
struct CCreateContext;

// ---------------------------------------------------------------------------
// Win32 pieces the frames use (Windows' values)
// ---------------------------------------------------------------------------
#define WM_SETMESSAGESTRING 0x0362  // MFC: wParam a string id, or lParam a text
#define WM_IDLEUPDATECMDUI 0x0363   // MFC: wParam TRUE disables items without handler
#define WM_DROPFILES 0x0233
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_MDIREFRESHMENU 0x0234
// The default processing of an MDI child window's messages.
VESK_PLATFORM_API LRESULT DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
#define DefMDIChildProc DefMDIChildProcA
// Ctrl+F4 closes the active MDI child, Ctrl+F6 (Shift: backwards) activates
// the next one, through WM_SYSCOMMAND to the child. TRUE when the key was one.
VESK_PLATFORM_API BOOL TranslateMDISysAccel(HWND client, LPMSG msg);
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
} ACCEL, *LPACCEL;

// An accelerator table of the module's RT_ACCELERATOR resource.
VESK_PLATFORM_API HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name);
VESK_PLATFORM_API HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
VESK_PLATFORM_API BOOL DestroyAcceleratorTable(HACCEL table);
VESK_PLATFORM_API int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count);
// A WM_KEYDOWN/WM_SYSKEYDOWN (virtual keys) or WM_CHAR (character entries)
// matching an entry sends WM_COMMAND (HIWORD 1) to the window; TRUE then.
VESK_PLATFORM_API int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg);
#define LoadAccelerators LoadAcceleratorsA
#define TranslateAccelerator TranslateAcceleratorA

// Files dropped on a window that accepts them arrive as WM_DROPFILES with an
// HDROP; DragQueryFileA with index 0xFFFFFFFF gives the count.
VESK_PLATFORM_API void DragAcceptFiles(HWND hwnd, BOOL accept);
VESK_PLATFORM_API UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
VESK_PLATFORM_API void DragFinish(HDROP drop);
#define DragQueryFile DragQueryFileA
// Layer extension: builds the HDROP of the files (code page 932 paths) and
// sends WM_DROPFILES to the window, as dropping them there does.
VESK_PLATFORM_API BOOL VeskDropFiles(HWND hwnd, const char* const* paths, int count);

// The menu bar of a frame window. The framework shows it in a strip above
// the frame's control bars; WM_INITMENUPOPUP goes to the window before a
// pop-up opens, WM_COMMAND (HIWORD 0) when an item is chosen.
VESK_PLATFORM_API BOOL SetMenu(HWND hwnd, HMENU menu);
VESK_PLATFORM_API HMENU GetMenu(HWND hwnd);
VESK_PLATFORM_API BOOL DrawMenuBar(HWND hwnd);
// Layer extension for tests: opens the pop-up at `index` of the window's menu
// bar as the user would (WM_INITMENUPOPUP first) and closes it again.
VESK_PLATFORM_API BOOL VeskOpenMenuBarPopup(HWND hwnd, int index);
// An icon of the module's RT_ICON resource (the picture file as stored).
VESK_PLATFORM_API HICON LoadIconA(HINSTANCE module, LPCSTR name);
#define LoadIcon LoadIconA

// ---------------------------------------------------------------------------
// Command ids and frame values of MFC
// ---------------------------------------------------------------------------
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

#define ID_SEPARATOR 0
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE16 0xE11F
#define ID_FILE_MRU_FIRST ID_FILE_MRU_FILE1
#define ID_FILE_MRU_LAST ID_FILE_MRU_FILE16
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_UNDO 0xE12B
#define ID_WINDOW_NEW 0xE130
#define ID_WINDOW_ARRANGE 0xE131
#define ID_WINDOW_CASCADE 0xE132
#define ID_WINDOW_TILE_HORZ 0xE133
#define ID_WINDOW_TILE_VERT 0xE134
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_HELP_INDEX 0xE142
#define ID_HELP_FINDER 0xE143
#define ID_HELP_USING 0xE144
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147
#define ID_NEXT_PANE 0xE150
#define ID_PREV_PANE 0xE151
#define ID_INDICATOR_EXT 0xE700
#define ID_INDICATOR_CAPS 0xE701
#define ID_INDICATOR_NUM 0xE702
#define ID_INDICATOR_SCRL 0xE703
#define ID_INDICATOR_OVR 0xE704
#define ID_INDICATOR_REC 0xE705
#define ID_INDICATOR_KANA 0xE706
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801

#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDS_IDLEMESSAGE 0xE001
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
#define AFX_IDM_FIRST_MDICHILD 0xFF00

// Frame styles added to the window style.
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

// Handed as pHandlerInfo with CN_COMMAND by the update-UI to learn whether a
// target handles a command: the target then answers TRUE without running it.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

// ---------------------------------------------------------------------------
// Update-command-UI
// ---------------------------------------------------------------------------
// The state asked of a menu item, a toolbar button or a status pane. The
// menu form works on m_hMenu/m_nIndex; bars derive their own forms.
class VESK_PLATFORM_API CCmdUI {
 public:
  CCmdUI() = default;
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(LPCSTR text);
  // Asks the target; with disableIfNoHandler an item no one handles is
  // disabled. TRUE when a handler answered.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;
  UINT m_nIndexMax = 0;
  HMENU m_hMenu = NULL;     // menu item form
  HMENU m_hSubMenu = NULL;  // the item opens this pop-up
  CWnd* m_pOther = NULL;    // bar form: the bar
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};

// Small helper for classes that handle commands without message maps:
// a table of command handlers and their update handlers, searched by
// OnCmdMsg overrides through AfxDispatchCommand.
template <class T>
struct AFX_COMMAND_ENTRY {
  UINT nID;
  void (T::*onCommand)();
  void (T::*onUpdate)(CCmdUI*);
};

template <class T, size_t N>
BOOL AfxDispatchCommand(T* target, const AFX_COMMAND_ENTRY<T> (&table)[N], UINT nID, int nCode, void* pExtra,
                        void* pHandlerInfo) {
  for (const auto& entry : table) {
    if (entry.nID != nID) continue;
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
      if (entry.onUpdate) {
        (target->*entry.onUpdate)(static_cast<CCmdUI*>(pExtra));
        return TRUE;
      }
      if (entry.onCommand) {
        static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
        return TRUE;
      }
    } else if (nCode == CN_COMMAND && entry.onCommand) {
      if (!pHandlerInfo) (target->*entry.onCommand)();
      return TRUE;
    }
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------
class VESK_PLATFORM_API CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Creates the frame from resource `idResource`: title (string), menu,
  // accelerators and icon of that id, in the application's module.
  virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* parent = NULL, CCreateContext* context = NULL);
  using CWnd::Create;
  BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* parent = NULL, LPCSTR menuName = NULL, DWORD exStyle = 0,
              CCreateContext* context = NULL);
  static const RECT rectDefault;

  // --- views and documents ---
  virtual CView* GetActiveView() const;
  virtual void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  // The active child frame of an MDI frame, else this frame.
  virtual CFrameWnd* GetActiveFrame();
  virtual BOOL OnCreateClient(LPCREATESTRUCTA cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  // Sends OnInitialUpdate to the frame's views and makes the first active.
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  virtual void ActivateFrame(int cmdShow = -1);

  // --- title ---
  void SetTitle(LPCSTR title) { m_strTitle = title ? title : ""; }
  LPCSTR GetTitle() const { return m_strTitle.c_str(); }
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void UpdateFrameTitleForDocument(LPCSTR docName);

  // --- control bars and layout ---
  // Lays out the menu strip, the docked bars and the status bar, the rest
  // goes to the client (view or MDI client).
  virtual void RecalcLayout(BOOL notify = TRUE);
  void EnableDocking(DWORD dockStyle);
  // dockBarId: AFX_IDW_DOCKBAR_* or 0 for the first side the bar allows.
  void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = NULL);
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  CControlBar* GetControlBar(UINT id);
  // Bars register here when they are created with this frame as parent.
  void AddControlBar(CControlBar* bar);
  void RemoveControlBar(CControlBar* bar);
  // The rectangle (client coordinates) the view or MDI client fills.
  CRect GetInnerRect() const { return m_rectInner; }
  void SetMessageText(LPCSTR text);
  void SetMessageText(UINT id);
  // The prompt part (before "\n") of the command's string resource.
  virtual void GetMessageString(UINT id, std::string& out) const;
  // Runs the update-UI of every visible bar (at idle).
  void OnIdleUpdateCmdUI();

  // --- menus and accelerators ---
  HMENU m_hMenuDefault = NULL;
  HACCEL m_hAccelTable = NULL;
  virtual void OnUpdateFrameMenu(HMENU alternate);
  HACCEL GetDefaultAccelerator();

  // --- routing and messages ---
  // The routing: active view (and its document), this frame's own handlers
  // (OnOwnCmdMsg), then the application. Override OnOwnCmdMsg, not this, to
  // handle the frame's commands.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  // The frame's own command handlers, its message map; call the base for
  // the framework's (bar toggles, window commands).
  virtual BOOL OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
  // Menu and accelerator commands (lParam 0) run only when their update-UI
  // leaves them enabled.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  int OnCreate(LPCREATESTRUCTA cs) override;
  void OnDestroy() override;
  void OnClose() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  virtual void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu);
  virtual void OnDropFiles(HDROP drop);

  // Frame commands: status-bar and toolbar toggles.
  BOOL OnBarCheck(UINT id);
  void OnUpdateControlBarMenu(CCmdUI* cmdUI);
  // Help commands, routed by the frames that offer them: F1 (the active
  // window's topic), the guide's contents, and context help (the topic of
  // the next command or window clicked).
  void OnHelp();
  void OnHelpFinder();
  void OnContextHelp();

  CDocTemplate* m_pTemplate = NULL;  // a child frame's template
  UINT m_nIDHelp = 0;
  std::string m_strTitle;
  BOOL m_bAutoMenuEnable = TRUE;

 protected:
  CView* m_pViewActive = NULL;
  DWORD m_dwDockStyle = 0;
  std::vector<CControlBar*> m_listControlBars;
  CRect m_rectInner;
  BOOL m_bInRecalcLayout = FALSE;
  int m_nIdleFlags = 0;
  friend class CControlBar;
};

class VESK_PLATFORM_API CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)
 public:
  CMDIFrameWnd();

  BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = NULL,
                 CCreateContext* context = NULL) override;
  // Makes the MDI client window with the frame's Window menu.
  virtual BOOL CreateClient(LPCREATESTRUCTA cs, HMENU windowMenu);
  BOOL OnCreateClient(LPCREATESTRUCTA cs, CCreateContext* context) override;

  CMDIChildWnd* MDIGetActive(BOOL* maximized = NULL) const;
  void MDIActivate(CWnd* child);
  void MDICascade();
  void MDITile(int how = MDITILE_HORIZONTAL);
  void MDINext();
  void MDIMaximize(CWnd* child);
  // The pop-up whose items list the open windows: the menu item of the
  // Window menu ("ｳｨﾝﾄﾞｳ"/"Window" or the pop-up holding ID_WINDOW_CASCADE).
  HMENU GetWindowMenuPopup(HMENU menuBar);
  // Rebuilds the window list at the end of the Window menu.
  void UpdateWindowList();

  CFrameWnd* GetActiveFrame() override;
  CDocument* GetActiveDocument() override;
  // Active child frame (view, document, child frame), own handlers, application.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  BOOL OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  void OnUpdateFrameMenu(HMENU alternate) override;
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu) override;

  HWND m_hWndMDIClient = NULL;
  HMENU m_hMenuWindow = NULL;
};

class VESK_PLATFORM_API CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)
 public:
  CMDIChildWnd();

  // Creates the child frame in the MDI client of `parent` (the main frame
  // when NULL), maximised unless the style says otherwise.
  BOOL LoadFrame(UINT idResource, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = NULL, CCreateContext* context = NULL) override;
  virtual BOOL Create(LPCSTR className, LPCSTR title,
                      DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                      CMDIFrameWnd* parent = NULL, CCreateContext* context = NULL);
  CMDIFrameWnd* GetMDIFrame() const;
  void MDIActivate();
  void MDIDestroy();
  void MDIMaximize();
  void MDIRestore();
  BOOL IsMaximized() const;

  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  // Active view (and document), then own handlers; the MDI frame routes on.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  void OnUpdateFrameMenu(HMENU alternate) override;
  void ActivateFrame(int cmdShow = -1) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // DefMDIChildProc.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnClose() override;
  void OnDestroy() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // WM_MDIACTIVATE: activate is TRUE for the child becoming active.
  virtual void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);

  HMENU m_hMenuShared = NULL;
  HACCEL m_hAccelShared = NULL;

 private:
  HWND MdiClient() const;
};

// The application's main window.
VESK_PLATFORM_API CWnd* AfxGetMainWnd();
