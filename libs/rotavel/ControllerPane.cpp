#include "ControllerPane.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "GdiWrappers.h"
#include "PixelImage.h"
#include "RotavelIds.h"
#include "ViewControllerDlg.h"

namespace {
constexpr float kRadiansPerPixel = 0.01f;
constexpr float kFullTurn = 6.283185f;
constexpr float kPitchLimit = 1.5707963f;

// The strip's lock when the pane reports to one; a pane on its own has no
// other thread to fear.
std::unique_lock<std::recursive_mutex> LockOwner(CViewControllerDlg* pOwner) {
  return pOwner ? std::unique_lock<std::recursive_mutex>(pOwner->GetLock()) : std::unique_lock<std::recursive_mutex>();
}

POINT WindowCentre(HWND hwnd) {
  RECT r;
  ::GetWindowRect(hwnd, &r);
  return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}
}  // namespace

int LoadControllerPicture(CDIBSurface& rOut, int iPictureId) {
  CPixelImage image;
  if (!image.LoadPXBResource(iPictureId, VeskCurrentModule())) return 0;
  if (!rOut.CreateFromImage(image, CIntPoint(-1, -1), 0)) return 0;
  return rOut.CopyFromImage(CIntPoint(0, 0), image, CIntPoint(0, 0), image.GetSize());
}

int ScaleControllerPicture(const CDIBSurface& rSource, CDIBSurface& rOut, const CIntPoint& size) {
  const int iWidth = rSource.GetSize().x, iHeight = std::abs(rSource.GetSize().y);
  if (rSource.GetBitCount() != 32 || iWidth <= 0 || iHeight <= 0 || size.x <= 0 || size.y <= 0) return 0;
  CDIBHeader32 header;
  header.SetSize(size.x, size.y);
  if (!rOut.Create(header)) return 0;
  for (int ty = 0; ty < size.y; ++ty) {
    const double y0 = static_cast<double>(ty) * iHeight / size.y, y1 = static_cast<double>(ty + 1) * iHeight / size.y;
    BYTE* pOut = rOut.GetRow(ty);
    for (int tx = 0; tx < size.x; ++tx) {
      const double x0 = static_cast<double>(tx) * iWidth / size.x, x1 = static_cast<double>(tx + 1) * iWidth / size.x;
      double sum[3] = {0.0, 0.0, 0.0}, area = 0.0;
      for (int sy = static_cast<int>(y0); sy < iHeight && sy < y1; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        const BYTE* pIn = rSource.GetRow(sy);
        for (int sx = static_cast<int>(x0); sx < iWidth && sx < x1; ++sx) {
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          for (int c = 0; c < 3; ++c) sum[c] += w * pIn[sx * 4 + c];
          area += w;
        }
      }
      for (int c = 0; c < 3; ++c) pOut[tx * 4 + c] = static_cast<BYTE>(area > 0.0 ? sum[c] / area + 0.5 : 0.0);
      pOut[tx * 4 + 3] = 0;
    }
  }
  return 1;
}

CControllerPane::CControllerPane(int iPictureId)
    : m_hDragCursor(::LoadCursorA(VeskCurrentModule(), MAKEINTRESOURCE(IDC_CUR_DRAG))) {
  LoadControllerPicture(m_Picture, iPictureId);
}

CControllerPane::~CControllerPane() {}

void CControllerPane::Attach(CViewControllerDlg* pOwner) {
  m_pOwner = pOwner;
  m_bAttached = pOwner != nullptr ? 1 : 0;
}

CIntPoint CControllerPane::GetDelta() const {
  return CIntPoint(m_ptPrevious.x - m_ptCurrent.x, m_ptPrevious.y - m_ptCurrent.y);
}

CIntPoint CControllerPane::GetStep() const {
  const CIntPoint delta = GetDelta();
  return CIntPoint(-delta.x, -delta.y);
}

void CControllerPane::NotifyOwner() {
  if (m_bAttached) m_pOwner->OnPaneChanged(this);
}

void CControllerPane::TrackCursor(const POINT& point) {
  if (!m_bAttached) return;
  {
    CControllerLock lock(m_pOwner->GetLock());
    m_ptPrevious = m_ptCurrent;
    m_ptCurrent = point;
    Drag();
  }
  NotifyOwner();
}

void CControllerPane::Reset() {
  {
    auto lock = LockOwner(m_pOwner);
    m_ptCurrent = POINT{0, 0};
    m_ptPrevious = POINT{0, 0};
  }
  NotifyOwner();
}

