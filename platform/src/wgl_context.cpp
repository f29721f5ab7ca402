// WGL over the EGL backend: each rendering context is an EGL context of its
// own, and each DIB section it draws into gets a framebuffer object of the
// bitmap's size. The bitmap's pixels go into the framebuffer when the
// context is made current and come back when the scene is finished.
#include "windows.h"  // first: the GL headers leave Windows' macros alone

#include <EGL/egl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "gl_backend.h"
#include "wgl_drawing.h"

namespace {

// ---------------------------------------------------------------------------
// Pixel formats
// ---------------------------------------------------------------------------
constexpr DWORD kBitmapFlags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL |
                               PFD_GENERIC_FORMAT;

struct FormatEntry {
  BYTE colourBits;
  BYTE depthBits;
  BYTE stencilBits;
};
const FormatEntry kFormats[] = {{24, 16, 0}, {24, 24, 8}, {32, 16, 0}, {32, 24, 8}};
constexpr int kFormatCount = int(sizeof(kFormats) / sizeof(kFormats[0]));

PIXELFORMATDESCRIPTOR Describe(int index) {
  const FormatEntry& f = kFormats[index - 1];
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = kBitmapFlags;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = f.colourBits;
  pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = 8;
  pfd.cRedShift = 16, pfd.cGreenShift = 8, pfd.cBlueShift = 0;
  pfd.cDepthBits = f.depthBits;
  pfd.cStencilBits = f.stencilBits;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// The pixel formats set on DCs. Scene DCs come and go with every frame, so
// only the most recent ones are remembered.
class PixelFormats {
 public:
  void Set(HDC hdc, int format) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.remove_if([hdc](const auto& e) { return e.first == hdc; });
    entries_.emplace_front(hdc, format);
    if (entries_.size() > 64) entries_.pop_back();
  }
  int Get(HDC hdc) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& e : entries_)
      if (e.first == hdc) return e.second;
    return 0;
  }

 private:
  std::mutex mutex_;
  std::list<std::pair<HDC, int>> entries_;
};

PixelFormats& Formats() {
  static PixelFormats formats;
  return formats;
}

// ---------------------------------------------------------------------------
// Contexts and their bitmap targets
// ---------------------------------------------------------------------------
struct DibView {
  uint8_t* bits = nullptr;
  int width = 0, height = 0, bitCount = 0;
  bool operator==(const DibView& o) const {
    return bits == o.bits && width == o.width && height == o.height && bitCount == o.bitCount;
  }
};

// The DIB section selected into a DC, through GDI's own calls.
bool DibOfDc(HDC hdc, DibView* view) {
  HGDIOBJ bitmap = hdc ? GetCurrentObject(hdc, OBJ_BITMAP) : nullptr;
  DIBSECTION section;
  if (!bitmap || GetObject(bitmap, sizeof(section), &section) != int(sizeof(section))) return false;
  view->bits = static_cast<uint8_t*>(section.dsBm.bmBits);
  view->width = section.dsBm.bmWidth;
  view->height = std::abs(section.dsBm.bmHeight);
  view->bitCount = section.dsBm.bmBitsPixel;
  return view->bits && view->width > 0 && view->height > 0 && (view->bitCount == 24 || view->bitCount == 32);
}

// A bitmap's framebuffer. Its storage depends only on the size and the depth
// format, so it serves any bitmap of that size the context is made current
// on.
struct Target {
  DibView dib;
  GLenum depthFormat = 0;
  GLuint framebuffer = 0, colour = 0, depth = 0;
  // The bitmap's bytes when the colour storage and a bitmap were last made
  // alike (a load or a read-back), while nothing has drawn since; `held`
  // is cleared by any drawing.
  std::vector<uint8_t> heldBytes;
  bool held = false;
  bool Fits(const DibView& d, GLenum format) const {
    return dib.width == d.width && dib.height == d.height && depthFormat == format;
  }
};

struct RenderingContext {
  vesk::gl::Context context = nullptr;
  int pixelFormat = 0;
  bool everCurrent = false;
  std::thread::id owner;  // the thread it is current on, or none
  HDC dc = nullptr;
  Target* target = nullptr;
  std::vector<Target> targets;
  // Whether the framebuffer may differ from what was last copied into the
  // bitmap: set when made current and by every drawing call, cleared by the
  // copy, so a scene finished with glFinish is not read again at release.
  bool drawn = false;
};

