// Drags in the panes, sent as real mouse input through the layer: the
// distance and angle arithmetic, the pan steps of each camera, and the
// capture that a drag depends on.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "RotavelFixture.h"

namespace rotavel_test {
namespace {

constexpr float kTolerance = 1e-3f;

CVector3 Translation(const CMatrix4& m) { return CVector3{m.m[12], m.m[13], m.m[14]}; }

CVector3 Moved(const CMatrix4& before, const CMatrix4& after) {
  CVector3 d;
  return CVector3::Subtract(d, Translation(after), Translation(before));
}

void ExpectVector(const CVector3& actual, const CVector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

TEST_F(RotavelTest, DistanceDragFollowsTheCursorDownAndStopsAtTheMinimum) {
  HVIEWCONTROLLER h = MakeCamera(0, CVector3{0.0f, 0.0f, 0.0f}, 5.0f);
  HWND pane = Control(h, kDistancePane);
  Drag(pane, {{0, 3}});
  EXPECT_FLOAT_EQ(State(h).fDistance, 8.0f);
  // The drag moved the camera away along its axis.
  ExpectVector(Translation(Matrix(h, 1)), CVector3{0.0f, 0.0f, -8.0f});
  Drag(pane, {{0, -20}, {0, -30}});
  EXPECT_FLOAT_EQ(State(h).fDistance, 0.1f);

  MATRIX_CONTROLLER_STATE s;
  s.SetDistanceSpeed(0.5f);
  lib.SetState(h, &s);
  Drag(pane, {{5, 4}});  // only the vertical motion counts
  EXPECT_FLOAT_EQ(State(h).fDistance, 2.1f);
}

TEST_F(RotavelTest, RotationDragWrapsTheYawOnceAndHoldsThePitch) {
  const struct {
    CVector3 start;  // pitch, yaw, roll
    POINT step;
    CVector3 end;
  } cases[] = {
      {{0.0f, 6.2f, 0.3f}, {10, 0}, {0.0f, 6.3f - 6.283185f, 0.3f}},
      {{0.0f, 0.02f, 0.0f}, {-7, 0}, {0.0f, 0.02f - 0.07f + 6.283185f, 0.0f}},
      {{1.5f, 1.0f, 0.0f}, {0, 20}, {1.5707963f, 1.0f, 0.0f}},
      {{-1.5f, 1.0f, 0.0f}, {0, -20}, {-1.5707963f, 1.0f, 0.0f}},
      {{0.2f, 1.0f, 0.0f}, {-30, 25}, {0.45f, 0.7f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start.y);
    HVIEWCONTROLLER h = MakeCamera(0, c.start, 5.0f);
    Drag(Control(h, kRotationPane), {c.step});
    const MATRIX_CONTROLLER_STATE s = State(h);
    EXPECT_NEAR(s.vAngles[0], c.end.x, 1e-5f);
    EXPECT_NEAR(s.vAngles[1], c.end.y, 1e-5f);
    EXPECT_NEAR(s.vAngles[2], c.end.z, 0.0f);
  }
}

TEST_F(RotavelTest, EveryMoveWithTheButtonIsOneChange) {
  HVIEWCONTROLLER h = MakeCamera(0, CVector3{0.0f, 0.0f, 0.0f}, 5.0f);
  ChangeCounter counter;
  Count(h, counter);
  HWND pane = Control(h, kDistancePane);
  Drag(pane, {{0, 1}, {0, 1}, {0, 1}});
  EXPECT_EQ(counter.iCalls, 3);
  // The host's matrix, read from inside the callback, is the new one.
  ExpectVector(Translation(counter.lastMatrix), CVector3{0.0f, 0.0f, -8.0f});

  // Moves without the button change nothing.
  VeskSendMouseInput(pane, WM_MOUSEMOVE, 3, 3, 0, 0);
  VeskSendMouseInput(pane, WM_MOUSEMOVE, 3, 20, 0, 0);
  EXPECT_EQ(counter.iCalls, 3);
  EXPECT_FLOAT_EQ(State(h).fDistance, 8.0f);
}

TEST_F(RotavelTest, PanStepsMoveEachCameraAlongItsOwnAxes) {
  const struct {
    BYTE byPreset;
    POINT step;
    CVector3 moved[3];  // per camera type
  } cases[] = {
      {0, {10, 0}, {{-1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
      {0, {0, 10}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
      // Camera 0 pans as if it stood on the near side, where the other
      // presets put the eye.
      {3, {10, 0}, {{0, 0, 1}, {0, 0, -1}, {0, 0, -1}}},
      {1, {10, 0}, {{-1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byPreset));
    HVIEWCONTROLLER h = MakeCamera(c.byPreset, CVector3{0.0f, 0.0f, 0.0f}, 5.0f);
    const CMatrix4 before[3] = {Matrix(h, 0), Matrix(h, 1), Matrix(h, 2)};
    Drag(Control(h, kPanPane), {c.step});
    for (DWORD type = 0; type < 3; ++type) {
      SCOPED_TRACE(type);
      ExpectVector(Moved(before[type], Matrix(h, type)), c.moved[type]);
    }
  }
}

TEST_F(RotavelTest, PanStepsFollowTheDragScale) {
  HVIEWCONTROLLER h = MakeCamera(0, CVector3{0.0f, 0.0f, 0.0f}, 5.0f);
  MATRIX_CONTROLLER_STATE s;
  s.SetDragScale(0.01f);
  lib.SetState(h, &s);
  const CMatrix4 before = Matrix(h, 2);
  Drag(Control(h, kPanPane), {{10, 0}, {10, -5}});
  ExpectVector(Moved(before, Matrix(h, 2)), CVector3{0.2f, -0.05f, 0.0f});
}

// Types 1 and 2 agree without a roll, so their pivots take equal steps and
// the two matrices stay equal through any sequence of drags.
TEST_F(RotavelTest, TypesOneAndTwoStayTogetherThroughDrags) {
  HVIEWCONTROLLER h = MakeCamera(0, CVector3{0.3f, 0.8f, 0.0f}, 5.0f);
  Drag(Control(h, kPanPane), {{7, -3}, {-2, 5}});
  Drag(Control(h, kRotationPane), {{-40, 12}});
  Drag(Control(h, kPanPane), {{4, 9}});
  const CMatrix4 type1 = Matrix(h, 1), type2 = Matrix(h, 2);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(type1.m[i], type2.m[i], kTolerance) << i;
}

TEST_F(RotavelTest, ALostCaptureEndsTheDrag) {
  HVIEWCONTROLLER h = MakeCamera(0, CVector3{0.0f, 0.0f, 0.0f}, 5.0f);
  HWND pane = Control(h, kDistancePane);
  VeskSendMouseInput(pane, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON, 0);
  EXPECT_EQ(GetCapture(), pane);
  VeskSendMouseInput(pane, WM_MOUSEMOVE, 10, 12, MK_LBUTTON, 0);
  EXPECT_FLOAT_EQ(State(h).fDistance, 7.0f);
  SetCapture(hwndHost);
  ReleaseCapture();
  VeskSendMouseInput(pane, WM_MOUSEMOVE, 10, 30, MK_LBUTTON, 0);
  VeskSendMouseInput(pane, WM_LBUTTONUP, 10, 30, 0, 0);
  EXPECT_FLOAT_EQ(State(h).fDistance, 7.0f);
}

TEST_F(RotavelTest, AButtonHeldFromElsewhereDragsNothing) {
  HVIEWCONTROLLER h = MakeCamera(0, CVector3{0.0f, 0.0f, 0.0f}, 5.0f);
  ChangeCounter counter;
  Count(h, counter);
  VeskSendMouseInput(hwndHost, WM_LBUTTONDOWN, 200, 200, MK_LBUTTON, 0);
  HWND pane = Control(h, kRotationPane);
  VeskSendMouseInput(pane, WM_MOUSEMOVE, 5, 5, MK_LBUTTON, 0);
  VeskSendMouseInput(pane, WM_MOUSEMOVE, 15, 9, MK_LBUTTON, 0);
  VeskSendMouseInput(pane, WM_LBUTTONUP, 15, 9, 0, 0);
  EXPECT_EQ(counter.iCalls, 0);
  EXPECT_FLOAT_EQ(State(h).vAngles[1], 0.0f);
}

TEST_F(RotavelTest, ADragEndsWithTheCursorOverThePane) {
  HVIEWCONTROLLER h = MakeCamera(0, CVector3{0.0f, 0.0f, 0.0f}, 5.0f);
  HWND pane = Control(h, kRotationPane);
  Drag(pane, {{40, 30}});
  EXPECT_EQ(GetCapture(), nullptr);
  RECT r;
  GetWindowRect(pane, &r);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, r.left + (r.right - r.left) / 2);
  EXPECT_EQ(cursor.y, r.top + (r.bottom - r.top) / 2);
}

// A renderer on another thread may ask for the matrix while the user drags:
// every matrix it gets is one whole camera. With the pivot at the origin a
// camera stands at its distance on its own -Z axis, so its translation row
// plus distance times its Z row is zero; a matrix mixed from two states
// breaks that.
TEST_F(RotavelTest, AReaderThreadSeesOnlyWholeMatrices) {
  HVIEWCONTROLLER h = MakeCamera(0, CVector3{0.2f, 0.5f, 0.0f}, 5.0f);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, torn{0};
  PFN_ROTAVEL_GETMATRIX getMatrix = lib.GetMatrix;
  std::thread reader([&] {
    while (!stop.load()) {
      for (DWORD type = 0; type < 3; ++type) {
        CMatrix4 m;
        if (getMatrix(h, type, m.m) != 1) {
          ++torn;
          continue;
        }
        const CVector3 position = Translation(m);
        const float distance = CVector3::Length(position);
        const CVector3 z{m.m[8], m.m[9], m.m[10]};
        CVector3 off;
        CVector3::Add(off, position, CVector3::Scale(off, z, distance));
        if (CVector3::Length(off) > 1e-3f * (1.0f + distance)) ++torn;
        ++reads;
      }
    }
  });
  HWND distance = Control(h, kDistancePane), rotation = Control(h, kRotationPane);
  // The drags go on until the reader has read beside them, however slowly
  // the machine runs the other thread; only a reader that never runs meets
  // the deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (int round = 0; round < 20 || reads.load() < 300; ++round) {
    Drag(distance, {{0, 3}, {0, -2}, {0, 4}});
    Drag(rotation, {{9, 4}, {-5, -7}, {13, 2}});
    if (std::chrono::steady_clock::now() > deadline) break;
  }
  stop = true;
  reader.join();
  EXPECT_GE(reads.load(), 300) << "the reader thread did not read while the user dragged";
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace rotavel_test
