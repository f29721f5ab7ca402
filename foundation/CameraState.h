// The record the program and the camera controller library exchange: the host
// fills it to configure a controller and reads it back to learn the
// controller's camera. A field group counts only when its bit is set in one of
// the three flag words.
//
// The layout keeps the original field order; the two pointers sit at their
// natural 8-byte alignment, so the record is longer than on the 32-bit
// original, and dwSize carries the real sizeof. Program and libraries are
// always built together.
#pragma once

#include <cstddef>

#include "wintypes.h"

// Called by the controller after every camera change with
// (pChangeParam, iChangeId, 0).
typedef void (*MATRIX_CONTROLLER_CALLBACK)(void* pParam, DWORD dwId, DWORD dwZero);

// dwWndFlags: window and notification settings.
enum : DWORD {
  MCS_WND_VIEWMODE = 0x01,
  MCS_WND_CALLBACK = 0x02,
  MCS_WND_PANESIZE = 0x04,
  MCS_WND_BUTTONS = 0x10,
  MCS_WND_LEFTMARGIN = 0x100,
};
// dwInitFlags: the initial (reset) camera.
enum : DWORD {
  MCS_INIT_DISTANCE = 0x01,
  MCS_INIT_ANGLES = 0x02,
};
// dwCamFlags: the current camera and the drag tuning.
enum : DWORD {
  MCS_CAM_DISTANCE = 0x01,
  MCS_CAM_ANGLES = 0x02,
  MCS_CAM_PIVOT = 0x04,
  MCS_CAM_DISTANCESPEED = 0x10,
  MCS_CAM_DISTANCEMIN = 0x20,
  MCS_CAM_DRAGSCALE = 0x40,
};

// View presets of byViewMode.
enum : BYTE { MCS_VIEW_PERSPECTIVE = 0, MCS_VIEW_TOP = 1, MCS_VIEW_FRONT = 2, MCS_VIEW_LEFT = 3 };

struct MATRIX_CONTROLLER_STATE {
  DWORD dwSize;
  float fVersion;  // 1.21; never tested by a reader
  DWORD dwWndFlags;
  DWORD dwInitFlags;
  DWORD dwCamFlags;
  BYTE byReserved1[28];
  int iLeftMargin;  // left margin of the controller strip, pixels
  BYTE byReserved2[48];
  BYTE byViewMode;  // MCS_VIEW_*
  BYTE byReserved3[3];
  DWORD dwButtonBits;  // shown preset buttons: bit 0 top, 1 left, 2 front, 3 perspective
  int iPaneSize;       // height of the controller strip, pixels
  BYTE byReserved4[8];
  MATRIX_CONTROLLER_CALLBACK pfnChange;
  void* pChangeParam;
  DWORD iChangeId;  // handed back to pfnChange unchanged
  BYTE byReserved5[64];
  float fInitDistance;
  float fDistance;
  float vInitAngles[3];  // radians: pitch, yaw, roll
  float vAngles[3];
  float vPivot[3];
  float fDistanceSpeed;  // distance change per unit of drag
  float fDistanceMin;
  float fDragScale;  // factor on mouse movement in the camera updates
  BYTE byReserved6[4];

  static constexpr float kVersion = 1.21f;

  MATRIX_CONTROLLER_STATE() { Init(); }

  // All bytes zero, then the size and the version.
  void Init();

  // Setters store their field and add its flag bit; only Init clears bits.
  void SetChangeCallback(void* context, MATRIX_CONTROLLER_CALLBACK function, DWORD value);
  void SetViewMode(BYTE preset);
  void SetPaneSize(int pixels);
  void SetLeftMargin(int pixels);
  void SetInitDistance(float value);
  void SetInitRotation(float x, float y, float z);
  void SetDistanceSpeed(float value);
  void SetDragScale(float value);

  // Getters do not look at the flags: a field nobody filled reads as zero.
  BYTE GetViewMode() const { return byViewMode; }
  int GetPaneSize() const { return iPaneSize; }
  float GetDistance() const { return fDistance; }
  void GetRotation(float* pOut) const;  // three floats
  void GetPivot(float* pOut) const;     // three floats

  // Hands the record to a receiver that states its own size: copies at most
  // that many bytes and keeps the target's size and version. Returns this.
  const MATRIX_CONTROLLER_STATE* CopyTo(MATRIX_CONTROLLER_STATE* pTarget) const;
  // Takes a record from the other side: at most the sender's size is copied,
  // fields beyond a shorter sender stay zero. Returns the bytes copied.
  int CopyFrom(const MATRIX_CONTROLLER_STATE* pSource);
};

static_assert(offsetof(MATRIX_CONTROLLER_STATE, fVersion) == 4 && offsetof(MATRIX_CONTROLLER_STATE, dwCamFlags) == 16 &&
                  offsetof(MATRIX_CONTROLLER_STATE, iLeftMargin) == 48 &&
                  offsetof(MATRIX_CONTROLLER_STATE, byViewMode) == 100 &&
                  offsetof(MATRIX_CONTROLLER_STATE, dwButtonBits) == 104 &&
                  offsetof(MATRIX_CONTROLLER_STATE, iPaneSize) == 108,
              "the fields before the pointers keep their original offsets");
static_assert(offsetof(MATRIX_CONTROLLER_STATE, pfnChange) == 120 &&
                  offsetof(MATRIX_CONTROLLER_STATE, pChangeParam) == 128 &&
                  offsetof(MATRIX_CONTROLLER_STATE, iChangeId) == 136 &&
                  offsetof(MATRIX_CONTROLLER_STATE, fInitDistance) == 204 &&
                  offsetof(MATRIX_CONTROLLER_STATE, vAngles) == 224 &&
                  offsetof(MATRIX_CONTROLLER_STATE, vPivot) == 236 &&
                  offsetof(MATRIX_CONTROLLER_STATE, fDragScale) == 256 && sizeof(MATRIX_CONTROLLER_STATE) == 264,
              "pointers at natural 8-byte alignment, every later field moved by the same 8 bytes");
