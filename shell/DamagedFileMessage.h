// The message of a file that was opened but proved damaged (it ends early,
// or holds a count, index or frame it cannot hold): the program's read
// failure, the file, and what is wrong with it, so that the user knows which
// file to look at.
#pragma once

#include <string>

#include "FileCommandSupport.h"
#include "afx_app.h"

namespace file_command {

inline void ShowDamagedFile(const char* path, const char* damage) {
  AfxMessageBox((std::string(kReadFailed) + "\n" + path + "\n" + damage).c_str());
}

}  // namespace file_command
