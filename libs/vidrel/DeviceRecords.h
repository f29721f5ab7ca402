// How the library reads the records a caller hands in and writes its answers
// back: never more than the caller's dwSize says, never more than the record
// holds, and list counts held to the record's slots.
#pragma once

#include "DeviceSelectInterface.h"

// The caller's request in a zeroed local record, each count at most 5.
void ReadDeviceRequest(const DEVICE_REQUEST& caller, DEVICE_REQUEST& local);
void ReadDeviceOptions(const DEVICE_OPTIONS& caller, DEVICE_OPTIONS& local);
void ReadDeviceResult(const DEVICE_RESULT& caller, DEVICE_RESULT& local);
// Copies the answer for the caller's dwSize bytes (at most 64); the caller's
// fVersion and dwSize stay as they were.
void WriteDeviceResult(const DEVICE_RESULT& answer, DEVICE_RESULT& caller);
