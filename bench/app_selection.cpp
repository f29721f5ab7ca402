// A full selection of an imported character in the running program, as the
// BIND command's band leaves it: every vertex selected and the change told
// to every window, so the vertex list (選択中の頂点) takes one row a vertex;
// then 割り当て on it. What the user waits for (from the command to the
// last message it left behind) and what the selection costs in memory over
// the open document: the allocator's bytes in use and the resident size,
// after the selection and at the peak of 割り当て. Characters of 5,000,
// 50,000, 200,000 and 800,000 positions (every face corner a vertex record
// of its own); filter by size with --benchmark_filter=/200000.
// After each 割り当て the work of an edit of every vertex is timed one by
// one on the same selection: the whole-record undo snapshot of every vertex
// and every mesh weighed again (what a skeleton change takes; 割り当て keeps
// only the bindings it changes and weighs only the vertices it binds), the
// views and panes told (the vertex list refilling with them), and the vertex
// list's own refill.
// BM_ListFill fills a bare report list with check boxes and five text
// columns, as the vertex list filled it when it kept its texts, to show the
// list's own share; BM_ListFill with a second argument of 1 fills it as the
// vertex list does now, every text asked of the list's parent when drawn.
// Run with QT_QPA_PLATFORM=offscreen when no display is at hand.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchCommands.h"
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
#include "WNDComPanels.h"
#include "afxcmn.h"
#include "windlg.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;
constexpr const char* kStem = "vesk_bench_selection";

using bench_commands::CharacterOf;
using bench_commands::Click;
using bench_commands::CloseActive;
using bench_commands::kJoints;
using bench_commands::Now;
using bench_commands::ThreadCpu;
using bench_commands::VertexList;


// Wall and processor milliseconds from the command to the last message it
// left behind: on a loaded machine the wall clock tells the wait, the
// processor time the work.
struct Wait {
  double wall, cpu;
};

template <class F>
Wait Frozen(F command) {
  const double start = Now(), cpu = ThreadCpu();
  command();
  VeskPumpMessages();
  return Wait{Now() - start, ThreadCpu() - cpu};
}

void Keep(Wait& best, const Wait& now) {
  best.wall = std::min(best.wall, now.wall);
  best.cpu = std::min(best.cpu, now.cpu);
}

// Bytes the allocator has handed out and not had back.
double HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) * 1024.0;
  return 0;
}

// The resident peak starts again from the present size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double LoadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

void SelectAll(CVeskDoc* doc, BYTE select) {
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) mesh->m_aVertices[i].Select = select;
  });
}

