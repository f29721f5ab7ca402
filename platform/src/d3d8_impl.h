// The objects behind the Direct3D 8 interfaces. Each device owns one OpenGL
// context; its surfaces are OpenGL textures or renderbuffers (render targets,
// depth buffers) or plain memory (texture levels, image surfaces), and every
// OpenGL call runs with the device's context current: made current for the
// call, and kept current from a draw to EndScene while the thread has no WGL
// context current (gl_backend.h).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "d3d8.h"
#include "gl_backend.h"

namespace vesk::d3d {

class Device;
class Texture;

// Reference counts of standalone objects; objects inside a container (a
// texture's levels, a swap chain's back buffers) count on their container.
class RefCount {
 public:
  ULONG Add() { return ++count_; }
  ULONG Drop() { return --count_; }

 private:
  ULONG count_ = 1;
};

struct PixelTransfer {
  GLenum format;
  GLenum type;
};
// How OpenGL reads and writes pixels of a Direct3D format in place.
bool TransferOf(D3DFORMAT format, PixelTransfer* transfer);
// The sized format OpenGL keeps a format in: renderbuffers (depth buffers,
// multisampled targets) and the textures MakeColourLevel does not keep in
// B, G, R, A order.
GLenum InternalFormatOf(D3DFORMAT format);
// Makes `level` of the bound GL_TEXTURE_2D for a colour format. The formats
// whose pixels go to OpenGL as B, G, R, A bytes (A8R8G8B8, X8R8G8B8, P8 once
// expanded) are kept in that order: Mesa then uploads, renders and reads
// them back whole rows at a time, where any other layout converts every
// pixel on the way in and out, and a view's picture is read back at every
// frame.
void MakeColourLevel(D3DFORMAT format, GLint level, GLsizei width, GLsizei height);
// X8R8G8B8 in that storage: its fourth byte is there but unused. Whatever a
// draw leaves in it, Direct3D's rules read it as 1: a sampled texture's
// alpha is swizzled to one, the blend factors of the destination's alpha
// become constants, and a lock hands out 0xFF there.
bool KeepsUnusedAlpha(D3DFORMAT format);

class Surface final : public IDirect3DSurface8 {
 public:
  enum class Kind { ColorTarget, DepthStencil, TextureLevel, Image };

  // A render target or depth buffer with its own OpenGL storage.
  static Surface* CreateTarget(Device* device, Kind kind, UINT width, UINT height, D3DFORMAT format,
                               D3DMULTISAMPLE_TYPE multiSample, bool lockable, IUnknown* container);
  // A level of a texture: memory, uploaded by the texture; render-target
  // textures render into the texture's own storage instead.
  static Surface* CreateLevel(Device* device, Texture* texture, UINT level, UINT width, UINT height,
                              D3DFORMAT format, DWORD usage, D3DPOOL pool, GLuint renderTexture);
  static Surface* CreateImage(Device* device, UINT width, UINT height, D3DFORMAT format);
  ~Surface();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  // D3DX writes into surfaces that are not lockable for the program too.
  HRESULT LockInternal(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags);

  Kind kind() const { return kind_; }
  const D3DSURFACE_DESC& desc() const { return desc_; }
  Device* device() const { return device_; }
  UINT width() const { return desc_.Width; }
  UINT height() const { return desc_.Height; }
  int samples() const { return samples_; }
  bool RendersToTexture() const { return glTexture_ != 0; }
  GLuint glTexture() const { return glTexture_; }
  GLuint glLevel() const { return glLevel_; }
  GLuint glRenderbuffer() const { return glRenderbuffer_; }
  // Memory of texture levels and image surfaces, top-down rows of Pitch().
  uint8_t* memory() { return memory_.data(); }
  UINT Pitch() const { return pitch_; }
  bool dirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

  // Copies the whole target top-down (or bottom-up, OpenGL's own order, which
  // needs no reordering) into memory laid out in the surface's format
  // (OpenGL storage only; the device context must be current).
  bool ReadTarget(const RECT& rect, uint8_t* destination, UINT pitch, D3DFORMAT format, bool bottomUp = false);

