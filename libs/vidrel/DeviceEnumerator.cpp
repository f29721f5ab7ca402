/*
 * Builds the tree of adapters, devices, modes and depth formats by asking Direct3D about one
 * combination after another. For each adapter ReadModeTable gathers the distinct modes once, and
 * BuildDevice then goes through them for each device type. There a display format must pass the
 * device check and get its vertex processing from ChooseBehavior before its modes are added.
 * Depth, multisample and texture lists are worked out only when ConfirmDevice accepted that
 * choice, so an unconfirmed mode stays in the tree with an empty depth list.
 */
#include "DeviceEnumerator.h"

#include <algorithm>

namespace {

// Candidates, in the order they are tried; that order is the order of every
// list built from them.
const D3DDEVTYPE kDeviceTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF, D3DDEVTYPE_SW};
// The unknown format at the end stands for no depth buffer and is admitted without a query, so a
// confirmed mode has at least one depth entry.
const D3DFORMAT kDepthFormats[] = {D3DFMT_D15S1, D3DFMT_D16,      D3DFMT_D16_LOCKABLE, D3DFMT_D24S8,
                                   D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D32,          D3DFMT_UNKNOWN};
// The unknown format is checked like the others; the list's leading 0 is
// added apart from it.
const D3DFORMAT kTextureFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_UNKNOWN};
const D3DMULTISAMPLE_TYPE kMultiSamples[] = {
    D3DMULTISAMPLE_16_SAMPLES, D3DMULTISAMPLE_15_SAMPLES, D3DMULTISAMPLE_14_SAMPLES, D3DMULTISAMPLE_13_SAMPLES,
    D3DMULTISAMPLE_12_SAMPLES, D3DMULTISAMPLE_11_SAMPLES, D3DMULTISAMPLE_10_SAMPLES, D3DMULTISAMPLE_9_SAMPLES,
    D3DMULTISAMPLE_8_SAMPLES,  D3DMULTISAMPLE_7_SAMPLES,  D3DMULTISAMPLE_6_SAMPLES,  D3DMULTISAMPLE_5_SAMPLES,
    D3DMULTISAMPLE_4_SAMPLES,  D3DMULTISAMPLE_3_SAMPLES,  D3DMULTISAMPLE_2_SAMPLES,  D3DMULTISAMPLE_NONE};

const DWORD kSoftware = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
const DWORD kHardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;
const DWORD kMixed = D3DCREATE_MIXED_VERTEXPROCESSING;
const DWORD kPure = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;

}  // namespace

int CDeviceEnumerator::ConfirmDevice(const D3DCAPS8& caps, DWORD dwBehavior, D3DFORMAT) {
  // The pure flag is tested first because it rules the device out whatever its caps say. Caps left
  // at zero offer neither blend and also give 0.
  if (dwBehavior & D3DCREATE_PUREDEVICE) return 0;
  if (caps.TextureOpCaps & D3DTEXOPCAPS_ADDSIGNED) return 1;
  return (caps.TextureOpCaps & D3DTEXOPCAPS_SELECTARG2) ? 1 : 0;
}

void CDeviceEnumerator::EnumerateAdapters(CAdapterList& adapters, DWORD dwVertexShaderVersion) {
  const UINT uCount = GetAdapterCount();
  for (UINT uAdapter = 0; uAdapter < uCount; ++uAdapter) {
    CAdapterInfo* pAdapter = new CAdapterInfo;
    // Added before anything is read, so an adapter without a readable mode table still takes its
    // place, with no devices, and list positions follow the ordinals.
    adapters.Add(pAdapter);
    AdapterModes table;
    if (ReadModeTable(uAdapter, table)) {
      for (D3DDEVTYPE type : kDeviceTypes) {
        CDeviceInfo* pDevice = BuildDevice(uAdapter, type, table, dwVertexShaderVersion);
        if (pDevice) pAdapter->m_Devices.Add(pDevice);
      }
    }
    GetAdapterIdentifier(uAdapter, 0, pAdapter->m_Identifier.GetRecord());
    GetAdapterDisplayMode(uAdapter, pAdapter->m_DesktopMode);
    pAdapter->m_uOrdinal = uAdapter;
  }
}

