// The common controls of the Win32 subset: list view, tree view, header,
// tab control, trackbar, progress bar and image lists, with Windows' records
// and values. Text is code page 932 (the ANSI forms).
#pragma once

#include "wintypes.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"

// The A names are the class names a window is created with, so each string must match the
// registered class exactly. The unsuffixed names resolve to the A ones, because text here is ANSI.
#define WC_LISTVIEWA "SysListView32"
#define WC_TREEVIEWA "SysTreeView32"
#define WC_TABCONTROLA "SysTabControl32"
#define WC_HEADERA "SysHeader32"
#define TRACKBAR_CLASSA "msctls_trackbar32"
#define PROGRESS_CLASSA "msctls_progress32"
#define WC_LISTVIEW WC_LISTVIEWA
#define WC_TREEVIEW WC_TREEVIEWA
#define WC_TABCONTROL WC_TABCONTROLA
#define WC_HEADER WC_HEADERA
#define TRACKBAR_CLASS TRACKBAR_CLASSA
#define PROGRESS_CLASS PROGRESS_CLASSA

typedef struct tagINITCOMMONCONTROLSEX {
  // Set to sizeof(INITCOMMONCONTROLSEX) by the caller before the call, the usual Win32 way of
  // telling which layout was passed.
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
// These are separate bits for dwICC and can be ORed: list view with tab control is 0x01 | 0x08 =
// 0x09. ICC_WIN95_CLASSES has the low eight bits set, so it takes in the five single classes above
// it.
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_WIN95_CLASSES 0x000000FF

// Registers the built-in control classes (they are also registered on first
// use of any of them).
VESK_PLATFORM_API void InitCommonControls();
VESK_PLATFORM_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
// Layer extension: the same, called by the layer itself before it makes
// controls (registration happens once).
VESK_PLATFORM_API void VeskRegisterControlClasses();
// Layer extension: the bytes a list view holds for its rows and their texts
// (0 for a window that is no list view).
VESK_PLATFORM_API SIZE_T VeskListViewMemory(HWND list);

// ---------------------------------------------------------------------------
// Common notifications
// ---------------------------------------------------------------------------
#define NM_FIRST 0U
// Unsigned subtraction wraps, so NM_CLICK is 0U - 2 = 0xFFFFFFFE. Keeping the constants unsigned
// lets them be compared with the code in NMHDR without a signed/unsigned mismatch.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// Each control counts down from its own base, which keeps the blocks apart: list view from -100,
// header from -300, tree view from -400, tab control from -550. As a UINT, LVN_FIRST is
// 0xFFFFFF9C.
#define LVN_FIRST (0U - 100U)
#define HDN_FIRST (0U - 300U)
#define TVN_FIRST (0U - 400U)
#define TCN_FIRST (0U - 550U)

// Both values have a non-zero top byte, which RGB() leaves at zero, so neither can be mistaken for
// a real colour. CLR_NONE stands for no background colour.
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

// ---------------------------------------------------------------------------
// Image lists
// ---------------------------------------------------------------------------
#define ILC_MASK 0x0001
// The depth values equal the bits per pixel: 0x18 is 24, 0x20 is 32. They form a number, not
// independent bits, since 0x18 contains both 0x10 and 0x08. Compare the whole field; bit 0 is left
// free for ILC_MASK.
#define ILC_COLOR 0x0000
#define ILC_COLORDDB 0x00FE
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020

#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_BLEND25 0x0002
#define ILD_BLEND50 0x0004
#define ILD_MASK 0x0010
#define ILD_IMAGE 0x0020
// Aliases of the blend styles, so a focused image is drawn as a 25% blend and a selected one as a
// 50% blend; a switch cannot list both names of a pair.
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50

typedef struct _IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  // Where the one picture lies inside hbmImage, since a bitmap may hold many of them side by side.
  RECT rcImage;
} IMAGEINFO, *LPIMAGEINFO;