  // A swap chain's back buffer keeps the picture its last scene ended with,
  // read back by the thread that drew it (the device context current), so
  // that presenting copies memory instead of waiting for the rasterizer and
  // reading on the presenting thread. Any later draw or clear into it
  // forgets the copy.
  void MarkBackBuffer() { backBuffer_ = true; }
  bool IsBackBuffer() const { return backBuffer_; }
  void KeepShown();
  void ForgetShown() { shownValid_ = false; }
  // The kept picture's rows of `source` as ReadTarget gives them bottom-up in
  // X8R8G8B8, the fourth byte as the target holds it (presenting does not
  // read it); false when there is none.
  bool CopyShown(const RECT& source, uint8_t* destination) const;

 private:
  Surface(Device* device, Kind kind, IUnknown* container);
  bool AllocateTarget(D3DMULTISAMPLE_TYPE multiSample);
  bool WriteTarget(const RECT& rect, const uint8_t* source, UINT pitch);

  Device* device_;
  Kind kind_;
  IUnknown* container_;
  RefCount refs_;
  D3DSURFACE_DESC desc_{};
  bool lockable_ = false;
  GLuint glTexture_ = 0;
  GLuint glLevel_ = 0;
  bool ownsTexture_ = false;
  GLuint glRenderbuffer_ = 0;
  int samples_ = 0;
  UINT pitch_ = 0;
  std::vector<uint8_t> memory_;
  bool dirty_ = false;
  bool backBuffer_ = false;
  bool shownValid_ = false;
  std::vector<uint8_t> shown_;  // whole target, bottom-up X8R8G8B8 rows, the fourth byte unread
  // The lock in progress.
  bool locked_ = false;
  RECT lockRect_{};
  DWORD lockFlags_ = 0;
  std::vector<uint8_t> lockBuffer_;
};

class Texture final : public IDirect3DTexture8 {
 public:
  static HRESULT Create(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, Texture** texture);
  ~Texture();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return DWORD(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surfaceLevel) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  // Uploads changed levels (P8 through the device's current palette) and
  // binds the texture to the active unit; the device context is current.
  void Bind(unsigned paletteVersion, const uint8_t* palette);
  GLuint glTexture() const { return glTexture_; }
  // Sampler values last given to the OpenGL texture object.
  std::array<GLint, 5>& samplerCache() { return samplerCache_; }

 private:
  explicit Texture(Device* device);

  Device* device_;
  RefCount refs_;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  bool renderTarget_ = false;
  GLuint glTexture_ = 0;
  std::vector<Surface*> levels_;
  unsigned uploadedPalette_ = 0;
  std::array<GLint, 5> samplerCache_{};
};

class SwapChain final : public IDirect3DSwapChain8 {
 public:
  static HRESULT Create(Device* device, const D3DPRESENT_PARAMETERS& params, SwapChain** chain);
  ~SwapChain();

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const struct _RGNDATA* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBufferSurface) override;

  Surface* backBuffer() const { return backBuffers_.front(); }
  const D3DPRESENT_PARAMETERS& params() const { return params_; }

 private:
  explicit SwapChain(Device* device);

  Device* device_;
  RefCount refs_;
  D3DPRESENT_PARAMETERS params_{};
  std::vector<Surface*> backBuffers_;
};

// Completes windowed present parameters as Direct3D does and checks them;
// D3D_OK or the error CreateDevice and CreateAdditionalSwapChain return.
HRESULT CompletePresentParameters(D3DPRESENT_PARAMETERS* params, HWND fallbackWindow,
                                  D3DFORMAT desktopFormat);

// Window side of presenting: the window's client size, and drawing bottom-up
// 0x..RRGGBB pixels stretched into a rectangle of its client area (GDI takes
// a 32-bit bitmap's fourth byte for nothing). `fill`
// writes the width x height pixels (rows of width * 4 bytes, the bottom row
// first) straight into the bitmap that is drawn, so a frame is not copied
// once more on its way. The bitmap is kept for the next frame of its size.
bool WindowClientSize(HWND window, UINT* width, UINT* height);
bool DrawPixelsToWindow(HWND window, int width, int height, const RECT& destination,
                        const std::function<bool(uint8_t* pixels)>& fill);

}  // namespace vesk::d3d
