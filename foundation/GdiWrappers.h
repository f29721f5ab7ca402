// Thin owners of device contexts and GDI objects. A context taken by a
// wrapper (memory and window contexts) gets back the objects it had when it
// is given up; objects are deleted by the wrapper that created them.
#pragma once

#include "IntGeometry.h"
#include "ObjectBase.h"
#include "QZList.h"
#include "windows.h"

class CTextString;
class CDIBSurface;
class CGdiHandle;
class CGdiPalette;

class CGdiDCState : public CObjectBase {
 public:
  int m_iBkMode = 0;
  HBITMAP m_hBitmap = NULL;
  HBRUSH m_hBrush = NULL;
  HFONT m_hFont = NULL;
  HPEN m_hPen = NULL;
  HPALETTE m_hPalette = NULL;
  int m_bPaletteBackground = 0;
  COLORREF m_TextColor = RGB(0, 0, 0);
};

enum { GDIDC_BORROWED = 0, GDIDC_DELETE = 1, GDIDC_RELEASE = 2 };

class CGdiDC : public CObjectBase {
 public:
  CGdiDC() = default;
  CGdiDC(HDC hdc, int kind) { Attach(hdc, kind); }
  ~CGdiDC() override { CGdiDC::Release(); }
  CGdiDC(const CGdiDC&) = delete;
  CGdiDC& operator=(const CGdiDC&) = delete;

  // Any kind but GDIDC_BORROWED records the selected objects, background
  // mode and text colour at once, to be put back by Release.
  void Attach(HDC hdc, int kind);
  virtual void Release();
  HDC GetHDC() const { return m_hDC; }
  int IsAttached() const { return m_bAttached; }

  void SaveState(CGdiDCState& out) const;
  void RestoreState(const CGdiDCState& state);

  CIntPoint MoveTo(const CIntPoint& p);
  CIntPoint MoveTo(int x, int y) { return MoveTo(CIntPoint(x, y)); }
  BOOL LineTo(const CIntPoint& p) { return ::LineTo(m_hDC, p.x, p.y); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL Rectangle(const CIntRect& r) { return ::Rectangle(m_hDC, r.left, r.top, r.right, r.bottom); }
  BOOL Polygon(const CQZList<CIntPoint>& points);
  BOOL PaintRgn(HRGN region) { return ::PaintRgn(m_hDC, region); }
  BOOL TextOut(int x, int y, const CTextString& text);
  BOOL TextOut(const CIntPoint& p, const CTextString& text) { return TextOut(p.x, p.y, text); }
  BOOL BitBlt(int x, int y, int width, int height, const CGdiDC& src, int srcX, int srcY, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, src.m_hDC, srcX, srcY, rop);
  }
  BOOL StretchBlt(int x, int y, int width, int height, const CGdiDC& src, int srcX, int srcY, int srcWidth,
                  int srcHeight, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, src.m_hDC, srcX, srcY, srcWidth, srcHeight, rop);
  }
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  HGDIOBJ SelectObject(const CGdiHandle& object);
  HPALETTE SelectPalette(HPALETTE palette, BOOL background) { return ::SelectPalette(m_hDC, palette, background); }
  HPALETTE SelectPalette(const CGdiPalette& palette, BOOL background);
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  int SetBackgroundMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBackgroundMode() const { return ::GetBkMode(m_hDC); }
  COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  HBITMAP GetCurrentBitmap() const { return static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
  HBRUSH GetCurrentBrush() const { return static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
  HFONT GetCurrentFont() const { return static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)); }
  HPEN GetCurrentPen() const { return static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)); }
  HPALETTE GetCurrentPalette() const { return static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL)); }

  // Opaque fills with ExtTextOut; the background colour is put back.
  void FillSolidRect(const CIntRect& rect, COLORREF color);
  void FillSolidRect(int x, int y, int width, int height, COLORREF color);
  // A temporary solid pen between SaveState and RestoreState; the end point
  // is not drawn.
  void DrawLine(const CIntPoint& from, const CIntPoint& to, COLORREF color, int width);
  void DrawLine(const CIntPoint& from, const CIntPoint& to, int red, int green, int blue, int width);
  void DrawRectFrame(const CIntRect& rect, COLORREF color, int width);
  // One-pixel frame of the rectangle (x = left, y = top, its width and
  // height): top and left in the first colour, bottom and right in the
  // second.
  void Draw3dRect(const CIntRect& rect, COLORREF topLeft, COLORREF bottomRight);
  // A memory context compatible with the other one, or with the screen.
  int CreateCompatibleDC(const CGdiDC* other);

 protected:
  int m_iReleaseKind = GDIDC_BORROWED;
  HWND m_hWnd = NULL;
  int m_bAttached = 0;
  HDC m_hDC = NULL;
  CGdiDCState m_Saved;
  int m_bSaved = 0;
};

// A context handed over by the caller: left exactly as it was.
class CGdiAttachDC : public CGdiDC {
 public:
  explicit CGdiAttachDC(HDC hdc) : CGdiDC(hdc, GDIDC_BORROWED) {}
};

