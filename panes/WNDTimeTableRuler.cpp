/*
 * Runs the top strip of the time table: a frame ruler on which the current frame is dragged, and
 * beside it a box with a number field for the same frame. Both read and write the frame held by
 * the document, so neither keeps a copy that could go stale. A change made in either is stored
 * with SetFrameTimeVal first and then announced through PaneNotify, with the originator as sender
 * so that it can skip its own news. Each window must be created before it will resize, update or
 * redraw through DrawWnd.
 */
#include "WNDTimeTableRuler.h"

#include <cstdio>

#include "PaneDoc.h"
#include "PaneWindows.h"
#include "WNDTimeTableView.h"

namespace {

constexpr COLORREF kCurrentFrameLine = RGB(200, 0, 0);
constexpr COLORREF kCurrentFrameHatch = RGB(255, 64, 0);

void FrameBox3D(CDC* pDC, const CRect& rect) {
  pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
  pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

// The old pen goes back before the local one is destroyed, since a GDI pen must not be deleted
// while it is selected.
void HorizontalLine(CDC* pDC, int y, int iWidth, COLORREF color) {
  CPen pen(PS_SOLID, 1, color);
  CPen* pOld = pDC->SelectObject(&pen);
  pDC->MoveTo(0, y);
  pDC->LineTo(iWidth, y);
  pDC->SelectObject(pOld);
}

}  // namespace

// --- CWNDTimeTableTitle_KFrame ----------------------------------------------------

CWNDTimeTableTitle_KFrame::CWNDTimeTableTitle_KFrame()
    : m_byMarkerMode(0),
      m_hCursorHand(NULL),
      m_hCursorGrab(NULL),
      m_pView(nullptr),
      m_pDoc(nullptr),
      m_bIsCreate(0),
      m_bIsCapture(0) {}

CWNDTimeTableTitle_KFrame::~CWNDTimeTableTitle_KFrame() {}

BOOL CWNDTimeTableTitle_KFrame::Create(CWNDTimeTableView* pView) {
  AddRunState("CWNDTimeTableTitle_KFrame::Create");
  m_pView = pView;
  m_hCursorHand = LoadCursorA(VeskCurrentModule(), MAKEINTRESOURCE(kTTCursorHand));
  m_hCursorGrab = LoadCursorA(VeskCurrentModule(), MAKEINTRESOURCE(kTTCursorGrab));
  if (!CreateEx(0, PaneWindowClass(TRUE), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 1, 1), pView,
                0))
    return 0;
  m_bIsCreate = 1;
  return 1;
}

void CWNDTimeTableTitle_KFrame::ResizeWnd() {
  if (!m_bIsCreate) return;
  MoveWindow(kTTNameWidth, 0, m_pView->m_rcTitle.right - kTTNameWidth, kTTTitleHeight);
}

void CWNDTimeTableTitle_KFrame::SetActiveDoc(CVeskDoc* pDoc) {
  m_pDoc = pDoc;
  DrawWnd();
}

int CWNDTimeTableTitle_KFrame::UpdateDocData(BYTE, void* pSender) {
  if (!m_bIsCreate || pSender == this) return 0;
  DrawWnd();
  return 1;
}

void CWNDTimeTableTitle_KFrame::DrawWnd() {
  if (!m_bIsCreate) return;
  CDC* pDC = GetDC();
  DrawFront(pDC);
  ReleaseDC(pDC);
}

void CWNDTimeTableTitle_KFrame::DrawFront(CDC* pDC) { DrawBack(pDC); }