std::mutex gContextsMutex;
std::set<RenderingContext*> gContexts;

thread_local RenderingContext* tCurrent = nullptr;
thread_local HDC tCurrentDC = nullptr;

bool IsContext(RenderingContext* rc) {
  std::lock_guard<std::mutex> lock(gContextsMutex);
  return gContexts.count(rc) != 0;
}

// The framebuffer's colour is kept in the DIB's own byte order (blue, green,
// red, alpha), which Mesa copies in and out without converting. A 24-bit
// DIB's rows go through a 32-bit copy made here, with alpha at its
// maximum as OpenGL gives it for colours without alpha.
size_t DibStride(const DibView& dib) { return (size_t(dib.width) * dib.bitCount / 8 + 3) & ~size_t(3); }

std::vector<uint8_t>& ColourScratch(const DibView& dib) {
  thread_local std::vector<uint8_t> scratch;
  scratch.resize(size_t(dib.width) * dib.height * 4);
  return scratch;
}

const uint8_t* PixelsToLoad(const DibView& dib) {
  if (dib.bitCount == 32) return dib.bits;
  std::vector<uint8_t>& scratch = ColourScratch(dib);
  const size_t stride = DibStride(dib);
  uint8_t* out = scratch.data();
  for (int y = 0; y < dib.height; ++y) {
    const uint8_t* in = dib.bits + stride * size_t(y);
    // Whole words but for a row's last pixel, whose fourth byte may lie past
    // the bitmap.
    for (int x = 0; x + 1 < dib.width; ++x, in += 3, out += 4) {
      uint32_t pixel;
      std::memcpy(&pixel, in, 4);
      pixel |= 0xFF000000u;  // little-endian: the fourth byte is alpha
      std::memcpy(out, &pixel, 4);
    }
    out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0xFF;
    out += 4;
  }
  return scratch.data();
}

// Where the framebuffer is read to: the DIB itself, or for a 24-bit one the
// copy that StorePixels packs into it.
uint8_t* PixelsToStore(const DibView& dib) { return dib.bitCount == 32 ? dib.bits : ColourScratch(dib).data(); }

void StorePixels(const DibView& dib, const uint8_t* read) {
  if (read == dib.bits) return;
  const size_t stride = DibStride(dib);
  for (int y = 0; y < dib.height; ++y) {
    uint8_t* out = dib.bits + stride * size_t(y);
    // A whole word per pixel, its fourth byte overwritten by the next one;
    // the row's last pixel byte by byte, to leave the row's padding alone.
    for (int x = 0; x + 1 < dib.width; ++x, read += 4, out += 3) std::memcpy(out, read, 4);
    out[0] = read[0], out[1] = read[1], out[2] = read[2];
    read += 4;
  }
}

void DeleteStorage(const Target& t) {
  glDeleteFramebuffers(1, &t.framebuffer);
  glDeleteTextures(1, &t.colour);
  glDeleteRenderbuffers(1, &t.depth);
}

GLenum DepthFormatOf(int pixelFormat) {
  return kFormats[pixelFormat - 1].stencilBits ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16;
}

// The context's storage for a bitmap of this size, if it has made it.
Target* KeptTarget(RenderingContext* rc, const DibView& dib) {
  const GLenum depthFormat = DepthFormatOf(rc->pixelFormat);
  for (Target& t : rc->targets)
    if (t.Fits(dib, depthFormat)) return &t;
  return nullptr;
}