BOOL CControllerPane::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CGdiAttachDC dc(pDC->GetSafeHdc());
  // Drawn from a copy scaled to the pane by averaging: a small pane keeps
  // the picture's thin lines, which a plain stretch drops.
  const CIntPoint size(client.Width(), client.Height());
  if (size.x <= 0 || size.y <= 0) return TRUE;
  if (!m_Scaled.IsCreated() || m_Scaled.GetSize().x != size.x || std::abs(m_Scaled.GetSize().y) != size.y)
    ScaleControllerPicture(m_Picture, m_Scaled, size);
  CDIBSurface& rShown = m_Scaled.IsCreated() ? m_Scaled : m_Picture;
  rShown.StretchDraw(CIntPoint(0, 0), size, dc, CIntPoint(0, 0), rShown.GetSize(), SRCCOPY, 1);
  return TRUE;
}

void CControllerPane::OnPaint() { CGdiPaintDC dc(m_hWnd); }

// The static would fill its face over the picture; a hollow brush keeps
// what the erase handler drew.
BOOL CControllerPane::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_CTLCOLORSTATIC) return CStatic::OnChildNotify(message, wParam, lParam, pResult);
  if (pResult) *pResult = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
  return TRUE;
}

void CControllerPane::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_bAttached) {
    ::SetCursor(m_hDragCursor);
    SetCapture();
    m_bDragging = ::GetCapture() == m_hWnd ? 1 : 0;
    // The drag is measured from the screen centre, where the cursor is put
    // so that it has room to travel every way. Where the window system
    // cannot move the cursor, from where the press happened.
    POINT pressed;
    ::GetCursorPos(&pressed);
    const POINT centre = WindowCentre(::GetDesktopWindow());
    m_ptCurrent = ::SetCursorPos(centre.x, centre.y) ? centre : pressed;
  }
  CStatic::OnLButtonDown(nFlags, point);
}

void CControllerPane::OnMouseMove(UINT nFlags, CPoint point) {
  POINT cursor;
  ::GetCursorPos(&cursor);
  if ((nFlags & MK_LBUTTON) && m_bDragging && ::GetCapture() == m_hWnd) TrackCursor(cursor);
  CStatic::OnMouseMove(nFlags, point);
}

void CControllerPane::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bAttached && m_bDragging) {
    m_bDragging = 0;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    const POINT centre = WindowCentre(m_hWnd);
    ::SetCursorPos(centre.x, centre.y);
  }
  CStatic::OnLButtonUp(nFlags, point);
}

// Whoever takes the capture ends the drag: the pane no longer sees the
// button's release.
void CControllerPane::OnCaptureChanged(CWnd* pWnd) {
  m_bDragging = 0;
  CStatic::OnCaptureChanged(pWnd);
}

CDistancePane::CDistancePane() : CControllerPane(IDR_PXB_DISTANCE) {}

void CDistancePane::Reset() {
  {
    auto lock = LockOwner(m_pOwner);
    m_fValue = m_fInitialValue;
  }
  CControllerPane::Reset();
}

// Dragging down moves the camera away.
void CDistancePane::Drag() {
  m_fValue = m_fValue + static_cast<float>(GetStep().y) * m_fSpeed;
  if (m_fValue < m_fMinimum) m_fValue = m_fMinimum;
}

void CDistancePane::SetInitialValue(float fValue) { m_fInitialValue = fValue < m_fMinimum ? m_fMinimum : fValue; }

CRotationPane::CRotationPane() : CControllerPane(IDR_PXB_ROTATION) {}

void CRotationPane::Reset() {
  {
    auto lock = LockOwner(m_pOwner);
    m_vAngles = m_vInitialAngles;
  }
  CControllerPane::Reset();
}

// Vertical motion pitches, horizontal motion turns; the roll stays. The yaw
// is brought back into one turn by one correction either way, the pitch held
// short of straight up and down.
void CRotationPane::Drag() {
  const CIntPoint step = GetStep();
  m_vAngles.x = m_vAngles.x + static_cast<float>(step.y) * kRadiansPerPixel;
  m_vAngles.y = m_vAngles.y + static_cast<float>(step.x) * kRadiansPerPixel;
  if (m_vAngles.y < 0.0f) m_vAngles.y = m_vAngles.y + kFullTurn;
  if (m_vAngles.y > kFullTurn) m_vAngles.y = m_vAngles.y - kFullTurn;
  if (m_vAngles.x < -kPitchLimit) m_vAngles.x = -kPitchLimit;
  if (m_vAngles.x > kPitchLimit) m_vAngles.x = kPitchLimit;
}

void CRotationPane::SetInitialAngles(float fPitch, float fYaw, float fRoll) {
  m_vInitialAngles = CVector3{fPitch, fYaw, fRoll};
}

CPanPane::CPanPane() : CControllerPane(IDR_PXB_PAN) {}
