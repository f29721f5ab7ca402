// Device life, resources, render targets, scenes, clears and presenting.
#include "d3d8_device.h"

#include <algorithm>
#include <cstring>

#include "d3d8_format.h"

namespace vesk::d3d {
namespace {

// D32 passes only if the format table allows depth use and the context reports 32-bit depth; the
// other depth formats need the table alone.
bool DepthOffered(D3DFORMAT format) {
  return FormatAllows(format, kUseDepth) && (format != D3DFMT_D32 || gl::Caps().depth32);
}

// The enum's value is used directly as the sample count, so D3DMULTISAMPLE_4_SAMPLES is offered
// when 4 is among the counts the context reports. No multisampling needs no look-up.
bool SamplesOffered(D3DMULTISAMPLE_TYPE type) {
  if (type == D3DMULTISAMPLE_NONE) return true;
  const auto& counts = gl::Caps().sampleCounts;
  return std::find(counts.begin(), counts.end(), int(type)) != counts.end();
}

// The cast checks nothing, so the pointer must be a Surface of this implementation. Null stays
// null, which SetRenderTarget relies on for a missing depth surface.
Surface* AsSurface(IDirect3DSurface8* surface) { return static_cast<Surface*>(surface); }

void SetScissorTest(bool on) { on ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST); }

}  // namespace

// Takes over the context, which the destructor destroys, and holds a reference on the Direct3D
// object for as long as the device exists.
Device::Device(IDirect3D8* direct3D, gl::Context context) : direct3D_(direct3D), context_(context) {
  direct3D_->AddRef();
}

// Runs from DropResource once the last core reference is gone. The framebuffers belong to the
// context, so they are deleted while it is current, and the inner block ends that use before the
// context itself is destroyed.
Device::~Device() {
  {
    gl::ResourceScope work;
    gl::ScopedContext scope(context_);
    for (auto& entry : framebuffers_) glDeleteFramebuffers(1, &entry.second);
    for (auto& entry : surfaceFramebuffers_) glDeleteFramebuffers(1, &entry.second);
  }
  gl::DestroyContext(context_);
  direct3D_->Release();
}

