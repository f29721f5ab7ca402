// USER of the Win32 subset: window classes and procedures, messages, window
// geometry, focus, capture, cursors, painting and the standard scroll bars,
// with Windows' records and values. Text is code page 932. Windows belong to
// the user-interface thread; PostMessage and SendMessage may be called from
// any thread.
#pragma once

#include "wintypes.h"
#include "winbase.h"

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *LPWNDCLASSA, *PWNDCLASSA;
typedef WNDCLASSA WNDCLASS;
typedef LPWNDCLASSA LPWNDCLASS;

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;

typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

static_assert(sizeof(MSG) == 48 && sizeof(PAINTSTRUCT) == 72 && sizeof(CREATESTRUCTA) == 80,
              "Windows record sizes (64-bit)");
static_assert(sizeof(SCROLLINFO) == 28 && sizeof(WINDOWPOS) == 40, "Windows record sizes (64-bit)");

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_CAPTURECHANGED 0x0215
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_USER 0x0400
#define WM_APP 0x8000

// Scroll bar control messages (answered by the scroll bar control).
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_CHILDWINDOW WS_CHILD
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT ((int)0x80000000)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(w) ((short)HIWORD(w))
#define GET_KEYSTATE_WPARAM(w) (LOWORD(w))

#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define HTREDUCE HTMINBUTTON
#define HTZOOM HTMAXBUTTON

// WM_SYSCOMMAND requests (the low four bits are the system's own).
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_KANA 0x15
#define VK_KANJI 0x19
#define VK_ESCAPE 0x1B
#define VK_CONVERT 0x1C
#define VK_NONCONVERT 0x1D
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

// ---------------------------------------------------------------------------
// Window classes and windows
// ---------------------------------------------------------------------------
// Class names are matched without regard to ASCII case; a class registered
// twice fails (0) as on Windows.
VESK_PLATFORM_API ATOM RegisterClassA(const WNDCLASSA* wc);
VESK_PLATFORM_API ATOM RegisterClassExA(const WNDCLASSEXA* wc);
VESK_PLATFORM_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
VESK_PLATFORM_API BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc);
VESK_PLATFORM_API int GetClassNameA(HWND hwnd, LPSTR buffer, int size);

// Sends WM_GETMINMAXINFO (top-level windows), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE and WM_MOVE, WM_PARENTNOTIFY to the parent of a child,
// then shows the window when WS_VISIBLE was given. An overlapped window
// (neither WS_CHILD nor WS_POPUP) always has a caption. For pop-up and
// overlapped windows the parent argument is the owner.
VESK_PLATFORM_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                                       int y, int width, int height, HWND parent, HMENU menuOrId,
                                       HINSTANCE instance, LPVOID param);
