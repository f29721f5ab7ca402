// The framework's GDI classes: owners of GDI handles and device contexts.
#include <cstring>
#include <memory>
#include <unordered_map>

#include "afxwin.h"
#include "gdi_objects.h"

// MFC code asks null object pointers for their handle (clang is given the
// same as an option in platform/CMakeLists.txt).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-delete-null-pointer-checks")
#endif

namespace {

// Holds wrappers that don't belong to the map: Attach enters them and Detach takes them out. The
// map is built on first use, so wrappers constructed as globals can register in it.
std::unordered_map<HGDIOBJ, CGdiObject*>& gdiPermanent() {
  static std::unordered_map<HGDIOBJ, CGdiObject*> map;
  return map;
}
// Owns the wrappers FromHandle makes for handles no program object is attached to. A pointer into
// it stays good until NotifyHandleGone erases the entry.
std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>>& gdiTemporary() {
  static std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> map;
  return map;
}
std::unordered_map<HDC, CDC*>& dcPermanent() {
  static std::unordered_map<HDC, CDC*> map;
  return map;
}
std::unordered_map<HDC, std::unique_ptr<CDC>>& dcTemporary() {
  static std::unordered_map<HDC, std::unique_ptr<CDC>> map;
  return map;
}

// The class follows the handle's real type, so a caller may cast the result of FromHandle down to
// CPen, CFont and so on.
std::unique_ptr<CGdiObject> WrapperFor(HGDIOBJ handle) {
  switch (GetObjectType(handle)) {
    case OBJ_PEN: return std::make_unique<CPen>();
    case OBJ_BRUSH: return std::make_unique<CBrush>();
    case OBJ_FONT: return std::make_unique<CFont>();
    case OBJ_BITMAP: return std::make_unique<CBitmap>();
    case OBJ_REGION: return std::make_unique<CRgn>();
    case OBJ_PAL: return std::make_unique<CPalette>();
    default: return std::make_unique<CGdiObject>();
  }
}

}  // namespace

namespace vesk::gdi {

// Temporary wrappers of a handle die with the handle.
void NotifyHandleGone(void* handle) {
  auto& gdi = gdiTemporary();
  if (auto it = gdi.find(handle); it != gdi.end()) {
    // Must be cleared before the erase: the wrapper's destructor calls DeleteObject, which would
    // otherwise be given a handle that is already gone.
    it->second->m_hObject = NULL;
    gdi.erase(it);
  }
  auto& dcs = dcTemporary();
  if (auto it = dcs.find(static_cast<HDC>(handle)); it != dcs.end()) {
    // Cleared for the same reason: ~CDC calls ::DeleteDC whenever m_hDC is set.
    it->second->m_hDC = it->second->m_hAttribDC = NULL;
    dcs.erase(it);
  }
}

}  // namespace vesk::gdi

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
  if (!handle || !GetObjectType(handle)) return nullptr;
  // The permanent map comes first, so a program gets back its own object rather than a second
  // wrapper of the same handle.
  if (auto it = gdiPermanent().find(handle); it != gdiPermanent().end()) return it->second;
  auto& temps = gdiTemporary();
  if (auto it = temps.find(handle); it != temps.end()) return it->second.get();
  auto wrapper = WrapperFor(handle);
  wrapper->m_hObject = handle;
  return temps.emplace(handle, std::move(wrapper)).first->second.get();
}

