// GDI of the Win32 subset: device contexts, pens, brushes, fonts, regions,
// palettes, bitmaps and DIB sections, with Windows' records and values.
// Text is code page 932. Device contexts and GDI objects belong to the
// user-interface thread.
#pragma once

#include "wintypes.h"

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION, *PDIBSECTION;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

#define LF_FACESIZE 32
typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *LPLOGFONTA, *PLOGFONTA;
typedef LOGFONTA LOGFONT;
typedef LPLOGFONTA LPLOGFONT;

typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;
typedef LPTEXTMETRICA LPTEXTMETRIC;

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(BITMAPFILEHEADER) == 14, "Windows record sizes");
static_assert(sizeof(LOGFONTA) == 60 && sizeof(TEXTMETRICA) == 56, "Windows record sizes");
static_assert(sizeof(BITMAP) == 32 && sizeof(DIBSECTION) == 104, "Windows record sizes (64-bit)");
static_assert(sizeof(LOGBRUSH) == 16 && sizeof(RGBQUAD) == 4, "Windows record sizes (64-bit)");

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

#define SRCCOPY ((DWORD)0x00CC0020)
#define SRCPAINT ((DWORD)0x00EE0086)
#define SRCAND ((DWORD)0x008800C6)
#define SRCINVERT ((DWORD)0x00660046)
#define SRCERASE ((DWORD)0x00440328)
#define NOTSRCCOPY ((DWORD)0x00330008)
#define NOTSRCERASE ((DWORD)0x001100A6)
#define MERGECOPY ((DWORD)0x00C000CA)
#define MERGEPAINT ((DWORD)0x00BB0226)
#define PATCOPY ((DWORD)0x00F00021)
#define PATPAINT ((DWORD)0x00FB0A09)
#define PATINVERT ((DWORD)0x005A0049)
#define DSTINVERT ((DWORD)0x00550009)
#define BLACKNESS ((DWORD)0x00000042)
#define WHITENESS ((DWORD)0x00FF0062)

#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

#define TRANSPARENT 1
#define OPAQUE 2

#define ALTERNATE 1
#define WINDING 2

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_DELETESCANS COLORONCOLOR

#define MM_TEXT 1

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)
#define GDI_ERROR 0xFFFFFFFFL
#define CLR_INVALID 0xFFFFFFFF

#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define DT_RASDISPLAY 1
#define RC_BITBLT 1
#define RC_PALETTE 0x0100
#define RC_DI_BITMAP 0x0080
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// ---------------------------------------------------------------------------
// Device contexts
// ---------------------------------------------------------------------------
// A memory context starts with a 1 x 1 stock bitmap, the black pen, the white
// brush, the system font and the default palette selected.
VESK_PLATFORM_API HDC CreateCompatibleDC(HDC hdc);
VESK_PLATFORM_API BOOL DeleteDC(HDC hdc);
// Returns the object that was selected (NULL on failure). Selecting a region
// sets the clip region and returns its kind (SIMPLEREGION ...).
VESK_PLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
VESK_PLATFORM_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
VESK_PLATFORM_API int GetDeviceCaps(HDC hdc, int index);
VESK_PLATFORM_API int SaveDC(HDC hdc);
VESK_PLATFORM_API BOOL RestoreDC(HDC hdc, int savedDC);
// Only MM_TEXT is offered: logical and device points are the same.
VESK_PLATFORM_API BOOL DPtoLP(HDC hdc, LPPOINT points, int count);
VESK_PLATFORM_API BOOL LPtoDP(HDC hdc, LPPOINT points, int count);
VESK_PLATFORM_API int SetBkMode(HDC hdc, int mode);
VESK_PLATFORM_API int GetBkMode(HDC hdc);
VESK_PLATFORM_API COLORREF SetBkColor(HDC hdc, COLORREF color);
VESK_PLATFORM_API COLORREF GetBkColor(HDC hdc);
VESK_PLATFORM_API COLORREF SetTextColor(HDC hdc, COLORREF color);
VESK_PLATFORM_API COLORREF GetTextColor(HDC hdc);
VESK_PLATFORM_API UINT SetTextAlign(HDC hdc, UINT align);
VESK_PLATFORM_API UINT GetTextAlign(HDC hdc);
VESK_PLATFORM_API int SetROP2(HDC hdc, int mode);
VESK_PLATFORM_API int GetROP2(HDC hdc);
VESK_PLATFORM_API int SetStretchBltMode(HDC hdc, int mode);
VESK_PLATFORM_API int GetStretchBltMode(HDC hdc);
VESK_PLATFORM_API int SelectClipRgn(HDC hdc, HRGN region);
VESK_PLATFORM_API int GetClipBox(HDC hdc, LPRECT rect);
VESK_PLATFORM_API BOOL GdiFlush();

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------
VESK_PLATFORM_API HGDIOBJ GetStockObject(int index);
// Stock objects are never deleted (TRUE). An object still selected into a
// context is not deleted (FALSE).
VESK_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
VESK_PLATFORM_API DWORD GetObjectType(HGDIOBJ object);
// Pens give LOGPEN, brushes LOGBRUSH, fonts LOGFONTA, palettes their entry
// count (WORD), bitmaps BITMAP or, for DIB sections with room, DIBSECTION.
// A NULL buffer returns the size needed.
VESK_PLATFORM_API int GetObjectA(HANDLE object, int size, LPVOID buffer);

