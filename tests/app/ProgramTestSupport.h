// Fixture of the program tests: the application object started in-process
// with a command line, in a working folder of the test's own (profile), with
// the program folder (Log) of the test's own, message boxes and dialogs
// answered, and everything taken down again.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppResource.h"
#include "ComMode.h"
#include "DockEditView.h"
#include "DockListView.h"
#include "DockTimeTableView.h"
#include "JointContainer.h"
#include "MainFrame.h"
#include "MeshContainer.h"
#include "VeskApp.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "WNDModePanel.h"
#include "afxdlgs.h"
#include "windlg.h"

#ifndef VESK_SAMPLES_DIR
// Joined by the compiler from adjacent string literals, so VESK_TEST_DATA_DIR has to be a literal
// as well.
#define VESK_SAMPLES_DIR VESK_TEST_DATA_DIR "/../../samples"
#endif

// All tests share the one global theApp, so each leaves it reset and the working folder, program
// folder and hooks put back for the next.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array rather than a pointer to a literal, because mkdtemp writes the final name over the
    // X characters.
    char pattern[] = "/tmp/vesk_program_XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directory(dir_ + "/Log");
    std::filesystem::create_directory(dir_ + "/work");
    char cwd[4096];
    GetCurrentDirectoryA(sizeof(cwd), cwd);
    oldCwd_ = cwd;
    SetCurrentDirectoryA((dir_ + "/work").c_str());
    SetAppDir(dir_.c_str());
    // The hook captures this, so TearDown has to remove it before the fixture is destroyed.
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind == VESK_MODAL_MESSAGEBOX) {
        boxes_.push_back(request.text ? request.text : "");
        return boxAnswer_;
      }
      if (request.kind == VESK_MODAL_DIALOG) {
        dialogs_.push_back(request.caption ? request.caption : "");
        return dialogAnswer_;
      }
      return 0;
    });
  }

  void TearDown() override {
    boxAnswer_ = IDNO;  // nothing is saved on the way out
    // Closing can still ask about changes, so the hook stays in place until the documents are gone
    // and the messages are handled.
    theApp.CloseAllDocuments(FALSE);
    theApp.ResetForNextStart();
    VeskPumpMessages();
    VeskSetModalHook(nullptr);
    VeskSetFileDialogAnswer(nullptr, nullptr);
    // The working folder lies inside dir_, so the process leaves it before the folder is removed.
    SetCurrentDirectoryA(oldCwd_.c_str());
    SetAppDir("");
    std::filesystem::remove_all(dir_);
  }

  bool Start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), "Vesk");
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must not grow after this, and they are
    // valid only until Start returns.
    for (std::string& a : args) argv.push_back(a.data());
    theApp.SetCommandLineArgs(static_cast<int>(argv.size()), argv.data());
    bool ok = theApp.InitInstance();
    // Pumped after a failed start too, so that posted messages do not wait for the next one.
    VeskPumpMessages();
    return ok;
  }

  CMainFrame* Main() { return gpMainFrame; }

  std::vector<CVeskDoc*> Docs() {
    std::vector<CVeskDoc*> docs;
    // Looks at the first document template only, and gives an empty list when there is none.
    POSITION pos = theApp.GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = pos ? theApp.GetNextDocTemplate(pos) : nullptr;
    if (!docTemplate) return docs;
    for (POSITION p = docTemplate->GetFirstDocPosition(); p;) docs.push_back(static_cast<CVeskDoc*>(docTemplate->GetNextDoc(p)));
    return docs;
  }

  // Needs a main frame, so call it only after a successful Start.
  CVeskDoc* ActiveDoc() { return static_cast<CVeskDoc*>(Main()->GetActiveDocument()); }

  static std::string Sample() { return std::string(VESK_SAMPLES_DIR) + "/figure.vko"; }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_, oldCwd_;
  INT_PTR boxAnswer_ = IDOK;
  INT_PTR dialogAnswer_ = IDCANCEL;
  std::vector<std::string> boxes_, dialogs_;
};
