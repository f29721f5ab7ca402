// The program's entry point: the application object does the rest.
#include "afx_app.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