// Builds the device in stages: flag checks, presentation parameters, context, fixed OpenGL state,
// swap chain, depth buffer, then default states. The caller's pointer stays null until all of them
// have succeeded.
HRESULT Device::Create(IDirect3D8* direct3D, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                       D3DPRESENT_PARAMETERS* params, const D3DDISPLAYMODE& desktop, Device** out) {
  *out = nullptr;
  const DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                       D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one processing flag must be set: with two of them the masked value equals none of the
  // three constants, and with none it is zero.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  if ((behavior & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  if (!params) return D3DERR_INVALIDCALL;
  // This has to come before the swap chain and the depth buffer, which both take their size and
  // formats from these parameters.
  if (HRESULT hr = CompletePresentParameters(params, focusWindow, desktop.Format); FAILED(hr)) return hr;

  gl::Context context = gl::CreateContext();
  if (!context) return D3DERR_NOTAVAILABLE;
  Device* device = new Device(direct3D, context);
  device->creation_ = D3DDEVICE_CREATION_PARAMETERS{0, type, focusWindow, behavior};
  device->displayMode_ = desktop;
  {
    gl::ScopedContext scope(context);
    if (!scope.ok()) {
      // Releasing takes the same way out as a normal last release; members not yet created are
      // null and are skipped there.
      device->Release();
      return D3DERR_NOTAVAILABLE;
    }
    // Direct3D's depth range is 0..1 in clip space; its flat shading takes
    // the first vertex's colour.
    if (gl::Caps().clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glDisable(GL_DITHER);
    // These two stay fixed for the context's life: specular highlights use the true direction to
    // the eye, and the specular colour is added after texturing, so a texture does not darken it.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  }
  HRESULT hr = SwapChain::Create(device, *params, &device->implicitChain_);
  // The automatic depth buffer takes the back buffer's size and sample type, which meets the same
  // conditions that SetRenderTarget checks for a pair.
  if (SUCCEEDED(hr) && params->EnableAutoDepthStencil) {
    device->autoDepth_ = Surface::CreateTarget(device, Surface::Kind::DepthStencil, params->BackBufferWidth,
                                               params->BackBufferHeight, params->AutoDepthStencilFormat,
                                               params->MultiSampleType, false, nullptr);
    if (!device->autoDepth_) hr = D3DERR_OUTOFVIDEOMEMORY;
  }
  if (FAILED(hr)) {
    device->Release();
    return hr;
  }
  device->renderTarget_ = device->implicitChain_->backBuffer();
  // The current target holds a reference of its own beside the swap chain's, so SetRenderTarget
  // can release it without knowing where it came from.
  device->renderTarget_->AddRef();
  device->depthStencil_ = device->autoDepth_;
  // The automatic depth buffer is now counted twice, once for each member. Setting another depth
  // surface drops only one of the two, and the buffer lives on until ReleaseBindings.
  if (device->depthStencil_) device->depthStencil_->AddRef();
  device->ResetStates();
  *out = device;
  return D3D_OK;
}

// No interface can be queried, not even the device's own; the output is cleared so that the caller
// never keeps a stale pointer.
HRESULT Device::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::AddRef() { return publicRefs_.Add(); }

// Two counts decide the device's life. When the program's count reaches zero the bindings go and
// the device gives up its own core reference, but with one resource still registered coreRefs_
// only falls from 2 to 1, and deletion waits for that resource's DropResource.
ULONG Device::Release() {
  const ULONG left = publicRefs_.Drop();
  if (left == 0) {
    // The bindings go first, while the device's own core reference still stands: a resource freed
    // here may call DropResource, which must not delete the device in the middle of this loop of
    // releases.
    ReleaseBindings();
    DropResource();
  }
  return left;
}

void Device::DropResource() {
  // The object may be gone after this line, so nothing here or in Release touches a member
  // afterwards.
  if (--coreRefs_ == 0) delete this;
}

// Lets go of everything the device holds, so that the program's last
// release frees the targets and textures it no longer references.
void Device::ReleaseBindings() {
  for (IDirect3DBaseTexture8*& texture : textures_) {
    if (texture) texture->Release();
    texture = nullptr;
  }
  // Setting each pointer to null keeps later calls from using a released object; Present and
  // GetBackBuffer test the swap chain for this.
  auto release = [](auto*& object) {
    if (object) object->Release();
    object = nullptr;
  };
  release(renderTarget_);
  release(depthStencil_);
  release(autoDepth_);
  release(implicitChain_);
}

HRESULT Device::GetDirect3D(IDirect3D8** direct3D) {
  if (!direct3D) return D3DERR_INVALIDCALL;
  direct3D_->AddRef();
  *direct3D = direct3D_;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) { return direct3D_->GetDeviceCaps(0, creation_.DeviceType, caps); }

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  *mode = displayMode_;
  return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  *parameters = creation_;
  return D3D_OK;
}

// The swap chain's own window comes first; the focus window stands in when there is no chain or
// its parameters name no window.
HWND Device::deviceWindow() const {
  HWND window = implicitChain_ ? implicitChain_->params().hDeviceWindow : nullptr;
  return window ? window : creation_.hFocusWindow;
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** swapChain) {
  if (!params || !swapChain) return D3DERR_INVALIDCALL;
  *swapChain = nullptr;
  if (HRESULT hr = CompletePresentParameters(params, deviceWindow(), displayMode_.Format); FAILED(hr)) return hr;
  SwapChain* chain = nullptr;
  HRESULT hr = SwapChain::Create(this, *params, &chain);
  *swapChain = chain;
  return hr;
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                        const struct _RGNDATA* dirtyRegion) {
  if (!implicitChain_) return D3DERR_INVALIDCALL;
  return implicitChain_->Present(sourceRect, destRect, destWindowOverride, dirtyRegion);
}

HRESULT Device::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  if (!implicitChain_) return D3DERR_INVALIDCALL;
  return implicitChain_->GetBackBuffer(backBuffer, type, surface);
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  // A local of the concrete type is needed because a pointer to an interface pointer cannot be
  // passed as a pointer to a Texture pointer. It starts as null, and its value is handed out
  // whatever the result.
  Texture* created = nullptr;
  HRESULT hr = Texture::Create(this, width, height, levels, usage, format, pool, &created);
  *texture = created;
  return hr;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                   BOOL lockable, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!FormatAllows(format, kUseRenderTarget) || !SamplesOffered(multiSample)) return D3DERR_INVALIDCALL;
  // Multisampled targets cannot be lockable.
  if (lockable && multiSample != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  *surface = Surface::CreateTarget(this, Surface::Kind::ColorTarget, width, height, format, multiSample,
                                   lockable != FALSE, nullptr);
  return *surface ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!DepthOffered(format) || !SamplesOffered(multiSample)) return D3DERR_INVALIDCALL;
  *surface = Surface::CreateTarget(this, Surface::Kind::DepthStencil, width, height, format, multiSample, false,
                                   nullptr);
  return *surface ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = Surface::CreateImage(this, width, height, format);
  return *surface ? D3D_OK : D3DERR_INVALIDCALL;
}

