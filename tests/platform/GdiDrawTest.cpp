// GDI: the pixel rules programs rely on, DIB section layout, object
// selection, and text through a window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TempFolder.h"
#include "WindowPicture.h"
#include "afxwin.h"
#include "commctrl.h"

namespace {

// A memory context over a 32-bit DIB section; height < 0 is top-down.
struct Surface {
  Surface(int width, int height, int bits = 32) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bits), BI_RGB,
                                      0, 0, 0, 0, 0};
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height < 0 ? -height : height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  void* bits_ = nullptr;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

std::vector<POINT> PixelsOf(HDC dc, int w, int h, COLORREF color) {
  std::vector<POINT> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(dc, x, y) == color) out.push_back(POINT{x, y});
  return out;
}

TEST(GdiPixels, Draw3dRectPaintsTheFourOnePixelEdges) {
  Surface s(20, 20);
  CDC* dc = CDC::FromHandle(s.dc);
  dc->Draw3dRect(10, 10, 5, 4, kRed, kBlue);
  // Top-left colour: row 10 from x 10 to 13 and column 10 from y 10 to 12.
  std::vector<POINT> red = PixelsOf(s.dc, 20, 20, kRed);
  std::vector<POINT> blue = PixelsOf(s.dc, 20, 20, kBlue);
  auto has = [](const std::vector<POINT>& v, int x, int y) {
    for (const POINT& p : v)
      if (p.x == x && p.y == y) return true;
    return false;
  };
  for (int x = 10; x <= 13; ++x) EXPECT_TRUE(has(red, x, 10)) << x;
  for (int y = 10; y <= 12; ++y) EXPECT_TRUE(has(red, 10, y)) << y;
  EXPECT_EQ(red.size(), 6u);
  // Bottom-right colour: column 14 from y 10 to 13 and row 13 from x 10 to 14.
  for (int y = 10; y <= 13; ++y) EXPECT_TRUE(has(blue, 14, y)) << y;
  for (int x = 10; x <= 14; ++x) EXPECT_TRUE(has(blue, x, 13)) << x;
  EXPECT_EQ(blue.size(), 8u);
}

// A flush hands what was drawn to the window system and keeps it: the
// picture is the same afterwards, and the call answers TRUE as the batch
// went through.
TEST(GdiPixels, AFlushKeepsWhatWasDrawn) {
  Surface s(8, 8);
  RECT box{2, 2, 5, 5};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(s.dc, &box, red);
  EXPECT_TRUE(GdiFlush());
  EXPECT_EQ(PixelsOf(s.dc, 8, 8, kRed).size(), 9u);
  DeleteObject(red);
}

TEST(GdiPixels, LinesLeaveOutTheirEndPoint) {
  struct Case {
    POINT from, to;
    size_t pixels;
    POINT last;
  } cases[] = {
      {{2, 5}, {8, 5}, 6, {7, 5}},   // right
      {{8, 5}, {2, 5}, 6, {3, 5}},   // left
      {{4, 1}, {4, 7}, 6, {4, 6}},   // down
      {{1, 1}, {6, 6}, 5, {5, 5}},   // diagonal
      {{3, 3}, {3, 3}, 0, {0, 0}},   // nothing at all
      {{1, -1000000}, {3, 1000000}, 12, {2, 11}},  // steep, crossing the picture from far outside
      {{-5, 3}, {2000000000, 4}, 12, {11, 3}},     // shallow, leaving far to the right
      {{-2000000000, 7}, {2000000000, 7}, 12, {11, 7}},  // wider than an int can measure
      {{11, 1000000}, {9, -1000000}, 12, {10, 0}},  // steep, upwards and leftwards
  };
  for (const Case& c : cases) {
    Surface s(12, 12);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(s.dc, pen);
    MoveToEx(s.dc, c.from.x, c.from.y, nullptr);
    LineTo(s.dc, c.to.x, c.to.y);
    SelectObject(s.dc, old);
    DeleteObject(pen);
    EXPECT_EQ(PixelsOf(s.dc, 12, 12, kRed).size(), c.pixels) << c.to.x << "," << c.to.y;
    EXPECT_NE(GetPixel(s.dc, c.to.x, c.to.y), kRed);
    if (c.pixels) {
      EXPECT_EQ(GetPixel(s.dc, c.last.x, c.last.y), kRed);
    }
  }
}

