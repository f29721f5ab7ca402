// Dialogs: creation from templates, the dialog class's default procedure,
// modal loops, the dialog manager's keys and the item helpers.
#include <QEventLoop>
#include <QPointer>
#include <algorithm>
#include <map>

#include "afx_frame.h"
#include "ctl_common.h"
#include "dlg_template.h"
#include "qt_app.h"
#include "vesk_resource_data.h"
#include "window_internal.h"

namespace vesk::dlg {
namespace {

struct DialogState {
  DLGPROC proc = nullptr;
  LPARAM param = 0;
  HFONT font = nullptr;
  bool ownsFont = false;
  SIZE base{6, 12};
  int defId = IDOK;
  bool ended = false;
  INT_PTR result = 0;
  LRESULT msgResult = 0;
  QPointer<QEventLoop> loop;
  HWND focus = nullptr;  // the control that had the focus when the dialog last lost the activation
};

std::map<HWND, DialogState>& States() {
  static auto* states = new std::map<HWND, DialogState>;
  return *states;
}

DialogState* StateOf(HWND hwnd) {
  auto it = States().find(hwnd);
  return it == States().end() ? nullptr : &it->second;
}

// The state that the next "#32770" window adopts on WM_NCCREATE.
thread_local DialogState* t_pending = nullptr;

VeskModalHook& Hook() {
  static auto* hook = new VeskModalHook;
  return *hook;
}

int MulDivRound(int value, int mul, int div) {
  long long v = static_cast<long long>(value) * mul;
  return static_cast<int>(v >= 0 ? (v + div / 2) / div : -((-v + div / 2) / div));
}

bool IsDescendant(HWND ancestor, HWND hwnd) { return hwnd == ancestor || IsChild(ancestor, hwnd); }

bool IsTabStop(HWND hwnd) {
  DWORD style = vesk::ctl::StyleOf(hwnd);
  return (style & WS_TABSTOP) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// Presses a dialog button as a click would.
void PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

bool ParseTemplate(const void* data, DWORD size, DialogTemplate* t) {
  VeskResourceReader r(data, size);
  t->style = static_cast<DWORD>(r.Int());
  t->exStyle = static_cast<DWORD>(r.Int());
  t->x = r.Int();
  t->y = r.Int();
  t->cx = r.Int();
  t->cy = r.Int();
  t->pointSize = r.Int();
  t->weight = r.Int();
  t->italic = r.Int();
  t->charset = r.Int();
  t->caption = r.Text();
  t->fontName = r.Text();
  t->menu = r.Text();
  t->className = r.Text();
  int count = r.Int();
  if (!r.Ok() || count < 0 || count > 4096) return false;
  t->controls.resize(static_cast<size_t>(count));
  for (auto& c : t->controls) {
    c.id = r.Int();
    c.className = r.Text();
    c.text = r.Text();
    c.style = static_cast<DWORD>(r.Int());
    c.exStyle = static_cast<DWORD>(r.Int());
    c.x = r.Int();
    c.y = r.Int();
    c.cx = r.Int();
    c.cy = r.Int();
  }
  return r.Ok();
}

bool LoadTemplate(HMODULE module, LPCSTR name, DialogTemplate* out) {
  HRSRC found = FindResourceA(module, name, RT_DIALOG);
  if (!found) return false;
  HGLOBAL data = LoadResource(module, found);
  return data && ParseTemplate(LockResource(data), SizeofResource(module, found), out);
}

SIZE BaseUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SIZE extent{};
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32A(dc, kLetters, 52, &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  SIZE base{(extent.cx / 26 + 1) / 2, tm.tmHeight};
  if (base.cx <= 0) base.cx = 6;
  if (base.cy <= 0) base.cy = 12;
  return base;
}

HFONT CreateTemplateFont(const DialogTemplate& t) {
  if (t.pointSize <= 0 || t.fontName.empty()) return nullptr;
  return CreateFontA(-MulDivRound(t.pointSize, 96, 72), 0, 0, 0, t.weight, t.italic, FALSE, FALSE,
                     static_cast<DWORD>(t.charset), 0, 0, 0, 0, t.fontName.c_str());
}

HWND CreateFromTemplate(HMODULE module, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                        const std::function<void(HWND)>& attach) {
  VeskRegisterControlClasses();
  DialogState pending;
  pending.proc = proc;
  pending.param = param;
  pending.font = CreateTemplateFont(t);
  pending.ownsFont = pending.font != nullptr;
  pending.base = BaseUnits(pending.font);
  auto px = [&](int dlu) { return MulDivRound(dlu, pending.base.cx, 4); };
  auto py = [&](int dlu) { return MulDivRound(dlu, pending.base.cy, 8); };

  DWORD style = t.style;
  DWORD exStyle = t.exStyle | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0) | WS_EX_CONTROLPARENT;
  bool child = style & WS_CHILD;
  RECT frame{0, 0, px(t.cx), py(t.cy)};
  AdjustWindowRectEx(&frame, style & ~WS_VISIBLE, FALSE, exStyle);
  POINT at{px(t.x), py(t.y)};
  if (!child && parent && !(style & DS_ABSALIGN)) ClientToScreen(parent, &at);
  if (!child && (style & DS_CENTER)) at = POINT{CW_USEDEFAULT, 0};

  t_pending = &pending;
  HWND dialog = CreateWindowExA(exStyle, "#32770", t.caption.c_str(), style & ~WS_VISIBLE, at.x, at.y,
                                frame.right - frame.left, frame.bottom - frame.top, parent, nullptr, module, nullptr);
  t_pending = nullptr;
  if (!dialog) {
    if (pending.ownsFont) DeleteObject(pending.font);
    return nullptr;
  }
  DialogState* state = StateOf(dialog);
  HFONT font = state ? state->font : nullptr;
  for (const ControlTemplate& c : t.controls) {
    const char* text = c.text.c_str();
    bool image = text[0] == '#' && (c.className == "STATIC" || c.className == "BUTTON");
    HWND control = CreateWindowExA(c.exStyle, c.className.c_str(), image ? "" : text, (c.style | WS_CHILD) & ~WS_VISIBLE,
                                   px(c.x), py(c.y), px(c.cx), py(c.cy), dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), module, nullptr);
    if (!control) continue;
    if (font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (image) {
      HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCE(std::atoi(text + 1)));
      if (bitmap) SendMessageA(control, c.className == "STATIC" ? STM_SETIMAGE : BM_SETIMAGE, IMAGE_BITMAP,
                               reinterpret_cast<LPARAM>(bitmap));
    }
    if (c.style & WS_VISIBLE) ShowWindow(control, SW_SHOWNA);
  }
  if (attach) attach(dialog);
  if (font) SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first && IsWindow(first)) {
    SetFocus(first);
    if (SendMessageA(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(first, EM_SETSEL, 0, -1);
  }
  if (!IsWindow(dialog)) return nullptr;
  // The control WM_INITDIALOG left the focus in is the one the dialog
  // gives it to whenever it becomes active, its first showing included.
  if (DialogState* s = StateOf(dialog); s && IsChild(dialog, GetFocus())) s->focus = GetFocus();
  if (!child && (style & DS_CENTER)) {
    RECT r, area;
    GetWindowRect(dialog, &r);
    if (parent) GetWindowRect(vesk::win::TopLevelOf(parent), &area);
    else SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

// The control that takes the focus when the dialog becomes active: the one
// that had it last, else the first tab stop.
HWND FocusTarget(HWND dialog) {
  DialogState* s = StateOf(dialog);
  if (s && s->focus && IsWindow(s->focus) && IsChild(dialog, s->focus)) return s->focus;
  return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

// Typing goes into the dialog's control as soon as the dialog shows. The
// layer's focus may have been set while the dialog was hidden (or taken
// away when its owner was disabled); the Qt widget is given it again now
// that its window is shown, so the window system's activation finds it.
void GiveFocusOnShow(HWND dialog) {
  HWND target = IsChild(dialog, GetFocus()) ? GetFocus() : FocusTarget(dialog);
  if (!target) return;
  if (GetFocus() != target) SetFocus(target);
  vesk::win::Window* w = vesk::win::Find(target);
  QWidget* widget = w ? (w->control ? w->control.data() : w->clientWidget.data()) : nullptr;
  if (!widget) return;
  vesk::win::g_settingFocus = true;
  widget->setFocus(Qt::ActiveWindowFocusReason);
  vesk::win::g_settingFocus = false;
}

bool IsEnded(HWND dialog) {
  DialogState* s = StateOf(dialog);
  return !s || s->ended;
}

OwnerLock::OwnerLock(HWND owner, HWND running) {
  HWND top = owner ? vesk::win::TopLevelOf(owner) : nullptr;
  // The owner and the window at the root of its owners (the main frame
  // under a pop-up) both wait for the answer.
  HWND root = top;
  while (HWND next = root ? GetWindow(root, GW_OWNER) : nullptr) root = next;
  std::vector<HWND> waiting{top, root};
  // The root's palettes (a floating tool window such as the mode panel) run
  // the root's commands: they wait too, as MFC's frames disable the windows
  // they own while a modal window runs.
  if (root)
    for (HWND owned : vesk::win::OwnedBy(root))
      if (owned != running && (GetWindowLongA(owned, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) waiting.push_back(owned);
  for (HWND h : waiting)
    if (h && IsWindowEnabled(h) && std::find(disabled_.begin(), disabled_.end(), h) == disabled_.end()) {
      EnableWindow(h, FALSE);
      disabled_.push_back(h);
    }
}

void OwnerLock::Release() {
  for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  disabled_.clear();
}

HWND ModalOwner(HWND owner) {
  HWND top = vesk::win::LastActivePopup(owner);
  // An active palette (a tool window) is no place for a dialog: it goes
  // over the palette's owner.
  if (top && top != vesk::win::TopLevelOf(owner) && !(GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) return top;
  top = vesk::win::TopLevelOf(owner);
  if (!top) return nullptr;
  // The owner is active (or the activation is elsewhere) while a window it
  // owns shows over it, a progress window say: the new modal window goes
  // over that one, so that it does not cover the modal window's text.
  // Palettes (tool windows) are no such window.
  std::vector<HWND> owned = vesk::win::OwnedBy(top);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    if (IsWindowVisible(*it) && IsWindowEnabled(*it) && !(GetWindowLongA(*it, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
      return ModalOwner(*it);
  return top;
}

HWND DefaultOwner() {
  CWnd* main = AfxGetMainWnd();
  HWND start = main && ::IsWindow(main->m_hWnd) ? main->m_hWnd : GetActiveWindow();
  return start ? ModalOwner(start) : nullptr;
}

INT_PTR RunModal(HWND dialog, HWND owner) {
  if (!dialog) return -1;
  vesk::win::NestedInputState input;
  OwnerLock lock(owner, dialog);
  ShowWindow(dialog, SW_SHOW);
  GiveFocusOnShow(dialog);
  if (Hook()) {
    char caption[256] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    VeskModalRequest request{VESK_MODAL_DIALOG, dialog, caption, "", 0, nullptr};
    // The hook presses buttons until the dialog ends; a dialog that refuses
    // every answer is cancelled rather than left waiting for a user.
    bool answered = false;
    for (int round = 0; round < 8 && IsWindow(dialog) && !IsEnded(dialog); ++round) {
      INT_PTR id = Hook()(request);
      if (!id) break;
      answered = true;
      PressButton(dialog, static_cast<int>(id));
    }
    if (answered && IsWindow(dialog) && !IsEnded(dialog)) EndDialog(dialog, IDCANCEL);
  }
  if (IsWindow(dialog) && !IsEnded(dialog)) {
    QEventLoop loop;
    StateOf(dialog)->loop = &loop;
    loop.exec();
  }
  DialogState* s = StateOf(dialog);
  INT_PTR result = s ? s->result : IDCANCEL;
  // As on Windows, the owner is enabled again before the dialog goes, so
  // that the activation returns to it.
  lock.Release();
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

}  // namespace vesk::dlg

using namespace vesk::dlg;

LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE && t_pending) {
    States()[hwnd] = *t_pending;
    t_pending = nullptr;
  }
  DialogState* s = StateOf(hwnd);
  if (s && s->proc) {
    s->msgResult = 0;
    INT_PTR handled = s->proc(hwnd, msg, wParam, lParam);
    if ((s = StateOf(hwnd)) == nullptr) return handled;
    if (handled) {
      bool direct = msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC);
      return direct ? handled : s->msgResult;
    }
  }
  switch (msg) {
    case WM_CLOSE: PressButton(hwnd, IDCANCEL); return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      auto brush = reinterpret_cast<HBRUSH>(SendMessageA(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_GETFONT: return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case WM_SETFONT:
      if (s && s->font != reinterpret_cast<HFONT>(wParam)) {
        if (s->ownsFont) DeleteObject(s->font);
        s->font = reinterpret_cast<HFONT>(wParam);
        s->ownsFont = false;
      }
      return 0;
    case WM_ACTIVATE:
      // Leaving, the dialog remembers its focused control; coming back,
      // it gives the focus to it (or to the first tab stop).
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (s && IsChild(hwnd, GetFocus())) s->focus = GetFocus();
        return 0;
      }
      if (!IsChild(hwnd, GetFocus()))
        if (HWND target = FocusTarget(hwnd)) SetFocus(target);
      return 0;
    case WM_SETFOCUS:
      if (HWND target = FocusTarget(hwnd)) SetFocus(target);
      return 0;
    case DM_GETDEFID: return s ? MAKELRESULT(s->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (s) s->defId = static_cast<int>(wParam);
      return TRUE;
    case WM_NCDESTROY: {
      if (s) {
        if (s->loop) s->loop->quit();
        if (s->ownsFont) DeleteObject(s->font);
        States().erase(hwnd);
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

namespace vesk::ctl {
void RegisterDialogClass() {
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DefDlgProcA;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "#32770";
  RegisterClassA(&wc);
}
}  // namespace vesk::ctl

HWND CreateDialogParamA(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  if (!LoadTemplate(module, name, &t)) return nullptr;
  return CreateFromTemplate(module, t, parent, proc, param, nullptr);
}

INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  if (!LoadTemplate(module, name, &t)) return -1;
  t.style &= ~WS_VISIBLE;
  HWND dialog = CreateFromTemplate(module, t, parent, proc, param, nullptr);
  return RunModal(dialog, parent);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* s = StateOf(dialog);
  if (!s) return FALSE;
  s->ended = true;
  s->result = result;
  if (s->loop) s->loop->quit();
  else if (!(vesk::ctl::StyleOf(dialog) & WS_CHILD)) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

namespace {

// The controls of a dialog in tab order: its children in their order, a
// shown child that is a control parent (a dialog or panel inside it) giving
// its own controls in its place.
void AddTabOrder(HWND parent, std::vector<HWND>& out) {
  for (HWND child : vesk::win::ChildrenOf(parent)) {
    if ((GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && (vesk::ctl::StyleOf(child) & WS_CHILD)) {
      if (IsWindowVisible(child) && IsWindowEnabled(child)) AddTabOrder(child, out);
      continue;
    }
    out.push_back(child);
  }
}

// The window Tab moves within: the dialog, or the outermost control parent
// it sits in (a panel that stacks several dialogs).
HWND TabRoot(HWND dialog) {
  HWND root = dialog;
  while (vesk::ctl::StyleOf(root) & WS_CHILD) {
    HWND parent = GetParent(root);
    if (!parent || !(GetWindowLongA(parent, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) break;
    root = parent;
  }
  return root;
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> kids;
  AddTabOrder(dialog, kids);
  if (kids.empty()) return nullptr;
  int n = static_cast<int>(kids.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[static_cast<size_t>(i)] == control) at = i;
  for (int step = 1; step <= n; ++step) {
    int i = at < 0 ? (previous ? n - step : step - 1) : ((at + (previous ? -step : step)) % n + n) % n;
    HWND h = kids[static_cast<size_t>(i)];
    if (IsTabStop(h)) return h;
  }
  return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> kids = vesk::win::ChildrenOf(dialog);
  auto at = std::find(kids.begin(), kids.end(), control);
  if (at == kids.end()) return nullptr;
  size_t first = static_cast<size_t>(at - kids.begin()), last = first;
  while (first > 0 && !(vesk::ctl::StyleOf(kids[first]) & WS_GROUP)) --first;
  while (last + 1 < kids.size() && !(vesk::ctl::StyleOf(kids[last + 1]) & WS_GROUP)) ++last;
  size_t size = last - first + 1, pos = static_cast<size_t>(at - kids.begin()) - first;
  for (size_t step = 1; step <= size; ++step) {
    size_t i = first + (previous ? (pos + size - step) : (pos + step)) % size;
    if (IsWindowVisible(kids[i]) && IsWindowEnabled(kids[i])) return kids[i];
  }
  return control;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (!msg || !dialog || !IsDescendant(dialog, msg->hwnd)) return FALSE;
  UINT key = static_cast<UINT>(msg->wParam);
  bool character = msg->message == WM_CHAR;
  bool typed = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || character;
  bool navigation = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
  // F1 is left to the windows above: the frame's help command takes the
  // topic from the focus, as Windows' WM_HELP climbs from it.
  bool help = !character && key == VK_F1;
  if (typed && !navigation && !help) {
    // Any other key of the dialog's controls is theirs: dispatched to its
    // window here, so the windows above (a frame's accelerators) never see it.
    vesk::win::DispatchFromFilter(*msg);
    return TRUE;
  }
  if ((msg->message != WM_KEYDOWN && !character) || !navigation) return FALSE;
  HWND focus = GetFocus();
  UINT code = focus && IsDescendant(dialog, focus)
                  ? static_cast<UINT>(SendMessageA(focus, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg)))
                  : 0;
  if (code & DLGC_WANTALLKEYS) return FALSE;
  if (msg->message == WM_CHAR) return TRUE;  // the key-down did the work
  switch (key) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return FALSE;
      const bool backwards = GetKeyState(VK_SHIFT) < 0;
      HWND next = GetNextDlgTabItem(TabRoot(dialog), focus, backwards);
      if (next) {
        vesk::win::SetFocusFromKeyboard(next, backwards);
        if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(next, EM_SETSEL, 0, -1);
      }
      return TRUE;
    }
    case VK_RETURN: {
      int id = IDOK;
      if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) id = GetDlgCtrlID(focus);
      else if (LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0); HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
      PressButton(dialog, id);
      return TRUE;
    }
    default:
      PressButton(dialog, IDCANCEL);
      return TRUE;
  }
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  DialogState* s = StateOf(dialog);
  if (!s || !rect) return FALSE;
  rect->left = MulDivRound(rect->left, s->base.cx, 4);
  rect->right = MulDivRound(rect->right, s->base.cx, 4);
  rect->top = MulDivRound(rect->top, s->base.cy, 8);
  rect->bottom = MulDivRound(rect->bottom, s->base.cy, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  SIZE base = BaseUnits(nullptr);
  return MAKELONG(base.cx, base.cy);
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item && SetWindowTextA(item, text);
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(item, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  std::snprintf(text, sizeof text, isSigned ? "%d" : "%u", value);
  return SetDlgItemTextA(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  char* end = nullptr;
  const char* start = text;
  while (*start == ' ') ++start;
  long long v = std::strtoll(start, &end, 10);
  bool ok = end != start && *end == '\0' && (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
  if (translated) *translated = ok;
  return ok ? static_cast<UINT>(v) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id) CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageA(item, msg, wParam, lParam) : 0;
}

void VeskSetModalHook(VeskModalHook hook) { Hook() = std::move(hook); }

namespace vesk::dlg {
// The hook as the message box and menu code ask it.
INT_PTR AskModalHook(const VeskModalRequest& request, bool* present) {
  *present = static_cast<bool>(Hook());
  return *present ? Hook()(request) : 0;
}
}  // namespace vesk::dlg
