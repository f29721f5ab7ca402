/*
 * Draws batches of vertices through one Direct3D 8 device, either into a view's render target or
 * into a small surface of its own for the depth scene. The device is configured from the chooser's
 * answer or copied from another device, and both ways end by setting the default states and making
 * the depth-scene surface. A normal scene needs SetRenderTarget first, then BeginScene_Normal, and
 * the camera must be set before lit batches because the light is aimed from the stored camera
 * matrix. Draw and DrawIndexed meet in DrawBatch, which sets the states, converts the vertices
 * where needed, draws, and puts the changed render states back.
 */
#include "DeviceDX.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "DXCamera.h"
#include "DXDevice.h"
#include "DXSurface.h"
#include "DXTexture.h"
#include "DeviceDXSelect.h"
#include "Mesh.h"
#include "PixelImage.h"
#include "ProgramFolder.h"
#include "RenderTarget.h"
#include "RunState.h"
#include "TextString.h"
#include "VertexServer.h"
#include "afx_app.h"
#include "d3dx8.h"

namespace {

constexpr int kZBuffSize = 256;
constexpr float kNearPlane = 0.01f;
constexpr float kLightRange = 1000.0f;
constexpr float kDegreeToRadian = 3.14159265358979f / 180.0f;

// The Direct3D layouts the vertex kinds are drawn in.
constexpr DWORD kFvfLit = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;       // 0x52, 28 bytes
constexpr DWORD kFvfTextured = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;     // 0x112, 32 bytes
constexpr DWORD kFvfColoured = D3DFVF_XYZ | D3DFVF_DIFFUSE;                  // 0x42, 16 bytes
constexpr DWORD kFvfScreen = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;                 // 0x44, 20 bytes
// Direct3D works out where each field of a vertex lies from these bits alone, so a layout code and
// the bytes ConvertVertices writes for it have to change together.
static_assert(kFvfLit == 0x52 && kFvfTextured == 0x112 && kFvfColoured == 0x42 && kFvfScreen == 0x44);

// The field order is the one kFvfScreen prescribes: four floats of position, then the colour, 16 +
// 4 = 20 bytes. Padding or another order would make Direct3D read colours as coordinates.
struct DX_VERTEX_SCREEN {
  float x, y, z, rhw;
  DWORD color;
};
static_assert(sizeof(DX_VERTEX_SCREEN) == 20);

// Clamps each channel to 0..1 and cuts off the fraction instead of rounding. Red 1, green 0.5,
// blue 0, alpha 1 gives 0xFFFF7F00, because 0.5 * 255 = 127.5 becomes 127.
DWORD PackColor(const CColorRGBA& c) {
  auto byte = [](float v) { return DWORD(v <= 0.0f ? 0 : v >= 1.0f ? 255 : int(v * 255.0f)); };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

D3DCOLORVALUE ColorValue(const float* rgba) { return D3DCOLORVALUE{rgba[0], rgba[1], rgba[2], rgba[3]}; }

// The texture edge a picture is stretched into: the smallest power of two
// from 4 to 128 that holds both sides, else 256.
int TextureEdge(UINT width, UINT height) {
  // Both sides must fit, so the longer one decides: 100 x 60 passes over 64 and gives 128, while
  // 129 x 10 already gives 256. Anything larger is shrunk to 256.
  for (int edge = 4; edge <= 128; edge *= 2) {
    if (UINT(edge) >= width && UINT(edge) >= height) return edge;
  }
  return 256;
}

// A folder of that name does not count as a file; LoadPicture relies on this to go on to its
// second place to look.
BOOL IsFile(LPCSTR path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// The two wrappers exist from here to the destructor but hold no Direct3D objects yet. Methods may
// therefore dereference m_pDevice without a test, and ask GetDevice() for null to learn whether a
// device was made.
CDeviceDX::CDeviceDX()
    : m_pDirect3D(new CDXDirect3D),
      m_pDevice(new CDXDevice),
      m_pZBuffSurface(nullptr),
      m_bTargetUsable(0),
      m_bZBuffTarget(0),
      m_uAdapter(0),
      m_DeviceType(D3DDEVTYPE_HAL),
      m_dwBehavior(0),
      m_bLikeAnother(0) {}

CDeviceDX::~CDeviceDX() {
  // The kept textures must go while the device still exists. Left to the member destructors, they
  // would be released only after this body had deleted m_pDevice.
  m_Textures.clear();
  ZBuff_Exit();
  delete m_pDevice;
  delete m_pDirect3D;
}

BOOL CDeviceDX::Create(CWnd* pFrame) {
  AddRunState("CDeviceDX::Create");
  m_pOwnerWnd = pFrame;
  if (!m_pDirect3D->Create()) return 0;
  CTextString folder;
  GetAppDir(folder);
  CDeviceSelectDll chooser;
  if (!chooser.Load(folder.GetPtr())) return 0;
  return CreateWithChooser(pFrame, chooser);
}

BOOL CDeviceDX::CreateWithChooser(CWnd* pFrame, CDeviceSelectDll& chooser) {
  AddRunState("CDeviceDX::CreateWithChooser");
  m_pOwnerWnd = pFrame;
  // Create arrives here with Direct3D already made; a caller that brings its own chooser may not,
  // so it is made only if missing.
  if (m_pDirect3D->GetInterface() == nullptr && !m_pDirect3D->Create()) return 0;
  if (!chooser.IsLoaded()) return 0;
  HWND hFrame = pFrame != nullptr ? pFrame->GetSafeHwnd() : nullptr;
  // A chooser that could not enumerate has nothing to answer.
  if (chooser.Create(hFrame, m_pDirect3D->GetInterface()) == nullptr) return 0;

  // The desktop format of adapter 0 goes into the request, so the chooser answers for the display
  // as it is now.
  CDXDisplayMode mode;
  m_pDirect3D->GetAdapterDisplayMode(0, mode);
  DEVICE_REQUEST request;
  BuildDeviceRequest(request, mode.GetFormat());
  DEVICE_RESULT result;
  result.Init();
  const int found = chooser.EnumDevice(request, result);
  // The library is let go before the answer is tested, so a failed enumeration unloads it as well.
  // From here on only the local result is read.
  chooser.Unload();
  if (!found) return 0;

  m_PresentParams.Clear();
  // Only the exact value 1 means windowed; every other answer asks for full screen.
  m_PresentParams.SetWindowed(result.dwWindowed == 1 ? 1 : 0);
  m_PresentParams.SetBackBufferCount(1);
  m_PresentParams.SetSwapEffect(D3DSWAPEFFECT_DISCARD);
  m_PresentParams.SetAutoDepthStencil(int(result.dwAutoDepthStencil));
  m_PresentParams.SetAutoDepthStencilFormat(D3DFORMAT(result.dwDepthFormat));
  m_PresentParams.SetDeviceWindow(hFrame);
  m_PresentParams.SetBackBufferSize(CIntPoint(int(result.dwWidth), int(result.dwHeight)));
  const D3DFORMAT backBuffer = D3DFORMAT(result.dwBackBufferFormat);
  m_PresentParams.SetBackBufferFormat(&backBuffer);
  // Adapter, type and behaviour are kept as members because CreateLike copies them into further
  // devices.
  m_uAdapter = result.dwAdapter;
  m_DeviceType = D3DDEVTYPE(result.dwDeviceType);
  m_dwBehavior = result.dwBehavior;
  if (!m_pDirect3D->CreateDevice(m_uAdapter, m_DeviceType, hFrame, m_dwBehavior, m_PresentParams, *m_pDevice)) {
    return 0;
  }
  // Both calls need the finished device, so they come after CreateDevice. A failed depth surface
  // does not fail the creation: BeginScene_ZBuff tests for it and refuses the scene.
  SetStateDefault();
  ZBuff_Init();
  return 1;
}

BOOL CDeviceDX::CreateLike(const CDeviceDX& model) {
  AddRunState("CDeviceDX::CreateLike");
  m_pOwnerWnd = model.m_pOwnerWnd;
  if (model.m_pDevice->GetDevice() == nullptr || !m_pDirect3D->Create()) return 0;
  // The parameters are copied, not shared, so later changes to one device's parameters leave the
  // other's alone. The model is only read; its Direct3D object is not used either, as this device
  // makes its own.
  m_PresentParams.GetParams() = model.m_PresentParams.GetParams();
  m_uAdapter = model.m_uAdapter;
  m_DeviceType = model.m_DeviceType;
  m_dwBehavior = model.m_dwBehavior;
  // From here on ApplyNormalState replaces a material's texture with this device's own copy, and
  // PrepareTextures has work to do.
  m_bLikeAnother = 1;
  HWND hFrame = m_pOwnerWnd != nullptr ? m_pOwnerWnd->GetSafeHwnd() : nullptr;
  if (!m_pDirect3D->CreateDevice(m_uAdapter, m_DeviceType, hFrame, m_dwBehavior, m_PresentParams, *m_pDevice)) {
    return 0;
  }
  SetStateDefault();
  ZBuff_Init();
  return 1;
}

BOOL CDeviceDX::AdoptRenderTarget(CRenderTarget* pTarget) {
  AddRunState("CDeviceDX::AdoptRenderTarget");
  if (pTarget == nullptr || m_pDevice->GetDevice() == nullptr) return 0;
  // A half this device already made is not made again; the answer is whether it was usable.
  if (pTarget->GetDXOwner() == this) return pTarget->IsUsable(DEVICE_DEVTYPE_DX);
  // Window and size are read from the old half before RenewDXTarget starts a new one, since the
  // new swap chain has to be made for the same two.
  const CIntPoint size = pTarget->GetDXSize();
  CWnd* pView = pTarget->GetDXWindow();
  pTarget->RenewDXTarget(this, pView, size);
  return MakeTargetSet(pTarget, pView, size);
}

BOOL CDeviceDX::CreateRenderTarget(CRenderTarget* pTarget, CWnd* pView, const CIntPoint& size) {
  AddRunState("CDeviceDX::CreateRenderTarget");
  if (pTarget == nullptr || m_pDevice->GetDevice() == nullptr) return 0;
  pTarget->RenewDXTarget(this, pView, size);
  return MakeTargetSet(pTarget, pView, size);
}

// Starts from the device's own presentation parameters and changes only the size and the window,
// so the view's surfaces keep the formats and multisampling the device was made with. Without a
// view the window is null.
BOOL CDeviceDX::MakeTargetSet(CRenderTarget* pTarget, CWnd* pView, const CIntPoint& size) {
  CDXPresentParams params;
  params.GetParams() = m_PresentParams.GetParams();
  params.SetBackBufferSize(size);
  params.SetDeviceWindow(pView != nullptr ? pView->GetSafeHwnd() : nullptr);
  return pTarget->GetDXTarget()->Create(*m_pDevice, params) ? 1 : 0;
}

// Runs once after a device is made and again at the start of every normal scene, which undoes what
// a depth scene left in these states. The light's colours are not touched here, so those from
// SetLight survive.
void CDeviceDX::SetStateDefault() {
  AddRunState("CDeviceDX::SetStateDefault");
  CDXDevice& device = *m_pDevice;
  device.SetRenderState(D3DRS_ZWRITEENABLE, 1, 0);
  device.SetRenderState(D3DRS_LIGHTING, 1, 0);
  device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW, 0);
  device.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID, 0);
  device.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD, 0);
  device.SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, 0);
  device.SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP, 0);
  device.SetRenderState(D3DRS_ALPHATESTENABLE, 1, 0);
  // With GREATEREQUAL and a reference of 1 only fragments of alpha 0 are thrown away; the faintest
  // visible alpha, 1 of 255, is still drawn.
  device.SetRenderState(D3DRS_ALPHAREF, 1, 0);
  device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL, 0);
  device.SetRenderState(D3DRS_ZENABLE, 1, 0);
  device.SetRenderState(D3DRS_LIGHTING, 1, 0);
  m_Light.SetType(D3DLIGHT_DIRECTIONAL);
  CVector3 direction;
  // A starting direction only: _Draw_EnableLight aims the light along the camera for each lit
  // batch.
  m_Light.SetDirection(CVector3::Set(direction, 0.0f, 0.0f, -1.0f));
  m_Light.SetRange(kLightRange);
  device.SetLight(0, m_Light.GetLight());
  device.LightEnable(0, TRUE);
}