void CWNDTimeTableTitle_KFrame::DrawBack(CDC* pDC) {
  AddRunState("CWNDTimeTableTitle_KFrame::DrawBack");
  if (!m_bIsCreate) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();
  // W leaves out the width of a vertical scroll bar; the ruler proper ends there and the corner
  // box fills the rest.
  const int W = w - GetSystemMetrics(SM_CXVSCROLL);
  CDC* pMem = m_Buffer.Prepare(w, h);
  if (!pMem) return;
  pMem->FillSolidRect(CRect(0, 0, W, h), GetSysColor(COLOR_BTNFACE));

  CFont* pOldFont = pMem->SelectObject(CFont::FromHandle(static_cast<HFONT>(m_pView->m_Font.GetHandle())));
  const int iHead = m_pView->GetDrawMemHead();
  const int iOffset = m_pView->GetDrawOffset();
  const int iColumns = m_pView->CalDrawMemNum();
  for (int i = 0; i < iColumns; ++i) {
    const int f = iHead + i;
    // Only multiples of five get a shaded cell and a number. With iHead at 7, the first is i = 3,
    // frame 10, three column widths right of iOffset.
    if (f % 5 != 0) continue;
    const int x = iOffset + kTTColumnWidth * i;
    pMem->FillSolidRect(CRect(x, 0, x + kTTColumnWidth, h), GetSysColor(COLOR_GRAYTEXT));
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", f);
    pMem->TextOut(x, h / 4, text, n);
  }
  if (pOldFont) pMem->SelectObject(pOldFont);

  HorizontalLine(pMem, 0, W, GetSysColor(COLOR_3DLIGHT));
  HorizontalLine(pMem, h - 1, W, GetSysColor(COLOR_3DDKSHADOW));
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* pOldPen = pMem->SelectObject(&black);
  // Each column edge gets a short tick at the top and bottom. LineTo leaves out its end point, so
  // the lower tick stops at h - 2 and keeps the dark line at h - 1 whole.
  for (int i = 0; i < iColumns; ++i) {
    const int x = iOffset + kTTColumnWidth * i;
    pMem->MoveTo(x, 0);
    pMem->LineTo(x, 3);
    pMem->MoveTo(x, h - 3);
    pMem->LineTo(x, h - 1);
  }
  pMem->SelectObject(pOldPen);

  if (m_pDoc) {
    CRect rect(0, 0, W, h);
    m_pView->GetGridRect(m_pDoc->m_iFrameTimeVal, rect);
    CPen pen(PS_SOLID, 1, kCurrentFrameLine);
    CBrush brush(HS_DIAGCROSS, kCurrentFrameHatch);
    pOldPen = pMem->SelectObject(&pen);
    CBrush* pOldBrush = pMem->SelectObject(&brush);
    pMem->Rectangle(&rect);
    pMem->SelectObject(pOldBrush);
    pMem->SelectObject(pOldPen);
  }
  // Drawn last, to cover columns or a frame marker that run past W.
  FrameBox3D(pMem, CRect(W, 0, w, kTTTitleHeight));
  m_Buffer.Flush(pDC);
}

// The view supplies the left, right and top limits, while the bottom is replaced by this window's
// own height. All four edges count as inside. The cast is there because GetClientRect is not
// called on a const window.
BOOL CWNDTimeTableTitle_KFrame::InGridArea(CPoint point) const {
  CRect client;
  const_cast<CWNDTimeTableTitle_KFrame*>(this)->GetClientRect(&client);
  CRect area;
  m_pView->GetGridArea(area);
  area.bottom = client.Height();
  return point.x >= area.left && point.x <= area.right && point.y >= area.top && point.y <= area.bottom;
}

// Shared by press, drag and release. Moves within the current frame's column stop at the
// comparison, so a drag notifies the other panes once per frame change and not once per mouse
// message.
void CWNDTimeTableTitle_KFrame::MouseLWork_MarkerCur(CPoint point) {
  if (!m_pDoc) return;
  const int f = m_pView->CalHitFrame(point);
  if (f == m_pDoc->m_iFrameTimeVal) return;
  m_pDoc->SetFrameTimeVal(f);
  PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
  DrawWnd();
}

