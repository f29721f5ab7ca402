// Resource ids of the key-frame editing windows: the time table's cursors,
// the curve catalogue, the key-frame page and the layouts of its editors.
#pragma once

#define IDC_CUR_TT_GRAB 213
#define IDC_CUR_TT_HAND 214
#define IDD_WEIGHTCATALOG 177
#define IDD_DG_KEYFRAMECOM 230

// "FRD" layouts of the key-frame editors, all drawn at 128 x 128.
#define IDR_FRD_KEYCTRL_WEIGHT 183
#define IDR_FRD_KEYCTRL_AXIS 184
#define IDR_FRD_KEYCTRL_MOV 185
#define IDR_FRD_KEYCTRL_ROTATE 186
#define IDR_FRD_KEYCTRL_SCALE 187

// Controls of the key-frame page: the frame number, the title and the
// hidden frames that mark where the editors go.
#define IDC_ST_KEYFRAMEVAL 1053
#define IDC_ST_KEYCAPTION 1111
#define IDC_ST_KEYPLACE_MOV 1122
#define IDC_ST_KEYPLACE_ROTATE 1123
#define IDC_ST_KEYPLACE_SCALE 1124
#define IDC_ST_KEYPLACE_WEIGHT 1125