TEST(GdiPixels, RectangleAndOpaqueTextFillFollowWindowsEdges) {
  Surface s(10, 10);
  HBRUSH brush = CreateSolidBrush(kBlue);
  HGDIOBJ oldBrush = SelectObject(s.dc, brush);
  HGDIOBJ oldPen = SelectObject(s.dc, GetStockObject(BLACK_PEN));
  Rectangle(s.dc, 1, 1, 5, 4);
  EXPECT_EQ(GetPixel(s.dc, 4, 3), RGB(0, 0, 0));  // bottom-right corner of the outline
  EXPECT_EQ(GetPixel(s.dc, 3, 1), RGB(0, 0, 0));  // outline inside the rectangle
  EXPECT_EQ(GetPixel(s.dc, 2, 2), kBlue);         // brush inside the outline
  EXPECT_EQ(GetPixel(s.dc, 5, 2), kWhite);        // right edge excluded
  SelectObject(s.dc, GetStockObject(NULL_PEN));
  Rectangle(s.dc, 6, 6, 9, 9);  // without a pen one pixel smaller
  EXPECT_EQ(PixelsOf(s.dc, 10, 10, kBlue).size(), 2u + 4u);
  SelectObject(s.dc, oldPen);
  SelectObject(s.dc, oldBrush);
  DeleteObject(brush);

  SetBkColor(s.dc, kRed);
  RECT reversed{8, 9, 7, 6};  // edges in reverse order are swapped
  ExtTextOutA(s.dc, 0, 0, ETO_OPAQUE, &reversed, nullptr, 0, nullptr);
  EXPECT_EQ(PixelsOf(s.dc, 10, 10, kRed).size(), 3u);
  EXPECT_EQ(GetPixel(s.dc, 7, 6), kRed);
}

TEST(GdiPixels, StretchBltWithNegativeHeightTurnsThePictureUpsideDown) {
  Surface src(1, 10), dest(20, 10);
  for (int y = 0; y < 10; ++y) SetPixel(src.dc, 0, y, RGB(y * 20, 0, 0));
  StretchBlt(dest.dc, 0, 9, 20, -10, src.dc, 0, 0, 1, 10, SRCCOPY);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(GetPixel(dest.dc, 0, 9 - y), RGB(y * 20, 0, 0)) << y;
    EXPECT_EQ(GetPixel(dest.dc, 19, 9 - y), RGB(y * 20, 0, 0)) << y;
  }
}

