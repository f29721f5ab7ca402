// Resource ids of the motion preview: its dialog and its control strip.
#pragma once

#define IDD_MOTIONPREVIEW 181
#define IDD_MOTIONPREVIEW_PANEL 207

// Controls of the strip.
#define IDC_PREVIEW_STOP 1094
#define IDC_PREVIEW_PLAY 1095
#define IDC_PREVIEW_SLIDER 1097
#define IDC_PREVIEW_FRAMENUM 1098
// Invisible frames: the width of the buttons' part and of the number's part.
#define IDC_PREVIEW_LEFTPART 1101
#define IDC_PREVIEW_RIGHTPART 1102