// The bitmap's colour is loaded at wglMakeCurrent unless the storage holds
// it already, so storage made for an earlier bitmap of the same size serves
// as it is. Its depth and stencil hold what the last scene left, which
// OpenGL leaves undefined for a new context's framebuffer as well.
Target* TargetFor(RenderingContext* rc, const DibView& dib) {
  const GLenum depthFormat = DepthFormatOf(rc->pixelFormat);
  if (Target* kept = KeptTarget(rc, dib)) {
    kept->dib = dib;
    return kept;
  }
  // A bitmap of another size replaces the old one's storage.
  for (Target& t : rc->targets) DeleteStorage(t);
  rc->targets.clear();
  Target t;
  t.dib = dib;
  t.depthFormat = depthFormat;
  glGenTextures(1, &t.colour);
  glBindTexture(GL_TEXTURE_2D, t.colour);
  // Unsized, so that Mesa keeps the texture in the order of the pixels given.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, dib.width, dib.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, dib.width, dib.height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                            depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_RENDERBUFFER, t.depth);
  rc->targets.push_back(t);
  return &rc->targets.back();
}

size_t DibBytes(const DibView& dib) { return DibStride(dib) * size_t(dib.height); }

// The colour storage now holds the bitmap's pixels.
void NoteBitmapHeld(Target& t) {
  t.heldBytes.assign(t.dib.bits, t.dib.bits + DibBytes(t.dib));
  t.held = true;
}

// Whether the colour storage holds the pixels of `dib`: its bytes are
// those the storage was last made alike with, and nothing has drawn since.
// A 24-bit bitmap's storage may then hold another alpha than the load's
// opaque one, which only a blend by the destination's alpha would see.
bool HoldsBitmap(const Target& t, const DibView& dib) {
  return t.held && t.heldBytes.size() == DibBytes(dib) && dib.bitCount == t.dib.bitCount &&
         std::memcmp(t.heldBytes.data(), dib.bits, t.heldBytes.size()) == 0;
}

// OpenGL draws over what the bitmap already shows, as Windows' generic
// implementation draws in the bitmap's memory itself.
void LoadBitmap(const Target& t) {
  GLint texture = 0, alignment = 0, rowLength = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  glBindTexture(GL_TEXTURE_2D, t.colour);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // DIB rows are padded to 4 bytes
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.dib.width, t.dib.height, GL_BGRA, GL_UNSIGNED_BYTE,
                  PixelsToLoad(t.dib));
  glBindTexture(GL_TEXTURE_2D, GLuint(texture));
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
}