BOOL CGdiObject::Attach(HGDIOBJ handle) {
  // A failed create call arrives here as a null handle; it reports FALSE and leaves the present
  // object in place.
  if (!handle) return FALSE;
  // Replacing an object deletes the one this wrapper owned.
  if (m_hObject) DeleteObject();
  m_hObject = handle;
  gdiPermanent()[handle] = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ handle = m_hObject;
  if (handle) {
    auto& map = gdiPermanent();
    // If another wrapper attached the same handle later, the entry is now that wrapper's and must
    // stay.
    if (auto it = map.find(handle); it != map.end() && it->second == this) map.erase(it);
  }
  m_hObject = NULL;
  return handle;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs before the system call, so no map entry outlives the handle and the destructor
  // finds nothing left to delete.
  return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

HGDIOBJ CGdiObject::GetSafeHandle() const { return m_hObject; }

// lfHeight comes in as tenths of a point and is turned into logical units of the DC, or of the
// screen when dc is null.
BOOL CFont::CreatePointFontIndirect(const LOGFONTA* font, CDC* dc) {
  HDC hdc = dc ? dc->m_hAttribDC : ::GetDC(NULL);
  LOGFONTA log = *font;
  // MFC rounds the height (MulDiv).
  long long scaled = static_cast<long long>(::GetDeviceCaps(hdc, LOGPIXELSY)) * log.lfHeight;
  // Tenths of a point times dots per inch, over 720, with half the divisor added to round: 90 at
  // 96 dpi gives (8640 + 360) / 720 = 12 pixels.
  POINT pt{0, static_cast<LONG>((scaled + (scaled >= 0 ? 360 : -360)) / 720)};
  ::DPtoLP(hdc, &pt, 1);
  // Converting the origin as well and subtracting it cancels any shift of the DC's origin, leaving
  // a pure length.
  POINT origin{0, 0};
  ::DPtoLP(hdc, &origin, 1);
  // A negative lfHeight asks for character height rather than cell height.
  log.lfHeight = -std::abs(pt.y - origin.y);
  if (!dc) ::ReleaseDC(NULL, hdc);
  return CreateFontIndirect(&log);
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR faceName, CDC* dc) {
  LOGFONTA log{};
  log.lfCharSet = DEFAULT_CHARSET;
  log.lfHeight = pointSize;
  // The structure starts zeroed and its last byte is never written, so a long name is cut but
  // still terminated.
  if (faceName) std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&log, dc);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap((dc ? dc->GetSafeHdc() : NULL), width, height));
}

CDC::~CDC() {
  // The paint, client and window DC classes detach in their own destructors, which run first, so
  // this finds null for them.
  if (m_hDC) ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hdc) {
  if (!hdc || !vesk::gdi::FindDC(hdc)) return nullptr;
  if (auto it = dcPermanent().find(hdc); it != dcPermanent().end()) return it->second;
  auto& temps = dcTemporary();
  if (auto it = temps.find(hdc); it != temps.end()) return it->second.get();
  auto dc = std::make_unique<CDC>();
  dc->m_hDC = dc->m_hAttribDC = hdc;
  return temps.emplace(hdc, std::move(dc)).first->second.get();
}

BOOL CDC::Attach(HDC hdc) {
  if (!hdc) return FALSE;
  m_hDC = m_hAttribDC = hdc;
  dcPermanent()[hdc] = this;
  return TRUE;
}

HDC CDC::Detach() {
  HDC hdc = m_hDC;
  if (hdc) {
    auto& map = dcPermanent();
    if (auto it = map.find(hdc); it != map.end() && it->second == this) map.erase(it);
  }
  m_hDC = m_hAttribDC = NULL;
  return hdc;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

HDC CDC::GetSafeHdc() const { return m_hDC; }

CGdiObject* CDC::SelectGdiObject(CGdiObject* object) {
  // The previously selected object comes back through FromHandle, so it may be a temporary wrapper
  // that dies with its handle.
  return CGdiObject::FromHandle(::SelectObject(m_hDC, (object ? object->GetSafeHandle() : NULL)));
}

// Opaque text output with no text paints just the background. The DC's background colour stays
// changed afterwards.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  ::SetBkColor(m_hDC, color);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
  Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left edges stop one pixel short, leaving the top right and bottom left corners to
  // the other colour.
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  // A width of -1 reaches back inside the edge: with x 0 and cx 10 the rectangle runs from 10 to
  // 9, the last column.
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

// Here wnd must not be null, unlike in CClientDC and CWindowDC, where null means the whole screen.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // Leaves m_hDC null, so that ~CDC doesn't call ::DeleteDC on a DC that EndPaint has dealt with.
  Detach();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : NULL) { Attach(::GetDC(m_hWnd)); }
// Detach both supplies the handle to release and keeps ~CDC from deleting it.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : NULL) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
