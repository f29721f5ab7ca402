// The gate between drawing and resource work on the one llvmpipe screen
// (vesk_gl_resources.h). Many threads draw at once; resource work takes the
// gate alone. A thread that asks for resource work stops others from
// starting to draw, so it waits at most for the scenes in flight.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "gl_backend.h"
#include "vesk_gl_resources.h"

namespace vesk::gl {
namespace {

class Gate {
 public:
  void Draw() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++held_;
    changed_.wait(lock, [&] { return !working_ && waiting_ == 0; });
    --held_;
    ++drawing_;
  }

  int Held() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_ + waiting_;
  }

  void StopDrawing() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --drawing_;
    }
    changed_.notify_all();
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    // A thread that keeps a context drawing and never ends its scene would
    // hold everyone else here for good; past a bound no real scene reaches,
    // the work goes ahead unguarded, as it would without the gate.
    const bool free = changed_.wait_for(lock, std::chrono::seconds(60), [&] { return !working_ && drawing_ == 0; });
    --waiting_;
    if (!free) {
      std::fprintf(stderr, "vesk: an OpenGL drawing thread did not end its scene; resource work goes ahead\n");
      ++held_;
      changed_.wait(lock, [&] { return !working_; });
      --held_;
    }
    working_ = true;
  }

  void EndWork() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      working_ = false;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int drawing_ = 0;   // threads between their first drawing call and the end of their scene
  int waiting_ = 0;   // threads waiting for resource work
  int held_ = 0;      // threads waiting to draw
  bool working_ = false;
};

Gate& TheGate() {
  static Gate* gate = new Gate;  // used up to the process's end
  return *gate;
}

thread_local bool tDrawing = false;
thread_local int tWorkDepth = 0;
// Whether the thread draws again after its resource work: it was drawing
// before it, or drew during it.
thread_local bool tResume = false;

}  // namespace

void BeginWork(bool endsDrawing) {
  if (tWorkDepth++ > 0) return;
  const bool wasDrawing = tDrawing;
  EndDrawing();
  tResume = wasDrawing && !endsDrawing;
  TheGate().Work();
}

void EndWork() {
  if (tWorkDepth <= 0 || --tWorkDepth > 0) return;
  TheGate().EndWork();
  if (tResume) {
    tResume = false;
    NoteDrawing();
  }
}

void NoteDrawing() {
  if (tWorkDepth > 0) {
    tResume = true;
    return;
  }
  if (tDrawing) return;
  TheGate().Draw();
  tDrawing = true;
}

void EndDrawing() {
  if (!tDrawing) return;
  FinishRendering();
  tDrawing = false;
  TheGate().StopDrawing();
}

bool IsDrawing() { return tDrawing; }

int TheGateWaiters() { return TheGate().Held(); }

ResourceScope::ResourceScope(bool endsDrawing) { BeginWork(endsDrawing); }

ResourceScope::~ResourceScope() { EndWork(); }

}  // namespace vesk::gl

void VeskBeginGLResourceWork() { vesk::gl::BeginWork(false); }

void VeskEndGLResourceWork() { vesk::gl::EndWork(); }

int VeskGLResourceWaiters() { return vesk::gl::TheGateWaiters(); }
