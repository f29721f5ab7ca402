// The standard controls (button, edit, static, combo box), dialogs, menus
// and message boxes of the Win32 subset, with Windows' records and values.
// Text is code page 932.
#pragma once

#include <functional>

#include "wintypes.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"

// ---------------------------------------------------------------------------
// Messages of dialogs and menus
// ---------------------------------------------------------------------------
#define WM_NEXTDLGCTL 0x0028
#define WM_INITDIALOG 0x0110
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_UNINITMENUPOPUP 0x0125
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B
#define DWLP_MSGRESULT 0

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDC_STATIC (-1)

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

// ---------------------------------------------------------------------------
// Button
// ---------------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---------------------------------------------------------------------------
// Edit
// ---------------------------------------------------------------------------
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---------------------------------------------------------------------------
// Static
// ---------------------------------------------------------------------------
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_RIGHTJUST 0x00000400L
#define SS_REALSIZEIMAGE 0x00000800L
#define SS_SUNKEN 0x00001000L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3

// ---------------------------------------------------------------------------
// Combo box
// ---------------------------------------------------------------------------
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// A dialog template resource of a module (RT_DIALOG). The dialog window's
// class procedure is DefDlgProcA, which calls the dialog procedure first.
VESK_PLATFORM_API HWND CreateDialogParamA(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc,
                                          LPARAM param);
// Runs a nested event loop until EndDialog; -1 when the template is missing.
VESK_PLATFORM_API INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc,
                                          LPARAM param);
VESK_PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);
VESK_PLATFORM_API LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The dialog manager's keys: Tab and Shift+Tab move the focus between tab
// stops, Enter presses the default button (IDOK without one), Escape
// presses IDCANCEL, unless the focused control asks for those keys through
// WM_GETDLGCODE. TRUE when the message was used.
VESK_PLATFORM_API BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
VESK_PLATFORM_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
VESK_PLATFORM_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
VESK_PLATFORM_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
// Base units of the default GUI font: width in the low word, height in the
// high word.
VESK_PLATFORM_API LONG GetDialogBaseUnits();
VESK_PLATFORM_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
VESK_PLATFORM_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
VESK_PLATFORM_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
VESK_PLATFORM_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
VESK_PLATFORM_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
VESK_PLATFORM_API UINT IsDlgButtonChecked(HWND dialog, int id);
VESK_PLATFORM_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
VESK_PLATFORM_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

// A modal box over the owner; the id of the button chosen. A NULL caption
// is "エラー" as on Windows.
VESK_PLATFORM_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
VESK_PLATFORM_API BOOL MessageBeep(UINT type);

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

VESK_PLATFORM_API HMENU CreateMenu();
VESK_PLATFORM_API HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups.
VESK_PLATFORM_API BOOL DestroyMenu(HMENU menu);
VESK_PLATFORM_API BOOL IsMenu(HMENU menu);
// A menu resource (RT_MENU) of a module.
VESK_PLATFORM_API HMENU LoadMenuA(HINSTANCE module, LPCSTR name);
VESK_PLATFORM_API BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
VESK_PLATFORM_API BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
VESK_PLATFORM_API BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
// DeleteMenu destroys a pop-up it removes; RemoveMenu does not.
VESK_PLATFORM_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
VESK_PLATFORM_API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
VESK_PLATFORM_API int GetMenuItemCount(HMENU menu);
// -1 for a pop-up or a position out of range.
VESK_PLATFORM_API UINT GetMenuItemID(HMENU menu, int position);
VESK_PLATFORM_API HMENU GetSubMenu(HMENU menu, int position);
VESK_PLATFORM_API int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
// The flags of the item (a pop-up's item count in the high byte); -1 when
// there is none.
VESK_PLATFORM_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The previous check or enable state, or -1 when there is no such item.
VESK_PLATFORM_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
VESK_PLATFORM_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
VESK_PLATFORM_API BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// Sends WM_INITMENUPOPUP to the owner, shows the menu at the screen point
// and runs it modally; the chosen command goes to the owner as WM_COMMAND
// (unless TPM_NONOTIFY) and is returned with TPM_RETURNCMD.
VESK_PLATFORM_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                      const RECT* ignored);

// Neutral names.
inline HWND CreateDialogParam(HINSTANCE m, LPCSTR t, HWND p, DLGPROC d, LPARAM l) {
  return CreateDialogParamA(m, t, p, d, l);
}
inline INT_PTR DialogBoxParam(HINSTANCE m, LPCSTR t, HWND p, DLGPROC d, LPARAM l) {
  return DialogBoxParamA(m, t, p, d, l);
}
inline LRESULT DefDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefDlgProcA(h, m, w, l); }
inline BOOL IsDialogMessage(HWND h, LPMSG m) { return IsDialogMessageA(h, m); }
inline BOOL SetDlgItemText(HWND h, int id, LPCSTR t) { return SetDlgItemTextA(h, id, t); }
inline UINT GetDlgItemText(HWND h, int id, LPSTR b, int n) { return GetDlgItemTextA(h, id, b, n); }
inline LRESULT SendDlgItemMessage(HWND h, int id, UINT m, WPARAM w, LPARAM l) {
  return SendDlgItemMessageA(h, id, m, w, l);
}
inline int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}
inline HMENU LoadMenu(HINSTANCE module, LPCSTR name) { return LoadMenuA(module, name); }
inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCSTR t) { return AppendMenuA(m, f, id, t); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCSTR t) { return InsertMenuA(m, p, f, id, t); }
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCSTR t) { return ModifyMenuA(m, p, f, id, t); }
inline int GetMenuString(HMENU m, UINT i, LPSTR b, int n, UINT f) { return GetMenuStringA(m, i, b, n, f); }

// ---------------------------------------------------------------------------
// Layer extension (not Win32): answering modal user interface in tests.
// ---------------------------------------------------------------------------
enum VeskModalKind { VESK_MODAL_DIALOG, VESK_MODAL_MESSAGEBOX, VESK_MODAL_MENU };

struct VeskModalRequest {
  VeskModalKind kind;
  // The dialog (initialised and shown, so its fields can be filled), or the
  // owner of a message box or menu.
  HWND hwnd;
  LPCSTR caption;  // message box caption or dialog title
  LPCSTR text;     // message box text
  UINT type;       // MB_* of a message box
  HMENU menu;      // the pop-up menu
};

// Answers a modal request in place of the user: for a dialog the id of the
// button to press (WM_COMMAND with BN_CLICKED; asked again while the dialog
// stays open), for a message box the button's id, for a menu the command
// id (0 dismisses). Returning 0 for a dialog or message box leaves it to
// the user. An empty hook restores normal behaviour.
using VeskModalHook = std::function<INT_PTR(const VeskModalRequest&)>;
VESK_PLATFORM_API void VeskSetModalHook(VeskModalHook hook);
