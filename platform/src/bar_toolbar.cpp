// CToolBar over a Qt toolbar: buttons of a RT_TOOLBAR resource with the
// images cut from the bitmap of the same id (its light grey is transparent),
// tool tips and status prompts from each command's "prompt\ntip" string.
// Buttons post WM_COMMAND to the frame; their state follows the update-UI.
#include <QAction>
#include <QToolBar>
#include <QToolButton>

#include "afx_app.h"
#include "afxext.h"
#include "frame_internal.h"
#include "qt_app.h"
#include "vesk_resource_data.h"
#include "window_core.h"

// Keeps the buttons as a list in m_buttons and mirrors that list onto the QToolBar behind the
// window. LoadToolBar reads the sizes and command ids and hands them to SetButtons, which fills
// the list and calls Rebuild; LoadBitmap changes the image source and calls Rebuild too. Rebuild
// makes a QAction for each entry that is not a separator and names it by index, and the later
// lookups go by that name. It needs the window, so Create or CreateEx comes first. In the update
// pass OnUpdateCmdUI walks the list, and CToolCmdUI turns the handlers' answers into style bits
// for SetButtonStyle.
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

constexpr char kToolBarClass[] = "VeskToolBar";

// The static flag makes the registration happen on the first call; later bars just get the name
// back.
LPCSTR RegisterToolBarClass() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kToolBarClass;
    // A class brush may be a system colour index plus one, the one keeping index 0 apart from a
    // null brush.
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    vesk::win::RegisterBuiltinClass(wc, [](vesk::win::Window*) -> QWidget* {
      auto* bar = new QToolBar;
      bar->setMovable(false);
      bar->setFloatable(false);
      return bar;
    });
  }
  return kToolBarClass;
}

// Null when the window is gone or its widget is not a QToolBar, so callers test the result before
// using it.
QToolBar* QtBar(HWND hwnd) {
  vesk::win::Window* w = vesk::win::Find(hwnd);
  return w ? qobject_cast<QToolBar*>(w->control.data()) : nullptr;
}

// The button images: the bitmap resource's pixels, the button face colour
// (192, 192, 192) made transparent.
QImage LoadStrip(HINSTANCE module, UINT id) {
  HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCE(id));
  // The null image tells Rebuild to add the buttons without icons.
  if (!bitmap) return QImage();
  BITMAP info{};
  GetObjectA(bitmap, sizeof(info), &info);
  QImage image(info.bmWidth, info.bmHeight, QImage::Format_ARGB32);
  HDC dc = CreateCompatibleDC(NULL);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      // A COLORREF holds red in its low byte, so 0x0000FF gives qRgb(255, 0, 0); copying the
      // number straight into the image would swap red and blue.
      image.setPixel(x, y, c == RGB(192, 192, 192) ? qRgba(0, 0, 0, 0) : qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
  // The bitmap leaves the DC before both are deleted, because GDI does not delete a bitmap that is
  // still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return image;
}

