// The built Vidrel.so as a caller meets it: loaded by its Windows name, its
// six entry points resolved by name, its handle table, and nothing else
// visible.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "LibraryEntries.h"
#include "VidrelTestSupport.h"
#include "afxcmn.h"

namespace {

using namespace vidreltest;

const D3DFORMAT x8 = D3DFMT_X8R8G8B8;

// The fixture loads the library anew for each test and calls it only through the pointers resolved
// here, so nothing of the library is linked into the test itself.
class VidrelExports : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryA("Vidrel.Dll");
    ASSERT_NE(module, nullptr);
    testsupport::BindEntry(ver, module, "Dll_Ver");
    testsupport::BindEntry(create, module, "Dll_Create");
    testsupport::BindEntry(createEx, module, "Dll_CreateEx");
    testsupport::BindEntry(enumDevice, module, "Dll_EnumDevice");
    testsupport::BindEntry(select, module, "Dll_DgSelect");
    testsupport::BindEntry(cleanUp, module, "Dll_CleanUp");
    // The pointers are checked together before a test body runs. A name that did not resolve fails
    // here and not as a call through null.
    ASSERT_TRUE(ver && create && createEx && enumDevice && select && cleanUp);
  }
  void TearDown() override {
    // The dialog test's hook captures locals of its body by reference, and these are gone by the
    // time TearDown runs, so the hook goes first. TearDown also runs after a failed SetUp, hence
    // the check of module below.
    VeskSetModalHook(nullptr);
    if (module) FreeLibrary(module);
    VeskPumpMessages();
  }
  // The program's request answered into a fresh record; 0 when nothing fits.
  int Ask(HDEVICEENUM handle, DEVICE_RESULT& result) {
    // Init runs before each question, so fields left by an earlier answer cannot pass for this
    // one's.
    result.Init();
    const DEVICE_REQUEST request = ProgramRequest(x8);
    return enumDevice(handle, &request, &result);
  }

  HMODULE module = nullptr;
  PFN_DLL_VER ver = nullptr;
  PFN_DLL_CREATE create = nullptr;
  PFN_DLL_CREATEEX createEx = nullptr;
  PFN_DLL_ENUMDEVICE enumDevice = nullptr;
  PFN_DLL_DGSELECT select = nullptr;
  PFN_DLL_CLEANUP cleanUp = nullptr;
};

