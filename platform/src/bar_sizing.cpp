// CSizingControlBar: a docked bar whose extent across its side the user
// drags at its inner edge. The title strip (gripper) and the edge are
// non-client: Qt widgets laid over the bar's frame, so children fill the
// client area.
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "afxext.h"
#include "qt_app.h"
#include "sizecbar.h"
#include "window_core.h"

// Keeps one size for horizontal docking and one for vertical, and lets the user drag the one in
// use. A drag goes from EdgeHandle to SetDockedExtent, which limits and stores it and asks the
// frame for a new layout; CalcFixedLayout reports the stored size. OnNcCalcSize takes the room for
// title and edge out of the client area, and PlaceDecorations puts the Qt widgets there. These
// steps all depend on m_dwDockSide and must agree on which edge is the inner one.
IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)

namespace {

// The inner edge: dragging it changes the bar's docked extent.
class EdgeHandle : public QWidget {
 public:
  EdgeHandle(CSizingControlBar* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    setAutoFillBackground(true);
  }
  // A vertical edge belongs to a bar docked left or right and is dragged sideways.
  void SetVertical(bool vertical) { setCursor(vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor); vertical_ = vertical; }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Screen coordinates are needed because the handle moves with the bar during the drag, which
    // would shift positions measured within it.
    start_ = event->globalPosition().toPoint();
    extent_ = bar_->GetDockedExtent();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    QPoint delta = event->globalPosition().toPoint() - start_;
    DWORD side = bar_->GetDockSide();
    // Dragging away from the frame's side widens the bar.
    int change = side == CBRS_ALIGN_LEFT ? delta.x()
                 : side == CBRS_ALIGN_RIGHT ? -delta.x()
                 : side == CBRS_ALIGN_TOP ? delta.y()
                                          : -delta.y();
    // Adds to the extent at the press, not to the last one, so moves beyond the minimum do not
    // pile up. From 120, a drag of 30 to the right gives 150 for a bar docked left and 90 for one
    // docked right.
    bar_->SetDockedExtent(extent_ + change);
  }

 private:
  CSizingControlBar* bar_;
  QPoint start_;
  int extent_ = 0;
  bool vertical_ = true;
};

}  // namespace

// The widgets belong to the bar's frame widget, not to this struct. QPointer turns null when Qt
// deletes them, so PlaceDecorations can tell that it must make new ones.
struct CSizingControlBar::Decorations {
  QPointer<QLabel> title;
  QPointer<EdgeHandle> edge;
};

CSizingControlBar::CSizingControlBar() { m_dwDockStyle = CBRS_ALIGN_ANY; }

CSizingControlBar::~CSizingControlBar() { delete m_pDecorations; }

