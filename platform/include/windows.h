// The Win32 subset the system's code calls; implemented by VeskPlatform.
#pragma once

#include "wintypes.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"
#include "wingl.h"
