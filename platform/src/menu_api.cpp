// Menus: item lists behind serial handles, menu resources, and pop-up menus
// run modally over QMenu (or answered by the test hook).
#include <QAction>
#include <QCursor>
#include <map>
#include <memory>

#include "ctl_common.h"
#include "dlg_template.h"
#include "menu_model.h"
#include "qt_app.h"
#include "vesk_resource_data.h"

namespace {

using vesk::menu::Item;

struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

// Allocated once and not deleted, so menu calls made during static destruction still find the map.
// A Menu keeps its address while others come and go, until its own handle is destroyed.
std::map<HMENU, std::unique_ptr<Menu>>& Menus() {
  static auto* menus = new std::map<HMENU, std::unique_ptr<Menu>>;
  return *menus;
}

Menu* Find(HMENU handle) {
  auto it = Menus().find(handle);
  return it == Menus().end() ? nullptr : it->second.get();
}

// Handles count up and are not reused, so a stale one finds nothing instead of a newer menu.
HMENU NewMenu(bool popup) {
  static ULONG_PTR next = 0x6100;
  auto handle = reinterpret_cast<HMENU>(next++);
  auto menu = std::make_unique<Menu>();
  menu->popup = popup;
  Menus()[handle] = std::move(menu);
  return handle;
}

// The item an (id or position) names, searching pop-ups for ids as
// Windows does; the menu that holds it through *owner.
Item* Locate(HMENU handle, UINT item, UINT flags, Menu** owner = nullptr, size_t* index = nullptr) {
  Menu* m = Find(handle);
  if (!m) return nullptr;
  // A position counts only in the menu given; pop-ups are not entered. The pointer returned goes
  // into the item vector and is stale after any insert or erase there.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (index) *index = item;
    return &m->items[item];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    // Pop-ups and separators never match by id. The search is depth first in item order, so an id
    // inside an early pop-up wins over the same id further down in this menu.
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (owner) *owner = m;
      if (index) *index = i;
      return &it;
    }
    if (it.flags & MF_POPUP)
      if (Item* found = Locate(it.popup, item, flags, owner, index)) return found;
  }
  return nullptr;
}

constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT | MF_MENUBARBREAK | MF_MENUBREAK;

// Flags that describe the call and not the item are dropped. One argument serves as pop-up handle
// or command id, as MF_POPUP tells.
Item MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  Item it;
  it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_CHANGE | MF_DELETE | MF_REMOVE);
  if (flags & MF_POPUP) it.popup = reinterpret_cast<HMENU>(idOrPopup);
  else it.id = idOrPopup;
  // For bitmap and owner-drawn items the pointer is not a string, so it must not be read as one.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
  return it;
}

