// A Direct3D object that answers from a script: per adapter its identifier,
// desktop and display modes, per device type its caps and the display formats
// it runs in, and the format rules every check follows. Any query can be made
// to fail, so that a walk over it meets every kind of refusal.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "d3d8.h"

namespace vidreltest {

struct FakeDevice {
  D3DDEVTYPE type = D3DDEVTYPE_HAL;
  DWORD devCaps = 0;
  DWORD textureOpCaps = 0;
  DWORD vertexShaderVersion = 0;
  bool capsFail = false;
  // Display formats CheckDeviceType accepts (full screen, same back buffer).
  std::set<D3DFORMAT> displayFormats;
};

struct FakeAdapter {
  std::string description = "Fake Adapter";
  bool identifierFails = false;
  bool desktopFails = false;
  D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
  std::vector<D3DDISPLAYMODE> modes;
  std::set<UINT> failingModes;  // EnumAdapterModes fails at these indices
  std::vector<FakeDevice> devices;
  // CheckDeviceFormat with the depth usage: admitted depths per adapter format.
  std::map<D3DFORMAT, std::set<D3DFORMAT>> depthByDisplay;
  // CheckDepthStencilMatch: depths that pair with each render-target format.
  std::map<D3DFORMAT, std::set<D3DFORMAT>> depthByTarget;
  // CheckDeviceFormat with the render-target usage on a texture.
  std::set<D3DFORMAT> targetTextures;
  // CheckDeviceMultiSampleType: the types each surface format allows, per
  // windowed (true) and full-screen (false) use.
  std::map<bool, std::map<D3DFORMAT, std::set<int>>> multiSamples;
};

// Caps bits of the profiles used by the tests.
inline constexpr DWORD kHwTnl = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
inline constexpr DWORD kPure = D3DDEVCAPS_PUREDEVICE;
inline constexpr DWORD kAddSigned = D3DTEXOPCAPS_ADDSIGNED;
inline constexpr DWORD kSelectArg2 = D3DTEXOPCAPS_SELECTARG2;

// A card of the time: 32- and 16-bit modes (some twice at other rates), a
// HAL with a pure device and a REF, both in both formats; depths by the
// target's bit depth; a few sample counts full screen, none in a window.
inline FakeAdapter TypicalAdapter() {
  const D3DFORMAT x8 = D3DFMT_X8R8G8B8, r5 = D3DFMT_R5G6B5;
  FakeAdapter a;
  a.modes = {{640, 480, 60, r5},  {640, 480, 60, x8},  {640, 480, 75, x8},   {800, 600, 60, r5},
             {800, 600, 60, x8},  {800, 600, 85, x8},  {1024, 768, 60, x8}, {1024, 768, 60, r5}};
  a.devices = {{D3DDEVTYPE_HAL, kHwTnl | kPure, kAddSigned | kSelectArg2, 0, false, {x8, r5}},
               {D3DDEVTYPE_REF, 0, kAddSigned | kSelectArg2, 0, false, {x8, r5}}};
  a.depthByDisplay = {{x8, {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D32}}, {r5, {D3DFMT_D16, D3DFMT_D15S1}}};
  a.depthByTarget = {{x8, {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D32}},
                     {D3DFMT_X1R5G5B5, {D3DFMT_D16, D3DFMT_D15S1}},
                     {r5, {D3DFMT_D16, D3DFMT_D15S1}}};
  a.targetTextures = {x8, D3DFMT_X1R5G5B5, r5};
  for (D3DFORMAT f : {x8, r5, D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D32, D3DFMT_D15S1}) {
    a.multiSamples[true][f] = {0};
    a.multiSamples[false][f] = {0, 2, 4};
  }
  return a;
}

class FakeDirect3D : public IDirect3D8 {
 public:
  FakeDirect3D() = default;
  explicit FakeDirect3D(std::vector<FakeAdapter> list) : adapters(std::move(list)) {}
  virtual ~FakeDirect3D() = default;

  HRESULT QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }

  UINT GetAdapterCount() override { return UINT(adapters.size()); }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
    const FakeAdapter* a = At(adapter);
    if (!a || a->identifierFails) return D3DERR_INVALIDCALL;
    std::memset(id, 0, sizeof(*id));
    std::strncpy(id->Description, a->description.c_str(), sizeof(id->Description) - 1);
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT adapter) override {
    const FakeAdapter* a = At(adapter);
    return a ? UINT(a->modes.size()) : 0;
  }

  HRESULT EnumAdapterModes(UINT adapter, UINT index, D3DDISPLAYMODE* mode) override {
    const FakeAdapter* a = At(adapter);
    if (!a || index >= a->modes.size() || a->failingModes.count(index)) return D3DERR_INVALIDCALL;
    *mode = a->modes[index];
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    const FakeAdapter* a = At(adapter);
    if (!a || a->desktopFails) return D3DERR_INVALIDCALL;
    *mode = a->desktop;
    return D3D_OK;
  }

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer,
                          BOOL windowed) override {
    ++checks;
    const FakeDevice* d = Device(adapter, type);
    const bool ok = d && !windowed && display == backBuffer && d->displayFormats.count(display);
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
    ++checks;
    const FakeAdapter* a = At(adapter);
    if (!a || !Device(adapter, type)) return D3DERR_NOTAVAILABLE;
    bool ok = false;
    if (usage == D3DUSAGE_DEPTHSTENCIL && resourceType == D3DRTYPE_SURFACE)
      ok = Has(a->depthByDisplay, adapterFormat, format);
    else if (usage == D3DUSAGE_RENDERTARGET && resourceType == D3DRTYPE_TEXTURE)
      ok = a->targetTextures.count(format) > 0;
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surface, BOOL windowed,
                                     D3DMULTISAMPLE_TYPE samples) override {
    ++checks;
    const FakeAdapter* a = At(adapter);
    if (!a || !Device(adapter, type)) return D3DERR_NOTAVAILABLE;
    auto use = a->multiSamples.find(windowed != FALSE);
    if (use == a->multiSamples.end()) return D3DERR_NOTAVAILABLE;
    auto entry = use->second.find(surface);
    return entry != use->second.end() && entry->second.count(int(samples)) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT target,
                                 D3DFORMAT depth) override {
    ++checks;
    const FakeAdapter* a = At(adapter);
    return a && Device(adapter, type) && Has(a->depthByTarget, target, depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    const FakeDevice* d = Device(adapter, type);
    if (!d || d->capsFail) return D3DERR_NOTAVAILABLE;
    std::memset(caps, 0, sizeof(*caps));
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    caps->DevCaps = d->devCaps;
    caps->TextureOpCaps = d->textureOpCaps;
    caps->VertexShaderVersion = d->vertexShaderVersion;
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8** device) override {
    if (device) *device = nullptr;
    return D3DERR_NOTAVAILABLE;
  }

  std::vector<FakeAdapter> adapters;
  ULONG refs = 1;
  int checks = 0;

 private:
  const FakeAdapter* At(UINT adapter) const { return adapter < adapters.size() ? &adapters[adapter] : nullptr; }
  const FakeDevice* Device(UINT adapter, D3DDEVTYPE type) const {
    const FakeAdapter* a = At(adapter);
    if (!a) return nullptr;
    for (const FakeDevice& d : a->devices)
      if (d.type == type) return &d;
    return nullptr;
  }
  static bool Has(const std::map<D3DFORMAT, std::set<D3DFORMAT>>& rules, D3DFORMAT key, D3DFORMAT value) {
    auto it = rules.find(key);
    return it != rules.end() && it->second.count(value) > 0;
  }
};

}  // namespace vidreltest
