// MFC's control classes: thin wrappers that send the built-in controls'
// messages, as on Windows, and the image list object.
#pragma once

#include "afx_cwnd.h"
#include "afx_gdi.h"
#include "commctrl.h"
#include "windlg.h"

#ifndef VESK_POSITION_DEFINED
#define VESK_POSITION_DEFINED
// An empty tag type: a POSITION is an opaque value to hand back to its owner and is not to be
// dereferenced. The guard macro lets another header define the same pair first.
struct __POSITION {};
typedef __POSITION* POSITION;
#endif

// The base of the control wrappers: creation of a built-in class.
class VESK_PLATFORM_API CVeskControl : public CWnd {
  // As in MFC, this declares the run-time class information and needs its counterpart in one
  // source file.
  DECLARE_DYNAMIC(CVeskControl)
 public:
  using CWnd::Create;

 protected:
  // The Create of each wrapper below ends here and differs in the window class it names.
  BOOL CreateControl(LPCSTR className, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                     DWORD exStyle = 0);
};

// The text, selection and undo state live in the control's window, not in this object, so the
// methods need a created or attached window. The same holds for the other control wrappers here.
class VESK_PLATFORM_API CEdit : public CVeskControl {
  DECLARE_DYNAMIC(CEdit)
 public:
  using CWnd::Create;
  // Declaring this Create would hide the overloads of CWnd; the using line above keeps them
  // callable.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl("EDIT", "", style, rect, parent, id);
  }
  // 0 and -1 select the whole text; a start of -1 removes the selection.
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    SendMessage(EM_SETSEL, (WPARAM)start, end);
    // Must follow EM_SETSEL, since it scrolls to wherever the caret is by then.
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  // Asks for the positions through pointers: the message's return value packs them into 16 bits
  // each, too few for long texts.
  void GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    ::SendMessageA(m_hWnd, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    start = (int)s;
    end = (int)e;
  }
  // 0 asks for the largest limit the control allows. The limit holds for typing and pasting;
  // longer text already there is not cut.
  void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, chars); }
  void SetLimitText(UINT chars) { SendMessage(EM_SETLIMITTEXT, chars); }
  UINT GetLimitText() const { return (UINT)::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0); }
  BOOL GetModify() const { return (BOOL)::SendMessageA(m_hWnd, EM_GETMODIFY, 0, 0); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
  // With nothing selected the text is inserted at the caret. By default the replacement cannot be
  // undone.
  void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, (LPARAM)text); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, readOnly); }
  BOOL CanUndo() const { return (BOOL)::SendMessageA(m_hWnd, EM_CANUNDO, 0, 0); }
  BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
};

class VESK_PLATFORM_API CStatic : public CVeskControl {
  DECLARE_DYNAMIC(CStatic)
 public:
  using CWnd::Create;
  // The default id is the customary one for labels that are not addressed by id.
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CreateControl("STATIC", text, style, rect, parent, id);
  }
  // Returns the bitmap shown before, which the caller may have to free. The control needs the
  // SS_BITMAP style to show one.
  HBITMAP SetBitmap(HBITMAP bitmap) { return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap); }
  HBITMAP GetBitmap() const { return (HBITMAP)::SendMessageA(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0); }
};

class VESK_PLATFORM_API CButton : public CVeskControl {
  DECLARE_DYNAMIC(CButton)
 public:
  using CWnd::Create;
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl("BUTTON", caption, style, rect, parent, id);
  }
  // 0 is unchecked, 1 checked, 2 the undetermined state of a three-state button.
  int GetCheck() const { return (int)::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, (WPARAM)check); }
  UINT GetState() const { return (UINT)::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0); }
  // Changes just the pressed look; the check mark is SetCheck's matter.
  void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
  // The low 16 bits of a window style belong to the window class, here the BS_ values; the upper
  // ones are the general WS_ styles.
  UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  HBITMAP SetBitmap(HBITMAP bitmap) { return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap); }
  HBITMAP GetBitmap() const { return (HBITMAP)::SendMessageA(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0); }
  // The parent's owner-draw handler of this button (reflected WM_DRAWITEM).
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  // The way by which a message sent to the parent comes back to the button. As in MFC, TRUE means
  // it is handled here and *result is the answer.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Entries are addressed by an index from 0, and CB_ERR (-1) reports a failure or no selection.
