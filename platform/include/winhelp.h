// The help entry point: WinHelp's commands over a user's guide of HTML
// pages that ships in the "help" folder beside the program. The guide's
// "map.txt" names the page of each help context; the page opens in the
// desktop's browser.
#pragma once

#include <functional>
#include <string>

#include "wintypes.h"

#define HELP_CONTEXT 0x0001L
#define HELP_QUIT 0x0002L
#define HELP_INDEX 0x0003L
#define HELP_CONTENTS 0x0003L
#define HELP_HELPONHELP 0x0004L
#define HELP_FINDER 0x000bL

// The framework's help contexts: a command's id, a frame's or a dialog's
// resource id, a window's own id, each over its base.
#define HID_BASE_COMMAND 0x00010000UL
#define HID_BASE_RESOURCE 0x00020000UL
#define HID_BASE_CONTROL 0x00050000UL

// helpFile: the program's help-file path; its folder holds the guide.
// FALSE when the guide or the page is missing.
VESK_PLATFORM_API BOOL WinHelpA(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data);
VESK_PLATFORM_API BOOL SetWindowContextHelpId(HWND hwnd, DWORD context);
VESK_PLATFORM_API DWORD GetWindowContextHelpId(HWND hwnd);

// Layer extensions.
// The guide's folder for a help-file path, and the page a context maps to
// ("" when the guide has none).
VESK_PLATFORM_API std::string VeskHelpFolder(LPCSTR helpFile);
VESK_PLATFORM_API std::string VeskHelpTopic(LPCSTR helpFile, ULONG_PTR context);
// The help context of a window: its own context id, else the resource id of
// the dialog or frame it belongs to; 0 when none of its parents has one.
VESK_PLATFORM_API DWORD VeskHelpContextOf(HWND hwnd);
// Tests see the address a help call would open instead of the browser.
using VeskHelpHook = std::function<void(const std::string& url)>;
VESK_PLATFORM_API void VeskSetHelpHook(VeskHelpHook hook);

// Context help: the help cursor until the next click or Escape. A click on
// a window ends the mode and calls `onWindow` with the window's context; a
// menu item or toolbar button clicked meanwhile reaches its frame as a
// command, which the frame turns into help while the mode lasts.
VESK_PLATFORM_API void VeskBeginContextHelp(std::function<void(DWORD context)> onWindow);
VESK_PLATFORM_API void VeskEndContextHelp();
VESK_PLATFORM_API BOOL VeskInContextHelp();