// Names of the functions and objects a shared object defines for others
// (its ELF dynamic symbol table).
std::set<std::string> ExportedNames(const std::string& path) {
  // The file is read whole and then addressed by offset. A path that cannot be opened gives an
  // empty buffer and so an empty set of names.
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The three readers build little-endian values from bytes, each on top of the narrower one: the
  // bytes 0B 00 00 00 read as 11. They check no bounds.
  auto u16 = [&](size_t at) { return uint64_t(b[at]) | uint64_t(b[at + 1]) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  auto u64 = [&](size_t at) { return u32(at) | u32(at + 4) << 32; };
  std::set<std::string> names;
  // 64 bytes is the size of the ELF header; the two bytes after the magic demand a 64-bit,
  // little-endian file. The literal is split because E is a hex digit and would otherwise join the
  // \x7f escape.
  if (b.size() < 64 || std::memcmp(b.data(), "\x7f" "ELF\x02\x01", 6) != 0) return names;
  // The ELF header holds the file offset of the section headers at 0x28 and their number at 0x3C;
  // each section header takes 64 bytes.
  const size_t sections = u64(0x28), count = u16(0x3C);
  for (size_t s = 0; s < count; ++s) {
    const size_t header = sections + 64 * s;
    if (u32(header + 4) != 11) continue;  // SHT_DYNSYM
    // The symbol section's link field, at +40, is the index of the section holding its names; the
    // field at +24 of that header is where the names start in the file.
    const size_t strings = sections + 64 * u32(header + 40);
    const size_t stringsAt = u64(strings + 24);
    for (size_t sym = u64(header + 24); sym + 24 <= u64(header + 24) + u64(header + 32); sym += 24) {
      // The info byte packs two values: 0x12 gives binding 1, global, and type 2, function.
      const unsigned info = b[sym + 4], binding = info >> 4, type = info & 15;
      // Section index 0 marks a symbol the library imports, which must not count as one of its
      // own.
      const bool defined = u16(sym + 6) != 0;
      if (defined && (binding == 1 || binding == 2) && (type == 1 || type == 2))  // global/weak func/object
        names.insert(reinterpret_cast<const char*>(&b[stringsAt + u32(sym)]));
    }
  }
  return names;
}

TEST_F(VidrelExports, OnlyTheSixEntryPointsAreVisible) {
  char path[1024] = "";
  // The path comes from the loaded module, so the symbol table examined belongs to the library
  // under test wherever the loader found it.
  ASSERT_GT(GetModuleFileNameA(module, path, sizeof path), 0u);
  EXPECT_EQ(ExportedNames(path), (std::set<std::string>{"Dll_CleanUp", "Dll_Create", "Dll_CreateEx", "Dll_DgSelect",
                                                        "Dll_EnumDevice", "Dll_Ver"}));
  EXPECT_EQ(ver(), 1.0f);
}

TEST_F(VidrelExports, ThePlatformsDirect3DAnswersTheProgramsRequestWithTheHal) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  HDEVICEENUM handle = create(nullptr, d3d);
  ASSERT_NE(handle, nullptr);
  DEVICE_RESULT result;
  ASSERT_EQ(Ask(handle, result), 1);
  EXPECT_EQ(result.dwDeviceType, DWORD(D3DDEVTYPE_HAL));
  EXPECT_EQ(result.dwBehavior, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  EXPECT_EQ(result.dwBackBufferFormat, DWORD(x8));
  // 256 is the first size of the request and D16 its first depth format, so both answers show that
  // the first choice was met.
  EXPECT_EQ(result.dwWidth, 256u);
  EXPECT_EQ(result.dwDepthFormat, DWORD(D3DFMT_D16));
  EXPECT_EQ(result.dwWindowed, 1u);
  EXPECT_EQ(cleanUp(handle), 1);
  // The library neither kept nor dropped a reference.
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(VidrelExports, CleaningUpAMiddleHandleKeepsTheOthersAndStaleHandlesAnswerNothing) {
  FakeDirect3D d3d({TypicalAdapter()});
  HDEVICEENUM handles[3];
  for (HDEVICEENUM& h : handles) {
    h = create(nullptr, &d3d);
    ASSERT_NE(h, nullptr);
  }
  // The fake starts with one reference, so 1 after three creations means that no handle holds one
  // of its own.
  EXPECT_EQ(d3d.refs, 1u);
  EXPECT_EQ(cleanUp(handles[1]), 1);
  DEVICE_RESULT result;
  EXPECT_EQ(Ask(handles[0], result), 1);
  EXPECT_EQ(Ask(handles[2], result), 1);
  EXPECT_EQ(Ask(handles[1], result), 0);
  EXPECT_EQ(select(handles[1], x8, &result, nullptr), 0);
  EXPECT_EQ(cleanUp(handles[1]), 0);
  // The address of a local variable stands for a pointer that the library never handed out; it
  // must be refused like a handle already cleaned up.
  int notAHandle = 0;
  EXPECT_EQ(Ask(&notAHandle, result), 0);
  EXPECT_EQ(cleanUp(&notAHandle), 0);
  EXPECT_EQ(cleanUp(nullptr), 0);
  // The remaining handles go in the reverse order of their creation, after the gap in the middle,
  // so cleaning up must not depend on position.
  EXPECT_EQ(cleanUp(handles[2]), 1);
  EXPECT_EQ(cleanUp(handles[0]), 1);
}

TEST_F(VidrelExports, NullPointersAnswerNothing) {
  EXPECT_EQ(create(nullptr, nullptr), nullptr);
  EXPECT_EQ(createEx(nullptr, nullptr, nullptr), nullptr);
  FakeDirect3D d3d({TypicalAdapter()});
  // The handle is valid, so each 0 below is owed to the one null argument alone.
  HDEVICEENUM handle = create(nullptr, &d3d);
  const DEVICE_REQUEST request = ProgramRequest(x8);
  DEVICE_RESULT result;
  result.Init();
  EXPECT_EQ(enumDevice(handle, nullptr, &result), 0);
  EXPECT_EQ(enumDevice(handle, &request, nullptr), 0);
  EXPECT_EQ(select(handle, x8, nullptr, nullptr), 0);
  EXPECT_EQ(cleanUp(handle), 1);
}

TEST_F(VidrelExports, TheAnswerIsCopiedByTheCallersSize) {
  FakeDirect3D d3d({TypicalAdapter()});
  HDEVICEENUM handle = create(nullptr, &d3d);
  unsigned char buffer[64];
  // The fill value makes a write past the stated size visible: with dwSize 32, bytes 32 to 63 must
  // still be 0xCD after the call.
  std::memset(buffer, 0xCD, sizeof buffer);
  auto* result = reinterpret_cast<DEVICE_RESULT*>(buffer);
  // The version and size are set by hand because the test needs a size of its own choosing.
  result->fVersion = 1.0f;
  result->dwSize = 32;
  const DEVICE_REQUEST request = ProgramRequest(x8);
  ASSERT_EQ(enumDevice(handle, &request, result), 1);
  // The copy must leave the caller's size as it was given.
  EXPECT_EQ(result->dwSize, 32u);
  EXPECT_EQ(result->dwDepthFormat, DWORD(D3DFMT_D16));
  for (size_t i = 32; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0xCD) << i;
  EXPECT_EQ(cleanUp(handle), 1);
}

// A shader requirement the HAL cannot meet sends its vertices to software.
TEST_F(VidrelExports, CreateExPassesTheShaderRequirementByTheOptionsSize) {
  FakeAdapter adapter = TypicalAdapter();
  // Device 0 of TypicalAdapter is the HAL. Giving it shader version 1.1 lets one requirement be
  // met and another, 2.0, be missed.
  adapter.devices[0].vertexShaderVersion = D3DVS_VERSION(1, 1);
  FakeDirect3D d3d({adapter});
  // The first option value is the size in bytes: 8 covers the size and the shader version, 4 only
  // the size, so the 2.0 behind it must be ignored. Behaviour 0x20 is software and 0x40 hardware
  // vertex processing.
  const struct {
    const char* what;
    DEVICE_OPTIONS options;
    bool given;
    DWORD behaviour;
  } cases[] = {
      {"beyond the HAL", {8, D3DVS_VERSION(2, 0)}, true, 0x20},
      {"met by the HAL", {8, D3DVS_VERSION(1, 1)}, true, 0x40},
      {"cut off by the size", {4, D3DVS_VERSION(2, 0)}, true, 0x40},
      {"no options", {}, false, 0x40},
  };
  for (const auto& c : cases) {
    HDEVICEENUM handle = createEx(nullptr, &d3d, c.given ? &c.options : nullptr);
    ASSERT_NE(handle, nullptr) << c.what;
    DEVICE_RESULT result;
    ASSERT_EQ(Ask(handle, result), 1) << c.what;
    EXPECT_EQ(result.dwDeviceType, DWORD(D3DDEVTYPE_HAL)) << c.what;
    EXPECT_EQ(result.dwBehavior, c.behaviour) << c.what;
    EXPECT_EQ(cleanUp(handle), 1) << c.what;
  }
}

// The library's own dialog, from its own resources, over the owner window
// given at creation.
TEST_F(VidrelExports, TheSelectionDialogRunsOverTheOwnerAndAnswersOnOk) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, NULL, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, NULL, NULL, NULL));
  FakeDirect3D d3d({TypicalAdapter()});
  HDEVICEENUM handle = create(owner.m_hWnd, &d3d);
  HWND seenOwner = nullptr;
  // The hook captures this by reference, so changing it further down changes how the next dialog
  // is closed.
  INT_PTR press = IDOK;
  VeskSetModalHook([&](const VeskModalRequest& r) -> INT_PTR {
    // Other modal requests get 0; only a dialog is answered with the button.
    if (r.kind != VESK_MODAL_DIALOG) return 0;
    seenOwner = GetWindow(r.hwnd, GW_OWNER);
    return press;
  });
  DEVICE_RESULT answer;
  answer.Init();
  ASSERT_EQ(select(handle, x8, &answer, nullptr), 1);
  EXPECT_EQ(seenOwner, owner.m_hWnd);
  EXPECT_EQ(answer.dwDeviceType, DWORD(D3DDEVTYPE_HAL));
  // 640 is the width of the first mode in TypicalAdapter that has the format asked for; no earlier
  // answer is handed in to start from.
  EXPECT_EQ(answer.dwWidth, 640u);
  EXPECT_EQ(answer.dwDepthFormat, DWORD(D3DFMT_D16));
  EXPECT_EQ(answer.dwWindowed, 1u);

  press = IDCANCEL;
  // After a cancel the record must be as Init left it, although the earlier answer is passed in as
  // the last argument.
  DEVICE_RESULT untouched;
  untouched.Init();
  EXPECT_EQ(select(handle, x8, &untouched, &answer), 0);
  EXPECT_EQ(untouched.dwDeviceType, 0u);
  EXPECT_EQ(cleanUp(handle), 1);
  owner.DestroyWindow();
}

}  // namespace
