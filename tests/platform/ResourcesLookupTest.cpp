// Resource tables per module: lookup by id and type, and the compiled forms
// of the resource kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vesk_resource_data.h"
#include "winbase.h"

namespace {

constexpr int kPicture = 241, kLayout = 183, kBitmap = 215, kTitle = 57344, kModuleName = 101, kDialog = 216,
              kMenu = 128;

struct Blob {
  const BYTE* data = nullptr;
  DWORD size = 0;
};

// A failed lookup gives an empty Blob and makes no further call, so callers can still read the
// error FindResourceA set. The data pointer is borrowed from the module and must not be freed or
// used after the module is unloaded.
Blob Find(HMODULE module, int id, LPCSTR type) {
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCE(id), type);
  if (!resource) return {};
  return {static_cast<const BYTE*>(LockResource(LoadResource(module, resource))), SizeofResource(module, resource)};
}

// Copies the bytes because the offset need not be aligned for an int32_t. The caller must keep
// offset + 4 within the blob's size.
int32_t Int32At(const Blob& blob, size_t offset) {
  int32_t value;
  std::memcpy(&value, blob.data + offset, 4);
  return value;
}

// The length LoadStringA returns leaves out the terminator, and a missing id returns 0, which
// becomes an empty string here.
std::string String(HMODULE module, int id) {
  char buffer[256];
  int length = LoadStringA(module, id, buffer, sizeof buffer);
  return std::string(buffer, length);
}

// Holds both libraries loaded at once, so that the same id can be asked of each and the answers
// told apart. Each load in SetUp is paired with one free in TearDown.
class ResourcesLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    m_a = LoadLibraryA("VeskTestLibA.dll");
    m_b = LoadLibraryA("VeskTestLibB.dll");
    ASSERT_NE(m_a, nullptr);
    ASSERT_NE(m_b, nullptr);
  }
  void TearDown() override {
    FreeLibrary(m_a);
    FreeLibrary(m_b);
  }
  HMODULE m_a = NULL;
  HMODULE m_b = NULL;
};

