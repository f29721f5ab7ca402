/*
 * Wraps Win32 device contexts and GDI objects so that what a wrapper took is given back in the
 * right order. A context goes through Attach, which records the selected objects of a context it
 * does not merely borrow, and Release, which puts them back before the context is deleted or
 * released. Drawing helpers that select a pen or change the background colour restore the old one
 * themselves. Object wrappers create the new handle first and hand it to CGdiHandle::Attach only
 * on success, so a failed creation leaves the old object in place. Fonts and palettes build on
 * that same ownership flag.
 */
#include "GdiWrappers.h"

#include <cstdlib>
#include <cstring>

#include "ArrayBuffer.h"
#include "DibSurface.h"
#include "TextString.h"

namespace {
// Null until SetRunStateTrace is called; passing null there turns tracing off again.
RunStateTraceFunc g_trace = nullptr;
}

void SetRunStateTrace(RunStateTraceFunc trace) { g_trace = trace; }
void TraceRunState(const char* name) {
  if (g_trace) g_trace(name);
}

// --- contexts -------------------------------------------------------------------------

void CGdiDC::Attach(HDC hdc, int kind) {
  // Whatever was held is given back first. Release also clears m_hWnd, so a caller that needs a
  // window must set it after Attach.
  Release();
  m_hDC = hdc;
  m_iReleaseKind = kind;
  m_bAttached = hdc ? 1 : 0;
  if (m_bAttached && kind != GDIDC_BORROWED) {
    SaveState(m_Saved);
    m_bSaved = 1;
  }
}

// The saved objects must go back while the context is still alive, and ReleaseDC needs m_hWnd, so
// the fields are cleared last. A second call finds m_bAttached at 0 and only clears them again.
void CGdiDC::Release() {
  if (m_bAttached) {
    if (m_bSaved) RestoreState(m_Saved);
    if (m_iReleaseKind == GDIDC_DELETE) ::DeleteDC(m_hDC);
    else if (m_iReleaseKind == GDIDC_RELEASE) ::ReleaseDC(m_hWnd, m_hDC);
  }
  m_iReleaseKind = GDIDC_BORROWED;
  m_hWnd = NULL;
  m_bAttached = 0;
  m_hDC = NULL;
  m_bSaved = 0;
}

// m_bPaletteBackground is not read from the context: it keeps the value already in out, 0 for a
// fresh state.
void CGdiDC::SaveState(CGdiDCState& out) const {
  out.m_hBitmap = GetCurrentBitmap();
  out.m_hBrush = GetCurrentBrush();
  out.m_hFont = GetCurrentFont();
  out.m_hPen = GetCurrentPen();
  out.m_hPalette = GetCurrentPalette();
  out.m_iBkMode = GetBackgroundMode();
  out.m_TextColor = GetTextColor();
}

void CGdiDC::RestoreState(const CGdiDCState& state) {
  // Window contexts hold no bitmap: nothing to select there.
  if (state.m_hBitmap) ::SelectObject(m_hDC, state.m_hBitmap);
  ::SelectObject(m_hDC, state.m_hBrush);
  ::SelectObject(m_hDC, state.m_hFont);
  ::SelectObject(m_hDC, state.m_hPen);
  ::SelectPalette(m_hDC, state.m_hPalette, state.m_bPaletteBackground);
  ::SetBkMode(m_hDC, state.m_iBkMode);
  ::SetTextColor(m_hDC, state.m_TextColor);
}

// Returns the position before the move, or (0, 0) when MoveToEx fails.
CIntPoint CGdiDC::MoveTo(const CIntPoint& p) {
  POINT previous{0, 0};
  ::MoveToEx(m_hDC, p.x, p.y, &previous);
  return CIntPoint(previous.x, previous.y);
}

