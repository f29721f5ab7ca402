/*
 * Draws batches of vertices through OpenGL into a DIB section, either the render target's bitmap
 * or the device's own 256 x 256 one for the z-buffer pass. A begin selects the bitmap into the
 * memory DC, creates the context and makes it current; the end finishes the drawing and releases
 * both. In between, Draw and DrawIndexed reduce their input to a DEV_DRAW_BATCH, and DrawBatch
 * sets texture, camera, viewport and state before the vertices go out. m_bInScene guards this
 * path, and settings are made through m_pGLContext. SetRenderTarget must come before each normal
 * scene, because ending any scene forgets the target.
 */
#include "DeviceGL.h"

#include <algorithm>
#include <cstring>

#include "DibSurface.h"
#include "GdiWrappers.h"
#include "Mesh.h"
#include "PixelImage.h"
#include "RenderTarget.h"
#include "RunState.h"
#include "VertexServer.h"

namespace {

constexpr double kByteToUnit = 0.00392156862745098;
constexpr int kZBuffSize = 256;
constexpr float kGLNearPlane = 0.01f;

// Each byte value divided by 255, computed once.
struct ByteUnitTable {
  float value[256];
  ByteUnitTable() {
    for (int i = 0; i < 256; ++i) value[i] = static_cast<float>(i * kByteToUnit);
  }
};
// Filled by a constructor at program start, so UnpackDeviceColor must not be used from static
// constructors that may run earlier in other sources.
const ByteUnitTable kByteUnit;

CColorRGBA ColorFromFloats(const float* rgba) { return CColorRGBA{rgba[0], rgba[1], rgba[2], rgba[3]}; }

// Where the colour of each vertex kind sits, and whether the kind sends it
// with or without a material (the rest follows the device's vertex table).
int ColorOffset(BYTE byVerType) {
  // The result -1 also marks an unknown vertex type. DrawBatch tests for it before any vertex is
  // sent, so the senders can use the offset unchecked.
  switch (byVerType) {
    case DEVVERTYPE_0: return offsetof(DT_DEVVERTEX0, color);
    case DEVVERTYPE_1: return offsetof(DT_DEVVERTEX1, color);
    case DEVVERTYPE_2: return offsetof(DT_DEVVERTEX2, color);
    case DEVVERTYPE_6: return offsetof(DT_DEVVERTEX6, color);
    default: return -1;
  }
}

BOOL SendsColor(BYTE byVerType, BOOL bMaterial) {
  return byVerType == DEVVERTYPE_1 || byVerType == DEVVERTYPE_2 || !bMaterial;
}

// Copying the bytes avoids reading a DWORD through a pointer of another type or alignment.
DWORD ReadColor(const BYTE* vertex, int offset) {
  DWORD color;
  std::memcpy(&color, vertex + offset, sizeof(color));
  return color;
}

}  // namespace

namespace {

// The squares' pixels as 4-pixel points. The square's edges lie on pixel
// centres, where the triangles' tie rule leaves out the right column and
// the top row as the picture is seen; a point placed half a pixel
// left and half a pixel down has no edge on a centre and covers exactly
// those pixels.
void PlaceSquarePoints(std::vector<DT_DEVVERTEX6>& centres) {
  // A centre at (10, 20) moves to (9.5, 20.5). In x the edges go from 8 and 12 to 7.5 and 11.5, so
  // columns 8 to 11 are covered; in y they go from 18 and 22 to 18.5 and 22.5, which covers rows
  // 19 to 22.
  for (DT_DEVVERTEX6& centre : centres) {
    centre.x -= 0.5f;
    centre.y += 0.5f;
  }
}

}  // namespace

// The shifts take red from bits 16 to 23, green from 8 to 15, blue from 0 to 7 and alpha from 24
// to 31. For example 0xFF336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1.
CColorRGBA UnpackDeviceColor(DWORD color) {
  return CColorRGBA{kByteUnit.value[(color >> 16) & 0xFF], kByteUnit.value[(color >> 8) & 0xFF],
                    kByteUnit.value[color & 0xFF], kByteUnit.value[(color >> 24) & 0xFF]};
}

