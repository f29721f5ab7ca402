// The device chooser library's interface: the records that cross into
// "Vidrel" and the six entry points a caller resolves by name. The records
// hold no pointers and keep their exact Windows layout.
#pragma once

#include <cstddef>
#include <cstring>

#include "d3d8.h"
#include "wintypes.h"

// Slots of every counted list of a request.
inline constexpr int kDeviceRequestSlots = 5;

// Options of Dll_CreateEx, 8 bytes; read by its dwSize.
struct DEVICE_OPTIONS {
  DWORD dwSize;                 // 8
  DWORD dwVertexShaderVersion;  // a D3DVS_VERSION the hardware must offer; 0 = none
};
static_assert(sizeof(DEVICE_OPTIONS) == 8, "device options record");

struct DEVICE_REQUEST_SIZE {
  DWORD dwWidth;
  DWORD dwHeight;
};

// What the caller would like, 396 bytes. Each list is an 8-bit count, three
// zero bytes and room for five items, the most wanted first.
struct DEVICE_REQUEST {
  DWORD dwSize;  // 396
  BYTE byReserved1[24];
  BYTE byDeviceTypeNum;
  BYTE byPad1[3];
  DWORD dwDeviceType[kDeviceRequestSlots];  // D3DDEVTYPE
  BYTE bySizeNum;                           // not read by the matcher
  BYTE byPad2[3];
  DEVICE_REQUEST_SIZE Size[kDeviceRequestSlots];  // size j goes with display format j
  BYTE byFormatNum;
  BYTE byPad3[3];
  DWORD dwFormat[kDeviceRequestSlots];  // display formats
  BYTE byDepthFormatNum;
  BYTE byPad4[3];
  DWORD dwDepthFormat[kDeviceRequestSlots];  // 0 asks for no depth buffer
  BYTE byTextureFormatNum;
  BYTE byPad5[3];
  DWORD dwTextureFormat[kDeviceRequestSlots];
  BYTE byMultiSampleNum;
  BYTE byPad6[3];
  DWORD dwMultiSample[kDeviceRequestSlots];  // carried, not matched
  DWORD dwWindowed;                          // 1 windowed, anything else full screen
  BYTE byReserved2[200];

  // Zeroed, with its size.
  void Init() {
    std::memset(this, 0, sizeof(*this));
    dwSize = sizeof(*this);
  }
  // Each insert puts the item in front of the list's last one (first into an
  // empty list), so that the item placed first stays last as the fallback. 0
  // when the list is full.
  int InsertDeviceType(DWORD dwType) { return InsertBeforeLast(byDeviceTypeNum, dwDeviceType, dwType); }
  int InsertSize(DWORD dwWidth, DWORD dwHeight) {
    return InsertBeforeLast(bySizeNum, Size, DEVICE_REQUEST_SIZE{dwWidth, dwHeight});
  }
  int InsertFormat(DWORD dwValue) { return InsertBeforeLast(byFormatNum, dwFormat, dwValue); }
  int InsertDepthFormat(DWORD dwValue) { return InsertBeforeLast(byDepthFormatNum, dwDepthFormat, dwValue); }
  int InsertTextureFormat(DWORD dwValue) { return InsertBeforeLast(byTextureFormatNum, dwTextureFormat, dwValue); }
  int InsertMultiSample(DWORD dwValue) { return InsertBeforeLast(byMultiSampleNum, dwMultiSample, dwValue); }

