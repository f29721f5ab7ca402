/*
 * Holds the two off-screen halves of a 3D window and copies the finished one into the window. Both
 * halves exist as objects from construction on, so it is the usable marks, 0 at first, and not the
 * pointers that tell whether a device has really made them.
 */
#include "RenderTarget.h"

#include "DXSurface.h"
#include "DibSurface.h"
#include "RenderTypes.h"
#include "RunState.h"
#include "afxwin.h"

CRenderTarget::CRenderTarget()
    : m_pDXTarget(new CDXRenderTargetSet),
      m_pGLTarget(new CDIBTargetSurface),
      m_bUsable{0, 0},
      m_pDXOwner(nullptr),
      m_pDXWindow(nullptr) {}

// Pointers taken earlier from GetDXTarget are dead after this call. The usable mark is not
// touched, so the caller has to set it once the new half is made.
CDXRenderTargetSet* CRenderTarget::RenewDXTarget(const void* pOwner, CWnd* pWindow, const CIntPoint& size) {
  delete m_pDXTarget;
  m_pDXTarget = new CDXRenderTargetSet;
  m_pDXOwner = pOwner;
  m_pDXWindow = pWindow;
  m_sizeDX = size;
  return m_pDXTarget;
}

CRenderTarget::~CRenderTarget() {
  delete m_pDXTarget;
  delete m_pGLTarget;
}

void CRenderTarget::SetUsable(BYTE byDevType, BOOL bUsable) {
  if (byDevType < DEVICE_DEVTYPE_NUM) m_bUsable[byDevType] = bUsable ? 1 : 0;
}

BOOL CRenderTarget::IsUsable(BYTE byDevType) const {
  return byDevType < DEVICE_DEVTYPE_NUM ? m_bUsable[byDevType] : 0;
}

BOOL CRenderTarget::Render(CWnd* pWnd, BYTE byDevType, const CIntRect& dest) {
  AddRunState("CRenderTarget::Render");
  if (!CheckErrorParam(byDevType < DEVICE_DEVTYPE_NUM ? 1 : 0, "DEVICE_DEVTYPE_:byDevType", byDevType,
                                   -1, -1)) {
    return 1;
  }
  if (pWnd == nullptr || !m_bUsable[byDevType]) return 1;
  if (byDevType == DEVICE_DEVTYPE_DX) {
    const RECT rect{dest.left, dest.top, dest.right, dest.bottom};
    m_pDXTarget->Present(nullptr, &rect, pWnd->GetSafeHwnd(), nullptr);
  } else {
    // OpenGL filled the bitmap bottom row first: copy it upside down.
    CGdiWindowDC dc(pWnd->GetSafeHwnd());
    m_pGLTarget->DrawFlipVertical(dest, dc, m_pGLTarget->GetRect());
  }
  return 1;
}
