#include "FrameMarks.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "RenderWorkers.h"

namespace {

struct FrameMarkFile {
  // Tested without the lock by every note; written under it.
  std::atomic<std::FILE*> file{nullptr};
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
  if (marks.file.load(std::memory_order_relaxed) == nullptr) return;
  // The time is taken under the lock, so the file's lines run in time order
  // whichever worker writes first.
  std::lock_guard<std::mutex> hold(marks.lock);
  std::FILE* file = marks.file.load(std::memory_order_relaxed);
  if (file == nullptr) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  std::fprintf(file, "mark %lld %s %d\n", ns, step, GetRenderWorkerSlot());
}

void OpenFrameMarks(const char* path) {
  FrameMarkFile& marks = Marks();
  std::lock_guard<std::mutex> hold(marks.lock);
  if (std::FILE* was = marks.file.load(std::memory_order_relaxed)) std::fclose(was);
  marks.file.store(path != nullptr ? std::fopen(path, "w") : nullptr, std::memory_order_relaxed);
}

void FlushFrameMarks() {
  FrameMarkFile& marks = Marks();
  std::lock_guard<std::mutex> hold(marks.lock);
  if (std::FILE* file = marks.file.load(std::memory_order_relaxed)) std::fflush(file);
}
