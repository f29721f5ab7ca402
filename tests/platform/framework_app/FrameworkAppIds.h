// Resource and command ids of the framework test application.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_NOTETYPE 129
#define IDS_APP_TITLE 0xE000
#define IDS_IDLEMESSAGE 0xE001
#define IDS_ASK_TO_SAVE 0xF002

// The framework's own commands, by MFC's values.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_MRU_FILE1 0xE110
#define ID_WINDOW_CASCADE 0xE132
#define ID_WINDOW_TILE_HORZ 0xE133
#define ID_APP_EXIT 0xE141
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801
#define ID_INDICATOR_CAPS 0xE701
#define ID_INDICATOR_NUM 0xE702
#define ID_INDICATOR_SCRL 0xE703
#define ID_INDICATOR_KANA 0xE706

// The application's own commands.
#define ID_NOTE_ADDLINE 32771
#define ID_NOTE_ROUTED 32772
#define ID_NOTE_UNHANDLED 32773
#define ID_VIEW_NOTEPANE 32774
#define IDW_NOTEPANE 123
