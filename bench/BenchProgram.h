// The whole program started in the benchmark's process, as the user starts
// it, and closed as the user closes it.
#pragma once

#include "MainFrame.h"
#include "VeskApp.h"
#include "VeskDoc.h"
#include "windlg.h"

namespace bench_program {

// Starts the program on a new document.
inline void Start() {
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
}

}  // namespace bench_program
