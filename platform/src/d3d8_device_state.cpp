// Recorded device state: render states, texture stages, transforms, the
// viewport, the material and the lights, with Direct3D's initial values.
#include <cstring>

#include "d3d8_device.h"

namespace vesk::d3d {
namespace {

// Float-valued render states travel in DWORD slots, so the bits are carried over unchanged instead
// of the number being converted: 1.0f becomes 0x3F800000, not 1. memcpy does this without breaking
// the aliasing rules a pointer cast would break.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

D3DMATRIX Identity() {
  // The empty braces zero all sixteen elements, so only the diagonal has to be written.
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Vertex blending is not offered, so only the first world matrix exists.
D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state, D3DMATRIX& world, D3DMATRIX& view, D3DMATRIX& projection,
                         std::array<D3DMATRIX, 8>& textures) {
  // Returns a pointer into the device's own matrices, so SetTransform, GetTransform and
  // MultiplyTransform share one rule about which states exist. The texture states are consecutive:
  // D3DTS_TEXTURE2 minus D3DTS_TEXTURE0 gives slot 2. Any other state yields nullptr, which the
  // callers turn into D3DERR_INVALIDCALL.
  if (state == D3DTS_VIEW) return &view;
  if (state == D3DTS_PROJECTION) return &projection;
  if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) return &textures[state - D3DTS_TEXTURE0];
  if (state == D3DTS_WORLD) return &world;
  return nullptr;
}

}  // namespace

// Reads depthStencil_ and renderTarget_, so both must already be in place: they decide the initial
// depth test and the viewport size. Bound textures, lights and the vertex format are not touched
// here.
void Device::ResetStates() {
  sent_.valid = false;
  // Zero is the starting value of every state not named below, so the assignments list just the
  // ones that differ, plus a few zeros written out for clarity.
  renderStates_.fill(0);
  DWORD* rs = renderStates_.data();
  rs[D3DRS_ZENABLE] = depthStencil_ ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Float states must go through FloatBits; assigning 1.0f directly would store the integer 1,
  // which reads back as a tiny float.
  rs[D3DRS_FOGSTART] = FloatBits(0.0f);
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(0.0f);
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0x0F;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

  for (DWORD stage = 0; stage < 8; ++stage) {
    DWORD* ts = stageStates_[stage].data();
    // Covers indices 0 to 28; the highest one, 28, is D3DTSS_RESULTARG, set below.
    std::fill(ts, ts + 29, 0);
    // Only stage 0 starts active. Direct3D ends the texture cascade at the first stage whose
    // colour operation is D3DTOP_DISABLE, so later stages stay out until a program turns them on.
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    // Each stage starts with the texture coordinate set of its own number: stage 3 reads set 3.
    ts[D3DTSS_TEXCOORDINDEX] = stage;
    ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    ts[D3DTSS_MAXANISOTROPY] = 1;
  }
  world_ = view_ = projection_ = Identity();
  textureTransforms_.fill(Identity());
  material_ = D3DMATERIAL8{};
  // The viewport starts as the whole render target with the full depth range 0 to 1, or with zero
  // size when there is no target.
  viewport_ = D3DVIEWPORT8{0, 0, renderTarget_ ? renderTarget_->width() : 0,
                           renderTarget_ ? renderTarget_->height() : 0, 0.0f, 1.0f};
}

// The matrix is copied, so the caller may reuse its own afterwards. An unknown state or a null
// pointer changes nothing.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(state, world_, view_, projection_, textureTransforms_);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *slot = *matrix;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(state, world_, view_, projection_, textureTransforms_);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return D3D_OK;
}

