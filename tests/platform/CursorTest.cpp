// Cursors: standard shapes, PNG and .cur resources, the class cursor on
// WM_SETCURSOR, and the cursor position.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "vesk_resource_table.h"
#include "windows.h"

namespace {

std::vector<unsigned char> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A .cur file with one 2 x 2 32-bit entry and the hot spot (1, 0).
std::vector<unsigned char> TinyCur(bool truncated) {
  std::vector<unsigned char> f(6 + 16 + 40 + 16 + 8, 0);
  f[2] = 2, f[4] = 1;                      // type cursor, one entry
  f[6] = 2, f[7] = 2, f[10] = 1;           // 2 x 2, hot spot x 1
  f[14] = 40 + 16 + 8;                     // bytes of the entry
  f[18] = 22;                              // entry offset
  f[22] = 40, f[26] = 2, f[30] = 4, f[36] = 32;  // BITMAPINFOHEADER: 2 x (2 * 2), 32 bits
  std::memset(&f[62], 0xFF, 16);
  if (truncated) f.resize(50);
  return f;
}

TEST(Cursors, StandardAndResourceCursors) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);  // shared, as on Windows
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCE(1)), nullptr);

  static std::vector<unsigned char> png = ReadFile(VESK_TEST_DATA_DIR "/../../resources/cursors/hand_open.png");
  static std::vector<unsigned char> cur = TinyCur(false);
  static std::vector<unsigned char> bad = TinyCur(true);
  ASSERT_FALSE(png.empty());
  static const VeskResourceEntry entries[] = {
      {1, nullptr, 9214, nullptr, png.data(), static_cast<unsigned>(png.size())},
      {1, nullptr, 9215, nullptr, cur.data(), static_cast<unsigned>(cur.size())},
      {1, nullptr, 9216, nullptr, bad.data(), static_cast<unsigned>(bad.size())},
  };
  VeskRegisterResources(&entries, entries, 3);
  HCURSOR hand = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(9214));
  EXPECT_NE(hand, nullptr);
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(9214)), hand);
  EXPECT_NE(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(9215)), nullptr);
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(9216)), nullptr);
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(9217)), nullptr);

  // The class cursor is set on WM_SETCURSOR before a mouse move.
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hCursor = hand;
  wc.lpszClassName = "P2CursorWindow";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "P2CursorWindow", "", WS_POPUP | WS_VISIBLE, 40, 50, 30, 30, nullptr, nullptr,
                              nullptr, nullptr);
  SetCursor(arrow);
  VeskSendMouseInput(hwnd, WM_MOUSEMOVE, 5, 6, 0, 0);
  EXPECT_EQ(GetCursor(), hand);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 45);
  EXPECT_EQ(p.y, 56);
  EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(45, 56)));
  SetCursorPos(100, 120);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 100);
  DestroyWindow(hwnd);
  VeskUnregisterResources(entries);
}

}  // namespace