// The framebuffer's pixels into `read`. The scene ends here: the read-back
// waits for the other threads' scenes.
void ReadBack(const Target& t, uint8_t* read) {
  vesk::gl::ResourceScope scope(/*endsDrawing=*/true);
  GLint readFramebuffer = 0, alignment = 0, rowLength = 0, readBuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, t.dib.width, t.dib.height, GL_BGRA, GL_UNSIGNED_BYTE, read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
  glReadBuffer(GLenum(readBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
}

// Copies the scene into the bitmap, provided the DC still holds the same
// bitmap (a bitmap deleted meanwhile must not be written) and something may
// have been drawn since the last copy.
void StoreBitmap(RenderingContext* rc) {
  if (!rc->target || !rc->drawn) return;
  vesk::gl::FinishRendering();
  DibView now;
  if (!DibOfDc(rc->dc, &now) || !(now == rc->target->dib)) return;
  Target& t = *rc->target;
  uint8_t* read = PixelsToStore(t.dib);
  ReadBack(t, read);
  // The pixels go into the bitmap after the gate is open again: the others
  // draw while this thread packs them.
  StorePixels(t.dib, read);
  rc->drawn = false;
  NoteBitmapHeld(t);
}

// Another thread may claim the context once its owner is cleared, so that
// happens only after EGL has let go of it on this thread.
void Release(RenderingContext* rc) {
  std::lock_guard<std::mutex> lock(gContextsMutex);
  rc->owner = std::thread::id();
}

// The scene goes to the bitmap; the context stays current in EGL.
void Detach(RenderingContext* rc) {
  StoreBitmap(rc);
  vesk::gl::EndDrawing();
  rc->dc = nullptr;
  rc->target = nullptr;
}

// Leaves the thread with no context.
void DropCurrent() {
  RenderingContext* was = tCurrent;
  if (was) Detach(was);
  tCurrent = nullptr, tCurrentDC = nullptr;
  vesk::gl::MakeCurrent(nullptr);
  if (was) Release(was);
}

// Checks and takes the context for this thread in one step: FALSE with the
// error set when it is no context or current on another thread.
bool Claim(RenderingContext* rc) {
  std::lock_guard<std::mutex> lock(gContextsMutex);
  if (!gContexts.count(rc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (rc->owner != std::thread::id() && rc->owner != std::this_thread::get_id()) {
    SetLastError(ERROR_BUSY);
    return false;
  }
  rc->owner = std::this_thread::get_id();
  return true;
}

RenderingContext* FromHandle(HGLRC handle) { return reinterpret_cast<RenderingContext*>(handle); }

// ---------------------------------------------------------------------------
// Spare contexts
// ---------------------------------------------------------------------------
// Programs make a context for a scene and delete it afterwards. A new Mesa
// context costs little, but the first draw in it compiles the fixed-function
// shaders of its state again, tens of milliseconds a frame. So a deleted
// context is put back to OpenGL's initial state and kept for the next
// wglCreateContext, with what it has compiled.
//
// The initial state is kept on the context's own attribute stacks, pushed
// when it is first made: popping them restores every attribute group. The
// cost is one level of each stack, so a context starts at a stack depth of
// one. Matrices, bindings and objects lie outside the stacks and are reset or
// deleted one by one. Its framebuffers are deleted too: kept for the next
// context, Mesa's llvmpipe gave a frame of the motion preview new memory
// for them at every scene (twice the frame's time), where new ones cost
// little once their pictures go in and out without conversion.
constexpr size_t kSpareContexts = 4;
// The most object names a reset searches; a context that has handed out more
// is destroyed instead of kept.
constexpr GLuint kMaxSearchedName = 4096;
std::mutex gSparesMutex;
std::vector<vesk::gl::Context> gSpares;

// Deletes the objects of one kind a program left behind; false when there
// are too many names to search, and the context is better destroyed. Names
// come from 1 upwards, but llvmpipe goes on handing out higher ones after
// objects are deleted, so a run of unused names proves nothing below the name
// a fresh object gets: the search runs at least up to that one.
template <typename Generate, typename IsName, typename Delete>
bool DeleteLeftovers(Generate generate, IsName isName, Delete remove) {
  const GLuint fresh = generate();
  if (fresh != 0) remove(fresh);
  if (fresh > kMaxSearchedName) return false;
  for (GLuint name = 1, misses = 0; name < fresh || (misses < 64 && name < kMaxSearchedName); ++name) {
    if (!isName(name)) {
      ++misses;
      continue;
    }
    misses = 0;
    remove(name);
  }
  return true;
}

void ResetMatrices() {
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_COORDS, &units);
  struct Stack {
    GLenum mode, depth;
  };
  const Stack stacks[] = {{GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH}, {GL_PROJECTION, GL_PROJECTION_STACK_DEPTH}};
  for (const Stack& st : stacks) {
    glMatrixMode(st.mode);
    GLint depth = 1;
    for (glGetIntegerv(st.depth, &depth); depth > 1; --depth) glPopMatrix();
    glLoadIdentity();
  }
  glMatrixMode(GL_TEXTURE);
  for (GLint unit = 0; unit < std::min(units, 8); ++unit) {
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    GLint depth = 1;
    for (glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth); depth > 1; --depth) glPopMatrix();
    glLoadIdentity();
  }
}

// Puts a current context back to the state a new one has; false when that
// cannot be done (it is then destroyed).
bool ResetState() {
  GLint attribDepth = 0, clientDepth = 0;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &clientDepth);
  if (attribDepth < 1 || clientDepth < 1) return false;
  glRenderMode(GL_RENDER);
  ResetMatrices();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glUseProgram(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  const bool bSearched =
      DeleteLeftovers([] { GLuint n = 0; glGenTextures(1, &n); return n; }, [](GLuint n) { return glIsTexture(n); },
                      [](GLuint n) { glDeleteTextures(1, &n); }) &&
      DeleteLeftovers([] { return glGenLists(1); }, [](GLuint n) { return glIsList(n); },
                      [](GLuint n) { glDeleteLists(n, 1); }) &&
      DeleteLeftovers([] { GLuint n = 0; glGenBuffers(1, &n); return n; }, [](GLuint n) { return glIsBuffer(n); },
                      [](GLuint n) { glDeleteBuffers(1, &n); });
  for (; attribDepth > 0; --attribDepth) glPopAttrib();
  for (; clientDepth > 0; --clientDepth) glPopClientAttrib();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  while (glGetError() != GL_NO_ERROR) {
  }
  return bSearched;
}

// A context with OpenGL's initial state: a spare one, or a new one whose
// initial state goes on its attribute stacks.
vesk::gl::Context TakeContext() {
  {
    std::lock_guard<std::mutex> lock(gSparesMutex);
    if (!gSpares.empty()) {
      vesk::gl::Context context = gSpares.back();
      gSpares.pop_back();
      return context;
    }
  }
  vesk::gl::Context context = vesk::gl::CreateContext();
  if (!context) return nullptr;
  vesk::gl::ScopedContext scope(context);
  if (!scope.ok()) {
    vesk::gl::DestroyContext(context);
    return nullptr;
  }
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  return context;
}

bool SpareRoom() {
  std::lock_guard<std::mutex> lock(gSparesMutex);
  return gSpares.size() < kSpareContexts;
}

// A deleted context's framebuffers go, and the context waits for the next
// wglCreateContext, or is destroyed when enough wait already. It is reset
// current on this thread, and joins the spares only after this thread has
// let go of it: EGL refuses a context still current on another thread, so a
// spare taken earlier would fail the taker's wglMakeCurrent.
void GiveBack(RenderingContext* rc) {
  bool reset = false;
  {
    vesk::gl::ScopedContext scope(rc->context);
    vesk::gl::ResourceScope work;
    if (scope.ok()) {
      for (const Target& t : rc->targets) DeleteStorage(t);
      reset = SpareRoom() && ResetState();
    }
  }
  if (reset) {
    std::lock_guard<std::mutex> lock(gSparesMutex);
    if (gSpares.size() < kSpareContexts) {
      gSpares.push_back(rc->context);
      return;
    }
  }
  vesk::gl::DestroyContext(rc->context);  // frees its framebuffers too
}

}  // namespace

int ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* want) {
  if (!want) return 0;
  const DWORD required = want->dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI |
                                          PFD_SUPPORT_OPENGL);
  if ((required & kBitmapFlags) != required || want->iPixelType != PFD_TYPE_RGBA) return 0;
  if ((want->dwFlags & PFD_DOUBLEBUFFER) && !(want->dwFlags & PFD_DOUBLEBUFFER_DONTCARE)) return 0;
  // The closest colour depth, then the smallest depth buffer that is deep
  // enough (or the deepest there is), then stencil bits when asked for.
  int best = 0;
  long bestScore = 0;
  for (int i = 1; i <= kFormatCount; ++i) {
    const FormatEntry& f = kFormats[i - 1];
    long score = 1000000 - 10000L * std::abs(int(f.colourBits) - int(want->cColorBits ? want->cColorBits : 32));
    if (!(want->dwFlags & PFD_DEPTH_DONTCARE))
      score -= f.depthBits >= want->cDepthBits ? 100L * (f.depthBits - want->cDepthBits) : 5000L;
    if (f.stencilBits < want->cStencilBits) score -= 50000;
    if (best == 0 || score > bestScore) best = i, bestScore = score;
  }
  return best;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
  if (!hdc || format < 1 || format > kFormatCount) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return FALSE;
  }
  Formats().Set(hdc, format);
  return TRUE;
}

