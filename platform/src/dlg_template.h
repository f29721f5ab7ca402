// Dialog templates (the compiled RT_DIALOG resource) and their layout in
// dialog units with the dialog font's base units, as Windows lays them out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windlg.h"

class QString;

namespace vesk::dlg {

struct ControlTemplate {
  int id = 0;
  std::string className;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  int pointSize = 0;
  int weight = 0;
  int italic = 0;
  int charset = 0;
  std::string caption;
  std::string fontName;
  std::string menu;
  std::string className;
  std::vector<ControlTemplate> controls;
};

// FALSE when the data is not a whole template.
bool ParseTemplate(const void* data, DWORD size, DialogTemplate* out);
// The template resource of a module (its data and size), or false.
bool LoadTemplate(HMODULE module, LPCSTR name, DialogTemplate* out);

// Horizontal and vertical base units of a font (NULL: the default GUI font):
// the average width of the Latin letters rounded as Windows does, and the
// character height.
SIZE BaseUnits(HFONT font);
// The font a template asks for (NULL when it names none).
HFONT CreateTemplateFont(const DialogTemplate& t);

// Creates the dialog and its controls. `attach` runs after the controls
// exist and before WM_INITDIALOG (the framework attaches its object there).
HWND CreateFromTemplate(HMODULE module, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                        const std::function<void(HWND)>& attach);
// The owner of a modal window, with the window at the root of its owners,
// kept disabled while the window runs (a modal loop, a message box, a file
// dialog); Release or the end of the scope enables them again.
class OwnerLock {
 public:
  // `running` is the modal window itself, which keeps its input.
  explicit OwnerLock(HWND owner, HWND running = nullptr);
  ~OwnerLock() { Release(); }
  void Release();
  OwnerLock(const OwnerLock&) = delete;
  OwnerLock& operator=(const OwnerLock&) = delete;

 private:
  std::vector<HWND> disabled_;
};

// The window a modal window asked for `owner` goes over: the owner's pop-up
// that is active (a running dialog), else the newest shown pop-up of the
// owner that is no palette (a progress window), else the owner.
HWND ModalOwner(HWND owner);
// The owner a dialog without a parent window gets: ModalOwner of the main
// window (of the active window when there is no main window).
HWND DefaultOwner();

// Runs a created dialog modally: owner disabled, the test hook or a nested
// event loop until EndDialog; destroys it and returns the result.
INT_PTR RunModal(HWND dialog, HWND owner);
bool IsEnded(HWND dialog);
// The test hook for message boxes and menus; *present tells whether one is set.
INT_PTR AskModalHook(const VeskModalRequest& request, bool* present);

// A message box whose text is UTF-8: a message that names something the
// user wrote outside code page 932 shows it whole.
int MessageBoxUtf8(HWND owner, const std::string& text, LPCSTR caption, UINT type);
int ShowMessageBox(HWND owner, const QString& text, LPCSTR caption, UINT type);

}  // namespace vesk::dlg