// A press outside the grid area leaves the mode at 0, which makes the following moves and the
// release do nothing even though the mouse is captured.
void CWNDTimeTableTitle_KFrame::MouseLDown(CPoint point) {
  AddRunState("CWNDTimeTableTitle_KFrame::MouseLDown");
  m_byMarkerMode = 0;
  if (InGridArea(point)) _MouseLDown_Marker(point);
}

void CWNDTimeTableTitle_KFrame::_MouseLDown_Marker(CPoint point) {
  m_byMarkerMode = 1;
  MouseLWork_MarkerCur(point);
  SetCursor(m_hCursorGrab);
}

void CWNDTimeTableTitle_KFrame::MouseLMove_Drag(CPoint point) {
  if (m_byMarkerMode == 1) _MouseLMove_DragMarkerCur(point);
}

void CWNDTimeTableTitle_KFrame::_MouseLMove_DragMarkerCur(CPoint point) { MouseLWork_MarkerCur(point); }

void CWNDTimeTableTitle_KFrame::MouseLUp(CPoint point) {
  if (m_byMarkerMode == 1) _MouseLUp_MarkerCur(point);
  m_byMarkerMode = 0;
}

void CWNDTimeTableTitle_KFrame::_MouseLUp_MarkerCur(CPoint point) {
  MouseLWork_MarkerCur(point);
  SetCursor(LoadCursorA(NULL, IDC_ARROW));
}

BOOL CWNDTimeTableTitle_KFrame::OnEraseBkgnd(CDC* pDC) {
  DrawFront(pDC);
  return 1;
}

void CWNDTimeTableTitle_KFrame::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

// Capture keeps moves and the release coming here when the pointer leaves the strip during a drag.
void CWNDTimeTableTitle_KFrame::OnLButtonDown(UINT nFlags, CPoint point) {
  SetCapture();
  MouseLDown(point);
  m_bIsCapture = 1;
  CWnd::OnLButtonDown(nFlags, point);
}

void CWNDTimeTableTitle_KFrame::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bIsCapture) MouseLMove_Drag(point);
  CWnd::OnMouseMove(nFlags, point);
}

void CWNDTimeTableTitle_KFrame::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bIsCapture) {
    m_bIsCapture = 0;
    ReleaseCapture();
  }
  MouseLUp(point);
  CWnd::OnLButtonUp(nFlags, point);
}

// Returns 0 when the pointer is off the current frame, so that OnSetCursor falls back to the
// default cursor.
BOOL CWNDTimeTableTitle_KFrame::_SetCursor_MarkerCur(CPoint point) {
  if (!m_pDoc || m_pView->CalHitFrame(point) != m_pDoc->m_iFrameTimeVal) return 0;
  SetCursor(m_hCursorHand);
  return 1;
}

BOOL CWNDTimeTableTitle_KFrame::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  const DWORD dwPos = GetMessagePos();
  // The position is in screen coordinates, which are negative on a monitor left of or above the
  // primary one. The cast to short keeps the sign: 0xFFF6 becomes -10, not 65526.
  CPoint point(static_cast<short>(LOWORD(dwPos)), static_cast<short>(HIWORD(dwPos)));
  ScreenToClient(&point);
  if ((m_byMarkerMode == 0 && InGridArea(point)) || m_byMarkerMode == 1) {
    if (_SetCursor_MarkerCur(point)) return 1;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// --- CWNDTimeTableTitle_JName -------------------------------------------------------

CWNDTimeTableTitle_JName::CWNDTimeTableTitle_JName() : m_pView(nullptr), m_pDoc(nullptr), m_bIsCreate(0) {}

CWNDTimeTableTitle_JName::~CWNDTimeTableTitle_JName() {}

BOOL CWNDTimeTableTitle_JName::Create(CWNDTimeTableView* pView) {
  AddRunState("CWNDTimeTableTitle_JName::Create");
  m_pView = pView;
  if (!CreateEx(0, PaneWindowClass(TRUE), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 1, 1), pView,
                0))
    return 0;
  m_Font.Create();
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
  // Centres a field 20 pixels high in the title; a title height of 30 would give 5 to 25.
  // ResizeWnd repeats the same figures, so the two must change together.
  const CRect rcField(5, (kTTTitleHeight - 20) / 2, 55, (kTTTitleHeight - 20) / 2 + 20);
  if (!m_edFrame.Create(WS_CHILD | ES_AUTOHSCROLL, rcField, this, 0)) return 0;
  m_edFrame.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  m_edFrame.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font.GetHandle()), 0);
  m_edFrame.SetNotify(this, kTTMsgFrameField, 0);
  m_edFrame.SetRange(0, kTTFrameLast);
  m_edFrame.SetValue(0, TRUE);
  // Has to be set before ResizeWnd, which otherwise returns at once. The number field was created
  // without WS_VISIBLE and is shown only after it has been set up and placed.
  m_bIsCreate = 1;
  ResizeWnd();
  ShowWindow(SW_SHOW);
  m_edFrame.ShowWindow(SW_SHOW);
  return 1;
}