class VESK_PLATFORM_API CComboBox : public CVeskControl {
  DECLARE_DYNAMIC(CComboBox)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl("COMBOBOX", "", style, rect, parent, id);
  }
  // Returns the entry's index, which in a sorted box need not be the last one.
  int AddString(LPCSTR text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
  // Puts the text exactly at the index, even in a sorted box; -1 appends it.
  int InsertString(int index, LPCSTR text) { return (int)SendMessage(CB_INSERTSTRING, index, (LPARAM)text); }
  // Later entries move down by one, so a loop that deletes several should run from the end.
  int DeleteString(UINT index) { return (int)SendMessage(CB_DELETESTRING, index); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return (int)::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0); }
  int GetCurSel() const { return (int)::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0); }
  // -1 clears the selection. The parent gets no CBN_SELCHANGE for a change made by this call.
  int SetCurSel(int index) { return (int)SendMessage(CB_SETCURSEL, index); }
  // A failure also reads as -1, so data of that value cannot be told from an error.
  DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)::SendMessageA(m_hWnd, CB_GETITEMDATA, index, 0); }
  int SetItemData(int index, DWORD_PTR data) { return (int)SendMessage(CB_SETITEMDATA, index, (LPARAM)data); }
  // The buffer must hold GetLBTextLen + 1 characters; the message carries no size to stop at.
  int GetLBText(int index, LPSTR buffer) const {
    return (int)::SendMessageA(m_hWnd, CB_GETLBTEXT, index, (LPARAM)buffer);
  }
  int GetLBTextLen(int index) const { return (int)::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, index, 0); }
  // Finds an entry that begins with the text, ignoring case. The search starts after the given
  // index and wraps round, so -1 begins at the top.
  int FindString(int start, LPCSTR text) const {
    return (int)::SendMessageA(m_hWnd, CB_FINDSTRING, start, (LPARAM)text);
  }
  // Searches like FindString, but the whole entry has to match.
  int FindStringExact(int start, LPCSTR text) const {
    return (int)::SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, start, (LPARAM)text);
  }
  // Without a match the selection stays as it was and the result is CB_ERR.
  int SelectString(int start, LPCSTR text) { return (int)SendMessage(CB_SELECTSTRING, start, (LPARAM)text); }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
  BOOL GetDroppedState() const { return (BOOL)::SendMessageA(m_hWnd, CB_GETDROPPEDSTATE, 0, 0); }
};

