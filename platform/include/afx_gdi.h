// MFC's GDI classes: thin owners of GDI handles and the device-context class.
#pragma once

#include "afx_object.h"
#include "afx_types.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"

// Wraps GDI handles and device contexts in C++ objects whose inline members mostly forward to the
// global Win32 function of the same name. The create members pass each new handle straight to
// Attach, and m_hObject or m_hDC is the state the other members work from. Drawing goes through
// CDC: a caller selects a pen, brush, font or bitmap, keeps the returned pointer to the previous
// one, draws, and selects the previous one back. A null wrapper pointer given as an argument is
// turned into a NULL handle before the GDI call. The window-bound contexts at the end take their
// window at construction and keep its handle.
class CWnd;

// Owns at most one GDI object; deletes it when destroyed. FromHandle gives
// the object that owns a handle or a temporary wrapper that lives as long as
// the handle.
class VESK_PLATFORM_API CGdiObject : public CObject {
  DECLARE_DYNAMIC(CGdiObject)
 public:
  CGdiObject() = default;
  ~CGdiObject() override;
  // Copying is deleted because two wrappers with the same handle would each delete it.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  static CGdiObject* FromHandle(HGDIOBJ handle);
  // The create members of the derived classes pass their result here untested, so a failed
  // creation arrives as NULL, and the BOOL returned here is what their callers see.
  BOOL Attach(HGDIOBJ handle);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int index);
  // A caller that may hold no object tests its pointer first: a member call
  // through NULL is undefined, and compilers drop a test of `this`.
  HGDIOBJ GetSafeHandle() const;
  operator HGDIOBJ() const { return m_hObject; }
  // Returns the number of bytes written, 0 on failure. The size must fit the record for this kind
  // of object, as in GetLogFont and GetBitmap.
  int GetObject(int size, LPVOID buffer) const { return ::GetObjectA(m_hObject, size, buffer); }

  HGDIOBJ m_hObject = NULL;
};

class VESK_PLATFORM_API CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  // The result of CreatePen is dropped here. A caller that must know whether the pen exists tests
  // the handle afterwards, or default-constructs and calls CreatePen itself.
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  // The cast is static and checks nothing, so the caller must know that the handle is a pen. The
  // FromHandle members of the other derived classes work the same way.
  static CPen* FromHandle(HPEN pen) { return static_cast<CPen*>(CGdiObject::FromHandle(pen)); }
  // The leading :: is essential: inside the class the plain name finds this member, which would
  // then call itself without end.
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  operator HPEN() const { return (HPEN)m_hObject; }
};

class VESK_PLATFORM_API CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  // Explicit, so that a plain colour number never turns into a brush by accident.
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
  static CBrush* FromHandle(HBRUSH brush) { return static_cast<CBrush*>(CGdiObject::FromHandle(brush)); }
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
  BOOL CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
  BOOL CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
  operator HBRUSH() const { return (HBRUSH)m_hObject; }
};

class VESK_PLATFORM_API CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  static CFont* FromHandle(HFONT font) { return static_cast<CFont*>(CGdiObject::FromHandle(font)); }
  BOOL CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                  BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
  }
  // Size in tenths of a point; the height is converted with the context's
  // (or the screen's) LOGPIXELSY.
  BOOL CreatePointFont(int pointSize, LPCSTR faceName, class CDC* dc = NULL);
  // In MFC the record's lfHeight is in tenths of a point here: 90 means 9 points, which is 9 * 96
  // / 72 = 12 pixels at 96 pixels per inch.
  BOOL CreatePointFontIndirect(const LOGFONTA* font, class CDC* dc = NULL);
  int GetLogFont(LOGFONTA* font) const { return GetObject(sizeof(LOGFONTA), font); }
  operator HFONT() const { return (HFONT)m_hObject; }
};

