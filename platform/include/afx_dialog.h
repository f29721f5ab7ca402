// MFC's dialog class over the layer's dialog templates, and dialog data
// exchange.
#pragma once

#include "afx_controls.h"
#include "afx_cwnd.h"
#include "windlg.h"

class CDialog;

// One exchange between a dialog's controls and its members.
class VESK_PLATFORM_API CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  // The control with the id (the exchange fails without one).
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Puts the focus on the last prepared control and ends the exchange
  // (UpdateData then returns FALSE).
  void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = NULL;
  BOOL m_bEditLastControl = FALSE;
  BOOL m_bFailed = FALSE;
};

// The exchange routines: with m_bSaveAndValidate the control's content goes
// into the member, else the member is shown in the control. After a failed
// step the rest of the exchange does nothing.
VESK_PLATFORM_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
VESK_PLATFORM_API void DDX_Check(CDataExchange* dx, int id, int& value);
VESK_PLATFORM_API void DDX_Radio(CDataExchange* dx, int id, int& value);
VESK_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, int& value);
VESK_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, UINT& value);
VESK_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, long& value);
VESK_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, float& value);
VESK_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, double& value);
// A character buffer of `size` bytes (the text is cut to fit).
VESK_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, LPSTR value, int size);
VESK_PLATFORM_API void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Range checks: on saving, a value outside shows a message box and fails.
VESK_PLATFORM_API void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
VESK_PLATFORM_API void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
VESK_PLATFORM_API void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue);
VESK_PLATFORM_API void DDV_MinMaxFloat(CDataExchange* dx, float value, float minValue, float maxValue);
VESK_PLATFORM_API void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
VESK_PLATFORM_API void DDV_MaxChars(CDataExchange* dx, LPCSTR value, int count);

class VESK_PLATFORM_API CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  // The template is a resource of the calling module (a library's own
  // dialogs come from the library).
  explicit CDialog(UINT templateId = 0, CWnd* parent = NULL)
      : m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent),
        m_hTemplateModule(VeskCurrentModule()) {}
  explicit CDialog(LPCSTR templateName, CWnd* parent = NULL)
      : m_lpszTemplateName(templateName), m_pParentWnd(parent), m_hTemplateModule(VeskCurrentModule()) {}
  ~CDialog() override;

  using CWnd::Create;
  // A modeless dialog (a child dialog when its template says WS_CHILD).
  virtual BOOL Create(UINT templateId, CWnd* parent = NULL);
  virtual BOOL Create(LPCSTR templateName, CWnd* parent = NULL);
  // Runs the dialog modally: IDOK, IDCANCEL, the EndDialog value, or -1
  // when the template cannot be found.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx);
  // FALSE when an exchange step failed.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DWORD GetDefID() const;
  void SetDefID(UINT id);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  // Centres the window over the other window (by default its owner or
  // parent, else the screen).
  void CenterWindow(CWnd* alternate = NULL);
  // The module whose resources hold the template.
  void SetTemplateModule(HMODULE module) { m_hTemplateModule = module; }

  LPCSTR m_lpszTemplateName;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd;

 protected:
  HMODULE m_hTemplateModule;
  BOOL CreateFromTemplate(BOOL modal);
};