// Owns a native image list: the destructor gives it up through DeleteImageList. Copying is
// deleted, because two objects would otherwise free the same handle.
class VESK_PLATFORM_API CImageList : public CObject {
  DECLARE_DYNAMIC(CImageList)
 public:
  CImageList() = default;
  ~CImageList() override { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
    // The answer is Attach's, also when the creation failed and passes it NULL.
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
  }
  // From a bitmap resource of the calling module, cut into images cx wide.
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
    return CreateFromBitmap(VeskCurrentModule(), bitmapId, cx, grow, mask);
  }
  BOOL CreateFromBitmap(HMODULE module, UINT bitmapId, int cx, int grow, COLORREF mask);
  BOOL Attach(HIMAGELIST list);
  // Hands the list over to the caller, who then has to destroy it; the destructor no longer does.
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  // SetImageList and GetImageList of the list, tree and tab controls turn the returned handle into
  // an object here.
  static CImageList* FromHandle(HIMAGELIST list);
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  // The bitmap is cut into images of the list's width: one 64 wide adds four to a list of width
  // 16. The index of the first is returned, -1 on failure. The pixels are copied, so the caller
  // keeps its bitmap.
  int Add(CBitmap* image, CBitmap* mask) {
    return ImageList_Add(m_hImageList, (HBITMAP)(image ? image->GetSafeHandle() : NULL),
                         mask ? (HBITMAP)mask->GetSafeHandle() : NULL);
  }
  // Pixels of the mask colour become transparent, so no separate mask bitmap is needed.
  int Add(CBitmap* image, COLORREF mask) {
    return ImageList_AddMasked(m_hImageList, (HBITMAP)(image ? image->GetSafeHandle() : NULL), mask);
  }
  // Index -1 makes the replace call append the icon instead.
  int Add(HICON icon) { return ImageList_ReplaceIcon(m_hImageList, -1, icon); }
  // Later images move down by one, so indexes kept elsewhere change meaning; -1 removes the whole
  // set.
  BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
  BOOL Draw(CDC* dc, int index, POINT point, UINT style) {
    return ImageList_Draw(m_hImageList, index, (dc ? dc->GetSafeHdc() : NULL), point.x, point.y, style);
  }
  COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
  BOOL GetImageInfo(int index, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, index, info); }

  // A drag runs BeginDrag, DragEnter, DragMove for the mouse steps, DragLeave, EndDrag. The hot
  // spot is the cursor's place within the image. The later calls are static because the system
  // keeps one drag image at a time.
  BOOL BeginDrag(int index, CPoint hotSpot) { return ImageList_BeginDrag(m_hImageList, index, hotSpot.x, hotSpot.y); }
  static void EndDrag() { ImageList_EndDrag(); }
  // The point counts from the window's upper left corner, borders included, not from its client
  // area; without a window it is a screen position.
  static BOOL DragEnter(CWnd* lock, CPoint point) {
    return ImageList_DragEnter((lock ? lock->GetSafeHwnd() : NULL), point.x, point.y);
  }
  static BOOL DragLeave(CWnd* lock) { return ImageList_DragLeave((lock ? lock->GetSafeHwnd() : NULL)); }
  static BOOL DragMove(CPoint point) { return ImageList_DragMove(point.x, point.y); }
  // Hide the image before redrawing what lies under it and show it afterwards, else traces of it
  // stay on the screen.
  static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }

  HIMAGELIST m_hImageList = NULL;
};