void CDeviceDX::SetRenderTarget(CRenderTarget* pTarget) {
  AddRunState("CDeviceDX::SetRenderTarget");
  // Cleared before anything can return, so a null target or one without its surfaces leaves
  // BeginScene_Normal refusing the scene instead of drawing into the target set before.
  m_bTargetUsable = 0;
  if (pTarget == nullptr) return;
  // A half another device made (a view drawn by a render worker before) is
  // made again as this device's own.
  if (pTarget->GetDXOwner() != nullptr && pTarget->GetDXOwner() != this) {
    pTarget->SetUsable(DEVICE_DEVTYPE_DX, AdoptRenderTarget(pTarget));
  }
  CDXRenderTargetSet& set = *pTarget->GetDXTarget();
  // Also catches an adoption that has just failed, and a target whose Direct3D half was never
  // made.
  if (set.GetBackBufferSurface().GetInterface() == nullptr || set.GetDepthSurface().GetInterface() == nullptr) return;
  m_bTargetUsable = m_pDevice->SetRenderTargetSet(set);
}

BOOL CDeviceDX::BeginScene_Normal() {
  AddRunState("CDeviceDX::BeginScene_Normal");
  if (!m_bTargetUsable) return 0;
  SetStateDefault();
  // Forgetting the compared materials makes KeptTexture look at each picture afresh in this scene,
  // so an edited picture is noticed at the next scene and not during one.
  m_Compared.clear();
  return m_pDevice->BeginScene();
}

