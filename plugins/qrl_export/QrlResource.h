// Resource ids of the QRL export plug-in.
#define IDD_QRL_OPTION 7000
#define IDC_CHECK_PERMESH 7000