// Vectors are rows in Direct3D, so the left factor acts first. With a scale by 2 in the slot and a
// translation by 3 given, x = 1 becomes (1 + 3) * 2 = 8, not 1 * 2 + 3 = 5. The product is built
// in a separate matrix because each of its rows reads all four rows of the slot.
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(state, world_, view_, projection_, textureTransforms_);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  // The given matrix is applied first: slot = matrix * slot.
  D3DMATRIX result{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      result.m[r][c] = matrix->m[r][0] * slot->m[0][c] + matrix->m[r][1] * slot->m[1][c] +
                       matrix->m[r][2] * slot->m[2][c] + matrix->m[r][3] * slot->m[3][c];
  *slot = result;
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  if (!viewport || !renderTarget_) return D3DERR_INVALIDCALL;
  // The rectangle must lie wholly inside the current target: on one 640 wide, X = 600 allows a
  // Width of 40 but not 41. MinZ may equal MaxZ. A refused viewport leaves the previous one in
  // force.
  if (viewport->Width == 0 || viewport->Height == 0 || viewport->X + viewport->Width > renderTarget_->width() ||
      viewport->Y + viewport->Height > renderTarget_->height() || viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f ||
      viewport->MinZ > viewport->MaxZ)
    return D3DERR_INVALIDCALL;
  viewport_ = *viewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  material_ = *material;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = material_;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  // Point, spot and directional are consecutive values, so two comparisons cover the valid types.
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  // Creates the slot on first use. For an existing slot only the description is replaced, so a
  // light that was enabled stays enabled.
  lights_[index].light = *light;
  // Changes with every stored light or enable call, so a reader can notice a change by comparing
  // numbers instead of lights.
  ++lightsVersion_;
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
  // Looked up with find, because operator[] would create a light merely by asking for it.
  auto found = lights_.find(index);
  if (!light || found == lights_.end()) return D3DERR_INVALIDCALL;
  *light = found->second.light;
  return D3D_OK;
}

// A missing light is created even when the call disables it, so a later GetLight or GetLightEnable
// for that index succeeds.
HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  auto found = lights_.find(index);
  if (found == lights_.end()) {
    // Enabling a light never set gives Direct3D's default: white, pointing
    // down +z.
    LightSlot slot;
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    slot.light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    found = lights_.emplace(index, slot).first;
  }
  found->second.enabled = enable != FALSE;
  ++lightsVersion_;
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  auto found = lights_.find(index);
  if (!enable || found == lights_.end()) return D3DERR_INVALIDCALL;
  *enable = found->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The cast to DWORD turns a negative state into a huge one, so a single comparison guards both
  // ends of the array. The value itself is stored unchecked.
  if (DWORD(state) >= renderStates_.size()) return D3DERR_INVALIDCALL;
  renderStates_[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || DWORD(state) >= renderStates_.size()) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (!texture || stage >= textures_.size()) return D3DERR_INVALIDCALL;
  *texture = textures_[stage];
  // The caller receives its own reference and must release it. An empty stage gives null and still
  // succeeds.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage >= textures_.size()) return D3DERR_INVALIDCALL;
  if (texture) {
    IDirect3DDevice8* owner = nullptr;
    if (FAILED(texture->GetDevice(&owner))) return D3DERR_INVALIDCALL;
    // GetDevice hands out a reference, which is returned at once; after that the pointer is only
    // compared. A texture made by another device is refused.
    owner->Release();
    if (owner != this) return D3DERR_INVALIDCALL;
    // Taken before the old texture is released: when the same texture is set again and the stage
    // holds its last reference, releasing first would destroy it.
    texture->AddRef();
  }
  if (textures_[stage]) textures_[stage]->Release();
  textures_[stage] = texture;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  // Both indices are checked, the stage first; all stages have the same number of states, so stage
  // 0 stands for them.
  if (!value || stage >= stageStates_.size() || DWORD(type) >= stageStates_[0].size()) return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= stageStates_.size() || DWORD(type) >= stageStates_[0].size()) return D3DERR_INVALIDCALL;
  stageStates_[stage][type] = value;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  // Only fixed-function formats: a position and no shader handle bit.
  const DWORD position = handle & D3DFVF_POSITION_MASK;
  // For D3DFVF_XYZ with D3DFVF_DIFFUSE, 0x042, the position bits are 0x002 and the format is
  // accepted; 0x040, a colour without a position, is refused. The previous format then stays set.
  if ((handle & D3DFVF_RESERVED0) || position == 0) return D3DERR_INVALIDCALL;
  vertexShader_ = handle;
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = vertexShader_;
  return D3D_OK;
}

}  // namespace vesk::d3d