// Finds this device's texture for a material, making it only when the picture is new or changed.
// The first call in a scene computes the picture's fingerprint; if it equals the kept one, the old
// texture is returned. Later calls find the material in m_Compared and skip the fingerprint, so
// ten batches of one material cost one comparison. Without a picture the answer is null.
CDXTexture* CDeviceDX::KeptTexture(CMEMaterial* pMaterial) {
  auto* pImage = static_cast<CPixelImage*>(pMaterial->GetTextureImage());
  if (pImage == nullptr) return nullptr;
  KEPT_TEXTURE* pKept = nullptr;
  for (KEPT_TEXTURE& kept : m_Textures)
    if (kept.pMaterial == pMaterial) pKept = &kept;
  const BOOL bCompared = std::find(m_Compared.begin(), m_Compared.end(), pMaterial) != m_Compared.end();
  if (pKept != nullptr && bCompared) return pKept->pTexture.get();
  const uint64_t fingerprint = PictureFingerprint(*pImage);
  m_Compared.push_back(pMaterial);
  if (pKept != nullptr && pKept->fingerprint == fingerprint) return pKept->pTexture.get();
  if (pKept == nullptr) {
    // Adding a record may move the whole vector, so pKept is taken from back() afterwards. The
    // textures themselves stay where they are, as the records hold them by pointer.
    m_Textures.push_back(KEPT_TEXTURE{pMaterial, 0, nullptr});
    pKept = &m_Textures.back();
  }
  pKept->fingerprint = fingerprint;
  // The assignment deletes the texture made from the former picture, so a pointer returned in an
  // earlier scene must not be kept.
  pKept->pTexture = std::make_unique<CDXTexture>();
  pKept->pTexture->CreateFromImage(*m_pDevice, *pImage, pImage->GetSize(), 0, 0, 1);
  return pKept->pTexture.get();
}

