// The export command on characters of 5,000, 50,000, 200,000 and 800,000
// positions (a quad per position, every corner its own vertex as the
// Metasequoia import makes them, so four vertex records a position, in
// meshes of 5,000 quads), 40 joints with two-joint weights and three
// motions of 300 frames with a key every 10 frames and one at an odd frame:
// the options answered with their defaults (sampling step 2), the export
// records built from the document, the plug-in loaded from the program's
// Export folder, the file written and the records released, as the user's
// command does it. BM_ExportRecordsOnly builds and releases the records
// alone; BM_ExportX writes the whole character as one .X file;
// BM_ExportQrlPerMesh writes one QRL file per mesh (a single QRL file
// cannot hold 200,000 vertices). The goal: each within 2 s at 200,000
// vertex records. Beside the time, the memory: the document's own (what
// building it added to the process's resident memory) and the most the
// export added to it at any moment (the peak of resident memory over the
// export, from the kernel's high-water mark, reset before each export);
// the goal for .X: no more than the document's own plus a bounded buffer.
// Filter by size with --benchmark_filter=/200000. Run with
// QT_QPA_PLATFORM=offscreen when no display is at hand.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchMemory.h"
#include "BenchQuadGrid.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "RunStateTrace.h"
#include "VeskApp.h"
#include "VeskDoc.h"
#include "winbase.h"
#include "windlg.h"

namespace {

constexpr int kQuadsPerMesh = 5000;
constexpr int kJoints = 40;
constexpr int kMotions = 3;
constexpr int kLength = 300;
constexpr float kColor[4] = {0.8f, 0.7f, 0.6f, 1.0f};

void BuildCharacter(CVeskDoc& doc, int iPositions) {
  CMEJointContainer& joints = *doc.GetJointContainer();
  for (int i = 1; i < kJoints; ++i) {
    joints.AddJoint((i - 1) / 3, i);
    joints.GetJoint(i)->OPOS = {0.1f * (i % 5), 0.2f * i, 0.0f};
  }
  for (int m = 0; m < kMotions; ++m) joints.AddMotion(m);
  ForEachElement(joints.GetJointList(), [&](CMEJoint* pJoint) {
    ForEachElement(pJoint->GetMotionFrames(), [&](CMEMotionFrame* pFrame) {
      for (int f = 0; f <= kLength; f += 10) {
        ME_KEYFRAME* pKey = pFrame->GetKeyFrameList().AddKeyFrame(f == 150 ? 151 : f);
        pKey->POS[0] = 0.0001f * f;
        pKey->QROT[1] = 0.001f * f;
        pKey->QROT[3] = 1.0f;
      }
    });
  });
  const int meshes = std::max(1, iPositions / kQuadsPerMesh);
  const int quadsPerMesh = std::min(iPositions, kQuadsPerMesh);
  for (int m = 0; m < meshes; ++m) {
    CMEMesh* pMesh = bench_grid::WithColorMaterial(
        bench_grid::QuadGridMesh(m, quadsPerMesh / 50, 50, m * 4.0f, 0.08f), kColor, true);
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      ME_VERTEX& v = pMesh->m_aVertices[i];
      v.JIT[0] = 1 + (i / 4) % (kJoints - 1);
      v.JIT[1] = 1 + (i / 4 + 1) % (kJoints - 1);
      v.WEI[0] = 0.75f;
      v.WEI[1] = 0.25f;
    }
    doc.GetMeshContainer()->AddMesh(pMesh);
  }
}

using bench_memory::ResetPeakMemory;
using bench_memory::StatusMegabytes;

// One document of the benchmark's size, in a program folder of its own,
// kept for the runs of that size.
struct Setting {
  int positions = 0;
  std::string folder;
  CRunStateTrace trace;
  CVeskDoc doc;
  int vertices = 0;
  double documentMb = 0.0;