// Only the pixels that land in the picture are worked out: an extent far
// beyond it (a view's scroll range, a mirrored copy hanging off one edge)
// must still copy the right source pixels into the part that shows.
TEST(GdiPixels, TransfersBeyondThePictureCopyOnlyWhatShows) {
  Surface src(4, 1), dest(4, 2);
  for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, 0, RGB(x * 60, 0, 0));
  // Mirrored: destination x = 5 - source x, so columns 2 and 3 show source 3 and 2.
  EXPECT_TRUE(StretchBlt(dest.dc, 5, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(dest.dc, 2, 0), RGB(180, 0, 0));
  EXPECT_EQ(GetPixel(dest.dc, 3, 0), RGB(120, 0, 0));
  EXPECT_EQ(GetPixel(dest.dc, 1, 0), kWhite);
  // Starting left of the picture, unscaled: destination x = source x - 2.
  EXPECT_TRUE(BitBlt(dest.dc, -2, 1, 4, 1, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dest.dc, 0, 1), RGB(120, 0, 0));
  EXPECT_EQ(GetPixel(dest.dc, 1, 1), RGB(180, 0, 0));
  EXPECT_EQ(GetPixel(dest.dc, 2, 1), kWhite);
  // An enormous stretch: the picture shows the source's first pixel.
  EXPECT_TRUE(StretchBlt(dest.dc, 0, 0, 1 << 20, 1 << 20, src.dc, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(dest.dc, 3, 1), RGB(0, 0, 0));
  EXPECT_TRUE(StretchBlt(dest.dc, -10, -10, 4, 4, src.dc, 0, 0, 4, 1, SRCCOPY));
}

// A clip that covers nothing lets nothing through, whether the region is
// empty or lies outside the picture.
TEST(GdiPixels, AnEmptyClipLetsNothingThrough) {
  for (RECT clip : {RECT{0, 0, 0, 0}, RECT{10, 10, 12, 12}}) {
    Surface s(4, 4);
    HRGN region = CreateRectRgnIndirect(&clip);
    SelectClipRgn(s.dc, region);
    RECT box;
    EXPECT_EQ(GetClipBox(s.dc, &box), NULLREGION) << clip.left;
    RECT all{0, 0, 4, 4};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(s.dc, &all, red);
    EXPECT_TRUE(PixelsOf(s.dc, 4, 4, kRed).empty()) << clip.left;
    SelectClipRgn(s.dc, nullptr);
    DeleteObject(red);
    DeleteObject(region);
  }
}

// Image-list pictures keep their rows' order in a bottom-up DIB section.
TEST(GdiPixels, ImageListPicturesLandUprightInBottomUpSections) {
  Surface picture(2, -2), dest(4, 4);
  for (int x = 0; x < 2; ++x) SetPixel(picture.dc, x, 0, kRed), SetPixel(picture.dc, x, 1, kBlue);
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR32, 1, 1);
  ASSERT_EQ(ImageList_Add(list, picture.bitmap, nullptr), 0);
  EXPECT_TRUE(ImageList_Draw(list, 0, dest.dc, 1, 1, ILD_NORMAL));
  EXPECT_EQ(GetPixel(dest.dc, 1, 0), kWhite);
  EXPECT_EQ(GetPixel(dest.dc, 1, 1), kRed);
  EXPECT_EQ(GetPixel(dest.dc, 2, 2), kBlue);
  EXPECT_EQ(GetPixel(dest.dc, 1, 3), kWhite);
  ImageList_Destroy(list);
}

TEST(DibSections, RowsFollowTheWindowsLayout) {
  struct Case {
    int height, bits;
    int stride;
  } cases[] = {{2, 24, 12}, {-2, 24, 12}, {2, 32, 12}, {-2, 8, 4}};
  for (const Case& c : cases) {
    BITMAPINFO* info = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + 256 * 4));
    info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, c.height, 1, static_cast<WORD>(c.bits), BI_RGB,
                                       0, 0, 0, 0, 0};
    info->bmiColors[1] = RGBQUAD{0, 0, 255, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bm);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectA(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
    EXPECT_EQ(ds.dsBm.bmHeight, 2);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, c.height);
    EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(c.stride * 2));
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bm);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    // The picture's top row is the last row in memory for a positive height.
    const auto* row = static_cast<const unsigned char*>(bits) + (c.height > 0 ? c.stride : 0);
    EXPECT_EQ(c.bits == 8 ? row[0] : row[2], c.bits == 8 ? 1 : 255);
    EXPECT_EQ(c.bits == 32 ? row[3] : 0, 0);  // GDI leaves the fourth byte 0
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    std::free(info);
  }
}

TEST(DibSections, UnsupportedOrOversizedRequestsAreRefused) {
  struct Case {
    LONG width, height;
    WORD bits;
    DWORD compression;
  } cases[] = {{4, 4, 4, BI_RGB}, {4, 4, 24, BI_RLE8}, {0, 4, 32, BI_RGB}, {4, 0, 32, BI_RGB}, {70000, 70000, 32, BI_RGB}};
  for (const Case& c : cases) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.width << " " << c.bits;
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(GdiObjects, SelectedObjectsStayUntilDeselectedAndStockObjectsNeverGo) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));  // still selected
  int saved = SaveDC(dc);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  RestoreDC(dc, saved);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_GUI_FONT)));
  LOGFONTA lf{};
  EXPECT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), 60);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  DeleteDC(dc);
}

