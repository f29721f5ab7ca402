// The messages of a file that was opened but proved damaged: refused (it ends
// early, or holds a count, index, frame or number it cannot hold), or read
// with places passed over. Each names the file and the first place, so that
// the user knows which file to look at.
#pragma once

#include <string>

#include "FileCommandSupport.h"
#include "afx_app.h"

namespace file_command {

inline void ShowDamagedFile(const char* path, const char* damage) {
  AfxMessageBox((std::string(kReadFailed) + "\n" + path + "\n" + damage).c_str());
}

// A file read whole whose reader passed over what it did not understand
// inside the blocks it knows: told once, after the read, with the first
// place and how many more there were.
inline void ShowPassedOver(const char* path, const char* firstPlace, int places) {
  if (places <= 0) return;
  std::string text = std::string("ファイルの読めないところを読み飛ばしました。内容を確かめてください\n") + path + "\n" + firstPlace;
  if (places > 1) text += "\nほかに " + std::to_string(places - 1) + " か所あります";
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}

}  // namespace file_command
