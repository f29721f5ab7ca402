// Resource and command ids of the program's top: the frames, the document
// template and the about box. The document's file commands and the progress
// window are the document core's (FileIds.h); the framework's own ids (files,
// windows, help, bars) come from the platform's headers.
#pragma once

#include "FileIds.h"

#define IDR_MAINFRAME 128
#define IDR_VESKTYPE 129
#define IDR_TOOLBAR_WINDOW 167
#define IDR_TOOLBAR_DEBUG 250
#define IDD_ABOUTBOX 100
#define IDB_ABOUT_PICTURE 131

// Commands of the main frame.
#define ID_BT_SHOW_MOTION_TIMETABLE 32789
#define ID_BT_SHOW_GLIST1 32790
#define ID_VIEW_TOOLBAR_WINDOW 32791
#define ID_VIEW_TOOLBAR_SYSTEM 32793
#define ID_BT_SHOW_EDITVIEW 32795
#define ID_BT_MOTIONPREVIEW 32805
#define ID_BT_MOTIONPREVIEWOPTION 32806
#define ID_BT_OUTPUT_LOG 32808
#define ID_VIEW_TOOLBAR_DEBUG 32809
