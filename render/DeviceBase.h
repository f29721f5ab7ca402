// The render device interface every 3D drawing goes through. A frame:
// SetRenderTarget, camera and light, m_byRendMode, BeginScene_Normal (or
// _ZBuff), SetTargetDevice/StartDraw, clears, AddDrawVertex..., EndDraw,
// EndScene. The concrete devices (OpenGL and Direct3D 8) fill in the
// virtual slots; the queueing into the five vertex servers lives here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ArrayBuffer.h"
#include "Camera.h"
#include "IntGeometry.h"
#include "ObjectBase.h"
#include "RenderTypes.h"

class CWnd;
class CMEMaterial;
class CPixelImage;
class CRenderTarget;
class CVertexServerBase;
class CZBuffer;
struct DEV_INDEXED_BATCH;

// What one device draw sends: records of one kind drawn as the server's
// primitives, in order or, with indices, by index; or the centres of a
// batch of vertex marks (bSquareCentres, a mark a record).
struct DEV_DRAW_BATCH {
  BYTE byVerType;
  BYTE byKind;  // the server's DTYPE_
  CMEMaterial* pMaterial;
  const BYTE* pVertices;
  int vertexCount;
  int primitiveCount;
  const DWORD* pIndices;
  int indexCount;
  BOOL bSquareCentres = 0;
  BOOL bOneColour = 0;  // every record carries the first one's colour
};

// The draw of what the server's buffer holds.
DEV_DRAW_BATCH BufferBatchOf(CVertexServerBase& server);
// The draw of an indexed batch the server queued; of a mark batch, its
// centres as points.
DEV_DRAW_BATCH IndexedBatchOf(CVertexServerBase& server, const DEV_INDEXED_BATCH& batch);

class CDeviceBase : public CObjectBase {
 public:
  CDeviceBase();
  ~CDeviceBase() override;
  CDeviceBase(const CDeviceBase&) = delete;
  CDeviceBase& operator=(const CDeviceBase&) = delete;

  // Ends the scene of the current mode, then detaches the servers.
  virtual void EndScene();
  virtual BOOL LoadPicture(CPixelImage* pImage, LPCSTR fileName, LPCSTR folder);
  virtual void ClearRenderTarget(DWORD color) = 0;
  virtual void ClearZBuffer(float depth) = 0;
  virtual void ClearStencil(int value) = 0;
  virtual BOOL CreateMaterial(CMEMaterial* pMaterial) = 0;
  virtual void SetLight(CLight* pLight) = 0;
  // The base body keeps a copy of the camera.
  virtual void SetCameraState(CCamera* pCamera) = 0;
  // Every override ends with this base step, which empties the server.
  virtual void Draw(CVertexServerBase* pServer);
  // Draws an indexed batch the server queued, as lines or triangles as the
  // server draws. The base writes the primitives out into the server's
  // buffer and draws it a buffer at a time.
  virtual void DrawIndexed(CVertexServerBase* pServer, const DEV_INDEXED_BATCH& batch);
  virtual void SetRenderTarget(CRenderTarget* pTarget) = 0;
  virtual BOOL BeginScene_Normal() { return 1; }
  virtual void EndScene_Normal() {}
  virtual BOOL BeginScene_ZBuff();
  virtual void EndScene_ZBuff();
  virtual void ZBuff_SetEmuZTarget() {}
  virtual void ZBuff_ResetEmuZTarget() {}
  virtual void ZBuff_GetZBuffer(CZBuffer* pZBuffer) { (void)pZBuffer; }
  // Makes the textures of the materials (those drawn textured) that this
  // device keeps for its own scenes and does not hold yet or holds from an
  // older picture, drawing on the target's half where a scene is needed for
  // that. The views call it before they draw together: on the one
  // software-rasteriser screen an upload must not overlap other threads'
  // drawing, so nothing is uploaded while they draw.
  virtual void PrepareTextures(CMEMaterial* const* ppMaterials, int count, CRenderTarget* pTarget) {
    (void)ppMaterials, (void)count, (void)pTarget;
  }