class CToolCmdUI : public CCmdUI {
 public:
  // The base version would enable or disable m_pOther as a window, which here is the whole bar.
  // This one changes the style of the button at m_nIndex, and m_bEnableChanged keeps DoUpdate from
  // deciding the state itself.
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT style = bar->GetButtonStyle(m_nIndex) & ~TBBS_DISABLED;
    bar->SetButtonStyle(m_nIndex, on ? style : style | TBBS_DISABLED);
  }
  // 0 clears both marks, 1 checks and 2 is indeterminate. TBBS_CHECKBOX is added even for 0, so a
  // button becomes checkable once a handler has called this.
  void SetCheck(int check) override {
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT style = bar->GetButtonStyle(m_nIndex) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (check == 1) style |= TBBS_CHECKED;
    if (check == 2) style |= TBBS_INDETERMINATE;
    bar->SetButtonStyle(m_nIndex, style | TBBS_CHECKBOX);
  }
  // Left empty because the base version would set the text of the bar's own window.
  void SetText(LPCSTR) override {}
};

}  // namespace

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id) {
  m_dwCtrlStyle = ctrlStyle;
  m_dwStyle = style & CBRS_ALL;
  // Without an alignment bit the bar goes to the top edge.
  if (!(m_dwStyle & CBRS_ALIGN_ANY)) m_dwStyle |= CBRS_ALIGN_TOP;
  // The CBRS_ bits stay in m_dwStyle; the window gets the remaining bits, so the two sets do not
  // mix.
  DWORD windowStyle = (style & ~CBRS_ALL) | WS_CHILD;
  if (!CWnd::CreateEx(0, RegisterToolBarClass(), "", windowStyle, 0, 0, 100, m_sizeButton.cy + 6,
                      parent ? parent->GetSafeHwnd() : NULL, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  return AttachToFrame(parent);
}

BOOL CToolBar::LoadToolBar(UINT idResource) { return LoadToolBar(MAKEINTRESOURCE(idResource)); }

BOOL CToolBar::LoadToolBar(LPCSTR resourceName) {
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC resource = FindResourceA(module, resourceName, RT_TOOLBAR);
  if (!resource) return FALSE;
  // The data is read in order: a version that must be 1, image width, image height, count, then
  // one id per button. Members change only after all of it has been read, so a bad resource leaves
  // the bar as it was.
  VeskResourceReader reader(LockResource(LoadResource(module, resource)), SizeofResource(module, resource));
  if (reader.Int() != 1) return FALSE;
  int width = reader.Int(), height = reader.Int(), count = reader.Int();
  if (!reader.Ok() || width <= 0 || height <= 0 || count < 0 || count > 1000) return FALSE;
  std::vector<UINT> ids;
  for (int i = 0; i < count; ++i) ids.push_back(static_cast<UINT>(reader.Int()));
  if (!reader.Ok()) return FALSE;
  m_sizeImage = CSize(width, height);
  // The button is 7 pixels larger than its image each way, so a 16 by 15 image gives 23 by 22.
  m_sizeButton = CSize(width + 7, height + 7);
  m_hInstImage = module;
  // A resource given by a string name leaves the id 0, and Rebuild then loads no images.
  m_nBitmapId = IS_INTRESOURCE(resourceName) ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(resourceName)) : 0;
  return SetButtons(ids.data(), count);
}

BOOL CToolBar::LoadBitmap(UINT idResource) {
  m_hInstImage = AfxGetResourceHandle();
  m_nBitmapId = idResource;
  Rebuild();
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  m_buttons.clear();
  int image = 0;
  for (int i = 0; i < count; ++i) {
    UINT id = ids ? ids[i] : 0;
    // Separators take no cell of the image strip: for a button, a separator and a button the image
    // numbers are 0, -1 and 1.
    m_buttons.push_back(id == ID_SEPARATOR ? Button{0, TBBS_SEPARATOR, -1} : Button{id, TBBS_BUTTON, image++});
  }
  Rebuild();
  return TRUE;
}

void CToolBar::Rebuild() {
  QToolBar* bar = QtBar(m_hWnd);
  if (!bar) return;
  bar->clear();
  bar->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
  QImage strip = m_nBitmapId ? LoadStrip(m_hInstImage, m_nBitmapId) : QImage();
  HWND owner = ::GetParent(m_hWnd);
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const Button& button = m_buttons[i];
    if (button.style & TBBS_SEPARATOR) {
      bar->addSeparator();
      continue;
    }
    std::string text = vesk::afx::LoadText(button.id);
    QAction* action = bar->addAction(vesk::qt::FromCp932(vesk::afx::Field(text, 1).c_str()));
    // The index in the name counts separators as well, so it matches the index into m_buttons.
    action->setObjectName(QString("button%1").arg(i));
    // Only cells wholly inside the strip are cut. With 16 pixel images and a strip of 48, image 2
    // ends at 48 and fits; image 3 would end at 64 and its button gets no icon.
    if (!strip.isNull() && (button.image + 1) * m_sizeImage.cx <= strip.width())
      action->setIcon(QIcon(QPixmap::fromImage(strip.copy(button.image * m_sizeImage.cx, 0, m_sizeImage.cx,
                                                          m_sizeImage.cy))));
    if (m_dwStyle & CBRS_TOOLTIPS) action->setToolTip(vesk::qt::FromCp932(vesk::afx::Field(text, 1).c_str()));
    // The id is copied for the lambda, since the reference into m_buttons does not outlive a later
    // SetButtons.
    UINT id = button.id;
    QObject::connect(action, &QAction::triggered, action,
                     [owner, id] { ::PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    if (m_dwStyle & CBRS_FLYBY) {
      // The lambda owns its copy of the prompt, and SendMessageA returns only when the frame is
      // done, so the pointer is valid throughout the call.
      std::string prompt = vesk::afx::Field(text, 0);
      QObject::connect(action, &QAction::hovered, action, [owner, prompt] {
        ::SendMessageA(owner, WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(prompt.c_str()));
      });
    }
  }
  // New buttons change the size hint that CalcFixedLayout reads, so the frame lays out its bars
  // again.
  if (m_pDockSite) m_pDockSite->RecalcLayout();
}

UINT CToolBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[index].id : 0;
}

// Returns the first match, or -1. Separators are stored with id 0, so asking for 0 finds the first
// separator.
int CToolBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_buttons[i].id == id) return i;
  return -1;
}

