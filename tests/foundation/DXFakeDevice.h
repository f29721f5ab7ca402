// Recording stand-ins for the Direct3D interfaces: every call is written to
// a log (name and arguments), any call can be made to fail, and the objects
// count their references, so the wrappers' logic can be checked call by call.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DXDevice.h"
#include "DXDirect3D.h"
#include "d3d8.h"

namespace dxfake {

// A device shares its log with the surfaces, textures and swap chains it creates, so calls on
// different objects appear in one list in the order they were made.
struct Log {
  std::vector<std::string> calls;
  // Matched against the bare name without arguments, so one entry makes every call of that method
  // fail until it is removed.
  std::set<std::string> failing;  // method names that answer D3DERR_INVALIDCALL

  // The call is written down before its outcome is chosen, so failed calls are in the list too.
  // Name and arguments give "SetTexture(0,1)", and a call without arguments gives the bare name.
  HRESULT Record(const std::string& name, const std::string& args = "") {
    calls.push_back(args.empty() ? name : name + "(" + args + ")");
    return failing.count(name) ? D3DERR_INVALIDCALL : D3D_OK;
  }
  // Counts by prefix, so how much of the call is spelt out decides what is counted. "SetTexture"
  // would also take in "SetTextureStageState", while "SetTexture(" would not, and
  // "SetRenderState(22," narrows the count to one state.
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
};

// Joins the numbers with commas and no spaces, so {0, 1} gives "0,1". Tests compare this text
// literally, so a change of format or argument order breaks their expectations.
inline std::string Args(std::initializer_list<long long> values) {
  std::string out;
  for (long long v : values) out.append(out.empty() ? "" : ",").append(std::to_string(v));
  return out;
}

// Supplies the three IUnknown methods for whichever interface is faked, leaving the derived class
// only that interface's own methods.
template <typename Interface>
class Counted : public Interface {
 public:
  virtual ~Counted() = default;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  // Reaching 0 deletes nothing, so fakes can be locals or members, and a test can still read the
  // count after a wrapper has let go.
  ULONG Release() override { return --refs; }  // the test owns the object
  // The first reference stands for the test's own, so an object held once by a wrapper reads 2 and
  // one fully released by it reads 1.
  ULONG refs = 1;
};

class Surface : public Counted<IDirect3DSurface8> {
 public:
  Surface(Log& log, UINT width, UINT height, D3DFORMAT format) : log_(log) {
    desc = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, 0, D3DPOOL_DEFAULT, 0, D3DMULTISAMPLE_NONE, width, height};
    // Four bytes for each pixel whatever the format, which also covers the narrower rows that
    // LockRect describes. A 64 by 64 surface gets 16384 bytes.
    pixels.assign(size_t(width) * height * 4, 0);
  }
  HRESULT GetDevice(IDirect3DDevice8**) override { return log_.Record("Surface::GetDevice"); }
  // The description is filled in even when the call is set to fail, so callers have to go by the
  // result and not by the contents.
  HRESULT GetDesc(D3DSURFACE_DESC* out) override {
    *out = desc;
    return log_.Record("GetDesc");
  }
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    // With a rectangle the log shows its four sides and then the flags; without one it shows the
    // flags alone.
    const HRESULT hr = log_.Record("LockRect", rect ? Args({rect->left, rect->top, rect->right, rect->bottom, flags})
                                                    : Args({flags}));
    if (SUCCEEDED(hr)) {
      // Goes by the order of the format numbers: D3DFMT_A8R8G8B8 (21) takes 4 bytes, D3DFMT_R5G6B5
      // (23) and D3DFMT_D16 (80) take 2, and D3DFMT_R8G8B8 is singled out for 3.
      const int bytes = desc.Format == D3DFMT_R8G8B8 ? 3 : desc.Format >= D3DFMT_R5G6B5 ? 2 : 4;
      // Rows are packed without padding, so 64 pixels of D3DFMT_X8R8G8B8 give a pitch of 256.
      locked->Pitch = INT(desc.Width) * bytes;
      locked->pBits = pixels.data();
      ++locks;
    }
    return hr;
  }
  HRESULT UnlockRect() override {
    const HRESULT hr = log_.Record("UnlockRect");
    // Only successful calls change the count, so 0 means that every lock gained was also given
    // back.
    if (SUCCEEDED(hr)) --locks;
    return hr;
  }
  D3DSURFACE_DESC desc;
  std::vector<uint8_t> pixels;
  int locks = 0;

 private:
  // Held by reference, so the log has to outlive the surface.
  Log& log_;
};

