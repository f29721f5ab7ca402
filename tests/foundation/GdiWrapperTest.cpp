// GDI and window wrappers, colour helpers and pacing utilities.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DibSurface.h"
#include "GdiWrappers.h"
#include "NamedMutex.h"
#include "RateTimers.h"
#include "WndHelpers.h"

namespace {

// Returns an owning raw pointer. The first test deletes its surface by hand at the end, the second
// hands it to a unique_ptr.
CDIBSurface* NewSurface(int w, int h) {
  auto* s = new CDIBSurface;
  CDIBHeader32 header;
  header.SetSize(w, h);
  s->Create(header);
  return s;
}

// Compares two kinds of context wrapper: the one that makes a memory context selects the old
// objects back when it goes, the one attached to a given context changes nothing on its way out.
TEST(GdiDC, ContextsTakenByAWrapperGetTheirObjectsBack) {
  CDIBSurface* surface = NewSurface(8, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  {
    CGdiMemoryDC dc(*surface);
    EXPECT_EQ(dc.GetCurrentBitmap(), surface->GetHBitmap());
    dc.SelectObject(pen);  // never put back by the caller
  }
  // Both were selected out before the context went: they can be deleted and
  // selected again.
  HDC other = CreateCompatibleDC(nullptr);
  // GDI lets a bitmap be selected into only one context at a time, so a non-null result proves
  // that the wrapper had let go of it.
  EXPECT_EQ(SelectObject(other, surface->GetHBitmap()) != nullptr, true);
  DeleteDC(other);
  EXPECT_TRUE(DeleteObject(pen));

  // A borrowed context is left exactly as handed over.
  HDC borrowed = CreateCompatibleDC(nullptr);
  HPEN kept = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
  {
    CGdiAttachDC dc(borrowed);
    dc.SelectObject(kept);
  }
  EXPECT_EQ(GetObjectType(borrowed), static_cast<DWORD>(OBJ_MEMDC));
  EXPECT_EQ(GetCurrentObject(borrowed, OBJ_PEN), kept);
  // A pen should not be deleted while a context still has it selected, so a stock pen takes its
  // place first.
  SelectObject(borrowed, GetStockObject(BLACK_PEN));
  DeleteObject(kept);
  DeleteDC(borrowed);
  delete surface;
}

TEST(GdiDC, FramesAndLinesFollowTheirPixelRules) {
  std::unique_ptr<CDIBSurface> surface(NewSurface(20, 20));  // outlives the context below
  CGdiMemoryDC dc(*surface);
  dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
  COLORREF tl = RGB(255, 0, 0), br = RGB(0, 0, 255);
  // Right and bottom are exclusive: the frame covers x 10 to 14 and y 10 to 13. The corners (14,
  // 10) and (10, 13) belong to the bottom-right colour, which is why the first two loops stop one
  // pixel early.
  dc.Draw3dRect(CIntRect(10, 10, 15, 14), tl, br);
  HDC h = dc.GetHDC();
  for (int x = 10; x <= 13; ++x) EXPECT_EQ(GetPixel(h, x, 10), tl) << x;
  for (int y = 10; y <= 12; ++y) EXPECT_EQ(GetPixel(h, 10, y), tl) << y;
  for (int y = 10; y <= 13; ++y) EXPECT_EQ(GetPixel(h, 14, y), br) << y;
  for (int x = 10; x <= 14; ++x) EXPECT_EQ(GetPixel(h, x, 13), br) << x;
  EXPECT_EQ(GetPixel(h, 11, 11), RGB(255, 255, 255));

  HPEN before = dc.GetCurrentPen();
  dc.DrawLine(CIntPoint(1, 1), CIntPoint(6, 1), 0, 128, 0, 1);
  EXPECT_EQ(GetPixel(h, 5, 1), RGB(0, 128, 0));
  EXPECT_EQ(GetPixel(h, 6, 1), RGB(255, 255, 255));  // the end point is not drawn
  EXPECT_EQ(dc.GetCurrentPen(), before);            // the temporary pen is gone again
  EXPECT_EQ(dc.GetBackgroundMode(), OPAQUE);
  EXPECT_EQ(GetBkColor(h), RGB(255, 255, 255));  // FillSolidRect put it back
}

// WM_USER carries the counter's address in lParam. Until it arrives the pointer is null, so the
// messages of the window's creation are not counted.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  static int* counter = nullptr;
  if (msg == WM_USER) counter = reinterpret_cast<int*>(l);
  if (counter && (msg == WM_SHOWWINDOW || msg == WM_ENABLE)) ++*counter;
  return DefWindowProcA(hwnd, msg, w, l);
}

TEST(WndHelpers, ChangeAWindowOnlyWhenItDiffers) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = "P2HelperWindow";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "P2HelperWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 30, nullptr, nullptr,
                              nullptr, nullptr);
  int messages = 0;
  SendMessageA(hwnd, WM_USER, 0, reinterpret_cast<LPARAM>(&messages));
  // Gives 0 for a window already visible and 1 for hiding it. WndSetEnable below gives 1 although
  // nothing changes, so the two results cannot be read alike.
  EXPECT_EQ(WndSetShow(hwnd, 1), 0);
  EXPECT_EQ(messages, 0);
  EXPECT_EQ(WndSetShow(hwnd, 0), 1);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(WndSetEnable(hwnd, 1), 1);  // already enabled: nothing sent
  // The one message is the WM_SHOWWINDOW of the hide.
  EXPECT_EQ(messages, 1);
  WndSetEnable(hwnd, 2);  // anything but 1 disables
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  CIntPoint size;
  EXPECT_EQ(WndGetClientSize(size, hwnd), 1);
  EXPECT_EQ(size.x, 50);
  EXPECT_EQ(WndGetScrollPos(size, hwnd), 0);  // no scroll bars
  // WS_CHILD is not set on this window, so one matching bit of the mask is enough.
  EXPECT_EQ(WndHasStyle(hwnd, WS_POPUP | WS_CHILD), 1);
  // The pointer in CountingProc is static and would outlive the local counter, so null is stored
  // before the test ends.
  SendMessageA(hwnd, WM_USER, 0, 0);
  DestroyWindow(hwnd);
}