void CDeviceDX::PrepareTextures(CMEMaterial* const* ppMaterials, int count, CRenderTarget* pTarget) {
  AddRunState("CDeviceDX::PrepareTextures");
  (void)pTarget;
  // The device that made the materials' textures draws with those and has nothing to prepare.
  if (!m_bLikeAnother) return;
  // Cleared before, so that every picture is really compared here, and cleared again after, so
  // that the list does not stand in for a scene's own comparison. The loop takes only materials
  // ApplyNormalState would ask KeptTexture for.
  m_Compared.clear();
  for (int i = 0; i < count; ++i)
    if (IsTexturedMaterial(ppMaterials[i]) && ppMaterials[i]->GetDXTexture() != nullptr) KeptTexture(ppMaterials[i]);
  m_Compared.clear();
}

void CDeviceDX::EndScene_Normal() {
  AddRunState("CDeviceDX::EndScene_Normal");
  m_pDevice->EndScene();
}

void CDeviceDX::ClearRenderTarget(DWORD color) {
  AddRunState("CDeviceDX::ClearRenderTarget");
  // This clear and the two below name one buffer each; Direct3D ignores the values passed for
  // buffers that are not named.
  m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
}

void CDeviceDX::ClearZBuffer(float depth) {
  AddRunState("CDeviceDX::ClearZBuffer");
  m_pDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, depth, 0);
}

void CDeviceDX::ClearStencil(int value) {
  AddRunState("CDeviceDX::ClearStencil");
  m_pDevice->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, DWORD(value));
}

void CDeviceDX::SetCameraState(CCamera* pCamera) {
  AddRunState("CDeviceDX::SetCameraState");
  CDXProjection projection;
  // The field of view comes in degrees and goes on in radians: 45 becomes about 0.785.
  projection.Set(pCamera->GetFovy() * kDegreeToRadian, pCamera->GetAspect(), kNearPlane, pCamera->GetZf(), 3);
  // The matrix is kept in a member because _Draw_EnableLight later takes the viewing axis from it.
  // Lit batches drawn before this call would be lit along the previous camera's axis.
  pCamera->GetCameraMatrix(DEVICE_DEVTYPE_DX, m_matCamera);
  CDXCamera camera;
  camera.SetCameraMatrix(m_matCamera.m);
  camera.SetProjection(projection);
  m_pDevice->SetCamera(camera);
  CDeviceBase::SetCameraState(pCamera);
}

void CDeviceDX::SetLight(CLight* pLight) {
  AddRunState("CDeviceDX::SetLight");
  m_Light.SetType(D3DLIGHT_DIRECTIONAL);
  m_Light.SetDiffuse(pLight->GetDiffuse());
  m_Light.SetAmbient(pLight->GetAmbient());
  m_Light.SetRange(kLightRange);
  // The scene-wide ambient is a render state of its own, separate from the ambient of light 0, and
  // takes a packed colour. The light's direction is left alone here.
  m_pDevice->SetRenderState(D3DRS_AMBIENT, PackColor(pLight->GetAllAmbient()), 0);
  m_pDevice->SetLight(0, m_Light.GetLight());
  m_pDevice->LightEnable(0, TRUE);
}

void CDeviceDX::_Draw_EnableLight(BOOL bOn) {
  AddRunState("CDeviceDX::_Draw_EnableLight");
  CDXDevice& device = *m_pDevice;
  // Off means both light 0 and the lighting calculation, so vertex colours reach the pixels
  // unchanged.
  if (!bOn) {
    device.LightEnable(0, FALSE);
    device.SetRenderState(D3DRS_LIGHTING, 0, 0);
    return;
  }
  device.LightEnable(0, TRUE);
  device.SetRenderState(D3DRS_LIGHTING, 1, 0);
  // The light shines along the camera's viewing axis, whatever way the
  // camera turns.
  CVector3 axis, direction;
  // The axis is normalised before it is negated, so any scale in the camera matrix does not reach
  // the light.
  CMatrix4::GetZAxis(axis, m_matCamera);
  CVector3::Normalize(direction, axis);
  m_Light.SetDirection(CVector3::Negate(direction, direction));
  device.SetLight(0, m_Light.GetLight());
}

void CDeviceDX::ResetTexture() {
  AddRunState("CDeviceDX::ResetTexture");
  m_pDevice->ResetTexture(0, 0);
}

