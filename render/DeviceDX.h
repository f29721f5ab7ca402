// The Direct3D 8 render device (device type 0). Its configuration comes from
// the device chooser library; it owns one Direct3D device for the whole run,
// and every view renders into a swap chain of its own (the Direct3D half of
// its CRenderTarget), the depth scene into a private lockable 256 x 256
// surface.
//
// Cost of a batch: the 40 cached render states are copied, the few the
// batch needs are set (a state already at its value costs a table look-up),
// the vertices are converted into the Direct3D layout where they differ
// from it (types 0 and 2 need nothing and go out straight from the records),
// one DrawPrimitiveUP (DrawIndexedPrimitiveUP for a mesh queued by index, a
// point list for a batch of 4-pixel marks),
// and the states the batch changed are put back. The views redraw on every
// mouse move, so nothing here allocates once the scratch buffer has grown.
#pragma once

#include <memory>
#include <vector>

#include "ArrayBuffer.h"
#include "DXDirect3D.h"
#include "DXLight.h"
#include "DeviceBase.h"
#include "Math3D.h"
#include "VertexServer.h"

class CDXDevice;
class CDXTexture;
class CDXSurface;
class CDeviceSelectDll;

class CDeviceDX : public CDeviceBase {
 public:
  CDeviceDX();
  // Deletes the depth-scene surface, then the device, then Direct3D.
  ~CDeviceDX() override;

  // Asks the chooser in the program's folder for a configuration and makes
  // the device from its answer. 0 (and no message) when Direct3D, the
  // chooser or the device is not available: the program then runs on
  // OpenGL.
  BOOL Create(CWnd* pFrame);
  // The steps after loading the chooser, with a chooser given: the
  // enumeration, the request, the device, its default states and the
  // depth-scene surface.
  BOOL CreateWithChooser(CWnd* pFrame, CDeviceSelectDll& chooser);
  // A device of the same configuration as the model (which Create made),
  // without asking the chooser again: a render worker's own device. Its
  // textures are made from the materials' pictures for each batch.
  BOOL CreateLike(const CDeviceDX& model);
  // Makes the target's Direct3D half this device's own when another device
  // made it (for the window and size it was made for); 1 when usable.
  BOOL AdoptRenderTarget(CRenderTarget* pTarget);
  // The target's swap chain for the view window at the size (rounded up to
  // a multiple of 4), with a depth surface and its back buffer.
  BOOL CreateRenderTarget(CRenderTarget* pTarget, CWnd* pView, const CIntPoint& size);

  BOOL LoadPicture(CPixelImage* pImage, LPCSTR fileName, LPCSTR folder) override;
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
  void PrepareTextures(CMEMaterial* const* ppMaterials, int count, CRenderTarget* pTarget) override;
  void EndScene_Normal() override;
  BOOL BeginScene_ZBuff() override;
  void EndScene_ZBuff() override;
  void ZBuff_SetEmuZTarget() override;
  void ZBuff_ResetEmuZTarget() override;
  void ZBuff_GetZBuffer(CZBuffer* pZBuffer) override;

  void SetStateDefault();
  void _Draw_EnableLight(BOOL bOn);
  void ResetTexture();
  void ZBuff_Init();
  void ZBuff_Exit();
  void ZBuff_SetState();

  CDXDevice& GetDXDevice() { return *m_pDevice; }
  const CDXPresentParams& GetPresentParams() const { return m_PresentParams; }
  CDXSurface* GetZBuffSurface() const { return m_pZBuffSurface; }

 private:
  void DrawBatch(const DEV_DRAW_BATCH& batch);
  void DrawSquarePoints(const DT_DEVVERTEX6* pCentres, int count);
  // Light, colour source and texture of a normal-scene batch.
  void ApplyNormalState(const DEV_DRAW_BATCH& batch);
  void LeaveOutPassedAlphaTest(const DEV_DRAW_BATCH& batch);
  // The batch's vertices in the Direct3D layout; 0 for an unknown kind.
  const void* ConvertVertices(const DEV_DRAW_BATCH& batch, DWORD& fvf, UINT& stride);
  BYTE* Scratch(int bytes);
  BOOL MakeTargetSet(CRenderTarget* pTarget, CWnd* pView, const CIntPoint& size);

  CDXDirect3D* m_pDirect3D;
  CDXDevice* m_pDevice;
  CDXPresentParams m_PresentParams;
  CDXLight m_Light;
  CMatrix4Obj m_matCamera;
  CDXSurface* m_pZBuffSurface;
  // 1 while the render target set last given has its surfaces: a scene on
  // a target that could not be made is not begun.
  BOOL m_bTargetUsable;
  // 1 while the depth-scene surface is the render target.
  BOOL m_bZBuffTarget;
  CArrayBuffer<BYTE> m_Scratch;
  // The marks' centres of a batch; it keeps its room from batch to batch
  // (a mesh's marks, hundreds of thousands, in every view of every frame).
  std::vector<DT_DEVVERTEX6> m_Squares;
  // The configuration the chooser answered, for devices made like this one.
  UINT m_uAdapter;
  D3DDEVTYPE m_DeviceType;
  DWORD m_dwBehavior;
  BOOL m_bLikeAnother;
  // A device made like another keeps its own textures of the materials'
  // pictures (the material's texture belongs to the device that made it),
  // made once and kept until the picture changes: one made at every batch
  // would upload it while other threads draw.
  struct KEPT_TEXTURE {
    const CMEMaterial* pMaterial;
    uint64_t fingerprint;
    std::unique_ptr<CDXTexture> pTexture;
  };
  std::vector<KEPT_TEXTURE> m_Textures;
  // The materials whose pictures the current scene has compared.
  std::vector<const CMEMaterial*> m_Compared;
  CDXTexture* KeptTexture(CMEMaterial* pMaterial);
};