  // The five servers, in the order Line, Point, Line2D, Tri, Tri2D.
  void SetTargetDevice(CDeviceBase* pDevice);
  void StartDraw() { SetTargetDevice(this); }
  // Draws what is left on each server and detaches it.
  void EndDraw();
  // Draws what is queued now (Tri first); the servers stay attached.
  void Draw();

  // The array forms cut the array into groups of as many vertices as the
  // draw function reads; leftovers are ignored.
  void AddDrawVertex(BYTE byDrawFunc, const CArrayBuffer<DT_DEVVERTEX2>& vertices, CMEMaterial* pMaterial);
  void AddDrawVertex(BYTE byDrawFunc, const CArrayBuffer<DT_DEVVERTEX6>& vertices, CMEMaterial* pMaterial);
  // One primitive whose corners lie one after the other at pCorners.
  void AddDrawVertex(BYTE byVerType, BYTE byDrawFunc, const void* pCorners, CMEMaterial* pMaterial);
  // `count` primitives of one kind, their corners one after the other at
  // pCorners: queued as that many calls of the pointer form would queue
  // them, with one trace entry for the run. Meshes are queued this way.
  void AddDrawVertices(BYTE byVerType, BYTE byDrawFunc, const void* pCorners, int count, CMEMaterial* pMaterial);
  // `count` 4-pixel vertex marks by their centres, drawn as the DEVPT_FACE2D
  // squares (x-2, y-2) to (x+2, y+2) around them would be, in one batch;
  // `pKeep` holds the centres alive until drawn.
  void AddSquareMarks(const DT_DEVVERTEX6* pCentres, int count, std::shared_ptr<const void> pKeep);

  CWnd* GetOwnerWnd() const { return m_pOwnerWnd; }
  const CCamera& GetCamera() const { return m_Camera; }

  CWnd* m_pOwnerWnd;
  BYTE m_byRendMode;

 protected:
  // The array forms without their trace entry: whole groups of as many
  // vertices as the draw function reads.
  void QueueArray(BYTE byVerType, BYTE byDrawFunc, const void* pVertices, int vertexCount, CMEMaterial* pMaterial);
  // `count` primitives into the draw function's server, as one run.
  void QueuePrimitives(BYTE byVerType, BYTE byDrawFunc, const void* pCorners, int count, CMEMaterial* pMaterial);

  CCamera m_Camera;
};

// The picture's contents in 64 bits (size, depth, masks, pixels): a device
// keeps a texture made from a material's picture until this changes.
uint64_t PictureFingerprint(const CPixelImage& image);
// 1 when the material is drawn textured with a picture.
BOOL IsTexturedMaterial(const CMEMaterial* pMaterial);

// Corners each draw function reads, 0 for an unknown function.
int GetDrawFuncCornerCount(BYTE byDrawFunc);

// The centres of a batch of 2D triangles that are all 4-pixel squares of one
// colour centred on whole pixels of the target, each as its triangles 0-1-2
// and 2-3-0 (the vertex marks); 0 for any other batch. The devices draw such
// a batch as 4-pixel points, one primitive a mark instead of two.
BOOL SquareCentres(const BYTE* pVertices, int count, const CIntPoint& target, std::vector<DT_DEVVERTEX6>& centres);
// 1 when every centre of a mark batch lies on a whole pixel of the target,
// where its 4-pixel point covers the square's pixels; a point centred
// outside would not be drawn at all, so such a batch goes as squares.
BOOL CentresOnTarget(const DT_DEVVERTEX6* pCentres, int count, const CIntPoint& target);

// The depth raster of the vertex-mark visibility test: one byte per pixel,
// row after row, read back from a depth scene.
class CZBuffer : public CObjectBase {
 public:
  CZBuffer() {}
  ~CZBuffer() override {}

  // A 32-bit picture only: the first byte of each pixel (its blue channel).
  // Any other picture leaves the raster empty (0 x 0).
  void Create(const CPixelImage& image);
  // A stored 0 (nothing drawn there) reads as 255, the farthest. A point
  // outside the raster is reported and reads as 255 too.
  BYTE GetDepthVal(const CIntPoint& pt) const;
  CIntPoint GetZBuffSize() const { return m_sizeArea; }

  CIntPoint m_sizeArea;
  CArrayBuffer<BYTE> m_Raster;
};
