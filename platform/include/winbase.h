// Kernel, file, module and resource calls of the Win32 subset.
// Text arguments and results are code page 932, as in the Windows program;
// paths use '/' or '\' as separators.
#pragma once

#include "wintypes.h"

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NOT_OWNER 288L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

VESK_PLATFORM_API DWORD GetLastError();
VESK_PLATFORM_API void SetLastError(DWORD error);

// ---------------------------------------------------------------------------
// Kernel objects: handles, mutexes, threads, waiting
// ---------------------------------------------------------------------------
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INFINITE 0xFFFFFFFF

#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

#define STILL_ACTIVE 259L
#define CREATE_SUSPENDED 0x00000004

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Closes a mutex or thread handle; the object lives on while other handles
// to it remain. FALSE with ERROR_INVALID_HANDLE for anything else.
VESK_PLATFORM_API BOOL CloseHandle(HANDLE handle);

// Mutexes are recursive for their owning thread. A name shared by two calls
// gives two handles of one object (the second call sets ERROR_ALREADY_EXISTS
// and ignores initialOwner). The mutex named "CMainFrame" is also held
// against other running copies of the program.
VESK_PLATFORM_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
VESK_PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);

// Waits on a mutex (acquires it) or a thread (until it ends). Returns
// WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_ABANDONED (a mutex whose owner thread
// ended while holding it; the caller now owns it) or WAIT_FAILED.
VESK_PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

VESK_PLATFORM_API void Sleep(DWORD milliseconds);
VESK_PLATFORM_API DWORD GetCurrentThreadId();
VESK_PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// The C runtime's thread start: the result is a thread handle (0 on failure)
// that the caller closes with CloseHandle. CREATE_SUSPENDED is not offered.
VESK_PLATFORM_API uintptr_t _beginthreadex(void* security, unsigned stackSize,
                                           unsigned(__stdcall* start)(void*), void* argument,
                                           unsigned initFlag, unsigned* threadId);
// Ends the calling thread (one started by _beginthreadex) with the code.
[[noreturn]] VESK_PLATFORM_API void _endthreadex(unsigned exitCode);

// ---------------------------------------------------------------------------
// Virtual memory
// ---------------------------------------------------------------------------
#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_DECOMMIT 0x00004000
#define MEM_RELEASE 0x00008000
#define PAGE_NOACCESS 0x01
#define PAGE_READWRITE 0x04

// Pages of their own, zeroed, outside the heap. The forms taken:
// - a new region committed at once (MEM_COMMIT | MEM_RESERVE,
//   PAGE_READWRITE, no address asked for);
// - a new region reserved only (MEM_RESERVE, PAGE_NOACCESS, no address),
//   which holds no memory until its pages are committed;
// - pages of a reserved region committed (MEM_COMMIT, PAGE_READWRITE, the
//   address inside the region): from the page holding the address to the
//   one holding its last byte; pages committed already keep what they hold.
// Anything else fails with ERROR_INVALID_PARAMETER; a commit outside every
// reserved region with ERROR_INVALID_ADDRESS.
VESK_PLATFORM_API LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
// Releases a whole region VirtualAlloc returned (MEM_RELEASE, size 0), or
// decommits pages of a reserved region (MEM_DECOMMIT, the pages from the one
// holding the address to the one holding its last byte), which give their
// memory back and read as zeros once committed again. An address that is no
// region's start (for a release) or outside every reserved region (for a
// decommit) fails with ERROR_INVALID_ADDRESS.
VESK_PLATFORM_API BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);

typedef struct _WIN32_MEMORY_RANGE_ENTRY {
  PVOID VirtualAddress;
  SIZE_T NumberOfBytes;
} WIN32_MEMORY_RANGE_ENTRY, *PWIN32_MEMORY_RANGE_ENTRY;

// The pseudo handle of this process ((HANDLE)-1).
VESK_PLATFORM_API HANDLE GetCurrentProcess();
// Brings the pages of each range of this process into memory, every page the
// range touches, in one call instead of a fault at each page's first touch;
// what the pages hold is left as it is. Only this process (GetCurrentProcess)
// and flags 0 are taken (else ERROR_INVALID_PARAMETER); FALSE with
// ERROR_NOT_SUPPORTED where the system cannot do it, or with
// ERROR_NOT_ENOUGH_MEMORY when the pages cannot be had: the ranges stay
// usable either way, their pages then coming in as they are touched.
VESK_PLATFORM_API BOOL PrefetchVirtualMemory(HANDLE process, ULONG_PTR entries, PWIN32_MEMORY_RANGE_ENTRY ranges,
                                             ULONG flags);

