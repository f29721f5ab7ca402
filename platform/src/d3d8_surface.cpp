// Surfaces: render targets and depth buffers in OpenGL storage, texture
// levels and image surfaces in memory. Locks hand out top-down rows in the
// surface's own format; a render target is read back at the lock and written
// back at the unlock.
#include <cstring>

#include "d3d8_device.h"
#include "d3d8_format.h"

namespace vesk::d3d {

// Gives the format and type pair that glReadPixels and glTexSubImage2D need to move pixels of this
// format without conversion by hand. For a format that is not listed, such as P8 or a depth
// format, it returns false and leaves *t untouched; ReadTarget and WriteTarget then fail before
// any OpenGL call.
bool TransferOf(D3DFORMAT format, PixelTransfer* t) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: *t = {GL_BGRA, GL_UNSIGNED_BYTE}; return true;
    case D3DFMT_R8G8B8: *t = {GL_BGR, GL_UNSIGNED_BYTE}; return true;
    case D3DFMT_R5G6B5: *t = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
    case D3DFMT_X1R5G5B5:
    // With GL_BGRA the _REV types put blue in the lowest bits and alpha in the highest, which is
    // how Direct3D packs these 16-bit pixels.
    case D3DFMT_A1R5G5B5: *t = {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
    case D3DFMT_A4R4G4B4: *t = {GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV}; return true;
    default: return false;
  }
}

// Chooses the storage for renderbuffers and for textures that StoredAsBgra does not claim. The
// default serves the colour formats with alpha, and R8G8B8 lands there too.
GLenum InternalFormatOf(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5: return GL_RGB8;  // destination alpha reads as 1, as Direct3D treats X formats
    case D3DFMT_D16: return GL_DEPTH_COMPONENT16;
    case D3DFMT_D15S1:  // OpenGL has no 15/1 split; more bits of both serve the same use
    case D3DFMT_D24S8: return GL_DEPTH24_STENCIL8;
    case D3DFMT_D24X8: return GL_DEPTH_COMPONENT24;
    case D3DFMT_D32: return GL_DEPTH_COMPONENT32;
    default: return GL_RGBA8;
  }
}

namespace {

// P8 belongs here because Texture::Bind expands its indices through the palette and uploads the
// result as 32-bit GL_BGRA pixels.
bool StoredAsBgra(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_P8;
}

}  // namespace

// Allocates one level of whatever texture is bound to GL_TEXTURE_2D, so the caller binds first and
// checks glGetError afterwards. No pixels are given, so the contents are undefined until something
// is drawn or uploaded.
void MakeColourLevel(D3DFORMAT format, GLint level, GLsizei width, GLsizei height) {
  if (StoredAsBgra(format))
    // Unsized, so that Mesa keeps the texture in the order of the pixels given.
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  else
    glTexImage2D(GL_TEXTURE_2D, level, GLint(InternalFormatOf(format)), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
}

// X8R8G8B8 is stored as GL_RGBA, so its unused byte is real storage that can hold any value.
// Whoever reads it must hide that: LockInternal overwrites it with 0xFF and Texture::Create
// swizzles alpha to one. R5G6B5 and X1R5G5B5 get GL_RGB8 and have no such byte.
bool KeepsUnusedAlpha(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8; }

namespace {

// A lock of an X8R8G8B8 target reads its unused byte as Direct3D does, 0xFF.
void MakeOpaque(uint8_t* rows, UINT pitch, UINT width, UINT height) {
  for (UINT y = 0; y < height; ++y) {
    uint8_t* row = rows + size_t(y) * pitch;
    // In memory a pixel is blue, green, red, unused, so the unused byte is the fourth. Padding
    // past the width is not touched.
    for (UINT x = 0; x < width; ++x) row[4 * x + 3] = 0xFF;
  }
}

// The sign tests come first so that the unsigned casts cannot turn a negative edge into a huge
// one. Right and bottom are exclusive: on a surface 64 wide, right may be 64 but not 65. Empty and
// inverted rectangles are refused.
bool ValidRect(const RECT& r, UINT width, UINT height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && UINT(r.right) <= width &&
         UINT(r.bottom) <= height;
}

// Keeps the framebuffer and texture bindings of the context as they were.
class BindingKeeper {
 public:
  // Only these three bindings are kept. Pixel store settings are not, so each transfer sets the
  // ones it relies on.
  BindingKeeper() {
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
  }
  // Runs OpenGL calls, so the context must still be current here. In AllocateTarget the keeper is
  // declared after the ScopedContext and is therefore destroyed before it.
  ~BindingKeeper() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_);
    glBindTexture(GL_TEXTURE_2D, texture_);
  }

 private:
  GLint read_ = 0, draw_ = 0, texture_ = 0;
};

}  // namespace