// The two arguments treat null differently: a null target keeps the current one, while a null
// depth surface leaves the device without any. Nothing is bound in OpenGL here; BindTargets
// notices the new pair at the next draw or clear.
HRESULT Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* newZStencil) {
  Surface* target = renderTarget ? AsSurface(renderTarget) : renderTarget_;
  Surface* depth = AsSurface(newZStencil);
  if (!target || target->kind() != Surface::Kind::ColorTarget || target->device() != this)
    return D3DERR_INVALIDCALL;
  // The depth surface may be larger than the target but not smaller in either direction, and the
  // sample types must match. A 640x480 target accepts an 800x600 depth surface but refuses one of
  // 640x400.
  if (depth && (depth->kind() != Surface::Kind::DepthStencil || depth->device() != this ||
                depth->width() < target->width() || depth->height() < target->height() ||
                depth->samples() != target->samples()))
    return D3DERR_INVALIDCALL;
  // The new references are taken before the old ones are dropped, since both may be the same
  // surface and its last reference could otherwise go in between.
  target->AddRef();
  if (depth) depth->AddRef();
  if (renderTarget_) renderTarget_->Release();
  if (depthStencil_) depthStencil_->Release();
  renderTarget_ = target;
  depthStencil_ = depth;
  // A new target resets the viewport to the whole of it, as in Direct3D.
  viewport_ = D3DVIEWPORT8{0, 0, target->width(), target->height(), 0.0f, 1.0f};
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** renderTarget) {
  if (!renderTarget || !renderTarget_) return D3DERR_INVALIDCALL;
  renderTarget_->AddRef();
  *renderTarget = renderTarget_;
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** zStencilSurface) {
  if (!zStencilSurface) return D3DERR_INVALIDCALL;
  *zStencilSurface = depthStencil_;
  // Having no depth surface is reported as not found, with the caller's pointer already set to
  // null; otherwise the caller gets a reference to release.
  if (!depthStencil_) return D3DERR_NOTFOUND;
  depthStencil_->AddRef();
  return D3D_OK;
}

// Scenes do not nest. The flag also makes Clear keep the context current between calls and makes
// PresentSurface refuse to run.
HRESULT Device::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  // The picture is read here, on the thread that drew it, while the other
  // views' threads read theirs: presenting on the user-interface thread then
  // only copies it.
  {
    gl::ScopedContext scope(context_, /*keep=*/true);
    if (scope.ok()) {
      // The scene's drawing ends before its picture is read, so the read
      // waits only for the other threads' scenes.
      gl::EndDrawing();
      // The picture kept here is what PresentSurface asks for through CopyShown. BindTargets drops
      // it again as soon as the target is about to change.
      if (renderTarget_ && renderTarget_->IsBackBuffer()) renderTarget_->KeepShown();
    }
  }
  // A scene's draws keep the context current between them; after the scene
  // the thread is left as the program had it.
  gl::ReleaseKept(context_);
  return D3D_OK;
}

// Framebuffers are made once for each surface and kept apart from the target pairs of BindTargets.
// A newly made one is left bound, while one found in the map is returned without binding.
GLuint Device::SurfaceFramebuffer(Surface* surface) {
  auto found = surfaceFramebuffers_.find(surface);
  if (found != surfaceFramebuffers_.end()) return found->second;
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (surface->RendersToTexture())
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->glTexture(),
                           GLint(surface->glLevel()));
  else
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->glRenderbuffer());
  surfaceFramebuffers_[surface] = fbo;
  // The bind above replaced the framebuffer that BindTargets remembers, so the memory is cleared
  // and the next draw binds its targets again.
  boundTargets_ = {nullptr, nullptr};
  return fbo;
}

