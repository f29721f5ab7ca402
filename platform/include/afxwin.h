// The MFC subset: windows, device contexts and GDI object classes, and the
// Win32 calls beneath them.
#pragma once

#include "windows.h"

#include "afx_cwnd.h"
#include "afx_gdi.h"
#include "afx_object.h"
#include "afx_types.h"
