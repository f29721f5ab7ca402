// The window classes of the framework's windows and small shared helpers.
#include "afx_app.h"
#include "frame_internal.h"

namespace {

// Registers the framework's window classes on first request, with DefWindowProcA as their
// procedure, and provides small lookups for string resources and the main window.
LPCSTR Register(LPCSTR name, int background, UINT style) {
  WNDCLASSA wc{};
  if (GetClassInfoA(NULL, name, &wc)) return name;
  wc.style = style;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  // Windows takes a system colour index plus one here, since 0 would mean no brush.
  wc.hbrBackground = (HBRUSH)(INT_PTR)(background + 1);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
  return name;
}

}  // namespace

namespace vesk::afx {

LPCSTR FrameClassName() { return Register("AfxFrameOrView", COLOR_BTNFACE, CS_DBLCLKS); }
LPCSTR ViewClassName() { return Register("AfxView", COLOR_WINDOW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }
LPCSTR BarClassName() { return Register("AfxControlBar", COLOR_BTNFACE, CS_DBLCLKS); }

std::string LoadText(UINT id) {
  char text[1024];
  int n = LoadStringA(AfxGetResourceHandle(), id, text, sizeof(text));
  // A missing string loads as length 0 and gives an empty text.
  return std::string(text, n > 0 ? n : 0);
}

// For "A\nB\nC", index 1 starts at 2, ends at 3 and gives "B"; index 3 runs out of separators and
// gives "".
std::string Field(const std::string& text, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = text.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace vesk::afx

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pMainWnd : NULL;
}