Surface::Surface(Device* device, Kind kind, IUnknown* container)
    : device_(device), kind_(kind), container_(container) {
  // A surface inside a texture or swap chain is not counted itself; its container has already
  // registered with the device.
  if (!container_) device_->AddResource();
}

Surface::~Surface() {
  Device* device = device_;
  {
    // This block ends before DropResource below, so the context scope is gone by the time the
    // device may be deleted.
    gl::ResourceScope work;
    gl::ScopedContext scope(device->context());
    device->ForgetSurface(this);
    // ownsTexture_ is set only in AllocateTarget. A level of a render target texture borrows the
    // texture's name, and Texture's destructor deletes that.
    if (ownsTexture_ && glTexture_) glDeleteTextures(1, &glTexture_);
    if (glRenderbuffer_) glDeleteRenderbuffers(1, &glRenderbuffer_);
  }
  if (!container_) device->DropResource();  // may delete the device: last
}

// Makes a colour or depth target with its OpenGL storage. Returns null for an unknown format, a
// zero size or a failed allocation, and leaves the device's resource count as it was in each case.
Surface* Surface::CreateTarget(Device* device, Kind kind, UINT width, UINT height, D3DFORMAT format,
                               D3DMULTISAMPLE_TYPE multiSample, bool lockable, IUnknown* container) {
  const FormatInfo* info = FindFormat(format);
  if (!info || width == 0 || height == 0) return nullptr;
  Surface* s = new Surface(device, kind, container);
  s->desc_ = D3DSURFACE_DESC{format,
                             D3DRTYPE_SURFACE,
                             DWORD(kind == Kind::DepthStencil ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET),
                             D3DPOOL_DEFAULT,
                             width * height * info->bytesPerPixel,
                             multiSample,
                             width,
                             height};
  // Depth buffers and multisampled targets never become lockable, whatever the caller asked for.
  s->lockable_ = lockable && kind == Kind::ColorTarget && multiSample == D3DMULTISAMPLE_NONE;
  if (!s->AllocateTarget(multiSample)) {
    s->container_ = nullptr;  // counted as a resource at construction either way
    // With container_ cleared, the destructor will drop one resource. A contained surface added
    // none when constructed, so one is added here to balance it; a free-standing surface already
    // has its own.
    if (container) device->AddResource();
    delete s;
    return nullptr;
  }
  return s;
}

// Makes one level of a texture without any OpenGL call. The format must be one that FindFormat
// knows, since the result is used unchecked; Texture::Create tests it beforehand.
Surface* Surface::CreateLevel(Device* device, Texture* texture, UINT level, UINT width, UINT height, D3DFORMAT format,
                              DWORD usage, D3DPOOL pool, GLuint renderTexture) {
  const FormatInfo* info = FindFormat(format);
  const bool target = (usage & D3DUSAGE_RENDERTARGET) != 0;
  Surface* s = new Surface(device, target ? Kind::ColorTarget : Kind::TextureLevel, texture);
  s->desc_ = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, pool, width * height * info->bytesPerPixel,
                             D3DMULTISAMPLE_NONE, width, height};
  // A render target level lives only in the texture's OpenGL storage and gets no memory. Other
  // levels live in memory and are copied to OpenGL by Texture::Bind.
  if (target) {
    s->glTexture_ = renderTexture;
    s->glLevel_ = level;
  } else {
    s->pitch_ = PitchOf(format, width);
    s->memory_.assign(size_t(s->pitch_) * height, 0);
    // The OpenGL level was allocated without pixels, so a new level starts dirty and the first
    // Bind uploads at least its zeroes.
    s->dirty_ = true;
  }
  return s;
}

