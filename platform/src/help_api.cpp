// The help entry point over the HTML user's guide, and the context-help
// mode: Qt shows the help cursor and hands the next click on a window to
// the frame; clicks on menus and toolbar buttons go on as commands.
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "afx_app.h"
#include "afx_dialog.h"
#include "afx_frame.h"
#include "frame_internal.h"
#include "window_core.h"
#include "vesk_text.h"
#include "window_widgets.h"
#include "windlg.h"
#include "winhelp.h"

namespace {

// A help request becomes a page: the context number is looked up in map.txt in the help folder,
// the page's file must exist, and its URL goes to the hook if one is set, else to the desktop.
// Context-help mode is an application-wide event filter that lives from VeskBeginContextHelp to
// VeskEndContextHelp; it swallows a click on a window and gives that window's context to a
// callback. A window's context comes from the id table or the framework's m_nIDHelp, searched from
// the window up through its parents.
VeskHelpHook& Hook() {
  static VeskHelpHook hook;
  return hook;
}

// A context of 0 is not stored: setting 0 removes the entry, so 0 can mean "none" to readers.
std::map<HWND, DWORD>& ContextIds() {
  static std::map<HWND, DWORD> ids;
  return ids;
}

// The page of a context in the guide's map: one "context page" pair a line,
// the context in hex (0x...) or decimal; '#' starts a comment.
std::string LookUp(const std::string& folder, ULONG_PTR context) {
  std::ifstream in(folder + "/map.txt");
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string number, page;
    if (!(fields >> number >> page)) continue;
    char* end = nullptr;
    // Base 0 goes by the prefix: 0x1F and 31 both give 31, while a leading 0 alone means octal, so
    // 010 gives 8. The check on end then refuses a number with trailing text, such as 12ab. The
    // first line that matches wins.
    unsigned long value = std::strtoul(number.c_str(), &end, 0);
    if (end && *end == '\0' && value == context) return page;
  }
  return {};
}

// The fragment is cut off before the check: for "index.html#top" the file index.html must exist. A
// folder does not count.
bool Opens(const std::string& folder, const std::string& page) {
  if (page.empty()) return false;
  std::string file = page.substr(0, page.find('#'));
  return QFileInfo(QString::fromStdString(folder + "/" + file)).isFile();
}

QUrl UrlOf(const std::string& folder, const std::string& page) {
  size_t hash = page.find('#');
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder + "/" + page.substr(0, hash)));
  // The fragment is set apart from the path, because fromLocalFile would take a '#' as part of the
  // file name.
  if (hash != std::string::npos) url.setFragment(QString::fromStdString(page.substr(hash + 1)));
  return url;
}

// A click may land on a control inside a window, so the nearest enclosing widget that has a handle
// is taken. Without one the result is nullptr, which VeskHelpContextOf turns into context 0.
HWND WindowOfWidget(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* client = dynamic_cast<vesk::win::ClientWidget*>(w)) return client->hwnd();
    if (auto* frame = dynamic_cast<vesk::win::FrameWidget*>(w)) return frame->hwnd();
  }
  return nullptr;
}

// Menus and toolbars report their commands; the frame answers those.
bool IsCommandSource(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w) || qobject_cast<QToolBar*>(w)) return true;
  return false;
}

class ContextHelpFilter : public QObject {
 public:
  explicit ContextHelpFilter(std::function<void(DWORD)> onWindow) : onWindow_(std::move(onWindow)) {}

  // Installed on the application, so it sees events before their receivers do; returning true
  // keeps an event from them.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
          VeskEndContextHelp();
          return true;
        }
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Qt can offer a press to the native window object before the widget. That one is let
        // through, so that the widget's own press arrives here. A press on a menu or toolbar also
        // goes on and leaves the mode running.
        if (!widget || IsCommandSource(widget)) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
          VeskEndContextHelp();
          return true;
        }
        // The window's help opens on the release, which must not reach the
        // window either.
        pressed_ = true;
        // The context is fixed at the press, so releasing the button over another window does not
        // change the topic.
        context_ = VeskHelpContextOf(WindowOfWidget(widget));
        return true;
      }
      case QEvent::MouseButtonRelease: {
        // A release without a press seen here, such as that of the click that started the mode,
        // belongs to someone else and goes on.
        if (!pressed_) return false;
        // Copied because ending the mode gives the filter up. The mode ends before the callback
        // runs, so the callback finds the normal cursor and may start the mode again.
        std::function<void(DWORD)> onWindow = onWindow_;
        DWORD context = context_;
        VeskEndContextHelp();  // the filter goes later, not now
        if (onWindow) onWindow(context);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  std::function<void(DWORD)> onWindow_;
  bool pressed_ = false;
  DWORD context_ = 0;
};

QPointer<ContextHelpFilter>& Filter() {
  static QPointer<ContextHelpFilter> filter;
  return filter;
}

}  // namespace

// Accepts both kinds of slash: "docs\guide.chm" gives "docs/help". A null pointer or a bare file
// name gives "./help".
std::string VeskHelpFolder(LPCSTR helpFile) {
  std::string path = helpFile ? helpFile : "";
  size_t slash = path.find_last_of("/\\");
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/help";
}

std::string VeskHelpTopic(LPCSTR helpFile, ULONG_PTR context) { return LookUp(VeskHelpFolder(helpFile), context); }

void VeskSetHelpHook(VeskHelpHook hook) { Hook() = std::move(hook); }

