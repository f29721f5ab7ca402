// Placeholder: the WGL calls and the pixel format record.
#pragma once

#include "wintypes.h"