// Items and columns count from 0, and subitem 0 is the item's own text. An index of -1 means none
// or a failure.
class VESK_PLATFORM_API CListCtrl : public CVeskControl {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(WC_LISTVIEWA, "", style, rect, parent, id);
  }
  int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int column) { return (BOOL)SendMessage(LVM_DELETECOLUMN, column); }
  int GetColumnWidth(int column) const { return (int)::SendMessageA(m_hWnd, LVM_GETCOLUMNWIDTH, column, 0); }
  BOOL SetColumnWidth(int column, int width) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, column, width); }
  DWORD GetExtendedStyle() const { return (DWORD)::SendMessageA(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0); }
  // The mask of 0 replaces the whole set of extended styles; to add one, combine it with
  // GetExtendedStyle first.
  DWORD SetExtendedStyle(DWORD style) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style); }
  // A null list takes the present one away. The previous list is returned, or what FromHandle
  // makes of a NULL handle.
  CImageList* SetImageList(CImageList* list, int which) {
    return CImageList::FromHandle(
        (HIMAGELIST)SendMessage(LVM_SETIMAGELIST, which, (LPARAM)(list ? list->GetSafeHandle() : NULL)));
  }
  CImageList* GetImageList(int which) const {
    return CImageList::FromHandle((HIMAGELIST)::SendMessageA(m_hWnd, LVM_GETIMAGELIST, which, 0));
  }

  int GetItemCount() const { return (int)::SendMessageA(m_hWnd, LVM_GETITEMCOUNT, 0, 0); }
  // Room for this many items before a long run of insertions; an
  // owner-data list has this many items.
  void SetItemCount(int count) { SendMessage(LVM_SETITEMCOUNT, count); }
  // The flags matter for owner-data lists; the default leaves the items on screen from being
  // repainted at once.
  BOOL SetItemCountEx(int count, DWORD flags = LVSICF_NOINVALIDATEALL) {
    return (BOOL)SendMessage(LVM_SETITEMCOUNT, count, flags);
  }
  // The item states the parent keeps and gives when asked (LVN_GETDISPINFO).
  BOOL SetCallbackMask(UINT mask) { return (BOOL)SendMessage(LVM_SETCALLBACKMASK, mask); }
  UINT GetCallbackMask() const { return (UINT)::SendMessageA(m_hWnd, LVM_GETCALLBACKMASK, 0, 0); }
  // The item's iItem is the wanted place; a sorted list may choose another, so go on with the
  // returned index.
  int InsertItem(const LVITEMA* item) { return (int)SendMessage(LVM_INSERTITEMA, 0, (LPARAM)item); }
  // The mask names the text alone, so the zeros for state, image and parameter are ignored.
  int InsertItem(int index, LPCSTR text) { return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0); }
  int InsertItem(int index, LPCSTR text, int image) {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
  }
  int InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM param);
  // Items behind it move up one place, so delete several from the highest index down.
  BOOL DeleteItem(int index) { return (BOOL)SendMessage(LVM_DELETEITEM, index); }
  BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
  // The caller fills in the mask and the item and subitem numbers, and for text also a buffer and
  // its size.
  BOOL GetItem(LVITEMA* item) const { return (BOOL)::SendMessageA(m_hWnd, LVM_GETITEMA, 0, (LPARAM)item); }
  BOOL SetItem(const LVITEMA* item) { return (BOOL)SendMessage(LVM_SETITEMA, 0, (LPARAM)item); }
  BOOL SetItemText(int index, int subItem, LPCSTR text);
  // The text into the buffer; its length.
  int GetItemText(int index, int subItem, LPSTR buffer, int size) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  // Changes just the bits named in the mask: state 0 with mask LVIS_SELECTED deselects. Index -1
  // applies it to the entire list.
  BOOL SetItemState(int index, UINT state, UINT mask);
  UINT GetItemState(int index, UINT mask) const {
    return (UINT)::SendMessageA(m_hWnd, LVM_GETITEMSTATE, index, mask);
  }
  BOOL SetCheck(int index, BOOL check = TRUE) {
    // A check box is a state image: number 1 is the empty box, 2 the ticked one. The macro shifts
    // the number to bit 12, so checked is 0x2000 and unchecked 0x1000.
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
  // Reads it back: 0x2000 >> 12 is 2, less 1 is 1, so TRUE. An item without a state image gives 0
  // - 1, which wraps round as unsigned and is FALSE.
  BOOL GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
  // The search starts behind the index, so -1 includes the first item.
  int GetNextItem(int index, int flags) const {
    return (int)::SendMessageA(m_hWnd, LVM_GETNEXTITEM, (WPARAM)index, MAKELPARAM(flags, 0));
  }
  UINT GetSelectedCount() const { return (UINT)::SendMessageA(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0); }
  // The selected items in order; a position is the item index + 1.
  POSITION GetFirstSelectedItemPosition() const {
    // The added 1 keeps item 0 apart from NULL; with nothing selected, -1 + 1 gives NULL.
    return (POSITION)(INT_PTR)(1 + GetNextItem(-1, LVNI_SELECTED));
  }
  int GetNextSelectedItem(POSITION& pos) const {
    // Position 3 is item 2; if item 5 is selected next, pos becomes 6, and after the last one
    // NULL. The position must not be NULL on entry.
    int index = (int)(INT_PTR)pos - 1;
    pos = (POSITION)(INT_PTR)(1 + GetNextItem(index, LVNI_SELECTED));
    return index;
  }
  // The mark is the item from which a range selection with Shift starts.
  int GetSelectionMark() const { return (int)::SendMessageA(m_hWnd, LVM_GETSELECTIONMARK, 0, 0); }
  int SetSelectionMark(int index) { return (int)SendMessage(LVM_SETSELECTIONMARK, 0, index); }
  // Starts behind the given item, so -1 searches from the top.
  int FindItem(LVFINDINFOA* info, int start = -1) const {
    return (int)::SendMessageA(m_hWnd, LVM_FINDITEMA, start, (LPARAM)info);
  }
  // The caller sets the point; the control fills in the item and the flags for the part that was
  // hit.
  int HitTest(LVHITTESTINFO* info) const { return (int)::SendMessageA(m_hWnd, LVM_HITTEST, 0, (LPARAM)info); }
  int HitTest(CPoint point, UINT* flags = NULL) const;
  int SubItemHitTest(LVHITTESTINFO* info) { return (int)SendMessage(LVM_SUBITEMHITTEST, 0, (LPARAM)info); }
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
  BOOL GetSubItemRect(int index, int subItem, int code, CRect& rect) const;
  // With partialOK an item that is partly in view is not scrolled.
  BOOL EnsureVisible(int index, BOOL partialOK) { return (BOOL)SendMessage(LVM_ENSUREVISIBLE, index, partialOK); }
  int GetTopIndex() const { return (int)::SendMessageA(m_hWnd, LVM_GETTOPINDEX, 0, 0); }
  int GetCountPerPage() const { return (int)::SendMessageA(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0); }
  // Just marks the items for repainting; they are drawn with the next WM_PAINT.
  BOOL RedrawItems(int first, int last) { return (BOOL)SendMessage(LVM_REDRAWITEMS, first, last); }
  BOOL Update(int index) { return (BOOL)SendMessage(LVM_UPDATE, index); }
  // The compare function gets the data values of two items, not their indexes, so give the items
  // usable data before sorting. The data argument is passed on as its third parameter.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return (BOOL)SendMessage(LVM_SORTITEMS, (WPARAM)data, (LPARAM)compare);
  }
  // The edit control exists only while the label is edited, so do not keep the pointer. The list
  // needs the focus and the LVS_EDITLABELS style.
  CEdit* EditLabel(int index) { return CWnd::FromHandleAs<CEdit>((HWND)SendMessage(LVM_EDITLABELA, index)); }
  CEdit* GetEditControl() const {
    return CWnd::FromHandleAs<CEdit>((HWND)::SendMessageA(m_hWnd, LVM_GETEDITCONTROL, 0, 0));
  }
  // Colours the area behind the items; the background of the texts is set apart by SetTextBkColor.
  BOOL SetBkColor(COLORREF color) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, color); }
  BOOL SetTextColor(COLORREF color) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, color); }
  BOOL SetTextBkColor(COLORREF color) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, color); }
  int GetStringWidth(LPCSTR text) const { return (int)::SendMessageA(m_hWnd, LVM_GETSTRINGWIDTHA, 0, (LPARAM)text); }
};

