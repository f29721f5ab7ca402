// The library's entry points as the program binds them: state exchange in
// both directions, matrix types, clean-up and refused handles.
#include <cstddef>
#include <cstring>

#include "RotavelFixture.h"

namespace rotavel_test {
namespace {

TEST_F(RotavelTest, EntriesAnswerWithTheVersionAndTheStripWindow) {
  EXPECT_EQ(lib.Ver(), 250.0f);
  EXPECT_EQ(lib.GetConWnd(nullptr), nullptr);
  HVIEWCONTROLLER h = MakeController();
  HWND strip = lib.GetConWnd(h);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(GetParent(strip), hwndHost);
  EXPECT_TRUE(IsWindowVisible(strip));
  EXPECT_TRUE(GetWindowLongA(strip, GWL_STYLE) & WS_CHILD);
}

TEST_F(RotavelTest, CreateWithoutALiveHostGivesNoController) {
  EXPECT_EQ(lib.Create(NULL), nullptr);
  // This handle is non-null but no longer names a window, so refusing it takes more than the NULL
  // check above.
  HWND gone = MakeHost(100, 100);
  DestroyWindow(gone);
  EXPECT_EQ(lib.Create(gone), nullptr);
}

TEST_F(RotavelTest, SetStateReadsNoFurtherThanTheCallersSize) {
  HVIEWCONTROLLER h = MakeController();
  MATRIX_CONTROLLER_STATE s;
  s.SetViewMode(1);
  s.SetPaneSize(50);
  s.SetLeftMargin(12);

  // Eight bytes hold no flag word: nothing is applied.
  MATRIX_CONTROLLER_STATE shortest = s;
  // Eight bytes cover just the size and version words. The call still returns 1, so that result
  // says the handle was accepted, not that a field was applied.
  shortest.dwSize = 8;
  EXPECT_EQ(lib.SetState(h, &shortest), 1);
  MATRIX_CONTROLLER_STATE now = State(h);
  EXPECT_EQ(now.byViewMode, 0);
  EXPECT_EQ(now.iPaneSize, 30);
  EXPECT_EQ(now.iLeftMargin, 0);

  // Cut before the pane size: its flag is read, its value reads as 0.
  MATRIX_CONTROLLER_STATE cut = s;
  // This size ends right before iPaneSize. The margin lies earlier in the record and arrives as
  // 12, while the flagged pane size replaces the default 30 with 0.
  cut.dwSize = offsetof(MATRIX_CONTROLLER_STATE, iPaneSize);
  EXPECT_EQ(lib.SetState(h, &cut), 1);
  now = State(h);
  EXPECT_EQ(now.byViewMode, 1);
  EXPECT_EQ(now.iPaneSize, 0);
  EXPECT_EQ(now.iLeftMargin, 12);

  // A longer record than the library's is read as far as the library's goes.
  struct {
    MATRIX_CONTROLLER_STATE state;
    BYTE tail[64];
  } longer;
  longer.state = s;
  // The size covers the tail as well, which really belongs to the struct. Its 0xFF bytes are there
  // to disturb the result if they were taken for fields.
  longer.state.dwSize = sizeof(longer);
  longer.state.SetViewMode(2);
  std::memset(longer.tail, 0xFF, sizeof(longer.tail));
  EXPECT_EQ(lib.SetState(h, &longer.state), 1);
  now = State(h);
  EXPECT_EQ(now.byViewMode, 2);
  EXPECT_EQ(now.iPaneSize, 50);

  EXPECT_EQ(lib.SetState(h, nullptr), 1);
}

TEST_F(RotavelTest, SetStateClampsTheInitialDistanceWithTheMinimumInForce) {
  HVIEWCONTROLLER h = MakeController();
  MATRIX_CONTROLLER_STATE s;
  // The first call clamps 0.05 to 0.1, the minimum in force, and only then stores the new minimum
  // 0.01. The second call sends the same record and 0.05 passes, so a caller lowering both values
  // needs two calls.
  s.SetInitDistance(0.05f);
  s.fDistanceMin = 0.01f;
  s.dwCamFlags |= MCS_CAM_DISTANCEMIN;
  lib.SetState(h, &s);
  EXPECT_FLOAT_EQ(State(h).fInitDistance, 0.1f);  // the new minimum came after
  lib.SetState(h, &s);
  EXPECT_FLOAT_EQ(State(h).fInitDistance, 0.05f);
  // The minimum clamps neither the stored initial value nor the current one.
  EXPECT_FLOAT_EQ(State(h).fDistance, 0.1f);
}

TEST_F(RotavelTest, InitialValuesWaitForAReset) {
  HVIEWCONTROLLER h = MakeController();
  MATRIX_CONTROLLER_STATE s;
  s.SetInitRotation(0.3f, 0.5f, 0.1f);
  s.SetInitDistance(4.0f);
  lib.SetState(h, &s);
  MATRIX_CONTROLLER_STATE now = State(h);
  EXPECT_FLOAT_EQ(now.vInitAngles[1], 0.5f);
  EXPECT_FLOAT_EQ(now.vAngles[1], 0.0f);
  EXPECT_FLOAT_EQ(now.fDistance, 0.1f);
  // Until this call the initial values are only stored. The reset copies angles and distance into
  // the current ones.
  EXPECT_EQ(lib.ResetPos(h), 1);
  now = State(h);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(now.vAngles[i], now.vInitAngles[i]);
  EXPECT_FLOAT_EQ(now.fDistance, 4.0f);
}

TEST_F(RotavelTest, GetStateReportsItsFieldsAndFlagsOnly) {
  HVIEWCONTROLLER h = MakeController();
  ChangeCounter counter;
  MATRIX_CONTROLLER_STATE fresh = State(h);
  EXPECT_EQ(fresh.dwSize, sizeof(MATRIX_CONTROLLER_STATE));
  EXPECT_FLOAT_EQ(fresh.fVersion, 1.21f);
  EXPECT_EQ(fresh.dwButtonBits, 0u);  // all four buttons are shown, yet never set
  EXPECT_EQ(fresh.pfnChange, nullptr);
  EXPECT_EQ(fresh.iPaneSize, 30);

  MATRIX_CONTROLLER_STATE s;
  s.SetChangeCallback(&counter, &ChangeCounter::OnChange, 5);
  s.dwButtonBits = 0x0F;
  s.dwWndFlags |= MCS_WND_BUTTONS;
  s.vPivot[0] = 1.0f;
  // These four fields are set to non-zero values on purpose: further down they must read back as 0
  // with their flags missing.
  s.dwCamFlags |= MCS_CAM_PIVOT | MCS_CAM_DISTANCESPEED | MCS_CAM_DISTANCEMIN | MCS_CAM_DRAGSCALE;
  s.fDistanceSpeed = 2.0f;
  s.fDistanceMin = 0.2f;
  s.fDragScale = 0.5f;
  lib.SetState(h, &s);

  MATRIX_CONTROLLER_STATE now = State(h);
  EXPECT_EQ(now.dwButtonBits, 0x0Fu);
  EXPECT_EQ(now.pfnChange, &ChangeCounter::OnChange);
  EXPECT_EQ(now.pChangeParam, &counter);
  EXPECT_EQ(now.iChangeId, 5u);
  // Exact equality, so an extra flag fails as well as a missing one. The record returned is not a
  // full snapshot: a caller who wants to restore the pivot, distance speed, minimum or drag scale
  // has to remember them itself.
  EXPECT_EQ(now.dwWndFlags, static_cast<DWORD>(MCS_WND_VIEWMODE | MCS_WND_CALLBACK | MCS_WND_PANESIZE |
                                                MCS_WND_BUTTONS | MCS_WND_LEFTMARGIN));
  EXPECT_EQ(now.dwInitFlags, static_cast<DWORD>(MCS_INIT_DISTANCE | MCS_INIT_ANGLES));
  EXPECT_EQ(now.dwCamFlags, static_cast<DWORD>(MCS_CAM_DISTANCE | MCS_CAM_ANGLES));
  EXPECT_EQ(now.vPivot[0], 0.0f);
  EXPECT_EQ(now.fDistanceSpeed, 0.0f);
  EXPECT_EQ(now.fDistanceMin, 0.0f);
  EXPECT_EQ(now.fDragScale, 0.0f);
}

TEST_F(RotavelTest, GetStateWritesNoFurtherThanTheCallersSize) {
  HVIEWCONTROLLER h = MakeController();
  // Raw bytes instead of a record, so that no constructor writes over the fill pattern. The
  // alignment is needed for the cast below.
  alignas(MATRIX_CONTROLLER_STATE) BYTE bytes[sizeof(MATRIX_CONTROLLER_STATE)];
  auto* out = reinterpret_cast<MATRIX_CONTROLLER_STATE*>(bytes);
  std::memset(bytes, 0xAB, sizeof(bytes));
  // Size and version have to be written after the fill, which covers them too. Both must come back
  // as the caller left them.
  out->dwSize = 100;
  out->fVersion = 2.0f;
  EXPECT_EQ(lib.GetState(h, out), 1);
  EXPECT_EQ(out->dwSize, 100u);
  EXPECT_EQ(out->fVersion, 2.0f);
  EXPECT_EQ(out->dwWndFlags & MCS_WND_LEFTMARGIN, static_cast<DWORD>(MCS_WND_LEFTMARGIN));
  for (size_t i = 100; i < sizeof(bytes); ++i) ASSERT_EQ(bytes[i], 0xAB) << "byte " << i;

  // A size below the size and version words receives nothing at all.
  std::memset(bytes, 0xAB, sizeof(bytes));
  out->dwSize = 6;
  EXPECT_EQ(lib.GetState(h, out), 1);
  // The check starts at byte 4 because the first four hold the size the test has just written.
  for (size_t i = 4; i < sizeof(bytes); ++i) ASSERT_EQ(bytes[i], 0xAB) << "byte " << i;

  EXPECT_EQ(lib.GetState(h, nullptr), 1);
}

TEST_F(RotavelTest, GetMatrixCountsTheLowEightBitsOfTheType) {
  HVIEWCONTROLLER h = MakeCamera(3, CVector3{0.0f, 0.0f, 0.0f}, 5.0f);
  // The low eight bits are 3, 255 and 3, none of them a camera type. The call still returns 1 and
  // leaves the buffer alone, so a caller cannot tell from the result that a matrix was written.
  for (DWORD type : {3u, 255u, 0x1203u}) {
    float out[16];
    for (float& f : out) f = 7.0f;
    EXPECT_EQ(lib.GetMatrix(h, type, out), 1);
    for (float f : out) ASSERT_EQ(f, 7.0f) << "type " << type;
  }
  // The left preset tells types 0 and 1 apart.
  const CMatrix4 type0 = Matrix(h, 0), type1 = Matrix(h, 1);
  // 256 is 0x100 and counts as type 0; 257 is 0x101 and counts as type 1.
  EXPECT_EQ(std::memcmp(Matrix(h, 256).m, type0.m, sizeof(type0.m)), 0);
  EXPECT_EQ(std::memcmp(Matrix(h, 257).m, type1.m, sizeof(type1.m)), 0);
  EXPECT_NE(std::memcmp(type0.m, type1.m, sizeof(type0.m)), 0);
}

TEST_F(RotavelTest, CleanUpIsIdempotentAndRefusesStaleHandles) {
  HVIEWCONTROLLER h = MakeController();
  HWND strip = lib.GetConWnd(h);
  EXPECT_EQ(lib.CleanUp(h), 1);
  EXPECT_FALSE(IsWindow(strip));
  EXPECT_EQ(lib.CleanUp(h), 1);
  EXPECT_EQ(lib.CleanUp(nullptr), 1);

  int notAController = 0;
  // One handle was valid once, the other is an address that Create never returned. Both must be
  // refused with 0 or null and with the output untouched.
  for (HVIEWCONTROLLER stale : {h, static_cast<HVIEWCONTROLLER>(&notAController)}) {
    float out[16];
    for (float& f : out) f = 7.0f;
    EXPECT_EQ(lib.GetMatrix(stale, 0, out), 0);
    EXPECT_EQ(out[0], 7.0f);
    MATRIX_CONTROLLER_STATE s;
    s.SetViewMode(2);
    EXPECT_EQ(lib.SetState(stale, &s), 0);
    EXPECT_EQ(lib.GetState(stale, &s), 0);
    EXPECT_EQ(lib.ResetPos(stale), 0);
    EXPECT_EQ(lib.Message(stale, WM_SIZE, 0, 0), 0);
    EXPECT_EQ(lib.GetConWnd(stale), nullptr);
    // Clean-up is the exception among these calls: it returns 1 for a handle it does not know, so
    // its result does not show whether anything was destroyed.
    EXPECT_EQ(lib.CleanUp(stale), 1);
  }
}

TEST_F(RotavelTest, TwoControllersAreIndependent) {
  HVIEWCONTROLLER first = MakeController();
  HVIEWCONTROLLER second = MakeController(MakeHost(300, 200));
  ChangeCounter counter;
  // Only the second controller reports to the counter, so the changes made to the first one below
  // must leave it at 0.
  Count(second, counter);
  MATRIX_CONTROLLER_STATE s;
  s.SetViewMode(2);
  s.SetInitDistance(3.0f);
  lib.SetState(first, &s);
  lib.ResetPos(first);
  EXPECT_EQ(State(second).byViewMode, 0);
  EXPECT_EQ(counter.iCalls, 0);

  lib.CleanUp(first);
  EXPECT_NE(lib.GetConWnd(second), nullptr);
  EXPECT_EQ(lib.ResetPos(second), 1);
  EXPECT_EQ(counter.iCalls, 4);
  EXPECT_EQ(lib.GetMatrix(second, 2, counter.lastMatrix.m), 1);
}

TEST_F(RotavelTest, UnloadingDestroysTheStripsStillThere) {
  HVIEWCONTROLLER h = MakeController();
  HWND strip = lib.GetConWnd(h);
  // The handle is taken off the fixture's list because unloading ends the controller, and TearDown
  // cleans up whatever the list still holds.
  controllers.clear();
  lib.Free();
  EXPECT_FALSE(IsWindow(strip));
  EXPECT_TRUE(IsWindow(hwndHost));
  // Loaded again, the library starts with no controllers.
  ASSERT_EQ(lib.Load(), 1);
  EXPECT_EQ(lib.GetConWnd(h), nullptr);
}

}  // namespace
}  // namespace rotavel_test
