// The Metasequoia import as the user runs it, on generated files of 5,000,
// 50,000, 200,000 and 800,000 positions in tubes of 10,000 (about four
// vertex records a position once every face corner is a vertex of its own:
// 200,000 records at 50,000 positions; filter by size with
// --benchmark_filter=/200000), in the running program: the mesh page's add button
// clicked in a new document, the file dialog answered with the file, every
// object ticked in the object list, the import options answered OK, the
// progress window shown, until the program is idle again with the four edit
// views drawn and shown. Timed against the document's own LoadMesh on the
// same file in a document of no window, the two taking turns in the same run
// (goal: from the options' OK at most twice LoadMesh). The first round of a
// size is also given apart: in a fresh process it is the user's first
// import, which meets fresh memory and the first drawing of lit faces.
// BM_RedrawAfterImport then draws the four views of an imported document
// and of the same document saved as .vko and opened again, round by round,
// so that both see the same load (goal: the same time a view).
// Run with QT_QPA_PLATFORM=offscreen when no display is at hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchCommands.h"
#include "BenchImport.h"
#include "BenchProgram.h"
#include "ComMode.h"
#include "CTDockViewModeTab.h"
#include "DockListView.h"
#include "FileIds.h"
#include "MainFrame.h"
#include "MeshContainer.h"
#include "VeskApp.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "afxcmn.h"
#include "afxdlgs.h"
#include "windlg.h"

namespace {

// The file of the benchmark's size (positions in parts of 10,000), written
// once per process and removed at its end; the one the file dialog answers
// with.
std::map<int, std::string> gWritten;
std::string gImportFile;
int gPositions = 0;
int gParts = 0;

void ChooseSize(int positions) {
  gPositions = positions;
  gParts = std::max(1, positions / 10000);
  std::string& path = gWritten[positions];
  if (path.empty())
    path = bench_character::WriteBenchFile("vesk_bench_app_import_" + std::to_string(positions) + ".mqo",
                                           bench_character::MqoText(bench_character::MakeCharacter(positions, gParts)));
  gImportFile = path;
}

const std::string& ImportFile() { return gImportFile; }

using bench_commands::Now;
using bench_commands::ViewsOf;

int AnswerWithImportFile(OPENFILENAMEA* ofn, BOOL /*open*/, void* /*context*/) {
  std::snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", ImportFile().c_str());
  return IDOK;
}

// The object list: every object ticked, then OK; the import options: OK as
// they stand (scale 0.02); a message box: OK. The moment of the last OK is
// kept.
double gLastOk = 0.0;
INT_PTR AnswerAsTheUser(const VeskModalRequest& request) {
  bench_commands::TickEveryObject(request);
  gLastOk = Now();
  return IDOK;
}

// The program started on a new document; closed as the user closes it,
// every question about saving answered no.
struct Program {
  Program() { bench_program::Start(); }
  ~Program() {
    bench_program::Close();
    VeskSetFileDialogAnswer(nullptr, nullptr);
  }
  bool Started() const { return Active() != nullptr; }
  CVeskDoc* Active() const { return bench_program::ActiveDocument(); }

  void Command(UINT id) {
    gpMainFrame->SendMessage(WM_COMMAND, id);
    VeskPumpMessages();
  }

  // A new document, as File > New makes it.
  CVeskDoc* NewDocument() {
    Command(ID_FILE_NEW);
    return Active();
  }

  void CloseActive() {
    VeskSetModalHook([](const VeskModalRequest&) -> INT_PTR { return IDNO; });
    Command(ID_FILE_CLOSE);
    VeskSetModalHook(nullptr);
  }

  struct ImportTimes {
    double fromClick = 0.0;    // the add button to the program idle
    double fromOk = 0.0;       // the options' OK to the program idle
    double toOk = 0.0;         // the add button to the options' OK (the dialogs)
    double okToDrawn = 0.0;    // the options' OK to four drawn views
    double afterReturn = 0.0;  // messages after the command returned
    long faults = 0;           // page faults from the add button to the program idle
    int frames = 0;            // frames the four views drew meanwhile
  };