VESK_PLATFORM_API HPEN CreatePen(int style, int width, COLORREF color);
VESK_PLATFORM_API HPEN CreatePenIndirect(const LOGPEN* pen);
VESK_PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
VESK_PLATFORM_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
VESK_PLATFORM_API HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

VESK_PLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
VESK_PLATFORM_API HRGN CreateRectRgnIndirect(const RECT* rect);
VESK_PLATFORM_API HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
VESK_PLATFORM_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
VESK_PLATFORM_API int OffsetRgn(HRGN region, int dx, int dy);
VESK_PLATFORM_API int GetRgnBox(HRGN region, LPRECT rect);
VESK_PLATFORM_API BOOL PtInRegion(HRGN region, int x, int y);

VESK_PLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* palette);
VESK_PLATFORM_API HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
VESK_PLATFORM_API UINT RealizePalette(HDC hdc);
// A NULL entries pointer returns the palette's entry count.
VESK_PLATFORM_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
VESK_PLATFORM_API UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);

// ---------------------------------------------------------------------------
// Fonts and text
// ---------------------------------------------------------------------------
// Windows face names map to the IPA fonts: proportional Gothic for
// "ＭＳ Ｐゴシック", "MS UI Gothic", "MS Sans Serif", "MS Shell Dlg" and any
// face not known; fixed-pitch Gothic for "ＭＳ ゴシック"; Mincho for "ＭＳ 明朝".
// A negative height is the character height in pixels, a positive one the
// cell height, 0 a default of 12 pixels.
VESK_PLATFORM_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                                    DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                    DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                    DWORD pitchAndFamily, LPCSTR faceName);
VESK_PLATFORM_API HFONT CreateFontIndirectA(const LOGFONTA* font);
VESK_PLATFORM_API BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics);
VESK_PLATFORM_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size);
VESK_PLATFORM_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);
// A rectangle whose edges are given in reverse order is normalised first.
VESK_PLATFORM_API BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                                   UINT length, const INT* dx);

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
VESK_PLATFORM_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
VESK_PLATFORM_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point);
// Draws from the current position up to, not including, (x, y).
VESK_PLATFORM_API BOOL LineTo(HDC hdc, int x, int y);
VESK_PLATFORM_API BOOL Polyline(HDC hdc, const POINT* points, int count);
// Outline with the pen inside (left, top)-(right - 1, bottom - 1), inside
// filled with the brush.
VESK_PLATFORM_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
VESK_PLATFORM_API BOOL Polygon(HDC hdc, const POINT* points, int count);
VESK_PLATFORM_API BOOL PaintRgn(HDC hdc, HRGN region);
VESK_PLATFORM_API BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
VESK_PLATFORM_API COLORREF GetPixel(HDC hdc, int x, int y);
VESK_PLATFORM_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
VESK_PLATFORM_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// Negative widths or heights mirror the picture, as on Windows.
VESK_PLATFORM_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                  int srcWidth, int srcHeight, DWORD rop);

// Between BeginPath and EndPath the line and shape calls record a path and
// draw nothing.
VESK_PLATFORM_API BOOL BeginPath(HDC hdc);
VESK_PLATFORM_API BOOL EndPath(HDC hdc);
VESK_PLATFORM_API BOOL AbortPath(HDC hdc);

// ---------------------------------------------------------------------------
// Bitmaps and DIB sections
// ---------------------------------------------------------------------------
// A DIB section's pixels are plain zero-filled memory laid out as Windows
// does: rows padded to 4 bytes, bottom row first for a positive height, top
// row first for a negative one. 8, 16, 24 and 32 bits per pixel; BI_RGB, or
// BI_BITFIELDS for 16 and 32 bits. The section is refused (NULL) when its
// byte size exceeds 1 GiB.
VESK_PLATFORM_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                           HANDLE section, DWORD offset);
VESK_PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
VESK_PLATFORM_API UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
VESK_PLATFORM_API UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
// A packed DIB of the module's RT_BITMAP resources, as a bitmap of its depth.
VESK_PLATFORM_API HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);

// Wide and neutral names of the calls above.
inline HFONT CreateFont(int h, int w, int esc, int ori, int weight, DWORD italic, DWORD underline, DWORD strike,
                        DWORD charSet, DWORD outPrec, DWORD clipPrec, DWORD quality, DWORD pitch, LPCSTR face) {
  return CreateFontA(h, w, esc, ori, weight, italic, underline, strike, charSet, outPrec, clipPrec, quality, pitch,
                     face);
}
inline HFONT CreateFontIndirect(const LOGFONTA* font) { return CreateFontIndirectA(font); }
inline int GetObject(HANDLE object, int size, LPVOID buffer) { return GetObjectA(object, size, buffer); }
inline BOOL GetTextMetrics(HDC hdc, LPTEXTMETRICA metrics) { return GetTextMetricsA(hdc, metrics); }
inline BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  return GetTextExtentPoint32A(hdc, text, length, size);
}
inline BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length) { return TextOutA(hdc, x, y, text, length); }
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                       const INT* dx) {
  return ExtTextOutA(hdc, x, y, options, rect, text, length, dx);
}
inline HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) { return LoadBitmapA(module, name); }
