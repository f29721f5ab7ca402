/*
 * Paints the joint names into a memory buffer and copies the finished picture to the window, and
 * turns a released left button into a new joint selection. Document changes, a new document and
 * background erasing all end in DrawBack, which reads the scroll position and row count from the
 * owning view on each pass. Create has to succeed first: until it sets m_bIsCreate, resizing,
 * updating and drawing return without touching the window.
 */
#include "WNDTimeTableNames.h"

#include <cstring>

#include "ListWalk.h"
#include "PaneDoc.h"
#include "PaneWindows.h"
#include "WNDTimeTableView.h"

namespace {

constexpr COLORREF kGridLine = RGB(192, 192, 192);

}  // namespace

CWNDTimeTableItem_JName::CWNDTimeTableItem_JName() : m_pView(nullptr), m_bIsCreate(0), m_pDoc(nullptr) {}

CWNDTimeTableItem_JName::~CWNDTimeTableItem_JName() {}

BOOL CWNDTimeTableItem_JName::Create(CWNDTimeTableView* pView) {
  AddRunState("CWNDTimeTableItem_JName::Create");
  m_pView = pView;
  if (!CreateEx(0, PaneWindowClass(TRUE), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 1, 1), pView,
                0))
    return 0;
  m_bIsCreate = 1;
  return 1;
}

void CWNDTimeTableItem_JName::ResizeWnd() {
  if (!m_bIsCreate) return;
  MoveWindow(0, kTTTitleHeight, kTTNameWidth, m_pView->m_rcBody.Height());
}

void CWNDTimeTableItem_JName::SetActiveDoc(CVeskDoc* pDoc) {
  m_pDoc = pDoc;
  DrawWnd();
}

int CWNDTimeTableItem_JName::UpdateDocData(BYTE, void* pSender) {
  if (!m_bIsCreate || pSender == this) return 0;
  DrawWnd();
  return 1;
}

void CWNDTimeTableItem_JName::DrawWnd() {
  if (!m_bIsCreate) return;
  CDC* pDC = GetDC();
  DrawFront(pDC);
  ReleaseDC(pDC);
}

void CWNDTimeTableItem_JName::DrawFront(CDC* pDC) { DrawBack(pDC); }

void CWNDTimeTableItem_JName::DrawBack(CDC* pDC) {
  AddRunState("CWNDTimeTableItem_JName::DrawBack");
  if (!m_bIsCreate) return;
  CRect client;
  GetClientRect(&client);
  const int iBodyHeight = m_pView->m_rcBody.Height();
  CDC* pMem = m_Buffer.Prepare(client.Width(), client.Height());
  if (!pMem) return;
  pMem->FillSolidRect(&client, RGB(255, 255, 255));
  CPen pen(PS_SOLID, 1, kGridLine);
  CPen* pOldPen = pMem->SelectObject(&pen);
  for (int y = 0; y < iBodyHeight; y += kTTRowHeight) {
    pMem->MoveTo(0, y);
    pMem->LineTo(kTTNameWidth, y);
  }

  if (CMEJointContainer* pJoints = PaneJoints(m_pDoc)) {
    CFont* pFont = CFont::FromHandle(static_cast<HFONT>(m_pView->m_Font.GetHandle()));
    CFont* pOldFont = pMem->SelectObject(pFont);
    LOGFONTA logFont{};
    if (pFont) pFont->GetLogFont(&logFont);
    // Windows reports a font height as negative when it means character height, so the sign is
    // dropped before centring: -12 counts as 12.
    const int iTextTop = (kTTRowHeight - (logFont.lfHeight < 0 ? -logFont.lfHeight : logFont.lfHeight)) / 2;
    const int iSkip = m_pView->GetDrawJointHead();
    const int iDrawMax = m_pView->CalDrawJointNum() + 1;
    int iRow = 0;
    int iDrawn = 0;
    auto& list = pJoints->GetJointList();
    for (auto pos = list.GetHeadPosition(); pos != nullptr && iDrawn < iDrawMax; pos = NextPosition(list, pos)) {
      CMEJoint* pJoint = list.GetAt(pos);
      // Rows scrolled off the top advance iRow but not iDrawn. With iSkip at 2, the first two
      // joints are passed over and the third is drawn at iTop 0.
      if (iRow++ < iSkip) continue;
      const int iTop = kTTRowHeight * iDrawn++;
      CTextString name;
      if (pJoint->GetId() == 0)
        name = "AllKey";
      else
        pJoint->GetName(name);
      const BOOL bSelected = pJoint->GetId() == m_pDoc->m_iSelJointId;
      if (bSelected) pMem->FillSolidRect(CRect(1, iTop + 1, 99, iTop + 15), GetSysColor(COLOR_HIGHLIGHT));
      pMem->SetTextColor(GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      const char* pszName = name.GetPtr();
      pMem->TextOut(3, iTop + iTextTop, pszName, static_cast<int>(std::strlen(pszName)));
    }
    if (pOldFont) pMem->SelectObject(pOldFont);
  }
  pMem->MoveTo(99, 0);
  pMem->LineTo(99, iBodyHeight);
  pMem->SelectObject(pOldPen);
  // Painted after the names, so it covers any row that reaches into the strip level with the
  // horizontal scroll bar.
  const CRect box(0, iBodyHeight - GetSystemMetrics(SM_CYHSCROLL), kTTNameWidth, iBodyHeight);
  pMem->FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
  pMem->Draw3dRect(&box, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  m_Buffer.Flush(pDC);
}

BOOL CWNDTimeTableItem_JName::OnEraseBkgnd(CDC* pDC) {
  DrawFront(pDC);
  return 1;
}

// The picture is drawn by OnEraseBkgnd, which BeginPaint triggers when the background needs
// erasing; the pair here also validates the window, without which WM_PAINT would keep coming.
void CWNDTimeTableItem_JName::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

// The row is counted down from the head of the whole joint list, so CalHitJoint has to give a list
// index, not a visible row. Row 2 stops at the third joint; a row past the end leaves pHit null
// and the selection as it was.
void CWNDTimeTableItem_JName::OnLButtonUp(UINT nFlags, CPoint point) {
  AddRunState("CWNDTimeTableItem_JName::OnLButtonUp");
  if (CMEJointContainer* pJoints = PaneJoints(m_pDoc)) {
    int iRow = m_pView->CalHitJoint(point);
    CMEJoint* pHit = nullptr;
    auto& list = pJoints->GetJointList();
    for (auto pos = list.GetHeadPosition(); pos != nullptr; pos = NextPosition(list, pos)) {
      if (iRow-- == 0) {
        pHit = list.GetAt(pos);
        break;
      }
    }
    if (pHit && pHit->GetId() != -1) {
      m_pDoc->SetSelJointId(pHit->GetId());
      // With this window as sender, UpdateDocData would return early, hence the direct redraw that
      // follows.
      PaneNotify(m_pDoc, this, PANE_UPD_SELECT);
      DrawWnd();
    }
  }
  CWnd::OnLButtonUp(nFlags, point);
}