void BM_Selection(benchmark::State& state) {
  CVeskDoc* doc = CharacterOf(state, kStem);
  if (doc == nullptr) return;
  CDGVertexList& list = VertexList();
  Wait bestSelect{1e30, 1e30}, bestAssign{1e30, 1e30}, bestDeselect{1e30, 1e30};
  Wait bestSnapshot{1e30, 1e30}, bestWeigh{1e30, 1e30}, bestNotify{1e30, 1e30}, bestRefill{1e30, 1e30};
  double heapSelection = 0, rssSelection = 0, heapAssign = 0, peakAssign = 0, listBytes = 0;
  int joint = 1;
  for (auto _ : state) {
    malloc_trim(0);
    const double heap0 = HeapBytes(), rss0 = StatusBytes("VmRSS");
    SelectAll(doc, 1);
    Keep(bestSelect, Frozen([&] { doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT); }));
    heapSelection = std::max(heapSelection, HeapBytes() - heap0);
    rssSelection = std::max(rssSelection, StatusBytes("VmRSS") - rss0);
    joint = joint % (kJoints - 1) + 1;
    doc->SetSelJointId(joint);
    ResetPeak();
    Keep(bestAssign, Frozen([&] { Click(list, list.m_btAssign); }));
    heapAssign = std::max(heapAssign, HeapBytes() - heap0);
    peakAssign = std::max(peakAssign, StatusBytes("VmHWM") - rss0);
    state.counters["rows"] = list.m_List.GetItemCount();
    listBytes = static_cast<double>(VeskListViewMemory(list.m_List.GetSafeHwnd()));
    // An edit's parts, each alone.
    Keep(bestSnapshot, Frozen([&] { doc->StockMeshVertex(0); }));
    Keep(bestWeigh, Frozen([&] { doc->DoUpdateJoint(joint); }));
    Keep(bestNotify, Frozen([&] { doc->GetComMode()->UpdateDocDatas(&list.m_List, UPDDOC_EDIT); }));
    Keep(bestRefill, Frozen([&] { list.m_List.UpdateDocData(nullptr, UPDDOC_EDIT); }));
    Keep(bestDeselect, Frozen([&] { Click(list, list.m_btSelCancel); }));
  }
  state.counters["vertices"] = bench_import::SizesOf(*doc->GetMeshContainer()).vertices;
  state.counters["select_ms"] = bestSelect.wall;
  state.counters["select_cpu_ms"] = bestSelect.cpu;
  state.counters["assign_ms"] = bestAssign.wall;
  state.counters["assign_cpu_ms"] = bestAssign.cpu;
  state.counters["assign_snapshot_cpu_ms"] = bestSnapshot.cpu;
  state.counters["assign_weigh_ms"] = bestWeigh.wall;
  state.counters["assign_weigh_cpu_ms"] = bestWeigh.cpu;
  state.counters["assign_notify_cpu_ms"] = bestNotify.cpu;
  state.counters["assign_refill_cpu_ms"] = bestRefill.cpu;
  state.counters["deselect_ms"] = bestDeselect.wall;
  state.counters["deselect_cpu_ms"] = bestDeselect.cpu;
  state.counters["heap_selection_mb"] = heapSelection / kMB;
  state.counters["rss_selection_mb"] = rssSelection / kMB;
  state.counters["heap_assign_mb"] = heapAssign / kMB;
  state.counters["peak_assign_mb"] = peakAssign / kMB;
  state.counters["list_mb"] = listBytes / kMB;
  state.counters["load"] = LoadAverage();
  CloseActive();
}
BENCHMARK(BM_Selection)->Arg(5000)->Arg(50000)->Arg(200000)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A bare list of the vertex list's shape filled with rows: check boxes,
// five columns, four texts a row (an ID of its own, a joint id, and two
// names that repeat), then emptied.
void BM_ListFill(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool asked = state.range(1) != 0;
  static const bool started = (bench_program::Start(), true);
  (void)started;
  CWnd* frame = gpMainFrame;
  Wait bestFill{1e30, 1e30}, bestEmpty{1e30, 1e30};
  double heapRows = 0;
  size_t listBytes = 0;
  for (auto _ : state) {
    CListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 300, 300), frame, 4321);
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    for (int c = 0; c < 5; ++c) list.InsertColumn(c, "column", LVCFMT_LEFT, 60);
    VeskPumpMessages();
    malloc_trim(0);
    const double heap0 = HeapBytes();
    Keep(bestFill, Frozen([&] {
                          char text[32];
                          if (asked) {
                            list.SetItemCount(rows);
                            for (int i = 0; i < rows; ++i)
                              list.InsertItem(LVIF_TEXT | LVIF_PARAM, i, LPSTR_TEXTCALLBACKA, 0, 0, 0, i);
                            return;
                          }
                          for (int i = 0; i < rows; ++i) {
                            list.InsertItem(LVIF_TEXT | LVIF_PARAM, i, "", 0, 0, 0, i);
                            std::snprintf(text, sizeof text, "%02d", i);
                            list.SetItemText(i, 1, text);
                            std::snprintf(text, sizeof text, "%d", i % 20);
                            list.SetItemText(i, 2, text);
                            list.SetItemText(i, 3, i % 20 ? "ジョイント" : "---");
                            list.SetItemText(i, 4, "body");
                          }
                        }));
    heapRows = std::max(heapRows, HeapBytes() - heap0);
    listBytes = VeskListViewMemory(list.GetSafeHwnd());
    Keep(bestEmpty, Frozen([&] { list.DeleteAllItems(); }));
    list.DestroyWindow();
  }
  state.counters["fill_ms"] = bestFill.wall;
  state.counters["fill_cpu_ms"] = bestFill.cpu;
  state.counters["empty_ms"] = bestEmpty.wall;
  state.counters["heap_bytes_per_row"] = heapRows / rows;
  state.counters["list_bytes_per_row"] = static_cast<double>(listBytes) / rows;
  state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_ListFill)
    ->ArgsProduct({{5000, 50000, 200000, 800000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  bench_program::Close();
  bench_commands::RemoveCharacterFiles(kStem, {5000, 50000, 200000, 800000});
  benchmark::Shutdown();
  return 0;
}