// A command not handled here leaves the page empty, which Opens refuses, so the result is FALSE.
// HELP_QUIT succeeds without doing anything.
BOOL WinHelpA(HWND, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  if (command == HELP_QUIT) return TRUE;
  std::string folder = VeskHelpFolder(helpFile);
  std::string page;
  if (command == HELP_CONTEXT) page = LookUp(folder, data);
  else if (command == HELP_FINDER || command == HELP_CONTENTS || command == HELP_HELPONHELP) page = "index.html";
  if (!Opens(folder, page)) return FALSE;
  QUrl url = UrlOf(folder, page);
  // With a hook set the desktop is not asked, and the call counts as successful whatever the hook
  // does with the URL.
  if (Hook()) {
    Hook()(url.toString().toStdString());
    return TRUE;
  }
  return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}

BOOL SetWindowContextHelpId(HWND hwnd, DWORD context) {
  if (!vesk::win::Find(hwnd)) return FALSE;
  // Handles of windows that are gone are not kept.
  for (auto it = ContextIds().begin(); it != ContextIds().end();)
    it = vesk::win::Find(it->first) ? std::next(it) : ContextIds().erase(it);
  if (context) ContextIds()[hwnd] = context;
  else ContextIds().erase(hwnd);
  return TRUE;
}

DWORD GetWindowContextHelpId(HWND hwnd) {
  auto it = ContextIds().find(hwnd);
  // The window is checked too, since an entry can outlive its window until the next
  // SetWindowContextHelpId sweeps the table.
  return it != ContextIds().end() && vesk::win::Find(hwnd) ? it->second : 0;
}

// The nearest window with a context wins, and in one window an id set explicitly goes before
// m_nIDHelp. For a button without an id in a dialog whose m_nIDHelp is 100, the search moves up to
// the dialog and gives HID_BASE_RESOURCE + 100.
DWORD VeskHelpContextOf(HWND hwnd) {
  for (HWND h = hwnd; h && vesk::win::Find(h); h = ::GetParent(h)) {
    if (DWORD context = GetWindowContextHelpId(h)) return context;
    CWnd* wnd = CWnd::FromHandlePermanent(h);
    if (!wnd) continue;
    if (wnd->IsKindOf(RUNTIME_CLASS(CDialog)) && static_cast<CDialog*>(wnd)->m_nIDHelp)
      return HID_BASE_RESOURCE + static_cast<CDialog*>(wnd)->m_nIDHelp;
    if (wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) && static_cast<CFrameWnd*>(wnd)->m_nIDHelp)
      return HID_BASE_RESOURCE + static_cast<CFrameWnd*>(wnd)->m_nIDHelp;
  }
  return 0;
}

void VeskBeginContextHelp(std::function<void(DWORD)> onWindow) {
  // Override cursors stack in Qt, so a running mode is ended first; otherwise its cursor and its
  // filter would be left behind.
  VeskEndContextHelp();
  Filter() = new ContextHelpFilter(std::move(onWindow));
  qApp->installEventFilter(Filter());
  QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  ::SetCursor(::LoadCursorA(NULL, IDC_HELP));
}

void VeskEndContextHelp() {
  // Makes a second call harmless: the cursor is restored once for each time it was set.
  if (!Filter()) return;
  ContextHelpFilter* filter = Filter();
  Filter() = nullptr;
  qApp->removeEventFilter(filter);
  // Deletion waits for the event loop because this function is also called from inside the
  // filter's own eventFilter.
  filter->deleteLater();
  QApplication::restoreOverrideCursor();
  ::SetCursor(::LoadCursorA(NULL, IDC_ARROW));
}

BOOL VeskInContextHelp() { return Filter() ? TRUE : FALSE; }

// --- the framework's help commands ---------------------------------------

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : NULL;
  if (::WinHelpA(owner, m_pszHelpFilePath, command, data)) return;
  // A context the guide does not know opens its contents.
  if (command == HELP_CONTEXT && ::WinHelpA(owner, m_pszHelpFilePath, HELP_FINDER, 0)) return;
  AfxMessageBox(vesk::text::Utf8ToCp932Lossy("ヘルプを起動できませんでした。").c_str(), MB_OK | MB_ICONSTOP);
}

void vesk::afx::OpenHelp(DWORD context, UINT idHelp) {
  // A context of 0 falls back on the caller's own id: 0 with an idHelp of 128 asks for
  // HID_BASE_RESOURCE + 128.
  if (CWinApp* app = AfxGetApp()) app->WinHelp(context ? context : HID_BASE_RESOURCE + idHelp);
}

void CFrameWnd::OnHelp() {
  VeskEndContextHelp();
  // The window that has the keyboard, else the frame itself.
  vesk::afx::OpenHelp(VeskHelpContextOf(::GetFocus()), m_nIDHelp);
}

void CFrameWnd::OnHelpFinder() {
  VeskEndContextHelp();
  if (CWinApp* app = AfxGetApp()) app->WinHelp(0, HELP_FINDER);
}

void CFrameWnd::OnContextHelp() {
  // The callback holds the handle and not this, because the frame may be destroyed before the user
  // clicks.
  HWND frame = m_hWnd;
  VeskBeginContextHelp([frame](DWORD context) {
    if (!::IsWindow(frame)) return;
    CFrameWnd* self = static_cast<CFrameWnd*>(CWnd::FromHandlePermanent(frame));
    vesk::afx::OpenHelp(context, self ? self->m_nIDHelp : 0);
  });
}
