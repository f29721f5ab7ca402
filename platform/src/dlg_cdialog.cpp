// MFC's dialog class and dialog data exchange.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "afx_app.h"
#include "afx_dialog.h"
#include "afx_frame.h"
#include "winhelp.h"
#include "dlg_template.h"
#include "frame_internal.h"
#include "vesk_text.h"

// Creates dialogs from templates, runs them modally or modelessly, and moves values between their
// controls and member variables. Creation attaches the object to the new window before
// WM_INITDIALOG arrives, so OnInitDialog runs on the subclassed window and loads the controls
// through UpdateData. OnOK runs the same DoDataExchange in the saving direction and ends the
// dialog if nothing failed. The DDX and DDV functions share one CDataExchange per pass: it carries
// the direction, the control prepared last and the failure flag. Once that flag is set, the
// remaining calls of the pass do nothing.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::~CDialog() {
  // By now the derived parts of the object are gone, so messages sent during this destruction
  // reach no derived override.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(BOOL modal) {
  vesk::dlg::DialogTemplate t;
  if (!vesk::dlg::LoadTemplate(m_hTemplateModule, m_lpszTemplateName, &t)) return FALSE;
  // RunModal shows the window itself, after it has disabled the owner.
  if (modal) t.style &= ~WS_VISIBLE;
  HWND parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : NULL;
  // A dialog is never left without an owner: it would fall behind the main
  // window at the first click there, and the main window would go on taking
  // input while the dialog waits. A modal one goes over the window the user
  // works in (the main window, or its dialog on top), a modeless one over
  // the main window.
  if (!parent && !(t.style & WS_CHILD)) {
    CWnd* main = AfxGetMainWnd();
    parent = modal ? vesk::dlg::DefaultOwner() : (main ? main->GetSafeHwnd() : NULL);
  }
  // The callback runs once the controls exist but before WM_INITDIALOG is sent; attached any
  // later, the object would miss that message and OnInitDialog would not run. No DLGPROC is
  // passed, as WindowProc does its work.
  HWND hwnd = vesk::dlg::CreateFromTemplate(m_hTemplateModule, t, parent, nullptr, 0,
                                            [this](HWND dialog) { SubclassWindow(dialog); });
  return hwnd != NULL;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCE(templateId), parent); }

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
  m_lpszTemplateName = templateName;
  // A null parent keeps the one already stored in the object.
  if (parent) m_pParentWnd = parent;
  return CreateFromTemplate(FALSE);
}

INT_PTR CDialog::DoModal() {
  if (!CreateFromTemplate(TRUE) || !m_hWnd) return -1;
  HWND dialog = m_hWnd;
  // The owner is read back from the window because CreateFromTemplate may have chosen one that
  // m_pParentWnd does not name.
  HWND owner = ::GetWindow(dialog, GW_OWNER);
  // If OnInitDialog already called EndDialog, RunModal skips its event loop and returns that
  // result. It destroys the window before returning, so callers read the exchanged members
  // afterwards, not the controls.
  INT_PTR result = vesk::dlg::RunModal(dialog, owner);
  return result;
}

// This records the result and stops the modal loop; RunModal then destroys the window. A modeless
// pop-up is merely hidden, and its window lives on.
void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  // TRUE asks the creation code to focus the first tab stop. An override that sets the focus
  // itself returns FALSE to keep it.
  return TRUE;
}