// A texture with a single level. That level is a surface held by value, so the texture's locks and
// the surface's locks work on the same pixels and the same lock count.
class Texture : public Counted<IDirect3DTexture8> {
 public:
  Texture(Log& log, UINT width, UINT height, D3DFORMAT format) : level(log, width, height, format), log_(log) {}
  HRESULT GetDevice(IDirect3DDevice8**) override { return log_.Record("Texture::GetDevice"); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC* desc) override {
    *desc = level.desc;
    return log_.Record("GetLevelDesc");
  }
  HRESULT GetSurfaceLevel(UINT index, IDirect3DSurface8** surface) override {
    const HRESULT hr = log_.Record("GetSurfaceLevel", Args({index}));
    // Follows the COM rule that a returned interface carries a reference for the caller. On
    // failure neither the count nor the caller's pointer is touched.
    if (SUCCEEDED(hr)) level.AddRef(), *surface = &level;
    return hr;
  }
  HRESULT LockRect(UINT, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    // The surface does the recording, so a lock made through the texture appears once in the log,
    // in the same form as a lock made on the surface.
    return level.LockRect(locked, rect, flags);
  }
  HRESULT UnlockRect(UINT) override { return level.UnlockRect(); }
  Surface level;

 private:
  Log& log_;
};

class SwapChain : public Counted<IDirect3DSwapChain8> {
 public:
  SwapChain(Log& log, UINT width, UINT height) : back(log, width, height, D3DFMT_X8R8G8B8), log_(log) {}
  HRESULT Present(const RECT*, const RECT*, HWND, const struct _RGNDATA*) override { return log_.Record("Present"); }
  // The index and type are only logged; every successful call hands out the one back buffer with a
  // reference added.
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override {
    const HRESULT hr = log_.Record("GetBackBuffer", Args({index, type}));
    if (SUCCEEDED(hr)) back.AddRef(), *surface = &back;
    return hr;
  }
  Surface back;

 private:
  Log& log_;
};

// Objects the device hands out live as long as the device.
class Device : public Counted<IDirect3DDevice8> {
 public:
  Device() : target(log, 64, 64, D3DFMT_X8R8G8B8), depth(log, 64, 64, D3DFMT_D16) {}
  // Deletes the created objects whatever their reference counts say, so a wrapper that still holds
  // one must let go before the device is destroyed.
  ~Device() {
    for (Surface* s : created) delete s;
    for (Texture* t : textures) delete t;
    for (SwapChain* c : chains) delete c;
  }