int GetPixelFormat(HDC hdc) { return Formats().Get(hdc); }

int DescribePixelFormat(HDC, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR descriptor) {
  if (descriptor) {
    if (format < 1 || format > kFormatCount || bytes < sizeof(PIXELFORMATDESCRIPTOR)) {
      SetLastError(ERROR_INVALID_PIXEL_FORMAT);
      return 0;
    }
    *descriptor = Describe(format);
  }
  return kFormatCount;
}

HGLRC wglCreateContext(HDC hdc) {
  const int format = GetPixelFormat(hdc);
  if (format == 0) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  vesk::gl::Context context = TakeContext();
  if (!context) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  auto* rc = new RenderingContext;
  rc->context = context;
  rc->pixelFormat = format;
  std::lock_guard<std::mutex> lock(gContextsMutex);
  gContexts.insert(rc);
  return reinterpret_cast<HGLRC>(rc);
}

BOOL wglMakeCurrent(HDC hdc, HGLRC handle) {
  RenderingContext* rc = FromHandle(handle);
  if (!rc) {
    DropCurrent();
    return TRUE;
  }
  DibView dib;
  if (!DibOfDc(hdc, &dib)) {
    SetLastError(IsContext(rc) ? ERROR_INVALID_PIXEL_FORMAT : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (rc != tCurrent && !Claim(rc)) return FALSE;
  RenderingContext* was = tCurrent;
  if (was) Detach(was);
  tCurrent = nullptr, tCurrentDC = nullptr;
  if (!vesk::gl::MakeCurrent(rc->context)) {
    if (was && was != rc) Release(was);
    Release(rc);
    return FALSE;
  }
  if (was && was != rc) Release(was);
  Target* kept = KeptTarget(rc, dib);
  if (kept != nullptr && HoldsBitmap(*kept, dib)) {
    // The storage already holds what the bitmap shows (the context's last
    // scene on it, read back, and nothing written since): no upload, so
    // the scene starts without waiting for the other threads' scenes.
    kept->dib = dib;
    rc->target = kept;
    rc->dc = hdc;
    glBindFramebuffer(GL_FRAMEBUFFER, kept->framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  } else {
    vesk::gl::ResourceScope scope;
    rc->target = TargetFor(rc, dib);
    rc->dc = hdc;
    glBindFramebuffer(GL_FRAMEBUFFER, rc->target->framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    LoadBitmap(*rc->target);
  }
  rc->target->held = false;
  // The program's drawing need not pass through the platform's drawing
  // calls, so a context current on a bitmap counts as drawing from here.
  vesk::gl::NoteDrawing();
  rc->drawn = true;
  if (!rc->everCurrent) {
    // As on Windows, the viewport starts as the whole drawing surface.
    glViewport(0, 0, dib.width, dib.height);
    glScissor(0, 0, dib.width, dib.height);
    rc->everCurrent = true;
  }
  tCurrent = rc, tCurrentDC = hdc;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC handle) {
  RenderingContext* rc = FromHandle(handle);
  if (!rc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (tCurrent == rc) DropCurrent();
  {
    // Taken out of the set under the lock, so no other thread can claim it
    // from here on; one current elsewhere stays.
    std::lock_guard<std::mutex> lock(gContextsMutex);
    if (!gContexts.count(rc)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (rc->owner != std::thread::id()) {
      SetLastError(ERROR_BUSY);
      return FALSE;
    }
    gContexts.erase(rc);
  }
  GiveBack(rc);
  delete rc;
  return TRUE;
}

HGLRC wglGetCurrentContext() { return reinterpret_cast<HGLRC>(tCurrent); }

HDC wglGetCurrentDC() { return tCurrentDC; }

BOOL wglShareLists(HGLRC, HGLRC) { return FALSE; }

BOOL SwapBuffers(HDC hdc) {
  if (tCurrent && tCurrentDC == hdc) StoreBitmap(tCurrent);
  return TRUE;
}

// The scene is finished: its pixels go to the bitmap, as they would be in
// the bitmap's memory on Windows.
extern "C" VESK_PLATFORM_API void glFinish() {
  if (tCurrent)
    StoreBitmap(tCurrent);
  else
    vesk::gl::FinishRendering();
  vesk::gl::EndDrawing();
}

extern "C" VESK_PLATFORM_API void glFlush() { glFinish(); }

void vesk::wgl::NoteDrawing() {
  if (!tCurrent) return;
  tCurrent->drawn = true;
  if (tCurrent->target) tCurrent->target->held = false;
  vesk::gl::NoteDrawing();
}

FARPROC wglGetProcAddress(LPCSTR name) {
  if (!name) return nullptr;
  if (FARPROC drawing = vesk::wgl::DrawingProc(name)) return drawing;
  if (std::strcmp(name, "glFinish") == 0) return reinterpret_cast<FARPROC>(&glFinish);
  if (std::strcmp(name, "glFlush") == 0) return reinterpret_cast<FARPROC>(&glFlush);
  return reinterpret_cast<FARPROC>(eglGetProcAddress(name));
}
