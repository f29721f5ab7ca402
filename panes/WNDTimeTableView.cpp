/*
 * Frames the key-frame time table and turns frame and row numbers into pixels and back. Create
 * builds the view's window and then its five children, SetRect stores the layout rectangles before
 * the children resize, and document changes and redraws are passed on to the children one after
 * another. The scroll bars of the key-frame grid are the single source of the scroll position: the
 * conversions read them anew at each call and keep no copy. CTimeTableBuffer stands apart from
 * this: a window calls Prepare, draws into the context it gets, then calls Flush.
 */
#include "WNDTimeTableView.h"

#include <algorithm>

#include "KeyCommandStrip.h"
#include "PaneDoc.h"
#include "PaneWindows.h"
#include "WNDTimeTableKeyFrame.h"
#include "WNDTimeTableNames.h"
#include "WNDTimeTableRuler.h"

// --- CTimeTableBuffer ---------------------------------------------------------

CTimeTableBuffer::~CTimeTableBuffer() { Release(); }

// The old bitmap goes back into the context first, because GDI does not delete a bitmap that is
// still selected. m_hBitmap also tells whether the context exists, so a second call does nothing.
void CTimeTableBuffer::Release() {
  if (m_hBitmap == NULL) return;
  ::SelectObject(m_dc.GetSafeHdc(), m_hOldBitmap);
  m_dc.DeleteDC();
  DeleteObject(m_hBitmap);
  m_hBitmap = NULL;
}

CDC* CTimeTableBuffer::Prepare(int iWidth, int iHeight) {
  // A window can have no client area yet, and a DIB section of size zero cannot be made.
  iWidth = std::max(iWidth, 1);
  iHeight = std::max(iHeight, 1);
  // The reused picture still holds the last drawing, so the caller has to paint the whole area
  // again.
  if (m_hBitmap != NULL && iWidth == m_iWidth && iHeight == m_iHeight) return &m_dc;
  Release();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = iWidth;
  info.bmiHeader.biHeight = iHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  m_hBitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &pBits, NULL, 0);
  // m_hBitmap stays NULL here, so Flush copies nothing and the next Prepare tries again.
  if (m_hBitmap == NULL) return nullptr;
  m_dc.CreateCompatibleDC(nullptr);
  m_hOldBitmap = ::SelectObject(m_dc.GetSafeHdc(), m_hBitmap);
  m_dc.SetBkMode(TRANSPARENT);
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  return &m_dc;
}

void CTimeTableBuffer::Flush(CDC* pTarget) {
  if (m_hBitmap != NULL) pTarget->BitBlt(0, 0, m_iWidth, m_iHeight, &m_dc, 0, 0, SRCCOPY);
}

// --- CWNDTimeTableView ----------------------------------------------------------

CWNDTimeTableView::CWNDTimeTableView()
    : m_pDoc(nullptr),
      m_pTitleKFrame(new CWNDTimeTableTitle_KFrame),
      m_pTitleJName(new CWNDTimeTableTitle_JName),
      m_pItemJName(new CWNDTimeTableItem_JName),
      m_pItemKeyFrame(new CWNDTimeTableItem_KeyFrame),
      m_pCommand(new CWNDTimeTable_Command),
      m_iJNameWidth(kTTNameWidth),
      m_bIsCreate(0) {}

// The child classes are only declared in the header; deleting them needs the full types included
// above.
CWNDTimeTableView::~CWNDTimeTableView() {
  delete m_pTitleKFrame;
  delete m_pTitleJName;
  delete m_pItemJName;
  delete m_pItemKeyFrame;
  delete m_pCommand;
}

// Ends the windows but keeps the child objects, which live until the destructor. Clearing
// m_bIsCreate makes SetRect and the show/hide step of UpdateDocData do nothing from then on.
BOOL CWNDTimeTableView::DestroyWindow() {
  AddRunState("CWNDTimeTableView::DestroyWindow");
  m_pTitleKFrame->DestroyWindow();
  m_pTitleJName->DestroyWindow();
  m_pItemJName->DestroyWindow();
  m_pItemKeyFrame->DestroyWindow();
  m_pCommand->DestroyWindow();
  m_bIsCreate = 0;
  return GetSafeHwnd() ? CWnd::DestroyWindow() : TRUE;
}

BOOL CWNDTimeTableView::Create(CWnd* pParent) {
  AddRunState("CWNDTimeTableView::Create");
  // The 1 by 1 size is a placeholder; SetRect gives the real one.
  if (!CreateEx(WS_EX_CLIENTEDGE, PaneWindowClass(FALSE), "", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 1, 1),
                pParent, 0))
    return 0;
  m_Font.Create();
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
  ShowWindow(SW_SHOW);
  m_pTitleKFrame->Create(this);
  m_pItemJName->Create(this);
  m_pItemKeyFrame->Create(this);
  m_pTitleJName->Create(this);
  m_pCommand->Create(this);
  m_bIsCreate = 1;
  return 1;
}

void CWNDTimeTableView::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CWNDTimeTableView::SetActiveDoc");
  m_pDoc = pDoc;
  m_pTitleKFrame->SetActiveDoc(pDoc);
  m_pItemJName->SetActiveDoc(pDoc);
  m_pItemKeyFrame->SetActiveDoc(pDoc);
  m_pTitleJName->SetActiveDoc(pDoc);
  m_pCommand->SetActiveDoc(pDoc);
}

