// MFC's common file dialog over a Qt file dialog: open and save, '|'
// filters, default extension, initial name, overwrite prompt. Tests answer
// it through the layer's hook (VeskSetFileDialogAnswer).
#pragma once

#include <string>

#include "afx_cwnd.h"
#include "windlg.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

typedef struct tagOFNA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
} OPENFILENAMEA, *LPOPENFILENAMEA;
typedef OPENFILENAMEA OPENFILENAME;


class VESK_PLATFORM_API CFileDialog : public CWnd {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // filter: "text|pattern;pattern|...||" as MFC takes it.
  explicit CFileDialog(BOOL openFileDialog, LPCSTR defExt = NULL, LPCSTR fileName = NULL,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = NULL,
                       CWnd* parentWnd = NULL);
  ~CFileDialog() override;

  // IDOK with the chosen path, IDCANCEL.
  virtual int DoModal();
  // Full path, name with extension, name without, extension (code page 932).
  std::string GetPathName() const { return m_strPath; }
  std::string GetFileName() const;
  std::string GetFileTitle() const;
  std::string GetFileExt() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

  OPENFILENAMEA m_ofn{};
  BOOL m_bOpenFileDialog;

 private:
  std::string m_strFilter;  // NUL-separated
  std::string m_strDefExt;
  std::string m_strPath;
  std::string m_strTitle;
  char m_szFileName[260] = {};
};

// Test hook: answers the next file dialogs instead of showing them. The
// function gets the dialog's record (filter, default extension, initial
// name, open or save) and returns IDOK after writing a path into
// ofn->lpstrFile, or IDCANCEL. NULL shows real dialogs again.
typedef int (*VESK_FILEDIALOG_ANSWER)(OPENFILENAMEA* ofn, BOOL openFileDialog, void* context);
VESK_PLATFORM_API void VeskSetFileDialogAnswer(VESK_FILEDIALOG_ANSWER answer, void* context);
