/*
 * Registers the two pane window classes, which differ only in name and cursor, and hands out their
 * names.
 */
#include "PaneWindows.h"

namespace {

constexpr UINT kPaneClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;

const char* Register(const char* pszName, BOOL bArrowCursor) {
  WNDCLASSA wc{};
  wc.style = kPaneClassStyle;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hCursor = bArrowCursor ? LoadCursorA(NULL, IDC_ARROW) : NULL;
  wc.lpszClassName = pszName;
  return RegisterClassA(&wc) != 0 ? pszName : nullptr;
}

}  // namespace

const char* PaneWindowClass(BOOL bArrowCursor) {
  // Function statics register each class once; a second registration under the same name would
  // fail. A failure stays cached as null.
  static const char* const pszPlain = Register("VeskPaneWnd", FALSE);
  static const char* const pszArrow = Register("VeskPaneWndArrow", TRUE);
  return bArrowCursor ? pszArrow : pszPlain;
}