void CDeviceDX::ApplyNormalState(const DEV_DRAW_BATCH& batch) {
  CDXDevice& device = *m_pDevice;
  CMEMaterial* pMaterial = batch.pMaterial;
  const BYTE byVerType = batch.byVerType;
  // Only triangles of types 0 and 1 are lit; both types carry a normal, but their points and lines
  // are drawn unlit. Types 2 and 6 have no normal to light by. A combination that is not expected
  // goes to CheckErrorParam and leaves the light as it stood.
  if (byVerType == DEVVERTYPE_0 || byVerType == DEVVERTYPE_1) {
    const BYTE byKind = batch.byKind;
    if (byKind == CVertexServerBase::DTYPE_TRI) {
      _Draw_EnableLight(1);
    } else if (byKind == CVertexServerBase::DTYPE_TRI2D) {
      CheckErrorParam(0, "CVertexServerBase::DTYPE_:pVerServer->DrawFunc()", byKind, -1, -1);
    } else {
      _Draw_EnableLight(0);
    }
  } else if (byVerType == DEVVERTYPE_2 || byVerType == DEVVERTYPE_6) {
    _Draw_EnableLight(0);
  } else {
    CheckErrorParam(0, "DEVVERTYPE_:pVerServer->GetVerType()", byVerType, -1, -1);
  }

  // Without a material the vertex's own colour serves as diffuse and ambient, and the texture
  // stage is emptied so that the previous batch's texture does not show on this one.
  if (pMaterial == nullptr) {
    device.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1, 0);
    device.SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1, 0);
    device.SetRenderState(D3DRS_COLORVERTEX, 1, 0);
    ResetTexture();
    return;
  }
  const ME_MATERIAL& m = pMaterial->m_mtMaterial;
  D3DMATERIAL8 material;
  material.Diffuse = ColorValue(m.DEF);
  material.Ambient = ColorValue(m.AMB);
  material.Emissive = ColorValue(m.EMI);
  material.Specular = ColorValue(m.SPE);
  material.Power = m.POW;
  device.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL, 0);
  device.SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL, 0);
  device.SetMaterial(material);
  // Switched off so that colours in the vertices cannot override the material just set.
  device.SetRenderState(D3DRS_COLORVERTEX, 0, 0);
  auto* pTexture = static_cast<CDXTexture*>(pMaterial->GetDXTexture());
  if (m_bLikeAnother && pTexture != nullptr && m.m_byTexture == 1) {
    // The material's texture belongs to the device that made it; a worker's
    // device draws with its own, made from the same picture.
    pTexture = KeptTexture(pMaterial);
  }
  // The flag and the texture are both needed; a textured material whose texture was never made is
  // drawn in its plain colours.
  if (m.m_byTexture == 1 && pTexture != nullptr) {
    device.SetTexture(0, pTexture, 0);
  } else {
    ResetTexture();
  }
}

// A batch of one colour without a material whose alpha passes the alpha
// test in every fragment is drawn with the test off: the same pixels, and
// the platform need not read every vertex's colour to find that out (100 MB
// a view for the faces of three million records). Without a material
// nothing but the vertex colour makes a fragment's alpha: no texture, and a
// lit vertex takes its diffuse colour, alpha too, from its own. One 8-bit
// step above the reference keeps the interpolation's rounding out of it.
void CDeviceDX::LeaveOutPassedAlphaTest(const DEV_DRAW_BATCH& batch) {
  if (!batch.bOneColour || batch.pMaterial != nullptr) return;
  int colourOffset = -1;
  // Only types 0 and 2 are looked at; for the others the offset stays -1 and the test stays on.
  if (batch.byVerType == DEVVERTYPE_0) colourOffset = int(offsetof(DT_DEVVERTEX0, color));
  if (batch.byVerType == DEVVERTYPE_2) colourOffset = int(offsetof(DT_DEVVERTEX2, color));
  if (colourOffset < 0) return;
  const CDXRenderStateTable& states = m_pDevice->GetRenderStates();
  CDXStateEntry enabled, function, reference;
  // A state the cache does not know cannot be reasoned about, so the alpha test is left as it is.
  if (states.Find(D3DRS_ALPHATESTENABLE, &enabled) < 0 || !enabled.m_dwValue ||
      states.Find(D3DRS_ALPHAFUNC, &function) < 0 || states.Find(D3DRS_ALPHAREF, &reference) < 0) {
    return;
  }
  if (function.m_dwValue != D3DCMP_GREATER && function.m_dwValue != D3DCMP_GREATEREQUAL) return;
  DWORD colour;
  // One colour for the whole batch means the first vertex speaks for all. DrawBatch has already
  // turned away batches without vertices, so there is one to read.
  std::memcpy(&colour, batch.pVertices + colourOffset, sizeof colour);
  // With the default reference of 1, alpha 2 or more switches the test off, while alpha 1 keeps it
  // although it would pass. DrawBatch saved the states before this call and switches the test on
  // again after drawing.
  if ((colour >> 24) > (reference.m_dwValue & 255)) m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 0, 0);
}

// There is one buffer, and it only grows. The next call may move or overwrite what an earlier one
// returned, so a result has to be drawn before Scratch is called again.
BYTE* CDeviceDX::Scratch(int bytes) {
  if (m_Scratch.GetSize() < bytes) m_Scratch.SetSize(bytes);
  return m_Scratch.GetData();
}

