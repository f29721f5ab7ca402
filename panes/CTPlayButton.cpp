/*
 * Draws the owner-drawn preview buttons and holds the play state they depend on. DrawItem paints
 * the face and frame, then asks the derived class for its colours and symbol. The play button
 * derives all three from the state, so a click just flips the state and forces a repaint.
 */
#include "CTPlayButton.h"

#include <atomic>

#include "GdiWrappers.h"
#include "RunState.h"

namespace {

std::atomic<int> g_iPlayState{1};

// The symbol box: a square as high as the item, centred across it, 4 pixels
// in from every side.
CIntRect SymbolBox(const CIntRect& item) {
  // An item 60 wide and 24 high gives a square from 18 to 42, and after the inset a box from (22,
  // 4) to (38, 20).
  const int side = item.Height();
  CIntRect box(item.left + (item.Width() - side) / 2, item.top, 0, 0);
  box.right = box.left + side;
  box.bottom = box.top + side;
  box.Inflate(-4, -4);
  return box;
}

}  // namespace

int GetPreviewPlayState() { return g_iPlayState.load(); }
void SetPreviewPlayState(int state) { g_iPlayState.store(state); }

void CCTPreviewButton::DrawItem(LPDRAWITEMSTRUCT item) {
  AddRunState("CCTPreviewButton::DrawItem");
  CGdiAttachDC dc(item->hDC);
  CGdiDCState saved;
  dc.SaveState(saved);

  const CIntRect rect(item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
  dc.FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  // Swapping the two edge colours makes the frame look sunken while the button is held down; the
  // symbol moves by a pixel with it.
  dc.Draw3dRect(rect, pressed ? shadow : highlight, pressed ? highlight : shadow);

  CIntRect box = SymbolBox(rect);
  if (pressed) box.Offset(1, 1);
  CGdiPen pen(PS_SOLID, 2, GetPenColor());
  CGdiBrush brush;
  brush.CreateSolid(GetBrushColor());
  dc.SelectObject(pen);
  dc.SelectObject(brush);
  dc.SetBackgroundMode(TRANSPARENT);
  DrawSymbol(item->hDC, box);
  // Takes the local pen and brush out of the device context before they are destroyed at the end
  // of the scope.
  dc.RestoreState(saved);
}

void CCTPlayButton::SetStatePlay(int flag) {
  AddRunState("CCTPlayButton::SetStatePlay");
  SetPreviewPlayState(flag);
  // The state may be set before the window exists; the first DrawItem then shows it.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CCTPlayButton::OnClicked() {
  AddRunState("CCTPlayButton::OnClicked");
  // Any state other than 1 counts as paused and turns to 1.
  SetStatePlay(GetPreviewPlayState() == 1 ? 0 : 1);
}

// The click comes back from the strip as a reflected notification; the strip
// itself does nothing with it.
BOOL CCTPlayButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    OnClicked();
    return TRUE;
  }
  return CCTPreviewButton::OnChildNotify(message, wParam, lParam, result);
}

COLORREF CCTPlayButton::GetPenColor() const {
  return GetPreviewPlayState() == 1 ? RGB(0, 0, 128) : RGB(0, 128, 0);
}

COLORREF CCTPlayButton::GetBrushColor() const {
  return GetPreviewPlayState() == 1 ? RGB(0, 0, 200) : RGB(0, 200, 0);
}

void CCTPlayButton::DrawSymbol(HDC hdc, const CIntRect& box) {
  // A box 16 wide gives bars of 8 - 2 = 6 pixels with a gap of 4.
  const int width = box.Width();
  if (GetPreviewPlayState() == 1) {
    // Pause: two bars at the box's edges.
    const int bar = width / 2 - width / 8;
    ::Rectangle(hdc, box.left, box.top, box.left + bar, box.bottom);
    ::Rectangle(hdc, box.right - bar, box.top, box.right, box.bottom);
    return;
  }
  const POINT triangle[3] = {{box.left, box.top}, {box.right, box.top + box.Height() / 2}, {box.left, box.bottom}};
  ::Polygon(hdc, triangle, 3);
}

void CCTStopButton::DrawSymbol(HDC hdc, const CIntRect& box) {
  ::Rectangle(hdc, box.left, box.top, box.right, box.bottom);
}
