// Menus of the layer: item lists behind HMENU handles, and their Qt form
// for pop-up menus and the frame's menu bar.
#pragma once

#include <QMenu>
#include <string>
#include <vector>

#include "windlg.h"

namespace vesk::menu {

struct Item {
  UINT flags = 0;  // MF_* state and kind (MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, ...)
  UINT_PTR id = 0;
  std::string text;  // code page 932, '&' marks the mnemonic
  HMENU popup = nullptr;
};

// The items of a menu (empty for a bad handle).
std::vector<Item> Items(HMENU menu);
// Fills a Qt menu with the items; each command action carries its id as
// data (an unsigned int); pop-ups become sub-menus.
void Fill(QMenu* qmenu, HMENU menu);

}  // namespace vesk::menu
