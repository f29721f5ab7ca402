// Running the export plug-ins as the program does: each library is loaded
// from the "Export" folder next to the test program through the host's
// binding, called once and unloaded again. Modal windows are answered
// through the layer's test hook, and every message box is recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ExportHost.h"
#include "TempFolder.h"
#include "windlg.h"
#include "windows.h"

namespace plugintest {

inline std::string ProgramFolder() {
  char szPath[4096] = {};
  GetModuleFileNameA(NULL, szPath, sizeof(szPath));
  std::string path(szPath);
  return path.substr(0, path.find_last_of('/'));
}

inline std::string PluginPath(const char* pszName) { return ProgramFolder() + "/Export/" + pszName; }

inline const char kQrlPlugin[] = "QrlExport.so";
inline const char kXPlugin[] = "Exp_Tolvane.so";

// A folder of the test's own, removed afterwards.
class TempFolder : public testsupport::TempFolder {
 public:
  TempFolder() : testsupport::TempFolder("vesk_plugin_tests_") {}
  std::string operator/(const std::string& name) const { return (Path() / name).string(); }

  // Every file below the folder, as paths relative to it, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path())) {
      if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), Path()).string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }
};

using testsupport::ReadAll;
using testsupport::WriteAll;

inline std::string DataPath(const std::string& name) { return std::string(VESK_TEST_DATA_DIR) + "/plugins/" + name; }

struct MessageRecord {
  std::string caption;
  std::string text;
  UINT type;
  HWND owner;
};

// Answers the plug-ins' modal windows while it lives: the options dialog
// with the button given (after an optional click on a control, sent as
// real mouse input), every message box with OK, which is recorded.
class CModalAnswers {
 public:
  explicit CModalAnswers(int iDialogButton = IDOK, int iClickControl = 0)
      : m_iDialogButton(iDialogButton), m_iClickControl(iClickControl) {
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR { return Answer(request); });
  }
  ~CModalAnswers() {
    VeskSetModalHook(nullptr);
    VeskPumpMessages();
  }
  CModalAnswers(const CModalAnswers&) = delete;
  CModalAnswers& operator=(const CModalAnswers&) = delete;

  std::vector<std::string> dialogCaptions;
  std::vector<int> dialogChecks;  // the state of the clicked control when answered
  std::vector<MessageRecord> messages;
  // Called with each dialog before it is answered.
  std::function<void(HWND)> inspectDialog;

 private:
  INT_PTR Answer(const VeskModalRequest& request) {
    if (request.kind == VESK_MODAL_MESSAGEBOX) {
      messages.push_back(
          {request.caption ? request.caption : "", request.text ? request.text : "", request.type, request.hwnd});
      return IDOK;
    }
    if (request.kind != VESK_MODAL_DIALOG) return 0;
    dialogCaptions.push_back(request.caption ? request.caption : "");
    if (inspectDialog) inspectDialog(request.hwnd);
    if (m_iClickControl != 0) {
      HWND hControl = GetDlgItem(request.hwnd, m_iClickControl);
      RECT rect;
      GetClientRect(hControl, &rect);
      const int x = 4, y = (rect.bottom - rect.top) / 2;
      VeskSendMouseInput(hControl, WM_LBUTTONDOWN, x, y, MK_LBUTTON, 0);
      VeskSendMouseInput(hControl, WM_LBUTTONUP, x, y, 0, 0);
      dialogChecks.push_back(static_cast<int>(SendMessageA(hControl, BM_GETCHECK, 0, 0)));
    }
    return m_iDialogButton;
  }

  int m_iDialogButton;
  int m_iClickControl;
};

// Loads the plug-in, exports the records to the path and unloads it again.
inline int RunExport(const char* pszPlugin, EXPORT_DATA* pData, const std::string& path, HWND hOwner = nullptr) {
  CMEExportDll dll;
  if (dll.LoadExportDll(PluginPath(pszPlugin).c_str()) != 1) {
    ADD_FAILURE() << "cannot load " << pszPlugin;
    return -1;
  }
  return dll.FileExport(pData, path.c_str(), hOwner);
}

}  // namespace plugintest
