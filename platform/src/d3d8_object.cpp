// The Direct3D object: one adapter (the OpenGL renderer) with a HAL and a
// REF device, the screen's modes and what the renderer's formats allow.
//
// The answers form the profile of a plain late-1990s card with hardware
// transform and lighting, so that a caller's device selection takes the
// road it would take on Windows: a HAL that offers a pure device and
// hardware vertex processing, a REF that processes vertices in software,
// depth formats that follow the bit depth of the colour target, and no
// multisampling.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "d3d8_device.h"
#include "d3d8_format.h"

namespace vesk::d3d {
namespace {

// The field order matters, because modes are built from brace lists: width, height, refresh rate
// in hertz, format.
struct ScreenMode {
  UINT width, height, refresh;
  D3DFORMAT format;
};

// The primary screen as Qt sees it; a common desktop when no screen exists
// (no application object yet).
ScreenMode Desktop() {
  // These are the fallback values; each is replaced below only when the screen reports something
  // usable.
  ScreenMode mode{1024, 768, 60, D3DFMT_X8R8G8B8};
  // The cast also gives null for an application object without a GUI, which has no screens, so
  // that case takes the fallback too.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (QScreen* screen = app ? app->primaryScreen() : nullptr) {
    // Qt reports the size in device-independent pixels; the ratio turns it into physical ones. A
    // screen of 1280 x 720 at ratio 1.5 is listed as 1920 x 1080.
    const QSize size = screen->size() * screen->devicePixelRatio();
    if (size.width() > 0 && size.height() > 0) mode.width = UINT(size.width()), mode.height = UINT(size.height());
    // Rates such as 59.94 are rounded to whole hertz, here 60; a rate that rounds to 0 leaves the
    // default.
    const int refresh = qRound(screen->refreshRate());
    if (refresh > 0) mode.refresh = UINT(refresh);
    if (screen->depth() == 16) mode.format = D3DFMT_R5G6B5;
  }
  return mode;
}

// Full-screen modes as a display driver lists them: the usual sizes up to the
// screen's, each at the usual rates, 16-bit modes before 32-bit ones.
std::vector<ScreenMode> Modes(const ScreenMode& desktop) {
  static const UINT kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},
                                   {1280, 800},  {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},
                                   {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
                                   {2560, 1440}, {2560, 1600}, {3840, 2160}};
  std::vector<std::pair<UINT, UINT>> sizes;
  // Both dimensions must fit: a 1366 x 768 desktop drops 1280 x 800, which is narrow enough but
  // too tall.
  for (const auto& s : kSizes)
    if (s[0] <= desktop.width && s[1] <= desktop.height) sizes.emplace_back(s[0], s[1]);
  // The desktop's own size is added when the table lacks it, so the current mode can be found in
  // the list. The search prevents a duplicate entry.
  if (std::find(sizes.begin(), sizes.end(), std::make_pair(desktop.width, desktop.height)) == sizes.end())
    sizes.emplace_back(desktop.width, desktop.height);
  // Pairs sort by width, then height, which puts an added desktop size in its proper place.
  std::sort(sizes.begin(), sizes.end());
  std::vector<UINT> rates = {60, 75};
  // The same rule for the refresh rate: a 144 Hz screen gives 60, 75 and 144, a 60 Hz screen just
  // 60 and 75.
  if (std::find(rates.begin(), rates.end(), desktop.refresh) == rates.end()) rates.push_back(desktop.refresh);
  std::sort(rates.begin(), rates.end());
  std::vector<ScreenMode> modes;
  // The nesting fixes the order of the list: format, then size, then rate. A 1024 x 768 desktop at
  // 60 Hz has three sizes and two rates, so six 16-bit modes come first and six 32-bit ones
  // follow, twelve in all.
  for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    for (const auto& size : sizes)
      for (UINT rate : rates) modes.push_back({size.first, size.second, rate, format});
  return modes;
}

// Depth formats a colour target of the format can be paired with: what
// cards of the time gave their 32-bit and 16-bit targets. D32 only when the
// renderer can render with it.
bool DepthPairsWith(D3DFORMAT target, D3DFORMAT depth) {
  // CheckDeviceFormat, CheckDepthStencilMatch and IsOfferedDepth all rely on this table, so their
  // answers agree. D16 pairs with every target listed, while D15S1 goes only with 16-bit targets
  // and the 24-bit depths only with 32-bit ones. The renderer's capabilities are consulted just
  // for D32.
  switch (target) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
      return depth == D3DFMT_D16 || depth == D3DFMT_D24S8 || depth == D3DFMT_D24X8 ||
             (depth == D3DFMT_D32 && gl::Caps().depth32);
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return depth == D3DFMT_D16 || depth == D3DFMT_D15S1;
    default:
      return false;
  }
}

bool IsOfferedDepth(D3DFORMAT format) {
  // One target from each group of DepthPairsWith is enough to cover every depth format it accepts.
  return DepthPairsWith(D3DFMT_X8R8G8B8, format) || DepthPairsWith(D3DFMT_R5G6B5, format);
}