// An image list holds pictures of one size as Qt images with transparency
// taken from the mask (or the mask colour).
VESK_PLATFORM_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
VESK_PLATFORM_API BOOL ImageList_Destroy(HIMAGELIST list);
VESK_PLATFORM_API int ImageList_GetImageCount(HIMAGELIST list);
VESK_PLATFORM_API BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
// Adds as many images as the bitmap is wide; the index of the first, or -1.
VESK_PLATFORM_API int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Here transparency comes from the pixels that match maskColor, so no second bitmap is needed. A
// picture that uses that colour for visible parts would lose them.
VESK_PLATFORM_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// An index of -1 appends the icon instead of replacing one; ImageList_AddIcon at the end of this
// header relies on that.
VESK_PLATFORM_API int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// Images are addressed by position, so removing one moves the later ones down: after removing 2,
// the former 3 is 2. Indices stored in items must be adjusted to match.
VESK_PLATFORM_API BOOL ImageList_Remove(HIMAGELIST list, int index);
VESK_PLATFORM_API BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
VESK_PLATFORM_API BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
VESK_PLATFORM_API BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
VESK_PLATFORM_API COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
VESK_PLATFORM_API COLORREF ImageList_GetBkColor(HIMAGELIST list);
// Drag imaging: one drag at a time; the image follows the cursor over the
// screen in a frameless tool window.
VESK_PLATFORM_API BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotX, int hotY);
// Takes no handle because there is only one drag at a time. The order is ImageList_BeginDrag to
// choose image and hot spot, ImageList_DragEnter to show it, ImageList_DragMove for each mouse
// move, ImageList_DragLeave to hide it, then this call.
VESK_PLATFORM_API void ImageList_EndDrag();
VESK_PLATFORM_API BOOL ImageList_DragEnter(HWND lock, int x, int y);
VESK_PLATFORM_API BOOL ImageList_DragLeave(HWND lock);
VESK_PLATFORM_API BOOL ImageList_DragMove(int x, int y);
// Hides or shows the drag image without ending the drag, so that a window under it can be redrawn
// in between.
VESK_PLATFORM_API BOOL ImageList_DragShowNolock(BOOL show);

// ---------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------
typedef struct _HDITEMA {
  // HDI_ bits saying which other fields count: HDI_WIDTH for cxy, HDI_TEXT for pszText, HDI_FORMAT
  // for fmt and HDI_LPARAM for lParam. A field whose bit is clear is not to be relied on.
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  // Capacity of the pszText buffer when text is being read out; when text is being set, the
  // terminating zero marks its end.
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
} HDITEMA, *LPHDITEMA;
typedef HDITEMA HDITEM;
typedef LPHDITEMA LPHDITEM;

#define HDI_WIDTH 0x0001
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008

typedef struct tagNMHEADERA {
  // Must stay first: WM_NOTIFY delivers a pointer to an NMHDR, and the handler casts it to the
  // larger record once it has looked at the code.
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMA* pitem;
} NMHEADERA, *LPNMHEADERA;
typedef NMHEADERA NMHEADER;
typedef LPNMHEADERA LPNMHEADER;

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)

// The A and W forms of a notification lie 20 apart: HDN_ITEMCHANGINGA is -300 and
// HDN_ITEMCHANGINGW is -320. A handler that tests just one form does not see the other.
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGA
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDA
#define HDN_ITEMCLICK HDN_ITEMCLICKA
#define HDN_BEGINTRACK HDN_BEGINTRACKA
#define HDN_ENDTRACK HDN_ENDTRACKA
#define HDN_TRACK HDN_TRACKA

// ---------------------------------------------------------------------------
// List view
// ---------------------------------------------------------------------------
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The four views are a two-bit number, not flags: LVS_LIST (3) contains both LVS_REPORT (1) and
// LVS_SMALLICON (2). Test with (style & LVS_TYPEMASK) == LVS_REPORT; a plain AND would also accept
// LVS_LIST.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNTOP 0x0000
#define LVS_ALIGNLEFT 0x0800
// The owner keeps the rows: the list is told how many there are through LVM_SETITEMCOUNT and asks
// for their contents with LVN_GETDISPINFO when it needs them.
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// These travel through LVM_SETEXTENDEDLISTVIEWSTYLE, not the extended style given at window
// creation. Their values overlap the LVS_ ones, 0x0004 being LVS_SINGLESEL there and
// LVS_EX_CHECKBOXES here, so the two sets must not be mixed.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020

