// OpenGL work that must not overlap another thread's drawing.
//
// Every context of the process renders through one software-rasteriser
// screen. Mesa's llvmpipe (up to release 24) answers a texture upload or a
// read-back by asking every context of that screen whether a scene in flight
// uses the resource, and walks those scenes' reference lists without their
// lock while their owners reset them: a context that uploads or reads back
// while another context draws can read freed memory and crash. So such calls
// (making, uploading, reading back or deleting a texture, a renderbuffer or a
// buffer's contents) wait until no other thread is drawing, and drawing
// waits while one of them runs. The platform's own WGL and Direct3D code
// does this itself; code that calls those OpenGL functions directly opens a
// GLResourceScope around them.
#pragma once

#include "wintypes.h"

// Waits until no other thread draws and keeps them from drawing; a thread
// that was drawing first finishes its own scene. Nested calls on one thread
// count.
VESK_PLATFORM_API void VeskBeginGLResourceWork();
VESK_PLATFORM_API void VeskEndGLResourceWork();
// The threads waiting at this gate now, to draw or for resource work (for
// the tests, which wait for a thread to be held before they let it go).
VESK_PLATFORM_API int VeskGLResourceWaiters();

class GLResourceScope {
 public:
  GLResourceScope() { VeskBeginGLResourceWork(); }
  ~GLResourceScope() { VeskEndGLResourceWork(); }
  GLResourceScope(const GLResourceScope&) = delete;
  GLResourceScope& operator=(const GLResourceScope&) = delete;
};