// Starts from an all-zero structure, so whatever is not set below is reported as unsupported.
// Programs choose their rendering path from these bits, so a bit belongs here only when the device
// can do what it promises.
D3DCAPS8 MakeCaps(D3DDEVTYPE type) {
  const gl::Capabilities& gl = gl::Caps();
  D3DCAPS8 caps{};
  caps.DeviceType = type;
  caps.AdapterOrdinal = 0;
  caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_CANMANAGERESOURCE;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                 D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
                 D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWRASTERIZATION;
  // The reference rasteriser transforms and lights in software, so only the
  // HAL offers hardware vertex processing and a pure device.
  if (type == D3DDEVTYPE_HAL) caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                           D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_BLENDOP;
  caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                    D3DPRASTERCAPS_MIPMAPLODBIAS;
  caps.ZCmpCaps = caps.AlphaCmpCaps = 0xFF;  // all eight comparisons
  caps.SrcBlendCaps = caps.DestBlendCaps = 0x1FFF;
  caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                   D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
  caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                           D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                            D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
  caps.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP |
                  D3DLINECAPS_FOG;
  // Capped at 4096 even when the renderer can do more: 16384 is reported as 4096, while 2048 stays
  // 2048.
  caps.MaxTextureWidth = caps.MaxTextureHeight = DWORD(std::min(gl.maxTextureSize, 4096));
  caps.MaxTextureRepeat = 8192;
  // Equal to the largest width, so the ratio adds no limit of its own: even a texture of full
  // width and height 1 is within it.
  caps.MaxTextureAspectRatio = caps.MaxTextureWidth;
  // 1 means no anisotropic filtering, in line with the filter bits above and with the initial
  // D3DTSS_MAXANISOTROPY in ResetStates.
  caps.MaxAnisotropy = 1;
  caps.MaxVertexW = 1e10f;
  caps.GuardBandLeft = caps.GuardBandTop = -8192.0f;
  caps.GuardBandRight = caps.GuardBandBottom = 8192.0f;
  caps.StencilCaps = 0xFF;
  caps.FVFCaps = 8;  // texture coordinate sets
  caps.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                       D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                       D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT |
                       D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                       D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA;
  // Matches the eight stages that ResetStates initialises and the eight texture matrices behind
  // SetTransform.
  caps.MaxTextureBlendStages = 8;
  caps.MaxSimultaneousTextures = 8;
  caps.VertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                              D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  caps.MaxActiveLights = 8;
  // The same limit as the initial D3DRS_POINTSIZE_MAX that ResetStates records.
  caps.MaxPointSize = 64.0f;
  caps.MaxPrimitiveCount = 0xFFFFF;
  caps.MaxVertexIndex = 0xFFFFF;
  caps.MaxStreams = 1;
  caps.MaxStreamStride = 256;
  return caps;  // no vertex or pixel shaders: both versions stay 0
}

// Takes one snapshot of the desktop and its mode list when constructed and answers from it for its
// whole life, so mode indices stay stable between the count and the enumeration. A later change of
// the screen shows only in a newly created object.
class Direct3D8 final : public IDirect3D8 {
 public:
  Direct3D8() : desktop_(Desktop()), modes_(Modes(desktop_)) {}