TEST_F(ResourcesLookup, EachModuleAnswersWithItsOwnResources) {
  EXPECT_EQ(String(NULL, kModuleName), "プログラム");
  EXPECT_EQ(String(m_a, kModuleName), "モジュールA");
  EXPECT_EQ(String(m_b, kModuleName), "モジュールB");

  Blob layoutA = Find(m_a, kLayout, "FRD");
  Blob layoutB = Find(m_b, kLayout, "FRD");
  ASSERT_NE(layoutA.data, nullptr);
  ASSERT_NE(layoutB.data, nullptr);
  EXPECT_EQ(Int32At(layoutA, 8), 4);  // record count
  EXPECT_EQ(Int32At(layoutB, 8), 2);

  // The two errors differ by how far the search got: the program has no FRD resource at all, so
  // the type is missing, while library A has that type but no id 999 in it.
  EXPECT_EQ(Find(NULL, kLayout, "FRD").data, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(Find(m_b, kPicture, "PXB").data, nullptr);
  EXPECT_EQ(Find(m_a, 999, "FRD").data, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ResourcesLookup, TypeNamesIgnoreCaseAndHashTextsNameNumbers) {
  HRSRC byNumber = FindResourceA(m_a, MAKEINTRESOURCE(kLayout), "FRD");
  EXPECT_NE(byNumber, nullptr);
  // "#183" is the number 183 written as text, the value of kLayout, so it must find the very same
  // resource as the numeric id.
  EXPECT_EQ(FindResourceA(m_a, "#183", "frd"), byNumber);
  EXPECT_EQ(FindResourceA(m_a, MAKEINTRESOURCE(kLayout), "#5"), nullptr);
}

TEST_F(ResourcesLookup, PngIsPackedIntoAPxbRecord) {
  Blob pxb = Find(m_a, kPicture, "PXB");
  // A 12-byte header, a 348-byte descriptor and 16 bytes of pixels: 2 x 2 pixels of 4 bytes each.
  ASSERT_EQ(pxb.size, 12u + 348u + 16u);
  EXPECT_EQ(std::memcmp(pxb.data, "PXBFL\0", 6), 0);
  // A 16-bit value with its low byte first; the shift binds tighter than the or, so 100 is stored
  // as the bytes 100, 0.
  EXPECT_EQ(pxb.data[6] | pxb.data[7] << 8, 100);
  const size_t d = 12;  // the pixel format descriptor
  EXPECT_EQ(pxb.data[d + 0], 2);   // kind: 8 bits per channel
  EXPECT_EQ(pxb.data[d + 1], 32);  // bits per pixel
  EXPECT_EQ(Int32At(pxb, d + 4), 16);
  EXPECT_EQ(Int32At(pxb, d + 8), 2);
  EXPECT_EQ(Int32At(pxb, d + 12), 2);
  EXPECT_EQ(static_cast<uint32_t>(Int32At(pxb, d + 32)), 0xFF000000u);  // alpha mask
  EXPECT_EQ(pxb.data[d + 144], 0);  // alpha reference
  // Straight alpha, rows from the top: red, half green / clear blue, white.
  const uint32_t expected[] = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFFFFFFFFu};
  // Pixels start at 360 = 12 + 348, and the last one ends at 376, the size asserted above. Half
  // green keeps its full 0xFF beside alpha 0x80, which shows the colour was not multiplied by
  // alpha.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<uint32_t>(Int32At(pxb, 360 + 4 * i)), expected[i]) << i;
  // The program carries its own copy under the same id.
  EXPECT_EQ(Find(NULL, kPicture, "PXB").size, pxb.size);
}

TEST_F(ResourcesLookup, LayoutAndBitmapKeepTheirStoredForms) {
  Blob frd = Find(m_a, kLayout, "FRD");
  // A 20-byte header, four records of 40 bytes and a 100-byte trailer, 280 bytes in all.
  ASSERT_EQ(frd.size, 20u + 4 * 40u + 100u);
  EXPECT_EQ(std::memcmp(frd.data, "FRAME\0", 6), 0);
  EXPECT_EQ(frd.data[6] | frd.data[7] << 8, 105);
  EXPECT_EQ(Int32At(frd, 12), 160);
  EXPECT_EQ(Int32At(frd, 16), 100);
  const int32_t record0[] = {4, 4, 120, 16}, record3[] = {8, 96, 112, 24};
  // Compares the first four values of records 0, 1 and 3, which start at 20, 60 and 140. The
  // unlisted slot still takes its 40 bytes, so a slot number leads straight to its record.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Int32At(frd, 20 + 4 * i), record0[i]);
    EXPECT_EQ(Int32At(frd, 20 + 40 + 4 * i), 0);  // slot 1 not listed
    EXPECT_EQ(Int32At(frd, 20 + 120 + 4 * i), record3[i]);
  }
  // 180 = 20 + 4 * 40, the first byte after the records.
  EXPECT_EQ(Int32At(frd, 180), 128);  // design size in the trailer
  EXPECT_EQ(Int32At(frd, 184), 128);

  // Windows keeps bitmaps without the file header: the info header first.
  Blob bitmap = Find(m_a, kBitmap, RT_BITMAP);
  ASSERT_GE(bitmap.size, 40u);
  // 40 is the info header's own size, its first field; the bitmap's width follows at offset 4.
  EXPECT_EQ(Int32At(bitmap, 0), 40);
  EXPECT_EQ(Int32At(bitmap, 4), 2);
}