// Image surfaces exist only in memory: no OpenGL object is made, and a lock points straight into
// memory_.
Surface* Surface::CreateImage(Device* device, UINT width, UINT height, D3DFORMAT format) {
  const FormatInfo* info = FindFormat(format);
  if (!info || !(info->uses & kUseImage) || width == 0 || height == 0) return nullptr;
  Surface* s = new Surface(device, Kind::Image, nullptr);
  s->desc_ = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, 0, D3DPOOL_SYSTEMMEM, width * height * info->bytesPerPixel,
                             D3DMULTISAMPLE_NONE, width, height};
  s->lockable_ = true;
  s->pitch_ = PitchOf(format, width);
  s->memory_.assign(size_t(s->pitch_) * height, 0);
  return s;
}

// Returns false if the context cannot be used or OpenGL reports an error. Names generated before
// the error stay in the members, and the destructor deletes them.
bool Surface::AllocateTarget(D3DMULTISAMPLE_TYPE multiSample) {
  gl::ResourceScope work;
  gl::ScopedContext scope(device_->context());
  if (!scope.ok()) return false;
  BindingKeeper keep;
  // Clears errors left by earlier calls, so that the check at the end judges only this allocation.
  while (glGetError() != GL_NO_ERROR) {
  }
  const GLenum internal = InternalFormatOf(desc_.Format);
  // The Direct3D enum values equal the sample counts, so a four-sample type becomes 4.
  samples_ = multiSample == D3DMULTISAMPLE_NONE ? 0 : int(multiSample);
  // A plain colour target is a texture because WriteTarget uploads with glTexSubImage2D. Depth
  // buffers and multisampled targets are renderbuffers; a sample count of 0 gives ordinary
  // storage.
  if (kind_ == Kind::ColorTarget && samples_ == 0) {
    glGenTextures(1, &glTexture_);
    ownsTexture_ = true;
    glBindTexture(GL_TEXTURE_2D, glTexture_);
    MakeColourLevel(desc_.Format, 0, GLsizei(desc_.Width), GLsizei(desc_.Height));
    // OpenGL's default filter expects a full mipmap chain. Limiting the texture to level 0 and
    // using nearest filtering keeps it complete with its single level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    glGenRenderbuffers(1, &glRenderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, glRenderbuffer_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, internal, GLsizei(desc_.Width),
                                     GLsizei(desc_.Height));
  }
  return glGetError() == GL_NO_ERROR;
}

HRESULT Surface::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

// A contained surface shares its container's count, so holding a back buffer or texture level
// keeps the whole swap chain or texture alive.
ULONG Surface::AddRef() { return container_ ? container_->AddRef() : refs_.Add(); }

ULONG Surface::Release() {
  // Releasing the container can delete it and this surface with it, so no member may be used after
  // this call.
  if (container_) return container_->Release();
  const ULONG left = refs_.Drop();
  if (left == 0) delete this;
  return left;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  // The caller receives its own reference and must release it.
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

// The lockable_ rule for colour targets is enforced here alone. LockInternal does not test it, so
// a direct call can also lock a target that was not created lockable.
HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  if (kind_ == Kind::ColorTarget && !lockable_) return D3DERR_INVALIDCALL;
  return LockInternal(lockedRect, rect, flags);
}