// Returns either the batch's own records or the scratch buffer, with fvf and stride set to match.
// The pointer is good only while the batch lives and until the next use of Scratch.
const void* CDeviceDX::ConvertVertices(const DEV_DRAW_BATCH& batch, DWORD& fvf, UINT& stride) {
  const BYTE* source = batch.pVertices;
  const int count = batch.vertexCount;
  switch (batch.byVerType) {
    case DEVVERTYPE_0:
      // Position, normal and colour lie as Direct3D reads them; the stride
      // passes over the record's unused last word.
      fvf = kFvfLit, stride = sizeof(DT_DEVVERTEX0);
      return source;
    case DEVVERTYPE_1: {
      constexpr int kOut = 32;
      BYTE* out = Scratch(count * kOut);
      for (int i = 0; i < count; ++i) {
        const auto* v = reinterpret_cast<const DT_DEVVERTEX1*>(source + i * sizeof(DT_DEVVERTEX1));
        // Position and normal are the first 24 bytes of both layouts; the texture coordinates
        // follow at byte 24, wherever u lies in the source record. Vertex 2 thus starts at byte 64
        // and its coordinates at 88.
        std::memcpy(out + i * kOut, v, 24);
        std::memcpy(out + i * kOut + 24, &v->u, 8);
      }
      fvf = kFvfTextured, stride = kOut;
      return out;
    }
    case DEVVERTYPE_2:
      // Already the Direct3D layout: drawn from the server's own buffer.
      fvf = kFvfColoured, stride = sizeof(DT_DEVVERTEX2);
      return source;
    case DEVVERTYPE_6: {
      auto* out = reinterpret_cast<DX_VERTEX_SCREEN*>(Scratch(count * int(sizeof(DX_VERTEX_SCREEN))));
      for (int i = 0; i < count; ++i) {
        const auto* v = reinterpret_cast<const DT_DEVVERTEX6*>(source + i * sizeof(DT_DEVVERTEX6));
        // The points are already in pixels, so rhw is 1 and no perspective applies; z 0 puts them
        // at the near end of the depth range.
        out[i] = DX_VERTEX_SCREEN{v->x, v->y, 0.0f, 1.0f, v->color};
      }
      fvf = kFvfScreen, stride = sizeof(DX_VERTEX_SCREEN);
      return out;
    }
    default: return nullptr;
  }
}

void CDeviceDX::Draw(CVertexServerBase* pServer) {
  AddRunState("CDeviceDX::Draw");
  DrawBatch(BufferBatchOf(*pServer));
  CDeviceBase::Draw(pServer);
}

void CDeviceDX::DrawIndexed(CVertexServerBase* pServer, const DEV_INDEXED_BATCH& batch) {
  AddRunState("CDeviceDX::DrawIndexed");
  if (batch.bSquareMarks) {
    const auto* centres = static_cast<const DT_DEVVERTEX6*>(batch.pVertices);
    D3DVIEWPORT8 viewport{};
    IDirect3DDevice8* pDevice = m_pDevice->GetDevice();
    // The marks go out as points only if the viewport can be read and CentresOnTarget accepts
    // every centre for its size. Otherwise the server expands them and draws through this device.
    if (pDevice != nullptr && SUCCEEDED(pDevice->GetViewport(&viewport)) &&
        CentresOnTarget(centres, batch.vertexCount, CIntPoint(int(viewport.Width), int(viewport.Height)))) {
      DrawBatch(IndexedBatchOf(*pServer, batch));
    } else {
      pServer->DrawIndexedExpanded(*this, batch);
    }
    return;
  }
  DrawBatch(IndexedBatchOf(*pServer, batch));
}

// 4-pixel squares (the vertex marks) as 4-pixel points centred on them: the
// same pixels (Direct3D's pixel centres lie half a pixel from the edges of
// either), one primitive for Mesa to set up instead of two triangles.
void CDeviceDX::DrawSquarePoints(const DT_DEVVERTEX6* pCentres, int count) {
  IDirect3DDevice8* pDevice = m_pDevice->GetDevice();
  // The centres are copied into the scratch buffer, so pCentres must not point into it; DrawBatch
  // passes the batch's records or m_Squares.
  auto* out = reinterpret_cast<DX_VERTEX_SCREEN*>(Scratch(count * int(sizeof(DX_VERTEX_SCREEN))));
  for (int i = 0; i < count; ++i) {
    const DT_DEVVERTEX6& v = pCentres[i];
    out[i] = DX_VERTEX_SCREEN{v.x, v.y, 0.0f, 1.0f, v.color};
  }
  DWORD size = 0;
  // The point size is read and set on the Direct3D device itself, past the wrapper's state table.
  // The restoring loop in DrawBatch cannot see the change, so it is put back here.
  pDevice->GetRenderState(D3DRS_POINTSIZE, &size);
  const float four = 4.0f;
  DWORD fourBits;
  // Direct3D takes this float state as the bits of a DWORD: 4.0f is passed as 0x40800000, not as
  // the integer 4.
  std::memcpy(&fourBits, &four, sizeof fourBits);
  pDevice->SetRenderState(D3DRS_POINTSIZE, fourBits);
  m_pDevice->SetVertexShader(kFvfScreen, 0);
  m_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, UINT(count), out, sizeof(DX_VERTEX_SCREEN));
  pDevice->SetRenderState(D3DRS_POINTSIZE, size);
}

