// The OpenGL render device (device type 1). It draws into the OpenGL half of
// a render target, a DIB section selected into a memory DC, with a
// rendering context per pixel format kept from scene to scene (made at the
// first scene of that format); the recorded state of its CGLContext carries
// over from scene to scene and is pushed whole with every batch.
//
// Cost of a batch: one state push (about forty state calls) and one draw.
// Vertices go to OpenGL as client vertex arrays straight from the server's
// buffer (the records are laid out as OpenGL reads them), or, for a mesh
// queued by index, from the mesh's records with its index list
// (glDrawRangeElements), a batch of 4-pixel marks as 4-pixel points;
// colours are sent once when the whole batch shares one, else as one
// array. Mesa's
// immediate mode with a colour per vertex under colour-material costs five
// times the whole frame, so it is kept only as the reference path the
// tests compare the arrays against.
#pragma once

#include <memory>
#include <vector>

#include "ArrayBuffer.h"
#include "DeviceBase.h"
#include "GLContext.h"
#include "VertexServer.h"

class CDIBTargetSurface;
class CGdiMemoryDC;

class CDeviceGL : public CDeviceBase {
 public:
  CDeviceGL();
  ~CDeviceGL() override;

  // Always succeeds: OpenGL is always available.
  BOOL Create(CWnd* pFrame);
  // A 24-bit DIB section of the size as the target's OpenGL half; 0 when the
  // section could not be made.
  BOOL CreateRenderTarget(CRenderTarget* pTarget, CWnd* pView, const CIntPoint& size);

  void ClearRenderTarget(DWORD color) override;
  void ClearZBuffer(float depth) override;
  void ClearStencil(int value) override;
  BOOL CreateMaterial(CMEMaterial* pMaterial) override;
  void SetLight(CLight* pLight) override;
  void SetCameraState(CCamera* pCamera) override;
  void Draw(CVertexServerBase* pServer) override;
  void DrawIndexed(CVertexServerBase* pServer, const DEV_INDEXED_BATCH& batch) override;
  using CDeviceBase::Draw;
  void SetRenderTarget(CRenderTarget* pTarget) override;
  BOOL BeginScene_Normal() override;
  void EndScene_Normal() override;
  BOOL BeginScene_ZBuff() override;
  void EndScene_ZBuff() override;
  void ZBuff_SetEmuZTarget() override;
  void ZBuff_ResetEmuZTarget() override;
  void ZBuff_GetZBuffer(CZBuffer* pZBuffer) override;
  void PrepareTextures(CMEMaterial* const* ppMaterials, int count, CRenderTarget* pTarget) override;

  void SetStateDefault();
  void ZBuff_SetState();
  void ZBuff_Init();
  void ZBuff_Exit();
  void _Draw_EnableLight(BOOL bOn);

  CGLContext& GetGLContext() { return *m_pGLContext; }
  CDIBTargetSurface* GetZBuffTarget() const { return m_pZBuffTarget; }
  BOOL IsInit() const { return m_bInit; }
  // 0 sends every vertex on its own between glBegin and glEnd.
  void SetUseVertexArrays(BOOL bUse) { m_bVertexArrays = bUse; }

 private:
  BOOL CheckInit();
  // Selects the bitmap, makes and makes current a rendering context.
  BOOL BeginSceneOn(CDIBTargetSurface* pSurface, BYTE colorBits);
  void EndSceneSub();
  void DrawBatch(const DEV_DRAW_BATCH& batch);
  // The size of the target drawn on now, in pixels.
  CIntPoint TargetSize();
  void ApplySceneState(const DEV_DRAW_BATCH& batch, BOOL bTextured);
  void SendVerticesImmediate(const DEV_DRAW_BATCH& batch, BOOL bMaterial);
  // `target`: the size of the target drawn on, in pixels.
  void SendVerticesArrays(const DEV_DRAW_BATCH& batch, GLenum primitive, BOOL bMaterial, const CIntPoint& target);
  // The texture of the material's picture in the current scene's context,
  // made or made again when the picture differs from the one it was made
  // from (compared once a scene); null when it cannot be made.
  CGLTexture* KeptTexture(CMEMaterial* pMaterial);
  // 1 when a texture of the material's present picture is kept.
  BOOL HasKeptTexture(CMEMaterial* pMaterial) const;

  CDIBTargetSurface* m_pBMPRenderSys;
  CGdiMemoryDC* m_pMemDC;
  CGLContext* m_pGLContext;
  CLight m_Light;
  CGLCamera m_GLCamera;
  BOOL m_bInit;
  CDIBTargetSurface* m_pZBuffTarget;
  // 1 between a successful begin and its end: only then is a context current.
  BOOL m_bInScene;
  BOOL m_bVertexArrays;
  CArrayBuffer<float> m_ColorScratch;
  // The marks' centres of a batch; it keeps its room from batch to batch
  // (a mesh's marks, hundreds of thousands, in every view of every frame).
  std::vector<DT_DEVVERTEX6> m_Squares;
  // Textures made from materials' pictures, kept from scene to scene in the
  // context that made them: an upload at every batch would flush the
  // texture through every context of the screen while other threads draw.
  struct KEPT_TEXTURE {
    const CMEMaterial* pMaterial;
    HGLRC hGLRC;
    uint64_t fingerprint;
    std::unique_ptr<CGLTexture> pTexture;
  };
  std::vector<KEPT_TEXTURE> m_Textures;
  // The materials whose pictures the current scene has compared.
  std::vector<const CMEMaterial*> m_Compared;
};

// A 0xAARRGGBB colour as four floats, each byte divided by 255.
CColorRGBA UnpackDeviceColor(DWORD color);