// Items are known by handles, not by indexes, and a handle is valid until its item is deleted.
// NULL means no item.
class VESK_PLATFORM_API CTreeCtrl : public CVeskControl {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(WC_TREEVIEWA, "", style, rect, parent, id);
  }
  HTREEITEM InsertItem(LPTVINSERTSTRUCTA insert) {
    return (HTREEITEM)SendMessage(TVM_INSERTITEMA, 0, (LPARAM)insert);
  }
  HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                       LPARAM param, HTREEITEM parent, HTREEITEM after);
  // Adds the item as the last top-level one unless a parent or a predecessor is given.
  HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
  }
  HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent,
                      after);
  }
  // The item's children go with it, so their handles are invalid afterwards too.
  BOOL DeleteItem(HTREEITEM item) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)item); }
  BOOL DeleteAllItems() { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
  UINT GetCount() const { return (UINT)::SendMessageA(m_hWnd, TVM_GETCOUNT, 0, 0); }
  // The neighbour getters below differ just in the relation code; those for the root, selection,
  // drop target and first visible item start from no item and pass NULL.
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
    return (HTREEITEM)::SendMessageA(m_hWnd, TVM_GETNEXTITEM, code, (LPARAM)item);
  }
  HTREEITEM GetRootItem() const { return GetNextItem(NULL, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(NULL, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(NULL, TVGN_DROPHILITE); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(NULL, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  // Looks for a child that is really in the tree; one merely announced by an expand button does
  // not count.
  BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != NULL; }
  BOOL Select(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_SELECTITEM, code, (LPARAM)item); }
  // Moves the real selection, which notifies the parent; SelectDropTarget merely highlights an
  // item. NULL clears either.
  BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
  BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
  BOOL Expand(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_EXPAND, code, (LPARAM)item); }
  // Expands collapsed parents where needed, besides scrolling.
  BOOL EnsureVisible(HTREEITEM item) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, (LPARAM)item); }
  // The caller sets hItem and the mask beforehand, and a buffer with its size when it wants the
  // text.
  BOOL GetItem(TVITEMA* item) const { return (BOOL)::SendMessageA(m_hWnd, TVM_GETITEMA, 0, (LPARAM)item); }
  BOOL SetItem(TVITEMA* item) { return (BOOL)SendMessage(TVM_SETITEMA, 0, (LPARAM)item); }
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  // The text into the buffer; its length.
  int GetItemText(HTREEITEM item, LPSTR buffer, int size) const;
  BOOL SetItemText(HTREEITEM item, LPCSTR text);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  UINT GetItemState(HTREEITEM item, UINT mask) const {
    return (UINT)::SendMessageA(m_hWnd, TVM_GETITEMSTATE, (WPARAM)item, mask);
  }
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  // Fails for an item that is not visible, such as a child of a collapsed parent. textOnly gives
  // the label's box instead of the full line.
  BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
  HTREEITEM HitTest(TVHITTESTINFO* info) const {
    return (HTREEITEM)::SendMessageA(m_hWnd, TVM_HITTEST, 0, (LPARAM)info);
  }
  HTREEITEM HitTest(CPoint point, UINT* flags = NULL) const;
  // Orders the children by their text; SortChildrenCB uses a callback that compares the items'
  // data values instead.
  BOOL SortChildren(HTREEITEM item) { return (BOOL)SendMessage(TVM_SORTCHILDREN, 0, (LPARAM)item); }
  BOOL SortChildrenCB(LPTVSORTCB sort) { return (BOOL)SendMessage(TVM_SORTCHILDRENCB, 0, (LPARAM)sort); }
  CImageList* SetImageList(CImageList* list, int which) {
    return CImageList::FromHandle(
        (HIMAGELIST)SendMessage(TVM_SETIMAGELIST, which, (LPARAM)(list ? list->GetSafeHandle() : NULL)));
  }
  CImageList* GetImageList(int which) const {
    return CImageList::FromHandle((HIMAGELIST)::SendMessageA(m_hWnd, TVM_GETIMAGELIST, which, 0));
  }
  // A new image list the caller deletes, or NULL.
  CImageList* CreateDragImage(HTREEITEM item);
  CEdit* EditLabel(HTREEITEM item) {
    // The item goes in the second parameter here, unlike the list's message, which takes its index
    // in the first.
    return CWnd::FromHandleAs<CEdit>((HWND)SendMessage(TVM_EDITLABELA, 0, (LPARAM)item));
  }
  CEdit* GetEditControl() const {
    return CWnd::FromHandleAs<CEdit>((HWND)::SendMessageA(m_hWnd, TVM_GETEDITCONTROL, 0, 0));
  }
  UINT GetIndent() const { return (UINT)::SendMessageA(m_hWnd, TVM_GETINDENT, 0, 0); }
  void SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
  // Counts the items that fit fully into the window, not those that exist.
  UINT GetVisibleCount() const { return (UINT)::SendMessageA(m_hWnd, TVM_GETVISIBLECOUNT, 0, 0); }
};

