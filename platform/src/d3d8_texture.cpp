// Textures: levels kept in memory in their Direct3D format and uploaded to
// one OpenGL texture when a changed texture is next drawn with.
#include <algorithm>
#include <vector>

#include "d3d8_device.h"
#include "d3d8_format.h"

namespace vesk::d3d {

Texture::Texture(Device* device) : device_(device) { device_->AddResource(); }

// The levels do not own the OpenGL texture, so it is deleted here once. Both steps need the
// device, hence the resource is dropped after them.
Texture::~Texture() {
  Device* device = device_;
  for (Surface* level : levels_) delete level;
  if (glTexture_) {
    gl::ResourceScope work;
    gl::ScopedContext scope(device->context());
    glDeleteTextures(1, &glTexture_);
  }
  device->DropResource();  // may delete the device: last
}

// Checks the arguments, allocates every level in OpenGL, then makes the matching surfaces. On
// failure *out stays null and the partly built texture is deleted.
HRESULT Texture::Create(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, Texture** out) {
  *out = nullptr;
  const bool target = (usage & D3DUSAGE_RENDERTARGET) != 0;
  if (width == 0 || height == 0 || (usage & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  if (target && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  if (!FormatAllows(format, target ? kUseRenderTarget : kUseTexture)) return D3DERR_INVALIDCALL;
  const int limit = gl::Caps().maxTextureSize;
  if (int(width) > limit || int(height) > limit) return D3DERR_INVALIDCALL;
  UINT chain = 1;
  // Halves the larger side until it reaches 1. For 256 by 64 that takes eight steps, so the full
  // chain has 9 levels.
  for (UINT size = std::max(width, height); size > 1; size /= 2) ++chain;
  // Zero asks for the full chain, and a request beyond it is cut down: 12 becomes 9 in that
  // example.
  levels = levels == 0 ? chain : std::min(levels, chain);

  Texture* texture = new Texture(device);
  texture->format_ = format;
  texture->renderTarget_ = target;
  {
    gl::ResourceScope work;
    gl::ScopedContext scope(device->context());
    if (!scope.ok()) {
      delete texture;
      return D3DERR_NOTAVAILABLE;
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &texture->glTexture_);
    glBindTexture(GL_TEXTURE_2D, texture->glTexture_);
    // The smaller side reaches 0 first and is held at 1: level 7 of a 256 by 64 texture is 2 by 1.
    for (UINT i = 0; i < levels; ++i)
      MakeColourLevel(format, GLint(i), GLsizei(std::max(width >> i, 1u)), GLsizei(std::max(height >> i, 1u)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit a texture with a shortened chain would be incomplete and could not be
    // sampled with mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    if (KeepsUnusedAlpha(format)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    const bool ok = glGetError() == GL_NO_ERROR;
    // Restored before the error test, so both ways out leave the caller's binding in place.
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    if (!ok) {
      delete texture;
      return D3DERR_OUTOFVIDEOMEMORY;
    }
  }
  // Runs only after the OpenGL storage succeeded. The order matters: the index in levels_ is also
  // the OpenGL level number that Bind uploads to.
  for (UINT i = 0; i < levels; ++i)
    texture->levels_.push_back(Surface::CreateLevel(device, texture, i, std::max(width >> i, 1u),
                                                    std::max(height >> i, 1u), format, usage, pool,
                                                    texture->glTexture_));
  *out = texture;
  return D3D_OK;
}

HRESULT Texture::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Texture::AddRef() { return refs_.Add(); }

ULONG Texture::Release() {
  const ULONG left = refs_.Drop();
  if (left == 0) delete this;
  return left;
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (!surface || level >= levels_.size()) return D3DERR_INVALIDCALL;
  levels_[level]->AddRef();
  *surface = levels_[level];
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  // The level keeps the lock state and marks itself dirty at the unlock; the upload waits for the
  // next Bind.
  return levels_[level]->LockRect(lockedRect, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->UnlockRect();
}

// Binds the texture and first brings OpenGL up to date with memory. It needs a current context and
// leaves the texture bound. Render targets return early, since their pixels already live in
// OpenGL.
void Texture::Bind(unsigned paletteVersion, const uint8_t* palette) {
  glBindTexture(GL_TEXTURE_2D, glTexture_);
  if (renderTarget_) return;
  // P8 pixels were uploaded as colours, so a new palette version makes the OpenGL copy stale even
  // if no index changed.
  const bool paletteChanged = format_ == D3DFMT_P8 && uploadedPalette_ != paletteVersion;
  PixelTransfer transfer{GL_BGRA, GL_UNSIGNED_BYTE};
  if (format_ != D3DFMT_P8) TransferOf(format_, &transfer);
  std::vector<uint32_t> expanded;
  bool upload = paletteChanged;
  for (const Surface* level : levels_) upload = upload || level->dirty();
  if (!upload) return;
  gl::ResourceScope work;
  for (size_t i = 0; i < levels_.size(); ++i) {
    Surface* level = levels_[i];
    // A palette change uploads every level again; otherwise only the dirty ones are sent.
    if (!level->dirty() && !paletteChanged) continue;
    const UINT w = level->width(), h = level->height();
    const void* pixels = level->memory();
    // Zero makes OpenGL work out the row length from the width and the alignment. Three 16-bit
    // pixels take 6 bytes, rounded up to 8, which matches the padded pitch of the level.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (format_ == D3DFMT_P8) {
      // Palette textures are expanded through the device's current palette.
      expanded.resize(size_t(w) * h);
      // Goes row by row because the source is padded and the result is not: a row of 5 indices may
      // occupy 8 bytes, while the expanded rows follow each other every 5 pixels.
      for (UINT y = 0; y < h; ++y)
        DecodeRow(D3DFMT_P8, level->memory() + size_t(y) * level->Pitch(), w, palette, expanded.data() + size_t(y) * w);
      pixels = expanded.data();
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // level pitches are padded to 4 bytes
    }
    // Rows are not turned over here. Direct3D's top row lands at texture coordinate 0, where
    // Direct3D's own coordinates expect it.
    glTexSubImage2D(GL_TEXTURE_2D, GLint(i), 0, 0, GLsizei(w), GLsizei(h), transfer.format, transfer.type, pixels);
    level->ClearDirty();
  }
  // Recorded after the uploads, so the next Bind with the same version and no dirty level only
  // binds.
  if (format_ == D3DFMT_P8) uploadedPalette_ = paletteVersion;
}

}  // namespace vesk::d3d
