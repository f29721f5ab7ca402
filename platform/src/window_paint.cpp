// Update regions, WM_PAINT, window device contexts and window pictures.
#include <QAbstractScrollArea>
#include <QPixmap>

#include "gdi_objects.h"
#include "gdi_paint.h"
#include "qt_app.h"
#include "textcodec.h"
#include "window_core.h"
#include "window_internal.h"
#include "window_widgets.h"

namespace vesk::win {

// The picture is made on the first request, so a window nobody draws on has none. The pointer
// refers to the window's own image member and must not be kept past the window's life. Null for
// the desktop, an unknown handle, or a picture that could not be made.
QImage* ClientImage(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w == Desktop()) return nullptr;
  if (w->image.isNull()) MakeClientImage(w);
  return w->image.isNull() ? nullptr : &w->image;
}

// Only asks the widget to redraw from the picture; the update region is untouched, so no WM_PAINT
// follows from this.
void ClientImageChanged(HWND hwnd, const QRect& rect) {
  Window* w = Find(hwnd);
  if (w && w->clientWidget) w->clientWidget->update(rect);
}

void Invalidate(Window* w, const QRegion& region, bool erase) {
  QRegion r = region.intersected(QRect(0, 0, w->ClientWidth(), w->ClientHeight()));
  if (r.isEmpty()) return;
  w->update += r;
  // An erase request sticks: a later invalidation without erase does not cancel it. BeginPaint
  // clears it, as does validating the last of the region.
  w->erase = w->erase || erase;
  if (w->clientWidget) w->clientWidget->update(r);
  // A control drawn by a Qt widget covers its client area: the widget is what
  // must draw again, or a list whose texts its parent gives keeps showing the
  // old ones. A scroll area draws in its viewport, whose coordinates are not
  // the client area's (headers, frame), so all of it is drawn again.
  if (QWidget* control = w->control.data()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) area->viewport()->update();
    else control->update(r);
  }
}

// The inPaint flag stops a handler that calls UpdateWindow on itself from re-entering WM_PAINT.
// The handler may destroy the window, so it is looked up again by handle before the flag is
// cleared.
void SendPaintIfNeeded(Window* w) {
  if (w->update.isEmpty() || w->inPaint || !IsWindowVisible(w->hwnd)) return;
  HWND hwnd = w->hwnd;
  w->inPaint = true;
  Send(hwnd, WM_PAINT, 0, 0);
  if ((w = Find(hwnd))) w->inPaint = false;
}

}  // namespace vesk::win

using namespace vesk::win;
using vesk::gdi::DcKind;

HDC GetDC(HWND hwnd) {
  if (!hwnd || hwnd == GetDesktopWindow()) return vesk::gdi::NewDC(DcKind::Screen, GetDesktopWindow());
  if (!IsWindow(hwnd)) return nullptr;
  return vesk::gdi::NewDC(DcKind::Window, hwnd);
}

// Drawing reaches the client area only: the layer draws the frame itself.
HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

// Memory contexts are refused with 0 and stay alive; screen and window contexts are freed here.
int ReleaseDC(HWND, HDC hdc) {
  vesk::gdi::DC* dc = vesk::gdi::FindDC(hdc);
  if (!dc || dc->kind == DcKind::Memory) return 0;
  vesk::gdi::FreeDC(dc);
  return 1;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  Window* w = Find(hwnd);
  if (!w || !paint) return nullptr;
  QRegion region = w->update;
  bool erase = w->erase;
  // Region and erase flag are taken and cleared before WM_ERASEBKGND goes out, so whatever a
  // handler invalidates while erasing or painting is kept for the next WM_PAINT.
  w->update = QRegion();
  w->erase = false;
  HDC hdc = vesk::gdi::NewDC(DcKind::Window, hwnd);
  vesk::gdi::FindDC(hdc)->paintClip = region;
  *paint = PAINTSTRUCT{};
  paint->hdc = hdc;
  QRect box = region.boundingRect();
  // RECT's right and bottom are exclusive while QRect's right() is inclusive: left 10 and width 5
  // give 15 here, where right() would give 14.
  paint->rcPaint = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  // fErase is TRUE only when an erase was pending and the handler returned 0, leaving the
  // background to the painter.
  paint->fErase = erase ? !Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) : FALSE;
  return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  if (vesk::gdi::DC* dc = vesk::gdi::FindDC(paint->hdc)) vesk::gdi::FreeDC(dc);
  return TRUE;
}

namespace {
QRegion ClientRegion(Window* w, const RECT* rect) {
  if (!rect) return QRegion(0, 0, w->ClientWidth(), w->ClientHeight());
  return QRegion(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
}
}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  Invalidate(w, ClientRegion(w, rect), erase != FALSE);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  auto* r = vesk::gdi::As<vesk::gdi::Region>(region, OBJ_REGION);
  // A null handle, or one that is no region, invalidates the whole client area.
  Invalidate(w, r ? r->region : ClientRegion(w, nullptr), erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  w->update -= ClientRegion(w, rect);
  if (w->update.isEmpty()) w->erase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  QRect box = w->update.boundingRect();
  // With nothing to update the bounding box has zero size, which gives 0, 0, 0, 0.
  if (rect) *rect = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  return !w->update.isEmpty();
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  SendPaintIfNeeded(w);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  if (!hwnd) return TRUE;
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  auto* r = vesk::gdi::As<vesk::gdi::Region>(region, OBJ_REGION);
  QRegion area = r ? r->region : ClientRegion(w, rect);
  if (flags & RDW_INVALIDATE) Invalidate(w, area, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) {
    w->update -= area;
    if (w->update.isEmpty() || (flags & RDW_NOERASE)) w->erase = false;
  }
  // Children get the same flags but their whole client area. With RDW_UPDATENOW they paint inside
  // this loop, and their handlers may destroy this window, hence the new lookup below.
  if (flags & RDW_ALLCHILDREN)
    for (HWND child : ChildrenOf(hwnd)) RedrawWindow(child, nullptr, nullptr, flags);
  if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && (w = Find(hwnd))) SendPaintIfNeeded(w);
  return TRUE;
}

namespace {
void PaintTree(HWND hwnd) {
  // The parent paints first, and the children are listed afterwards, so those its handler creates
  // are painted too.
  if (Window* w = Find(hwnd)) SendPaintIfNeeded(w);
  for (HWND child : ChildrenOf(hwnd)) PaintTree(child);
}
}  // namespace

BOOL VeskSaveWindowImage(HWND hwnd, LPCSTR path) {
  Window* w = Find(hwnd);
  if (!w || !w->frame || !path) return FALSE;
  PaintTree(hwnd);
  if (!(w = Find(hwnd))) return FALSE;
  QPixmap picture = w->frame->grab();
  return picture.save(QString::fromStdString(vesk::text::Cp932ToUtf8(path)), "PNG");
}

// What the window shows (its frame and children included), drawn at the
// context's origin.
BOOL PrintWindow(HWND hwnd, HDC hdc, UINT) {
  Window* w = Find(hwnd);
  vesk::gdi::DC* dc = vesk::gdi::FindDC(hdc);
  if (!w || !w->frame || !dc) return FALSE;
  PaintTree(hwnd);
  if (!(w = Find(hwnd))) return FALSE;
  QImage picture = w->frame->grab().toImage();
  vesk::gdi::DcPainter p(dc);
  if (!p.ok()) return FALSE;
  p.painter().drawImage(0, 0, picture);
  p.touched(QRect(QPoint(0, 0), picture.size()));
  return TRUE;
}