LRESULT CALLBACK TextProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HFONT font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 128));
  const char* text = "モーションエディター Vesk";
  TextOutA(dc, 8, 8, text, static_cast<int>(std::strlen(text)));
  SIZE extent;
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
  RECT under{8, 8 + extent.cy, 8 + extent.cx, 10 + extent.cy};
  FillRect(dc, &under, reinterpret_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1));
  SelectObject(dc, old);
  DeleteObject(font);
  EndPaint(hwnd, &ps);
  return 0;
}

TEST(GdiText, JapaneseTextReachesTheWindowPicture) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = TextProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "P2TextWindow";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(WS_EX_CLIENTEDGE, "P2TextWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 260, 48, nullptr,
                              nullptr, nullptr, nullptr);
  UpdateWindow(hwnd);
  HDC dc = GetDC(hwnd);
  int ink = 0;
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 256; ++x)
      if (GetPixel(dc, x, y) == RGB(0, 0, 128)) ++ink;
  ReleaseDC(hwnd, dc);
  EXPECT_GT(ink, 100);
  const testsupport::TempFolder folder("vesk_gdi_");
  EXPECT_TRUE(VeskSaveWindowImage(hwnd, (folder.Path() / "TextOutJapanese.png").c_str()));
  DestroyWindow(hwnd);
}

// A window's picture is made when the window first draws or shows, at the
// size it has then; a picture drawn in keeps what it shows through resizes,
// the area a resize adds taking the background.
TEST(GdiWindowPicture, APictureMadeLateFollowsTheSizeAndKeepsWhatWasDrawn) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = CreateSolidBrush(kBlue);
  wc.lpszClassName = "P2LatePicture";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "P2LatePicture", "", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  SetWindowPos(hwnd, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HDC dc = GetDC(hwnd);
  EXPECT_EQ(GetPixel(dc, 79, 59), kBlue);
  RECT drawn{0, 0, 10, 10};
  FillRect(dc, &drawn, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(hwnd, dc);
  // Wider only, then taller too.
  const SIZE sizes[] = {{100, 60}, {100, 70}};
  for (const SIZE& size : sizes) {
    SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dc = GetDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 5, 5), kWhite) << size.cx << "x" << size.cy;
    EXPECT_EQ(GetPixel(dc, 11, 5), kBlue);
    EXPECT_EQ(GetPixel(dc, size.cx - 1, size.cy - 1), kBlue) << size.cx << "x" << size.cy;
    ReleaseDC(hwnd, dc);
  }
  DestroyWindow(hwnd);
  DeleteObject(wc.hbrBackground);
}

// A window that shows before anything drew in it (no background brush, a
// procedure that paints nothing) shows the button face, not what the memory
// held.
TEST(GdiWindowPicture, AWindowShownWithoutDrawingShowsTheButtonFace) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "P2UndrawnWindow";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "P2UndrawnWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  const WindowPicture picture(hwnd);
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(picture.Count(0, 0, 60, 40, GetSysColor(COLOR_BTNFACE)), 60 * 40);
  DestroyWindow(hwnd);
}

}  // namespace

// A handle the program holds a wrapper of gives that wrapper back, from the
// handle and from the DC it was selected into; a handle without one gives a
// wrapper of its own, the same one each time.
TEST(GdiObjects, AHandleGivesBackTheObjectThatHoldsIt) {
  CPen pen;
  ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(10, 20, 30)));
  EXPECT_EQ(CGdiObject::FromHandle(pen.m_hObject), &pen);
  HGDIOBJ stock = ::GetStockObject(BLACK_PEN);
  CGdiObject* wrapped = CGdiObject::FromHandle(stock);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->m_hObject, stock);
  EXPECT_EQ(CGdiObject::FromHandle(stock), wrapped);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CPen* before = dc.SelectObject(&pen);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(dc.SelectObject(before), &pen) << "the DC gives back the program's own pen";
}
