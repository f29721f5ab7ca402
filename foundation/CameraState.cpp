/*
 * Fills the camera record that host and controller library exchange, and moves it between them as
 * raw bytes. Each setter stores its value and raises the bit of its group, so a receiver can tell
 * a value set to zero from one nobody set. CopyTo and CopyFrom trust the dwSize of the other
 * record as their bound, so that word must hold its real size before either call.
 */
#include "CameraState.h"

#include <algorithm>
#include <cstring>

void MATRIX_CONTROLLER_STATE::Init() {
  // Wiping and copying by bytes works only while the record has no virtual functions and no
  // members that own anything.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  dwSize = sizeof(*this);
  fVersion = kVersion;
}

void MATRIX_CONTROLLER_STATE::SetChangeCallback(void* context, MATRIX_CONTROLLER_CALLBACK function, DWORD value) {
  pChangeParam = context;
  pfnChange = function;
  iChangeId = value;
  // One bit covers function, context and id together, and it is raised even when the function is
  // null.
  dwWndFlags |= MCS_WND_CALLBACK;
}

void MATRIX_CONTROLLER_STATE::SetViewMode(BYTE preset) {
  byViewMode = preset;
  dwWndFlags |= MCS_WND_VIEWMODE;
}

void MATRIX_CONTROLLER_STATE::SetPaneSize(int pixels) {
  iPaneSize = pixels;
  dwWndFlags |= MCS_WND_PANESIZE;
}

void MATRIX_CONTROLLER_STATE::SetLeftMargin(int pixels) {
  iLeftMargin = pixels;
  dwWndFlags |= MCS_WND_LEFTMARGIN;
}

void MATRIX_CONTROLLER_STATE::SetInitDistance(float value) {
  fInitDistance = value;
  dwInitFlags |= MCS_INIT_DISTANCE;
}

void MATRIX_CONTROLLER_STATE::SetInitRotation(float x, float y, float z) {
  vInitAngles[0] = x;
  vInitAngles[1] = y;
  vInitAngles[2] = z;
  dwInitFlags |= MCS_INIT_ANGLES;
}

void MATRIX_CONTROLLER_STATE::SetDistanceSpeed(float value) {
  fDistanceSpeed = value;
  dwCamFlags |= MCS_CAM_DISTANCESPEED;
}

void MATRIX_CONTROLLER_STATE::SetDragScale(float value) {
  fDragScale = value;
  dwCamFlags |= MCS_CAM_DRAGSCALE;
}

void MATRIX_CONTROLLER_STATE::GetRotation(float* pOut) const { std::memcpy(pOut, vAngles, sizeof(vAngles)); }

void MATRIX_CONTROLLER_STATE::GetPivot(float* pOut) const { std::memcpy(pOut, vPivot, sizeof(vPivot)); }

namespace {
// Where the fields behind the size and version words begin.
constexpr size_t kBodyOffset = offsetof(MATRIX_CONTROLLER_STATE, dwWndFlags);
}  // namespace

const MATRIX_CONTROLLER_STATE* MATRIX_CONTROLLER_STATE::CopyTo(MATRIX_CONTROLLER_STATE* pTarget) const {
  // The target keeps its own size and version, so only the bytes behind them
  // are copied; a target shorter than those two words receives nothing and is
  // never written past its stated size.
  if (pTarget == nullptr) return this;
  // A target stating 108 bytes receives bytes 8 to 107, so its copy ends just before iPaneSize.
  const size_t n = std::min<size_t>(pTarget->dwSize, sizeof(*this));
  if (n > kBodyOffset) {
    std::memcpy(reinterpret_cast<BYTE*>(pTarget) + kBodyOffset, reinterpret_cast<const BYTE*>(this) + kBodyOffset,
                n - kBodyOffset);
  }
  return this;
}

int MATRIX_CONTROLLER_STATE::CopyFrom(const MATRIX_CONTROLLER_STATE* pSource) {
  // Clears this record before the source is read, so pSource must be a different record.
  Init();
  if (pSource == nullptr) return 0;
  const size_t n = std::min<size_t>(pSource->dwSize, sizeof(*this));
  std::memcpy(static_cast<void*>(this), pSource, n);
  // The copy began at offset 0 and brought in the sender's size and version, so both are put back.
  // The returned count includes those 8 bytes.
  dwSize = sizeof(*this);
  fVersion = kVersion;
  return static_cast<int>(n);
}