 private:
  template <class T>
  static int InsertBeforeLast(BYTE& byNum, T* pItems, const T& item) {
    if (byNum >= kDeviceRequestSlots) return 0;
    if (byNum == 0) {
      pItems[0] = item;
    } else {
      pItems[byNum] = pItems[byNum - 1];
      pItems[byNum - 1] = item;
    }
    ++byNum;
    return 1;
  }
};
static_assert(sizeof(DEVICE_REQUEST) == 396, "device request record");
static_assert(offsetof(DEVICE_REQUEST, byDeviceTypeNum) == 28 && offsetof(DEVICE_REQUEST, dwDeviceType) == 32 &&
                  offsetof(DEVICE_REQUEST, bySizeNum) == 52 && offsetof(DEVICE_REQUEST, Size) == 56 &&
                  offsetof(DEVICE_REQUEST, byFormatNum) == 96 && offsetof(DEVICE_REQUEST, dwFormat) == 100 &&
                  offsetof(DEVICE_REQUEST, byDepthFormatNum) == 120 &&
                  offsetof(DEVICE_REQUEST, dwDepthFormat) == 124 &&
                  offsetof(DEVICE_REQUEST, byTextureFormatNum) == 144 &&
                  offsetof(DEVICE_REQUEST, dwTextureFormat) == 148 &&
                  offsetof(DEVICE_REQUEST, byMultiSampleNum) == 168 &&
                  offsetof(DEVICE_REQUEST, dwMultiSample) == 172 && offsetof(DEVICE_REQUEST, dwWindowed) == 192 &&
                  offsetof(DEVICE_REQUEST, byReserved2) == 196,
              "device request offsets");

// The chooser's answer, 64 bytes. The caller zeroes it and sets the version
// and its size; the library fills the rest for at most that many bytes.
struct DEVICE_RESULT {
  float fVersion;  // 1.0
  DWORD dwSize;    // 64; never changed by the library
  DWORD dwAdapter;
  DWORD dwDeviceType;
  DWORD dwBehavior;  // D3DCREATE_* vertex processing flags
  DWORD dwDisplayFormat;
  DWORD dwBackBufferFormat;  // always the display format
  DWORD dwDepthFormat;       // 0 = none
  DWORD dwTextureFormat;     // 0 = none
  DWORD dwMultiSample;
  DWORD dwReserved;
  DWORD dwHasStencil;
  DWORD dwAutoDepthStencil;
  DWORD dwWidth;
  DWORD dwHeight;
  DWORD dwWindowed;

  void Init() {
    std::memset(this, 0, sizeof(*this));
    fVersion = 1.0f;
    dwSize = sizeof(*this);
  }
};
static_assert(sizeof(DEVICE_RESULT) == 64, "device result record");
static_assert(offsetof(DEVICE_RESULT, dwAdapter) == 8 && offsetof(DEVICE_RESULT, dwDepthFormat) == 28 &&
                  offsetof(DEVICE_RESULT, dwMultiSample) == 36 && offsetof(DEVICE_RESULT, dwHasStencil) == 44 &&
                  offsetof(DEVICE_RESULT, dwAutoDepthStencil) == 48 && offsetof(DEVICE_RESULT, dwWidth) == 52 &&
                  offsetof(DEVICE_RESULT, dwWindowed) == 60,
              "device result offsets");

// An enumeration made by Dll_Create or Dll_CreateEx; opaque to the caller.
typedef void* HDEVICEENUM;

// The entry points, resolved by these names.
extern "C" {
typedef float (*PFN_DLL_VER)();
typedef HDEVICEENUM (*PFN_DLL_CREATE)(HWND hOwner, IDirect3D8* pD3D);
typedef HDEVICEENUM (*PFN_DLL_CREATEEX)(HWND hOwner, IDirect3D8* pD3D, const DEVICE_OPTIONS* pOptions);
typedef int (*PFN_DLL_ENUMDEVICE)(HDEVICEENUM hEnum, const DEVICE_REQUEST* pRequest, DEVICE_RESULT* pResult);
typedef int (*PFN_DLL_DGSELECT)(HDEVICEENUM hEnum, D3DFORMAT displayFormat, DEVICE_RESULT* pAnswer,
                                const DEVICE_RESULT* pCurrent);
typedef int (*PFN_DLL_CLEANUP)(HDEVICEENUM hEnum);
}