BOOL CSizingControlBar::Create(LPCSTR title, CWnd* parent, CSize defaultSize, BOOL hasGripper, UINT id,
                               DWORD style) {
  // Later only the height of m_szHorz and the width of m_szVert count: a default of 100 by 200 is
  // 200 high at the top and 100 wide at the left.
  m_szHorz = defaultSize;
  m_szVert = defaultSize;
  m_bHasGripper = hasGripper;
  // The style carries two sets of bits: the CBRS ones stay with the bar, the others go to the
  // window.
  m_dwStyle = style & CBRS_ALL;
  if (!(m_dwStyle & CBRS_ALIGN_ANY)) m_dwStyle |= CBRS_ALIGN_TOP;
  DWORD windowStyle = (style & ~CBRS_ALL) | WS_CHILD | WS_CLIPCHILDREN;
  WNDCLASSA wc{};
  // The class is shared by all sizing bars, so only the first Create registers it.
  if (!GetClassInfoA(NULL, "VeskSizingBar", &wc)) {
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "VeskSizingBar";
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    RegisterClassA(&wc);
  }
  if (!CWnd::CreateEx(0, "VeskSizingBar", title, windowStyle, 0, 0, defaultSize.cx, defaultSize.cy,
                      parent ? parent->GetSafeHwnd() : NULL, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  return AttachToFrame(parent);
}

BOOL CSizingControlBar::IsHorzDocked() const { return (m_dwDockSide & CBRS_ORIENT_HORZ) != 0; }

int CSizingControlBar::GetDockedExtent() const { return IsHorzDocked() ? m_szHorz.cy : m_szVert.cx; }

void CSizingControlBar::SetDockedExtent(int extent) {
  // The floor leaves at least 8 pixels beside the strip and the edge, so a bar cannot be dragged
  // down to nothing.
  extent = std::max(extent, m_cyGripper + m_cxEdge + 8);
  if (IsHorzDocked())
    m_szHorz.cy = extent;
  else
    m_szVert.cx = extent;
  if (m_pDockSite) m_pDockSite->RecalcLayout();
}

CSize CSizingControlBar::CalcFixedLayout(BOOL, BOOL horz) {
  // The side may have changed since the frame was last laid out: the
  // non-client parts follow it.
  if (m_dwLaidOutSide != m_dwDockSide && ::IsWindow(m_hWnd)) {
    // Recorded before SetWindowPos, so that a layout it sets off does not come back into this
    // branch. SWP_FRAMECHANGED, with move and size off, makes Windows ask for the client area
    // again, which brings OnNcCalcSize in for the new side.
    m_dwLaidOutSide = m_dwDockSide;
    SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  // 32767 stands for "as long as the side allows"; only the other dimension is the bar's own.
  return horz ? CSize(32767, m_szHorz.cy) : CSize(m_szVert.cx, 32767);
}

void CSizingControlBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  UpdateDialogControls(target, disableIfNoHandler);
}

void CSizingControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
  RECT& rect = params->rgrc[0];
  switch (m_dwDockSide) {
    case CBRS_ALIGN_LEFT: rect.right -= m_cxEdge; break;
    case CBRS_ALIGN_RIGHT: rect.left += m_cxEdge; break;
    case CBRS_ALIGN_TOP: rect.bottom -= m_cxEdge; break;
    default: rect.top += m_cxEdge; break;
  }
  // The title strip is at the top for every side. On a bar docked at the bottom, edge and strip
  // both come off the top, the edge first.
  if (m_bHasGripper) rect.top += m_cyGripper;
  // A bar smaller than its decorations gets an empty client area, not an inverted one.
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  if (rect.right < rect.left) rect.right = rect.left;
}

void CSizingControlBar::PlaceDecorations() {
  vesk::win::Window* w = vesk::win::Find(m_hWnd);
  // Messages can arrive while there is no frame widget to draw on; a later one then places the
  // decorations.
  if (!w || !w->frame) return;
  if (!m_pDecorations) m_pDecorations = new Decorations;
  Decorations& d = *m_pDecorations;
  if (!d.title) {
    d.title = new QLabel(w->frame);
    d.title->setAutoFillBackground(true);
    d.title->setIndent(4);
    QPalette palette = d.title->palette();
    // The classic inactive caption colours give a contrast of about 2.5:1,
    // too little for a title that is always shown; the active ones give 14:1.
    palette.setColor(QPalette::Window, vesk::qt::FromColorRef(GetSysColor(COLOR_ACTIVECAPTION)));
    palette.setColor(QPalette::WindowText, vesk::qt::FromColorRef(GetSysColor(COLOR_CAPTIONTEXT)));
    d.title->setPalette(palette);
  }
  if (!d.edge) d.edge = new EdgeHandle(this, w->frame);
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  QRect client(w->client.left, w->client.top, w->ClientWidth(), w->ClientHeight());
  char text[256];
  GetWindowText(text, sizeof(text));
  d.title->setText(vesk::qt::FromCp932(text));
  // Fills the strip just above the client area, which OnNcCalcSize kept free.
  d.title->setGeometry(client.left(), client.top() - m_cyGripper, client.width(), m_cyGripper);
  d.title->setVisible(m_bHasGripper != FALSE);
  d.edge->SetVertical(!IsHorzDocked());
  // These cases mirror the ones in OnNcCalcSize; changing one side alone would lay the edge over
  // the client area.
  switch (m_dwDockSide) {
    case CBRS_ALIGN_LEFT: d.edge->setGeometry(width - m_cxEdge, 0, m_cxEdge, height); break;
    case CBRS_ALIGN_RIGHT: d.edge->setGeometry(0, 0, m_cxEdge, height); break;
    case CBRS_ALIGN_TOP: d.edge->setGeometry(0, height - m_cxEdge, width, m_cxEdge); break;
    default: d.edge->setGeometry(0, 0, width, m_cxEdge); break;
  }
  d.title->show();
  d.edge->show();
  // Raised above the frame's other child widgets, which could otherwise cover them and take the
  // edge's mouse events.
  d.title->raise();
  d.edge->raise();
}

LRESULT CSizingControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class goes first, so that PlaceDecorations reads the new size and title.
  LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE || message == WM_WINDOWPOSCHANGED || message == WM_SETTEXT || message == WM_SHOWWINDOW)
    PlaceDecorations();
  return result;
}

void CSizingControlBar::OnDestroy() {
  delete m_pDecorations;
  // Keeps the destructor from deleting the struct a second time.
  m_pDecorations = NULL;
  CControlBar::OnDestroy();
}
