#include "DibButton.h"

CDIBButton::CDIBButton() : m_pSurface(new CDIBSurface) {}

CDIBButton::~CDIBButton() {
  // The button must not keep showing a bitmap that is about to go.
  if (m_hWnd != NULL && ::IsWindow(m_hWnd)) SetBitmap(NULL);
  delete m_pSurface;
}

int CDIBButton::SetImage(CDIBSurface& rSource, int bFit, const CIntPoint& srcPos, int iSrcWidth,
                         int iSrcHeight) {
  CIntPoint from = srcPos;
  if (from.x == -1 && from.y == -1) from = CIntPoint(0, 0);
  CIntPoint part(iSrcWidth, iSrcHeight);
  if (part.x == -1 && part.y == -1) part = rSource.GetSize();
  CIntPoint picture = rSource.GetSize();
  if (bFit == 1) {
    CRect client;
    GetClientRect(&client);
    picture = CIntPoint(client.Width(), client.Height());
  }
  CDIBHeader header;
  rSource.GetHeader(header);
  header.SetSize(picture.x, picture.y);
  // Made aside, so a failure leaves the shown picture alone.
  auto* pNew = new CDIBSurface;
  if (!pNew->Create(header)) {
    delete pNew;
    return 0;
  }
  rSource.StretchDrawToSurface(CIntPoint(0, 0), picture, *pNew, from, part, SRCCOPY);
  SetBitmap(pNew->GetHBitmap());
  delete m_pSurface;
  m_pSurface = pNew;
  return 1;
}