void CWNDTimeTableTitle_JName::ResizeWnd() {
  if (!m_bIsCreate) return;
  MoveWindow(0, 0, kTTNameWidth, kTTTitleHeight);
  m_edFrame.MoveWindow(5, (kTTTitleHeight - 20) / 2, 50, 20);
}

void CWNDTimeTableTitle_JName::SetActiveDoc(CVeskDoc* pDoc) {
  m_pDoc = pDoc;
  // A null sender matches neither this window nor the field, so the new document's frame is loaded
  // into the field.
  UpdateDocData(PANE_UPD_EDIT, nullptr);
}

int CWNDTimeTableTitle_JName::UpdateDocData(BYTE, void* pSender) {
  if (!m_bIsCreate || pSender == this || !m_pDoc) return 0;
  // When the change came from the field itself, its text is left alone, so the number is not
  // rewritten while the user is typing it.
  if (pSender != &m_edFrame) m_edFrame.SetValue(m_pDoc->m_iFrameTimeVal, FALSE);
  DrawWnd();
  return 1;
}

void CWNDTimeTableTitle_JName::DrawWnd() {
  if (!m_bIsCreate) return;
  CDC* pDC = GetDC();
  DrawFront(pDC);
  ReleaseDC(pDC);
}

void CWNDTimeTableTitle_JName::DrawFront(CDC* pDC) { DrawBack(pDC); }

// A single plain box is drawn straight to the given device context, without the memory buffer the
// ruler uses.
void CWNDTimeTableTitle_JName::DrawBack(CDC* pDC) { FrameBox3D(pDC, CRect(0, 0, kTTNameWidth, kTTTitleHeight)); }

BOOL CWNDTimeTableTitle_JName::OnEraseBkgnd(CDC* pDC) {
  DrawFront(pDC);
  return 1;
}

void CWNDTimeTableTitle_JName::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

// The number field reports its changes with the message registered through SetNotify in Create;
// everything else goes to the base class.
LRESULT CWNDTimeTableTitle_JName::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTTMsgFrameField) return OnChangeRange(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

// Takes the frame from the field, not from the message parameters. The field is named as sender,
// both to the other panes and in the direct call to UpdateDocData, which therefore redraws the box
// but does not write the value back. Without a document the message is answered and nothing
// changes.
LRESULT CWNDTimeTableTitle_JName::OnChangeRange(WPARAM, LPARAM) {
  AddRunState("CWNDTimeTableTitle_JName::OnChangeRange");
  if (!m_pDoc) return 1;
  m_pDoc->SetFrameTimeVal(m_edFrame.GetValue());
  PaneNotify(m_pDoc, &m_edFrame, PANE_UPD_SELECT);
  UpdateDocData(PANE_UPD_SELECT, &m_edFrame);
  return 1;
}
