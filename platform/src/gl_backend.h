// The OpenGL backend shared by WGL and Direct3D: one EGL display on Mesa's
// surfaceless platform, compatibility-profile contexts that render only into
// framebuffer objects, and what the renderer can do.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

namespace vesk::gl {

using Context = void*;  // an EGLContext

struct Capabilities {
  std::string renderer;          // GL_RENDERER, the adapter's name
  std::string vendor;
  bool clipControl = false;      // depth 0..1 clip space without a matrix fix-up
  std::vector<int> sampleCounts; // multisample counts of colour and depth targets, ascending
  bool depth32 = false;          // 32-bit depth renderbuffers
  int maxTextureSize = 0;
};

// False when no EGL display or no compatibility context with framebuffer
// objects can be had; then neither WGL nor Direct3D offer anything.
bool Available();
const Capabilities& Caps();

// A fresh context with OpenGL's initial state; nullptr on failure.
Context CreateContext();
void DestroyContext(Context context);
// The calling thread's current context (nullptr when none).
Context CurrentContext();
// Makes the context current on the calling thread (nullptr: none) as the
// one the program's own OpenGL calls go to (WGL's current context).
bool MakeCurrent(Context context);

// Makes a context current for the guard's lifetime, so that Direct3D work
// never disturbs a WGL context the program has made current. Every switch
// flushes Mesa and wakes its threads, so a guard opened with `keep` inside a
// scene leaves its context current after it, as long as the program has no
// context of its own current on the thread: the scene's next draw then finds
// it in place. Otherwise the context the thread had before (none included)
// comes back.
class ScopedContext {
 public:
  explicit ScopedContext(Context context, bool keep = false);
  ~ScopedContext();
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;
  bool ok() const { return ok_; }

 private:
  Context previous_;
  bool switched_;
  bool ok_;
  bool keep_;
};

// Lets go of a context a kept guard left current (at the end of a scene), so
// that nothing outside a scene runs into it; no switch otherwise.
void ReleaseKept(Context context);

// glFinish itself: the platform offers its own glFinish, which also copies a
// WGL scene into its bitmap.
void FinishRendering();

// The contexts of the one software-rasteriser screen are not independent
// (vesk_gl_resources.h): a thread draws while no other thread makes, uploads,
// reads back or deletes a resource, and such work waits until no other
// thread draws. A thread counts as drawing from NoteDrawing (a scene begun,
// a draw or a clear) until EndDrawing or a ResourceScope, each of which
// finishes its scene first. Threads waiting here hold neither, so the wait
// ends when the drawing threads reach the end of their scenes.
void NoteDrawing();
void EndDrawing();

// Resource work from Begin to End; nested calls on one thread count.
// `endsDrawing`: the thread does not draw again after it (a read-back at the
// end of its scene), so it does not wait to draw again.
void BeginWork(bool endsDrawing);
void EndWork();

class ResourceScope {
 public:
  explicit ResourceScope(bool endsDrawing = false);
  ~ResourceScope();
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;
};

// Whether the calling thread counts as drawing.
bool IsDrawing();
// The threads waiting at the gate.
int TheGateWaiters();

}  // namespace vesk::gl
