// Base types of the Windows API as the system's code uses them.
// Sizes follow Windows (LLP64): LONG and DWORD are 32 bits, pointers and the
// message parameters are 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef VESK_PLATFORM_API
// Sits behind #ifndef so that a build can supply its own definition first; the default keeps the
// marked functions exported even when the library is compiled with hidden visibility.
#define VESK_PLATFORM_API __attribute__((visibility("default")))
#endif

#define WINAPI
#define CALLBACK
#ifndef APIENTRY
#define APIENTRY
#endif
#define __stdcall
#define __cdecl
#define FAR
#define NEAR
#define CONST const

// An int, not a C++ bool, so a true result may be any nonzero value; test it against zero, not for
// equality with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned char UCHAR;
typedef unsigned short WORD;
typedef unsigned short USHORT;
// Fixed-width because unsigned long is 64 bits on LP64 systems such as 64-bit Linux, which would
// change the layout of every record holding a DWORD.
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef int INT;
typedef unsigned int UINT;
typedef float FLOAT;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef short SHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORDLONG;
typedef uint64_t DWORD64;
typedef void VOID;

typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;

// Both message parameters are pointer-sized so that they can carry addresses; WPARAM is unsigned,
// LPARAM and LRESULT are signed.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LONG HRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef COLORREF* LPCOLORREF;

typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef int* LPINT;
typedef UINT* LPUINT;
typedef char* LPSTR;
typedef char* PSTR;
typedef const char* LPCSTR;
typedef const char* PCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char TCHAR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;

// Gives each handle its own struct pointer type, so passing an HDC where an HWND is expected fails
// to compile.
#define VESK_DECLARE_HANDLE(name) \
  struct name##__ {               \
    int unused;                   \
  };                              \
  typedef struct name##__* name

typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
VESK_DECLARE_HANDLE(HWND);
VESK_DECLARE_HANDLE(HINSTANCE);
VESK_DECLARE_HANDLE(HDC);
VESK_DECLARE_HANDLE(HGLRC);
VESK_DECLARE_HANDLE(HMENU);
VESK_DECLARE_HANDLE(HICON);
VESK_DECLARE_HANDLE(HBITMAP);
VESK_DECLARE_HANDLE(HBRUSH);
VESK_DECLARE_HANDLE(HPEN);
VESK_DECLARE_HANDLE(HFONT);
VESK_DECLARE_HANDLE(HRGN);
VESK_DECLARE_HANDLE(HPALETTE);
VESK_DECLARE_HANDLE(HRSRC);
VESK_DECLARE_HANDLE(HACCEL);
VESK_DECLARE_HANDLE(HKEY);
VESK_DECLARE_HANDLE(HMONITOR);
VESK_DECLARE_HANDLE(HDROP);
VESK_DECLARE_HANDLE(HIMAGELIST);
VESK_DECLARE_HANDLE(HTREEITEM);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
// As void*, it takes any drawing object's handle without a cast; going back to HPEN or HBITMAP
// needs one in C++.
typedef HANDLE HGDIOBJ;

// Windows declares INT_PTR (*)(); the generic void (*)() lets callers cast
// the result to the entry point's real type without a cast warning.
typedef void(CALLBACK* FARPROC)();

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif
#define MAX_PATH 260

#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
// Masking keeps a negative low half out of the high one: MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// The DWORD step stops sign extension to 64 bits: a high word of 0x8000 gives 0x80000000, not
// 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// Going through short restores the sign of coordinates left of or above the origin: 0xFFF6 becomes
// -10, where LOWORD alone gives 65526.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Red lies in the lowest byte: RGB(255, 128, 0) is 0x000080FF. Each part is cut to a byte, so 256
// becomes 0.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

#define S_OK ((HRESULT)0L)
#define S_FALSE ((HRESULT)1L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
// Tests only the sign, so S_FALSE also counts as success; the E_ codes have the top bit set and
// turn negative as HRESULT.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;

// The halves line up with QuadPart only on a little-endian machine: 0x100000002 reads as LowPart
// 2, HighPart 1.
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;

// Stops the build on a type or padding change that would break the Windows record layouts.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WORD) == 2, "Windows integer sizes");
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(GUID) == 16, "Windows record sizes");