typedef struct tagLVITEMA {
  // LVIF_ bits naming the fields that are filled in on a set or wanted on a get. iItem and
  // iSubItem have no bit, as they say which cell is meant.
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  // Limits which bits of state take effect: new = (old & ~stateMask) | (state & stateMask). With
  // state = LVIS_SELECTED and stateMask = LVIS_SELECTED | LVIS_FOCUSED, the row becomes selected
  // and loses the focus, while its other bits stay.
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
} LVITEMA, *LPLVITEMA;
typedef LVITEMA LVITEM;
typedef LPLVITEMA LPLVITEM;
#define LV_ITEM LVITEM

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 hold a number, not flags: the one-based index of the state image, with 0 for none.
#define LVIS_STATEIMAGEMASK 0xF000
// Moves an index into that field: 2 gives 0x2000. Only 0 to 15 fit, as 16 gives 0x10000, outside
// LVIS_STATEIMAGEMASK.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)

// A marker, not an address: a pszText with this value means the text is requested from the parent
// with LVN_GETDISPINFO. Compare the pointer with it before reading any characters. I_IMAGECALLBACK
// does the same for iImage.
#define LPSTR_TEXTCALLBACKA ((LPSTR)-1L)
#define I_IMAGECALLBACK (-1)

typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
} LVCOLUMNA, *LPLVCOLUMNA;
typedef LVCOLUMNA LVCOLUMN;
typedef LPLVCOLUMNA LPLVCOLUMN;
#define LV_COLUMN LVCOLUMN

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Alignment is a number in the low two bits of fmt, so mask with this before comparing;
// LVCFMT_LEFT is 0 and cannot be found with a bit test.
#define LVCFMT_JUSTIFYMASK 0x0003

// Passed in place of a pixel width; being negative, they cannot clash with a real one. The first
// fits the column to its item texts, the second takes the header text into account too.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

