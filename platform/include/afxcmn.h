// MFC's common controls: the list, tree, tab, slider and progress
// controls and image lists, with the standard controls and dialogs.
#pragma once

#include "afx_controls.h"
#include "afx_dialog.h"
#include "afx_menu.h"
#include "commctrl.h"
