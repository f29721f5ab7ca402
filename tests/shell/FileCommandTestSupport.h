// Fixture of the file command tests: a document without a main frame, a
// program folder of the test's own (Export and Weight folders included),
// message boxes, dialogs and file dialogs answered by the test, and small
// writers for the files the commands read.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "afxdlgs.h"
#include "commctrl.h"

// Joints "A" (1) and "B" (2); motions 3 "walk" and 7 "run" with one key each
// per joint at frames 5 and 9.
inline void BuildMotions(CVeskDoc& doc) {
  CMEJointContainer* joints = doc.GetJointContainer();
  joints->AddJoint(0, 1);
  joints->AddJoint(0, 2);
  joints->GetJoint(1)->SetName("A");
  joints->GetJoint(2)->SetName("B");
  for (int id : {3, 7}) joints->AddMotion(id);
  std::strcpy(joints->GetMotionData(3)->NAME, "walk");
  std::strcpy(joints->GetMotionData(7)->NAME, "run");
  for (int joint : {1, 2}) {
    joints->GetKeyFrameList(joint, 3)->AddKeyFrame(5)->POS[0] = static_cast<float>(joint);
    joints->GetKeyFrameList(joint, 7)->AddKeyFrame(9)->POS[1] = static_cast<float>(joint);
  }
}

class FileCommandTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::filesystem::create_directory(dir_ + "/Export");
    std::filesystem::create_directory(dir_ + "/Weight");
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind == VESK_MODAL_MESSAGEBOX) {
        boxes_.push_back(request.text ? request.text : "");
        return boxAnswer_;
      }
      if (request.kind == VESK_MODAL_DIALOG) {
        dialogs_.push_back(request.caption ? request.caption : "");
        if (onDialog_) return onDialog_(request);
        return dialogAnswer_;
      }
      return 0;
    });
    VeskSetFileDialogAnswer(&FileCommandTest::AnswerFileDialog, this);
  }

  void TearDown() override {
    VeskSetFileDialogAnswer(nullptr, nullptr);
    ShellTest::TearDown();
  }

  static int AnswerFileDialog(OPENFILENAMEA* ofn, BOOL open, void* context) {
    auto* self = static_cast<FileCommandTest*>(context);
    FileDialogSeen seen;
    seen.open = open;
    seen.initial = ofn->lpstrFile ? ofn->lpstrFile : "";
    seen.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    // The filter is NUL-separated and ends with two NULs.
    for (const char* p = ofn->lpstrFilter; p && *p; p += std::strlen(p) + 1) seen.filter.push_back(p);
    self->fileDialogs_.push_back(seen);
    if (self->fileAnswer_.empty()) return IDCANCEL;
    std::snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", self->fileAnswer_.c_str());
    return IDOK;
  }

  static void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  // Sets a check box of the dialog being answered.
  static void Check(HWND dialog, int id, bool on) {
    ::SendMessageA(::GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }

  static void SetText(HWND dialog, int id, const char* text) { ::SetWindowTextA(::GetDlgItem(dialog, id), text); }

  // The item state of a list view item, through the list's own messages.
  static void SetItemState(HWND list, int item, UINT state, UINT mask) {
    LVITEMA change{};
    change.stateMask = mask;
    change.state = state;
    ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
  }

  static void SetListCheck(HWND list, int item, bool on) {
    SetItemState(list, item, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
  }

  static bool GetListCheck(HWND list, int item) {
    const UINT state = static_cast<UINT>(::SendMessageA(list, LVM_GETITEMSTATE, item, LVIS_STATEIMAGEMASK));
    return ((state >> 12) - 1) == 1;
  }

  // With VESK_SAVE_RENDERS naming a folder, a picture of the dialog for a
  // person to look at.
  static void SavePicture(HWND dialog, const char* name) {
    if (const char* folder = std::getenv("VESK_SAVE_RENDERS"))
      VeskSaveWindowImage(dialog, (std::string(folder) + "/" + name + ".png").c_str());
  }

  int CountBoxes(const std::string& text) const {
    int n = 0;
    for (const std::string& box : boxes_) n += box == text;
    return n;
  }

  struct FileDialogSeen {
    BOOL open = FALSE;
    std::string initial, defExt;
    std::vector<std::string> filter;
  };

  INT_PTR boxAnswer_ = IDOK;
  INT_PTR dialogAnswer_ = IDOK;
  std::function<INT_PTR(const VeskModalRequest&)> onDialog_;
  std::vector<std::string> dialogs_;
  std::string fileAnswer_;
  std::vector<FileDialogSeen> fileDialogs_;
};