  // The mesh page's add button, the dialogs answered as the user answers
  // them; done when the program is idle again: every view has drawn since
  // and its picture is in its window, the window system has taken what was
  // sent to it (and what it sent back, exposures, has been handled), and the
  // idle processing the program's message loop runs once its queue is dry
  // has run.
  ImportTimes ImportThroughTheMeshPage(CVeskDoc* doc) {
    CCTDockViewModeTab& tab = gpMainFrame->m_pDockListView->m_Tab;
    tab.SetCurSel(CCTDockViewModeTab::TAB_MESH);
    tab.OnSelchange();
    VeskPumpMessages();
    GdiFlush();
    VeskPumpMessages();
    const std::vector<CVeskView*> views = ViewsOf(doc);
    std::vector<int> before;
    for (CVeskView* view : views) before.push_back(view->m_iFrameCount);
    VeskSetFileDialogAnswer(&AnswerWithImportFile, nullptr);
    VeskSetModalHook(&AnswerAsTheUser);
    ImportTimes times;
    const long faultsBefore = bench_import::PageFaults();
    const double start = Now();
    tab.SendMessage(WM_COMMAND, MAKEWPARAM(CCTDockViewModeTab::IDC_BT_MESH_ADD, BN_CLICKED),
                    reinterpret_cast<LPARAM>(tab.m_btMeshAdd.GetSafeHwnd()));
    const double returned = Now();
    for (;;) {
      VeskPumpMessages();
      bool drawn = true;
      for (size_t i = 0; i < views.size(); ++i) drawn = drawn && views[i]->m_iFrameCount > before[i];
      if (drawn) break;
    }
    const double drawn = Now();
    GdiFlush();
    VeskPumpMessages();
    theApp.OnIdle(0);
    const double end = Now();
    times.faults = bench_import::PageFaults() - faultsBefore;
    times.fromClick = end - start;
    times.fromOk = end - gLastOk;
    times.toOk = gLastOk - start;
    times.okToDrawn = drawn - gLastOk;
    times.afterReturn = end - returned;
    for (size_t i = 0; i < views.size(); ++i) times.frames += views[i]->m_iFrameCount - before[i];
    VeskSetModalHook(nullptr);
    VeskSetFileDialogAnswer(nullptr, nullptr);
    return times;
  }
};

Program& TheProgram() {
  static Program* program = new Program;
  return *program;
}

void ReportSizes(benchmark::State& state, CVeskDoc* doc) {
  const bench_import::Sizes sizes = bench_import::SizesOf(*doc->GetMeshContainer());
  state.counters["vertices"] = sizes.vertices;
  state.counters["faces"] = sizes.faces;
  state.counters["meshes"] = sizes.meshes;
  static std::map<int, bool> printed;
  if (!printed[gPositions]) {
    printed[gPositions] = true;
    std::printf("import: %d positions in %s (%.1f MB) imported as %d vertex records, %d faces, %d meshes\n",
                gPositions, ImportFile().c_str(), std::filesystem::file_size(ImportFile()) / 1e6, sizes.vertices,
                sizes.faces, sizes.meshes);
  }
}

// LoadMesh in a document of no window and the import through the mesh page
// in a new document of the program (closed again), taking turns at going
// first: a heap that has just given back one character's memory serves the
// next one in a different order, and neither side is to get the better turn
// every round. The best of each over the rounds, their ratio, the page
// faults of the best rounds, and the machine's load (one-minute average) as
// the run began and ended.
void BM_ImportAgainstLoadMesh(benchmark::State& state) {
  Program& program = TheProgram();
  if (!program.Started()) {
    state.SkipWithError("the program did not start");
    return;
  }
  ChooseSize(static_cast<int>(state.range(0)));
  const double loadBefore = bench_import::LoadAverage();
  double bestLoad = 1e30, bestClick = 1e30, bestOk = 1e30, bestToOk = 1e30, bestDrawn = 1e30, bestAfter = 1e30;
  long loadFaults = 0, importFaults = 0;
  double firstLoad = 0.0, firstOk = 0.0;
  int frames = 0, round = 0;
  auto loadMesh = [&] {
    CVeskDoc doc;
    VeskSetModalHook(&AnswerAsTheUser);
    const long faults = bench_import::PageFaults();
    const double ms = MillisecondsOf([&] {
      if (doc.LoadMesh(ImportFile().c_str()) != 1) state.SkipWithError("LoadMesh failed");
    });
    if (ms < bestLoad) bestLoad = ms, loadFaults = bench_import::PageFaults() - faults;
    if (round == 1) firstLoad = ms;
    VeskSetModalHook(nullptr);
  };
  auto import = [&] {
    CVeskDoc* doc = program.NewDocument();
    const Program::ImportTimes times = program.ImportThroughTheMeshPage(doc);
    if (doc->GetMeshContainer()->GetMeshList().GetSize() != gParts) state.SkipWithError("the import did not add every part");
    if (times.fromOk < bestOk) bestOk = times.fromOk, importFaults = times.faults;
    if (round == 1) firstOk = times.fromOk;
    bestClick = std::min(bestClick, times.fromClick);
    bestToOk = std::min(bestToOk, times.toOk);
    bestDrawn = std::min(bestDrawn, times.okToDrawn);
    bestAfter = std::min(bestAfter, times.afterReturn);
    frames = times.frames;
    ReportSizes(state, doc);
    program.CloseActive();
  };
  for (auto _ : state) {
    if (round++ % 2 == 0) {
      loadMesh();
      import();
    } else {
      import();
      loadMesh();
    }
  }
  state.counters["loadmesh_ms"] = bestLoad;
  state.counters["gui_from_click_ms"] = bestClick;
  state.counters["gui_from_ok_ms"] = bestOk;
  state.counters["gui_ok_to_drawn_ms"] = bestDrawn;
  state.counters["gui_to_ok_ms"] = bestToOk;
  state.counters["gui_messages_ms"] = bestAfter;
  state.counters["gui_over_loadmesh"] = bestClick / bestLoad;
  state.counters["from_ok_over_loadmesh"] = bestOk / bestLoad;
  state.counters["first_loadmesh_ms"] = firstLoad;
  state.counters["first_from_ok_ms"] = firstOk;
  state.counters["loadmesh_faults"] = static_cast<double>(loadFaults);
  state.counters["gui_faults"] = static_cast<double>(importFaults);
  state.counters["view_frames"] = frames;
  state.counters["load_before"] = loadBefore;
  state.counters["load_after"] = bench_import::LoadAverage();
}
void Sizes(benchmark::internal::Benchmark* pBenchmark) {
  for (int positions : {5000, 50000, 200000, 800000}) pBenchmark->Arg(positions);
}

BENCHMARK(BM_ImportAgainstLoadMesh)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(6);

// Where the import's time goes: the mesh page's add command taken apart
// into its steps, each timed on its own in a new document (the file dialog
// is left out): the document's LoadMesh in the program (the dialogs, the
// progress window, reading and building the meshes), the mesh page's
// refresh, the change notification (the four views drawn, the panes
// refreshed), the messages that follow; and, for comparison, one more
// redraw of the four views alone. Best of each.
void BM_ImportSteps(benchmark::State& state) {
  Program& program = TheProgram();
  if (!program.Started()) {
    state.SkipWithError("the program did not start");
    return;
  }
  ChooseSize(static_cast<int>(state.range(0)));
  double load = 1e30, page = 1e30, notify = 1e30, pump = 1e30, views = 1e30;
  for (auto _ : state) {
    CVeskDoc* doc = program.NewDocument();
    CCTDockViewModeTab& tab = gpMainFrame->m_pDockListView->m_Tab;
    tab.SetCurSel(CCTDockViewModeTab::TAB_MESH);
    tab.OnSelchange();
    VeskPumpMessages();
    VeskSetModalHook(&AnswerAsTheUser);
    load = std::min(load, MillisecondsOf([&] { doc->LoadMesh(ImportFile().c_str()); }));
    VeskSetModalHook(nullptr);
    page = std::min(page, MillisecondsOf([&] { tab.UpdateDocData(nullptr, 3); }));
    notify = std::min(notify, MillisecondsOf([&] { doc->GetComMode()->UpdateDocDatas(&tab, 3); }));
    pump = std::min(pump, MillisecondsOf([&] { VeskPumpMessages(); }));
    views = std::min(views, MillisecondsOf([&] {
                       for (CVeskView* view : ViewsOf(doc)) view->UpdateDocData(nullptr, 1);
                     }));
    ReportSizes(state, doc);
    program.CloseActive();
  }
  state.counters["loadmesh_in_program_ms"] = load;
  state.counters["mesh_page_ms"] = page;
  state.counters["notification_ms"] = notify;
  state.counters["messages_ms"] = pump;
  state.counters["four_views_ms"] = views;
}
BENCHMARK(BM_ImportSteps)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(5);

// One redraw of each view (its picture worked out and copied to its window,
// as a change notification draws it), over the four views; best and middle
// per view, the imported document and the opened one in turn.
void BM_RedrawAfterImport(benchmark::State& state) {
  Program& program = TheProgram();
  if (!program.Started()) {
    state.SkipWithError("the program did not start");
    return;
  }
  ChooseSize(static_cast<int>(state.range(0)));
  CVeskDoc* imported = program.NewDocument();
  program.ImportThroughTheMeshPage(imported);
  const std::string saved =
      (std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
      "/vesk_bench_app_import.vko";
  if (!imported->OnSaveDocument(saved.c_str())) {
    state.SkipWithError("the document was not saved");
    return;
  }
  auto* opened = static_cast<CVeskDoc*>(theApp.OpenDocumentFile(saved.c_str()));
  VeskPumpMessages();
  if (opened == nullptr || opened == imported) {
    state.SkipWithError("the saved document did not open");
    return;
  }
  ReportSizes(state, opened);
  const std::vector<CVeskView*> importedViews = ViewsOf(imported), openedViews = ViewsOf(opened);
  auto redraw = [](const std::vector<CVeskView*>& views) {
    return MillisecondsOf([&] {
             for (CVeskView* view : views) view->UpdateDocData(nullptr, 1);
           }) /
           static_cast<double>(views.size());
  };
  std::vector<double> afterImport, afterOpen;
  for (auto _ : state) {
    afterImport.push_back(redraw(importedViews));
    afterOpen.push_back(redraw(openedViews));
  }
  auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
  auto middle = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["imported_view_ms"] = best(afterImport);
  state.counters["opened_view_ms"] = best(afterOpen);
  state.counters["imported_view_mid_ms"] = middle(afterImport);
  state.counters["opened_view_mid_ms"] = middle(afterOpen);
  state.counters["imported_over_opened"] = best(afterImport) / best(afterOpen);
  std::filesystem::remove(saved);
  // Both documents closed: the next size starts from the program's one.
  program.CloseActive();
  program.CloseActive();
}
BENCHMARK(BM_RedrawAfterImport)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace

// The program is closed before the process ends, while Qt is still there.

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  delete &TheProgram();
  for (const auto& [positions, path] : gWritten) std::filesystem::remove(path);
  benchmark::Shutdown();
  return 0;
}