class VESK_PLATFORM_API CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* FromHandle(HBITMAP bitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(bitmap)); }
  // Pass the context of the final target rather than a fresh memory context. In GDI a new memory
  // context holds a 1 by 1 monochrome bitmap, and a bitmap compatible with it is monochrome too.
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  // From the calling module's bitmap resources.
  BOOL LoadBitmap(UINT id) { return Attach(::LoadBitmapA(VeskCurrentModule(), MAKEINTRESOURCE(id))); }
  BOOL LoadBitmap(LPCSTR name) { return Attach(::LoadBitmapA(VeskCurrentModule(), name)); }
  int GetBitmap(BITMAP* bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }
  operator HBITMAP() const { return (HBITMAP)m_hObject; }
};

class VESK_PLATFORM_API CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* FromHandle(HRGN region) { return static_cast<CRgn*>(CGdiObject::FromHandle(region)); }
  // As in GDI, the right and bottom edges lie outside the region: 0, 0, 10, 10 covers 0 to 9 in
  // both directions.
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
  BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    return Attach(::CreatePolygonRgn(points, count, fillMode));
  }
  // Writes the result into the region this object already holds, so one must have been created
  // first, even if only an empty rectangle. GDI lets a or b be this same object, and ignores b for
  // RGN_COPY. The result is the region kind, or ERROR.
  int CombineRgn(CRgn* a, CRgn* b, int mode) {
    return ::CombineRgn((HRGN)m_hObject, (HRGN)(a ? a->GetSafeHandle() : NULL),
                        (HRGN)(b ? b->GetSafeHandle() : NULL), mode);
  }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
  int GetRgnBox(LPRECT rect) const { return ::GetRgnBox((HRGN)m_hObject, rect); }
  operator HRGN() const { return (HRGN)m_hObject; }
};

class VESK_PLATFORM_API CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  static CPalette* FromHandle(HPALETTE palette) {
    return static_cast<CPalette*>(CGdiObject::FromHandle(palette));
  }
  BOOL CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
  UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const {
    return ::GetPaletteEntries((HPALETTE)m_hObject, start, count, entries);
  }
  operator HPALETTE() const { return (HPALETTE)m_hObject; }
};

