// A push button that shows a picture cut and stretched from a DIB surface
// (the 3D views' option button).
#pragma once

#include "DibSurface.h"
#include "IntGeometry.h"
#include "afxcmn.h"

class CDIBButton : public CButton {
 public:
  CDIBButton();
  ~CDIBButton() override;

  // Source position (-1, -1): (0, 0); source size (-1, -1): the whole
  // source. The picture is the button's client size with bFit 1, else the
  // source's size. 1, or 0 with the previous picture kept when the surface
  // could not be made.
  int SetImage(CDIBSurface& rSource, int bFit, const CIntPoint& srcPos, int iSrcWidth, int iSrcHeight);
  const CDIBSurface& GetSurface() const { return *m_pSurface; }

 protected:
  // The button's picture; replaced only by a complete new one.
  CDIBSurface* m_pSurface;
};