CDeviceGL::CDeviceGL()
    : m_pBMPRenderSys(nullptr),
      m_pMemDC(new CGdiMemoryDC),
      m_pGLContext(new CGLContext),
      m_bInit(0),
      m_pZBuffTarget(nullptr),
      m_bInScene(0),
      m_bVertexArrays(1) {
  // ZBuff_Init first deletes the old target, so m_pZBuffTarget must already be null here.
  ZBuff_Init();
}

CDeviceGL::~CDeviceGL() {
  // The contexts take their textures with them.
  for (KEPT_TEXTURE& kept : m_Textures) kept.pTexture->Abandon();
  // The elements of m_Textures are destroyed only after this body, when m_pGLContext is already
  // gone; that is why they are abandoned first.
  m_pGLContext->Release();
  ZBuff_Exit();
  delete m_pMemDC;
  delete m_pGLContext;
}

// Only the owner window is noted. A rendering context needs a selected bitmap, so it is created in
// BeginSceneOn.
BOOL CDeviceGL::Create(CWnd* pFrame) {
  AddRunState("CDeviceGL::Create");
  m_pOwnerWnd = pFrame;
  return 1;
}

BOOL CDeviceGL::CreateRenderTarget(CRenderTarget* pTarget, CWnd* pView, const CIntPoint& size) {
  AddRunState("CDeviceGL::CreateRenderTarget");
  (void)pView;
  CDIBHeader24 header;
  header.SetSize(size.x, size.y);
  return pTarget->GetGLTarget()->Create(header) ? 1 : 0;
}

// m_bInit is set by the first BeginSceneOn that succeeds and is not cleared again, so this tells
// whether a context was ever created, not whether one is current. Callers ignore the result and
// test m_bInScene before they touch OpenGL.
BOOL CDeviceGL::CheckInit() { return CheckErrorParam(m_bInit ? 1 : 0, "m_bInit", m_bInit, -1, -1); }

void CDeviceGL::ClearRenderTarget(DWORD color) {
  AddRunState("CDeviceGL::ClearRenderTarget");
  CheckInit();
  // Only the colour bit is given, so the depth buffer keeps its values. Outside a scene the call
  // has no effect.
  if (m_bInScene) m_pGLContext->Clear(GL_COLOR_BUFFER_BIT, UnpackDeviceColor(color), 1.0f);
}

void CDeviceGL::ClearZBuffer(float depth) {
  AddRunState("CDeviceGL::ClearZBuffer");
  CheckInit();
  if (m_bInScene) m_pGLContext->Clear(GL_DEPTH_BUFFER_BIT, CColorRGBA{0.0f, 0.0f, 0.0f, 0.0f}, depth);
}

void CDeviceGL::ClearStencil(int value) {
  AddRunState("CDeviceGL::ClearStencil");
  (void)value;
  CheckInit();
}

// A material needs no preparation here; its texture is made by KeptTexture when it is first drawn
// or prepared.
BOOL CDeviceGL::CreateMaterial(CMEMaterial* pMaterial) {
  AddRunState("CDeviceGL::CreateMaterial");
  (void)pMaterial;
  return 1;
}

void CDeviceGL::SetLight(CLight* pLight) {
  AddRunState("CDeviceGL::SetLight");
  // Only the diffuse value is taken over. The direction is worked out from the camera in
  // _Draw_EnableLight.
  m_Light.SetDiffuseVal(pLight->GetDiffuseVal());
}

// The camera's values are copied, so a later change to pCamera needs another call. The near plane
// stored here is replaced in DrawBatch.
void CDeviceGL::SetCameraState(CCamera* pCamera) {
  AddRunState("CDeviceGL::SetCameraState");
  CMatrix4 matrix;
  pCamera->GetCameraMatrix(DEVICE_DEVTYPE_GL, matrix);
  m_GLCamera.SetCameraMatrix(matrix.m);
  CGLProjection projection;
  projection.Set(pCamera->GetFovy(), pCamera->GetAspect(), pCamera->GetZn(), pCamera->GetZf());
  m_GLCamera.SetProjection(projection);
}

void CDeviceGL::SetRenderTarget(CRenderTarget* pTarget) {
  AddRunState("CDeviceGL::SetRenderTarget");
  m_pBMPRenderSys = pTarget != nullptr ? pTarget->GetGLTarget() : nullptr;
}

// BeginScene_Normal calls this before the context is made current, so it must go through
// m_pGLContext's recorded state and not call OpenGL directly.
void CDeviceGL::SetStateDefault() {
  AddRunState("CDeviceGL::SetStateDefault");
  CheckInit();
  ZBuff_SetState();
  m_pGLContext->SetMaterialMode(1);
}