typedef struct tagLVHITTESTINFO {
  // The caller fills in the point, in client coordinates; the remaining fields are the answer.
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Shares 0x0008 with LVHT_ONITEMSTATEICON, and LVHT_ONITEM (0x000E) includes that bit. A point
// above the list therefore also passes flags & LVHT_ONITEM, so check iItem for -1 as well.
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

typedef struct tagLVFINDINFOA {
  // LVFI_ bits choosing what is compared: LVFI_PARAM matches lParam, LVFI_STRING matches psz, and
  // LVFI_PARTIAL accepts a row whose text merely begins with psz.
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
} LVFINDINFOA, *LPFINDINFOA;
typedef LVFINDINFOA LVFINDINFO;
#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008

// The low four bits have the same values as the LVIS_ states, and the bits from 0x0100 up give a
// direction. LVNI_ALL is 0, meaning no filter. To walk the selected rows, start LVM_GETNEXTITEM at
// -1 with LVNI_SELECTED and pass each result back until it returns -1.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

// Which part of a row to measure. For LVM_GETITEMRECT the value goes into the left member of the
// RECT before the call, and the answer then overwrites it.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// Receives the lParam values of two rows, then the value given with LVM_SORTITEMS; it returns
// negative, zero or positive for before, equal or after. It sees no row indices, so lParam must be
// enough to find the data to compare.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// Each control has its own block of 0x100 numbers: list view 0x1000, tree view 0x1100, header
// 0x1200, tab control 0x1300. The largest offset used here is 67, giving 0x1043, well inside the
// block.
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETSTRINGWIDTHA (LVM_FIRST + 17)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_EDITLABELA (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
// LVM_SETITEMCOUNT's flags for an owner-data list.
#define LVSICF_NOINVALIDATEALL 0x00000001
#define LVSICF_NOSCROLL 0x00000002
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
// The unsuffixed messages resolve to the A forms, so the records sent with them carry code page
// 932 bytes.
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_FINDITEM LVM_FINDITEMA
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHA
#define LVM_EDITLABEL LVM_EDITLABELA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA

typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  // Compare new with old to see what changed: a row has just been selected when (uNewState &
  // ~uOldState) contains LVIS_SELECTED. uChanged holds LVIF_ bits, so look for LVIF_STATE there
  // first.
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;
#define NM_LISTVIEW NMLISTVIEW

// Starts with the same fields in the same order as NMLISTVIEW and adds uKeyFlags at the end. Keep
// the common part identical, since handlers may read either record through the shorter type.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

// A run of rows of an owner-data list whose states changed together.
typedef struct tagNMLVODSTATECHANGE {
  NMHDR hdr;
  // Both ends are included: iFrom 3 and iTo 7 describe five rows.
  int iFrom;
  int iTo;
  UINT uNewState;
  UINT uOldState;
} NMLVODSTATECHANGE, *LPNMLVODSTATECHANGE;

typedef struct tagLVDISPINFOA {
  NMHDR hdr;
  // For LVN_GETDISPINFO, mask says what the control wants and the handler fills in those fields.
  // For LVN_ENDLABELEDIT, pszText is the new text, or NULL when the edit was cancelled.
  LVITEMA item;
} NMLVDISPINFOA, *LPNMLVDISPINFOA;
typedef NMLVDISPINFOA NMLVDISPINFO;
typedef NMLVDISPINFOA LV_DISPINFO;

// Comes before the change, and the handler can refuse it by returning TRUE; LVN_ITEMCHANGED comes
// after it, when the new state already holds.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5)
#define LVN_ENDLABELEDITA (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ODSTATECHANGED (LVN_FIRST - 15)
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITA
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITA
#define LVN_GETDISPINFO LVN_GETDISPINFOA

// ---------------------------------------------------------------------------
// Tree view
// ---------------------------------------------------------------------------
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020

// Markers in the handle type, not real items. The minus applies before the cast, so the value is
// sign-extended: 0xFFFF0000 in 32 bits, 0xFFFFFFFFFFFF0000 in 64. TVI_ROOT is used as a parent;
// the other three, one apart above it, are used as hInsertAfter.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

typedef struct tagTVITEMA {
  UINT mask;
  // Names the item a get or set refers to, since a tree item has no index. On insertion the handle
  // is the result of the call instead.
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  // With TVIF_CHILDREN, a non-zero value gives the item an expand button even before any children
  // are inserted, so they can be added on TVN_ITEMEXPANDING.
  int cChildren;
  LPARAM lParam;
} TVITEMA, *LPTVITEMA;
typedef TVITEMA TVITEM;
typedef LPTVITEMA LPTVITEM;
#define TV_ITEM TVITEM

typedef struct tagTVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMA item;
} TVINSERTSTRUCTA, *LPTVINSERTSTRUCTA;
typedef TVINSERTSTRUCTA TVINSERTSTRUCT;
typedef LPTVINSERTSTRUCTA LPTVINSERTSTRUCT;
#define TV_INSERTSTRUCT TVINSERTSTRUCT

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
// Stays set after the item is collapsed again, unlike TVIS_EXPANDED, so it tells whether the
// branch has been opened before.
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_STATEIMAGEMASK 0xF000

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equal to TVE_COLLAPSE | TVE_EXPAND, so compare the action as a number; a test of TVE_EXPAND by
// AND would also match a toggle.
#define TVE_TOGGLE 0x0003

#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
// This value and TVGN_CARET, the selected item, serve both ways: TVM_GETNEXTITEM asks for that
// item and TVM_SELECTITEM sets it. The relations such as TVGN_PARENT only make sense when asking.
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

typedef struct tagTVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;
#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
// The outside positions start at 0x0100, clear of the item bits, so flags & TVHT_ONITEM (0x0046)
// is enough here, unlike in the list view.
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

typedef int(CALLBACK* PFNTVCOMPARE)(LPARAM, LPARAM, LPARAM);
typedef struct tagTVSORTCB {
  // Only the direct children of this item are sorted; each deeper level needs its own
  // TVM_SORTCHILDRENCB.
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
} TVSORTCB, *LPTVSORTCB;

#define TV_FIRST 0x1100
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_EDITLABELA (TV_FIRST + 14)
#define TVM_GETEDITCONTROL (TV_FIRST + 15)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
// Yields an image list for the dragged item, to hand to ImageList_BeginDrag; the caller destroys
// it once the drag is over.
#define TVM_CREATEDRAGIMAGE (TV_FIRST + 18)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SORTCHILDRENCB (TV_FIRST + 21)
#define TVM_ENDEDITLABELNOW (TV_FIRST + 22)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEM TVM_SETITEMA
#define TVM_EDITLABEL TVM_EDITLABELA

typedef struct tagNMTREEVIEWA {
  NMHDR hdr;
  // Its meaning depends on the code: a TVC_ value for selection changes, a TVE_ value for
  // expansion. TVE_COLLAPSE and TVC_BYMOUSE are both 1, so look at hdr.code first.
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
} NMTREEVIEWA, *LPNMTREEVIEWA;
typedef NMTREEVIEWA NMTREEVIEW;
typedef LPNMTREEVIEWA LPNMTREEVIEW;
#define NM_TREEVIEW NMTREEVIEW

typedef struct tagTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
} NMTVDISPINFOA, *LPNMTVDISPINFOA;
typedef NMTVDISPINFOA NMTVDISPINFO;
typedef NMTVDISPINFOA TV_DISPINFO;