// Holds just the tabs: the pages' windows are not part of it, and the program shows and hides them
// when the tab changes.
class VESK_PLATFORM_API CTabCtrl : public CVeskControl {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(WC_TABCONTROLA, "", style, rect, parent, id);
  }
  LONG InsertItem(int index, TCITEMA* item) { return (LONG)SendMessage(TCM_INSERTITEMA, index, (LPARAM)item); }
  LONG InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM param);
  LONG InsertItem(int index, LPCSTR text) { return InsertItem(TCIF_TEXT, index, text, 0, 0); }
  LONG InsertItem(int index, LPCSTR text, int image) {
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, index, text, image, 0);
  }
  BOOL DeleteItem(int index) { return (BOOL)SendMessage(TCM_DELETEITEM, index); }
  BOOL DeleteAllItems() { return (BOOL)SendMessage(TCM_DELETEALLITEMS); }
  BOOL GetItem(int index, TCITEMA* item) const {
    return (BOOL)::SendMessageA(m_hWnd, TCM_GETITEMA, index, (LPARAM)item);
  }
  BOOL SetItem(int index, TCITEMA* item) { return (BOOL)SendMessage(TCM_SETITEMA, index, (LPARAM)item); }
  int GetItemCount() const { return (int)::SendMessageA(m_hWnd, TCM_GETITEMCOUNT, 0, 0); }
  int GetCurSel() const { return (int)::SendMessageA(m_hWnd, TCM_GETCURSEL, 0, 0); }
  // Returns the tab selected before. The parent gets no TCN_SELCHANGE from this call, so the
  // caller has to switch the page itself.
  int SetCurSel(int index) { return (int)SendMessage(TCM_SETCURSEL, index); }
  BOOL GetItemRect(int index, LPRECT rect) const {
    return (BOOL)::SendMessageA(m_hWnd, TCM_GETITEMRECT, index, (LPARAM)rect);
  }
  // larger FALSE: from a window rectangle to its display area; TRUE: back.
  void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, larger, (LPARAM)rect); }
  int HitTest(TCHITTESTINFO* info) const { return (int)::SendMessageA(m_hWnd, TCM_HITTEST, 0, (LPARAM)info); }
  CImageList* SetImageList(CImageList* list) {
    return CImageList::FromHandle(
        (HIMAGELIST)SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)(list ? list->GetSafeHandle() : NULL)));
  }
  CImageList* GetImageList() const {
    return CImageList::FromHandle((HIMAGELIST)::SendMessageA(m_hWnd, TCM_GETIMAGELIST, 0, 0));
  }
  CSize SetItemSize(CSize size) {
    // Both sizes travel as width in the low and height in the high 16 bits: 80 by 20 is
    // 0x00140050. The previous size comes back in the same form.
    DWORD old = (DWORD)SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
    return CSize(LOWORD(old), HIWORD(old));
  }
};

