// A full selection of an imported character in the running program, as the
// BIND command's band leaves it: every vertex selected and the change told
// to every window, so the vertex list (選択中の頂点) takes one row a vertex;
// then 割り当て on it. What the user waits for (from the command to the
// last message it left behind) and what the selection costs in memory over
// the open document: the allocator's bytes in use and the resident size,
// after the selection and at the peak of 割り当て. Characters of 5,000,
// 50,000, 200,000 and 800,000 positions (every face corner a vertex record
// of its own); filter by size with --benchmark_filter=/200000.
// BM_ListFill fills a bare report list with check boxes and five text
// columns, as the vertex list fills it, to show the list's own share.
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

constexpr int kJoints = 20;
constexpr double kMB = 1024.0 * 1024.0;

using bench_commands::Now;

// Milliseconds of processor time the user-interface thread spent.
double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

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

void Command(UINT id) {
  gpMainFrame->SendMessage(WM_COMMAND, id);
  VeskPumpMessages();
}

INT_PTR AnswerOk(const VeskModalRequest& request) {
  bench_commands::TickEveryObject(request);
  return IDOK;
}

// A new document with the character imported, a column of joints through
// it and every vertex weighed for them; the BIND command chosen.
CVeskDoc* Character(int positions) {
  static const bool started = (bench_program::Start(), true);
  (void)started;
  Command(ID_FILE_NEW);
  CVeskDoc* doc = bench_program::ActiveDocument();
  if (doc == nullptr) return nullptr;
  VeskSetModalHook(&AnswerOk);
  const int loaded =
      doc->LoadMesh(bench_sizes::CharacterFile(positions, std::max(1, positions / 10000), "vesk_bench_selection").c_str());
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

void CloseActive() {
  VeskSetModalHook([](const VeskModalRequest&) -> INT_PTR { return IDNO; });
  Command(ID_FILE_CLOSE);
  VeskSetModalHook(nullptr);
}

void SelectAll(CVeskDoc* doc, BYTE select) {
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) mesh->m_aVertices[i].Select = select;
  });
}

CDGVertexList& VertexList() { return *gpMainFrame->m_pDockEditView->m_pJointBind->m_pVertexList; }

void BM_Selection(benchmark::State& state) {
  const int positions = static_cast<int>(state.range(0));
  CVeskDoc* doc = Character(positions);
  if (doc == nullptr) {
    state.SkipWithError("the character was not imported");
    return;
  }
  CDGVertexList& list = VertexList();
  Wait bestSelect{1e30, 1e30}, bestAssign{1e30, 1e30}, bestDeselect{1e30, 1e30};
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
    Keep(bestAssign, Frozen([&] {
           list.SendMessage(WM_COMMAND, MAKEWPARAM(list.m_btAssign.GetDlgCtrlID(), BN_CLICKED),
                            reinterpret_cast<LPARAM>(list.m_btAssign.GetSafeHwnd()));
         }));
    heapAssign = std::max(heapAssign, HeapBytes() - heap0);
    peakAssign = std::max(peakAssign, StatusBytes("VmHWM") - rss0);
    state.counters["rows"] = list.m_List.GetItemCount();
    listBytes = static_cast<double>(VeskListViewMemory(list.m_List.GetSafeHwnd()));
    Keep(bestDeselect, Frozen([&] {
           list.SendMessage(WM_COMMAND, MAKEWPARAM(list.m_btSelCancel.GetDlgCtrlID(), BN_CLICKED),
                            reinterpret_cast<LPARAM>(list.m_btSelCancel.GetSafeHwnd()));
         }));
  }
  state.counters["vertices"] = bench_import::SizesOf(*doc->GetMeshContainer()).vertices;
  state.counters["select_ms"] = bestSelect.wall;
  state.counters["select_cpu_ms"] = bestSelect.cpu;
  state.counters["assign_ms"] = bestAssign.wall;
  state.counters["assign_cpu_ms"] = bestAssign.cpu;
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
BENCHMARK(BM_ListFill)->Arg(5000)->Arg(50000)->Arg(200000)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  bench_program::Close();
  for (int positions : bench_sizes::kSizes) {
    std::error_code ignored;
    const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                                : std::filesystem::temp_directory_path();
    std::filesystem::remove(dir / ("vesk_bench_selection_" + std::to_string(positions) + ".mqo"), ignored);
  }
  benchmark::Shutdown();
  return 0;
}