// The maps are keyed by address, so a surface must be forgotten before it goes: a later one at the
// same address would otherwise find a framebuffer with the old attachments. The context must be
// current for the deletions.
void Device::ForgetSurface(Surface* surface) {
  for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
    // The surface may be either half of a pair, as colour target or as depth buffer, and may occur
    // in several pairs.
    if (it->first.first == surface || it->first.second == surface) {
      glDeleteFramebuffers(1, &it->second);
      it = framebuffers_.erase(it);
    } else {
      ++it;
    }
  }
  if (auto it = surfaceFramebuffers_.find(surface); it != surfaceFramebuffers_.end()) {
    glDeleteFramebuffers(1, &it->second);
    surfaceFramebuffers_.erase(it);
  }
  boundTargets_ = {nullptr, nullptr};
}

bool Device::BindTargets() {
  if (!renderTarget_) return false;
  // This comes before the early return because the caller is about to change the picture even when
  // the framebuffer is already bound; a kept copy would then be out of date.
  renderTarget_->ForgetShown();
  const std::pair<Surface*, Surface*> key{renderTarget_, depthStencil_};
  // Binding the same framebuffer again is not free in Mesa: every draw of a
  // scene would pay for it.
  if (boundTargets_ == key) return true;
  // One framebuffer is kept for each pair, and a null depth surface is a valid half of the key, so
  // switching back and forth between targets attaches nothing anew.
  auto found = framebuffers_.find(key);
  if (found == framebuffers_.end()) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (renderTarget_->RendersToTexture())
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, renderTarget_->glTexture(),
                             GLint(renderTarget_->glLevel()));
    else
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                renderTarget_->glRenderbuffer());
    if (depthStencil_) {
      // A format with stencil bits is attached to both points at once; one without them must go to
      // the depth point alone.
      const GLenum attachment = FindFormat(depthStencil_->desc().Format)->stencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                                   : GL_DEPTH_ATTACHMENT;
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depthStencil_->glRenderbuffer());
    }
    found = framebuffers_.emplace(key, fbo).first;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, found->second);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  boundTargets_ = key;
  return true;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  // A count and a rectangle array must come together or not at all.
  if ((count > 0 && !rects) || (count == 0 && rects)) return D3DERR_INVALIDCALL;
  const bool hasStencil = depthStencil_ && FindFormat(depthStencil_->desc().Format)->stencil;
  if ((flags & D3DCLEAR_ZBUFFER) && !depthStencil_) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && !hasStencil) return D3DERR_INVALIDCALL;
  gl::ScopedContext scope(context_, /*keep=*/inScene_);
  if (!scope.ok() || !BindTargets()) return D3DERR_INVALIDCALL;
  sent_.valid = false;  // masks and scissor change below
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) {
    bits |= GL_COLOR_BUFFER_BIT;
    // The colour is packed as alpha, red, green, blue from the top byte down: 0x80FF0000 gives red
    // 1, green 0, blue 0 and alpha 128/255, about 0.5.
    glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                 (color >> 24) / 255.0f);
    // OpenGL applies the write masks to clears as well, so each buffer's mask is opened first;
    // otherwise a mask left by an earlier draw would hold back part of the clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    bits |= GL_DEPTH_BUFFER_BIT;
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
  }
  if (flags & D3DCLEAR_STENCIL) {
    bits |= GL_STENCIL_BUFFER_BIT;
    glClearStencil(GLint(stencil));
    glStencilMask(0xFF);
  }
  if (bits == 0) return D3D_OK;
  gl::NoteDrawing();
  // Direct3D clears the viewport, or the parts of the rectangles inside it.
  const LONG targetHeight = LONG(renderTarget_->height());
  const D3DRECT viewport{LONG(viewport_.X), LONG(viewport_.Y), LONG(viewport_.X + viewport_.Width),
                         LONG(viewport_.Y + viewport_.Height)};
  const LONG targetWidth = LONG(renderTarget_->width());
  // Without rectangles the loop still runs once, for the viewport alone.
  for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
    D3DRECT r = viewport;
    if (count > 0) {
      r.x1 = std::max(r.x1, rects[i].x1), r.y1 = std::max(r.y1, rects[i].y1);
      r.x2 = std::min(r.x2, rects[i].x2), r.y2 = std::min(r.y2, rects[i].y2);
    }
    // A rectangle that lies outside the viewport ends up with crossed edges; it is skipped, as
    // OpenGL rejects a negative scissor size.
    if (r.x1 >= r.x2 || r.y1 >= r.y2) continue;
    // A clear of the whole target goes without the scissor: Mesa then
    // clears whole tiles instead of drawing the rectangle.
    const bool whole = r.x1 <= 0 && r.y1 <= 0 && r.x2 >= targetWidth && r.y2 >= targetHeight;
    SetScissorTest(!whole);
    // Direct3D counts rows from the top and OpenGL from the bottom. In a target 480 high, rows 10
    // to 110 become a scissor box starting at 480 - 110 = 370 with height 100.
    glScissor(r.x1, targetHeight - r.y2, r.x2 - r.x1, r.y2 - r.y1);
    glClear(bits);
  }
  glDisable(GL_SCISSOR_TEST);
  // A clear outside a scene is all the drawing there is.
  if (!inScene_) gl::EndDrawing();
  return D3D_OK;
}