void CDialog::OnOK() {
  // After a failed exchange the dialog stays open for the user to correct the entry.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

// A FALSE return does not undo anything: members exchanged before the failing control already hold
// their new values.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  // F1 in a dialog window of its own opens the dialog's topic.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !(GetStyle() & WS_CHILD) && GetKeyState(VK_SHIFT) >= 0 &&
      m_nIDHelp) {
    // The focused control's help context is passed if the focus is inside the dialog, otherwise 0,
    // along with the dialog's own topic.
    vesk::afx::OpenHelp(::IsChild(m_hWnd, ::GetFocus()) ? VeskHelpContextOf(::GetFocus()) : 0, m_nIDHelp);
    return TRUE;
  }
  // IsDialogMessage keeps every key of the dialog's controls, so a page
  // inside a frame (a docked pane's dialog) lets the frames above translate
  // their accelerators first, as MFC's control bars and form views do.
  if ((GetStyle() & WS_CHILD) && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN))
    for (CFrameWnd* frame = vesk::afx::FrameAbove(m_hWnd); frame; frame = vesk::afx::FrameAbove(frame->m_hWnd))
      if (frame->PreTranslateMessage(msg)) return TRUE;
  return ::IsDialogMessageA(m_hWnd, msg);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The base class goes first, so a handler that claims IDOK or IDCANCEL there replaces OnOK or
  // OnCancel.
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  // Enter, Escape and WM_CLOSE arrive here too: the dialog manager sends them as BN_CLICKED
  // commands even when the dialog has no button with that id.
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // A pop-up dialog that its initialisation did not place opens in the
    // middle of its owner, not where its template's coordinates fall.
    RECT before{};
    ::GetWindowRect(m_hWnd, &before);
    BOOL result = OnInitDialog();
    RECT after{};
    // OnInitDialog may have destroyed the window, hence the IsWindow test. Any change to the
    // rectangle, in size as well as position, counts as placing it and prevents the centring, as
    // does having made the window visible.
    if (::IsWindow(m_hWnd) && !(GetStyle() & (WS_CHILD | WS_VISIBLE)) && ::GetWindowRect(m_hWnd, &after) &&
        ::EqualRect(&before, &after))
      CenterWindow();
    return result;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// The low word is the id and the high word DC_HASDEFID, so callers must take LOWORD before
// comparing ids.
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
void CDialog::SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }

// The search wraps round at the end. If the focus is not on one of the dialog's controls, it
// starts from the first; PrevDlgCtrl starts from the last.
void CDialog::NextDlgCtrl() const {
  if (HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE)) ::SetFocus(next);
}

