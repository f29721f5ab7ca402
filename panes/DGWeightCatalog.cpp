/*
 * Builds a scrollable grid of curve cells and returns the one the user picks. The constructor
 * allocates a cell object per curve type, and OnInitDialog gives the cells their windows and
 * identities. ReplessItemes assigns grid places and scroll ranges, then MoveItemes turns those
 * places and the current scroll positions into window coordinates. Resizing repeats the whole
 * layout, while scrolling repeats the move alone. A click comes back as a message through
 * WindowProc, which stores the pair and closes the dialog.
 */
#include "DGWeightCatalog.h"

#include <algorithm>

#include "PaneDoc.h"

// The slot is taken by reference so that it can be nulled after the delete; a second call for the
// same index then returns early.
void CWeightCatalogItemArray::DeleteAt(int index) {
  CWNDWeightCatalogItem*& pItem = m_pData[index];
  if (pItem == nullptr) return;
  OnDeleteItem(pItem);
  pItem = nullptr;
}

void CWeightCatalogItemArray::OnDeleteItem(CWNDWeightCatalogItem* pItem) {
  // The window goes first, while the C++ object that handles its messages still exists. A cell
  // that never got a window is simply deleted.
  if (pItem->GetSafeHwnd()) pItem->DestroyWindow();
  delete pItem;
}

CDGWeightCatalog::CDGWeightCatalog(const CMEDLLWeightList& rList, CWnd* pParent)
    : CDialog(kWeightCatalogDialog, pParent),
      m_rWeightList(rList),
      m_bIsInit(0),
      m_iContentWidth(0),
      m_iContentHeight(0),
      m_iSelWeightId(0),
      m_iSelWeightType(0) {
  CMEDLLWeightArray plugins;
  m_rWeightList.GetArray(plugins);
  const int iTotal = plugins.GetWeightTypeTotal();
  // Objects alone: the dialog has no window yet that could be their parent.
  for (int i = 0; i < iTotal; ++i) m_aItems.Add(new CWNDWeightCatalogItem);
}

CDGWeightCatalog::~CDGWeightCatalog() {}

void CDGWeightCatalog::SetWeightType(int iWeightId, int iWeightType) {
  m_iSelWeightId = iWeightId;
  m_iSelWeightType = iWeightType;
}

BOOL CDGWeightCatalog::OnInitDialog() {
  AddRunState("CDGWeightCatalog::OnInitDialog");
  CDialog::OnInitDialog();
  CMEDLLWeightArray plugins;
  m_rWeightList.GetArray(plugins);
  // Each plug-in gets the cells of its types 0 .. count - 1, in plug-in order.
  int iCell = 0;
  // Both loops also stop at the number of cells allocated in the constructor. With plug-ins of 3
  // and 2 types, the first fills cells 0 to 2 and the second cells 3 and 4.
  for (int p = 0; p < plugins.GetSize() && iCell < m_aItems.GetSize(); ++p) {
    CMEDLLWeight* pPlugin = plugins.GetAt(p);
    if (!pPlugin) continue;
    const int iTypes = pPlugin->GetWeightTypeNum();
    for (int t = 0; t < iTypes && iCell < m_aItems.GetSize(); ++t) {
      CWNDWeightCatalogItem* pItem = m_aItems.GetAt(iCell++);
      pItem->Create(this, CRect(0, 0, kWeightCellWidth, kWeightCellHeight), kWeightMsgSelect);
      // The cell carries the plug-in's own id, which is what a key stores.
      pItem->SetWeightFuncType(pPlugin->GetGID(), t, &m_rWeightList);
      pItem->ShowWindow(SW_SHOW);
    }
  }
  // Size messages that arrive before this point are ignored by ReplessItemes, so the first layout
  // is asked for explicitly once the cells have windows.
  m_bIsInit = 1;
  ReplessItemes();
  return TRUE;
}