void CDeviceGL::ZBuff_SetState() {
  AddRunState("CDeviceGL::ZBuff_SetState");
  CGLContext& gl = *m_pGLContext;
  // With GL_LESS a fragment at equal depth loses, so of two coplanar surfaces the one drawn first
  // stays visible.
  gl.SetDepthFunc(GL_LESS);
  gl.SetCapability(GL_DEPTH_TEST, 1);
  gl.SetCapability(GL_CULL_FACE, 1);
  gl.SetCullFace(GL_BACK);
  // Triangles that appear clockwise count as front faces and the others are culled, so the order
  // of a triangle's vertices decides whether it is seen.
  gl.SetFrontFace(GL_CW);
  gl.SetCapability(GL_COLOR_MATERIAL, 1);
}

// On success the bitmap stays selected and the context is created, but the caller still has to
// make it current and set m_bInScene. On failure the memory DC is released again.
BOOL CDeviceGL::BeginSceneOn(CDIBTargetSurface* pSurface, BYTE colorBits) {
  // Cleared first, so a begin that fails halfway leaves the drawing calls switched off.
  m_bInScene = 0;
  if (pSurface == nullptr || !pSurface->IsCreated() || !m_pMemDC->SelectSurface(*pSurface)) {
    m_pMemDC->Release();
    return 0;
  }
  CGLPixelFormat format;
  format.SetFlags(PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL);
  format.SetPixelType(PFD_TYPE_RGBA);
  format.SetColorBits(colorBits);
  format.SetDepthBits(16);
  format.SetLayerType(PFD_MAIN_PLANE);
  if (!m_pGLContext->Create(m_pMemDC->GetHDC(), format)) {
    m_pMemDC->Release();
    return 0;
  }
  m_bInit = 1;
  return 1;
}

BOOL CDeviceGL::BeginScene_Normal() {
  AddRunState("CDeviceGL::BeginScene_Normal");
  if (!BeginSceneOn(m_pBMPRenderSys, 24)) {
    // A bitmap that could not be used fails silently; none at all is a
    // caller's fault.
    CheckErrorParam(m_pBMPRenderSys != nullptr ? 1 : 0, "m_pBMPRenderSys", 0, -1, -1);
    return 0;
  }
  SetStateDefault();
  m_bInScene = m_pGLContext->MakeCurrent(m_pMemDC->GetHDC()) ? 1 : 0;
  // Forgetting the compared materials makes KeptTexture check each picture once more in this
  // scene, which is how a changed picture is noticed.
  m_Compared.clear();
  return m_bInScene;
}

BOOL CDeviceGL::BeginScene_ZBuff() {
  AddRunState("CDeviceGL::BeginScene_ZBuff");
  ZBuff_SetEmuZTarget();
  // 32 colour bits match the 32-bit header ZBuff_Init gives this bitmap, as 24 match the normal
  // target.
  if (!BeginSceneOn(m_pZBuffTarget, 32)) return 0;
  ZBuff_SetState();
  m_bInScene = m_pGLContext->MakeCurrent(m_pMemDC->GetHDC()) ? 1 : 0;
  return m_bInScene;
}

void CDeviceGL::EndSceneSub() {
  CheckInit();
  // OpenGL may still be working on queued commands; glFinish waits until the pixels are in the
  // bitmap, and it needs the context that the next line releases.
  if (m_bInScene) glFinish();
  m_pGLContext->Release();
  m_pMemDC->Release();
  // The target is dropped after a z-buffer scene too, so it has to be set again before the next
  // normal scene.
  m_pBMPRenderSys = nullptr;
  m_bInScene = 0;
}

void CDeviceGL::EndScene_Normal() {
  AddRunState("CDeviceGL::EndScene_Normal");
  EndSceneSub();
}

void CDeviceGL::EndScene_ZBuff() {
  AddRunState("CDeviceGL::EndScene_ZBuff");
  EndSceneSub();
}

void CDeviceGL::ZBuff_SetEmuZTarget() { AddRunState("CDeviceGL::ZBuff_SetEmuZTarget"); }

void CDeviceGL::ZBuff_ResetEmuZTarget() { AddRunState("CDeviceGL::ZBuff_ResetEmuZTarget"); }