// Owned windows first, then WM_DESTROY parent before children and
// WM_NCDESTROY children before parent.
VESK_PLATFORM_API BOOL DestroyWindow(HWND hwnd);
VESK_PLATFORM_API BOOL IsWindow(HWND hwnd);
VESK_PLATFORM_API BOOL IsChild(HWND parent, HWND hwnd);
// Nonzero when the window was visible before.
VESK_PLATFORM_API BOOL ShowWindow(HWND hwnd, int command);
// The window and all its parents have WS_VISIBLE.
VESK_PLATFORM_API BOOL IsWindowVisible(HWND hwnd);
// Nonzero when the window was disabled before.
VESK_PLATFORM_API BOOL EnableWindow(HWND hwnd, BOOL enable);
VESK_PLATFORM_API BOOL IsWindowEnabled(HWND hwnd);
VESK_PLATFORM_API BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
VESK_PLATFORM_API int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
VESK_PLATFORM_API int GetWindowTextLengthA(HWND hwnd);
// The characters that the text last taken from an edit control (WM_GETTEXT,
// on this thread) had and code page 932 cannot hold, as <U+XXXX> marks, the
// text itself carrying '?' in their place; copied into the buffer as a
// window text is, and forgotten, so that a text that comes without an edit
// is never judged by an older one. 0 (an empty text) when every character
// was held.
VESK_PLATFORM_API int VeskGetUnheldEditText(LPSTR buffer, int size);
VESK_PLATFORM_API BOOL GetClientRect(HWND hwnd, LPRECT rect);
// Screen coordinates.
VESK_PLATFORM_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);
VESK_PLATFORM_API BOOL ClientToScreen(HWND hwnd, LPPOINT point);
VESK_PLATFORM_API BOOL ScreenToClient(HWND hwnd, LPPOINT point);
VESK_PLATFORM_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
VESK_PLATFORM_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// WM_WINDOWPOSCHANGING, WM_NCCALCSIZE when the size or frame changes,
// WM_WINDOWPOSCHANGED, whose default handling sends WM_MOVE and WM_SIZE.
VESK_PLATFORM_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
VESK_PLATFORM_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// A child's parent, or a pop-up window's owner.
VESK_PLATFORM_API HWND GetParent(HWND hwnd);
VESK_PLATFORM_API HWND SetParent(HWND hwnd, HWND newParent);
VESK_PLATFORM_API HWND GetWindow(HWND hwnd, UINT command);
VESK_PLATFORM_API HWND GetDesktopWindow();
VESK_PLATFORM_API int GetDlgCtrlID(HWND hwnd);
VESK_PLATFORM_API HWND GetDlgItem(HWND parent, int id);
VESK_PLATFORM_API LONG GetWindowLongA(HWND hwnd, int index);
VESK_PLATFORM_API LONG SetWindowLongA(HWND hwnd, int index, LONG value);
VESK_PLATFORM_API LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
VESK_PLATFORM_API LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
// Runs the window procedure at once (re-entrant); from another thread it
// waits for the user-interface thread to run it.
VESK_PLATFORM_API LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queued into the event loop; delivered after the input already queued.
VESK_PLATFORM_API BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Like SendMessage for a window of the calling thread, like PostMessage
// (without waiting) for one of another thread.
VESK_PLATFORM_API BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VESK_PLATFORM_API LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VESK_PLATFORM_API LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Screen position of the cursor when the last input message was made.
VESK_PLATFORM_API DWORD GetMessagePos();
VESK_PLATFORM_API SHORT GetKeyState(int virtualKey);
VESK_PLATFORM_API SHORT GetAsyncKeyState(int virtualKey);

// ---------------------------------------------------------------------------
// Focus, capture and cursors
// ---------------------------------------------------------------------------
// WM_KILLFOCUS to the old window, then WM_SETFOCUS to the new one.
VESK_PLATFORM_API HWND SetFocus(HWND hwnd);
VESK_PLATFORM_API HWND GetFocus();
VESK_PLATFORM_API HWND GetActiveWindow();
VESK_PLATFORM_API HWND SetCapture(HWND hwnd);
// WM_CAPTURECHANGED to the window that held the capture.
VESK_PLATFORM_API BOOL ReleaseCapture();
VESK_PLATFORM_API HWND GetCapture();
// Standard cursors by IDC_* with a NULL module; a module's cursor resource
// (RT_CURSOR): a .cur file (PNG or 32-bit entry) or a PNG whose text chunk
// "HotSpot" ("x,y") gives the hot spot (the centre without it).
VESK_PLATFORM_API HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name);
VESK_PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
VESK_PLATFORM_API HCURSOR GetCursor();
VESK_PLATFORM_API BOOL DestroyCursor(HCURSOR cursor);
VESK_PLATFORM_API BOOL GetCursorPos(LPPOINT point);
// FALSE where the window system does not let a program move the pointer
// (everywhere but X11): the next input still comes from where it really is.
VESK_PLATFORM_API BOOL SetCursorPos(int x, int y);

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------
// A window context draws into the window's client area; GetDC(NULL) is the
// screen's context.
VESK_PLATFORM_API HDC GetDC(HWND hwnd);
VESK_PLATFORM_API HDC GetWindowDC(HWND hwnd);
VESK_PLATFORM_API int ReleaseDC(HWND hwnd, HDC hdc);
// Sends WM_ERASEBKGND when the update region asks for it, validates the
// update region and clips the context to it.
VESK_PLATFORM_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
VESK_PLATFORM_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
VESK_PLATFORM_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
VESK_PLATFORM_API BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
VESK_PLATFORM_API BOOL ValidateRect(HWND hwnd, const RECT* rect);
VESK_PLATFORM_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT at once when a visible window has something to update.
VESK_PLATFORM_API BOOL UpdateWindow(HWND hwnd);
VESK_PLATFORM_API BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// A system colour brush may also be given as (HBRUSH)(COLOR_* + 1).
VESK_PLATFORM_API int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
VESK_PLATFORM_API int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);