// Sent before the selection moves, and a non-zero return keeps the old one; TVN_SELCHANGED follows
// once it has moved. itemOld and itemNew are the items losing and gaining the selection.
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_BEGINRDRAGA (TVN_FIRST - 8)
// The last chance to release whatever the item's lParam refers to; the item is described in
// itemOld.
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_BEGINLABELEDITA (TVN_FIRST - 10)
#define TVN_ENDLABELEDITA (TVN_FIRST - 11)
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_BEGINDRAG TVN_BEGINDRAGA
#define TVN_BEGINRDRAG TVN_BEGINRDRAGA
#define TVN_DELETEITEM TVN_DELETEITEMA
#define TVN_BEGINLABELEDIT TVN_BEGINLABELEDITA
#define TVN_ENDLABELEDIT TVN_ENDLABELEDITA

// ---------------------------------------------------------------------------
// Tab control
// ---------------------------------------------------------------------------
#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
// The same bit as TCS_BOTTOM: TCS_VERTICAL decides whether 0x0002 means the right or the bottom
// edge, so read the two together.
#define TCS_RIGHT 0x0002
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_FIXEDWIDTH 0x0400
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_FOCUSNEVER 0x8000

typedef struct tagTCITEMA {
  // TCIF_ bits choosing the valid fields, as in the other item records. The numbers differ between
  // controls, though: lParam is 0x0008 here but 0x0004 in LVIF_PARAM and TVIF_PARAM.
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMA, *LPTCITEMA;
typedef TCITEMA TCITEM;
typedef LPTCITEMA LPTCITEM;
#define TC_ITEM TCITEM

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

typedef struct tagTCHITTESTINFO {
  POINT pt;
  UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;
#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
// Converts between the whole control and the area for page contents: TRUE in wParam goes from
// contents to window rectangle, FALSE the other way. The RECT is changed in place.
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEM TCM_INSERTITEMA

#define TCN_KEYDOWN (TCN_FIRST - 0)
// Carries no tab index; the handler asks with TCM_GETCURSEL. During TCN_SELCHANGING that message
// still gives the old tab, and here the new one.
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

// ---------------------------------------------------------------------------
// Trackbar
// ---------------------------------------------------------------------------
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
// The zero values (here, TBS_BOTTOM and TBS_RIGHT) are defaults and cannot be tested by AND; check
// that the opposite bit is clear. TBS_TOP and TBS_LEFT share 0x0004, with TBS_VERT deciding which
// applies.
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
// Packs both ends into lParam as 16-bit halves, minimum low: 0 to 100 is 0x00640000. Ends that do
// not fit 16 bits need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)

// These arrive in the low word of wParam with WM_HSCROLL or WM_VSCROLL, not as WM_NOTIFY codes,
// and equal the SB_ scroll bar values. Only TB_THUMBPOSITION and TB_THUMBTRACK carry a position in
// the high word; for the others, ask with TBM_GETPOS.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---------------------------------------------------------------------------
// Progress bar
// ---------------------------------------------------------------------------
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

typedef struct {
  int iLow;
  int iHigh;
} PBRANGE, *PPBRANGE;

// Counts from WM_USER like the trackbar, so numbers coincide: WM_USER + 1 is PBM_SETRANGE here and
// TBM_GETRANGEMIN there. A message only has its meaning together with the class of the window it
// is sent to.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
// Advances by the amount stored with PBM_SETSTEP, while PBM_DELTAPOS brings its own amount.
#define PBM_STEPIT (WM_USER + 5)
// Takes the two ends in wParam and lParam as full integers. PBM_SETRANGE packs them into 16-bit
// halves, so a maximum of 100000 needs this one.
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

// Neutral names.
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
