/*
 * Wraps the device calls and remembers the states it has sent, so that repeated settings can be
 * skipped. After a device is attached, OnAttach must fill the caches from it, because the zeros
 * left by a reset say nothing about the device. From then on the cached setters compare with the
 * tables first and update them only after the device has accepted the value. A state changed
 * directly through GetDevice bypasses the tables and leaves them out of date. ReleaseInterface
 * drops the device's surfaces and resets the tables before the interface itself goes.
 */
#include "DXDevice.h"

#include "DXCamera.h"
#include "DXDirect3D.h"
#include "DXLight.h"
#include "DXSurface.h"
#include "DXTexture.h"

namespace {

// The position here is the index in CDXRenderStateTable, and the list must have exactly kCount
// ids, since a shorter one would be filled up with id 0. States not listed, such as D3DRS_WRAP0,
// are still sent by SetRenderState but never skipped.
const DWORD kRenderStateIds[CDXRenderStateTable::kCount] = {
    D3DRS_CULLMODE,         D3DRS_FILLMODE,          D3DRS_SHADEMODE,
    D3DRS_CLIPPING,         D3DRS_CLIPPLANEENABLE,   D3DRS_AMBIENT,
    D3DRS_ZENABLE,          D3DRS_ZWRITEENABLE,      D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_LIGHTING,         D3DRS_SPECULARENABLE,    D3DRS_DITHERENABLE,
    D3DRS_BLENDOP,          D3DRS_SRCBLEND,          D3DRS_DESTBLEND,
    D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE,   D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,        D3DRS_FOGENABLE,         D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,     D3DRS_FOGSTART,          D3DRS_FOGEND,
    D3DRS_FOGDENSITY,       D3DRS_FOGVERTEXMODE,     D3DRS_COLORVERTEX,
    D3DRS_VERTEXBLEND,      D3DRS_LOCALVIEWER,       D3DRS_NORMALIZENORMALS,
    D3DRS_WRAP1,            D3DRS_WRAP2,             D3DRS_WRAP3,
    D3DRS_WRAP4,            D3DRS_WRAP5,             D3DRS_WRAP6,
    D3DRS_WRAP7};

const DWORD kTextureStageIds[CDXTextureStageTable::kCount] = {D3DTSS_ALPHAOP,  D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
                                                               D3DTSS_COLOROP,  D3DTSS_COLORARG1, D3DTSS_COLORARG2};

// A linear search shared by both tables: D3DRS_ZENABLE, for example, is found at index 6. When
// nothing matches, entry is left untouched, and it may be null if only the index is wanted.
template <typename Entries>
int FindIn(const Entries& entries, int count, DWORD state, CDXStateEntry* entry) {
  for (int i = 0; i < count; ++i) {
    if (entries[i].m_dwState != state) continue;
    if (entry) *entry = entries[i];
    return i;
  }
  return -1;
}

}  // namespace

void CDXRenderStateTable::Reset() {
  for (int i = 0; i < kCount; ++i) m_Entries[i] = CDXStateEntry{kRenderStateIds[i], 0};
}

void CDXRenderStateTable::CopyFrom(const CDXRenderStateTable& other) {
  for (int i = 0; i < kCount; ++i) m_Entries[i] = other.m_Entries[i];
}

int CDXRenderStateTable::Find(DWORD state, CDXStateEntry* entry) const { return FindIn(m_Entries, kCount, state, entry); }

void CDXTextureStageTable::Reset() {
  for (int i = 0; i < kCount; ++i) m_Entries[i] = CDXStateEntry{kTextureStageIds[i], 0};
}

int CDXTextureStageTable::Find(DWORD state, CDXStateEntry* entry) const {
  return FindIn(m_Entries, kCount, state, entry);
}

// The three helpers live as long as the wrapper and are reused from one device to the next, so
// references to them stay valid across a device change.
CDXDevice::CDXDevice()
    : m_pRenderTarget(new CDXSurface), m_pDepthStencil(new CDXSurface), m_pMaterial(new CDXMaterial) {}

