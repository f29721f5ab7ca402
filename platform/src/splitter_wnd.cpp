// CSplitterWnd, static form: a grid of panes with bars between them that
// the mouse drags. Every column but the last has its own width (the ideal
// size the view was made with, or where its bar was dragged to); the last
// takes what is left, rows likewise. When the splitter itself is resized
// (the frame maximised or dragged larger) the columns keep their parts of
// the room instead of the last one taking all the change, so panes made
// equal stay equal.
#include <algorithm>
#include <cmath>

#include "afx_doc.h"
#include "afxext.h"
#include "frame_internal.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  if (!parent || rows < 1 || cols < 1 || rows > 16 || cols > 16) return FALSE;
  m_nRows = rows;
  m_nCols = cols;
  m_rowInfo.assign(rows, RowColInfo{});
  m_colInfo.assign(cols, RowColInfo{});
  CRect rect;
  parent->GetClientRect(&rect);
  return CWnd::CreateEx(0, vesk::afx::FrameClassName(), "", style | WS_CHILD | WS_CLIPCHILDREN, rect.left,
                        rect.top, rect.Width(), rect.Height(), (parent ? parent->GetSafeHwnd() : NULL),
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* viewClass, SIZE initialSize,
                              CCreateContext* context) {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !viewClass || GetPane(row, col)) return FALSE;
  m_colInfo[col].idealSize = initialSize.cx;
  m_rowInfo[row].idealSize = initialSize.cy;
  m_colInfo[col].share = m_rowInfo[row].share = -1.0;
  CObject* object = viewClass->CreateObject();
  auto* wnd = dynamic_cast<CWnd*>(object);
  if (!wnd) {
    delete object;
    return FALSE;
  }
  CCreateContext local;
  if (context) local = *context;
  local.m_pNewViewClass = viewClass;
  if (!wnd->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, initialSize.cx, initialSize.cy), this,
                   IdFromRowCol(row, col), &local)) {
    if (!wnd->m_hWnd) delete wnd;
    return FALSE;
  }
  RecalcLayout();
  return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return NULL;
  HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
  return pane ? CWnd::FromHandle(pane) : NULL;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int min) {
  if (row < 0 || row >= m_nRows) return;
  m_rowInfo[row].idealSize = ideal;
  m_rowInfo[row].minSize = min;
  m_rowInfo[row].share = -1.0;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int min) {
  if (col < 0 || col >= m_nCols) return;
  m_colInfo[col].idealSize = ideal;
  m_colInfo[col].minSize = min;
  m_colInfo[col].share = -1.0;
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& min) const {
  if (row < 0 || row >= m_nRows) return;
  current = m_rowInfo[row].currentSize;
  min = m_rowInfo[row].minSize;
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& min) const {
  if (col < 0 || col >= m_nCols) return;
  current = m_colInfo[col].currentSize;
  min = m_colInfo[col].minSize;
}

namespace {

// Sizes along one direction: every entry but the last keeps its part of the
// total once that is known, else its ideal size, while there is room; the
// last takes the rest. The part is taken from the ideal size at the first
// layout that has room for it, so a splitter made small and then enlarged
// still starts from the sizes its views asked for; halves stay halves, the
// last pane short by the bar only.
template <class Info>
void Distribute(std::vector<Info>& infos, int total, int gap) {
  const int room = total - gap * static_cast<int>(infos.size() - 1);
  int left = total;
  for (size_t i = 0; i < infos.size(); ++i) {
    bool last = i + 1 == infos.size();
    Info& info = infos[i];
    if (!last && info.share < 0.0 && room > 0 && info.idealSize <= room)
      info.share = static_cast<double>(info.idealSize) / total;
    int wanted = info.share >= 0.0 ? static_cast<int>(std::lround(info.share * total)) : info.idealSize;
    int size = last ? left : std::clamp(wanted, 0, std::max(0, left - gap));
    info.currentSize = std::max(0, size);
    left -= info.currentSize + (last ? 0 : gap);
  }
}

}  // namespace