// GDI wants one contiguous array, so the list is copied first. An empty list returns FALSE without
// a GDI call.
BOOL CGdiDC::Polygon(const CQZList<CIntPoint>& points) {
  CArrayBuffer<CIntPoint> array;
  points.CopyToArray(array);
  if (array.GetSize() == 0) return FALSE;
  static_assert(sizeof(CIntPoint) == sizeof(POINT), "a point array is a POINT array");
  return ::Polygon(m_hDC, reinterpret_cast<const POINT*>(array.GetData()), array.GetSize());
}

BOOL CGdiDC::TextOut(int x, int y, const CTextString& text) {
  return ::TextOutA(m_hDC, x, y, text.GetPtr(), text.GetLength());
}

HGDIOBJ CGdiDC::SelectObject(const CGdiHandle& object) { return ::SelectObject(m_hDC, object.GetHandle()); }

HPALETTE CGdiDC::SelectPalette(const CGdiPalette& palette, BOOL background) {
  return ::SelectPalette(m_hDC, static_cast<HPALETTE>(palette.GetHandle()), background);
}

// An opaque ExtTextOut with no characters paints just the rectangle in the background colour, so
// no brush has to be created or selected.
void CGdiDC::FillSolidRect(const CIntRect& rect, COLORREF color) {
  COLORREF old = ::SetBkColor(m_hDC, color);
  RECT r{rect.left, rect.top, rect.right, rect.bottom};
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CGdiDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
  FillSolidRect(CIntRect(x, y, x + width, y + height), color);
}

void CGdiDC::DrawLine(const CIntPoint& from, const CIntPoint& to, COLORREF color, int width) {
  CGdiDCState state;
  SaveState(state);
  // Declared after state, and destroyed only when the function returns, when RestoreState has
  // already deselected it: GDI does not delete a pen that is still selected.
  CGdiPen pen(PS_SOLID, width, color);
  SelectObject(pen);
  MoveTo(from);
  LineTo(to);
  RestoreState(state);
}

void CGdiDC::DrawLine(const CIntPoint& from, const CIntPoint& to, int red, int green, int blue, int width) {
  DrawLine(from, to, RGB(red, green, blue), width);
}

// The lines run on the right and bottom coordinates themselves: for (0, 0, 10, 10) they touch
// column 10 and row 10, unlike a fill of the same rectangle.
void CGdiDC::DrawRectFrame(const CIntRect& r, COLORREF color, int width) {
  DrawLine(CIntPoint(r.left, r.top), CIntPoint(r.right, r.top), color, width);
  DrawLine(CIntPoint(r.left, r.bottom), CIntPoint(r.right, r.bottom), color, width);
  DrawLine(CIntPoint(r.left, r.top), CIntPoint(r.left, r.bottom), color, width);
  DrawLine(CIntPoint(r.right, r.top), CIntPoint(r.right, r.bottom), color, width);
}

void CGdiDC::Draw3dRect(const CIntRect& rect, COLORREF topLeft, COLORREF bottomRight) {
  int x = rect.left, y = rect.top, w = rect.Width(), h = rect.Height();
  // The top and left strips stop one pixel short, which leaves the top right and bottom left
  // corners to the second colour.
  FillSolidRect(x, y, w - 1, 1, topLeft);
  FillSolidRect(x, y, 1, h - 1, topLeft);
  // A width of -1 reaches back from the right edge: with x = 0 and w = 10 the strip spans 10 to 9,
  // which is column 9, inside the rectangle.
  FillSolidRect(x + w, y, -1, h, bottomRight);
  FillSolidRect(x, y + h, w, -1, bottomRight);
}

// The new context exists before Attach releases the old one, so a failure keeps the old one and
// other may be this same object.
int CGdiDC::CreateCompatibleDC(const CGdiDC* other) {
  HDC hdc = ::CreateCompatibleDC(other ? other->m_hDC : NULL);
  if (!hdc) return 0;
  Attach(hdc, GDIDC_DELETE);
  return 1;
}

