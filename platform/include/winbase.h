// Placeholder: filled by the platform layer as the calls are built.
#pragma once

#include "wintypes.h"