// ---------------------------------------------------------------------------
// Clocks
// ---------------------------------------------------------------------------
// Milliseconds of a monotonic clock; wraps around at 2^32.
VESK_PLATFORM_API DWORD timeGetTime();
VESK_PLATFORM_API DWORD GetTickCount();
VESK_PLATFORM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
VESK_PLATFORM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// ---------------------------------------------------------------------------
// Files and folders
// ---------------------------------------------------------------------------
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;
static_assert(sizeof(WIN32_FIND_DATAA) == 320, "Windows record size");

// File search over one folder: the pattern's last element may hold '*' and
// '?', matched without regard to ASCII case. Entries come in name order, so
// plug-in ids never depend on the order of the directory. A pattern ending in
// ".dll" also matches the ".so" libraries of this system. Names that cannot
// be written in code page 932 are left out.
VESK_PLATFORM_API HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
VESK_PLATFORM_API BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
VESK_PLATFORM_API BOOL FindClose(HANDLE find);

// Windows' rule: the length without the NUL when it fits, otherwise the size
// needed including the NUL; 0 on failure.
VESK_PLATFORM_API DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
VESK_PLATFORM_API BOOL SetCurrentDirectoryA(LPCSTR path);
VESK_PLATFORM_API BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
VESK_PLATFORM_API BOOL RemoveDirectoryA(LPCSTR path);
VESK_PLATFORM_API BOOL DeleteFileA(LPCSTR path);
// Renames a file within one file system (what a save that first writes a
// temporary file needs). Without MOVEFILE_REPLACE_EXISTING an existing target
// fails with ERROR_ALREADY_EXISTS; a folder is never replaced.
// MOVEFILE_COPY_ALLOWED is not offered (a move across file systems fails).
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008
VESK_PLATFORM_API BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
VESK_PLATFORM_API DWORD GetFileAttributesA(LPCSTR path);

#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define CreateDirectory CreateDirectoryA
#define RemoveDirectory RemoveDirectoryA
#define DeleteFile DeleteFileA
#define MoveFileEx MoveFileExA
#define GetFileAttributes GetFileAttributesA

// ---------------------------------------------------------------------------
// Modules
// ---------------------------------------------------------------------------
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

// A Windows module name ("Rotavel.dll", "Vidrel.Dll", any case, no folder)
// loads the shared object of that base name next to the program; a path
// loads that file (a ".dll" path whose file is missing loads the ".so" of the
// same name). Each successful call counts one reference of the module.
// NULL with ERROR_MOD_NOT_FOUND when the file is missing or cannot load, and
// with ERROR_BAD_EXE_FORMAT, without handing it to the dynamic loader, when
// the file is no library of this machine or is damaged or cut off.
VESK_PLATFORM_API HMODULE LoadLibraryA(LPCSTR name);
// Drops one reference; the library is unloaded with the last one.
VESK_PLATFORM_API BOOL FreeLibrary(HMODULE module);
// NULL with ERROR_PROC_NOT_FOUND when the module has no such export.
VESK_PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// NULL gives the program; a name gives a loaded module without counting.
VESK_PLATFORM_API HMODULE GetModuleHandleA(LPCSTR name);
// FROM_ADDRESS: the module that holds the address (name is then an address).
VESK_PLATFORM_API BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module);
// Full path of the module's file (NULL: the program), '/' separated.
// Windows' rule when the buffer is short: cut, NUL-terminated, result = size,
// ERROR_INSUFFICIENT_BUFFER.
VESK_PLATFORM_API DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

#define LoadLibrary LoadLibraryA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA

// The module whose code calls this (program, library or plug-in).
static inline HMODULE VeskCurrentModule() {
  static const char anchor = 0;
  HMODULE module = NULL;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     &anchor, &module);
  return module;
}

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------
// A resource id or type is either a number below 65536 carried in the
// pointer or a NUL-terminated name ("PXB", "FRD"; matched without ASCII case).
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_TOOLBAR MAKEINTRESOURCE(241)

// hModule NULL searches the program. NULL with ERROR_RESOURCE_TYPE_NOT_FOUND
// or ERROR_RESOURCE_NAME_NOT_FOUND when the module has no such resource.
VESK_PLATFORM_API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
VESK_PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The data stays valid while its module is loaded; it is read-only.
VESK_PLATFORM_API LPVOID LockResource(HGLOBAL data);
VESK_PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);
// Nothing to release: resources live in their module's image.
VESK_PLATFORM_API BOOL FreeResource(HGLOBAL data);

#define FindResource FindResourceA

// String resource `id` of the module into the buffer, always NUL-terminated;
// a text that does not fit is cut before a whole character. The result is
// the length copied, 0 when there is no such string or no room.
VESK_PLATFORM_API int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferLength);
#define LoadString LoadStringA
