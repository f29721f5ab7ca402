// EGL on Mesa's surfaceless platform: no window system is needed, so the
// same code renders on a desktop, under the offscreen Qt platform and in CI.
#include "gl_backend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <mutex>

namespace vesk::gl {
namespace {

// One display is set up on first use and probed through a temporary context, and the contexts made
// later belong to it. Two things are kept per thread: the context EGL has current, and
// tProgramContext, which records what MakeCurrent set. ScopedContext and ReleaseKept switch
// contexts without writing that record, but read it to decide whether a context may stay current.
// If set-up fails, Available is false and CreateContext returns nullptr.
struct Backend {
  EGLDisplay display = EGL_NO_DISPLAY;
  bool available = false;
  Capabilities caps;
  void (*realFinish)() = nullptr;
};

EGLContext CreateContextOn(EGLDisplay display) {
  // Without a version Mesa gives its highest compatibility-profile context,
  // which keeps the fixed-function pipeline of OpenGL 1.1.
  const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               EGL_NONE};
  return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

// Needs a current context. The number of counts is asked first, to size the list for the second
// query. Reported counts of 8, 4, 4, 32 and 2 with a maximum of 32 give 2, 4, 8: the 32 is over
// the limit of 16.
std::vector<int> QuerySampleCounts() {
  GLint count = 0;
  glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_NUM_SAMPLE_COUNTS, 1, &count);
  std::vector<GLint> samples(std::max(count, 0));
  if (count > 0) glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, count, samples.data());
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  std::vector<int> out;
  for (GLint s : samples)
    if (s > 1 && s <= maxSamples && s <= 16) out.push_back(s);
  std::sort(out.begin(), out.end());
  // std::unique drops equal neighbours, so it relies on the sort before it.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Answers by trial: a 4x4 framebuffer is built with the depth format and must be complete. An
// error still pending from an earlier call also gives false.
bool DepthFormatRenders(GLenum internalFormat) {
  GLuint fbo = 0, color = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, 4, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  // Reading the error also clears it, so a depth format that is refused here does not fail the
  // error check at the end of Probe.
  const bool complete = glGetError() == GL_NO_ERROR &&
                        glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &depth);
  glDeleteRenderbuffers(1, &color);
  glDeleteFramebuffers(1, &fbo);
  return complete;
}

// Compares whole names, so a longer extension name that merely contains this one does not match.
bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
    if (ext && std::string(ext) == name) return true;
  }
  return false;
}

// Reads what the renderer offers through a short-lived context.
bool Probe(Backend& b) {
  EGLContext context = CreateContextOn(b.display);
  if (context == EGL_NO_CONTEXT) return false;
  // Remembered so that the probe can give the thread its own context back before the temporary one
  // is destroyed.
  EGLContext previous = eglGetCurrentContext();
  if (!eglMakeCurrent(b.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(b.display, context);
    return false;
  }
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  b.caps.renderer = renderer ? renderer : "OpenGL";
  b.caps.vendor = vendor ? vendor : "";
  // Clip control is core from OpenGL 4.5: 4.5 passes by its version, 4.4 needs the extension.
  b.caps.clipControl = major > 4 || (major == 4 && minor >= 5) || HasExtension("GL_ARB_clip_control");
  b.caps.sampleCounts = QuerySampleCounts();
  b.caps.depth32 = DepthFormatRenders(GL_DEPTH_COMPONENT32);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &b.caps.maxTextureSize);
  // Framebuffer objects are core from OpenGL 3.0. An error left over from the queries above also
  // turns the backend down.
  const bool ok = major >= 3 && glGetError() == GL_NO_ERROR;
  eglMakeCurrent(b.display, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
  eglDestroyContext(b.display, context);
  return ok;
}

// EGL keeps the rendering API per thread (OpenGL ES until told otherwise):
// every thread that makes, switches or asks for contexts binds OpenGL first,
// or its contexts and its current one are ES's.
void BindOpenGL() {
  // Set on success alone, so a thread whose binding failed tries again at its next call.
  thread_local bool bound = false;
  if (!bound) bound = eglBindAPI(EGL_OPENGL_API) == EGL_TRUE;
}

Backend& Instance() {
  static Backend backend;
  static std::once_flag once;
  // Threads that arrive during the first call wait for it to end. An early return leaves available
  // false, and set-up is not tried again.
  std::call_once(once, [] {
    backend.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (backend.display == EGL_NO_DISPLAY || !eglInitialize(backend.display, &major, &minor)) return;
    if (!eglBindAPI(EGL_OPENGL_API)) return;
    backend.realFinish = reinterpret_cast<void (*)()>(eglGetProcAddress("glFinish"));
    backend.available = backend.realFinish && Probe(backend);
  });
  // Stands outside the call_once because the binding is per thread: a second thread does not run
  // the block above.
  BindOpenGL();
  return backend;
}

// The context the program made current through WGL on this thread.
thread_local Context tProgramContext = nullptr;

}  // namespace

bool Available() { return Instance().available; }

const Capabilities& Caps() { return Instance().caps; }

Context CreateContext() {
  Backend& b = Instance();
  if (!b.available) return nullptr;
  EGLContext context = CreateContextOn(b.display);
  return context == EGL_NO_CONTEXT ? nullptr : context;
}

void DestroyContext(Context context) {
  if (!context) return;
  Backend& b = Instance();
  // EGL keeps a destroyed context alive while it is current, so it is released on this thread
  // first.
  if (eglGetCurrentContext() == context) eglMakeCurrent(b.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (tProgramContext == context) tProgramContext = nullptr;
  eglDestroyContext(b.display, (EGLContext)context);
}

Context CurrentContext() {
  BindOpenGL();
  return eglGetCurrentContext() == EGL_NO_CONTEXT ? nullptr : eglGetCurrentContext();
}

namespace {

// Leaves tProgramContext alone, so that a guard's switches do not pass for the program's own.
bool Switch(Context context) {
  Backend& b = Instance();
  if (b.display == EGL_NO_DISPLAY) return false;
  return eglMakeCurrent(b.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context ? (EGLContext)context : EGL_NO_CONTEXT);
}

}  // namespace

bool MakeCurrent(Context context) {
  if (!Switch(context)) return false;
  tProgramContext = context;
  return true;
}

ScopedContext::ScopedContext(Context context, bool keep)
    : previous_(CurrentContext()), switched_(false), ok_(true), keep_(keep) {
  // If the context is already current there is no switch, and the destructor has nothing to undo.
  // In a scene with keep, the first guard switches and leaves its context in place, the next ones
  // find it here, and ReleaseKept lets it go.
  if (previous_ != context) {
    ok_ = context && Switch(context);
    switched_ = ok_;
  }
}

ScopedContext::~ScopedContext() {
  if (switched_ && !(keep_ && tProgramContext == nullptr)) Switch(previous_);
}

void ReleaseKept(Context context) {
  if (context && tProgramContext == nullptr && CurrentContext() == context) Switch(nullptr);
}

void FinishRendering() {
  // The pointer is null when set-up failed before looking it up; then there is nothing to finish.
  if (auto finish = Instance().realFinish) finish();
}

}  // namespace vesk::gl
