// Matching requests against an enumeration, and how the records a caller
// hands in are read and answered by the sizes the caller gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DeviceRecords.h"
#include "VidrelTestSupport.h"

namespace {

using namespace vidreltest;

const D3DFORMAT x8 = D3DFMT_X8R8G8B8, r5 = D3DFMT_R5G6B5;

// One row of expected answers, in the column order the case table uses. The format column is
// checked against both the display and the back buffer format. A depth or texture of 0 is
// D3DFMT_UNKNOWN, meaning none.
struct Expected {
  DWORD adapter, type, behaviour, format, width, height, depth, texture, stencil, windowed;
};

// Each insert goes to the front, so the lists end as formats {r5, x8} and sizes {1024 x 600, 800 x
// 600}. Pair 0, r5 at 1024 x 600, has no mode; pair 1, x8 at 800 x 600, matches. If formats and
// sizes were combined crosswise, r5 at 800 x 600 would match first and the answer's format would
// show it.
DEVICE_REQUEST FullScreenRequest() {
  DEVICE_REQUEST r;
  r.Init();
  r.InsertDeviceType(D3DDEVTYPE_HAL);
  r.InsertFormat(x8);
  r.InsertSize(800, 600);
  r.InsertFormat(r5);  // goes in front: tried first
  r.InsertSize(1024, 600);  // no 16-bit mode of that size
  r.InsertDepthFormat(D3DFMT_D16);
  r.dwWindowed = 0;
  return r;
}

// The windowed cases expect 256 x 256, a size no enumerated mode has: a window takes its size from
// the request and needs only its format among the modes.
TEST(DeviceMatch, RequestsAndTheirAnswers) {
  struct Case {
    const char* what;
    std::function<void(FakeAdapter&)> adapter;  // changes to the typical adapter
    std::function<DEVICE_REQUEST()> request;
    bool found;
    Expected answer;
  } cases[] = {
      {"the program's request", nullptr, [] { return ProgramRequest(x8); }, true,
       {0, D3DDEVTYPE_HAL, 0x40, x8, 256, 256, D3DFMT_D16, 0, 0, 1}},
      {"HAL without the desktop's format", [](FakeAdapter& a) { a.devices[0].displayFormats = {r5}; },
       [] { return ProgramRequest(x8); }, true, {0, D3DDEVTYPE_REF, 0x20, x8, 256, 256, D3DFMT_D16, 0, 0, 1}},
      {"no depth buffer as the fallback", [](FakeAdapter& a) { a.depthByDisplay.clear(); },
       [] { return ProgramRequest(x8); }, true, {0, D3DDEVTYPE_HAL, 0x40, x8, 256, 256, 0, 0, 0, 1}},
      {"full screen needs the exact size; size j goes with format j", nullptr, FullScreenRequest, true,
       {0, D3DDEVTYPE_HAL, 0x40, x8, 800, 600, D3DFMT_D16, 0, 0, 0}},
      {"a window without sizes",
       nullptr,
       [] {
         DEVICE_REQUEST r = ProgramRequest(x8);
         r.bySizeNum = 0;
         // Clearing the count alone would leave 256 x 256 in slot 0, so the slots are zeroed too
         // and 0 x 0 is what the answer has to carry.
         std::memset(r.Size, 0, sizeof(r.Size));
         return r;
       },
       true,
       {0, D3DDEVTYPE_HAL, 0x40, x8, 0, 0, D3DFMT_D16, 0, 0, 1}},
      {"no depth format requested",
       nullptr,
       [] {
         DEVICE_REQUEST r = ProgramRequest(x8);
         // D16 stays in slot 0, but the count decides: nothing is asked for, so nothing matches.
         // The enumerated entry without depth buffer is no silent fallback; the request has to
         // list it.
         r.byDepthFormatNum = 0;
         return r;
       },
       false,
       {}},
      {"the request's depth order wins over the list's",
       nullptr,
       [] {
         DEVICE_REQUEST r = ProgramRequest(x8);
         r.byDepthFormatNum = 0;
         r.InsertDepthFormat(D3DFMT_D16);
         // Ends up in front of D16. The enumeration lists D16 first, so an answer of D24S8 shows
         // that the request's order is the outer one.
         r.InsertDepthFormat(D3DFMT_D24S8);
         return r;
       },
       true,
       {0, D3DDEVTYPE_HAL, 0x40, x8, 256, 256, D3DFMT_D24S8, 0, 1, 1}},
      {"the first requested texture that pairs with the depth",
       nullptr,
       [] {
         DEVICE_REQUEST r = ProgramRequest(x8);
         r.byDepthFormatNum = 0;
         r.InsertDepthFormat(D3DFMT_D24S8);
         r.InsertTextureFormat(x8);
         // The textures are now {r5, x8}. D24S8 pairs with x8 render targets only, so r5 is passed
         // over and x8 is answered.
         r.InsertTextureFormat(r5);  // before x8, but 16-bit targets take no D24S8
         return r;
       },
       true,
       {0, D3DDEVTYPE_HAL, 0x40, x8, 256, 256, D3DFMT_D24S8, x8, 1, 1}},
      {"a 16-bit depth with stencil",
       nullptr,
       [] {
         DEVICE_REQUEST r = ProgramRequest(r5);
         r.byDepthFormatNum = 0;
         r.InsertDepthFormat(D3DFMT_D15S1);
         // D15S1 does not pair with an x8 texture. The match still succeeds and answers texture 0,
         // so a texture that cannot be had does not reject the device.
         r.InsertTextureFormat(x8);
         return r;
       },
       true,
       {0, D3DDEVTYPE_HAL, 0x40, r5, 256, 256, D3DFMT_D15S1, 0, 1, 1}},
      {"only SW asked for", nullptr,
       [] {
         DEVICE_REQUEST r = ProgramRequest(x8);
         r.byDeviceTypeNum = 0;
         // The typical adapter has a HAL and a REF but no SW device, and neither of them stands in
         // for it.
         r.InsertDeviceType(D3DDEVTYPE_SW);
         return r;
       },
       false, {}},
      {"an unconfirmed device is never picked", [](FakeAdapter& a) {
         a.devices[0].textureOpCaps = 0;
         // Both devices must lose their blend operations, or the search would go on from the HAL
         // to the REF and succeed there. Without them the modes carry no depth formats, so there
         // is nothing to match.
         a.devices[1].textureOpCaps = 0;
       },
       [] { return ProgramRequest(x8); }, false, {}},
  };
  for (const Case& c : cases) {
    FakeAdapter adapter = TypicalAdapter();
    // An empty std::function throws when called, so cases that leave the adapter as it is, given
    // as nullptr, are skipped here.
    if (c.adapter) c.adapter(adapter);
    FakeDirect3D d3d({adapter});
    auto handle = Enumerate(&d3d);
    DEVICE_RESULT answer;
    // The fill serves both outcomes. After a failed search the record must be unchanged byte for
    // byte; after a match, the fields expected to be 0 must really have been written.
    std::memset(&answer, 0xCD, sizeof(answer));
    const DEVICE_RESULT untouched = answer;
    ASSERT_EQ(handle->EnumDevice(c.request(), answer), c.found ? 1 : 0) << c.what;
    if (!c.found) {
      EXPECT_EQ(std::memcmp(&answer, &untouched, sizeof(answer)), 0) << c.what;
      continue;
    }
    const Expected& e = c.answer;
    EXPECT_EQ(answer.dwAdapter, e.adapter) << c.what;
    EXPECT_EQ(answer.dwDeviceType, e.type) << c.what;
    EXPECT_EQ(answer.dwBehavior, e.behaviour) << c.what;
    EXPECT_EQ(answer.dwDisplayFormat, e.format) << c.what;
    EXPECT_EQ(answer.dwBackBufferFormat, e.format) << c.what;
    EXPECT_EQ(answer.dwWidth, e.width) << c.what;
    EXPECT_EQ(answer.dwHeight, e.height) << c.what;
    EXPECT_EQ(answer.dwDepthFormat, e.depth) << c.what;
    EXPECT_EQ(answer.dwTextureFormat, e.texture) << c.what;
    EXPECT_EQ(answer.dwHasStencil, e.stencil) << c.what;
    EXPECT_EQ(answer.dwWindowed, e.windowed) << c.what;
    // Expected to be 1 for every match, even in the case whose depth format is 0.
    EXPECT_EQ(answer.dwAutoDepthStencil, 1u) << c.what;
    EXPECT_EQ(answer.dwMultiSample, 0u) << c.what;
    EXPECT_EQ(answer.dwReserved, 0u) << c.what;
  }
}

// Whether the answer's depth buffer carries stencil bits, for every depth
// format the chooser enumerates: the three with stencil bits answer 1.
TEST(DeviceMatch, TheStencilAnswerFollowsTheDepthFormat) {
  const struct {
    D3DFORMAT depth;
    DWORD stencil;
  } cases[] = {{D3DFMT_D15S1, 1}, {D3DFMT_D16, 0},  {D3DFMT_D16_LOCKABLE, 0}, {D3DFMT_D24S8, 1},
               {D3DFMT_D24X8, 0}, {D3DFMT_D24X4S4, 1}, {D3DFMT_D32, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    FakeAdapter adapter = TypicalAdapter();
    // A depth format is enumerated only if it passes the check against the display format and the
    // pairing with the render target, so both tables get it. With a single format in each, the
    // answer cannot come from another one.
    adapter.depthByDisplay[x8] = {c.depth};
    adapter.depthByTarget[x8] = {c.depth};
    FakeDirect3D d3d({adapter});
    auto handle = Enumerate(&d3d);
    DEVICE_REQUEST request = ProgramRequest(x8);
    request.byDepthFormatNum = 0;
    request.InsertDepthFormat(c.depth);
    DEVICE_RESULT answer;
    ASSERT_EQ(handle->EnumDevice(request, answer), 1);
    EXPECT_EQ(answer.dwDepthFormat, DWORD(c.depth));
    EXPECT_EQ(answer.dwHasStencil, c.stencil);
  }
}

// An adapter without a desktop mode stays in the list with no devices. The search passes over it,
// and the answer counts it: the second adapter is 1, not 0.
TEST(DeviceMatch, LaterAdaptersAreTriedAndAnswerTheirPosition) {
  FakeAdapter none = TypicalAdapter();
  none.desktopFails = true;
  FakeDirect3D d3d({none, TypicalAdapter()});
  auto handle = Enumerate(&d3d);
  DEVICE_RESULT answer;
  ASSERT_EQ(handle->EnumDevice(ProgramRequest(x8), answer), 1);
  EXPECT_EQ(answer.dwAdapter, 1u);
  EXPECT_EQ(answer.dwDeviceType, DWORD(D3DDEVTYPE_HAL));
}

// A windowed value other than 1 asks for full screen and comes back as it was.
TEST(DeviceMatch, AnyWindowedValueButOneIsFullScreen) {
  FakeDirect3D d3d({TypicalAdapter()});
  auto handle = Enumerate(&d3d);
  DEVICE_REQUEST request = FullScreenRequest();
  // The size still has to match a mode exactly, so 800 x 600 is found through the second pair just
  // as with 0.
  request.dwWindowed = 2;
  DEVICE_RESULT answer;
  ASSERT_EQ(handle->EnumDevice(request, answer), 1);
  EXPECT_EQ(answer.dwWindowed, 2u);
  EXPECT_EQ(answer.dwWidth, 800u);
}

TEST(DeviceRecords, InsertsKeepTheFirstItemLastAndRefuseASixth) {
  DEVICE_REQUEST r = ProgramRequest(x8);
  EXPECT_EQ(r.dwSize, 396u);
  EXPECT_EQ(r.byDeviceTypeNum, 2);
  EXPECT_EQ(r.dwDeviceType[0], DWORD(D3DDEVTYPE_HAL));
  EXPECT_EQ(r.dwDeviceType[1], DWORD(D3DDEVTYPE_REF));
  EXPECT_EQ(r.Size[0].dwWidth, 256u);
  EXPECT_EQ(r.Size[1].dwHeight, 480u);
  EXPECT_EQ(r.dwDepthFormat[0], DWORD(D3DFMT_D16));
  EXPECT_EQ(r.dwDepthFormat[1], 0u);
  EXPECT_EQ(r.byTextureFormatNum, 0);
  EXPECT_EQ(r.byMultiSampleNum, 2);
  // The request starts with one format, x8. Three inserts make four and the value 40 fills the
  // fifth slot, leaving {40, 32, 31, 30, x8}; 41 is refused with 0 and pushes nothing out.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.InsertFormat(DWORD(30 + i)), 1);
  EXPECT_EQ(r.InsertFormat(40), 1);
  EXPECT_EQ(r.InsertFormat(41), 0);
  EXPECT_EQ(r.byFormatNum, 5);
  EXPECT_EQ(r.dwFormat[4], DWORD(x8));
}

// The receiver reads no more than the caller's size says; what lies beyond
// reads as zero, and counts are held to the five slots.
TEST(DeviceRecords, RequestsAreReadByTheirSizeWithCountsClamped) {
  DEVICE_REQUEST caller = ProgramRequest(x8);
  caller.dwSize = 120;  // ends before the depth list
  DEVICE_REQUEST local;
  ReadDeviceRequest(caller, local);
  EXPECT_EQ(local.byFormatNum, 1);
  EXPECT_EQ(local.byDepthFormatNum, 0);
  EXPECT_EQ(local.dwWindowed, 0u);

  caller = ProgramRequest(x8);
  caller.byDeviceTypeNum = 200;
  caller.byDepthFormatNum = 6;
  caller.dwSize = 5000;  // larger than the record: the record's size is read
  ReadDeviceRequest(caller, local);
  EXPECT_EQ(local.byDeviceTypeNum, 5);
  EXPECT_EQ(local.byDepthFormatNum, 5);
  // The windowed word lies beyond the 120 bytes of the first read, so getting 1 here shows that
  // the whole record was read this time.
  EXPECT_EQ(local.dwWindowed, 1u);

  // The size of 4 covers the size word alone. The version, 1.1, lies behind it and therefore reads
  // as zero.
  DEVICE_OPTIONS options{4, 0xFFFE0101};
  DEVICE_OPTIONS read;
  ReadDeviceOptions(options, read);
  EXPECT_EQ(read.dwVertexShaderVersion, 0u);
}

TEST(DeviceRecords, AnswersAreWrittenForTheCallersSizeOnly) {
  DEVICE_RESULT answer;
  std::memset(&answer, 0, sizeof(answer));
  // Version and size differ from what the caller's record holds below, so copying them over the
  // caller's own header would be noticed.
  answer.fVersion = 9.0f;
  answer.dwSize = 999;
  answer.dwAdapter = 1;
  answer.dwDepthFormat = D3DFMT_D16;  // offset 28
  answer.dwWidth = 256;               // offset 52
  struct Case {
    DWORD size;
    bool depthWritten, widthWritten;
  } cases[] = {{32, true, false}, {28, false, false}, {64, true, true}, {1000, true, true}};
  for (const Case& c : cases) {
    // The 16 bytes after the 64-byte record are a guard area that has to keep its fill whatever
    // size the caller claims.
    unsigned char buffer[80];
    std::memset(buffer, 0xCD, sizeof(buffer));
    auto* caller = reinterpret_cast<DEVICE_RESULT*>(buffer);
    caller->fVersion = 1.0f;
    caller->dwSize = c.size;
    WriteDeviceResult(answer, *caller);
    EXPECT_EQ(caller->fVersion, 1.0f) << c.size;
    EXPECT_EQ(caller->dwSize, c.size) << c.size;
    EXPECT_EQ(caller->dwAdapter, 1u) << c.size;
    EXPECT_EQ(caller->dwDepthFormat == DWORD(D3DFMT_D16), c.depthWritten) << c.size;
    EXPECT_EQ(caller->dwWidth == 256u, c.widthWritten) << c.size;
    for (size_t i = 64; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], 0xCD) << c.size;
  }
}

}  // namespace