// CreateCompatibleDC goes through Attach, which records the original bitmap before the surface's
// is selected. Release can therefore free the surface's bitmap from the context before DeleteDC.
int CGdiMemoryDC::SelectSurface(CDIBSurface& surface) {
  Release();
  if (!CreateCompatibleDC(nullptr)) return 0;
  ::SelectObject(m_hDC, surface.GetHBitmap());
  m_pSurface = &surface;
  return 1;
}

// With the flags cleared, a later Release does nothing. A caller that still needs the context must
// read GetHDC before this call.
void CGdiMemoryDC::Detach() {
  m_hDC = NULL;
  m_bAttached = 0;
  m_bSaved = 0;
  m_iReleaseKind = GDIDC_BORROWED;
  m_pSurface = nullptr;
}

int CGdiWindowDC::GetDC(HWND hwnd) {
  Release();
  HDC hdc = ::GetDC(hwnd);
  if (!hdc) return 0;
  Attach(hdc, GDIDC_RELEASE);
  // Set after Attach, which clears it; ReleaseDC needs this window later.
  m_hWnd = hwnd;
  return 1;
}

CGdiPaintDC::CGdiPaintDC(HWND hwnd) : CGdiWindowDC(hwnd) {
  if (IsAttached()) {
    ::BeginPaint(hwnd, &m_Paint);
    m_bPainting = 1;
  }
}

// EndPaint comes first because the base Release clears m_hWnd.
void CGdiPaintDC::Release() {
  if (m_bPainting) {
    ::EndPaint(m_hWnd, &m_Paint);
    m_bPainting = 0;
  }
  CGdiDC::Release();
}

// --- objects ------------------------------------------------------------------------

void CGdiHandle::Attach(HGDIOBJ object, int owned) {
  Release();
  m_hObject = object;
  m_bOwned = owned;
}

// Objects attached with owned = 0, such as stock fonts, are only forgotten.
int CGdiHandle::Release() {
  int result = 0;
  if (m_bOwned && m_hObject) result = ::DeleteObject(m_hObject);
  m_hObject = NULL;
  m_bOwned = 0;
  return result;
}

void CGdiPen::Create(int style, int width, COLORREF color) {
  if (HPEN pen = ::CreatePen(style, width, color)) Attach(pen, 1);
}

int CGdiBrush::CreateSolid(COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  if (!brush) return 0;
  Attach(brush, 1);
  return 1;
}

int CGdiBrush::CreateIndirect(const LOGBRUSH& log) {
  HBRUSH brush = ::CreateBrushIndirect(&log);
  if (!brush) return 0;
  Attach(brush, 1);
  return 1;
}

int CGdiRegion::CreatePolygon(const CQZList<CIntPoint>& points, int fillMode) {
  CArrayBuffer<CIntPoint> array;
  points.CopyToArray(array);
  HRGN region = ::CreatePolygonRgn(reinterpret_cast<const POINT*>(array.GetData()), array.GetSize(), fillMode);
  if (!region) return 0;
  Attach(region, 1);
  return 1;
}

CLogPalette::CLogPalette() {
  std::memset(m_Data, 0, sizeof m_Data);
  auto* log = reinterpret_cast<LOGPALETTE*>(m_Data);
  log->palVersion = 0x300;
  log->palNumEntries = 256;
}

// Entries outside 0 to 255 are dropped without shifting the rest: with first = -2 and count = 4,
// colours 2 and 3 land in entries 0 and 1. Members are copied by name because the two structures
// order red and blue differently.
void CLogPalette::SetEntries(int first, int count, const RGBQUAD* colors) {
  auto* entries = reinterpret_cast<LOGPALETTE*>(m_Data)->palPalEntry;
  for (int i = 0; i < count && first + i < 256; ++i) {
    if (first + i < 0) continue;
    entries[first + i] = PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
  }
}

