// What the benchmarks of the running program's commands share: the clock
// they time the user's wait with, the views of a document, the object list
// of the import answered as the user answers it, and the character bound to
// a column of joints with the BIND command chosen.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchImport.h"
#include "BenchProgram.h"
#include "BenchSizes.h"
#include "ComMode.h"
#include "DGVertexList.h"
#include "DockEditView.h"
#include "FileIds.h"
#include "JointContainer.h"
#include "MainFrame.h"
#include "MeshContainer.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "WNDComPanels.h"
#include "afxcmn.h"
#include "windlg.h"

namespace bench_commands {

// Wall-clock milliseconds: the window is frozen for that long, whatever the
// processor did meanwhile.
inline double Now() {
  LARGE_INTEGER frequency, ticks;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&ticks);
  return static_cast<double>(ticks.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Milliseconds of processor time the calling (user-interface) thread spent.
inline double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline std::vector<CVeskView*> ViewsOf(CVeskDoc* doc) {
  std::vector<CVeskView*> views;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;)
    if (auto* view = dynamic_cast<CVeskView*>(doc->GetNextView(pos))) views.push_back(view);
  return views;
}

// Ticks every object of the import's object list ("メッシュリスト") when
// the request is that dialog.
inline void TickEveryObject(const VeskModalRequest& request) {
  if (request.kind != VESK_MODAL_DIALOG || !request.caption || std::string(request.caption) != "メッシュリスト") return;
  HWND list = ::GetDlgItem(request.hwnd, IDC_LIST_MESHSELECT);
  const int items = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < items; ++i) {
    LVITEMA change{};
    change.stateMask = LVIS_STATEIMAGEMASK;
    change.state = INDEXTOSTATEIMAGEMASK(2);
    ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&change));
  }
}

// Joints of the column the characters are bound to.
inline constexpr int kJoints = 20;

// A menu command and every message it left behind.
inline void Command(UINT id) {
  gpMainFrame->SendMessage(WM_COMMAND, id);
  VeskPumpMessages();
}

// Closes the active document without saving; the program stays for the
// next size.
inline void CloseActive() {
  VeskSetModalHook([](const VeskModalRequest&) -> INT_PTR { return IDNO; });
  Command(ID_FILE_CLOSE);
  VeskSetModalHook(nullptr);
}

// Every dialog and message box answered OK (the object list with every
// object ticked, the import and export options as they stand).
inline INT_PTR AnswerOk(const VeskModalRequest& request) {
  TickEveryObject(request);
  return IDOK;
}

// A new document with the generated character of this size imported (its
// file named after `stem`), a column of joints through it and every vertex
// weighed for them; the BIND command chosen. Null when the import failed.
inline CVeskDoc* Character(int positions, const char* stem) {
  static const bool started = (bench_program::Start(), true);
  (void)started;
  Command(ID_FILE_NEW);
  CVeskDoc* doc = bench_program::ActiveDocument();
  if (doc == nullptr) return nullptr;
  VeskSetModalHook(&AnswerOk);
  const int loaded = doc->LoadMesh(bench_sizes::CharacterFile(positions, std::max(1, positions / 10000), stem).c_str());
  VeskSetModalHook(nullptr);
  if (loaded != 1) return nullptr;
  const bench_import::Bounds bounds = bench_import::BoundsOf(*doc->GetMeshContainer());
  CMEJointContainer& joints = *doc->GetJointContainer();
  for (int i = 1; i < kJoints; ++i) {
    joints.AddJoint(i - 1, i);
    CMEJoint* joint = joints.GetJoint(i);
    joint->OPOS = bench_import::ColumnJoint(bounds, static_cast<float>(i) / kJoints);
    joint->BRG = 0.5f * bounds.Height() / kJoints;
  }
  bench_import::BindByHeight(*doc->GetMeshContainer(), kJoints, bounds);
  doc->DoUpdateJoint(-1);
  CComMode* mode = doc->GetComMode();
  mode->SetComMode(COMMODE_EDITJOINT);
  mode->GetEditJointData()->SetEditCommand(EDCOMMAND_BIND);
  mode->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  VeskPumpMessages();
  return doc;
}

// The character of the benchmark's size (its first argument); null, the
// benchmark marked skipped, when the import failed.
inline CVeskDoc* CharacterOf(benchmark::State& state, const char* stem) {
  CVeskDoc* doc = Character(static_cast<int>(state.range(0)), stem);
  if (doc == nullptr) state.SkipWithError("the character was not imported");
  return doc;
}

// The generated character files of a benchmark, removed at its end.
inline void RemoveCharacterFiles(const char* stem, std::initializer_list<int> sizes) {
  const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                              : std::filesystem::temp_directory_path();
  for (int positions : sizes) {
    std::error_code ignored;
    std::filesystem::remove(dir / (std::string(stem) + "_" + std::to_string(positions) + ".mqo"), ignored);
  }
}

// The vertex list (選択中の頂点) of the BIND panel.
inline CDGVertexList& VertexList() { return *gpMainFrame->m_pDockEditView->m_pJointBind->m_pVertexList; }

// A click on one of the vertex list's buttons, as its dialog hears it.
inline void Click(CDGVertexList& list, CButton& button) {
  list.SendMessage(WM_COMMAND, MAKEWPARAM(button.GetDlgCtrlID(), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button.GetSafeHwnd()));
}

}  // namespace bench_commands