int CDeviceEnumerator::ReadModeTable(UINT uAdapter, AdapterModes& table) {
  CDXDisplayMode desktop;
  if (!GetAdapterDisplayMode(uAdapter, desktop)) return 0;
  // The desktop format leads, so its modes come first in every device even when the adapter
  // reports another format earlier. With an X8R8G8B8 desktop and reported modes 640x480 R5G6B5 at
  // 60 and 75 Hz, then 640x480 X8R8G8B8, the table holds two modes and the formats X8R8G8B8,
  // R5G6B5.
  table.formats.push_back(desktop.GetFormat());
  const UINT uModes = GetAdapterModeCount(uAdapter);
  for (UINT i = 0; i < uModes; ++i) {
    CDXDisplayMode mode;
    if (!EnumAdapterModes(uAdapter, i, mode)) continue;
    const D3DDISPLAYMODE& m = mode.GetMode();
    // Refresh rates are not kept: modes that differ only there are one.
    const bool bKnown = std::any_of(table.modes.begin(), table.modes.end(), [&](const ModeEntry& e) {
      return e.dwWidth == m.Width && e.dwHeight == m.Height && e.format == m.Format;
    });
    if (bKnown) continue;
    table.modes.push_back({m.Width, m.Height, m.Format});
    if (std::find(table.formats.begin(), table.formats.end(), m.Format) == table.formats.end())
      table.formats.push_back(m.Format);
  }
  return 1;
}

CDeviceInfo* CDeviceEnumerator::BuildDevice(UINT uAdapter, D3DDEVTYPE type, const AdapterModes& table,
                                            DWORD dwVertexShaderVersion) {
  CDeviceInfo* pDevice = new CDeviceInfo;
  // A failed query leaves the caps zeroed, which leads to software vertex
  // processing left unconfirmed.
  GetDeviceCaps(uAdapter, type, pDevice->m_Caps.GetRecord());
  pDevice->SetDeviceType(type);
  for (D3DFORMAT format : table.formats) {
    // The same format serves as display and back buffer, and FALSE asks about full-screen use.
    if (!CheckDeviceType(uAdapter, type, format, format, FALSE)) continue;
    DWORD dwBehavior = 0;
    BOOL bConfirmed = FALSE;
    if (!ChooseBehavior(pDevice->m_Caps.GetCaps(), type, format, dwVertexShaderVersion, dwBehavior, bConfirmed))
      continue;
    CDepthStencilList depths;
    // The list depends on the format, not on the resolution, so it is queried once here and copied
    // deep into each mode below, which then owns its own records.
    if (bConfirmed) BuildDepthStencilList(uAdapter, type, format, depths);
    for (const ModeEntry& entry : table.modes) {
      if (entry.format != format) continue;
      CModeInfo* pMode = new CModeInfo;
      pMode->m_dwWidth = entry.dwWidth;
      pMode->m_dwHeight = entry.dwHeight;
      pMode->m_Format = format;
      pMode->m_dwBehavior = dwBehavior;
      pMode->m_DepthStencils.CopyFrom(depths);
      pDevice->m_Modes.Add(pMode);
    }
  }
  if (pDevice->m_Modes.GetSize() == 0) {
    delete pDevice;
    return nullptr;
  }
  return pDevice;
}

