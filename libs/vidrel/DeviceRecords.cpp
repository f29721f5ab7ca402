/*
 * Copies caller records in and out by the size each one states, giving the library complete local
 * records.
 */
#include "DeviceRecords.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the smaller of the record's size and the size the caller gives.
template <class T>
void ReadBySize(const T& caller, DWORD dwCallerSize, T& local) {
  // Fields past the caller's size stay zero: with dwSize 100 a request ends just before dwFormat.
  std::memset(&local, 0, sizeof(local));
  std::memcpy(&local, &caller, std::min<size_t>(sizeof(T), dwCallerSize));
}

// A count of 9 becomes 5, so loops over a list stay inside its slots.
void Clamp(BYTE& byNum) { byNum = std::min<BYTE>(byNum, kDeviceRequestSlots); }

}  // namespace

void ReadDeviceRequest(const DEVICE_REQUEST& caller, DEVICE_REQUEST& local) {
  ReadBySize(caller, caller.dwSize, local);
  Clamp(local.byDeviceTypeNum);
  Clamp(local.bySizeNum);
  Clamp(local.byFormatNum);
  Clamp(local.byDepthFormatNum);
  Clamp(local.byTextureFormatNum);
  Clamp(local.byMultiSampleNum);
}

void ReadDeviceOptions(const DEVICE_OPTIONS& caller, DEVICE_OPTIONS& local) {
  ReadBySize(caller, caller.dwSize, local);
}

void ReadDeviceResult(const DEVICE_RESULT& caller, DEVICE_RESULT& local) { ReadBySize(caller, caller.dwSize, local); }

void WriteDeviceResult(const DEVICE_RESULT& answer, DEVICE_RESULT& caller) {
  DEVICE_RESULT out = answer;
  // The copy below starts at fVersion, so both header fields are put back first.
  out.fVersion = caller.fVersion;
  out.dwSize = caller.dwSize;
  std::memcpy(&caller, &out, std::min<size_t>(sizeof(DEVICE_RESULT), caller.dwSize));
}