// LOGPALETTE declares a single entry, so out must have room for the header and all 256: 4 + 256 *
// 4 = 1028 bytes.
void CLogPalette::CopyOut(LOGPALETTE* out) const {
  const auto* log = Get();
  out->palVersion = log->palVersion;
  out->palNumEntries = log->palNumEntries;
  std::memcpy(out->palPalEntry, log->palPalEntry, sizeof(PALETTEENTRY) * log->palNumEntries);
}

int CGdiPalette::Create(const CLogPalette& palette) {
  HPALETTE created = ::CreatePalette(palette.Get());
  if (!created) return 0;
  Attach(created, 1);
  return 1;
}

int CGdiPalette::GetPaletteEntries(int first, int count, PALETTEENTRY* out) const {
  if (first < 0 || count <= 0) return 0;
  return static_cast<int>(::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), first, count, out));
}

// The limit of 256 protects the local array. The result may be smaller than count, and only that
// many colours are written to out.
int CGdiPalette::GetEntries(int first, int count, RGBQUAD* out) const {
  if (first < 0 || count <= 0 || count > 256) return 0;
  PALETTEENTRY entries[256];
  int n = GetPaletteEntries(first, count, entries);
  for (int i = 0; i < n; ++i) out[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  return n;
}

// --- fonts --------------------------------------------------------------------------

int CMyFont::CreateFontIndirect(const LOGFONTA& log) {
  HFONT font = ::CreateFontIndirectA(&log);
  if (!font) return 0;
  Attach(font, 1);
  return 1;
}

int CMyFont::CreateFont(const MYFONT_DESC& desc) {
  char face[LF_FACESIZE] = {};
  // Copies at most 31 characters, so the zeroed buffer keeps its terminator even when szFaceName
  // has none in that range.
  std::memcpy(face, desc.szFaceName, strnlen(desc.szFaceName, LF_FACESIZE - 1));
  HFONT font = ::CreateFontA(desc.lHeight, desc.lWidth / 2, desc.lEscapement, 0, desc.lWeight, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEVICE_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0x32, face);
  if (!font) return 0;
  Attach(font, 1);
  m_Desc = desc;
  return 1;
}

int CMyFont::Create() {
  TraceRunState("CMyFont::Create");
  if (CreateStockFont(DEFAULT_GUI_FONT)) return 1;
  return CreatePointFont(80, "MS Sans Serif", nullptr);
}

int CMyFont::CreateStockFont(int index) {
  HGDIOBJ font = ::GetStockObject(index);
  // The type check rejects indexes of stock pens, brushes and palettes.
  if (!font || ::GetObjectType(font) != OBJ_FONT) return 0;
  Attach(font, 0);
  return 1;
}

int CMyFont::CreatePointFont(int tenthsOfPoint, const char* faceName, const CGdiDC* dc) {
  LOGFONTA log{};
  // Holds tenths of a point for now; CreatePointFontIndirect turns it into logical units.
  log.lfHeight = tenthsOfPoint;
  log.lfCharSet = DEFAULT_CHARSET;
  if (faceName) std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreatePointFontIndirect(log, dc);
}

int CMyFont::CreatePointFontIndirect(const LOGFONTA& font, const CGdiDC* dc) {
  CGdiDesktopDC desktop;
  HDC hdc = dc ? dc->GetHDC() : desktop.GetHDC();
  // 720 is 72 points per inch times ten. At 96 pixels per inch, 80 gives 96 * 80 / 720 = 10 after
  // integer division.
  POINT pt{0, ::GetDeviceCaps(hdc, LOGPIXELSY) * font.lfHeight / 720};
  ::DPtoLP(hdc, &pt, 1);
  // Converting the origin too and subtracting it removes any viewport or window offset, leaving
  // only the scale.
  POINT origin{0, 0};
  ::DPtoLP(hdc, &origin, 1);
  LOGFONTA log = font;
  // A negative height asks GDI for character height rather than cell height.
  log.lfHeight = -std::abs(pt.y - origin.y);
  return CreateFontIndirect(log);
}

int CMyFont::GetLogFont(LOGFONTA& out) const { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), &out); }
