// The program's commands on an imported character, in the running program,
// timed as the user meets them: from the command to the moment every
// message it left behind has been handled (the window is frozen for that
// long). Characters of 5,000, 50,000, 200,000 and 800,000 positions (every
// face corner a vertex of its own: about four vertex records a position),
// made as the import makes them, standing as tubes along a skeleton of 20
// joints; filter by size with --benchmark_filter=/200000.
// BM_Assign binds a large part of the character: a band over a little more
// than a quarter of the vertices (67,000 of a 240,000-vertex character at
// 60,000 positions), then 割り当て (goal: within 1 s).
// BM_Commands takes the other commands one after the other on one
// character: band, assign, its undo, the vertex list's two selection
// buttons, a joint moved (every mesh weighed again), a joint deleted, a
// mesh deleted and its undo, save, open, export as .X.
// Run with QT_QPA_PLATFORM=offscreen when no display is at hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchCommands.h"
#include "BenchImport.h"
#include "BenchProgram.h"
#include "ComMode.h"
#include "CTDockViewModeTab.h"
#include "DGVertexList.h"
#include "DockEditView.h"
#include "DockListView.h"
#include "FileIds.h"
#include "JointContainer.h"
#include "MainFrame.h"
#include "MeshContainer.h"
#include "ProgramFolder.h"
#include "VeskApp.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "WNDComPanels.h"
#include "windlg.h"

namespace {

using bench_commands::CharacterOf;
using bench_commands::Click;
using bench_commands::CloseActive;
using bench_commands::Command;
using bench_commands::kJoints;
using bench_commands::Now;
using bench_commands::VertexList;
using bench_commands::ViewsOf;

constexpr const char* kStem = "vesk_bench_app_commands";

// Milliseconds from the command to the last message it left behind.
template <class F>
double Frozen(F command) {
  const double start = Now();
  command();
  VeskPumpMessages();
  return Now() - start;
}

std::string Scratch(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                              : std::filesystem::temp_directory_path();
  return (dir / name).string();
}

// The character's document closed; the program stays for the next size.
void Finish() { CloseActive(); }

int CountVertices(CVeskDoc* doc) { return bench_import::SizesOf(*doc->GetMeshContainer()).vertices; }

void Mouse(CVeskView* view, UINT msg, const CPoint& p, UINT keys) {
  VeskSendMouseInput(view->m_hWnd, msg, p.x, p.y, keys, 0);
}

// The rubber band of BIND in the first view, from the top-left corner of
// the render square to the given fraction of its width and height.
void Band(CVeskView* view, float width, float height) {
  CIntRect rect;
  view->GetRenderRect(rect);
  const CPoint from(rect.left, rect.top);
  const CPoint to(rect.left + static_cast<int>(width * (rect.right - rect.left)),
                  rect.top + static_cast<int>(height * (rect.bottom - rect.top)));
  Mouse(view, WM_LBUTTONDOWN, from, MK_LBUTTON);
  VeskPumpMessages();
  for (int i = 1; i <= 4; ++i) {
    Mouse(view, WM_MOUSEMOVE, CPoint(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4), MK_LBUTTON);
    VeskPumpMessages();
  }
  Mouse(view, WM_LBUTTONUP, to, 0);
}

// The lowest quarter and a little more of the character, as a band over
// the feet selects it.
void SelectLowest(CVeskDoc* doc, float fraction) {
  const bench_import::Bounds bounds = bench_import::BoundsOf(*doc->GetMeshContainer());
  const float limit = bounds.min.y + fraction * bounds.Height();
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) {
      ME_VERTEX& v = mesh->m_aVertices[i];
      v.Select = v.POS[1] <= limit ? 1 : 0;
    }
  });
}

