// The C runtime's stream calls as the Windows runtime offered them: paths are
// code page 932 text, and a mode with 't' opens the file in text mode (CRLF on
// disk, '\n' in the program).
#pragma once

#include <cstdio>

#include "wintypes.h"

// Opens a runtime stream; returns null (errno set) on failure or when the path
// cannot be expressed on this system.
VESK_PLATFORM_API FILE* CrtFileOpen(const char* path, const char* mode);

#include <string>

// The error number the last failed runtime call left (errno), to be taken at
// once after the failing call, before anything else may change it.
VESK_PLATFORM_API int CrtLastError();
// Why a file could not be read or written, for a message: the reason a
// Japanese system gives for that error number (code page 932), disk full
// "ディスクの空きが足りません". Empty for 0.
VESK_PLATFORM_API std::string CrtErrorReason(int error);
// Test hook, a full disk: while on, every stream opened for writing writes
// into /dev/full, so that each write fails with ENOSPC as on a disk that has
// no room left (the file itself is made as usual).
VESK_PLATFORM_API void VeskSetFullDiskForTest(BOOL on);

// Replacing a file as a whole: the new content is written to a file of its
// own beside the target and moved over the target only once it is complete.
//
// Checks that the target may be replaced and makes the new, empty file for
// it. A symbolic link is followed to the file it finally names, so that the
// save goes to that file and the link stays a link. Refused (FALSE, errno
// set, nothing made): a target that exists but is not a regular file, one
// whose permission bits allow no writing (whoever runs the program, the
// administrator included), one the user may not write, and a folder that
// does not take new files. The new file is created exclusively under a name
// no one else uses, readable by its owner alone until it is put in place;
// `temporary` receives its name (code page 932). The name tells which
// target, machine and process it belongs to, so that the temporaries of
// this target left by saves that were killed (their process is gone) are
// removed here first; no other file is touched.
VESK_PLATFORM_API BOOL CrtCreateReplacement(const char* target, std::string& temporary);
// Puts a finished replacement in place: it takes the target's permission
// bits (and owner and group where the system allows) or, for a new file,
// the usual bits of a new file; its content is flushed to the disk; then it
// is renamed over the file the target finally names. FALSE (errno set) when
// that fails; the temporary file is then still there for the caller to
// remove.
VESK_PLATFORM_API BOOL CrtCommitReplacement(const char* temporary, const char* target);

// TRUE when the path names a regular file, directly or through links: the
// only kind of file the program reads its documents, models and pictures
// from. Pipes, devices and folders answer FALSE.
VESK_PLATFORM_API BOOL CrtIsRegularFile(const char* path);