class CGdiMemoryDC : public CGdiDC {
 public:
  CGdiMemoryDC() = default;
  explicit CGdiMemoryDC(CDIBSurface& surface) { SelectSurface(surface); }
  ~CGdiMemoryDC() override { Release(); }
  // A screen-compatible context with the surface's bitmap selected.
  int SelectSurface(CDIBSurface& surface);
  // Forgets the context without giving anything back.
  virtual void Detach();
  CDIBSurface* GetSurface() const { return m_pSurface; }

 private:
  CDIBSurface* m_pSurface = nullptr;
};

class CGdiWindowDC : public CGdiDC {
 public:
  CGdiWindowDC() = default;
  explicit CGdiWindowDC(HWND hwnd) { GetDC(hwnd); }
  int GetDC(HWND hwnd);
};

class CGdiClientDC : public CGdiWindowDC {
 public:
  explicit CGdiClientDC(HWND hwnd) : CGdiWindowDC(hwnd) {}
};

class CGdiDesktopDC : public CGdiWindowDC {
 public:
  CGdiDesktopDC() : CGdiWindowDC(GetDesktopWindow()) {}
};

// GetDC and BeginPaint of a window; drawing goes through the GetDC context.
class CGdiPaintDC : public CGdiWindowDC {
 public:
  explicit CGdiPaintDC(HWND hwnd);
  ~CGdiPaintDC() override { Release(); }
  void Release() override;

 private:
  PAINTSTRUCT m_Paint{};
  int m_bPainting = 0;
};

// Owner of at most one GDI object.
class CGdiHandle : public CObjectBase {
 public:
  CGdiHandle() = default;
  ~CGdiHandle() override { CGdiHandle::Release(); }
  CGdiHandle(const CGdiHandle&) = delete;
  CGdiHandle& operator=(const CGdiHandle&) = delete;

  HGDIOBJ GetHandle() const { return m_hObject; }
  void Attach(HGDIOBJ object, int owned);
  // DeleteObject's result when an owned object was deleted, else 0.
  int Release();
  int IsOwned() const { return m_bOwned; }

 protected:
  HGDIOBJ m_hObject = NULL;
  int m_bOwned = 0;
};

class CGdiPen : public CGdiHandle {
 public:
  CGdiPen() = default;
  CGdiPen(int style, int width, COLORREF color) { Create(style, width, color); }
  void Create(int style, int width, COLORREF color);
};

class CGdiBrush : public CGdiHandle {
 public:
  int CreateSolid(COLORREF color);
  int CreateIndirect(const LOGBRUSH& brush);
};

class CGdiRegion : public CGdiHandle {
 public:
  int CreatePolygon(const CQZList<CIntPoint>& points, int fillMode);
};

// A LOGPALETTE of 256 entries (version 0x300), all 0 at first.
class CLogPalette {
 public:
  CLogPalette();
  virtual ~CLogPalette() = default;
  // Entry first + i gets the colour of colour-table entry i.
  void SetEntries(int first, int count, const RGBQUAD* colors);
  void CopyOut(LOGPALETTE* out) const;
  const LOGPALETTE* Get() const { return reinterpret_cast<const LOGPALETTE*>(m_Data); }

 private:
  alignas(4) BYTE m_Data[4 + 256 * sizeof(PALETTEENTRY)];
};

class CGdiPalette : public CGdiHandle {
 public:
  // The old palette is deleted only once the new one exists.
  int Create(const CLogPalette& palette);
  int GetPaletteEntries(int first, int count, PALETTEENTRY* out) const;
  // The entries in colour-table order (blue, green, red, 0).
  int GetEntries(int first, int count, RGBQUAD* out) const;
};

// The 272-byte font description of CMyFont::CreateFont.
struct MYFONT_DESC {
  LONG lWidth;  // the font is created with half of it
  LONG lHeight;
  LONG lWeight;
  CHAR szFaceName[256];
  LONG lEscapement;
};
static_assert(sizeof(MYFONT_DESC) == 272, "font description size");

class CMyFont : public CGdiHandle {
 public:
  virtual int CreateFontIndirect(const LOGFONTA& font);
  virtual int CreateFont(const MYFONT_DESC& desc);
  // The font of every pane and panel: the GUI font, else 8-point
  // "MS Sans Serif".
  int Create();
  // A stock font, not owned: it is never deleted.
  int CreateStockFont(int index);
  int CreatePointFont(int tenthsOfPoint, const char* faceName, const CGdiDC* dc);
  int CreatePointFontIndirect(const LOGFONTA& font, const CGdiDC* dc);
  int GetLogFont(LOGFONTA& out) const;

 private:
  MYFONT_DESC m_Desc{};
};

// The run-state trace that foundation operations report to (set by the
// program's main frame; none in the libraries).
using RunStateTraceFunc = void (*)(const char* name);
void SetRunStateTrace(RunStateTraceFunc trace);
void TraceRunState(const char* name);
