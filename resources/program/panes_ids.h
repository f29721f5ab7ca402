// Resource and control ids of the docked panes, the mode panel, the command
// panels and their dialogs.
#pragma once

// Dialog templates.
#define IDD_DG_MOTION 144
#define IDD_DG_VERTEXLIST 164
#define IDD_DG_JOINTMOVE 165
#define IDD_DG_VEREFFECT_BONE 234
#define IDD_DG_VEREFFECT_SKIN 235
#define IDD_DG_JOINTCOM 243
#define IDD_DG_JOINTMOTION 246

// "FRD" layouts of the mode panel and its BIND option pane.
#define IDR_FRD_MODEPANEL 195
#define IDR_FRD_MODEPANEL_BIND 200

// Tab images of the information pane (16 x 16, mask colour RGB(0, 128, 128)).
#define IDB_TAB_JOINT 197
#define IDB_TAB_MOTION 198
#define IDB_TAB_MESH 199

// Icons of the joint tree page (mask colour RGB(0, 128, 128)).
#define IDB_JT_BALL 201
#define IDB_JT_AXISX 202
#define IDB_JT_AXISY 203
#define IDB_JT_AXISZ 204
#define IDB_JT_TAB_ROT 205
#define IDB_JT_TAB_TYPE 206
#define IDB_JT_ROOT 236
#define IDB_JT_BONE 237
#define IDB_JT_SKIN 238

// Controls of the dialogs.
#define IDC_ED_POSX 1000
#define IDC_ED_POSY 1001
#define IDC_ED_POSZ 1002
#define IDC_ST_TITLE 1009
#define IDC_ED_ROTX 1012
#define IDC_ED_JOINTNAME 1020
#define IDC_ED_JOINTMOTIONNAME 1021
#define IDC_ED_ROTY 1023
#define IDC_ED_ROTZ 1024
#define IDC_ED_ROTW 1026
#define IDC_BT_ROTRESET 1031
#define IDC_BT_POSRESET 1032
#define IDC_BT_ASSIGN 1032
#define IDC_LIST_VERTEX 1033
#define IDC_BT_SELCANCEL 1034
#define IDC_ST_BUTTONSTRIP 1035
#define IDC_BT_PICKUP 1036
#define IDC_ST_ID 1037
#define IDC_CB_ROTTYPE 1080
#define IDC_CB_JOINTTYPE 1081
#define IDC_ED_USERID 1085
#define IDC_CH_REPEAT 1089
#define IDC_ST_CAPTION 1111
#define IDC_ST_AXISX 1116
#define IDC_ST_AXISY 1117
#define IDC_ST_AXISZ 1118
#define IDC_SL_RANGE 1123
#define IDC_ED_RANGE 1124
#define IDC_ED_MOTIONNAME 1138
#define IDC_CH_EXPORT 1150
