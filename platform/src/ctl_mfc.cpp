// The out-of-line parts of MFC's control classes and image lists.
#include <cstring>
#include <map>

#include "afx_controls.h"
#include "afx_menu.h"

// Turns method calls on controls into Win32 messages and item structures, and keeps the maps that
// lead from image list and menu handles back to their C++ objects. The list, tree and tab methods
// hold no state here: they fill a zeroed structure and either send it or pass it to an overload
// that takes the structure. Image lists and menus share one scheme, in which Attach and Detach
// maintain a permanent map and FromHandle searches that map before falling back to a second map of
// wrappers it creates itself.
IMPLEMENT_DYNAMIC(CVeskControl, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CVeskControl)
IMPLEMENT_DYNAMIC(CStatic, CVeskControl)
IMPLEMENT_DYNAMIC(CButton, CVeskControl)
IMPLEMENT_DYNAMIC(CComboBox, CVeskControl)
IMPLEMENT_DYNAMIC(CListCtrl, CVeskControl)
IMPLEMENT_DYNAMIC(CTreeCtrl, CVeskControl)
IMPLEMENT_DYNAMIC(CTabCtrl, CVeskControl)
IMPLEMENT_DYNAMIC(CSliderCtrl, CVeskControl)
IMPLEMENT_DYNAMIC(CProgressCtrl, CVeskControl)
IMPLEMENT_DYNAMIC(CImageList, CObject)
IMPLEMENT_DYNAMIC(CMenu, CObject)

BOOL CVeskControl::CreateControl(LPCSTR className, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                                 DWORD exStyle) {
  // The class must be registered before CreateEx names it, or window creation fails. This runs for
  // every control created, so registration has to tolerate repeated calls.
  VeskRegisterControlClasses();
  return CWnd::CreateEx(exStyle, className, text, style, rect, parent, id);
}

// With no override an owner-drawn button paints nothing, yet OnChildNotify still reports the
// message as handled.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The button type is a number in the low style bits, not a flag, so it is masked and compared
  // whole. BS_AUTORADIOBUTTON (9) shares bits with BS_OWNERDRAW (11), and a plain bit test would
  // confuse them.
  if (message == WM_DRAWITEM && (GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CVeskControl::OnChildNotify(message, wParam, lParam, result);
}

// List control -----------------------------------------------------------------

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem) {
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_FMT;
  col.pszText = const_cast<LPSTR>(heading);
  col.fmt = format;
  // -1 means "not given": the mask bit stays clear and the control ignores the field. A width of 0
  // is still passed on as a real width.
  if (width != -1) col.mask |= LVCF_WIDTH, col.cx = width;
  if (subItem != -1) col.mask |= LVCF_SUBITEM, col.iSubItem = subItem;
  return (int)SendMessage(LVM_INSERTCOLUMNA, column, (LPARAM)&col);
}

// All fields are copied whatever the mask says; the control reads only those the mask names. With
// LVIF_TEXT alone, image and param have no effect.
int CListCtrl::InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM param) {
  LVITEMA item{};
  item.mask = mask;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text);
  item.state = state;
  item.stateMask = stateMask;
  item.iImage = image;
  item.lParam = param;
  return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text) {
  LVITEMA item{};
  // This message takes the row in wParam and needs no mask, so iItem and mask stay zero.
  item.iSubItem = subItem;
  item.pszText = const_cast<LPSTR>(text);
  return (BOOL)SendMessage(LVM_SETITEMTEXTA, index, (LPARAM)&item);
}

int CListCtrl::GetItemText(int index, int subItem, LPSTR buffer, int size) const {
  LVITEMA item{};
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = size;
  return (int)::SendMessageA(m_hWnd, LVM_GETITEMTEXTA, index, (LPARAM)&item);
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = (LPARAM)data;
  return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // The structure starts zeroed, so a failed lookup returns 0, which looks the same as a stored 0.
  GetItem(&item);
  return (DWORD_PTR)item.lParam;
}