// Only one lock may be open at a time, and a failed lock leaves the surface unlocked. Colour
// targets hand out a temporary copy of the rectangle; other surfaces hand out a pointer into their
// own memory.
HRESULT Surface::LockInternal(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  if (!lockedRect || locked_ || kind_ == Kind::DepthStencil || samples_ > 0) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, LONG(desc_.Width), LONG(desc_.Height)};
  const RECT area = rect ? *rect : whole;
  if (!ValidRect(area, desc_.Width, desc_.Height)) return D3DERR_INVALIDCALL;
  const unsigned bpp = FindFormat(desc_.Format)->bytesPerPixel;
  if (kind_ == Kind::ColorTarget) {
    // The pitch covers just the locked rectangle, not the full surface width. UnlockRect computes
    // it again from the same width, so the two must agree.
    const UINT pitch = PitchOf(desc_.Format, UINT(area.right - area.left));
    lockBuffer_.assign(size_t(pitch) * UINT(area.bottom - area.top), 0);
    // With D3DLOCK_DISCARD the buffer stays zeroed and nothing is read back. The unlock still
    // writes the whole rectangle, so pixels the caller skips become zero.
    if (!(flags & D3DLOCK_DISCARD)) {
      gl::ScopedContext scope(device_->context());
      if (!scope.ok() || !ReadTarget(area, lockBuffer_.data(), pitch, desc_.Format)) return D3DERR_INVALIDCALL;
      if (KeepsUnusedAlpha(desc_.Format))
        MakeOpaque(lockBuffer_.data(), pitch, UINT(area.right - area.left), UINT(area.bottom - area.top));
    }
    lockedRect->Pitch = INT(pitch);
    lockedRect->pBits = lockBuffer_.data();
  } else {
    lockedRect->Pitch = INT(pitch_);
    // Moves to the rectangle's first pixel while keeping the full pitch. With 4-byte pixels, a
    // pitch of 256, top 2 and left 3, the offset is 2 * 256 + 3 * 4 = 524.
    lockedRect->pBits = memory_.data() + size_t(area.top) * pitch_ + size_t(area.left) * bpp;
  }
  locked_ = true;
  lockRect_ = area;
  lockFlags_ = flags;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  // Cleared before the write-back, so the lock ends even if writing fails.
  locked_ = false;
  const bool changes = !(lockFlags_ & D3DLOCK_READONLY);
  if (kind_ == Kind::ColorTarget) {
    bool written = true;
    if (changes) {
      gl::ScopedContext scope(device_->context());
      written = scope.ok() && WriteTarget(lockRect_, lockBuffer_.data(),
                                          PitchOf(desc_.Format, UINT(lockRect_.right - lockRect_.left)));
    }
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<uint8_t>().swap(lockBuffer_);
    return written ? D3D_OK : D3DERR_INVALIDCALL;
  }
  // The flag is what makes Texture::Bind upload this level again, so read-only and no-dirty-update
  // locks leave it alone.
  if (changes && !(lockFlags_ & D3DLOCK_NO_DIRTY_UPDATE)) dirty_ = true;
  return D3D_OK;
}

