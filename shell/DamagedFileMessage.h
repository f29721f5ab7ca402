// The messages of a file that was opened but proved damaged: refused (it ends
// early, or holds a count, index, frame or number it cannot hold), or read
// with places passed over. Each names the file and the first place, so that
// the user knows which file to look at.
#pragma once

#include <string>
#include <vector>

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

// Reads a whole joint or motion file through read(file) and tells what a
// file command tells of it: 0 when it cannot be opened or proves damaged
// (the document is then untouched), else 1 with the places passed over told.
template <class FILE_T, class READ>
int ReadWholeFile(const char* path, READ read) {
  FILE_T file;
  if (!file.OpenRead(path)) {
    AfxMessageBox(kReadFailed);
    return 0;
  }
  read(file);
  if (file.IsDamaged()) {
    ShowDamagedFile(path, file.GetDamage());
    return 0;
  }
  ShowPassedOver(path, file.GetNote(), file.GetNoteCount());
  return 1;
}

// Keys whose curve plug-in this run has not loaded: told once per file read,
// each plug-in name once, since those keys run straight until the plug-in
// is installed (their curves are saved as they were read).
inline const char kMissingCurvePlugins[] =
    "次の補間プラグインが見つかりません。そのキーは直線で補間し、補間の種類は保存時にそのまま残します";
inline void ShowMissingCurvePlugins(const char* path, const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::string text = std::string(kMissingCurvePlugins) + "\n" + path;
  for (const std::string& name : names) text += "\n" + name;
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}

}  // namespace file_command
