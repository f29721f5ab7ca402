// Resource ids of the edit view: its drag cursor, its render option button
// picture and the joint pick list it opens.
#pragma once

#define IDD_JOINTLIST_T002 151
#define IDC_CURSOR_VIEWDRAG 159
#define IDB_VIEW_OPTION 215
#define IDC_LISTJOINT 1079