// Only the bits in mask change: state 0 with mask LVIS_SELECTED deselects the row and leaves its
// other states alone.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMA item{};
  item.state = state;
  item.stateMask = mask;
  return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item);
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  int index = HitTest(&hit);
  if (flags) *flags = hit.flags;
  return index;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  // The message reads the wanted part (an LVIR_ code) from left before it overwrites the rectangle
  // with the answer, so rect must not be null.
  rect->left = (LONG)code;
  return (BOOL)::SendMessageA(m_hWnd, LVM_GETITEMRECT, index, (LPARAM)rect);
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, CRect& rect) const {
  // Here top carries the column and left the LVIR_ code on the way in; both are replaced by
  // coordinates on success.
  rect.top = subItem;
  rect.left = code;
  return (BOOL)::SendMessageA(m_hWnd, LVM_GETSUBITEMRECT, index, (LPARAM)(LPRECT)rect);
}

// Tree control -----------------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM param, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTA insert{};
  // Parent and predecessor set the position in the tree; the mask governs only the fields inside
  // insert.item.
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = mask;
  insert.item.pszText = const_cast<LPSTR>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.state = state;
  insert.item.stateMask = stateMask;
  insert.item.lParam = param;
  return InsertItem(&insert);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMA it{};
  it.mask = TVIF_PARAM;
  it.hItem = item;
  GetItem(&it);
  return (DWORD_PTR)it.lParam;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMA it{};
  it.mask = TVIF_PARAM;
  it.hItem = item;
  it.lParam = (LPARAM)data;
  return SetItem(&it);
}

int CTreeCtrl::GetItemText(HTREEITEM item, LPSTR buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  // Terminating the buffer first makes strlen return 0 when GetItem fails and writes nothing.
  buffer[0] = '\0';
  TVITEMA it{};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buffer;
  it.cchTextMax = size;
  GetItem(&it);
  return (int)std::strlen(buffer);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text) {
  TVITEMA it{};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = const_cast<LPSTR>(text);
  return SetItem(&it);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEMA it{};
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it.hItem = item;
  BOOL ok = GetItem(&it);
  // Both outputs are written even when GetItem fails, so the return value decides whether they
  // mean anything.
  image = it.iImage;
  selectedImage = it.iSelectedImage;
  return ok;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TVITEMA it{};
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it.hItem = item;
  it.iImage = image;
  it.iSelectedImage = selectedImage;
  return SetItem(&it);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMA it{};
  it.mask = TVIF_STATE;
  it.hItem = item;
  it.state = state;
  it.stateMask = mask;
  return SetItem(&it);
}

// The message expects the item handle in the first bytes of the rectangle's own memory, then
// overwrites them with the result. An 8-byte handle covers left and top when LONG has 4 bytes.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  *reinterpret_cast<HTREEITEM*>(rect) = item;
  return (BOOL)::SendMessageA(m_hWnd, TVM_GETITEMRECT, textOnly, (LPARAM)rect);
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  TVHITTESTINFO hit{};
  hit.pt = point;
  HTREEITEM item = HitTest(&hit);
  if (flags) *flags = hit.flags;
  return item;
}

// The caller receives a heap object. Attach enters it in the permanent map, so FromHandle on the
// same list returns this very object.
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
  auto list = (HIMAGELIST)SendMessage(TVM_CREATEDRAGIMAGE, 0, (LPARAM)item);
  if (!list) return NULL;
  auto* image = new CImageList;
  image->Attach(list);
  return image;
}

// Tab control -------------------------------------------------------------------

LONG CTabCtrl::InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM param) {
  TCITEMA item{};
  item.mask = mask;
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  item.lParam = param;
  return InsertItem(index, &item);
}

// Image lists and menus: permanent objects by handle ------------------------------