CDXDevice::~CDXDevice() {
  // This has to come before the deletes, because Clear still uses m_pMaterial.
  CDXDevice::Clear();
  delete m_pRenderTarget;
  delete m_pDepthStencil;
  delete m_pMaterial;
}

void CDXDevice::Clear() {
  CDXInterface::Clear();
  m_pMaterial->Clear();
  m_WorldMatrix.SetIdentity();
}

void CDXDevice::ResetCaches() {
  m_RenderStates.Reset();
  for (CDXTextureStageTable& stage : m_TextureStages) {
    stage.Reset();
    // The textures belonged to the device being let go; a new texture at a
    // reused address must not look as if it were already set.
    stage.SetTexture(nullptr, 1);
  }
}

int CDXDevice::ReleaseInterface() {
  // Both surfaces were fetched from the device, so they are let go before the device is.
  m_pRenderTarget->Release();
  m_pDepthStencil->Release();
  ResetCaches();
  return CDXInterface::ReleaseInterface();
}

int CDXDevice::OnAttach() {
  // The results go into locals so that all three reads run; joined directly with &&, a failure
  // would skip the later ones.
  const int states = ReadRenderStates();
  const int stages = ReadTextureStageStates();
  const int targets = GetRenderTargets();
  return states && stages && targets;
}

int CDXDevice::BeginScene() { return KeepResult(GetDevice()->BeginScene()); }

int CDXDevice::EndScene() { return KeepResult(GetDevice()->EndScene()); }

int CDXDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
  return KeepResult(GetDevice()->Clear(count, rects, flags, colour, z, stencil));
}

int CDXDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  return KeepResult(GetDevice()->DrawPrimitiveUP(type, primitiveCount, vertices, stride));
}

int CDXDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const float* matrix) {
  if (type == D3DTS_WORLD) m_WorldMatrix.SetMatrix(matrix);
  return KeepResult(GetDevice()->SetTransform(type, reinterpret_cast<const D3DMATRIX*>(matrix)));
}

int CDXDevice::SetMaterial(const D3DMATERIAL8& material) {
  m_pMaterial->CopyFrom(material);
  return KeepResult(GetDevice()->SetMaterial(&material));
}

int CDXDevice::SetLight(DWORD index, const D3DLIGHT8& light) { return KeepResult(GetDevice()->SetLight(index, &light)); }

int CDXDevice::LightEnable(DWORD index, BOOL enable) { return KeepResult(GetDevice()->LightEnable(index, enable)); }

int CDXDevice::SetAmbient(D3DCOLOR colour) {
  // Always sent; the cache follows, so that a later cached call compares
  // against what the device really holds.
  if (!KeepResult(GetDevice()->SetRenderState(D3DRS_AMBIENT, colour))) return 0;
  // The entry is written directly, so m_byRenderStateResult still describes the last
  // SetRenderState call.
  const int index = m_RenderStates.Find(D3DRS_AMBIENT);
  if (index >= 0) m_RenderStates.GetAt(index).m_dwValue = colour;
  return 1;
}

int CDXDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  return KeepResult(GetDevice()->GetRenderState(state, value));
}

int CDXDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) {
  return KeepResult(GetDevice()->GetTextureStageState(stage, state, value));
}

int CDXDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  return KeepResult(GetDevice()->GetTexture(stage, texture));
}

// Returns 1 only when the device took a new value. A 0 means either already set or refused, and
// m_byRenderStateResult tells the two apart. With force the device is called even when the cached
// value matches.
int CDXDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value, int force) {
  const int index = m_RenderStates.Find(state);
  if (!force && index >= 0 && m_RenderStates.GetAt(index).m_dwValue == value) {
    m_byRenderStateResult = kUnchanged;
    return 0;
  }
  // The cache is left alone on failure, so the next call with this value is not taken for
  // unchanged and tries again.
  if (!KeepResult(GetDevice()->SetRenderState(state, value))) {
    m_byRenderStateResult = kFailed;
    return 0;
  }
  if (index >= 0) m_RenderStates.GetAt(index).SetValue(value, 1);
  m_byRenderStateResult = kSet;
  return 1;
}

