// One 3D window's off-screen target: a Direct3D half (an additional swap
// chain) and an OpenGL half (a DIB section), each made by its device.
#pragma once

#include "IntGeometry.h"
#include "ObjectBase.h"
#include "wintypes.h"

class CWnd;
class CDIBTargetSurface;
class CDXRenderTargetSet;

class CRenderTarget : public CObjectBase {
 public:
  CRenderTarget();
  ~CRenderTarget() override;
  CRenderTarget(const CRenderTarget&) = delete;
  CRenderTarget& operator=(const CRenderTarget&) = delete;

  // Copies the finished scene of the device type into the destination
  // rectangle of the window. A half that was never made is not presented.
  BOOL Render(CWnd* pWnd, BYTE byDevType, const CIntRect& dest);

  CDXRenderTargetSet* GetDXTarget() const { return m_pDXTarget; }
  CDIBTargetSurface* GetGLTarget() const { return m_pGLTarget; }

  // Set by the device server from each device's result: 1 when that half
  // was created and may be drawn into and presented.
  void SetUsable(BYTE byDevType, BOOL bUsable);
  BOOL IsUsable(BYTE byDevType) const;

  // The Direct3D half belongs to the device that made it; a render worker's
  // device (RenderWorkers.h) makes the target's half again as its own, for
  // the window and size the first one was made for.
  const void* GetDXOwner() const { return m_pDXOwner; }
  CWnd* GetDXWindow() const { return m_pDXWindow; }
  CIntPoint GetDXSize() const { return m_sizeDX; }
  // A fresh, empty Direct3D half for the owner, which makes it.
  CDXRenderTargetSet* RenewDXTarget(const void* pOwner, CWnd* pWindow, const CIntPoint& size);

 private:
  CDXRenderTargetSet* m_pDXTarget;
  CDIBTargetSurface* m_pGLTarget;
  BOOL m_bUsable[2];
  const void* m_pDXOwner;
  CWnd* m_pDXWindow;
  CIntPoint m_sizeDX;
};
