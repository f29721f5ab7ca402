// CStatusBar over a Qt status bar: pane 0 is the message pane (stretching,
// it shows the idle text), the others are indicators whose texts are the
// string resources of their ids, shown while their state is on.
#include <QLabel>
#include <QStatusBar>

#include "afx_app.h"
#include "afxext.h"
#include "frame_internal.h"
#include "qt_app.h"
#include "window_core.h"

// Shows the panes held in m_panes as labels of a QStatusBar. The vector is the master copy:
// Rebuild makes all labels from it, and ShowPane refreshes the text of one, found by its object
// name "pane" plus index. On update, OnUpdateCmdUI sets the lock-key indicators from the keyboard
// and asks the command target about the others through CStatusCmdUI, whose calls come back as
// SetPaneStyle and SetPaneText.
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

constexpr char kStatusClass[] = "VeskStatusBar";

LPCSTR RegisterStatusClass() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kStatusClass;
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    // The callback supplies the Qt widget for each window of this class; QtBar later finds it as
    // the window's control.
    vesk::win::RegisterBuiltinClass(wc, [](vesk::win::Window*) -> QWidget* {
      auto* bar = new QStatusBar;
      // The grip's corner keeps the last indicator clear of the frame's
      // edge, as Windows' status bar does; the grip hides while the frame
      // is maximised.
      bar->setSizeGripEnabled(true);
      return bar;
    });
  }
  return kStatusClass;
}

// Gives null when the window does not exist or its control is no status bar. Callers check for
// that, so pane data can be read and changed without a window.
QStatusBar* QtBar(HWND hwnd) {
  vesk::win::Window* w = vesk::win::Find(hwnd);
  return w ? qobject_cast<QStatusBar*>(w->control.data()) : nullptr;
}

// The key an indicator follows, 0 for none.
int IndicatorKey(UINT id) {
  switch (id) {
    case ID_INDICATOR_CAPS: return VK_CAPITAL;
    case ID_INDICATOR_NUM: return VK_NUMLOCK;
    case ID_INDICATOR_SCRL: return VK_SCROLL;
    case ID_INDICATOR_KANA: return VK_KANA;
    default: return 0;
  }
}

// Carries a command handler's answer to one pane. m_pOther must be the CStatusBar and m_nIndex the
// pane, as OnUpdateCmdUI sets them; the casts do not check.
class CStatusCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    // Marks that the state has been decided, so the update does not go on to disable the pane for
    // want of a handler.
    m_bEnableChanged = TRUE;
    auto* bar = static_cast<CStatusBar*>(m_pOther);
    // Clears just the disabled bit and sets it again when off, so border, stretch and other style
    // bits survive.
    UINT style = bar->GetPaneStyle(m_nIndex) & ~SBPS_DISABLED;
    bar->SetPaneStyle(m_nIndex, on ? style : style | SBPS_DISABLED);
  }
  void SetCheck(int check) override {
    auto* bar = static_cast<CStatusBar*>(m_pOther);
    UINT style = bar->GetPaneStyle(m_nIndex) & ~SBPS_POPOUT;
    bar->SetPaneStyle(m_nIndex, check ? style | SBPS_POPOUT : style);
  }
  void SetText(LPCSTR text) override { static_cast<CStatusBar*>(m_pOther)->SetPaneText(m_nIndex, text); }
};

}  // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
  m_dwStyle = style & CBRS_ALL;
  // With no side in the style, the bar docks at the bottom.
  if (!(m_dwStyle & CBRS_ALIGN_ANY)) m_dwStyle |= CBRS_ALIGN_BOTTOM;
  DWORD windowStyle = (style & ~CBRS_ALL) | WS_CHILD;
  // The 100 by 20 size is provisional; the layout started by AttachToFrame follows.
  if (!CWnd::CreateEx(0, RegisterStatusClass(), "", windowStyle, 0, 0, 100, 20,
                      parent ? parent->GetSafeHwnd() : NULL, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  return AttachToFrame(parent);
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  m_panes.clear();
  for (int i = 0; i < count; ++i) {
    // With no id array each pane gets id 0, which is ID_SEPARATOR.
    Pane pane{ids ? ids[i] : 0, SBPS_NORMAL, 0, "", ""};
    if (pane.id != ID_SEPARATOR) {
      pane.onText = vesk::afx::Field(vesk::afx::LoadText(pane.id), 0);
      // An indicator needs a string resource; without one the call fails before any label is
      // rebuilt.
      if (pane.onText.empty()) return FALSE;
      // Indicators start off; the idle update shows their state.
      pane.style = SBPS_DISABLED;
      pane.text = pane.onText;
    } else if (i == 0) {
      // Only a separator in first place becomes the message pane. Later ones keep SBPS_NORMAL and
      // stay empty until given a text.
      pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
      pane.text = vesk::afx::LoadText(AFX_IDS_IDLEMESSAGE);
    }
    m_panes.push_back(pane);
  }
  Rebuild();
  return TRUE;
}

void CStatusBar::Rebuild() {
  QStatusBar* bar = QtBar(m_hWnd);
  // Without a window no labels are made, so the bar should be created before its indicators are
  // set.
  if (!bar) return;
  // findChildren returns a list of its own, so deleting while walking it is fine. Old labels must
  // go, or ShowPane could find one with the same name.
  for (QLabel* label : bar->findChildren<QLabel*>()) delete label;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString("pane%1").arg(i));
    if (m_panes[i].style & SBPS_STRETCH) {
      // Stretching panes share the left part of the bar; permanent widgets are kept at the right.
      bar->addWidget(label, 1);
    } else {
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setAlignment(Qt::AlignCenter);
      // Measured from the indicator's own text, not the one shown, so the pane keeps its width
      // while it is off. A text 24 wide gives 32, or 50 if the pane asks for 50.
      int width = std::max(label->fontMetrics().horizontalAdvance(vesk::qt::FromCp932(m_panes[i].onText.c_str())) + 8,
                           m_panes[i].width);
      label->setMinimumWidth(width);
      bar->addPermanentWidget(label);
    }
    ShowPane(static_cast<int>(i));
  }
}