UINT CToolBar::GetButtonStyle(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[index].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  // An unchanged style ends here, so repeated update passes do not touch the Qt action.
  if (index < 0 || index >= GetCount() || m_buttons[index].style == style) return;
  m_buttons[index].style = style;
  QToolBar* bar = QtBar(m_hWnd);
  QAction* action = bar ? bar->findChild<QAction*>(QString("button%1").arg(index)) : nullptr;
  if (!action) return;
  action->setEnabled(!(style & TBBS_DISABLED));
  // Checkable is set before checked because Qt ignores setChecked on an action that is not
  // checkable. Neither call emits triggered, so no command is posted.
  action->setCheckable((style & TBBS_CHECKBOX) != 0);
  action->setChecked((style & TBBS_CHECKED) != 0);
}

void CToolBar::GetItemRect(int index, LPRECT rect) const {
  // The rectangle stays empty for a separator, a bad index or a bar without its widget.
  SetRectEmpty(rect);
  QToolBar* bar = QtBar(m_hWnd);
  QAction* action = bar ? bar->findChild<QAction*>(QString("button%1").arg(index)) : nullptr;
  if (QWidget* widget = action ? bar->widgetForAction(action) : nullptr) {
    QRect r = widget->geometry();
    // QRect's right() and bottom() are the last pixels inside, while a RECT ends one past them:
    // left 10 and width 23 give right() 32 and a RECT right of 33.
    SetRect(rect, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
  }
}

BOOL CToolBar::PressButton(int index) {
  QToolBar* bar = QtBar(m_hWnd);
  QAction* action = bar ? bar->findChild<QAction*>(QString("button%1").arg(index)) : nullptr;
  if (!action || !action->isEnabled()) return FALSE;
  // Triggering takes the same path as a user's click, so the WM_COMMAND is posted and may run
  // after this returns.
  action->trigger();
  return TRUE;
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL horz) {
  QToolBar* bar = QtBar(m_hWnd);
  int thickness = bar ? std::max(bar->sizeHint().height(), (int)m_sizeButton.cy) : m_sizeButton.cy + 6;
  if (!horz) {
    int width = bar ? std::max(bar->sizeHint().width(), (int)m_sizeButton.cx) : m_sizeButton.cx + 6;
    // 32767 asks for all the length there is; only the other measure comes from the buttons.
    return CSize(width, 32767);
  }
  return CSize(32767, thickness);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = GetCount();
  // The loop counts in the state object itself because Enable and SetCheck find their button
  // through m_nIndex.
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    if (m_buttons[state.m_nIndex].style & TBBS_SEPARATOR) continue;
    state.m_nID = m_buttons[state.m_nIndex].id;
    state.DoUpdate(target, disableIfNoHandler);
  }
  UpdateDialogControls(target, disableIfNoHandler);
}

void CToolBar::OnSize(UINT type, int cx, int cy) {
  CControlBar::OnSize(type, cx, cy);
  // The Qt toolbar follows its window.
  if (QToolBar* bar = QtBar(m_hWnd)) bar->setGeometry(0, 0, cx, cy);
}