void CSplitterWnd::RecalcLayout() {
  if (!::IsWindow(m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  Distribute(m_colInfo, client.Width(), m_cxSplitter);
  Distribute(m_rowInfo, client.Height(), m_cySplitter);
  int y = 0;
  for (int row = 0; row < m_nRows; ++row) {
    int x = 0;
    for (int col = 0; col < m_nCols; ++col) {
      if (CWnd* pane = GetPane(row, col))
        pane->MoveWindow(x, y, m_colInfo[col].currentSize, m_rowInfo[row].currentSize, TRUE);
      x += m_colInfo[col].currentSize + m_cxSplitter;
    }
    y += m_rowInfo[row].currentSize + m_cySplitter;
  }
  Invalidate(TRUE);
}

CWnd* CSplitterWnd::GetActivePane(int* row, int* col) {
  CFrameWnd* frame = vesk::afx::FrameAbove(m_hWnd);
  CView* view = frame ? frame->GetActiveView() : NULL;
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c)
      if (view && GetPane(r, c) == view) {
        if (row) *row = r;
        if (col) *col = c;
        return view;
      }
  return NULL;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* wnd) {
  CWnd* pane = wnd ? wnd : GetPane(row, col);
  if (!pane || !::IsWindow(pane->m_hWnd)) return;
  auto* view = dynamic_cast<CView*>(pane);
  if (CFrameWnd* frame = vesk::afx::FrameAbove(m_hWnd); frame && view) frame->SetActiveView(view);
  // Already the active view, the pane still takes the keyboard back.
  if (::GetFocus() != pane->m_hWnd) pane->SetFocus();
}

BOOL CSplitterWnd::CanActivateNext(BOOL) {
  int panes = 0;
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c)
      if (GetPane(r, c)) ++panes;
  return panes > 1;
}

void CSplitterWnd::ActivateNext(BOOL prev) {
  const int count = m_nRows * m_nCols;
  if (count < 1) return;
  int row = 0, col = 0;
  // With no pane active, Next goes to the first pane and Previous to the last.
  int at = GetActivePane(&row, &col) ? row * m_nCols + col : (prev ? 0 : count - 1);
  for (int step = 1; step <= count; ++step) {
    int index = ((at + (prev ? -step : step)) % count + count) % count;
    if (GetPane(index / m_nCols, index % m_nCols)) {
      SetActivePane(index / m_nCols, index % m_nCols);
      return;
    }
  }
}

int CSplitterWnd::HitBar(CPoint point, int* col, int* row) const {
  int kind = 0;
  *col = *row = -1;
  int x = 0;
  for (int c = 0; c + 1 < m_nCols; ++c) {
    x += m_colInfo[c].currentSize;
    if (point.x >= x && point.x < x + m_cxSplitter) {
      *col = c;
      kind |= 1;
    }
    x += m_cxSplitter;
  }
  int y = 0;
  for (int r = 0; r + 1 < m_nRows; ++r) {
    y += m_rowInfo[r].currentSize;
    if (point.y >= y && point.y < y + m_cySplitter) {
      *row = r;
      kind |= 2;
    }
    y += m_cySplitter;
  }
  return kind;
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(&paint);
  EndPaint(&paint);
}

BOOL CSplitterWnd::OnEraseBkgnd(CDC* dc) {
  // The bars are what shows between the panes.
  CRect client;
  GetClientRect(&client);
  ::FillRect((dc ? dc->GetSafeHdc() : NULL), &client, GetSysColorBrush(COLOR_BTNFACE));
  return TRUE;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  m_trackKind = HitBar(point, &m_trackCol, &m_trackRow);
  if (!m_trackKind) return;
  m_trackStart = point;
  m_trackColStart = m_colInfo;
  m_trackRowStart = m_rowInfo;
  SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
  if (!m_trackKind || ::GetCapture() != m_hWnd) return;
  // The dragged bar moves its left (upper) pane's size and hands the
  // difference to the next; a pane never gets smaller than its minimum.
  auto drag = [](std::vector<RowColInfo>& infos, const std::vector<RowColInfo>& start, int index, int delta) {
    int total = start[index].currentSize + start[index + 1].currentSize;
    int size = std::clamp(start[index].currentSize + delta, std::min(start[index].minSize, total),
                          std::max(0, total - start[index + 1].minSize));
    infos[index].idealSize = size;
    infos[index].share = -1.0;
    if (index + 1 + 1 < (int)infos.size()) {
      infos[index + 1].idealSize = total - size;
      infos[index + 1].share = -1.0;
    }
  };
  if ((m_trackKind & 1) && m_trackCol >= 0) drag(m_colInfo, m_trackColStart, m_trackCol, point.x - m_trackStart.x);
  if ((m_trackKind & 2) && m_trackRow >= 0) drag(m_rowInfo, m_trackRowStart, m_trackRow, point.y - m_trackStart.y);
  RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) {
  if (!m_trackKind) return;
  m_trackKind = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT && wnd == this) {
    POINT point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    int col, row;
    switch (HitBar(point, &col, &row)) {
      case 1: ::SetCursor(LoadCursorA(NULL, IDC_SIZEWE)); return TRUE;
      case 2: ::SetCursor(LoadCursorA(NULL, IDC_SIZENS)); return TRUE;
      case 3: ::SetCursor(LoadCursorA(NULL, IDC_SIZEALL)); return TRUE;
    }
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  return (BOOL)::SendMessageA(::GetParent(m_hWnd), WM_COMMAND, wParam, lParam);
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CWnd::OnNotify(wParam, lParam, result)) return TRUE;
  *result = ::SendMessageA(::GetParent(m_hWnd), WM_NOTIFY, wParam, lParam);
  return TRUE;
}