void CDeviceDX::DrawBatch(const DEV_DRAW_BATCH& batch) {
  CDXDevice& device = *m_pDevice;
  if (device.GetDevice() == nullptr || batch.vertexCount <= 0 || batch.primitiveCount <= 0) return;
  const CDXRenderStateTable& current = device.GetRenderStates();
  CDXRenderStateTable saved;
  // current is the live table and changes with every SetRenderState below; saved is a copy from
  // before the first of them, and the loop at the end compares the two.
  saved.CopyFrom(current);
  device.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD, 0);

  if (m_byRendMode == RENDTYPE_NORMAL) {
    ApplyNormalState(batch);
    LeaveOutPassedAlphaTest(batch);
  } else if (m_byRendMode == RENDTYPE_ZBUFF) {
    // In the depth scene the vertex colours must arrive untouched, so light and texture are off
    // and the colour comes from the vertex. ZBuff_SetState leaves COLORVERTEX at 0, so each batch
    // turns it on for itself.
    _Draw_EnableLight(0);
    ResetTexture();
    device.SetRenderState(D3DRS_COLORVERTEX, 1, 0);
    device.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1, 0);
    device.SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1, 0);
  }

  D3DPRIMITIVETYPE primitive = D3DPT_TRIANGLELIST;
  BOOL bKnownKind = 1;
  switch (batch.byKind) {
    case CVertexServerBase::DTYPE_TRI:
    case CVertexServerBase::DTYPE_TRI2D: primitive = D3DPT_TRIANGLELIST; break;
    case CVertexServerBase::DTYPE_POINT: primitive = D3DPT_POINTLIST; break;
    case CVertexServerBase::DTYPE_LINE:
    case CVertexServerBase::DTYPE_LINE2D: primitive = D3DPT_LINELIST; break;
    default:
      CheckErrorParam(0, "CVertexServerBase::DTYPE_", batch.byKind, -1, -1);
      // An unknown kind is not drawn, but the function runs on so that the states are still put
      // back.
      bKnownKind = 0;
      break;
  }
  DWORD fvf = 0;
  UINT stride = 0;
  D3DVIEWPORT8 viewport{};
  // The cases go from cheapest to most general: a batch that already holds centres, then unindexed
  // screen triangles that SquareCentres recognises as marks, then everything else through
  // ConvertVertices. A failed recognition costs only the look and the triangles are drawn as they
  // are.
  if (batch.bSquareCentres) {
    DrawSquarePoints(reinterpret_cast<const DT_DEVVERTEX6*>(batch.pVertices), batch.vertexCount);
  } else if (batch.byKind == CVertexServerBase::DTYPE_TRI2D && batch.byVerType == DEVVERTYPE_6 &&
             batch.pIndices == nullptr && SUCCEEDED(device.GetDevice()->GetViewport(&viewport)) &&
             SquareCentres(batch.pVertices, batch.vertexCount, CIntPoint(int(viewport.Width), int(viewport.Height)),
                           m_Squares)) {
    DrawSquarePoints(m_Squares.data(), static_cast<int>(m_Squares.size()));
  } else if (const void* vertices = ConvertVertices(batch, fvf, stride); vertices == nullptr) {
    CheckErrorParam(0, "DEVVERTYPE_:pVerServer->GetVerType()", batch.byVerType, -1, -1);
  } else if (bKnownKind) {
    device.SetVertexShader(fvf, 0);
    if (batch.pIndices != nullptr) {
      // The indices are 32-bit and name records from the first on.
      device.GetDevice()->DrawIndexedPrimitiveUP(primitive, 0, UINT(batch.vertexCount), UINT(batch.primitiveCount),
                                                 batch.pIndices, D3DFMT_INDEX32, vertices, stride);
    } else {
      device.DrawPrimitiveUP(primitive, UINT(batch.primitiveCount), vertices, stride);
    }
  }

  // Only the states this batch changed go back to the device.
  for (int i = 0; i < CDXRenderStateTable::kCount; ++i) {
    const CDXStateEntry& before = saved.GetAt(i);
    if (current.GetAt(i).m_dwValue != before.m_dwValue) {
      device.SetRenderState(D3DRENDERSTATETYPE(before.m_dwState), before.m_dwValue, 1);
    }
  }
}

BOOL CDeviceDX::LoadPicture(CPixelImage* pImage, LPCSTR fileName, LPCSTR folder) {
  AddRunState("CDeviceDX::LoadPicture");
  if (pImage == nullptr || fileName == nullptr || m_pDevice->GetDevice() == nullptr) return 0;
  CTextString path(fileName);
  // The name is tried as given first, then as folder, "/" and the name GetFileName returns, so a
  // picture moved next to its document is still found.
  if (!IsFile(path.GetPtr())) {
    CTextString name;
    CTextString(fileName).GetFileName(name);
    path = folder != nullptr ? folder : "";
    path.Append("/");
    path.Append(name.GetPtr());
    if (name.GetLength() == 0 || !IsFile(path.GetPtr())) {
      AfxMessageBox("テクスチャピクチャーが見つかりません");
      return 0;
    }
  }
  D3DXIMAGE_INFO info;
  if (FAILED(D3DXGetImageInfoFromFileA(path.GetPtr(), &info))) return 0;
  const int edge = TextureEdge(info.Width, info.Height);
  CDXSurface surface;
  const CIntRect whole(0, 0, edge, edge);
  // The picture is stretched over the whole square surface, 200 x 90 becoming 256 x 256, and then
  // copied into pImage. The chain stops at the first step that fails, so the image is set up only
  // after the file has loaded.
  const BOOL bLoaded =
      surface.CreateRenderTarget(*m_pDevice, CIntPoint(edge, edge), D3DFMT_A8R8G8B8,
                                 m_PresentParams.GetMultiSampleType(), 1) &&
      surface.LoadFromFile(path.GetPtr(), D3DX_DEFAULT, &whole, nullptr, nullptr, 0, nullptr) &&
      SetupImageForSurface(*pImage, surface, CIntPoint(-1, -1)) &&
      CopySurfaceToImage(*pImage, surface, CIntRect(-1, -1, -1, -1), CIntRect(-1, -1, -1, -1));
  if (!bLoaded) {
    CTextString message(fileName);
    message.Append("テクスチャピクチャーの読み込みに失敗しました");
    AfxMessageBox(message.GetPtr());
    return 0;
  }
  return 1;
}