// ---------------------------------------------------------------------------
// Standard scroll bars (WS_HSCROLL, WS_VSCROLL)
// ---------------------------------------------------------------------------
// A bar whose page covers its range is hidden (disabled with
// SIF_DISABLENOSCROLL); the position is kept within min .. max - page + 1.
// Returns the new position. SB_CTL goes to a scroll bar control.
VESK_PLATFORM_API int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
VESK_PLATFORM_API BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
VESK_PLATFORM_API int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
VESK_PLATFORM_API int GetScrollPos(HWND hwnd, int bar);
VESK_PLATFORM_API BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
VESK_PLATFORM_API BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
VESK_PLATFORM_API BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---------------------------------------------------------------------------
// System values: the metrics and colours of the classic Windows look at
// 96 dots per inch.
// ---------------------------------------------------------------------------
VESK_PLATFORM_API int GetSystemMetrics(int index);
VESK_PLATFORM_API DWORD GetSysColor(int index);
// Stock brushes: never to be deleted.
VESK_PLATFORM_API HBRUSH GetSysColorBrush(int index);

// ---------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------
VESK_PLATFORM_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
VESK_PLATFORM_API BOOL SetRectEmpty(LPRECT rect);
VESK_PLATFORM_API BOOL CopyRect(LPRECT dest, const RECT* src);
VESK_PLATFORM_API BOOL InflateRect(LPRECT rect, int dx, int dy);
VESK_PLATFORM_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
VESK_PLATFORM_API BOOL IsRectEmpty(const RECT* rect);
VESK_PLATFORM_API BOOL PtInRect(const RECT* rect, POINT point);
VESK_PLATFORM_API BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
VESK_PLATFORM_API BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
VESK_PLATFORM_API BOOL EqualRect(const RECT* a, const RECT* b);

// Neutral names of the calls above.
inline ATOM RegisterClass(const WNDCLASSA* wc) { return RegisterClassA(wc); }
inline ATOM RegisterClassEx(const WNDCLASSEXA* wc) { return RegisterClassExA(wc); }
inline BOOL UnregisterClass(LPCSTR name, HINSTANCE instance) { return UnregisterClassA(name, instance); }
inline BOOL GetClassInfo(HINSTANCE instance, LPCSTR name, LPWNDCLASSA wc) {
  return GetClassInfoA(instance, name, wc);
}
inline int GetClassName(HWND hwnd, LPSTR buffer, int size) { return GetClassNameA(hwnd, buffer, size); }
inline HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int w,
                           int h, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(exStyle, className, windowName, style, x, y, w, h, parent, menu, instance, param);
}
inline HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int w, int h,
                         HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, w, h, parent, menu, instance, param);
}
inline BOOL SetWindowText(HWND hwnd, LPCSTR text) { return SetWindowTextA(hwnd, text); }
inline int GetWindowText(HWND hwnd, LPSTR buffer, int size) { return GetWindowTextA(hwnd, buffer, size); }
inline int GetWindowTextLength(HWND hwnd) { return GetWindowTextLengthA(hwnd); }
inline LONG GetWindowLong(HWND hwnd, int index) { return GetWindowLongA(hwnd, index); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) { return SetWindowLongA(hwnd, index, value); }
inline LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLongPtrA(hwnd, index); }
inline LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  return SetWindowLongPtrA(hwnd, index, value);
}
inline LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(hwnd, msg, wParam, lParam);
}
inline BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(hwnd, msg, wParam, lParam);
}
inline BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendNotifyMessageA(hwnd, msg, wParam, lParam);
}
inline LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(proc, hwnd, msg, wParam, lParam);
}
inline LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
inline HCURSOR LoadCursor(HINSTANCE module, LPCSTR name) { return LoadCursorA(module, name); }

