// Three interpolation curves for the key frames. Both entry points are pure:
// they compute from their arguments alone and may be called from any thread.
#include <cmath>
#include <cstring>

#include "PluginInterfaces.h"

#define DLL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const char kAuthor[] = "Kavro";
const char kVersion[] = "1.00";
const DWORD kCurveCount = 3;

// Copies the text and one NUL; bytes behind the terminator stay as the host
// left them.
void PutText(char* pDest, const char* pszText) { std::memcpy(pDest, pszText, std::strlen(pszText) + 1); }
}  // namespace

DLL_EXPORT int Dll_WeightInfo(WEIGHT_DLL_INFO* pInfo) {
  pInfo->dwVersion = kPluginInterfaceVersion;
  pInfo->dwTypeNum = kCurveCount;
  PutText(pInfo->szAuthor, kAuthor);
  PutText(pInfo->szVersion, kVersion);
  return 1;
}

DLL_EXPORT float Dll_CalcWeight(int iType, float w) {
  switch (iType) {
    case 0:  // linear
      return w;
    case 1:  // slope 1/2 at the start, vertical at the end
      return static_cast<float>(1.0 - std::sqrt(1.0 - static_cast<double>(w)));
    case 2:  // vertical at the start, slope 1/2 at the end
      return std::sqrt(w);
    default:
      return -1.0f;
  }
}