int CDeviceEnumerator::ChooseBehavior(const D3DCAPS8& caps, D3DDEVTYPE type, D3DFORMAT format,
                                      DWORD dwVertexShaderVersion, DWORD& dwBehavior, BOOL& bConfirmed) {
  // Tries the flags in turn; the first one confirmed ends the rule, and
  // without one the last flags tried stay.
  auto tryEach = [&](std::initializer_list<DWORD> flags) {
    for (DWORD dwFlags : flags) {
      dwBehavior = dwFlags;
      bConfirmed = ConfirmDevice(caps, dwFlags, format) ? TRUE : FALSE;
      if (bConfirmed) return;
    }
  };
  if (dwVertexShaderVersion == 0) {
    // Fastest processing comes first. ConfirmDevice refuses pure, so a pure-capable card with a
    // usable blend ends at hardware; without such a blend every try fails and software stays,
    // unconfirmed.
    if (!(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
      tryEach({kSoftware});
    else if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
      tryEach({kPure, kHardware, kMixed, kSoftware});
    else
      tryEach({kHardware, kMixed, kSoftware});
    return 1;
  }
  // Versions compare as plain numbers: a request for 0xFFFE0101 is met by caps of 0xFFFE0101 but
  // not by 0xFFFE0100.
  if (dwVertexShaderVersion <= caps.VertexShaderVersion) {
    tryEach({kHardware, kSoftware});
    return 1;
  }
  // The hardware's shaders fall short: the HAL must run them in software,
  // the reference device has every shader version anyway.
  if (type == D3DDEVTYPE_HAL) {
    tryEach({kSoftware});
    return 1;
  }
  if (type == D3DDEVTYPE_REF) {
    tryEach({kPure});
    return 1;
  }
  // Of the types tried, only SW gets here, and the format is then skipped for it.
  return 0;
}

void CDeviceEnumerator::BuildDepthStencilList(UINT uAdapter, D3DDEVTYPE type, D3DFORMAT format,
                                              CDepthStencilList& out) {
  for (D3DFORMAT depth : kDepthFormats) {
    // Two questions: whether the depth surface exists under this display format, and whether it
    // works together with a render target of that format.
    const bool bAdmitted = depth == D3DFMT_UNKNOWN ||
                           (CheckDeviceFormat(uAdapter, type, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth) &&
                            CheckDepthStencilMatch(uAdapter, type, format, format, depth));
    if (!bAdmitted) continue;
    CDepthStencilInfo* pInfo = new CDepthStencilInfo;
    pInfo->m_Format = depth;
    BuildMultiSampleList(uAdapter, type, format, depth, TRUE, pInfo->m_WindowedMultiSamples);
    BuildMultiSampleList(uAdapter, type, format, depth, FALSE, pInfo->m_FullScreenMultiSamples);
    // The texture checks take no windowed flag, so both lists get the same content; only the
    // multisample lists can differ.
    BuildTextureList(uAdapter, type, format, depth, pInfo->m_WindowedTextures);
    BuildTextureList(uAdapter, type, format, depth, pInfo->m_FullScreenTextures);
    out.Add(pInfo);
  }
}

void CDeviceEnumerator::BuildMultiSampleList(UINT uAdapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT depth,
                                             BOOL bWindowed, CMultiSampleList& out) {
  for (D3DMULTISAMPLE_TYPE samples : kMultiSamples) {
    // Colour and depth surfaces must share one sample type, so both have to support it. If colour
    // offers 4, 2 and none but depth only 2 and none, the list holds 2 and none.
    if (!CheckDeviceMultiSampleType(uAdapter, type, format, bWindowed, samples)) continue;
    if (depth != D3DFMT_UNKNOWN && !CheckDeviceMultiSampleType(uAdapter, type, depth, bWindowed, samples)) continue;
    out.AddType(samples);
  }
}

void CDeviceEnumerator::BuildTextureList(UINT uAdapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT depth,
                                         CFormatList& out) {
  out.AddFormat(D3DFMT_UNKNOWN);
  for (D3DFORMAT texture : kTextureFormats) {
    if (!CheckDeviceFormat(uAdapter, type, format, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, texture)) continue;
    // A texture drawn into with this depth buffer must match it; without a depth buffer the
    // render-target check is enough.
    if (depth != D3DFMT_UNKNOWN && !CheckDepthStencilMatch(uAdapter, type, format, texture, depth)) continue;
    out.AddFormat(texture);
  }
}
