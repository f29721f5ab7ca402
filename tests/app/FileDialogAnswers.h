// The file dialogs of a program test, answered with the next path of a queue
// (Cancel when it is empty), and the small picture the texture tests write.
#pragma once

#include <cstdio>
#include <deque>
#include <fstream>
#include <string>

#include "afxdlgs.h"

struct FileAnswers {
  std::deque<std::string> paths;
  static int Answer(OPENFILENAMEA* ofn, BOOL /*open*/, void* context) {
    auto* self = static_cast<FileAnswers*>(context);
    if (self->paths.empty()) return IDCANCEL;
    std::snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", self->paths.front().c_str());
    self->paths.pop_front();
    return IDOK;
  }
};

// A 2 x 2 picture, 24 bits per pixel, written to the native path.
inline void WriteSmallBmp(const std::string& path) {
  const unsigned char bytes[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0,
                                 0,   0,   1,  0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0,   0,   0,  0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}