void CDeviceGL::ZBuff_Init() {
  AddRunState("CDeviceGL::ZBuff_Init");
  // Frees an earlier target, so the method can be called again without leaking one.
  ZBuff_Exit();
  m_pZBuffTarget = new CDIBTargetSurface;
  CDIBHeader32 header;
  header.SetSize(kZBuffSize, kZBuffSize);
  m_pZBuffTarget->Create(header);
}

void CDeviceGL::ZBuff_Exit() {
  delete m_pZBuffTarget;
  m_pZBuffTarget = nullptr;
}

// The depths come from the colour pixels of the z-buffer bitmap, not from OpenGL's depth buffer.
// The pixels are complete only after EndScene_ZBuff, whose glFinish writes them out.
void CDeviceGL::ZBuff_GetZBuffer(CZBuffer* pZBuffer) {
  AddRunState("CDeviceGL::ZBuff_GetZBuffer");
  CPixelImage image;
  image.CreateFromDIB(*m_pZBuffTarget, CIntPoint(-1, -1));
  image.CopyFromDIB(CIntPoint(0, 0), *m_pZBuffTarget, CIntPoint(0, 0), CIntPoint(kZBuffSize, kZBuffSize));
  pZBuffer->Create(image);
}

void CDeviceGL::_Draw_EnableLight(BOOL bOn) {
  AddRunState("CDeviceGL::_Draw_EnableLight");
  CheckInit();
  CGLContext& gl = *m_pGLContext;
  if (!bOn) {
    gl.SetCapability(GL_LIGHTING, 0);
    gl.SetCapability(GL_LIGHT0, 0);
    gl.SetCapability(GL_COLOR_MATERIAL, 0);
    return;
  }
  gl.SetCapability(GL_LIGHTING, 1);
  gl.SetCapability(GL_LIGHT0, 1);
  gl.SetCapability(GL_COLOR_MATERIAL, 1);
  const CMatrix4& camera = m_GLCamera.GetCameraMatrix();
  CGLLight light;
  // Elements 8 to 10 of the camera matrix give the direction, so the light turns with the view and
  // has to be set again when the camera changes.
  CVector3::Set(light.m_vDirection, camera.m[8], camera.m[9], camera.m[10]);
  light.m_Diffuse = m_Light.GetDiffuse();
  light.m_Ambient = m_Light.GetAmbient();
  // Black specular light adds no highlights, whatever specular colour the material has.
  light.m_Specular = CColorRGBA{0.0f, 0.0f, 0.0f, 1.0f};
  gl.SetLight(0, light);
}

// Must run before PushState or Begin in DrawBatch, which come after all the settings made here. A
// z-buffer scene draws unlit and ignores the material's colours.
void CDeviceGL::ApplySceneState(const DEV_DRAW_BATCH& batch, BOOL bTextured) {
  CMEMaterial* pMaterial = batch.pMaterial;
  CGLContext& gl = *m_pGLContext;
  if (m_byRendMode == RENDTYPE_ZBUFF) {
    gl.SetMaterialMode(0);
    gl.SetCapability(GL_LIGHTING, 0);
    gl.SetCapability(GL_COLOR_MATERIAL, 0);
    gl.SetCapability(GL_LIGHT0, 0);
    return;
  }
  if (m_byRendMode != RENDTYPE_NORMAL) return;
  gl.SetMaterialMode(1);
  const BYTE byVerType = batch.byVerType;
  const BYTE byKind = batch.byKind;
  if (byVerType == DEVVERTYPE_0 || byVerType == DEVVERTYPE_1) {
    // Types 0 and 1 carry normals, but only their 3D triangles are lit.
    if (byKind == CVertexServerBase::DTYPE_TRI) {
      gl.SetCapability(GL_COLOR_MATERIAL, 1);
      _Draw_EnableLight(1);
    } else if (byKind <= CVertexServerBase::DTYPE_LINE2D) {
      // The test above relies on the numbering of the DTYPE_ values: a kind numbered above
      // DTYPE_LINE2D ends in the error check instead of being drawn unlit without a report.
      gl.SetCapability(GL_COLOR_MATERIAL, 0);
      _Draw_EnableLight(0);
    } else {
      CheckErrorParam(0, "CVertexServerBase::DTYPE_:pVerServer->DrawFunc()", byKind, -1, -1);
    }
  } else if (byVerType == DEVVERTYPE_2 || byVerType == DEVVERTYPE_6) {
    gl.SetCapability(GL_COLOR_MATERIAL, 0);
    _Draw_EnableLight(0);
  } else {
    CheckErrorParam(0, "DEVVERTYPE_:pVerServer->GetVerType()", byVerType, -1, -1);
  }
  // Without a material the texture is switched off, because the recorded state would otherwise
  // carry it over from an earlier batch.
  if (pMaterial == nullptr) {
    gl.SetCapability(GL_TEXTURE_2D, 0);
    return;
  }
  const ME_MATERIAL& m = pMaterial->m_mtMaterial;
  CGLMaterial material(0);
  material.m_Ambient = ColorFromFloats(m.AMB);
  material.m_Diffuse = ColorFromFloats(m.DEF);
  material.m_Specular = ColorFromFloats(m.SPE);
  material.m_Emission = ColorFromFloats(m.EMI);
  gl.SetMaterial(material);
  if (bTextured) {
    gl.SetCapability(GL_TEXTURE_2D, 1);
    // Coordinates outside 0 to 1 repeat the picture: 1.25 samples the same place as 0.25.
    gl.SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL_NEAREST reads the base level alone, while OpenGL's default minifying filter needs a full
    // set of mipmaps.
    gl.SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  } else {
    gl.SetCapability(GL_TEXTURE_2D, 0);
  }
}