HRESULT Device::PresentSurface(Surface* surface, const RECT* sourceRect, const RECT* destRect, HWND window) {
  if (inScene_ || !surface) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, LONG(surface->width()), LONG(surface->height())};
  // The source is cut to the surface, and nothing is presented if no pixel remains. With a 640
  // wide surface, a source from -10 to 700 becomes 0 to 640.
  RECT source = sourceRect ? *sourceRect : whole;
  source.left = std::max<LONG>(source.left, 0), source.top = std::max<LONG>(source.top, 0);
  source.right = std::min(source.right, whole.right), source.bottom = std::min(source.bottom, whole.bottom);
  if (source.left >= source.right || source.top >= source.bottom) return D3DERR_INVALIDCALL;
  if (!window) return D3DERR_INVALIDCALL;
  const int w = source.right - source.left, h = source.bottom - source.top;
  RECT destination;
  if (destRect) {
    destination = *destRect;
  } else {
    UINT clientWidth = 0, clientHeight = 0;
    if (!WindowClientSize(window, &clientWidth, &clientHeight)) return D3DERR_INVALIDCALL;
    destination = RECT{0, 0, LONG(clientWidth), LONG(clientHeight)};
  }
  // Fills a buffer of w by h pixels, four bytes each with no gap between rows. The copy kept at
  // the scene's end is used when there is one, which needs no context; otherwise the target itself
  // is read.
  auto readFrame = [&](uint8_t* pixels) {
    if (surface->CopyShown(source, pixels)) return true;
    gl::ScopedContext scope(context_);
    return scope.ok() && surface->ReadTarget(source, pixels, UINT(w) * 4, D3DFMT_X8R8G8B8, true);
  };
  return DrawPixelsToWindow(window, w, h, destination, readFrame) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Gives null until entries have been set for the current number, which is the case for palette 0
// on a new device.
const uint8_t* Device::CurrentPalette() const {
  auto found = palettes_.find(currentPalette_);
  return found == palettes_.end() ? nullptr : found->second.entries;
}

HRESULT Device::SetPaletteEntries(UINT paletteNumber, const struct tagPALETTEENTRY* entries) {
  if (!entries) return D3DERR_INVALIDCALL;
  // The palette is created on first use. All 256 entries of four bytes are copied, so the caller's
  // array must hold 1024 bytes.
  std::memcpy(palettes_[paletteNumber].entries, entries, sizeof(Palette::entries));
  // The version counts changes to the palette in use; editing another one leaves it as it is.
  if (paletteNumber == currentPalette_) ++paletteVersion_;
  return D3D_OK;
}

HRESULT Device::GetPaletteEntries(UINT paletteNumber, struct tagPALETTEENTRY* entries) {
  auto found = palettes_.find(paletteNumber);
  if (!entries || found == palettes_.end()) return D3DERR_INVALIDCALL;
  std::memcpy(entries, found->second.entries, sizeof(Palette::entries));
  return D3D_OK;
}

HRESULT Device::SetCurrentTexturePalette(UINT paletteNumber) {
  if (!palettes_.count(paletteNumber)) return D3DERR_INVALIDCALL;
  // The comparison must precede the assignment below, and choosing the same palette again does not
  // count as a change.
  if (paletteNumber != currentPalette_) ++paletteVersion_;
  currentPalette_ = paletteNumber;
  return D3D_OK;
}

HRESULT Device::GetCurrentTexturePalette(UINT* paletteNumber) {
  if (!paletteNumber) return D3DERR_INVALIDCALL;
  *paletteNumber = currentPalette_;
  return D3D_OK;
}

}  // namespace vesk::d3d