// A device context. FromHandle gives a temporary wrapper that lives as long
// as the context.
class VESK_PLATFORM_API CDC : public CObject {
  DECLARE_DYNAMIC(CDC)
 public:
  CDC() = default;
  ~CDC() override;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  static CDC* FromHandle(HDC hdc);
  BOOL Attach(HDC hdc);
  HDC Detach();
  BOOL DeleteDC();
  HDC GetSafeHdc() const;
  operator HDC() const { return m_hDC; }
  // A null dc asks GDI for a context compatible with the screen. Select a bitmap of the wanted
  // size into the new context before drawing, since it starts with a single pixel.
  BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : NULL)); }
  int SaveDC() { return ::SaveDC(m_hDC); }
  // Takes the number that SaveDC returned, or -1 for the latest state. States saved after the
  // restored one are discarded with it.
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  // GDI returns the previously selected object of the same kind, which is why the result can be
  // cast to the argument's type. Select it back before the new object is destroyed, because an
  // object should not be deleted while a context uses it. A bare NULL argument fits several
  // overloads and does not compile.
  CPen* SelectObject(CPen* pen) { return static_cast<CPen*>(SelectGdiObject(pen)); }
  CBrush* SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectGdiObject(brush)); }
  CFont* SelectObject(CFont* font) { return static_cast<CFont*>(SelectGdiObject(font)); }
  CBitmap* SelectObject(CBitmap* bitmap) { return static_cast<CBitmap*>(SelectGdiObject(bitmap)); }
  // Overloads are chosen by static type, so a region passed as CGdiObject* arrives here and not at
  // the CRgn overload.
  CGdiObject* SelectObject(CGdiObject* object) { return SelectGdiObject(object); }
  // A region becomes the clip region; the result is the region kind.
  int SelectObject(CRgn* region) { return ::SelectClipRgn(m_hDC, (HRGN)(region ? region->GetSafeHandle() : NULL)); }
  // The index may name a pen, a brush or a font, so the previous object comes back as the common
  // base and the caller casts it.
  CGdiObject* SelectStockObject(int index) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, GetStockObject(index)));
  }
  // Selecting alone does not map the colours; RealizePalette must follow.
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground) {
    return CPalette::FromHandle(
        ::SelectPalette(m_hDC, (HPALETTE)(palette ? palette->GetSafeHandle() : NULL), forceBackground));
  }
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  // Reads the selection without changing it. The pointer comes from FromHandle, so the caller does
  // not delete it.
  CPen* GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
  CBrush* GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
  CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
  CBitmap* GetCurrentBitmap() const {
    return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP));
  }
  CPalette* GetCurrentPalette() const {
    return CPalette::FromHandle((HPALETTE)::GetCurrentObject(m_hDC, OBJ_PAL));
  }

  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
  int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  BOOL DPtoLP(LPPOINT points, int count = 1) const { return ::DPtoLP(m_hDC, points, count); }
  // Treats the rectangle as two consecutive points, left/top and right/bottom, hence the count of
  // 2. Under a mapping that flips an axis the result can have top greater than bottom;
  // CRect::NormalizeRect puts that right.
  void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
  BOOL LPtoDP(LPPOINT points, int count = 1) const { return ::LPtoDP(m_hDC, points, count); }
  int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }

  CPoint MoveTo(int x, int y) {
    // Starts as 0, 0, which is also what the caller gets if MoveToEx fails, since its result is
    // dropped.
    CPoint previous;
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
  }
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // GDI leaves out the end point: a line from 0, 0 to 10, 0 paints x from 0 to 9.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  // The rectangle is dereferenced here, so it must not be null.
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  BOOL PaintRgn(CRgn* region) { return ::PaintRgn(m_hDC, (HRGN)(region ? region->GetSafeHandle() : NULL)); }
  BOOL FillRgn(CRgn* region, CBrush* brush) {
    return ::FillRgn(m_hDC, (HRGN)(region ? region->GetSafeHandle() : NULL),
                     (HBRUSH)(brush ? brush->GetSafeHandle() : NULL));
  }
  void FillRect(LPCRECT rect, CBrush* brush) {
    ::FillRect(m_hDC, rect, (HBRUSH)(brush ? brush->GetSafeHandle() : NULL));
  }
  void FrameRect(LPCRECT rect, CBrush* brush) {
    ::FrameRect(m_hDC, rect, (HBRUSH)(brush ? brush->GetSafeHandle() : NULL));
  }
  // Leaves the fill colour as the background colour, as MFC does.
  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }

  // The length counts bytes, as the ANSI function is called: a double-byte character counts as
  // two.
  BOOL TextOut(int x, int y, LPCSTR text, int length) { return ::TextOutA(m_hDC, x, y, text, length); }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, LPINT dx) {
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, length, dx);
  }
  // A failed measurement yields 0 by 0, because size starts zeroed and the result of the call is
  // dropped.
  CSize GetTextExtent(LPCSTR text, int length) const {
    CSize size;
    ::GetTextExtentPoint32A(m_hDC, text, length, &size);
    return size;
  }
  BOOL GetTextMetrics(LPTEXTMETRICA metrics) const { return ::GetTextMetricsA(m_hDC, metrics); }

  // A null src suits raster operations that read no source, such as PATCOPY.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : NULL, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : NULL, sx, sy, sw, sh, rop);
  }
  BOOL BeginPath() { return ::BeginPath(m_hDC); }
  BOOL EndPath() { return ::EndPath(m_hDC); }
  // GDI copies the region, so the caller may destroy it afterwards. A null pointer removes the
  // clip region.
  int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, (HRGN)(region ? region->GetSafeHandle() : NULL)); }

  // Output and queries of the inline members alike go through this handle.
  HDC m_hDC = NULL;
  HDC m_hAttribDC = NULL;

 private:
  CGdiObject* SelectGdiObject(CGdiObject* object);
};

// BeginPaint and EndPaint around one painting pass.
class VESK_PLATFORM_API CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // BeginPaint fills this record and EndPaint needs it again, so it lives as long as the context.
  // Its rcPaint is the area to redraw.
  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};

// GetDC and ReleaseDC of a window's client area.
class VESK_PLATFORM_API CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  // ReleaseDC needs the window as well as the context, so the handle is kept until destruction.
  HWND m_hWnd;
};

// In MFC this context covers the whole window with its caption and borders, so 0, 0 is the
// window's corner and not that of the client area.
class VESK_PLATFORM_API CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
