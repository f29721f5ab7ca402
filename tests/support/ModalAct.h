// Plays the user inside a modal loop: the act is posted to a hidden window
// of its own and runs as soon as the loop that starts next takes messages.
#pragma once

#include <functional>
#include <utility>

#include "windows.h"

namespace testsupport {

inline std::function<void()>& PendingModalAct() {
  static std::function<void()> act;
  return act;
}

inline LRESULT CALLBACK ModalActProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_APP && PendingModalAct()) {
    auto act = std::move(PendingModalAct());
    PendingModalAct() = nullptr;
    act();
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Runs `act` from inside the next modal loop (a dialog, a message box).
inline void ActInNextModalLoop(std::function<void()> act) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ModalActProc;
    wc.lpszClassName = "VeskModalAct";
    RegisterClassA(&wc);
    registered = true;
  }
  static HWND window = nullptr;
  if (!IsWindow(window))
    window = CreateWindowExA(0, "VeskModalAct", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PendingModalAct() = std::move(act);
  PostMessageA(window, WM_APP, 0, 0);
}

// Drops an act that no modal loop ran.
inline void ForgetModalAct() { PendingModalAct() = nullptr; }

}  // namespace testsupport