void CDialog::PrevDlgCtrl() const {
  if (HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE)) ::SetFocus(prev);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (!control || !control->m_hWnd) return;
  ::SetFocus(control->m_hWnd);
  // Selecting the whole text lets the next typed character replace it, as when tabbing into an
  // edit control.
  if (::SendMessageA(control->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    ::SendMessageA(control->m_hWnd, EM_SETSEL, 0, -1);
}

void CDialog::CenterWindow(CWnd* alternate) {
  RECT r, area;
  ::GetWindowRect(m_hWnd, &r);
  // For a pop-up, GetParent gives the owner.
  HWND other = alternate ? alternate->GetSafeHwnd() : ::GetParent(m_hWnd);
  // An owner that is hidden or minimised gives no place to centre on.
  if (other && !(GetStyle() & WS_CHILD) &&
      (!::IsWindowVisible(other) || (::GetWindowLongA(other, GWL_STYLE) & WS_MINIMIZE)))
    other = NULL;
  // A child is centred in its parent's client area, converted to screen coordinates so that the
  // sum below serves all three cases; the result is converted back before the move.
  if (GetStyle() & WS_CHILD) {
    HWND parent = ::GetParent(m_hWnd);
    ::GetClientRect(parent, &area);
    ::MapWindowPoints(parent, NULL, reinterpret_cast<LPPOINT>(&area), 2);
  } else if (other) {
    ::GetWindowRect(other, &area);
  } else {
    ::SetRect(&area, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  }
  // With an area from 100 to 900 and a dialog 300 wide, x is 100 + (800 - 300) / 2 = 350. A dialog
  // wider than the area gets a negative offset and overhangs both sides equally.
  POINT at{area.left + ((area.right - area.left) - (r.right - r.left)) / 2,
           area.top + ((area.bottom - area.top) - (r.bottom - r.top)) / 2};
  if (GetStyle() & WS_CHILD) {
    ::ScreenToClient(::GetParent(m_hWnd), &at);
  } else {
    // The caption stays on the screen, whatever the owner's place.
    const int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);
    // The lower bound is applied last so that it wins: a dialog 1200 wide on a 1024 screen gives
    // -176, then 0, which keeps its left edge in view.
    at.x = std::max<LONG>(0, std::min<LONG>(at.x, screenW - (r.right - r.left)));
    at.y = std::max<LONG>(0, std::min<LONG>(at.y, screenH - (r.bottom - r.top)));
  }
  ::SetWindowPos(m_hWnd, NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Data exchange -------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
  // Fail later returns the focus to this control; when the id is missing it is NULL and the focus
  // stays put.
  m_hWndLastControl = control;
  m_bEditLastControl = FALSE;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  // This must follow PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  if (m_hWndLastControl && m_bSaveAndValidate) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  // Set when loading too, so a missing control stops the rest of the pass in either direction.
  m_bFailed = TRUE;
}

namespace {

std::string Cp932(const char* utf8) { return vesk::text::Utf8ToCp932Lossy(utf8); }

bool Skip(CDataExchange* dx) { return !dx || dx->m_bFailed; }

std::string ReadText(HWND control) {
  int n = ::GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  ::GetWindowTextA(control, text.data(), n + 1);
  // The reported length may exceed the text actually copied, so the string is cut at its first
  // NUL.
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The message box comes first because it takes the focus; Fail can then put it on the offending
// control once the box has closed.
void FailWith(CDataExchange* dx, const char* message) {
  ::MessageBoxA(dx->m_pDlgWnd->GetSafeHwnd(), message, NULL, MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}

// Whole text as a number; leading and trailing blanks allowed.
template <class T, class Parse>
bool ParseWhole(const std::string& text, T* out, Parse parse) {
  const char* start = text.c_str();
  char* end = nullptr;
  // The parse functions set errno on a range error but do not clear it on success.
  errno = 0;
  auto v = parse(start, &end);
  // No progress means empty text, blanks alone or no leading number. With the check below, "12 "
  // is accepted and "12a" refused.
  if (end == start || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = static_cast<T>(v);
  return true;
}

// The integer members: saving parses and fails with a message on text
// that is not an integer of the member's range.
template <class T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, long long lo, long long hi, const char* format) {
  if (Skip(dx)) return;
  HWND control = dx->PrepareEditCtrl(id);
  if (!control) return dx->Fail();
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    // Parsing in 64 bits makes values beyond the member's type visible: for a UINT, both
    // "4294967296" and "-1" parse but fall outside lo and hi. On failure the member keeps its old
    // value.
    if (!ParseWhole(ReadText(control), &v, [](const char* s, char** e) { return std::strtoll(s, e, 10); }) || v < lo ||
        v > hi)
      return FailWith(dx, Cp932("整数を入力してください。").c_str());
    value = static_cast<T>(v);
  } else {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    ::SetWindowTextA(control, text);
  }
}

template <class T>
void ExchangeFloat(CDataExchange* dx, int id, T& value, int digits) {
  if (Skip(dx)) return;
  HWND control = dx->PrepareEditCtrl(id);
  if (!control) return dx->Fail();
  if (dx->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseWhole(ReadText(control), &v, [](const char* s, char** e) { return std::strtod(s, e); }))
      return FailWith(dx, Cp932("数値を入力してください。").c_str());
    value = static_cast<T>(v);
  } else {
    char text[64];
    // The limited digits hide the binary rounding: a float 0.1 shows as "0.1" with 6 digits, not
    // as 0.100000001490116.
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    ::SetWindowTextA(control, text);
  }
}

// The check names no control, so a failure goes to the one prepared last. Each DDV call therefore
// has to follow directly after the DDX call for its value.
template <class T>
void CheckRange(CDataExchange* dx, T value, T lo, T hi, const char* format) {
  if (Skip(dx) || !dx->m_bSaveAndValidate) return;
  if (value >= lo && value <= hi) return;
  char message[160];
  // Both limits are passed as T, so the format must hold two conversions matching that type.
  // Limits 1 and 10 with "%d - %d " give "1 - 10 " before the tail.
  std::snprintf(message, sizeof message, format, lo, hi);
  FailWith(dx, message);
}

// The range message, code page 932 like every text the system shows.
const std::string kRangeTail = Cp932("の範囲の値を入力してください。");

}  // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // A control that is already attached is skipped, so repeated UpdateData calls do not subclass it
  // again.
  if (Skip(dx) || control.m_hWnd) return;
  if (!control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) dx->Fail();
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (Skip(dx)) return;
  HWND control = dx->PrepareCtrl(id);
  if (!control) return dx->Fail();
  // The raw button state is stored, so a three-state box can yield 2 as well as 0 and 1.
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
  else ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  if (Skip(dx)) return;
  HWND first = dx->PrepareCtrl(id);
  if (!first) return dx->Fail();
  HWND dialog = dx->m_pDlgWnd->GetSafeHwnd();
  // -1 remains if no button of the group is checked; with the third one checked the value becomes
  // 2.
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT), ++index) {
    // The first button normally carries WS_GROUP itself, so the test starts at the second window.
    // The control after the last button needs WS_GROUP to end the walk. Each window passed takes
    // an index, including one that is not a radio button.
    if (index > 0 && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  (void)dialog;
}

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeInteger(dx, id, value, INT32_MIN, INT32_MAX, "%d"); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeInteger(dx, id, value, 0, UINT32_MAX, "%u"); }
void DDX_Text(CDataExchange* dx, int id, long& value) { ExchangeInteger(dx, id, value, INT32_MIN, INT32_MAX, "%ld"); }
void DDX_Text(CDataExchange* dx, int id, float& value) { ExchangeFloat(dx, id, value, 6); }
void DDX_Text(CDataExchange* dx, int id, double& value) { ExchangeFloat(dx, id, value, 15); }

