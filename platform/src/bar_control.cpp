// CControlBar: the base of the bars a frame docks and lays out.
#include "afxext.h"
#include "frame_internal.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

BOOL CControlBar::AttachToFrame(CWnd* parent) {
  m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
  if (DWORD side = m_dwStyle & CBRS_ALIGN_ANY) {
    // The first side the style names (CBRS_TOP and friends name one).
    for (DWORD candidate : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
      if (side & candidate) {
        m_dwDockSide = candidate;
        break;
      }
  }
  if (m_pDockSite) {
    m_pDockSite->AddControlBar(this);
    m_pDockSite->RecalcLayout();
  }
  return TRUE;
}

void CControlBar::SetBarStyle(DWORD style) {
  m_dwStyle = style;
  if (m_pDockSite) m_pDockSite->RecalcLayout();
}

void CControlBar::EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY; }

CSize CControlBar::CalcFixedLayout(BOOL, BOOL horz) {
  CRect rect;
  GetWindowRect(&rect);
  return horz ? CSize(32767, rect.Height()) : CSize(rect.Width(), 32767);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD mode) { return CalcFixedLayout(FALSE, (mode & 0x4) != 0); }

void CControlBar::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
    if (id == 0 || id == 0xFFFF || id == (UINT)-1) continue;
    CCmdUI state;
    state.m_nID = id;
    state.m_pOther = CWnd::FromHandle(child);
    // Only push buttons are disabled for want of a handler; check boxes,
    // radio buttons and other controls keep their state, as in MFC.
    BOOL disable = disableIfNoHandler;
    if (disable) {
      if (!(::SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
        disable = FALSE;
      } else {
        UINT kind = ::GetWindowLongA(child, GWL_STYLE) & 0x0F;
        if (kind == 0x3 || kind == 0x6 || kind == 0x7 || kind == 0x9) disable = FALSE;
      }
    }
    state.DoUpdate(target, disable);
  }
}

BOOL CControlBar::OnEraseBkgnd(CDC* dc) { return CWnd::OnEraseBkgnd(dc); }

void CControlBar::OnDestroy() {
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  CWnd::OnDestroy();
}

void CControlBar::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}