int CWNDTimeTableView::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CWNDTimeTableView::UpdateDocData");
  // A change the view itself sent is not handed on to the children.
  if (pSender == this) return 0;
  m_pTitleKFrame->UpdateDocData(byKind, pSender);
  m_pItemKeyFrame->UpdateDocData(byKind, pSender);
  m_pItemJName->UpdateDocData(byKind, pSender);
  m_pTitleJName->UpdateDocData(byKind, pSender);
  m_pCommand->UpdateDocData(byKind, pSender);
  if (!m_bIsCreate) return 1;
  const BOOL bShow = m_pDoc != nullptr;
  // Compares with the window's own style bit, so ShowWindow runs only when the state really
  // changes.
  if (bShow != ((GetStyle() & WS_VISIBLE) != 0)) ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  return 1;
}

void CWNDTimeTableView::SetRect(const CRect& rRect) {
  AddRunState("CWNDTimeTableView::SetRect");
  if (!m_bIsCreate) return;
  MoveWindow(&rRect);
  const int iRight = rRect.right - GetSystemMetrics(SM_CXEDGE);
  const int iBottom = rRect.bottom - GetSystemMetrics(SM_CYEDGE);
  m_rcTitle = CRect(0, 0, iRight, kTTTitleHeight);
  m_iJNameWidth = kTTNameWidth;
  // With iBottom 300 the body spans 30 to 260 and the command strip 260 to 298.
  m_rcBody = CRect(0, kTTTitleHeight, iRight - kTTRightMargin, iBottom - kTTCommandHeight);
  m_rcCommand = CRect(0, iBottom - kTTCommandHeight, iRight - kTTRightMargin, iBottom - kTTRightMargin);
  m_pTitleKFrame->ResizeWnd();
  m_pItemJName->ResizeWnd();
  m_pItemKeyFrame->ResizeWnd();
  m_pTitleJName->ResizeWnd();
  m_pCommand->ResizeWnd();
}

void CWNDTimeTableView::RedrawCtrles(void*) {
  AddRunState("CWNDTimeTableView::RedrawCtrles");
  m_pTitleKFrame->DrawWnd();
  m_pItemJName->DrawWnd();
  m_pItemKeyFrame->DrawWnd();
  m_pTitleJName->DrawWnd();
  m_pCommand->DrawWnd();
}

// Gives 0 while the grid has no window, so the conversions below work as if unscrolled.
int CWNDTimeTableView::GetScrollH() const {
  return m_pItemKeyFrame->GetSafeHwnd() ? m_pItemKeyFrame->GetScrollPos(SB_HORZ) : 0;
}

int CWNDTimeTableView::GetScrollV() const {
  return m_pItemKeyFrame->GetSafeHwnd() ? m_pItemKeyFrame->GetScrollPos(SB_VERT) : 0;
}

// Equals iFrame * 6 - h: at h = 20, frame 5 gives (5 - 3) * 6 - 2 = 10. Frames left of the view
// come out negative.
int CWNDTimeTableView::CalcMemPos(int iFrame) const {
  const int h = GetScrollH();
  return (iFrame - h / kTTColumnWidth) * kTTColumnWidth - h % kTTColumnWidth;
}

int CWNDTimeTableView::GetDrawMemHead() const { return GetScrollH() / kTTColumnWidth; }

int CWNDTimeTableView::GetDrawOffset() const { return -(GetScrollH() % kTTColumnWidth); }

int CWNDTimeTableView::CalDrawMemNum() const {
  // The extra column covers the one cut off at the edge: 483 free pixels give 80 + 1 = 81.
  return (m_rcBody.Width() - m_iJNameWidth - GetSystemMetrics(SM_CXVSCROLL)) / kTTColumnWidth + 1;
}

int CWNDTimeTableView::GetDrawJointHead() const { return GetScrollV(); }

int CWNDTimeTableView::CalDrawJointNum() const {
  // Rounds up, so a partly visible last row counts: a height of 100 gives 7 rows.
  return (m_rcBody.Height() + kTTRowHeight - 1) / kTTRowHeight;
}

// The inverse of CalcMemPos: at h = 20, x = 10 gives 3 + 12 / 6 = 5. The clamp keeps a drag beyond
// the grid on a valid frame.
int CWNDTimeTableView::CalHitFrame(CPoint point) const {
  const int h = GetScrollH();
  const int iFrame = h / kTTColumnWidth + (point.x + h % kTTColumnWidth) / kTTColumnWidth;
  return std::clamp(iFrame, 0, kTTFrameLast);
}

// Has no upper limit: a point below the last joint gives a row past it, which the caller must
// check.
int CWNDTimeTableView::CalHitJoint(CPoint point) const {
  const int iRow = GetScrollV() + point.y / kTTRowHeight;
  return iRow < 0 ? 0 : iRow;
}

// Replaces left and right only; the caller sets top and bottom beforehand.
void CWNDTimeTableView::GetGridRect(int iFrame, CRect& rRect) const {
  const int x = CalcMemPos(iFrame);
  rRect = CRect(x, rRect.top, x + kTTColumnWidth, rRect.bottom);
}

void CWNDTimeTableView::GetGridArea(CRect& rRect) const {
  rRect = CRect(0, 0, m_rcBody.Width() - GetSystemMetrics(SM_CXVSCROLL), 0);
}

int CWNDTimeTableView::OnMouseActivate(CWnd* pDesktop, UINT nHitTest, UINT message) {
  SetFocus();
  return CWnd::OnMouseActivate(pDesktop, nHitTest, message);
}

void CWNDTimeTableView::OnPaint() {
  PAINTSTRUCT paint;
  // BeginPaint validates the area, without which WM_PAINT would keep coming; the background itself
  // is filled in OnEraseBkgnd.
  BeginPaint(&paint);
  EndPaint(&paint);
}

BOOL CWNDTimeTableView::OnEraseBkgnd(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
  return 1;
}
