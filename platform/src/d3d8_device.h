// The Direct3D 8 device over one OpenGL context: Direct3D's state is kept as
// recorded values and handed to OpenGL when something is drawn or cleared.
#pragma once

#include "d3d8_impl.h"

namespace vesk::d3d {

class Device final : public IDirect3DDevice8 {
 public:
  static HRESULT Create(IDirect3D8* direct3D, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                        D3DPRESENT_PARAMETERS* params, const D3DDISPLAYMODE& desktop, Device** device);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  HRESULT GetDirect3D(IDirect3D8** direct3D) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** swapChain) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const struct _RGNDATA* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                             BOOL lockable, IDirect3DSurface8** surface) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
  HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* newZStencil) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** zStencilSurface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT SetPaletteEntries(UINT paletteNumber, const struct tagPALETTEENTRY* entries) override;
  HRESULT GetPaletteEntries(UINT paletteNumber, struct tagPALETTEENTRY* entries) override;
  HRESULT SetCurrentTexturePalette(UINT paletteNumber) override;
  HRESULT GetCurrentTexturePalette(UINT* paletteNumber) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* vertexData,
                          UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertexIndices,
                                 UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                 const void* vertexData, UINT stride) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;

  // Resources keep the device's context alive after the program let the
  // device go; the device is deleted with the last of them.
  void AddResource() { ++coreRefs_; }
  void DropResource();
  gl::Context context() const { return context_; }
  D3DDEVTYPE type() const { return creation_.DeviceType; }
  // Framebuffer with the surface as its only colour attachment, for reading
  // and writing a target's pixels; the context is current.
  GLuint SurfaceFramebuffer(Surface* surface);
  void ForgetSurface(Surface* surface);
  // Reads a swap chain's back buffer and draws it into the window.
  HRESULT PresentSurface(Surface* surface, const RECT* sourceRect, const RECT* destRect, HWND window);
  HWND deviceWindow() const;

 private:
  struct LightSlot {
    D3DLIGHT8 light{};
    bool enabled = false;
  };
  struct Palette {
    uint8_t entries[256 * 4];
  };

  Device(IDirect3D8* direct3D, gl::Context context);
  ~Device();
  void ResetStates();
  void ReleaseBindings();
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT vertexCount, UINT stride,
               const void* indices, D3DFORMAT indexFormat, UINT indexCount);
  // Binds the framebuffer of the current target pair; false when incomplete.
  bool BindTargets();
  void ApplyViewport();
  void ApplyRasterStates();
  void ApplyTransforms(bool pretransformed);
  void ApplyLighting(DWORD fvf);
  void ApplyLightSources();
  void ApplyTextureStages();
  // Whether a draw (lit or not, with vertex colours whose least alpha is
  // given, or without them) needs OpenGL's alpha test, the test being on:
  // false when no fragment can fail it.
  bool AlphaTestNeeded(bool vertexColours, bool lit, unsigned leastVertexAlpha) const;
  const uint8_t* CurrentPalette() const;

  IDirect3D8* direct3D_;
  RefCount publicRefs_;
  ULONG coreRefs_ = 1;
  gl::Context context_;
  D3DDEVICE_CREATION_PARAMETERS creation_{};
  D3DDISPLAYMODE displayMode_{};
  SwapChain* implicitChain_ = nullptr;
  Surface* autoDepth_ = nullptr;
  Surface* renderTarget_ = nullptr;
  Surface* depthStencil_ = nullptr;
  bool inScene_ = false;

  D3DVIEWPORT8 viewport_{};
  std::array<DWORD, 256> renderStates_{};
  std::array<std::array<DWORD, 29>, 8> stageStates_{};
  std::array<IDirect3DBaseTexture8*, 8> textures_{};
  D3DMATRIX world_{}, view_{}, projection_{};
  std::array<D3DMATRIX, 8> textureTransforms_{};
  D3DMATERIAL8 material_{};
  std::map<DWORD, LightSlot> lights_;
  DWORD vertexShader_ = 0;
  std::map<UINT, Palette> palettes_;
  UINT currentPalette_ = 0;
  unsigned paletteVersion_ = 1;

  std::map<std::pair<Surface*, Surface*>, GLuint> framebuffers_;
  std::map<Surface*, GLuint> surfaceFramebuffers_;
  std::pair<Surface*, Surface*> boundTargets_{nullptr, nullptr};
  std::vector<float> scratch_;

  // What the last draw handed to OpenGL, so that the next one sends only
  // what changed since: Mesa validates its fixed-function state again after
  // every change, which for a small batch costs more than the batch itself.
  // Anything else that changes the context's state outside a draw (a clear)
  // drops it.
  struct SentState {
    bool valid = false;
    std::array<DWORD, 256> renderStates{};
    Surface* depthStencil = nullptr;
    bool targetAlpha = false;  // the blend factors depend on it
    D3DVIEWPORT8 viewport{};
    UINT targetWidth = 0, targetHeight = 0;
    bool pretransformed = false;
    DWORD vertexShader = 0;
    std::array<DWORD, 7> lightingStates{};
    D3DMATRIX world{}, view{}, projection{};
    D3DMATERIAL8 material{};
    bool alphaTest = false;  // GL_ALPHA_TEST's enable
    bool lightsSent = false;
    unsigned lightsVersion = 0;
  };
  SentState sent_;
  unsigned lightsVersion_ = 0;
  // Where each vertex attribute came from in the last draw (an array,
  // OpenGL's default for a vertex without it, or one value the draw set for
  // all its vertices): the context's own state, which no clear touches.
  enum class AttributeSource { Unknown, Array, Default, Constant };
  struct AttributeSources {
    AttributeSource normal = AttributeSource::Unknown, diffuse = AttributeSource::Unknown,
                    specular = AttributeSource::Unknown;
    std::array<AttributeSource, 8> texCoords{};
  };
  AttributeSources attributes_;
  unsigned texturingUnits_ = 0;  // texture units with GL_TEXTURE_2D on
  // What each unit's combiner was made of (the stage's operations and
  // arguments, the texture factor) for the units whose bit is set.
  using StageCombiner = std::array<DWORD, 7>;
  std::array<StageCombiner, 8> sentCombiners_{};
  unsigned combinersSent_ = 0;
};

}  // namespace vesk::d3d
