// The vertex list's commands on every vertex of a large character, in the
// running program, through the list's own rows and buttons as a user gives
// them: every vertex selected and told to every window (as the BIND band's
// release tells it; the list takes a row a vertex), the list's own refill
// alone, every row highlighted (a click on the first row, Shift+End), a
// click on a highlighted row's check box (every vertex locked), its Ctrl+Z,
// the same with every row but the first highlighted (a click on the second
// row, Shift+End),
// 割り当て on every vertex, its Ctrl+Z; beside them every window told of an
// edit that changed nothing (what each edit's notice costs the views and
// panes). Each is timed from the command to the
// last message it left behind (the window is frozen for that long; wall
// clock and the user-interface thread's processor time), and weighed: the
// resident peak during the command over what was resident before it (the
// transient, per vertex it changed), both readings with the views' drawing
// memory in place as the program keeps it, and what it left in the
// allocator (the undo record); beside them what the views' drawing keeps
// resident between redraws. Characters of 200,000 and 800,000 positions (four vertex
// records a position, a column of 20 joints, BIND chosen); filter by size
// with --benchmark_filter=/800000. Run with QT_QPA_PLATFORM=offscreen when
// no display is at hand.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchCommands.h"
#include "BenchImport.h"
#include "BenchMemory.h"
#include "BenchProgram.h"
#include "ComMode.h"
#include "DGVertexList.h"
#include "FileIds.h"
#include "MeshContainer.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "afxcmn.h"
#include "windlg.h"

namespace {

constexpr const char* kStem = "vesk_bench_vertex_list";

using bench_commands::CharacterOf;
using bench_commands::Click;
using bench_commands::CloseActive;
using bench_commands::Command;
using bench_commands::kJoints;
using bench_commands::Now;
using bench_commands::ThreadCpu;
using bench_commands::VertexList;


double HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

double LoadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// One command's wait and weight; the best (least) of the rounds is kept.
// The transient is the resident peak during the command over what stays
// resident after it (the heap's free memory given back first): what the
// command took and let go again. The views' threads keep what Mesa draws
// with in their allocator arenas from one redraw to the next, and the
// program never gives it back; a trim gives back every arena's free memory,
// that too. So before the command and after it the heap is trimmed and the
// views draw once: both readings are taken where a user's command starts,
// the drawing memory resident and nothing free beside it, and the next
// redraw does not weigh, as every command's transient, the drawing memory
// the trim took away.
struct Figures {
  double wall = 1e30, cpu = 1e30, transientMb = 1e30, keptMb = 1e30, drawingMb = 0;
};

// The four views drawn together on their threads, as every notice of an
// edit draws them, without telling the views or the panes of anything.
void DrawViews(CVeskDoc* doc) {
  const std::vector<CVeskView*> views = bench_commands::ViewsOf(doc);
  CVeskView::WorkTogether(views.data(), static_cast<int>(views.size()));
}

// The heap's free memory given back, then the views drawn: what is resident
// is what is in use and what the views keep for their next redraw. Returns
// the megabytes the redraw brought back.
double TrimAndDraw(CVeskDoc* doc) {
  malloc_trim(0);
  const double trimmed = bench_memory::StatusMegabytes("VmRSS");
  DrawViews(doc);
  return bench_memory::StatusMegabytes("VmRSS") - trimmed;
}

template <class F>
void Measure(Figures& best, CVeskDoc* doc, F command) {
  best.drawingMb = std::max(best.drawingMb, TrimAndDraw(doc));
  std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts again from here
  const double rss = bench_memory::StatusMegabytes("VmRSS"), heap = HeapBytes();
  const double start = Now(), cpu = ThreadCpu();
  command();
  VeskPumpMessages();
  best.wall = std::min(best.wall, Now() - start);
  best.cpu = std::min(best.cpu, ThreadCpu() - cpu);
  const double peak = bench_memory::StatusMegabytes("VmHWM");
  best.keptMb = std::min(best.keptMb, (HeapBytes() - heap) / (1024.0 * 1024.0));
  TrimAndDraw(doc);
  best.transientMb = std::min(best.transientMb, peak - std::max(rss, bench_memory::StatusMegabytes("VmRSS")));
}

void SelectAll(CVeskDoc* doc, BYTE select) {
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) mesh->m_aVertices[i].Select = select;
  });
}

// Vertices whose lock is set.
int CountLocked(CVeskDoc* doc) {
  int locked = 0;
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) locked += mesh->m_aVertices[i].Lock == 1;
  });
  return locked;
}

