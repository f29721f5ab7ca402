// Resource ids of the camera controller library (its dialog, pictures and
// cursor live in the library, not in the program).
#pragma once

#define IDD_VIEWCONTROLLER 21000

// Controls of the strip.
#define IDC_CON_DISTANCE 21002
#define IDC_CON_PAN 21003
#define IDC_CON_ROTATION 21004
#define IDC_BT_RESET 21008
#define IDC_BT_PERSPECTIVE 21013
#define IDC_BT_LEFT 21015
#define IDC_BT_TOP 21016
#define IDC_BT_FRONT 21017

// The cursor shown while a pane is dragged.
#define IDC_CUR_DRAG 21006

// "PXB" pictures of the panes and buttons, 16 x 16, 32 bits.
#define IDR_PXB_PAN 21014
#define IDR_PXB_DISTANCE 21015
#define IDR_PXB_RESET 21016
#define IDR_PXB_ROTATION 21017
#define IDR_PXB_FRONT 21018
#define IDR_PXB_LEFT 21019
#define IDR_PXB_PERSPECTIVE 21020
#define IDR_PXB_TOP 21021