TEST_F(ResourcesLookup, StringsAreCutBeforeAWholeCharacter) {
  // Four bytes hold three of text and the terminator. The second character would need bytes three
  // and four, so only the first one's two bytes are copied.
  char buffer[4];
  // "モジュールA": two-byte characters; room for one and a half.
  EXPECT_EQ(LoadStringA(m_a, kModuleName, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "モ");
  // 0x5C second bytes and half-width kana survive the table unchanged.
  EXPECT_EQ(String(m_a, kTitle), "ソ表能\tﾊﾝｶｸ");
  // A missing string also empties the buffer, which still held the text of the call before.
  EXPECT_EQ(LoadStringA(m_a, 4242, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(ResourcesLookup, DialogTemplateReadsBack) {
  Blob blob = Find(m_a, kDialog, RT_DIALOG);
  ASSERT_NE(blob.data, nullptr);
  // The reader hands out fields strictly in stored order, so the calls below follow the template's
  // layout and cannot be reordered.
  VeskResourceReader dialog(blob.data, blob.size);
  // DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, and DS_SETFONT for FONT.
  EXPECT_EQ(static_cast<DWORD>(dialog.Int()), 0x80C800C0u);
  EXPECT_EQ(dialog.Int(), 0);  // exStyle
  const LONG rect[] = {0, 0, 255, 215};
  for (LONG v : rect) EXPECT_EQ(dialog.Int(), v);
  EXPECT_EQ(dialog.Int(), 9);  // points
  // These three values are not checked, but must be read to reach the texts after them.
  dialog.Int();
  dialog.Int();
  dialog.Int();
  EXPECT_STREQ(dialog.Text(), "描画オプション");
  EXPECT_STREQ(dialog.Text(), "ＭＳ Ｐゴシック");
  EXPECT_STREQ(dialog.Text(), "");
  EXPECT_STREQ(dialog.Text(), "");
  // Fatal on a mismatch, since the loop below reads exactly three controls and would otherwise run
  // out of step with the data.
  ASSERT_EQ(dialog.Int(), 3);
  struct Control {
    LONG id;
    const char* className;
    const char* text;
    DWORD style;
  };
  // All three styles share 0x50010000: WS_CHILD 0x40000000, WS_VISIBLE 0x10000000 and WS_TABSTOP
  // 0x00010000. The low bits are the control's own, such as 0x80 for ES_AUTOHSCROLL.
  const Control controls[] = {
      // WS_CHILD | WS_VISIBLE are added as the resource compiler adds them.
      {1112, "Button", "メッシュの描画", 0x50010003u},
      // ES_LEFT | WS_TABSTOP by default, ES_AUTOHSCROLL added, WS_BORDER taken away.
      {1113, "Edit", "", 0x50010080u},
      {1, "Button", "OK", 0x50010001u},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(dialog.Int(), c.id);
    EXPECT_STREQ(dialog.Text(), c.className);
    EXPECT_STREQ(dialog.Text(), c.text);
    EXPECT_EQ(static_cast<DWORD>(dialog.Int()), c.style);
    dialog.Int();  // exStyle
    for (int i = 0; i < 4; ++i) dialog.Int();
  }
  // Ending exactly here shows that no field was left over after the last control.
  EXPECT_TRUE(dialog.AtEnd());
  EXPECT_TRUE(dialog.Ok());
}

TEST_F(ResourcesLookup, MenuAcceleratorsAndToolbarReadBack) {
  Blob menuBlob = Find(m_a, kMenu, RT_MENU);
  VeskResourceReader menu(menuBlob.data, menuBlob.size);
  struct Item {
    LONG flags;
    LONG id;
    const char* text;
  };
  // Items lie in one flat list, a popup's entries right after the popup (0x10). 0x80 marks the
  // last item of a level: the fourth closes the first popup, the fifth closes the bar. 0x800 is a
  // separator and 0x1 a grayed item.
  const Item items[] = {
      {0x10, 0, "ファイル(&F)"},
      {0, 0xE101, "開く(&O)...\tCtrl+O"},
      {0x800, 0, ""},
      {0x1 | 0x80, 0xE141, "終了(&X)"},
      {0x80, 2, "ヘルプ"},
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.text);
    EXPECT_EQ(menu.Int(), item.flags);
    EXPECT_EQ(menu.Int(), item.id);
    EXPECT_STREQ(menu.Text(), item.text);
  }
  EXPECT_TRUE(menu.AtEnd());

  Blob accelBlob = Find(m_a, kMenu, RT_ACCELERATOR);
  ASSERT_EQ(accelBlob.size, 3u * 12u);
  VeskResourceReader accel(accelBlob.data, accelBlob.size);
  // Each entry is flags, key and command. 0x1 marks a virtual key, with 0x8 for Ctrl and 0x10 for
  // Alt, so the second is Alt+F4 (0x73). The third has no flags: its key is the character code 17,
  // Ctrl+Q.
  const LONG entries[][3] = {{0x1 | 0x8, 'O', 0xE101}, {0x1 | 0x10, 0x73, 0xE141}, {0, 17, 0xE141}};
  for (const auto& e : entries)
    for (LONG v : e) EXPECT_EQ(accel.Int(), v);

  Blob toolbarBlob = Find(m_a, kMenu, RT_TOOLBAR);
  VeskResourceReader toolbar(toolbarBlob.data, toolbarBlob.size);
  // Version, button width and height, then the item count 3 and that many command ids, where 0 is
  // a separator.
  const LONG toolbarValues[] = {1, 16, 15, 3, 0xE101, 0, 0xE141};
  for (LONG v : toolbarValues) EXPECT_EQ(toolbar.Int(), v);
  EXPECT_TRUE(toolbar.AtEnd());
}

// Stands outside the fixture on purpose: the fixture holds its own reference to library B, and the
// free below would then not unload it.
TEST(ResourcesUnload, AnUnloadedModulesResourcesAreGone) {
  HMODULE module = LoadLibraryA("VeskTestLibB.dll");
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCE(kLayout), "FRD");
  ASSERT_NE(resource, nullptr);
  ASSERT_TRUE(FreeLibrary(module));
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCE(kLayout), "FRD"), nullptr);
  EXPECT_EQ(LoadResource(module, resource), nullptr);
  EXPECT_EQ(SizeofResource(module, resource), 0u);
}

}  // namespace