  // Every interface is refused, and the caller's pointer is cleared so that it cannot be used by
  // mistake.
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return refs_.Add(); }
  ULONG Release() override {
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG left = refs_.Drop();
    if (left == 0) delete this;
    return left;
  }

  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
    if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
    // Clearing the structure first, together with copying at most one byte less than each array
    // holds, keeps the strings terminated even when a long renderer name is cut off.
    std::memset(id, 0, sizeof(*id));
    std::strncpy(id->Driver, "Mesa EGL", sizeof(id->Driver) - 1);
    std::strncpy(id->Description, gl::Caps().renderer.c_str(), sizeof(id->Description) - 1);
    // A fixed value, so programs that store the identifier to detect a changed adapter see the
    // same one on each run.
    id->DeviceIdentifier = GUID{0x5645534b, 0x474c, 0x0008, {'V', 'E', 'S', 'K', 'G', 'L', 0, 1}};
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT adapter) override { return adapter == 0 ? UINT(modes_.size()) : 0; }

  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    // Valid indices run from 0 to GetAdapterModeCount minus 1; the list does not wrap.
    if (adapter != 0 || mode >= modes_.size() || !out) return D3DERR_INVALIDCALL;
    const ScreenMode& m = modes_[mode];
    *out = D3DDISPLAYMODE{m.width, m.height, m.refresh, m.format};
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    *out = D3DDISPLAYMODE{desktop_.width, desktop_.height, desktop_.refresh, desktop_.format};
    return D3D_OK;
  }

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer,
                          BOOL windowed) override {
    if (HRESULT hr = CheckAdapterAndType(adapter, type); FAILED(hr)) return hr;
    // A window shares the desktop's format, so a windowed device must name exactly that one; full
    // screen may use either display format.
    if (!IsDisplayFormat(display) || (windowed && display != desktop_.format)) return D3DERR_NOTAVAILABLE;
    // The back buffer has to equal the display format, except that an X8R8G8B8 display also takes
    // A8R8G8B8, which differs only in keeping alpha. An R5G6B5 display accepts nothing but R5G6B5.
    const bool matches = backBuffer == display || (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8);
    return matches ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
    if (HRESULT hr = CheckAdapterAndType(adapter, type); FAILED(hr)) return hr;
    if (!IsDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
    // Only plain surfaces and two-dimensional textures are offered; volumes, cubes and buffers
    // stop here.
    if (resourceType != D3DRTYPE_SURFACE && resourceType != D3DRTYPE_TEXTURE) return D3DERR_NOTAVAILABLE;
    bool ok;
    // Depth usage is tested first and excludes textures. Without a usage flag the resource type
    // selects the question: R8G8B8 is available as an image surface but not as a texture, while P8
    // is available as both.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
      ok = resourceType == D3DRTYPE_SURFACE && DepthPairsWith(adapterFormat, format);
    else if (usage & D3DUSAGE_RENDERTARGET)
      ok = FormatAllows(format, kUseRenderTarget);
    else
      ok = FormatAllows(format, resourceType == D3DRTYPE_TEXTURE ? kUseTexture : kUseImage);
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  // Single-sampled only: the program reads its targets back pixel by pixel,
  // and a chooser offered sample counts would hand them to the user.
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                     D3DMULTISAMPLE_TYPE multiSample) override {
    if (HRESULT hr = CheckAdapterAndType(adapter, type); FAILED(hr)) return hr;
    // The format is judged before the sample count, so an unknown format fails even with
    // D3DMULTISAMPLE_NONE.
    if (!FormatAllows(surfaceFormat, kUseRenderTarget) && !IsOfferedDepth(surfaceFormat))
      return D3DERR_NOTAVAILABLE;
    return multiSample == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTarget,
                                 D3DFORMAT depthStencil) override {
    if (HRESULT hr = CheckAdapterAndType(adapter, type); FAILED(hr)) return hr;
    // All three conditions must hold: R5G6B5 with D16 passes, R5G6B5 with D24S8 does not.
    const bool ok = IsDisplayFormat(adapterFormat) && FormatAllows(renderTarget, kUseRenderTarget) &&
                    DepthPairsWith(renderTarget, depthStencil);
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    if (!caps) return D3DERR_INVALIDCALL;
    // The caller's structure is written only after the checks have passed, so a failed call leaves
    // it as it was.
    if (HRESULT hr = CheckAdapterAndType(adapter, type); FAILED(hr)) return hr;
    *caps = MakeCaps(type);
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
    // Without somewhere to put the result nothing is attempted. Otherwise the result is cleared
    // before the remaining checks, so an early return leaves null there.
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (HRESULT hr = CheckAdapterAndType(adapter, type); FAILED(hr)) return hr;
    const D3DDISPLAYMODE desktop{desktop_.width, desktop_.height, desktop_.refresh, desktop_.format};
    // Create fills a Device pointer, and the address of an interface pointer cannot stand in for
    // it; the conversion happens in the assignment below.
    Device* created = nullptr;
    HRESULT hr = Device::Create(this, type, focusWindow, behavior, params, desktop, &created);
    *device = created;
    return hr;
  }

 private:
  static HRESULT CheckAdapterAndType(UINT adapter, D3DDEVTYPE type) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    // A software type is a valid request with nothing behind it, so it is reported as not
    // available; a value outside the known types is an invalid call. The adapter is judged before
    // either.
    if (type == D3DDEVTYPE_SW) return D3DERR_NOTAVAILABLE;
    return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF ? D3D_OK : D3DERR_INVALIDCALL;
  }

  RefCount refs_;
  // Must stay declared before modes_: members are initialised in declaration order, and the
  // constructor builds the mode list from this one.
  ScreenMode desktop_;
  std::vector<ScreenMode> modes_;
};

}  // namespace
}  // namespace vesk::d3d

// Returns an object holding one reference, which the caller gives back with Release, or null when
// Direct3D is not to be had. Programs have to handle null anyway, since that is how Direct3D
// reports failure here.
IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  const char* disabled = std::getenv("VESK_NO_D3D");
  // Only the exact text 1 turns Direct3D off; a variable set to 0 or yes has no effect.
  if (disabled && std::strcmp(disabled, "1") == 0) return nullptr;
  // The version is compared first, so a mismatched caller is turned away without asking for OpenGL
  // at all.
  if (sdkVersion != D3D_SDK_VERSION || !vesk::gl::Available()) return nullptr;
  return new vesk::d3d::Direct3D8();
}
