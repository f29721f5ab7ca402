/*
 * Draws one weight curve of a plug-in as a filled area and offers it as a clickable cell.
 * SetWeightFuncType stores which curve to show and redraws when it changed; DrawFront looks the
 * plug-in up in the shared list and hands it to gDrawWeightFunc, which fills the polygon from
 * MakeWeightPolygon. The list is held by pointer, so it must outlive its use by the window. A
 * catalogue cell adds a message to its parent on a click.
 */
#include "WNDWeightView.h"

#include "PaneDoc.h"

namespace {

// The cell draws the curve the poses take (an answer they treat as unknown
// draws as the straight line), which also keeps a wild answer from
// overflowing the coordinates.
float SafeWeight(float w, float t) { return CurveShare(w, t); }

const char* WeightViewClass() {
  // The static runs the registration once, at the first call; a failure is kept as nullptr and not
  // tried again.
  static const char* const pszName = [] {
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;  // 0x80B
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.lpszClassName = "VeskWeightView";
    return RegisterClassA(&wc) != 0 ? "VeskWeightView" : nullptr;
  }();
  return pszName;
}

}  // namespace

int MakeWeightPolygon(const CMEDLLWeight& plugin, int iType, const CRect& rect, POINT points[kWeightSamples + 2]) {
  if (plugin.CalcWeight(iType, 0.0f) == -1.0f) return 0;
  const int iWidth = rect.Width();
  const int iHeight = rect.Height();
  // Starts at 1: the left edge of the shape runs straight from the bottom left corner to the
  // sample at t = 0.05. In a 128 by 64 rectangle at the origin, i = 10 with weight 0.5 gives the
  // point (64, 32).
  for (int i = 1; i <= kWeightSamples; ++i) {
    const float t = static_cast<float>(i * 0.05);
    const float w = SafeWeight(plugin.CalcWeight(iType, t), t);
    points[i - 1].x = static_cast<int>(rect.left + iWidth * t);
    points[i - 1].y = static_cast<int>(rect.top + iHeight * (1.0f - w));
  }
  // Right corner before left, so the outline goes round once without crossing itself.
  points[kWeightSamples] = {rect.right, rect.bottom};
  points[kWeightSamples + 1] = {rect.left, rect.bottom};
  return kWeightSamples + 2;
}

void gDrawWeightFunc(CDC* pDC, int iType, const CRect& rect, CMEDLLWeight* pPlugin) {
  if (!pPlugin) return;
  POINT points[kWeightSamples + 2];
  const int iCount = MakeWeightPolygon(*pPlugin, iType, rect, points);
  if (iCount == 0) return;
  const int iSaved = pDC->SaveDC();
  CBrush brush(RGB(255, 0, 0));  // 0xFFFF0000 in ARGB
  pDC->SelectObject(&brush);
  CRgn region;
  region.CreatePolygonRgn(points, iCount, ALTERNATE);
  pDC->PaintRgn(&region);
  // Takes the brush out of the context before its destructor deletes it.
  pDC->RestoreDC(iSaved);
}

// --- CWNDWeightView -----------------------------------------------------------------

CWNDWeightView::CWNDWeightView() : m_bIsCreate(0), m_iWeightId(-1), m_iWeightType(-1), m_pWeightList(nullptr) {}

CWNDWeightView::~CWNDWeightView() {}

BOOL CWNDWeightView::Create(CWnd* pParent, const CRect& rect) {
  AddRunState("CWNDWeightView::Create");
  if (!CreateEx(0, WeightViewClass(), "", WS_CHILD | WS_CLIPCHILDREN | WS_DLGFRAME, rect, pParent, 0)) return 0;
  m_bIsCreate = 1;
  CDC* pDC = GetDC();
  // Shows a curve that was set before the window existed, else just the background.
  DrawFront(pDC);
  ReleaseDC(pDC);
  return 1;
}

void CWNDWeightView::SetWeightFuncType(int iWeightId, int iWeightType, const CMEDLLWeightList* pList) {
  AddRunState("CWNDWeightView::SetWeightFuncType");
  m_pWeightList = pList;
  if (iWeightId == -1 || iWeightType == -1) {
    m_iWeightId = m_iWeightType = -1;
    return;
  }
  // The list pointer is already renewed above, even when the curve stays the same and no redraw
  // follows.
  if (iWeightId == m_iWeightId && iWeightType == m_iWeightType) return;
  m_iWeightId = iWeightId;
  m_iWeightType = iWeightType;
  if (!m_bIsCreate) return;
  CDC* pDC = GetDC();
  DrawFront(pDC);
  ReleaseDC(pDC);
}

void CWNDWeightView::DrawFront(CDC* pDC) {
  AddRunState("CWNDWeightView::DrawFront");
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, GetSysColor(COLOR_APPWORKSPACE));
  if (m_iWeightId == -1 || m_iWeightType == -1 || !m_pWeightList) return;
  CMEDLLWeightArray plugins;
  m_pWeightList->GetArray(plugins);
  if (CMEDLLWeight* pPlugin = plugins.GetWeightDll(m_iWeightId)) gDrawWeightFunc(pDC, m_iWeightType, client, pPlugin);
}

// The drawing happens here; OnPaint merely validates the area, and its BeginPaint brings on this
// erase.
BOOL CWNDWeightView::OnEraseBkgnd(CDC* pDC) {
  DrawFront(pDC);
  return 1;
}

void CWNDWeightView::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

// --- CWNDWeightCatalogItem ----------------------------------------------------------

CWNDWeightCatalogItem::CWNDWeightCatalogItem() : m_iColumn(0), m_iRow(0), m_uMessage(0) {}

CWNDWeightCatalogItem::~CWNDWeightCatalogItem() {}

BOOL CWNDWeightCatalogItem::Create(CWnd* pParent, const CRect& rect, UINT uMessage) {
  if (!CWNDWeightView::Create(pParent, rect)) return 0;
  m_uMessage = uMessage;
  return 1;
}

void CWNDWeightCatalogItem::OnLButtonUp(UINT nFlags, CPoint point) {
  // The parent handles the message before the base call below runs, so it must not delete this
  // cell meanwhile. An empty cell sends -1 for both values.
  GetParent()->SendMessage(m_uMessage, static_cast<WPARAM>(m_iWeightId), static_cast<LPARAM>(m_iWeightType));
  CWnd::OnLButtonUp(nFlags, point);
}
