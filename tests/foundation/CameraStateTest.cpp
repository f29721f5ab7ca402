/*
 * Exercises a controller settings record that carries its own size and version: its starting
 * bytes, the setters that store a value and raise a flag bit, the getters, the change callback,
 * and copies to and from records of another size. Values are checked through fields and getters,
 * and through raw bytes where an untouched tail or a copied range matters. The record's flag words
 * tell which settings were given, so the tests check them together with the values. Every test
 * builds its own records, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CameraState.h"

namespace {
// Gives a byte view of the record, so that checks can go by offset and also reach bytes that no
// named field is checked for.
const BYTE* Bytes(const MATRIX_CONTROLLER_STATE& s) { return reinterpret_cast<const BYTE*>(&s); }

// The starting values differ from the ones the test expects back (the log's address, 7 and 0), so
// a callback that never ran cannot pass.
struct CallbackLog {
  void* param = nullptr;
  DWORD id = 0;
  DWORD zero = 1;
};

// The context pointer is the log itself, which is how a plain function finds its way back to the
// test's local object.
void RecordCall(void* param, DWORD id, DWORD zero) {
  auto* log = static_cast<CallbackLog*>(param);
  log->param = param;
  log->id = id;
  log->zero = zero;
}
}  // namespace

TEST(CameraState, NewRecordIsZeroButSizeAndVersion) {
  MATRIX_CONTROLLER_STATE state;
  EXPECT_EQ(state.dwSize, sizeof(MATRIX_CONTROLLER_STATE));
  EXPECT_EQ(state.fVersion, 1.21f);
  // The check starts at 8 because the size and the version, four bytes each, fill bytes 0 to 7 and
  // are not zero.
  for (size_t i = 8; i < sizeof(state); ++i) EXPECT_EQ(Bytes(state)[i], 0) << "byte " << i;

  // Dirties a value and its flag bit first, so that Init has something to clear in both places.
  state.SetPaneSize(5);
  state.Init();
  EXPECT_EQ(state.iPaneSize, 0);
  EXPECT_EQ(state.dwWndFlags, 0u);
}

TEST(CameraState, SettersStoreTheirFieldAndAddOnlyTheirBit) {
  struct Case {
    std::function<void(MATRIX_CONTROLLER_STATE&)> set;
    // These are the whole expected flag words, not masks, so a setter that raises an extra bit in
    // any of the three fails its case.
    DWORD wnd, init, cam;
    std::function<bool(const MATRIX_CONTROLLER_STATE&)> stored;
  };
  const std::vector<Case> cases = {
      {[](auto& s) { s.SetViewMode(MCS_VIEW_LEFT); }, MCS_WND_VIEWMODE, 0, 0,
       [](auto& s) { return s.GetViewMode() == 3; }},
      {[](auto& s) { s.SetPaneSize(32); }, MCS_WND_PANESIZE, 0, 0, [](auto& s) { return s.GetPaneSize() == 32; }},
      {[](auto& s) { s.SetLeftMargin(32); }, MCS_WND_LEFTMARGIN, 0, 0, [](auto& s) { return s.iLeftMargin == 32; }},
      {[](auto& s) { s.SetInitDistance(5.0f); }, 0, MCS_INIT_DISTANCE, 0,
       [](auto& s) { return s.fInitDistance == 5.0f; }},
      {[](auto& s) { s.SetInitRotation(0.1f, -0.2f, 0.3f); }, 0, MCS_INIT_ANGLES, 0,
       [](auto& s) { return s.vInitAngles[0] == 0.1f && s.vInitAngles[1] == -0.2f && s.vInitAngles[2] == 0.3f; }},
      {[](auto& s) { s.SetDistanceSpeed(0.01f); }, 0, 0, MCS_CAM_DISTANCESPEED,
       [](auto& s) { return s.fDistanceSpeed == 0.01f; }},
      {[](auto& s) { s.SetDragScale(0.02f); }, 0, 0, MCS_CAM_DRAGSCALE, [](auto& s) { return s.fDragScale == 0.02f; }},
  };
  // Collects the setters one after another, while each case also runs on a fresh record of its
  // own.
  MATRIX_CONTROLLER_STATE all;
  for (const Case& c : cases) {
    MATRIX_CONTROLLER_STATE state;
    c.set(state);
    EXPECT_EQ(state.dwWndFlags, c.wnd);
    EXPECT_EQ(state.dwInitFlags, c.init);
    EXPECT_EQ(state.dwCamFlags, c.cam);
    EXPECT_TRUE(c.stored(state));
    c.set(all);
  }
  // Together the bits add up; none clears another.
  EXPECT_EQ(all.dwWndFlags, MCS_WND_VIEWMODE | MCS_WND_PANESIZE | MCS_WND_LEFTMARGIN);
  EXPECT_EQ(all.dwInitFlags, MCS_INIT_DISTANCE | MCS_INIT_ANGLES);
  EXPECT_EQ(all.dwCamFlags, MCS_CAM_DISTANCESPEED | MCS_CAM_DRAGSCALE);
  // Checked again after the last setter, so a setter that overwrites another one's field is
  // caught.
  for (const Case& c : cases) EXPECT_TRUE(c.stored(all));
}

TEST(CameraState, ChangeCallbackIsCalledBackWithItsContextAndValue) {
  MATRIX_CONTROLLER_STATE state;
  CallbackLog log;
  state.SetChangeCallback(&log, RecordCall, 7);
  EXPECT_EQ(state.dwWndFlags, MCS_WND_CALLBACK);
  // The test makes the call itself, using only what the record stored, which proves that function,
  // context and id were kept together.
  state.pfnChange(state.pChangeParam, state.iChangeId, 0);
  EXPECT_EQ(log.param, &log);
  EXPECT_EQ(log.id, 7u);
  EXPECT_EQ(log.zero, 0u);
}

TEST(CameraState, GettersIgnoreTheFlags) {
  MATRIX_CONTROLLER_STATE state;
  // Written straight to the fields, so no setter raises a flag bit and the getters have to answer
  // without one.
  state.vAngles[1] = 0.5f;
  state.fDistance = 4.0f;
  // Filled with 9 so that the zeros expected in the pivot must have been written by GetPivot.
  float rotation[3] = {9.0f, 9.0f, 9.0f}, pivot[3] = {9.0f, 9.0f, 9.0f};
  state.GetRotation(rotation);
  state.GetPivot(pivot);
  EXPECT_EQ(rotation[1], 0.5f);
  EXPECT_EQ(state.GetDistance(), 4.0f);
  for (float p : pivot) EXPECT_EQ(p, 0.0f);
}

TEST(CameraState, CopyFromTakesAtMostTheSendersSize) {
  MATRIX_CONTROLLER_STATE sender;
  sender.SetLeftMargin(32);  // offset 48: inside a 100-byte sender
  sender.SetPaneSize(40);    // offset 108: beyond it
  sender.SetDragScale(0.5f);
  sender.dwSize = 100;
  sender.fVersion = 9.0f;

  MATRIX_CONTROLLER_STATE own;
  own.SetViewMode(MCS_VIEW_TOP);  // replaced: CopyFrom starts from a fresh record
  // The result counts from the start of the record, header included, although the size and version
  // stay the receiver's own.
  EXPECT_EQ(own.CopyFrom(&sender), 100);
  EXPECT_EQ(own.iLeftMargin, 32);
  // The flag word lies within the first 100 bytes, so the pane size bit arrives even though the
  // value 40 at offset 108 does not.
  EXPECT_EQ(own.dwWndFlags, MCS_WND_LEFTMARGIN | MCS_WND_PANESIZE);
  for (size_t i = 100; i < sizeof(own); ++i) EXPECT_EQ(Bytes(own)[i], 0) << "byte " << i;
  EXPECT_EQ(own.dwSize, sizeof(MATRIX_CONTROLLER_STATE));
  EXPECT_EQ(own.fVersion, 1.21f);

  // A sender claiming more than a record holds gives one record's worth.
  sender.dwSize = 100000;
  // The result is capped at the receiver's record size, so the claimed 100000 never becomes the
  // length of the copy.
  EXPECT_EQ(own.CopyFrom(&sender), static_cast<int>(sizeof(MATRIX_CONTROLLER_STATE)));
  EXPECT_EQ(own.iPaneSize, 40);
  EXPECT_EQ(own.fDragScale, 0.5f);
  EXPECT_EQ(own.dwSize, sizeof(MATRIX_CONTROLLER_STATE));

  // A null sender still resets the record: the pane size of 40 taken just before is gone.
  EXPECT_EQ(own.CopyFrom(nullptr), 0);
  EXPECT_EQ(own.iPaneSize, 0);
}

TEST(CameraState, CopyToWritesOnlyWithinTheTargetsSize) {
  MATRIX_CONTROLLER_STATE own;
  own.SetLeftMargin(32);
  own.SetPaneSize(40);
  own.fDistance = 3.0f;

  MATRIX_CONTROLLER_STATE target;
  // The fill covers the header too, so dwSize and fVersion must be set after it.
  std::memset(static_cast<void*>(&target), 0xEE, sizeof(target));
  target.dwSize = 128;
  target.fVersion = 2.0f;
  EXPECT_EQ(own.CopyTo(&target), &own);
  EXPECT_EQ(target.dwSize, 128u);
  EXPECT_EQ(target.fVersion, 2.0f);
  // 120 is the target's 128 bytes less the 8 of its header, which stays the target's own.
  EXPECT_EQ(std::memcmp(Bytes(target) + 8, Bytes(own) + 8, 120), 0);
  for (size_t i = 128; i < sizeof(target); ++i) EXPECT_EQ(Bytes(target)[i], 0xEE) << "byte " << i;

  // A target shorter than its two header words receives nothing at all.
  std::memset(static_cast<void*>(&target), 0xEE, sizeof(target));
  // 6 lies between the end of the size word at 4 and the end of the header at 8, where subtracting
  // the header from the size would go below zero.
  target.dwSize = 6;
  own.CopyTo(&target);
  EXPECT_EQ(target.dwSize, 6u);
  // Starts at 4 because the test wrote bytes 0 to 3 itself; the version word must keep its fill as
  // well.
  for (size_t i = 4; i < sizeof(target); ++i) EXPECT_EQ(Bytes(target)[i], 0xEE) << "byte " << i;

  EXPECT_EQ(own.CopyTo(nullptr), &own);
}