namespace {
// Each pair of handle and class types gets its own map, created on first use. It is never deleted,
// so wrappers destroyed during program exit can still erase their entries.
template <class H, class T>
std::map<H, T*>& Permanent() {
  static auto* map = new std::map<H, T*>;
  return *map;
}
template <class H, class T>
std::map<H, T*>& Temporary() {
  static auto* map = new std::map<H, T*>;
  return *map;
}
}  // namespace

BOOL CImageList::Attach(HIMAGELIST list) {
  // An object that already holds a list must Detach first; otherwise the old handle's map entry
  // would keep pointing here.
  if (!list || m_hImageList) return FALSE;
  m_hImageList = list;
  Permanent<HIMAGELIST, CImageList>()[list] = this;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  if (list) Permanent<HIMAGELIST, CImageList>().erase(list);
  m_hImageList = NULL;
  return list;
}

BOOL CImageList::DeleteImageList() {
  HIMAGELIST list = Detach();
  if (!list) return FALSE;
  // A temporary wrapper for the same handle stays in its map but loses the handle. Pointers handed
  // out earlier then hold NULL instead of a destroyed list, and FromHandle refills the wrapper if
  // the handle value comes back.
  if (auto it = Temporary<HIMAGELIST, CImageList>().find(list); it != Temporary<HIMAGELIST, CImageList>().end()) {
    it->second->m_hImageList = NULL;
  }
  return ImageList_Destroy(list);
}

CImageList* CImageList::FromHandle(HIMAGELIST list) {
  if (!list) return NULL;
  auto& permanent = Permanent<HIMAGELIST, CImageList>();
  if (auto it = permanent.find(list); it != permanent.end()) return it->second;
  auto& temporary = Temporary<HIMAGELIST, CImageList>();
  auto it = temporary.find(list);
  // The comparison fails for a wrapper that DeleteImageList has cleared; the code below then
  // reuses that object rather than allocating another.
  if (it != temporary.end() && it->second->m_hImageList == list) return it->second;
  // A wrapper that does not own the list (never attached, never deleted).
  auto* wrapper = it != temporary.end() ? it->second : new CImageList;
  wrapper->m_hImageList = list;
  temporary[list] = wrapper;
  return wrapper;
}

BOOL CImageList::CreateFromBitmap(HMODULE module, UINT bitmapId, int cx, int grow, COLORREF mask) {
  HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCE(bitmapId));
  if (!bitmap) return FALSE;
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  // The bitmap is a strip of images, each cx wide and as tall as the bitmap: 64x16 with cx 16
  // yields four.
  BOOL ok = Create(cx, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, grow);
  if (ok) ImageList_AddMasked(m_hImageList, bitmap, mask);
  // The image list copies the pixels, so the bitmap is released whether or not Create succeeded.
  DeleteObject(bitmap);
  return ok;
}

// Destroying the object destroys the menu it holds; to keep the menu alive, call Detach first.
CMenu::~CMenu() { DestroyMenu(); }

BOOL CMenu::DestroyMenu() {
  // Detach removes the map entry before the handle dies, so FromHandle cannot find this object
  // under a dead handle.
  HMENU menu = Detach();
  return menu ? ::DestroyMenu(menu) : FALSE;
}

BOOL CMenu::Attach(HMENU menu) {
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  Permanent<HMENU, CMenu>()[menu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  if (menu) Permanent<HMENU, CMenu>().erase(menu);
  m_hMenu = NULL;
  return menu;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return NULL;
  auto& permanent = Permanent<HMENU, CMenu>();
  // An attached object wins over a temporary wrapper. Without one, repeated calls for a handle
  // return the same wrapper, which is not entered in the permanent map.
  if (auto it = permanent.find(menu); it != permanent.end()) return it->second;
  auto& temporary = Temporary<HMENU, CMenu>();
  auto it = temporary.find(menu);
  CMenu* wrapper = it != temporary.end() ? it->second : new CMenu;
  wrapper->m_hMenu = menu;
  temporary[menu] = wrapper;
  return wrapper;
}