void CDGWeightCatalog::ReplessItemes() {
  AddRunState("CDGWeightCatalog::ReplessItemes");
  if (!m_bIsInit) return;
  CRect client;
  GetClientRect(&client);
  const int iColumns = client.Width() / kWeightCellWidth;
  // A client area narrower than one cell gives 0 columns; the minimum of 1 keeps the divisions
  // below valid.
  const int iPerRow = std::max(iColumns, 1);
  const int iCells = m_aItems.GetSize();
  // Cells fill row by row: with 3 per row, cell 7 lands in column 1 of row 2, both counted from 0.
  for (int i = 0; i < iCells; ++i) {
    m_aItems.GetAt(i)->m_iColumn = i % iPerRow;
    m_aItems.GetAt(i)->m_iRow = i / iPerRow;
  }
  // Every row that holds a cell counts, the last partial one too, so the
  // last row can be scrolled into view; with no whole column the content is
  // still one cell wide.
  const int iRows = (iCells + iPerRow - 1) / iPerRow;
  m_iContentWidth = iPerRow * kWeightCellWidth;
  m_iContentHeight = iRows * kWeightCellHeight;
  if (iRows == 0 && client.Height() < kWeightCellHeight) m_iContentHeight = kWeightCellHeight;

  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  // The position is set too, and nPos is still 0 from the initialisation, so a new layout goes
  // back to the top left corner.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = m_iContentWidth;
  info.nPage = static_cast<UINT>(client.Width());
  SetScrollInfo(SB_HORZ, &info, TRUE);
  info.nMax = m_iContentHeight;
  info.nPage = static_cast<UINT>(client.Height());
  SetScrollInfo(SB_VERT, &info, TRUE);
  MoveItemes();
}

// Scroll positions are pixels: with the horizontal bar at 30, a cell in column 2 starts at two
// cell widths minus 30.
void CDGWeightCatalog::MoveItemes() {
  AddRunState("CDGWeightCatalog::MoveItemes");
  if (!m_bIsInit) return;
  const int h = GetScrollPos(SB_HORZ);
  const int v = GetScrollPos(SB_VERT);
  for (int i = 0; i < m_aItems.GetSize(); ++i) {
    CWNDWeightCatalogItem* pItem = m_aItems.GetAt(i);
    if (!pItem->GetSafeHwnd()) continue;
    pItem->MoveWindow(kWeightCellWidth * pItem->m_iColumn - h, kWeightCellHeight * pItem->m_iRow - v,
                      kWeightCellWidth, kWeightCellHeight, TRUE);
  }
}

void CDGWeightCatalog::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  ReplessItemes();
}

// Shared by both bars; iExtent is the content size and iStep the cell size along that axis. Lines
// move by one pixel, pages by one cell cut short at the ends: with extent 500 and step 100, a page
// down from 450 asks for 500. Codes not listed, such as the end of a thumb drag, leave the
// position where tracking put it.
void CDGWeightCatalog::Scroll(int iBar, UINT nSBCode, UINT nPos, int iExtent, int iStep) {
  const int iPos = GetScrollPos(iBar);
  int iNew = iPos;
  switch (nSBCode) {
    case SB_LINEUP: if (iPos > 0) iNew = iPos - 1; break;
    case SB_LINEDOWN: if (iPos < iExtent) iNew = iPos + 1; break;
    case SB_PAGEUP: if (iPos > 0) iNew = iPos - std::min(iStep, iPos); break;
    case SB_PAGEDOWN: if (iPos < iExtent) iNew = iPos + std::min(iStep, iExtent - iPos); break;
    case SB_THUMBTRACK: iNew = static_cast<int>(nPos); break;
    default: break;
  }
  if (iNew == iPos) return;
  SetScrollPos(iBar, iNew, TRUE);
  Invalidate();
  // MoveItemes reads the position back from the bar, so the cells follow what the bar accepted
  // rather than iNew.
  MoveItemes();
}

void CDGWeightCatalog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  Scroll(SB_HORZ, nSBCode, nPos, m_iContentWidth, kWeightCellWidth);
  CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CDGWeightCatalog::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  Scroll(SB_VERT, nSBCode, nPos, m_iContentHeight, kWeightCellHeight);
  CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CDGWeightCatalog::OnDestroy() {
  // The cells go while the dialog's own window still exists, and the cleared flag turns later
  // layout calls into no-ops.
  m_aItems.RemoveAll();
  m_bIsInit = 0;
  CDialog::OnDestroy();
}

LRESULT CDGWeightCatalog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWeightMsgSelect) return OnSelWeight(wParam, lParam);
  return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CDGWeightCatalog::OnSelWeight(WPARAM wParam, LPARAM lParam) {
  AddRunState("CDGWeightCatalog::OnSelWeight");
  // The pair stays in the members after the window is gone, so the caller can read it once the
  // modal loop has ended with IDOK.
  m_iSelWeightId = static_cast<int>(wParam);
  m_iSelWeightType = static_cast<int>(lParam);
  EndDialog(IDOK);
  return 0;
}
