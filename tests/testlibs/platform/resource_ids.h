// Ids shared by the test modules' resource scripts and the tests.
#define IDR_TEST_PICTURE 241
#define IDR_TEST_LAYOUT 183
#define IDB_TEST_BITMAP 215
#define IDS_TEST_TITLE 57344
#define IDS_TEST_MODULE 101
#define IDD_TEST_DIALOG 216
#define IDC_TEST_CHECK 1112
#define IDC_TEST_EDIT 1113
#define IDR_TEST_MENU 128
#define ID_TEST_OPEN 0xE101
#define ID_TEST_EXIT 0xE141
