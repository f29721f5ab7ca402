// Curve plug-ins that break the interface's promises in the ways a host must
// survive: answers outside [0, 1] (finite but huge ones too), NaN, a huge
// curve count, another interface
// number, a missing entry point. The Probe variant reports whether the block
// it was handed was sized and zeroed as the interface requires.
#include <cstring>
#include <limits>

#include "PluginInterfaces.h"

#define DLL_EXPORT extern "C" __attribute__((visibility("default")))

DLL_EXPORT int Dll_WeightInfo(WEIGHT_DLL_INFO* pInfo) {
#if defined(FAKE_CURVE_Probe)
  WEIGHT_DLL_INFO expected;
  std::memset(&expected, 0, sizeof(expected));
  expected.dwSize = sizeof(WEIGHT_DLL_INFO);
  const bool bAsRequired = std::memcmp(pInfo, &expected, sizeof(expected)) == 0;
  pInfo->dwVersion = kPluginInterfaceVersion;
  pInfo->dwTypeNum = bAsRequired ? 7 : 0;
#elif defined(FAKE_CURVE_OldInterface)
  pInfo->dwVersion = 99;
  pInfo->dwTypeNum = 3;
#elif defined(FAKE_CURVE_NoCalc)
  pInfo->dwVersion = kPluginInterfaceVersion;
  pInfo->dwTypeNum = 2;
#else
  pInfo->dwVersion = kPluginInterfaceVersion;
  pInfo->dwTypeNum = 1000;
#endif
  return 1;
}

#if !defined(FAKE_CURVE_NoCalc)
// Curve n answers the n-th value below whatever the parameter.
DLL_EXPORT float Dll_CalcWeight(int iType, float /*w*/) {
  switch (iType) {
    case 0:
      return std::numeric_limits<float>::quiet_NaN();
    case 1:
      return 1.5f;
    case 2:
      return -0.5f;
    case 3:
      return -1.0f;
    case 4:
      return std::numeric_limits<float>::infinity();
    case 5:
      return -std::numeric_limits<float>::infinity();
    case 6:
      return 1e30f;
    case 7:
      return std::numeric_limits<float>::max();
    case 8:
      return 2.0f;
    case 9:
      return 2.5f;
    case 10:
      return -1e30f;
    default:
      return 0.25f;
  }
}
#endif