void DDX_Text(CDataExchange* dx, int id, LPSTR value, int size) {
  if (Skip(dx) || !value || size <= 0) return;
  HWND control = dx->PrepareEditCtrl(id);
  if (!control) return dx->Fail();
  // The size includes the terminating NUL: with 10, at most 9 bytes are kept, and longer text is
  // cut without a failure.
  if (dx->m_bSaveAndValidate) ::GetWindowTextA(control, value, size);
  else ::SetWindowTextA(control, value);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  if (Skip(dx)) return;
  HWND control = dx->PrepareCtrl(id);
  if (!control) return dx->Fail();
  // With nothing selected the index is CB_ERR, -1; loading -1 clears the selection.
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
  else ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int lo, int hi) {
  CheckRange(dx, value, lo, hi, (std::string("%d - %d ") + kRangeTail).c_str());
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT lo, UINT hi) {
  CheckRange(dx, value, lo, hi, (std::string("%u - %u ") + kRangeTail).c_str());
}
void DDV_MinMaxLong(CDataExchange* dx, long value, long lo, long hi) {
  CheckRange(dx, value, lo, hi, (std::string("%ld - %ld ") + kRangeTail).c_str());
}
void DDV_MinMaxFloat(CDataExchange* dx, float value, float lo, float hi) {
  // Widening all three values keeps their order and equality, and matches the double that %g
  // expects.
  CheckRange(dx, static_cast<double>(value), static_cast<double>(lo), static_cast<double>(hi),
             (std::string("%g - %g ") + kRangeTail).c_str());
}
void DDV_MinMaxDouble(CDataExchange* dx, double value, double lo, double hi) {
  CheckRange(dx, value, lo, hi, (std::string("%g - %g ") + kRangeTail).c_str());
}

void DDV_MaxChars(CDataExchange* dx, LPCSTR value, int count) {
  if (Skip(dx) || !dx->m_bSaveAndValidate || !value) return;
  // The count is in bytes, so five double-byte characters of code page 932 use up 10. No message
  // is shown here; the focus just returns to the control.
  if (static_cast<int>(std::strlen(value)) > count) dx->Fail();
}