void CDeviceGL::Draw(CVertexServerBase* pServer) {
  AddRunState("CDeviceGL::Draw");
  CheckInit();
  // Without a scene no context is current (no scene, or its begin failed):
  // nothing can be drawn, the batch is dropped.
  if (m_bInScene) {
    DrawBatch(BufferBatchOf(*pServer));
  }
  // The base class is called even when the batch was dropped.
  CDeviceBase::Draw(pServer);
}

void CDeviceGL::DrawIndexed(CVertexServerBase* pServer, const DEV_INDEXED_BATCH& batch) {
  AddRunState("CDeviceGL::DrawIndexed");
  CheckInit();
  if (!m_bInScene) return;
  if (batch.bSquareMarks) {
    // Drawn one at a time, or centred off the target, the marks go as squares.
    if (m_bVertexArrays &&
        CentresOnTarget(static_cast<const DT_DEVVERTEX6*>(batch.pVertices), batch.vertexCount, TargetSize())) {
      DrawBatch(IndexedBatchOf(*pServer, batch));
    } else {
      pServer->DrawIndexedExpanded(*this, batch);
    }
    return;
  }
  DrawBatch(IndexedBatchOf(*pServer, batch));
}

CIntPoint CDeviceGL::TargetSize() {
  if (m_byRendMode == RENDTYPE_NORMAL) return m_pBMPRenderSys != nullptr ? m_pBMPRenderSys->GetSize() : CIntPoint(0, 0);
  if (m_byRendMode == RENDTYPE_ZBUFF) return m_pZBuffTarget->GetSize();
  CheckErrorParam(0, "RENDTYPE_:m_byRendMode", m_byRendMode, -1, -1);
  return CIntPoint(0, 0);
}

// A texture name is valid in its own context, so the search goes by material and context together.
// If a material is drawn in three batches of a normal scene, the first takes the fingerprint and
// the other two return at the early exit. The stored material pointer is only compared, never
// followed.
CGLTexture* CDeviceGL::KeptTexture(CMEMaterial* pMaterial) {
  auto* pImage = static_cast<CPixelImage*>(pMaterial->GetTextureImage());
  if (pImage == nullptr || !m_bInScene) return nullptr;
  const HGLRC hGLRC = m_pGLContext->GetHGLRC();
  KEPT_TEXTURE* pKept = nullptr;
  for (KEPT_TEXTURE& kept : m_Textures)
    if (kept.pMaterial == pMaterial && kept.hGLRC == hGLRC) pKept = &kept;
  const BOOL bCompared =
      std::find(m_Compared.begin(), m_Compared.end(), pMaterial) != m_Compared.end();
  if (pKept != nullptr && bCompared) return pKept->pTexture.get();
  const uint64_t fingerprint = PictureFingerprint(*pImage);
  m_Compared.push_back(pMaterial);
  if (pKept != nullptr && pKept->fingerprint == fingerprint) return pKept->pTexture.get();
  if (pKept == nullptr) {
    m_Textures.push_back(KEPT_TEXTURE{pMaterial, hGLRC, 0, std::make_unique<CGLTexture>()});
    // push_back may move the elements, so the pointer is taken afterwards. An entry found earlier
    // stays put, because the list grows only when none was found.
    pKept = &m_Textures.back();
  }
  pKept->fingerprint = fingerprint;
  CGLTexture& texture = *pKept->pTexture;
  if (!texture.Create(pImage->Format())) return nullptr;
  const CIntPoint size = pImage->GetSize();
  // The picture is copied into the texture's own image first, since Upload takes no source and
  // sends what the texture holds.
  pImage->Blit(0, 0, texture.GetImage(), 0, 0, size.x, size.y, 0);
  texture.Upload();
  return &texture;
}