// Sends the whole table, including entries still at 0 from a reset. Single failures do not stop
// the loop, and m_byRenderStateResult afterwards speaks only for the last entry.
void CDXDevice::SetRenderStateTable(const CDXRenderStateTable& table, int force) {
  for (int i = 0; i < CDXRenderStateTable::kCount; ++i) {
    const CDXStateEntry& entry = table.GetAt(i);
    SetRenderState(D3DRENDERSTATETYPE(entry.m_dwState), entry.m_dwValue, force);
  }
}

int CDXDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value, int force) {
  // The stage indexes the array directly, so it must be 0 to 7; the same holds for the texture
  // methods below.
  CDXTextureStageTable& table = m_TextureStages[stage];
  const int index = table.Find(state);
  if (!force && index >= 0 && table.GetAt(index).m_dwValue == value) {
    m_byTextureStageResult = kUnchanged;
    return 0;
  }
  if (!KeepResult(GetDevice()->SetTextureStageState(stage, state, value))) {
    m_byTextureStageResult = kFailed;
    return 0;
  }
  if (index >= 0) table.GetAt(index).SetValue(value, 1);
  m_byTextureStageResult = kSet;
  return 1;
}

int CDXDevice::SetTexture(DWORD stage, CDXTexture* texture, int force) {
  return SetTextureInterface(stage, texture ? texture->GetInterface() : nullptr, force);
}

// Textures are compared by address only. The result is shared with SetTextureStageState through
// m_byTextureStageResult, so it must be read before the next call of either.
int CDXDevice::SetTextureInterface(DWORD stage, IDirect3DBaseTexture8* texture, int force) {
  CDXTextureStageTable& table = m_TextureStages[stage];
  if (!force && texture == table.GetTexture()) {
    m_byTextureStageResult = kUnchanged;
    return 0;
  }
  // Once the old texture is unset, the cache holds null. If the device then refuses the new
  // texture, the cache still matches the empty stage.
  ResetTexture(stage, 0);
  if (!KeepResult(GetDevice()->SetTexture(stage, texture))) {
    m_byTextureStageResult = kFailed;
    return 0;
  }
  table.SetTexture(texture, 1);
  m_byTextureStageResult = kSet;
  return 1;
}

// Without force, a stage cached as empty costs no device call and gives 0, the same answer as a
// failed call. With force, null is sent whatever the cache says.
int CDXDevice::ResetTexture(DWORD stage, int force) {
  CDXTextureStageTable& table = m_TextureStages[stage];
  if (!table.GetTexture() && !force) return 0;
  if (!KeepResult(GetDevice()->SetTexture(stage, nullptr))) return 0;
  table.SetTexture(nullptr, 1);
  return 1;
}

int CDXDevice::SetVertexShader(DWORD fvf, int force) {
  if (!force && fvf == m_dwVertexShader) return 0;
  if (!KeepResult(GetDevice()->SetVertexShader(fvf))) return 0;
  m_dwVertexShader = fvf;
  return 1;
}

int CDXDevice::GetRenderTarget(CDXSurface& surface) {
  IDirect3DSurface8* target = nullptr;
  if (!KeepResult(GetDevice()->GetRenderTarget(&target))) return 0;
  // The device's getter adds a reference, which is passed on to the surface here. On failure the
  // caller's surface keeps what it had.
  surface.Attach(target, 1);
  return 1;
}

int CDXDevice::GetDepthStencilSurface(CDXSurface& surface) {
  IDirect3DSurface8* depth = nullptr;
  if (!KeepResult(GetDevice()->GetDepthStencilSurface(&depth))) return 0;
  surface.Attach(depth, 1);
  return 1;
}

int CDXDevice::GetRenderTargets() {
  // The target is asked for first so that m_hrLast, read below, still belongs to the depth query;
  // no other device call may come between the two.
  const int target = GetRenderTarget(*m_pRenderTarget);
  // A device without a depth buffer answers "not found", which is no failure.
  const int depth = GetDepthStencilSurface(*m_pDepthStencil) || m_hrLast == D3DERR_NOTFOUND;
  return target && depth;
}

