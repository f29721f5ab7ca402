// Fixture of the framework tests: starts the note application with a
// command line in a folder of its own, answers message boxes and file
// dialogs, and takes everything down again.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FrameworkApp.h"
#include "afxdlgs.h"
#include "windlg.h"

class FrameworkAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable array and not a literal.
    char pattern[] = "/tmp/vesk_framework_XXXXXX";
    dir_ = mkdtemp(pattern);
    // Must be set before Start, because InitInstance reads it.
    theNoteApp.m_profilePath = dir_ + "/Note.INI";
    Probe() = RoutingProbe{};
    // Answers message boxes only; other kinds get 0. boxAnswer_ is read when the box appears, so a
    // test can change it between steps.
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind != VESK_MODAL_MESSAGEBOX) return 0;
      boxes_.push_back(request.text ? request.text : "");
      captions_.push_back(request.caption ? request.caption : "");
      return boxAnswer_;
    });
    // The callback captures nothing and receives the fixture through `context`.
    VeskSetFileDialogAnswer(
        [](OPENFILENAMEA* ofn, BOOL, void* context) -> int {
          auto* self = static_cast<FrameworkAppTest*>(context);
          // Recorded before the answer is chosen, so cancelled dialogs count too. The texts are
          // copied now because the structure only points to them.
          self->dialogs_.push_back(*ofn);
          self->dialogNames_.push_back(ofn->lpstrFile);
          self->dialogExts_.push_back(ofn->lpstrDefExt ? ofn->lpstrDefExt : "");
          self->dialogTitles_.push_back(ofn->lpstrTitle ? ofn->lpstrTitle : "");
          self->dialogFolders_.push_back(ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "");
          // An empty dialogPath_ stands for the user cancelling.
          if (self->dialogPath_.empty()) return IDCANCEL;
          std::snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", self->dialogPath_.c_str());
          return IDOK;
        },
        this);
  }

  void TearDown() override {
    boxAnswer_ = IDNO;  // nothing is saved on the way out
    // Closing can still raise a message box, so the hooks stay in place until the application is
    // down. They hold a pointer to this fixture and must be removed before it goes.
    theNoteApp.CloseAllDocuments(FALSE);
    theNoteApp.Reset();
    VeskPumpMessages();
    VeskSetModalHook(nullptr);
    VeskSetFileDialogAnswer(nullptr, nullptr);
    std::filesystem::remove_all(dir_);
  }

  bool Start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), "framework_test");
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, so the program name has to be inserted before
    // they are taken.
    for (std::string& a : args) argv.push_back(a.data());
    theNoteApp.SetCommandLineArgs(static_cast<int>(argv.size()), argv.data());
    bool ok = theNoteApp.InitInstance();
    VeskPumpMessages();
    return ok;
  }

  // Null until a start has built the frame.
  CNoteMainFrame* Main() { return static_cast<CNoteMainFrame*>(theNoteApp.m_pMainWnd); }

  std::vector<CNoteDoc*> Docs() {
    std::vector<CNoteDoc*> docs;
    // Looks at the first template only, which is the one InitInstance registers. Needs a
    // successful Start.
    POSITION pos = theNoteApp.GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = theNoteApp.GetNextDocTemplate(pos);
    for (POSITION p = docTemplate->GetFirstDocPosition(); p;)
      docs.push_back(static_cast<CNoteDoc*>(docTemplate->GetNextDoc(p)));
    return docs;
  }

  CNoteDoc* ActiveDoc() { return static_cast<CNoteDoc*>(Main()->GetActiveDocument()); }

  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
  INT_PTR boxAnswer_ = IDNO;
  std::vector<std::string> boxes_, captions_;
  std::string dialogPath_;
  std::vector<OPENFILENAMEA> dialogs_;  // the texts they point to are gone
  std::vector<std::string> dialogNames_, dialogExts_, dialogTitles_, dialogFolders_;
};