// Copies a rectangle of the target to memory, converted to the given format, top-down unless
// bottomUp is set. The OpenGL context must already be current, and the rectangle must already be
// checked.
bool Surface::ReadTarget(const RECT& rect, uint8_t* destination, UINT pitch, D3DFORMAT format, bool bottomUp) {
  PixelTransfer transfer;
  if (!TransferOf(format, &transfer)) return false;
  gl::ResourceScope work;
  BindingKeeper keep;
  const GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
  GLuint source = device_->SurfaceFramebuffer(this);
  GLuint resolveFbo = 0, resolveBuffer = 0;
  if (samples_ > 0) {
    // A multisampled target is resolved into a plain one before reading.
    glGenFramebuffers(1, &resolveFbo);
    glGenRenderbuffers(1, &resolveBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveBuffer);
    // The plain buffer has the same format and full size as the multisampled one, because a
    // resolving blit does not scale: both rectangles must match.
    glRenderbufferStorage(GL_RENDERBUFFER, InternalFormatOf(desc_.Format), GLsizei(desc_.Width),
                          GLsizei(desc_.Height));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBlitFramebuffer(0, 0, GLint(desc_.Width), GLint(desc_.Height), 0, 0, GLint(desc_.Width),
                      GLint(desc_.Height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolveFbo;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // OpenGL's rows run bottom-up: read them into place from the last row.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Converts the rectangle's bottom edge into OpenGL's count from below. On a target 480 high, a
  // rectangle from 10 to 110 starts at 370, and the first row read is Direct3D's row 109.
  const GLint glBottom = GLint(desc_.Height) - rect.bottom;
  const size_t rowBytes = size_t(w) * FindFormat(format)->bytesPerPixel;
  if (pitch == rowBytes) {
    // Straight into place, then turned over row by row when asked top-down.
    glReadPixels(rect.left, glBottom, w, h, transfer.format, transfer.type, destination);
    if (!bottomUp) {
      // Kept per thread and only ever grown, so repeated reads need no new allocation.
      thread_local std::vector<uint8_t> spare;
      if (spare.size() < rowBytes) spare.resize(rowBytes);
      // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, while row 2
      // stays where it is.
      for (GLsizei y = 0; y < h / 2; ++y) {
        uint8_t* top = destination + size_t(y) * pitch;
        uint8_t* bottom = destination + size_t(h - 1 - y) * pitch;
        std::memcpy(spare.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, spare.data(), rowBytes);
      }
    }
  } else {
    // Used when rows are padded: three R5G6B5 pixels take 6 bytes, but a pitch aligned to 4 is 8.
    // The rows are read tightly packed and copied one by one, leaving the padding alone.
    std::vector<uint8_t> rows(rowBytes * size_t(h));
    glReadPixels(rect.left, glBottom, w, h, transfer.format, transfer.type, rows.data());
    for (GLsizei y = 0; y < h; ++y) {
      const size_t from = size_t(bottomUp ? y : h - 1 - y) * rowBytes;
      std::memcpy(destination + size_t(y) * pitch, rows.data() + from, rowBytes);
    }
  }
  // Deleting the bound framebuffer resets the binding to 0; the keeper puts the earlier one back
  // on return.
  if (resolveFbo) {
    glDeleteFramebuffers(1, &resolveFbo);
    glDeleteRenderbuffers(1, &resolveBuffer);
  }
  return glGetError() == GL_NO_ERROR;
}

// Stores the whole surface as 32-bit pixels in OpenGL's bottom-up order. The pitch equals the row
// size, so ReadTarget reads straight into shown_ and turns nothing over.
void Surface::KeepShown() {
  const RECT whole{0, 0, LONG(desc_.Width), LONG(desc_.Height)};
  shown_.resize(size_t(desc_.Width) * desc_.Height * 4);
  shownValid_ = ReadTarget(whole, shown_.data(), desc_.Width * 4, D3DFMT_X8R8G8B8, true);
}

// Needs no OpenGL call. The destination receives tightly packed rows, bottom row first, and the
// source rectangle must lie within the surface. Returns false when no valid copy is held.
bool Surface::CopyShown(const RECT& source, uint8_t* destination) const {
  if (!shownValid_) return false;
  const size_t rowBytes = size_t(source.right - source.left) * 4;
  const LONG bottom = LONG(desc_.Height) - source.bottom;
  for (LONG y = 0; y < source.bottom - source.top; ++y)
    std::memcpy(destination + size_t(y) * rowBytes,
                shown_.data() + (size_t(bottom + y) * desc_.Width + size_t(source.left)) * 4, rowBytes);
  return true;
}

// Uploads top-down rows into the target's texture. Surfaces without a texture, such as
// multisampled targets, are refused.
bool Surface::WriteTarget(const RECT& rect, const uint8_t* source, UINT pitch) {
  PixelTransfer transfer;
  if (!glTexture_ || !TransferOf(desc_.Format, &transfer)) return false;
  // The target is about to change, so pixels stored by KeepShown would no longer match it.
  ForgetShown();
  gl::ResourceScope work;
  BindingKeeper keep;
  const GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
  const size_t rowBytes = size_t(w) * FindFormat(desc_.Format)->bytesPerPixel;
  std::vector<uint8_t> rows(rowBytes * size_t(h));
  // Turns the rows over, dropping the pitch's padding, because glTexSubImage2D takes the bottom
  // row first.
  for (GLsizei y = 0; y < h; ++y)
    std::memcpy(rows.data() + size_t(h - 1 - y) * rowBytes, source + size_t(y) * pitch, rowBytes);
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  const GLint levelHeight = GLint(desc_.Height);
  glTexSubImage2D(GL_TEXTURE_2D, GLint(glLevel_), rect.left, levelHeight - rect.bottom, w, h, transfer.format,
                  transfer.type, rows.data());
  return glGetError() == GL_NO_ERROR;
}

}  // namespace vesk::d3d