int CDXDevice::SetRenderTarget(CDXSurface* target, CDXSurface* depth) {
  return KeepResult(GetDevice()->SetRenderTarget(target ? target->GetInterface() : nullptr,
                                                 depth ? depth->GetInterface() : nullptr));
}

// SetRenderTarget always sets both surfaces, so the current depth buffer is fetched and passed
// back in along with the new target.
int CDXDevice::SetRenderTargetKeepDepth(CDXSurface& target) {
  CDXSurface depth;  // lets the fetched depth surface go again
  GetDepthStencilSurface(depth);
  return SetRenderTarget(&target, &depth);
}

int CDXDevice::SetRenderTargetSet(CDXRenderTargetSet& set) { return set.MakeCurrent(*this); }

// Goes back to the surfaces last recorded by GetRenderTargets, normally in OnAttach. Calling
// GetRenderTargets while another target is current would make that one the target restored here.
int CDXDevice::RestoreRenderTarget() { return SetRenderTarget(m_pRenderTarget, m_pDepthStencil); }

int CDXDevice::CreateRenderTarget(CDXSurface& surface, const CIntPoint& size, D3DFORMAT format,
                                  D3DMULTISAMPLE_TYPE multiSample, int lockable) {
  CIntPoint rounded;
  // The surface can be larger than asked for: 101 x 60 becomes 104 x 60. Code that needs the real
  // size must not rely on the size it passed in.
  RoundSizeTo4(rounded, size);
  IDirect3DSurface8* created = nullptr;
  if (!KeepResult(GetDevice()->CreateRenderTarget(UINT(rounded.x), UINT(rounded.y), format, multiSample, lockable,
                                                  &created)))
    return 0;
  surface.Attach(created, 1);
  return 1;
}

int CDXDevice::CreateDepthStencilSurface(CDXSurface& surface, const CIntPoint& size, D3DFORMAT format,
                                         D3DMULTISAMPLE_TYPE multiSample) {
  CIntPoint rounded;
  RoundSizeTo4(rounded, size);
  IDirect3DSurface8* created = nullptr;
  if (!KeepResult(
          GetDevice()->CreateDepthStencilSurface(UINT(rounded.x), UINT(rounded.y), format, multiSample, &created)))
    return 0;
  surface.Attach(created, 1);
  return 1;
}

// Relies on SetProjection having built the camera's matrix and on a projection kind from 0 to 3.
// The 1 returned does not report on the two transforms.
int CDXDevice::SetCamera(const CDXCamera& camera) {
  float matrix[16];
  camera.GetProjectionMatrix(matrix);
  SetTransform(D3DTS_PROJECTION, matrix);
  camera.MakeViewMatrix(matrix);
  SetTransform(D3DTS_VIEW, matrix);
  return 1;
}

int CDXDevice::ReadRenderStates() {
  for (int i = 0; i < CDXRenderStateTable::kCount; ++i) {
    CDXStateEntry& entry = m_RenderStates.GetAt(i);
    DWORD value = 0;
    // The first failed query ends the read: entries before it hold device values, the rest keep
    // what they had.
    if (!GetRenderState(D3DRENDERSTATETYPE(entry.m_dwState), &value)) return 0;
    entry.m_dwValue = value;
  }
  return 1;
}

int CDXDevice::ReadTextureStageStates() {
  int all = 1;
  for (DWORD stage = 0; stage < 8; ++stage) {
    CDXTextureStageTable& table = m_TextureStages[stage];
    // Each stage is read on its own: a failed query ends that stage and makes the result 0, but
    // the remaining stages are still read.
    int read = 1;
    for (int i = 0; i < CDXTextureStageTable::kCount && read; ++i) {
      CDXStateEntry& entry = table.GetAt(i);
      DWORD value = 0;
      read = GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(entry.m_dwState), &value);
      if (read) entry.m_dwValue = value;
    }
    IDirect3DBaseTexture8* texture = nullptr;
    if (read && GetTexture(stage, &texture)) {
      // Only recorded: the reference the query added goes back at once.
      table.SetTexture(texture, 1);
      if (texture) texture->Release();
    } else {
      all = 0;
    }
  }
  return all;
}