  HRESULT TestCooperativeLevel() override { return log.Record("TestCooperativeLevel"); }
  HRESULT GetDirect3D(IDirect3D8**) override { return log.Record("GetDirect3D"); }
  HRESULT GetDeviceCaps(D3DCAPS8*) override { return log.Record("GetDeviceCaps"); }
  HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return log.Record("GetDisplayMode"); }
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) override {
    return log.Record("GetCreationParameters");
  }
  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* p, IDirect3DSwapChain8** chain) override {
    const HRESULT hr = log.Record("CreateAdditionalSwapChain", Args({p->BackBufferWidth, p->BackBufferHeight}));
    // The comma joins both steps under the if, so a failed call neither creates a chain nor writes
    // the caller's pointer. The new object's first reference is the one the caller receives.
    if (SUCCEEDED(hr)) chains.push_back(new SwapChain(log, p->BackBufferWidth, p->BackBufferHeight)), *chain = chains.back();
    return hr;
  }
  HRESULT Present(const RECT*, const RECT*, HWND, const struct _RGNDATA*) override { return log.Record("Present"); }
  HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override { return log.Record("GetBackBuffer"); }
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override {
    HRESULT hr = log.Record("CreateTexture", Args({w, h, levels, usage, format, pool}));
    // Applies even when the failing set does not name the method. The attempt is already in the
    // log by then, so a test can still count it.
    if (format == D3DFMT_UNKNOWN) hr = D3DERR_INVALIDCALL;  // as the platform answers
    if (SUCCEEDED(hr)) textures.push_back(new Texture(log, w, h, format)), *texture = textures.back();
    return hr;
  }
  HRESULT CreateRenderTarget(UINT w, UINT h, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms, BOOL lockable,
                             IDirect3DSurface8** surface) override {
    const HRESULT hr = log.Record("CreateRenderTarget", Args({w, h, format, ms, lockable}));
    // Kept in the same list as the depth surfaces, in order of creation; the destructor deletes
    // both kinds.
    if (SUCCEEDED(hr)) created.push_back(new Surface(log, w, h, format)), *surface = created.back();
    return hr;
  }
  HRESULT CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                    IDirect3DSurface8** surface) override {
    const HRESULT hr = log.Record("CreateDepthStencilSurface", Args({w, h, format, ms}));
    if (SUCCEEDED(hr)) created.push_back(new Surface(log, w, h, format)), *surface = created.back();
    return hr;
  }
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override {
    return log.Record("CreateImageSurface");
  }
  HRESULT SetRenderTarget(IDirect3DSurface8* rt, IDirect3DSurface8* ds) override {
    // The pair is stored before the outcome is known, so refused calls take a place in the list
    // too. No reference is added to either surface.
    setTargets.emplace_back(rt, ds);
    return log.Record("SetRenderTarget");
  }
  HRESULT GetRenderTarget(IDirect3DSurface8** rt) override {
    const HRESULT hr = log.Record("GetRenderTarget");
    // Hands out the built-in target whatever was set through SetRenderTarget, so it stands for the
    // target the device was created with.
    if (SUCCEEDED(hr)) target.AddRef(), *rt = &target;
    return hr;
  }
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** ds) override {
    // Having no depth buffer is reported as D3DERR_NOTFOUND, a different code from the one the
    // failing set gives, so callers can tell the two apart.
    if (!hasDepth) {
      log.Record("GetDepthStencilSurface");
      return D3DERR_NOTFOUND;
    }
    const HRESULT hr = log.Record("GetDepthStencilSurface");
    if (SUCCEEDED(hr)) depth.AddRef(), *ds = &depth;
    return hr;
  }
  HRESULT BeginScene() override { return log.Record("BeginScene"); }
  HRESULT EndScene() override { return log.Record("EndScene"); }
  HRESULT Clear(DWORD count, const D3DRECT*, DWORD flags, D3DCOLOR colour, float, DWORD) override {
    // The depth and stencil values are left out of the log, so a test can check the flags and the
    // colour but not those two.
    return log.Record("Clear", Args({count, flags, colour}));
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override {
    // Stored before the result is chosen, so the matrix is here even when the call fails, unlike
    // render states, which are stored only on success.
    transforms[state] = *m;
    return log.Record("SetTransform", Args({state}));
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return log.Record("GetTransform"); }
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return log.Record("MultiplyTransform"); }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return log.Record("SetViewport"); }
  HRESULT GetViewport(D3DVIEWPORT8*) override { return log.Record("GetViewport"); }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return log.Record("SetMaterial"); }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return log.Record("GetMaterial"); }
  HRESULT SetLight(DWORD index, const D3DLIGHT8*) override { return log.Record("SetLight", Args({index})); }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return log.Record("GetLight"); }
  HRESULT LightEnable(DWORD index, BOOL on) override { return log.Record("LightEnable", Args({index, on})); }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return log.Record("GetLightEnable"); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    const HRESULT hr = log.Record("SetRenderState", Args({state, value}));
    // A refused value leaves the old one in place, so the map shows what the device really holds
    // and can be compared with the wrapper's cache.
    if (SUCCEEDED(hr)) renderStates[state] = value;
    return hr;
  }
  // Looking up a state that was never set adds it to the map with the value 0, so an unprepared
  // device reads back as all zeros.
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    *value = renderStates[state];
    return log.Record("GetRenderState", Args({state}));
  }
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override {
    const HRESULT hr = log.Record("GetTexture", Args({stage}));
    *texture = stageTextures[stage];
    // The caller owns the added reference and has to release it. A stage that was never set
    // answers with null, and then there is nothing to count.
    if (SUCCEEDED(hr) && *texture) (*texture)->AddRef();
    return hr;
  }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
    // Logs 1 or 0 in place of the address, which keeps the text the same from run to run.
    const HRESULT hr = log.Record("SetTexture", Args({stage, texture ? 1 : 0}));
    // Only the pointer is stored and no reference is added, so the texture must live for as long
    // as it may be asked for again.
    if (SUCCEEDED(hr)) stageTextures[stage] = texture;
    return hr;
  }
  // Keyed by stage and type together, so one type can hold different values on different stages; a
  // pair that was never set reads as 0.
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
    *value = stageStates[{stage, type}];
    return log.Record("GetTextureStageState", Args({stage, type}));
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    const HRESULT hr = log.Record("SetTextureStageState", Args({stage, type, value}));
    if (SUCCEEDED(hr)) stageStates[{stage, type}] = value;
    return hr;
  }
  HRESULT SetPaletteEntries(UINT, const struct tagPALETTEENTRY*) override { return log.Record("SetPaletteEntries"); }
  HRESULT GetPaletteEntries(UINT, struct tagPALETTEENTRY*) override { return log.Record("GetPaletteEntries"); }
  HRESULT SetCurrentTexturePalette(UINT) override { return log.Record("SetCurrentTexturePalette"); }
  HRESULT GetCurrentTexturePalette(UINT*) override { return log.Record("GetCurrentTexturePalette"); }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void*, UINT stride) override {
    // The vertices themselves are not recorded, only the primitive type, the count and the stride.
    return log.Record("DrawPrimitiveUP", Args({type, count, stride}));
  }
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                 UINT) override {
    return log.Record("DrawIndexedPrimitiveUP");
  }
  HRESULT SetVertexShader(DWORD fvf) override { return log.Record("SetVertexShader", Args({fvf})); }
  HRESULT GetVertexShader(DWORD*) override { return log.Record("GetVertexShader"); }

  // Must stay ahead of the surfaces: members are constructed in declaration order, and target and
  // depth take a reference to this log.
  Log log;
  Surface target, depth;
  // Cleared by a test before the device is created, to play a device without a depth buffer.
  bool hasDepth = true;
  std::map<DWORD, DWORD> renderStates;
  std::map<std::pair<DWORD, DWORD>, DWORD> stageStates;
  std::map<DWORD, IDirect3DBaseTexture8*> stageTextures;
  std::map<DWORD, D3DMATRIX> transforms;
  // Target and depth surface of each SetRenderTarget call, in call order, so a switch followed by
  // a restore leaves entries 0 and 1.
  std::vector<std::pair<IDirect3DSurface8*, IDirect3DSurface8*>> setTargets;
  std::vector<Surface*> created;
  std::vector<Texture*> textures;
  std::vector<SwapChain*> chains;
};