// A click at a row in sight: on its label, or on its check box.
void ClickRow(CListCtrl& list, int item, bool onBox) {
  CRect row;
  list.GetItemRect(item, &row, LVIR_BOUNDS);
  const int x = row.left + (onBox ? 6 : 60), y = row.CenterPoint().y;
  VeskSendMouseInput(list.GetSafeHwnd(), WM_LBUTTONDOWN, x, y, MK_LBUTTON, 0);
  VeskSendMouseInput(list.GetSafeHwnd(), WM_LBUTTONUP, x, y, 0, 0);
}

void ShiftEnd() {
  VeskSendKeyInput(VK_SHIFT, TRUE, nullptr);
  VeskSendKeyInput(VK_END, TRUE, nullptr);
  VeskSendKeyInput(VK_END, FALSE, nullptr);
  VeskSendKeyInput(VK_SHIFT, FALSE, nullptr);
}

void BM_VertexList(benchmark::State& state) {
  CVeskDoc* doc = CharacterOf(state, kStem);
  if (doc == nullptr) return;
  CDGVertexList& pane = VertexList();
  CCTLISTVertex& list = pane.m_List;
  std::map<std::string, Figures> best;
  int rows = 0, highlighted = 0, lockedByTick = 0, lockedAfterUndo = -1, lockedAllButOne = 0;
  int joint = 1;
  for (auto _ : state) {
    SelectAll(doc, 1);
    Measure(best["select_all"], doc, [&] { doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT); });
    rows = list.GetItemCount();
    Measure(best["list_refill"], doc, [&] { list.UpdateDocData(nullptr, UPDDOC_EDIT); });
    // What every edit's notice costs besides the command's own work: the
    // views and panes told of an edit that changed nothing.
    Measure(best["windows_told"], doc, [&] { doc->GetComMode()->UpdateDocDatas(&list, UPDDOC_EDIT); });
    Measure(best["highlight_rows"], doc, [&] {
      list.EnsureVisible(0, FALSE);
      ClickRow(list, 0, false);
      ShiftEnd();
    });
    highlighted = static_cast<int>(list.GetSelectedCount());
    // The second row in sight: the top one may be cut by the header.
    Measure(best["tick"], doc, [&] { ClickRow(list, list.GetTopIndex() + 1, true); });
    lockedByTick = CountLocked(doc);
    Measure(best["tick_undo"], doc, [&] { Command(ID_EDIT_UNDO); });
    lockedAfterUndo = CountLocked(doc);
    // Every row but the first highlighted: the tick takes the highlighted
    // rows' marks the pane kept from the list's notices.
    Measure(best["highlight_all_but_one"], doc, [&] {
      list.EnsureVisible(0, FALSE);
      ClickRow(list, 1, false);
      ShiftEnd();
    });
    Measure(best["tick_all_but_one"], doc, [&] { ClickRow(list, list.GetTopIndex() + 1, true); });
    lockedAllButOne = CountLocked(doc);
    Measure(best["tick_all_but_one_undo"], doc, [&] { Command(ID_EDIT_UNDO); });
    joint = joint % (kJoints - 1) + 1;
    doc->SetSelJointId(joint);
    Measure(best["assign"], doc, [&] { Click(pane, pane.m_btAssign); });
    Measure(best["assign_undo"], doc, [&] { Command(ID_EDIT_UNDO); });
    Click(pane, pane.m_btSelCancel);
    VeskPumpMessages();
  }
  const int vertices = bench_import::SizesOf(*doc->GetMeshContainer()).vertices;
  state.counters["vertices"] = vertices;
  state.counters["rows"] = rows;
  state.counters["highlighted"] = highlighted;
  state.counters["locked_by_tick"] = lockedByTick;
  state.counters["locked_after_undo"] = lockedAfterUndo;
  state.counters["locked_all_but_one"] = lockedAllButOne;
  double drawingMb = 0;
  for (const auto& [name, f] : best) {
    state.counters[name + "_ms"] = f.wall;
    state.counters[name + "_cpu_ms"] = f.cpu;
    state.counters[name + "_transient_b_per_vertex"] = f.transientMb * 1024.0 * 1024.0 / std::max(1, vertices);
    state.counters[name + "_kept_mb"] = f.keptMb;
    drawingMb = std::max(drawingMb, f.drawingMb);
  }
  // What the views' drawing keeps resident between redraws: the most the
  // redraw after a trim brought back.
  state.counters["views_drawing_mb"] = drawingMb;
  state.counters["load"] = LoadAverage();
  CloseActive();
}
BENCHMARK(BM_VertexList)->Arg(200000)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  bench_program::Close();
  bench_commands::RemoveCharacterFiles(kStem, {200000, 800000});
  benchmark::Shutdown();
  return 0;
}