TEST(ColorHelpers, ConvertBetweenColourReferencesAndPixels) {
  EXPECT_EQ(SwapRedBlue(0x00332211u), 0x00112233u);
  EXPECT_EQ(SwapRedBlue(0xFF332211u), 0x00112233u);
  EXPECT_EQ(COLORREFToARGB(RGB(0x10, 0x20, 0x30), 0xFF), 0xFF102030u);
  // Only the low byte of each part counts: red 0x110 becomes 0x10 and does not spill into green.
  EXPECT_EQ(MakeRGB(0x110, 0x22, 0x33), 0x00332210u);
  EXPECT_EQ(COLORREFToColor(0xAA123456u), 0x00123456u);
  EXPECT_EQ(ColorGetGreen(RGB(1, 2, 3)) & 0xFF, 2u);
}

TEST(PacingHelpers, RateLimiterAndFrameRateCounter) {
  CRateLimiter limiter(75);
  // 1000 / 75 = 13.3 is cut to 13 ms. The check at 1000 comes 10 ms after 990 and is refused
  // without moving the start, so 1003, exactly 13 ms after 990, passes.
  EXPECT_EQ(limiter.GetInterval(), 13u);
  EXPECT_EQ(limiter.Check(990), 1);
  EXPECT_EQ(limiter.Check(1000), 0);
  EXPECT_EQ(limiter.Check(1003), 1);
  limiter.Reset();
  // Counted from 0, 5 ms are fewer than 13. Had 1003 been kept, the unsigned difference would wrap
  // to a huge value and pass.
  EXPECT_EQ(limiter.Check(5), 0);
  // Wrap-around of the millisecond clock.
  CRateLimiter wrap(100);
  EXPECT_EQ(wrap.Check(0xFFFFFFF0u), 1);
  // From 0xFFFFFFF0 to 5 is 16 + 5 = 21 ms in unsigned arithmetic, more than the interval of 10.
  EXPECT_EQ(wrap.Check(5), 1);
  EXPECT_EQ(CRateLimiter(0).GetInterval(), 1000u);

  CFrameRateCounter counter;
  int reported = 0;
  // Ten updates in 500 ms make 20 per second. The count of 0 afterwards shows that the last update
  // closed the interval.
  for (DWORD t = 50; t <= 500; t += 50) reported += counter.Update(t);
  EXPECT_EQ(reported, 1);
  EXPECT_FLOAT_EQ(counter.GetRate(), 20.0f);
  EXPECT_EQ(counter.GetCount(), 0);
}