class VESK_PLATFORM_API CSliderCtrl : public CVeskControl {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(TRACKBAR_CLASSA, "", style, rect, parent, id);
  }
  int GetPos() const { return (int)::SendMessageA(m_hWnd, TBM_GETPOS, 0, 0); }
  // TRUE redraws the slider at its new place. A position outside the range is moved to the nearer
  // end.
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
  int GetRangeMin() const { return (int)::SendMessageA(m_hWnd, TBM_GETRANGEMIN, 0, 0); }
  int GetRangeMax() const { return (int)::SendMessageA(m_hWnd, TBM_GETRANGEMAX, 0, 0); }
  void GetRange(int& minPos, int& maxPos) const {
    minPos = GetRangeMin();
    maxPos = GetRangeMax();
  }
  void SetRangeMin(int minPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, minPos); }
  void SetRangeMax(int maxPos, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, maxPos); }
  void SetRange(int minPos, int maxPos, BOOL redraw = FALSE) {
    // The first end is set without a redraw, so the slider is not painted with half of the new
    // range.
    SetRangeMin(minPos, FALSE);
    SetRangeMax(maxPos, redraw);
  }
  // Takes effect on sliders with the TBS_AUTOTICKS style.
  void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, freq); }
  void ClearTics(BOOL redraw = FALSE) { SendMessage(TBM_CLEARTICS, redraw); }
  // The page size is the step for Page Up, Page Down and clicks beside the thumb; the line size is
  // that for the arrow keys.
  int SetPageSize(int size) { return (int)SendMessage(TBM_SETPAGESIZE, 0, size); }
  int GetPageSize() const { return (int)::SendMessageA(m_hWnd, TBM_GETPAGESIZE, 0, 0); }
  int SetLineSize(int size) { return (int)SendMessage(TBM_SETLINESIZE, 0, size); }
  int GetLineSize() const { return (int)::SendMessageA(m_hWnd, TBM_GETLINESIZE, 0, 0); }
};

class VESK_PLATFORM_API CProgressCtrl : public CVeskControl {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(PROGRESS_CLASSA, "", style, rect, parent, id);
  }
  // Each end has 16 bits, so limits above 32767 need SetRange32.
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, lower, upper); }
  void GetRange(int& lower, int& upper) const {
    PBRANGE range{};
    ::SendMessageA(m_hWnd, PBM_GETRANGE, 0, (LPARAM)&range);
    lower = range.iLow;
    upper = range.iHigh;
  }
  int GetPos() const { return (int)::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0); }
  // Returns the position before the change, as OffsetPos and StepIt do.
  int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, pos); }
  int OffsetPos(int delta) { return (int)SendMessage(PBM_DELTAPOS, delta); }
  int SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, step); }
  // Advances by the SetStep amount; past the upper end the bar starts over from the lower one,
  // whereas OffsetPos stops at the end.
  int StepIt() { return (int)SendMessage(PBM_STEPIT); }
};