  explicit Setting(int iPositions) : positions(iPositions) {
    char pattern[] = "/tmp/vesk_bench_export_XXXXXX";
    folder = mkdtemp(pattern);
    SetAppDir(folder.c_str());
    gpRunStateTrace = &trace;
    malloc_trim(0);
    const double before = StatusMegabytes("VmRSS");
    BuildCharacter(doc, positions);
    malloc_trim(0);
    documentMb = StatusMegabytes("VmRSS") - before;
    ForEachElement(doc.GetMeshContainer()->GetMeshList(),
                   [&](CMEMesh* pMesh) { vertices += pMesh->m_aVertices.GetSize(); });
  }
  ~Setting() { std::filesystem::remove_all(folder); }
};

Setting& SettingOf(int positions) {
  static std::unique_ptr<Setting> setting;
  if (!setting || setting->positions != positions) {
    setting.reset();
    setting = std::make_unique<Setting>(positions);
  }
  return *setting;
}

std::string PluginPath(const char* pszName) {
  char szPath[4096] = {};
  GetModuleFileNameA(nullptr, szPath, sizeof(szPath));
  return std::filesystem::path(szPath).parent_path().string() + "/Export/" + pszName;
}

// Processor time of the process (<chrono> does not build with the system's
// code page 932 literals): the figure holds on a machine busy with others.
double Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Answers the export options and the plug-in's own dialog with OK, ticking
// the QRL plug-in's one-file-per-mesh box first when asked.
void AnswerDialogs(bool bPerMesh) {
  VeskSetModalHook([bPerMesh](const VeskModalRequest& request) -> INT_PTR {
    if (request.kind != VESK_MODAL_DIALOG) return IDOK;
    if (bPerMesh && std::string(request.caption ? request.caption : "") == "QRLファイルオプション")
      SendMessageA(GetDlgItem(request.hwnd, 7000), BM_SETCHECK, BST_CHECKED, 0);
    return IDOK;
  });
}

void RunExport(benchmark::State& state, const char* pszPlugin, const char* pszTarget, bool bPerMesh) {
  Setting& setting = SettingOf(static_cast<int>(state.range(0)));
  AnswerDialogs(bPerMesh);
  const std::string plugin = PluginPath(pszPlugin);
  const std::string target = setting.folder + "/" + pszTarget;
  double total = 0.0, best = 1e9, peak = 0.0;
  for (auto _ : state) {
    ResetPeakMemory();
    const double resident = StatusMegabytes("VmRSS");
    const double start = Seconds();
    setting.doc.MenuExportTo(plugin.c_str(), target.c_str());
    const double spent = Seconds() - start;
    peak = std::max(peak, StatusMegabytes("VmHWM") - resident);
    total += spent;
    if (spent < best) best = spent;
    state.SetIterationTime(spent);
  }
  VeskSetModalHook(nullptr);
  // The files written are of no further use; the folder stays for the next.
  for (const auto& entry : std::filesystem::directory_iterator(setting.folder)) std::filesystem::remove_all(entry.path());
  state.counters["best_s"] = best;
  state.counters["mean_s"] = total / static_cast<double>(state.iterations());
  state.counters["vertices"] = setting.vertices;
  state.counters["document_mb"] = setting.documentMb;
  state.counters["export_peak_mb"] = peak;
}

// The records alone: a library that is not there is not called, so the
// command builds and releases the records and writes nothing.
void BM_ExportRecordsOnly(benchmark::State& state) { RunExport(state, "Missing.so", "character.none", false); }
void BM_ExportX(benchmark::State& state) { RunExport(state, "Exp_Tolvane.so", "character.x", false); }
void BM_ExportQrlPerMesh(benchmark::State& state) { RunExport(state, "QrlExport.so", "character.qrl", true); }

// The sizes in positions; each size's runs follow one another, so its
// document is built once.
void Sizes(benchmark::internal::Benchmark* pBenchmark) {
  pBenchmark->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  for (int positions : {5000, 50000, 200000, 800000}) pBenchmark->Arg(positions);
}

BENCHMARK(BM_ExportRecordsOnly)->Apply(Sizes);
BENCHMARK(BM_ExportX)->Apply(Sizes);
BENCHMARK(BM_ExportQrlPerMesh)->Apply(Sizes);

}  // namespace