std::vector<std::string> g_trace;
void Trace(const char* name) { g_trace.push_back(name); }

TEST(MyFont, StockFontIsBorrowedAndPointFontsUseTheScreenResolution) {
  SetRunStateTrace(Trace);
  {
    CMyFont font;
    EXPECT_EQ(font.Create(), 1);
    EXPECT_EQ(font.GetHandle(), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(font.IsOwned(), 0);
  }
  // Compared after the font is gone, so its destruction must not have added an entry.
  EXPECT_EQ(g_trace, std::vector<std::string>{"CMyFont::Create"});
  SetRunStateTrace(nullptr);
  LOGFONTA lf{};
  EXPECT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), 60);  // still alive

  CMyFont point;
  ASSERT_EQ(point.CreatePointFont(80, "MS Sans Serif", nullptr), 1);
  ASSERT_EQ(point.GetLogFont(lf), 60);
  // The size is in tenths of a point: at 96 dots per inch, 8 * 96 / 72 = 10.67, cut to 10. The
  // minus sign asks for character height instead of cell height.
  EXPECT_EQ(lf.lfHeight, -10);
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
}

TEST(GdiObjects, PaletteEntriesComeBackInColourTableOrder) {
  CLogPalette log;
  // RGBQUAD starts with blue while a palette entry starts with red, so both directions must swap;
  // one missing swap would exchange the 4 and the 6 below.
  RGBQUAD in[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  log.SetEntries(10, 2, in);
  CGdiPalette palette;
  ASSERT_EQ(palette.Create(log), 1);
  RGBQUAD out[2];
  ASSERT_EQ(palette.GetEntries(10, 2, out), 2);
  EXPECT_EQ(out[1].rgbBlue, 4);
  EXPECT_EQ(out[1].rgbRed, 6);
  HGDIOBJ first = palette.GetHandle();
  ASSERT_EQ(palette.Create(log), 1);
  EXPECT_EQ(GetObjectType(first), 0u);  // the replaced palette was deleted

  CGdiBrush brush;
  LOGBRUSH bad{BS_HATCHED, 0, 99};
  EXPECT_EQ(brush.CreateIndirect(bad), 0);
  EXPECT_EQ(brush.CreateSolid(RGB(1, 1, 1)), 1);
  HGDIOBJ solid = brush.GetHandle();
  EXPECT_EQ(brush.CreateIndirect(bad), 0);
  EXPECT_EQ(brush.GetHandle(), solid);  // a failed create keeps the old one
}

TEST(NamedMutexWrapper, LocksOnlyOnAClearWait) {
  CNamedMutex mutex(FALSE, "P2TestMutex", nullptr);
  ASSERT_NE(mutex.GetHandle(), nullptr);
  EXPECT_EQ(mutex.Lock(0), 1);
  // Windows counts a thread's holds on a mutex. One release succeeding and the next failing shows
  // that exactly one hold was taken.
  EXPECT_EQ(mutex.Unlock(), 1);
  EXPECT_EQ(mutex.Unlock(), 0);  // not held any more
}

}  // namespace