// Reads one level of a menu resource into the menu.
bool ReadLevel(VeskResourceReader& r, HMENU menu) {
  // Each entry is flags, id and text. The entries of a pop-up follow its own entry directly, so
  // the recursion consumes them before the next sibling is read; MF_END marks the last entry of a
  // level.
  while (!r.AtEnd()) {
    UINT flags = static_cast<UINT>(r.Int());
    UINT id = static_cast<UINT>(r.Int());
    std::string text = r.Text();
    if (!r.Ok()) return false;
    bool last = flags & MF_END;
    flags &= ~MF_END;
    if (flags & MF_POPUP) {
      HMENU sub = NewMenu(true);
      if (!ReadLevel(r, sub)) return false;
      AppendMenuA(menu, flags, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else {
      AppendMenuA(menu, flags, id, text.empty() && id == 0 ? nullptr : text.c_str());
      // An entry with neither id nor text is a separator; the flag goes on the item appended just
      // above.
      if (id == 0 && text.empty()) Find(menu)->items.back().flags |= MF_SEPARATOR;
    }
    if (last) return true;
  }
  return true;
}

}  // namespace

namespace vesk::menu {

std::vector<Item> Items(HMENU menu) {
  Menu* m = Find(menu);
  return m ? m->items : std::vector<Item>();
}

// Walks a copy of the items, so the handles are looked up afresh for each level and a pop-up whose
// handle is gone becomes an empty sub-menu.
void Fill(QMenu* qmenu, HMENU menu) {
  for (const Item& it : Items(menu)) {
    if (it.flags & MF_SEPARATOR) {
      qmenu->addSeparator();
      continue;
    }
    QString text = vesk::ctl::ToQt(it.text.c_str());
    text.replace('\t', QStringLiteral("\t"));
    if (it.flags & MF_POPUP) {
      QMenu* sub = qmenu->addMenu(text);
      sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      Fill(sub, it.popup);
      continue;
    }
    QAction* action = qmenu->addAction(text);
    // TrackPopupMenu reads the chosen command back from this data.
    action->setData(static_cast<uint>(it.id));
    action->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    // Only an item that carries MF_CHECKED is made checkable.
    action->setCheckable(it.flags & MF_CHECKED);
    action->setChecked(it.flags & MF_CHECKED);
  }
}

}  // namespace vesk::menu

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
BOOL IsMenu(HMENU menu) { return Find(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  // The items are copied and the menu is erased before the pop-ups are destroyed: erasing frees
  // the vector, and a pop-up that leads back here then finds no menu and the recursion stops.
  std::vector<Item> items = m->items;
  Menus().erase(menu);
  for (const Item& it : items)
    if (it.flags & MF_POPUP) DestroyMenu(it.popup);
  return TRUE;
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name) {
  HRSRC found = FindResourceA(module, name, RT_MENU);
  HGLOBAL data = found ? LoadResource(module, found) : nullptr;
  if (!data) return nullptr;
  VeskResourceReader r(LockResource(data), SizeofResource(module, found));
  HMENU menu = CreateMenu();
  if (!ReadLevel(r, menu)) {
    // Takes the pop-ups already attached along with the half-read menu.
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  m->items.push_back(MakeItem(flags, idOrPopup, text));
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (position == static_cast<UINT>(-1) && (flags & MF_BYPOSITION)) return AppendMenuA(menu, flags, idOrPopup, text);
  // With no such item the new one goes at the end of the menu given. By id the insert happens in
  // the menu that holds the item: if id 5 is at index 2 of a pop-up, the new item takes index 2
  // there and id 5 moves to 3.
  if (!Locate(menu, position, flags, &owner, &index)) return AppendMenuA(menu, flags, idOrPopup, text);
  owner->items.insert(owner->items.begin() + static_cast<long>(index), MakeItem(flags, idOrPopup, text));
  return TRUE;
}

// Replaces the whole item, so a check mark or grey state not passed again in the flags is lost.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  Item* it = Locate(menu, position, flags);
  if (!it) return FALSE;
  *it = MakeItem(flags, idOrPopup, text);
  return TRUE;
}

namespace {
BOOL RemoveItem(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
  Menu* owner = nullptr;
  size_t index = 0;
  Item* it = Locate(menu, position, flags, &owner, &index);
  if (!it) return FALSE;
  // Read before the erase, which leaves the item pointer dangling.
  HMENU popup = (it->flags & MF_POPUP) ? it->popup : nullptr;
  owner->items.erase(owner->items.begin() + static_cast<long>(index));
  if (popup && destroyPopup) DestroyMenu(popup);
  return TRUE;
}
}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return RemoveItem(menu, position, flags, true); }
// The pop-up of a removed item lives on under its handle and can be attached elsewhere; DeleteMenu
// destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return RemoveItem(menu, position, flags, false); }

int GetMenuItemCount(HMENU menu) {
  Menu* m = Find(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const Item& it = m->items[static_cast<size_t>(position)];
  // A pop-up has no command id and answers -1, the same as a bad handle or position.
  return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  const Item& it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  Item* it = Locate(menu, item, flags);
  if (!it) return 0;
  // Without a buffer the answer is the length of the text in bytes, without the NUL.
  if (!buffer || size <= 0) return static_cast<int>(it->text.size());
  return static_cast<int>(vesk::ctl::CopyOut(it->text, buffer, static_cast<size_t>(size)));
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Item* it = Locate(menu, item, flags);
  if (!it) return static_cast<UINT>(-1);
  UINT state = it->flags & (kStateFlags | MF_POPUP | MF_SEPARATOR);
  // The item count of a pop-up goes above the low byte: three items add 0x300.
  if (it->flags & MF_POPUP) state |= static_cast<UINT>(GetMenuItemCount(it->popup)) << 8;
  return state;
}

// The last argument holds both how to find the item (MF_BYPOSITION) and the new mark. Returns the
// old mark, or -1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Item* it = Locate(menu, item, check);
  if (!it) return static_cast<DWORD>(-1);
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Item* it = Locate(menu, item, enable);
  if (!it) return -1;
  BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  // MF_ENABLED is zero, so passing it clears both bits.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  // Ids in the range that no item has are passed over, because the result of each call is ignored.
  for (UINT i = first; i <= last; ++i) CheckMenuItem(menu, i, (flags & MF_BYPOSITION) | (i == check ? MF_CHECKED : 0));
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!Find(menu)) return FALSE;
  if (owner) {
    SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
    // Sent before the items are read, so that the owner can still check, grey or add items for
    // this showing.
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  bool present = false;
  VeskModalRequest request{VESK_MODAL_MENU, owner, "", "", flags, menu};
  // When the hook answers, no Qt menu is built and its result is taken as the chosen id.
  UINT chosen = static_cast<UINT>(vesk::dlg::AskModalHook(request, &present));
  if (!present) {
    vesk::qt::EnsureApp();
    QMenu qmenu;
    vesk::menu::Fill(&qmenu, menu);
    QSize size = qmenu.sizeHint();
    // With x 300 and a width of 80 the left edge is 220 right-aligned, 260 centred and 300
    // otherwise.
    int left = (flags & TPM_RIGHTALIGN) ? x - size.width() : (flags & TPM_CENTERALIGN) ? x - size.width() / 2 : x;
    int top = (flags & TPM_BOTTOMALIGN) ? y - size.height() : (flags & TPM_VCENTERALIGN) ? y - size.height() / 2 : y;
    QAction* action = qmenu.exec(QPoint(left, top));
    // A menu closed without a choice gives a null action, hence 0.
    chosen = action ? action->data().toUInt() : 0;
  }
  // A chosen item that is greyed out is no choice.
  if (chosen) {
    // The check covers the hook's answer too, and an id that the menu does not hold also becomes
    // 0.
    UINT state = GetMenuState(menu, chosen, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED))) chosen = 0;
  }
  // The owner may have been destroyed while the menu was open.
  if (owner && IsWindow(owner)) SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // Posted, not sent, so the command runs from the queue. With TPM_RETURNCMD the caller gets the
  // id instead and nothing is posted.
  if (chosen && owner && !(flags & TPM_NONOTIFY)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}
