// Resource and command ids of the shell: the frames, the document template,
// the about box and the progress window. The framework's own ids (files,
// windows, help, bars) come from the platform's headers.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_VESKTYPE 129
#define IDR_TOOLBAR_WINDOW 167
#define IDR_TOOLBAR_DEBUG 250
#define IDD_ABOUTBOX 100
#define IDB_ABOUT_PICTURE 131
#define IDD_WORKPROGRESS 217
#define IDC_PROGRESS_WORK 1113
#define IDC_STATIC_WORKNAME 1114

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

// Commands of the document's file menu.
#define ID_MENU_EXPORT 32797
#define ID_MENU_JOINTSAVE 32798
#define ID_MENU_JOINTOPEN 32799
#define ID_MENU_MOTIONSAVE 32801
#define ID_MENU_MOTIONOPEN_ADD 32802
#define ID_MENU_MOTIONOPEN_ASSEGN 32804
