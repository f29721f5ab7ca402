// Resource ids of the key-frame editing windows: the time table's cursors
// and the curve catalogue.
#pragma once

#define IDC_CUR_TT_GRAB 213
#define IDC_CUR_TT_HAND 214
#define IDD_WEIGHTCATALOG 177