BOOL CDeviceGL::HasKeptTexture(CMEMaterial* pMaterial) const {
  const auto* pImage = static_cast<const CPixelImage*>(pMaterial->GetTextureImage());
  // A material without a picture counts as kept, because there is nothing to make for it.
  if (pImage == nullptr) return 1;
  for (const KEPT_TEXTURE& kept : m_Textures)
    if (kept.pMaterial == pMaterial) return kept.fingerprint == PictureFingerprint(*pImage);
  return 0;
}

// Runs a scene of its own and leaves no render target set, so it must be called outside a scene.
// When every texture is already kept it returns before touching the target.
void CDeviceGL::PrepareTextures(CMEMaterial* const* ppMaterials, int count, CRenderTarget* pTarget) {
  AddRunState("CDeviceGL::PrepareTextures");
  std::vector<CMEMaterial*> missing;
  for (int i = 0; i < count; ++i)
    if (IsTexturedMaterial(ppMaterials[i]) && !HasKeptTexture(ppMaterials[i])) missing.push_back(ppMaterials[i]);
  if (missing.empty()) return;
  // The textures belong to the context of the normal scene, current only
  // inside one.
  SetRenderTarget(pTarget);
  if (!BeginScene_Normal()) return;
  for (CMEMaterial* pMaterial : missing) KeptTexture(pMaterial);
  EndScene_Normal();
}

void CDeviceGL::DrawBatch(const DEV_DRAW_BATCH& batch) {
  CMEMaterial* pMaterial = batch.pMaterial;
  // Only the value 1 in m_byTexture counts as textured; any other draws with the material's
  // colours alone.
  const BOOL bTextured = pMaterial != nullptr && pMaterial->m_mtMaterial.m_byTexture == 1;
  if (bTextured) {
    // Without a texture of its own the batch samples none (name 0), not the
    // texture a batch before it left bound.
    CGLTexture* pTexture = KeptTexture(pMaterial);
    glBindTexture(GL_TEXTURE_2D, pTexture != nullptr ? pTexture->GetName() : 0);
  }

  const CIntPoint size = TargetSize();

  // Every OpenGL drawing uses the near plane 0.01, whatever the camera says.
  CGLCamera camera(m_GLCamera);
  CGLProjection projection = camera.GetProjection();
  projection.m_fZn = kGLNearPlane;
  camera.SetProjection(projection);
  m_pGLContext->SetCamera(camera);
  m_pGLContext->SetViewport(CGLViewport(0, 0, size.x, size.y));

  ApplySceneState(batch, bTextured);

  GLenum primitive;
  int projectionKind;
  // The 2D kinds take vertex positions as pixels of the target, the others as points in space seen
  // through the camera.
  switch (batch.byKind) {
    case CVertexServerBase::DTYPE_LINE: primitive = GL_LINES, projectionKind = GLPROJ_PERSPECTIVE; break;
    case CVertexServerBase::DTYPE_TRI: primitive = GL_TRIANGLES, projectionKind = GLPROJ_PERSPECTIVE; break;
    case CVertexServerBase::DTYPE_POINT: primitive = GL_POINTS, projectionKind = GLPROJ_PERSPECTIVE; break;
    case CVertexServerBase::DTYPE_LINE2D: primitive = GL_LINES, projectionKind = GLPROJ_PIXEL; break;
    case CVertexServerBase::DTYPE_TRI2D: primitive = GL_TRIANGLES, projectionKind = GLPROJ_PIXEL; break;
    default:
      CheckErrorParam(0, "CVertexServerBase::DTYPE_:pVerServer->DrawFunc()", batch.byKind, -1, -1);
      return;
  }
  if (ColorOffset(batch.byVerType) < 0) {
    CheckErrorParam(0, "DEVVERTYPE_:pVerServer->GetVerType()", batch.byVerType, -1, -1);
    return;
  }
  const BOOL bMaterial = pMaterial != nullptr;
  if (m_bVertexArrays) {
    m_pGLContext->PushState(projectionKind);
    SendVerticesArrays(batch, primitive, bMaterial, size);
  } else {
    // OpenGL accepts few calls besides vertex data between glBegin and glEnd, so all state must be
    // settled before this line.
    m_pGLContext->Begin(primitive, projectionKind);
    SendVerticesImmediate(batch, bMaterial);
    m_pGLContext->End();
  }
}

