// The whole program started in the benchmark's process, as the user starts
// it, and closed as the user closes it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "MainFrame.h"
#include "VeskApp.h"
#include "VeskDoc.h"
#include "windlg.h"

namespace bench_program {

// The folder the program is started from: its profile (window place,
// recent files) is kept there, so a benchmark leaves the user's own alone.
inline std::string& StartFolder() {
  static std::string folder;
  return folder;
}
// The folder the benchmark was started in, gone back to when it closes.
inline std::string& ReturnFolder() {
  static std::string folder;
  return folder;
}

// Starts the program on a new document, from a temporary folder.
inline void Start() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vesk_bench_XXXXXX").string();
  if (mkdtemp(pattern.data())) {
    StartFolder() = pattern;
    std::error_code ignored;
    ReturnFolder() = std::filesystem::current_path(ignored).string();
    SetCurrentDirectoryA(pattern.c_str());
  }
  char name[] = "Vesk";
  char* argv[] = {name, nullptr};
  theApp.SetCommandLineArgs(1, argv);
  theApp.InitInstance();
  VeskPumpMessages();
}

// The document of the active window, none before a start.
inline CVeskDoc* ActiveDocument() {
  return gpMainFrame ? static_cast<CVeskDoc*>(gpMainFrame->GetActiveDocument()) : nullptr;
}

// Closes the program before the benchmark ends, every question about saving
// answered no: left to the static application object, its documents and
// windows would go at exit, after Qt and the text converters have gone.
inline void Close() {
  if (gpMainFrame == nullptr) return;
  const HWND hFrame = gpMainFrame->m_hWnd;
  VeskSetModalHook([](const VeskModalRequest&) -> INT_PTR { return IDNO; });
  ::SendMessageA(hFrame, WM_CLOSE, 0, 0);
  VeskPumpMessages();
  VeskSetModalHook(nullptr);
  if (!StartFolder().empty()) {
    SetCurrentDirectoryA(ReturnFolder().c_str());
    std::error_code ignored;
    std::filesystem::remove_all(StartFolder(), ignored);
    StartFolder().clear();
  }
}

}  // namespace bench_program