void CStatusBar::ShowPane(int index) {
  QStatusBar* bar = QtBar(m_hWnd);
  if (!bar || index < 0 || index >= GetCount()) return;
  auto* label = bar->findChild<QLabel*>(QString("pane%1").arg(index));
  if (!label) return;
  const Pane& pane = m_panes[index];
  // A disabled indicator shows nothing, as Windows' status bar does.
  bool shown = !(pane.style & SBPS_DISABLED);
  label->setText(shown ? vesk::qt::FromCp932(pane.text.c_str()) : QString());
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL) {
  if (index < 0 || index >= GetCount()) return FALSE;
  // Stored even while the pane is disabled; the text then appears once it is enabled.
  m_panes[index].text = text ? text : "";
  ShowPane(index);
  return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
  if (index < 0 || index >= GetCount()) return "";
  // Reports what is visible, so a disabled pane gives "" although its text is kept.
  return (m_panes[index].style & SBPS_DISABLED) ? "" : m_panes[index].text;
}

UINT CStatusBar::GetItemID(int index) const { return index >= 0 && index < GetCount() ? m_panes[index].id : 0; }

int CStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_panes[i].id == id) return i;
  return -1;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  m_panes[index].id = id;
  m_panes[index].style = style;
  m_panes[index].width = width;
  // Width and stretch are fixed when a label is made, so a new text alone would not apply them.
  Rebuild();
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  // A bad index leaves the caller's variables as they were.
  if (index < 0 || index >= GetCount()) return;
  id = m_panes[index].id;
  style = m_panes[index].style;
  width = m_panes[index].width;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  QStatusBar* bar = QtBar(m_hWnd);
  if (!bar || index < 0 || index >= GetCount()) return;
  if (auto* label = bar->findChild<QLabel*>(QString("pane%1").arg(index))) {
    // Right and bottom are computed because QRect's own are one less: left 10 and width 50 give 60
    // here, while QRect::right() gives 59.
    QRect r = label->geometry();
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
}

UINT CStatusBar::GetPaneStyle(int index) const { return index >= 0 && index < GetCount() ? m_panes[index].style : 0; }

void CStatusBar::SetPaneStyle(int index, UINT style) {
  // Updates repeat often with the same state, so an unchanged style leaves the label alone.
  if (index < 0 || index >= GetCount() || m_panes[index].style == style) return;
  m_panes[index].style = style;
  ShowPane(index);
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) {
  QStatusBar* bar = QtBar(m_hWnd);
  // At least 20 high, also while there is no Qt bar to ask.
  return CSize(32767, bar ? std::max(bar->sizeHint().height(), 20) : 20);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CStatusCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = GetCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = m_panes[state.m_nIndex].id;
    // Separators have no command behind them, so the message pane's text is not touched by
    // updates.
    if (state.m_nID == ID_SEPARATOR) continue;
    if (int key = IndicatorKey(state.m_nID)) {
      // Lock keys: on while toggled (the low bit of the key state).
      state.Enable((GetKeyState(key) & 1) != 0);
      // The keyboard alone decides these panes; the command target is not asked about them.
      continue;
    }
    state.DoUpdate(target, disableIfNoHandler);
  }
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    // The window text is the message pane's text: setting it on the bar changes pane 0 and does
    // not reach the base class.
    SetPaneText(0, reinterpret_cast<LPCSTR>(lParam));
    return TRUE;
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}