void CDeviceGL::SendVerticesImmediate(const DEV_DRAW_BATCH& batch, BOOL bMaterial) {
  CGLContext& gl = *m_pGLContext;
  const BYTE byVerType = batch.byVerType;
  const int stride = GetDevVertexSize(byVerType);
  const int colorOffset = ColorOffset(byVerType);
  const BOOL bColor = SendsColor(byVerType, bMaterial);
  const int count = batch.pIndices != nullptr ? batch.indexCount : batch.vertexCount;
  for (int i = 0; i < count; ++i) {
    // With an index list the record is picked by index, else in order. The product is taken in
    // size_t so that a large mesh does not overflow an int; at a stride of 28, index 5 starts 140
    // bytes in.
    const BYTE* p = batch.pVertices + size_t(batch.pIndices != nullptr ? batch.pIndices[i] : DWORD(i)) * stride;
    if (bColor) {
      const CColorRGBA color = UnpackDeviceColor(ReadColor(p, colorOffset));
      gl.SetDiffuse(color);
      gl.SetColor(color);
    }
    const float* f = reinterpret_cast<const float*>(p);
    // The vertex call comes last in each case, because it emits the vertex with the colour, normal
    // and texture coordinates current at that moment.
    switch (byVerType) {
      case DEVVERTYPE_1: {
        const auto* v = reinterpret_cast<const DT_DEVVERTEX1*>(p);
        gl.TexCoord2(v->u, v->v);
        gl.Normal3(f[3], f[4], f[5]);
        gl.Vertex3(f[0], f[1], f[2]);
        break;
      }
      case DEVVERTYPE_0:
        gl.Normal3(f[3], f[4], f[5]);
        gl.Vertex3(f[0], f[1], f[2]);
        break;
      case DEVVERTYPE_2: gl.Vertex3(f[0], f[1], f[2]); break;
      // Only type 6 gets here, with two coordinates, since DrawBatch has turned unknown types
      // away.
      default: gl.Vertex2(f[0], f[1]); break;
    }
  }
}