// The band's selection committed as its release commits it (kind 3 to
// every window), then 割り当て on the vertex list; its undo after.
void BM_Assign(benchmark::State& state) {
  CVeskDoc* doc = CharacterOf(state, kStem);
  if (doc == nullptr) return;
  CDGVertexList& list = VertexList();
  double bestSelect = 1e30, bestAssign = 1e30, bestUndo = 1e30;
  int joint = 1;
  for (auto _ : state) {
    SelectLowest(doc, 0.28f);
    bestSelect = std::min(bestSelect, Frozen([&] { doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT); }));
    joint = joint % (kJoints - 1) + 1;
    doc->SetSelJointId(joint);
    bestAssign = std::min(bestAssign, Frozen([&] { Click(list, list.m_btAssign); }));
    bestUndo = std::min(bestUndo, Frozen([&] { Command(ID_EDIT_UNDO); }));
  }
  state.counters["vertices"] = CountVertices(doc);
  state.counters["selected"] = list.m_List.GetItemCount();
  state.counters["select_ms"] = bestSelect;
  state.counters["assign_ms"] = bestAssign;
  state.counters["undo_ms"] = bestUndo;
  Finish();
}
BENCHMARK(BM_Assign)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(60000)
    ->Arg(200000)
    ->Arg(800000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Each command once per round; the best of the rounds.
void BM_Commands(benchmark::State& state) {
  CVeskDoc* doc = CharacterOf(state, kStem);
  if (doc == nullptr) return;
  std::map<std::string, double> best;
  auto keep = [&](const char* name, double ms) {
    auto [it, fresh] = best.emplace(name, ms);
    if (!fresh) it->second = std::min(it->second, ms);
  };
  CDGVertexList& list = VertexList();
  CVeskView* view = ViewsOf(doc).front();
  const std::string saved = Scratch("vesk_bench_app_commands.vko");
  const std::string exported = Scratch("vesk_bench_app_commands.x");
  CTextString folder;
  GetAppDir(folder);
  const std::string exportPlugin = std::string(folder.GetPtr()) + "/Export/Exp_Tolvane.so";
  int selected = 0;
  for (auto _ : state) {
    keep("band_ms", Frozen([&] { Band(view, 1.0f, 1.0f); }));
    selected = list.m_List.GetItemCount();
    doc->SetSelJointId(3);
    keep("assign_ms", Frozen([&] { Click(list, list.m_btAssign); }));
    keep("undo_assign_ms", Frozen([&] { Command(ID_EDIT_UNDO); }));
    keep("deselect_ms", Frozen([&] { Click(list, list.m_btSelCancel); }));
    keep("pick_joint_ms", Frozen([&] { Click(list, list.m_btPickUp); }));
    keep("joint_moved_ms", Frozen([&] {
           doc->StockJointData(5);
           doc->GetJointContainer()->GetJoint(5)->OPOS.x += 0.01f;
           doc->DoUpdateJoint(5);
           doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
         }));
    keep("save_ms", Frozen([&] { doc->OnSaveDocument(saved.c_str()); }));
    VeskSetModalHook(&bench_commands::AnswerOk);
    keep("export_x_ms", Frozen([&] { doc->MenuExportTo(exportPlugin.c_str(), exported.c_str()); }));
    VeskSetModalHook(nullptr);
    keep("open_ms", Frozen([&] {
           theApp.OpenDocumentFile(saved.c_str());
         }));
    CloseActive();
    doc = bench_program::ActiveDocument();
    keep("delete_mesh_ms", Frozen([&] {
           CMEMesh* first = CMEMeshList::GetAt(doc->GetMeshContainer()->GetMeshList().GetHeadPosition());
           gpMainFrame->m_pDockListView->m_Tab.m_MeshList.DeleteMesh(first->GetMeshId());
         }));
    keep("undo_delete_mesh_ms", Frozen([&] { Command(ID_EDIT_UNDO); }));
  }
  state.counters["vertices"] = CountVertices(doc);
  state.counters["band_selected"] = selected;
  std::error_code missing;
  state.counters["export_x_mb"] = static_cast<double>(std::filesystem::file_size(exported, missing)) / 1e6;
  for (const auto& [name, ms] : best) state.counters[name] = ms;
  std::filesystem::remove(saved);
  std::filesystem::remove(exported);
  Finish();
}
BENCHMARK(BM_Commands)->Arg(5000)->Arg(50000)->Arg(200000)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  bench_program::Close();
  bench_commands::RemoveCharacterFiles(kStem, {5000, 50000, 60000, 200000, 800000});
  benchmark::Shutdown();
  return 0;
}