// A Direct3D object that hands out one fake device and may change the
// parameters it is given, as the platform completes them.
class Direct3D : public Counted<IDirect3D8> {
 public:
  explicit Direct3D(Device& device) : device_(device) {}
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return log.Record("GetAdapterIdentifier"); }
  UINT GetAdapterModeCount(UINT) override { return 0; }
  HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return log.Record("EnumAdapterModes"); }
  // Reports one fixed desktop mode, so code that asks for the current mode gets the same answer on
  // every machine.
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* mode) override {
    *mode = D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8};
    return log.Record("GetAdapterDisplayMode");
  }
  HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return log.Record("CheckDeviceType"); }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override {
    return log.Record("CheckDeviceFormat");
  }
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) override {
    return log.Record("CheckDeviceMultiSampleType");
  }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override {
    return log.Record("CheckDepthStencilMatch");
  }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return log.Record("GetDeviceCaps"); }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD behavior, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice8** device) override {
    const HRESULT hr = log.Record("CreateDevice", Args({adapter, type, behavior}));
    // Done on failure as well. A caller that hands over its own parameters finds its count changed
    // to 7, which is how a test can tell whether a copy was passed.
    params->BackBufferCount = 7;  // the platform completes the copy it is given
    // Every successful call returns the same device with one more reference, so two creations
    // share its log and its states.
    if (SUCCEEDED(hr)) device_.AddRef(), *device = &device_;
    return hr;
  }
  // Separate from the device's log, so a failure of CreateDevice has to be entered here and its
  // call is counted here.
  Log log;

 private:
  // Only referred to, so the device must outlive this object.
  Device& device_;
};

// A device wrapper attached to a fresh fake device, its creation calls
// cleared from the log.
class AttachedDevice : public ::testing::Test {
 protected:
  // The interface has to be attached before CreateDevice can reach the fake. ASSERT ends the setup
  // on failure, and gtest then skips the test body.
  void SetUp() override {
    direct3D.Attach(&fakeD3D, 0);
    ASSERT_EQ(direct3D.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    CDXPresentParams(), device),
              1);
    // Creation sends many queries of its own; without this a test's counts and call positions
    // would not start from zero.
    fake.log.calls.clear();
  }

  // The fakes come before the wrappers on purpose of order: members are destroyed in reverse, so
  // the wrappers go first and can still release into living fakes.
  Device fake;
  Direct3D fakeD3D{fake};
  CDXDirect3D direct3D;
  CDXDevice device;
};

}  // namespace dxfake
