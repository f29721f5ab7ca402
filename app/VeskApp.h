// The application: start-up, the program folder, the profile file, the
// document template and the about box.
#pragma once

#include "TextString.h"

class CVeskApp {
 public:
  // The program folder without a trailing separator: where Log, Weight and
  // Export are. Until start-up has fixed it, the folder of the program file.
  static void GetAppDir(CTextString& out);
  // Start-up fixes the folder once; tests point it at a folder of their own.
  static void SetAppDir(LPCSTR folder);

 private:
  static CTextString m_strAppDir;
};