// ---------------------------------------------------------------------------
// Layer extensions (not Win32): run the event loop and act as the user, for
// tests and the program's own start-up.
// ---------------------------------------------------------------------------
// Delivers everything queued (posted messages, paints, input) and returns.
VESK_PLATFORM_API void VeskPumpMessages();
// A mouse message as the input device would make it at a client point of the
// window: the same road as real input (set-cursor, activation, capture,
// double-click classes). msg is WM_MOUSEMOVE, WM_[LRM]BUTTON(DOWN|UP|DBLCLK)
// or WM_MOUSEWHEEL (keys carries the MK_* flags, wheelDelta the rotation).
VESK_PLATFORM_API BOOL VeskSendMouseInput(HWND hwnd, UINT msg, int x, int y, UINT keys, int wheelDelta);
// A key press or release at the window that has the focus. text: the
// characters the key types (code page 932), or NULL.
VESK_PLATFORM_API BOOL VeskSendKeyInput(UINT virtualKey, BOOL down, LPCSTR text);
// Characters committed at the window that has the focus as an input method
// commits them; text is UTF-8, so that characters code page 932 lacks can
// be typed as a user of another language types them.
VESK_PLATFORM_API BOOL VeskSendInputMethodText(const char* utf8);
// Input as a device makes it, through Qt's window-system input queue: the
// top-level window gets it, Qt picks the widget under the point or with the
// focus, and a disabled or modally blocked window refuses it as it refuses a
// user. The mouse acts at a client point of hwnd, or at a screen point in
// the modal window on top (a message box) when hwnd is NULL; msg as for
// VeskSendMouseInput (a WM_[LRM]BUTTONDBLCLK is the second press of a double
// click). Keys go to the focus of the modal window on top, else to the
// window with the focus. FALSE when no shown window is there to take it.
VESK_PLATFORM_API BOOL VeskSendDeviceMouseInput(HWND hwnd, UINT msg, int x, int y, UINT keys);
VESK_PLATFORM_API BOOL VeskSendDeviceKeyInput(UINT virtualKey, BOOL down, LPCSTR text);
// The window system makes hwnd's top-level window the active one, as a window
// manager does when a user clicks it (whether or not it is enabled).
VESK_PLATFORM_API BOOL VeskSendDeviceActivation(HWND hwnd);
// The screen rectangle of the button labelled `label` (code page 932, '&'
// marks ignored) in the modal window on top, such as a message box's.
VESK_PLATFORM_API BOOL VeskGetModalButtonRect(LPCSTR label, RECT* screen);
// TRUE when a shown window of the process (a dialog, a pop-up menu) shows a
// text that begins with `text` (code page 932, '&' marks ignored): a button,
// a label, a field, a menu item, a column header or a row of a list.
VESK_PLATFORM_API BOOL VeskIsTextShown(LPCSTR text);
// The font family (UTF-8) Qt draws that text in; FALSE when it is not shown.
VESK_PLATFORM_API BOOL VeskGetShownTextFont(LPCSTR text, LPSTR family, int size);
// Saves what the window shows now (children included) as a PNG file.
VESK_PLATFORM_API BOOL VeskSaveWindowImage(HWND hwnd, LPCSTR path);
// Draws what the window shows, its frame and children included, into the
// context at its origin.
VESK_PLATFORM_API BOOL PrintWindow(HWND hwnd, HDC hdc, UINT flags);