void CDeviceGL::SendVerticesArrays(const DEV_DRAW_BATCH& batch, GLenum primitive, BOOL bMaterial,
                                   const CIntPoint& target) {
  if (batch.bSquareCentres) {
    const auto* pCentres = reinterpret_cast<const DT_DEVVERTEX6*>(batch.pVertices);
    // The centres are copied because PlaceSquarePoints shifts them in place and the batch's
    // records must stay as they are.
    m_Squares.assign(pCentres, pCentres + batch.vertexCount);
  }
  // When the batch is not marked as centres, SquareCentres looks for squares among the triangles
  // and leaves their centres in m_Squares.
  if (primitive == GL_TRIANGLES && batch.byVerType == DEVVERTYPE_6 && batch.pIndices == nullptr &&
      (batch.bSquareCentres || SquareCentres(batch.pVertices, batch.vertexCount, target, m_Squares))) {
    // 4-pixel squares (the vertex marks) as 4-pixel points: the same pixels,
    // one primitive for Mesa to set up instead of two triangles.
    PlaceSquarePoints(m_Squares);
    glPointSize(4.0f);
    // The nested call passes GL_POINTS, which fails the GL_TRIANGLES test above, so it goes only
    // one level deep.
    SendVerticesArrays(DEV_DRAW_BATCH{DEVVERTYPE_6, batch.byKind, batch.pMaterial,
                                      reinterpret_cast<const BYTE*>(m_Squares.data()), int(m_Squares.size()),
                                      int(m_Squares.size()), nullptr, 0},
                       GL_POINTS, bMaterial, target);
    // The point size is set directly in OpenGL, so it is put back here for later point batches.
    glPointSize(1.0f);
    return;
  }
  CGLContext& gl = *m_pGLContext;
  const BYTE byVerType = batch.byVerType;
  const int stride = GetDevVertexSize(byVerType);
  const int colorOffset = ColorOffset(byVerType);
  const BYTE* base = batch.pVertices;
  const int count = batch.vertexCount;
  // Needed before the code below, which reads the first record and the last index and passes count
  // - 1 as an unsigned range end.
  if (count <= 0 || (batch.pIndices != nullptr && batch.indexCount <= 0)) return;

  BOOL bColorArray = 0;
  if (SendsColor(byVerType, bMaterial)) {
    // A batch of one colour sends it once, as the first vertex would; the
    // record then holds what the last vertex drawn would have left in it.
    const DWORD first = ReadColor(base, colorOffset);
    // A known single colour spares a pass over every record (100 MB a view
    // for a mesh of three million records).
    for (int i = 1; i < count && !bColorArray && !batch.bOneColour; ++i)
      bColorArray = ReadColor(base + i * stride, colorOffset) != first;
    // With an index list the last vertex drawn is the one the final index names: for indices 4, 7,
    // 2 it is record 2, not the last record in the buffer.
    const int lastDrawn = batch.pIndices != nullptr ? int(batch.pIndices[batch.indexCount - 1]) : count - 1;
    const DWORD last = ReadColor(base + size_t(lastDrawn) * stride, colorOffset);
    if (bColorArray) {
      // The buffer only grows: after a batch of 1000 vertices it holds 4000 floats, and a
      // following batch of 10 reuses them without allocating.
      m_ColorScratch.SetSize(count * 4 > m_ColorScratch.GetSize() ? count * 4 : m_ColorScratch.GetSize());
      float* out = m_ColorScratch.GetData();
      for (int i = 0; i < count; ++i, out += 4) {
        const CColorRGBA c = UnpackDeviceColor(ReadColor(base + i * stride, colorOffset));
        std::memcpy(out, &c, sizeof(c));
      }
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_FLOAT, 0, m_ColorScratch.GetData());
    } else {
      gl.SetColor(UnpackDeviceColor(first));
    }
    gl.SetDiffuse(UnpackDeviceColor(last));
    // Without the array the colour already set equals this one, so only the array case has to
    // record it.
    if (bColorArray) gl.SetColor(UnpackDeviceColor(last));
  }

  const BOOL bNormals = byVerType == DEVVERTYPE_0 || byVerType == DEVVERTYPE_1;
  glEnableClientState(GL_VERTEX_ARRAY);
  // Type 6 holds x and y only. OpenGL reads straight from the batch's memory, which must therefore
  // stay valid until the draw call returns.
  glVertexPointer(byVerType == DEVVERTYPE_6 ? 2 : 3, GL_FLOAT, stride, base);
  if (bNormals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    // The offset from DT_DEVVERTEX0 serves type 1 as well, so both records must keep their normal
    // in the same place.
    glNormalPointer(GL_FLOAT, stride, base + offsetof(DT_DEVVERTEX0, nx));
  }
  if (byVerType == DEVVERTYPE_1) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(DT_DEVVERTEX1, u));
  }
  if (batch.pIndices != nullptr) {
    // The range spares Mesa a search of the indices for it.
    glDrawRangeElements(primitive, 0, GLuint(count - 1), batch.indexCount, GL_UNSIGNED_INT, batch.pIndices);
  } else {
    glDrawArrays(primitive, 0, count);
  }
  // An array left enabled would make a later batch without that field read through an old pointer.
  glDisableClientState(GL_VERTEX_ARRAY);
  if (bNormals) glDisableClientState(GL_NORMAL_ARRAY);
  if (byVerType == DEVVERTYPE_1) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (bColorArray) {
    glDisableClientState(GL_COLOR_ARRAY);
    // After an array draw OpenGL's current colour is undefined: put back
    // the one the record holds, as the immediate path would leave it.
    const CColorRGBA& c = gl.GetState().m_Color;
    glColor4f(c.r, c.g, c.b, c.a);
  }
}
