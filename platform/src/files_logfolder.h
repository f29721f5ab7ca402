// The report folder of a program, as a Linux path (VeskGetLogFolder gives it
// to the system); the cross-process lock of the reports sits there too.
#pragma once

#include <string>

namespace vesk::files {

std::string LogFolder(const std::string& programFolder);

}  // namespace vesk::files