BOOL CDeviceDX::CreateMaterial(CMEMaterial* pMaterial) {
  AddRunState("CDeviceDX::CreateMaterial");
  // Having nothing to make counts as success: an untextured material, a missing picture or a
  // missing device all return 1, and ApplyNormalState then draws without a texture.
  if (pMaterial == nullptr || pMaterial->m_mtMaterial.m_byTexture != 1) return 1;
  auto* pImage = static_cast<CPixelImage*>(pMaterial->GetTextureImage());
  if (pImage == nullptr || m_pDevice->GetDevice() == nullptr) return 1;
  auto* pTexture = new CDXTexture;
  pTexture->CreateFromImage(*m_pDevice, *pImage, pImage->GetSize(), 0, 0, 1);
  pMaterial->SetDXTexture(pTexture);
  return 1;
}

void CDeviceDX::ZBuff_Init() {
  AddRunState("CDeviceDX::ZBuff_Init");
  // Releases an earlier surface first, so calling this again does not leak one.
  ZBuff_Exit();
  m_pZBuffSurface = new CDXSurface;
  m_pZBuffSurface->CreateRenderTarget(*m_pDevice, CIntPoint(kZBuffSize, kZBuffSize), D3DFMT_A8R8G8B8,
                                      m_PresentParams.GetMultiSampleType(), 1);
}

void CDeviceDX::ZBuff_Exit() {
  delete m_pZBuffSurface;
  // Set to null so that a second call deletes nothing, and so that the depth-scene methods can
  // tell there is no surface.
  m_pZBuffSurface = nullptr;
}

void CDeviceDX::ZBuff_SetState() {
  AddRunState("CDeviceDX::ZBuff_SetState");
  CDXDevice& device = *m_pDevice;
  device.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1, 0);
  device.SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1, 0);
  device.SetRenderState(D3DRS_LIGHTING, 0, 0);
  device.LightEnable(0, FALSE);
  device.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID, 0);
  device.SetRenderState(D3DRS_COLORVERTEX, 0, 0);
  ResetTexture();
}

BOOL CDeviceDX::BeginScene_ZBuff() {
  AddRunState("CDeviceDX::BeginScene_ZBuff");
  if (m_pZBuffSurface == nullptr || m_pZBuffSurface->GetInterface() == nullptr) return 0;
  // States and target are set before the scene begins. These states stay after the depth scene
  // ends, until BeginScene_Normal sets its defaults.
  ZBuff_SetState();
  ZBuff_SetEmuZTarget();
  // Without its own surface as the target the scene would draw over the
  // view's picture (Direct3D refuses a depth buffer smaller than the target).
  if (!m_bZBuffTarget) return 0;
  return m_pDevice->BeginScene();
}

void CDeviceDX::EndScene_ZBuff() {
  AddRunState("CDeviceDX::EndScene_ZBuff");
  // The scene is closed while the depth surface is still the target; only then does the view's
  // target come back.
  m_pDevice->EndScene();
  ZBuff_ResetEmuZTarget();
}

void CDeviceDX::ZBuff_SetEmuZTarget() {
  AddRunState("CDeviceDX::ZBuff_SetEmuZTarget");
  // The view's larger depth buffer serves the smaller depth-scene target.
  m_bZBuffTarget = m_pZBuffSurface != nullptr && m_pDevice->SetRenderTargetKeepDepth(*m_pZBuffSurface);
}

void CDeviceDX::ZBuff_ResetEmuZTarget() {
  AddRunState("CDeviceDX::ZBuff_ResetEmuZTarget");
  m_pDevice->RestoreRenderTarget();
  m_bZBuffTarget = 0;
}

void CDeviceDX::ZBuff_GetZBuffer(CZBuffer* pZBuffer) {
  AddRunState("CDeviceDX::ZBuff_GetZBuffer");
  // An early return leaves pZBuffer as it was, so the caller keeps its former depth values.
  if (pZBuffer == nullptr || m_pZBuffSurface == nullptr || m_pZBuffSurface->GetInterface() == nullptr) return;
  CPixelImage image;
  if (!SetupImageForSurface(image, *m_pZBuffSurface, CIntPoint(-1, -1))) return;
  CopySurfaceToImage(image, *m_pZBuffSurface, CIntRect(-1, -1, -1, -1), CIntRect(-1, -1, -1, -1));
  pZBuffer->Create(image);
}
