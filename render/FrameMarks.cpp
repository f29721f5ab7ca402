#include "FrameMarks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "RenderWorkers.h"

namespace {

struct FrameMarkFile {
  std::FILE* file = nullptr;
  std::mutex lock;  // the render workers note their steps at the same time

  FrameMarkFile() {
    if (const char* path = std::getenv("VESK_FRAME_MARKS")) file = std::fopen(path, "w");
  }
};

FrameMarkFile& Marks() {
  static FrameMarkFile* marks = new FrameMarkFile;  // written up to the process's end
  return *marks;
}

}  // namespace

void NoteFrameMark(const char* step) {
  FrameMarkFile& marks = Marks();
  if (marks.file == nullptr) return;
  // The time is taken under the lock, so the file's lines run in time order
  // whichever worker writes first.
  std::lock_guard<std::mutex> hold(marks.lock);
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  std::fprintf(marks.file, "mark %lld %s %d\n", ns, step, GetRenderWorkerSlot());
}

void OpenFrameMarks(const char* path) {
  FrameMarkFile& marks = Marks();
  std::lock_guard<std::mutex> hold(marks.lock);
  if (marks.file != nullptr) std::fclose(marks.file);
  marks.file = path != nullptr ? std::fopen(path, "w") : nullptr;
}

void FlushFrameMarks() {
  FrameMarkFile& marks = Marks();
  if (marks.file == nullptr) return;
  std::lock_guard<std::mutex> hold(marks.lock);
  std::fflush(marks.file);
}
