// How the document's file steps grow with the character: reading the
// Metasequoia file alone, the import (the document's LoadMesh, every object
// ticked, the options answered OK), saving the document as .vko, the .X
// export through the export command and its plug-in, and opening the saved
// .vko in a new document, on generated characters of 5,000, 50,000, 200,000
// and 800,000 positions in tubes of 10,000 (about four vertex records a
// position; --huge adds 3,200,000, which needs several gigabytes: run it
// once). Each step of each round runs in a process of its own, started from
// this one, as a user's first command in a new program does: the character
// is written by a process of its own first; then in each round the import
// (saving the .vko, the export and 割り当て follow it in its process), the
// reading alone, and the open. So no step takes memory another step gave
// back in its process, nor the pages its fixed costs (threads, the first
// dialog) touched. The first round is printed beside the best of --rounds
// (3). Each step
// gives its wall time, its processor time, and the most the process's
// resident memory rose over the step (the kernel's high-water mark, reset
// before the step) with the resident size it started from; the table ends
// with each step's growth exponent between neighbouring sizes (best wall and
// processor time against vertex records: 1 grows in proportion), and a
// memory column of the first round: for the
// import and the open, the bytes a vertex record the step's peak took beyond
// the mesh records themselves (the index and everything else reading keeps
// or passes through); for the export, its peak over the size of the export
// records the command hands the plug-in (each mesh's and the merged mesh's).
// Each step also gives the memory it touched for the first time, in MB: its
// minor faults, a fault that brought in a 2 MB page (the system's count of
// them) weighing 2 MB; the import and the open the bytes a record took from the
// growth between neighbouring sizes, where the process's fixed costs (the
// first dialog, its fonts, the worker threads) drop out. The machine's load is printed
// with the figures. In the first round of each size, 割り当て on every
// vertex and its undo are measured too (what the undo holds, and the
// resident size after Ctrl+Z against before). A last table sets the open
// against the import at each size, wall and processor time, the medians of
// the rounds beside the best, with the pages the open's first round touched
// fresh against the bytes of the records it made (whole, and from the size
// before, where what every first open touches drops out), the context switches
// of the two (a thread that sleeps in a wait, or a worker woken for little,
// counts one each: the parallel reading's overhead shows there), and the
// kernel's part of their processor time (fresh pages, reads, waits). Run with QT_QPA_PLATFORM=offscreen when no display is
// at hand; give --sizes=5000,50000 to pick sizes, --no-export to leave out
// the export and 割り当て (the reading steps alone, as a profile wants them),
// --import-only to run the import alone in each round (for a profile or a
// counter of the import by itself), --one=n to run every step of every
// round of that size in this one process, one after another (a profile of
// a whole size; its steps meet the memory the ones before gave back).
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchCommands.h"
#include "BenchImport.h"
#include "BenchMemory.h"
#include "DTUndo.h"
#include "JointContainer.h"
#include "ExportRecords.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "ProgramFolder.h"
#include "RunStateTrace.h"
#include "VeskDoc.h"
#include "winbase.h"
#include "windlg.h"

namespace {

const char* const kSteps[] = {"read_mqo", "import", "save_vko", "export_x", "open_vko"};
constexpr int kStepCount = 5;

struct Figure {
  double ms = 0.0;       // wall time
  double cpuMs = 0.0;    // processor time of the process (every thread)
  double peakMb = 0.0;   // most the resident size rose over the step
  double startMb = 0.0;  // resident size at the step's start
  double faults = 0.0;   // pages the step touched for the first time (minor faults)
  double switches = 0.0; // context switches of every thread (a wait that sleeps, a worker woken)
  double sysMs = 0.0;    // the kernel's part of cpuMs (fresh pages, waits, reads)
  double hugeFaults = 0.0;  // of the faults, those that brought in a 2 MB page (the system's count)
};

double WallMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

// Faults that brought in a whole 2 MB page, counted by the system for every
// process: each is one minor fault of the process, yet 512 pages of memory.
// Only memory advised for large pages takes them (the system's setting is
// "madvise" here), so on a machine otherwise idle the count is this
// process's: the large blocks of the records, the index and the open's
// chain.
double HugePageFaults() {
  std::ifstream vmstat("/proc/vmstat");
  std::string name;
  double value = 0.0;
  while (vmstat >> name >> value)
    if (name == "thp_fault_alloc") return value;
  return 0.0;
}

// The memory a step touched fresh, in MB: its small pages and its large ones.
double FreshMegabytes(const Figure& f) {
  return ((f.faults - f.hugeFaults) * 4096.0 + f.hugeFaults * 2097152.0) / 1048576.0;
}

double ContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
}

double SystemMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

using bench_memory::ResetPeakMemory;
using bench_memory::StatusMegabytes;

// Memory the heap keeps free is given back before a step, so that what is
// resident is what is in use, and the high-water mark starts from there.
template <class Work>
Figure Measure(Work&& work) {
  ResetPeakMemory();
  Figure f;
  f.startMb = StatusMegabytes("VmRSS");
  const double wall = WallMs(), cpu = CpuMs(), faults = MinorFaults(), switches = ContextSwitches();
  const double sys = SystemMs(), huge = HugePageFaults();
  work();
  f.hugeFaults = HugePageFaults() - huge;
  f.sysMs = SystemMs() - sys;
  f.switches = ContextSwitches() - switches;
  f.ms = WallMs() - wall;
  f.cpuMs = CpuMs() - cpu;
  f.faults = MinorFaults() - faults;
  f.peakMb = StatusMegabytes("VmHWM") - f.startMb;
  return f;
}

std::string PluginPath(const char* pszName) {
  char szPath[4096] = {};
  GetModuleFileNameA(nullptr, szPath, sizeof(szPath));
  return std::filesystem::path(szPath).parent_path().string() + "/Export/" + pszName;
}

std::string Folder() {
  return std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm")
                                                   : std::filesystem::temp_directory_path().string();
}

int VertexRecords(CVeskDoc& doc) {
  int n = 0;
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* p) { n += p->m_aVertices.GetSize(); });
  return n;
}

// Megabytes of the document's mesh records (vertices, faces, texture
// coordinates), and of the export records the command hands the plug-in for
// them: each mesh's and the merged mesh's vertices (two influences each),
// faces and texture coordinates.
struct RecordSizes {
  double documentMb = 0.0;
  double exportMb = 0.0;
};

RecordSizes RecordSizesOf(CVeskDoc& doc) {
  double vertices = 0, faces = 0, uvs = 0;
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* p) {
    vertices += p->m_aVertices.GetSize();
    faces += p->m_aFaces.GetSize();
    uvs += p->m_aTexUVs.GetSize();
  });
  RecordSizes sizes;
  sizes.documentMb = (vertices * sizeof(ME_VERTEX) + faces * sizeof(ME_FACE) + uvs * sizeof(ME_TEXUV)) / 1048576.0;
  const double exportVertex = sizeof(EXPORT_VERTEX) + 2 * (sizeof(int) + sizeof(float));
  sizes.exportMb = 2.0 * (vertices * exportVertex + faces * sizeof(EXPORT_FACE) + vertices * 2 * sizeof(float)) / 1048576.0;
  return sizes;
}

// 割り当て as the vertex list runs it, on every vertex, to a joint of its
// own, then Ctrl+Z: the resident size before, what the undo holds after the
// command (resident growth), the command's peak, and the resident size after
// the undo. Printed as "assign <size> <before MB> <held MB> <peak MB> <after
// undo MB>".
void AssignAndUndo(CVeskDoc& doc, int iPositions) {
  doc.GetJointContainer()->AddJoint(0, 1);
  doc.DoUpdateJoint(-1);
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* p) {
    for (int i = 0; i < p->m_aVertices.GetSize(); ++i) p->m_aVertices[i].Select = 1;
  });
  malloc_trim(0);
  const double before = StatusMegabytes("VmRSS");
  const Figure command = Measure([&] {
    doc.StockMeshVertex(0);
    ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* p) {
      for (int i = 0; i < p->m_aVertices.GetSize(); ++i) {
        ME_VERTEX& v = p->m_aVertices[i];
        if (v.Select && v.Lock != 1) v.JIT[0] = 1;
      }
    });
    doc.DoUpdateJoint(1);
    // The program before its undo kept only the changed records had no call
    // for it; the benchmark builds against both.
    auto keepChanged = [&](auto* undo) {
      if constexpr (requires { undo->KeepChangedVertices(&doc); }) undo->KeepChangedVertices(&doc);
    };
    keepChanged(doc.GetDTUndo());
  });
  malloc_trim(0);
  const double held = StatusMegabytes("VmRSS") - before;
  doc.OnEditUndo();
  malloc_trim(0);
  std::printf("assign %d %.1f %.1f %.1f %.1f\n", iPositions, before, held, command.peakMb + command.startMb - before,
              StatusMegabytes("VmRSS"));
}

// The files of one size, named from a stem the parent gives every process
// of the size: the character, and the document its import saves for the
// open.
struct SizeFiles {
  std::string mqo, vko, xfile;
};

SizeFiles FilesOf(const std::string& stem) { return {stem + ".mqo", stem + ".vko", stem + ".x"}; }

// Writes the character of iPositions positions as the size's .mqo, in a
// process of its own: the memory its text takes is not left to the steps.
int PrepareSize(int iPositions, const std::string& stem) {
  const std::string text =
      bench_character::MqoText(bench_character::MakeCharacter(iPositions, std::max(1, iPositions / 10000)));
  std::ofstream out(FilesOf(stem).mqo, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}

void PrintStep(int iPositions, int records, const char* name, int round, const Figure& f, const RecordSizes& sizes) {
  std::printf("step %d %d %s %d %.1f %.1f %.1f %.1f %.1f %.1f %.0f %.0f %.1f %.0f\n", iPositions, records, name, round,
              f.ms, f.cpuMs, f.peakMb, f.startMb, sizes.documentMb, sizes.exportMb, f.faults, f.switches, f.sysMs,
              f.hugeFaults);
  std::fflush(stdout);
}

// The import of round `round` in this process, then (unless bImportOnly)
// saving the document as the size's .vko for the open, and with bExport the
// export and, in the first round, 割り当て and its undo.
int RunImportSteps(int iPositions, int round, const SizeFiles& files, bool bExport, bool bImportOnly) {
  CVeskDoc imported;
  int iStatus = 0;
  const double importStart = WallMs();
  const Figure import = Measure([&] {
    if (imported.LoadMesh(files.mqo.c_str()) != 1) iStatus = 1;
  });
  // The import's span on the monotonic clock, in seconds, for a profile
  // taken on that clock (perf record -k CLOCK_MONOTONIC, perf report
  // --time) to keep to the import.
  if (bImportOnly) std::fprintf(stderr, "import window %.6f,%.6f\n", importStart / 1e3, WallMs() / 1e3);
  const int records = VertexRecords(imported);
  const RecordSizes sizes = RecordSizesOf(imported);
  PrintStep(iPositions, records, "import", round, import, sizes);
  if (bImportOnly || iStatus != 0) return iStatus;
  const Figure save = Measure([&] {
    if (!imported.OnSaveDocument(files.vko.c_str())) iStatus = 2;
  });
  PrintStep(iPositions, records, "save_vko", round, save, sizes);
  if (!bExport || iStatus != 0) return iStatus;
  const std::string plugin = PluginPath("Exp_Tolvane.so");
  const Figure exported = Measure([&] { imported.MenuExportTo(plugin.c_str(), files.xfile.c_str()); });
  if (!std::filesystem::exists(files.xfile)) return 3;
  std::filesystem::remove(files.xfile);
  PrintStep(iPositions, records, "export_x", round, exported, sizes);
  if (round == 1) AssignAndUndo(imported, iPositions);
  return 0;
}

int RunReadStep(int iPositions, int round, const SizeFiles& files) {
  const Figure read = Measure([&] { bench_import::ReadAsTheImportDoes(files.mqo); });
  // Its records are the import's: the parent takes them from there.
  PrintStep(iPositions, 0, "read_mqo", round, read, RecordSizes{});
  return 0;
}

int RunOpenStep(int iPositions, int round, const SizeFiles& files) {
  CVeskDoc opened;
  int iStatus = 0;
  const Figure open = Measure([&] {
    if (!opened.OnOpenDocument(files.vko.c_str())) iStatus = 4;
  });
  PrintStep(iPositions, VertexRecords(opened), "open_vko", round, open, RecordSizesOf(opened));
  return iStatus;
}

// One step of one round in this process ("prepare" writes the size's
// character), printing "step <size> <records> <name> <round> <ms> <cpu ms>
// <peak MB> <start MB> ..." lines for the parent to gather.
int RunStepProcess(const std::string& step, int iPositions, int round, const std::string& stem, bool bExport,
                   bool bImportOnly) {
  if (step == "prepare") return PrepareSize(iPositions, stem);
  char pattern[] = "/tmp/vesk_bench_scale_XXXXXX";
  const std::string appDir = mkdtemp(pattern);
  SetAppDir(appDir.c_str());
  CRunStateTrace trace;
  gpRunStateTrace = &trace;
  VeskSetModalHook([](const VeskModalRequest& request) -> INT_PTR {
    bench_commands::TickEveryObject(request);
    return IDOK;
  });
  const SizeFiles files = FilesOf(stem);
  int iStatus = 2;
  if (step == "import") iStatus = RunImportSteps(iPositions, round, files, bExport, bImportOnly);
  else if (step == "read") iStatus = RunReadStep(iPositions, round, files);
  else if (step == "open") iStatus = RunOpenStep(iPositions, round, files);
  VeskSetModalHook(nullptr);
  gpRunStateTrace = nullptr;
  std::filesystem::remove_all(appDir);
  if (iStatus != 0) std::fprintf(stderr, "size %d: step %s failed (%d)\n", iPositions, step.c_str(), iStatus);
  return iStatus;
}

// Every step of every round of one size in this one process, one after
// another (--one=n without --step: for a profile or a counter of a whole
// size; the steps then meet what the ones before gave back).
int RunSizeInOneProcess(int iPositions, int iRounds, bool bExport, bool bImportOnly) {
  const std::string stem = Folder() + "/vesk_bench_scale_" + std::to_string(iPositions) + "_" + std::to_string(getpid());
  int iStatus = RunStepProcess("prepare", iPositions, 0, stem, bExport, bImportOnly);
  for (int round = 1; round <= iRounds && iStatus == 0; ++round) {
    if (!bImportOnly) iStatus = RunStepProcess("read", iPositions, round, stem, bExport, bImportOnly);
    if (iStatus == 0) iStatus = RunStepProcess("import", iPositions, round, stem, bExport, bImportOnly);
    if (iStatus == 0 && !bImportOnly) iStatus = RunStepProcess("open", iPositions, round, stem, bExport, bImportOnly);
  }
  const SizeFiles files = FilesOf(stem);
  std::filesystem::remove(files.mqo);
  std::filesystem::remove(files.vko);
  return iStatus;
}

struct Row {
  int records = 0;
  double documentMb = 0.0, exportMb = 0.0;
  Figure first, best;
  bool seen = false;
  std::vector<Figure> rounds;
};

// The median of one figure over the rounds (the mean of the middle two for
// an even number).
double Median(const std::vector<Figure>& rounds, double Figure::*value) {
  std::vector<double> v;
  for (const Figure& f : rounds) v.push_back(f.*value);
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// One line of a step's process: a step's figures go to their row (the
// first round's, the best, every round's), an "assign" line to assigns.
void GatherLine(const char* line, std::map<std::string, std::map<int, Row>>& rows, std::vector<std::string>& assigns) {
  if (std::strncmp(line, "assign ", 7) == 0) assigns.push_back(line + 7);
  int positions = 0, records = 0, round = 0;
  char name[64] = {};
  Figure f;
  double documentMb = 0.0, exportMb = 0.0;
  if (std::sscanf(line, "step %d %d %63s %d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &positions, &records, name, &round,
                  &f.ms, &f.cpuMs, &f.peakMb, &f.startMb, &documentMb, &exportMb, &f.faults, &f.switches, &f.sysMs,
                  &f.hugeFaults) != 14)
    return;
  Row& row = rows[name][positions];
  row.records = records;
  row.documentMb = documentMb;
  row.exportMb = exportMb;
  if (round == 1) row.first = f;
  if (!row.seen || f.ms < row.best.ms) row.best = f;
  row.seen = true;
  row.rounds.push_back(f);
}

double LoadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {5000, 50000, 200000, 800000};
  int iRounds = 3, iOne = 0, iRound = 1;
  std::string step, stem;
  bool bExport = true, bImportOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--huge") sizes.push_back(3200000);
    else if (arg == "--no-export") bExport = false;
    else if (arg == "--import-only") bImportOnly = true;
    else if (arg.rfind("--rounds=", 0) == 0) iRounds = std::max(1, std::atoi(arg.c_str() + 9));
    else if (arg.rfind("--one=", 0) == 0) iOne = std::atoi(arg.c_str() + 6);
    else if (arg.rfind("--step=", 0) == 0) step = arg.substr(7);
    else if (arg.rfind("--round=", 0) == 0) iRound = std::atoi(arg.c_str() + 8);
    else if (arg.rfind("--stem=", 0) == 0) stem = arg.substr(7);
    else if (arg.rfind("--sizes=", 0) == 0) {
      sizes.clear();
      for (const char* p = arg.c_str() + 8; *p;) {
        sizes.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
      }
    } else {
      std::fprintf(stderr, "usage: %s [--sizes=a,b,...] [--huge] [--rounds=n] [--no-export] [--import-only]\n", argv[0]);
      return 2;
    }
  }
  if (iOne > 0) {
    return step.empty() ? RunSizeInOneProcess(iOne, iRounds, bExport, bImportOnly)
                        : RunStepProcess(step, iOne, iRound, stem, bExport, bImportOnly);
  }

  // name -> size -> row
  std::map<std::string, std::map<int, Row>> rows;
  std::vector<std::string> assigns;
  // Runs one step of a size in a process of its own and gathers its lines.
  auto runStep = [&](const std::string& step, int size, int round, const std::string& stem) {
    const std::string command = std::string(argv[0]) + " --one=" + std::to_string(size) + " --step=" + step +
                                " --round=" + std::to_string(round) + " --stem=" + stem +
                                (bExport ? "" : " --no-export") + (bImportOnly ? " --import-only" : "");
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return false;
    char line[512];
    while (std::fgets(line, sizeof(line), child)) GatherLine(line, rows, assigns);
    return pclose(child) == 0;
  };
  const double loadBefore = LoadAverage();
  for (int size : sizes) {
    const std::string stem = Folder() + "/vesk_bench_scale_" + std::to_string(size) + "_" + std::to_string(getpid());
    bool bDone = runStep("prepare", size, 0, stem);
    for (int round = 1; round <= iRounds && bDone; ++round) {
      bDone = runStep("import", size, round, stem);
      if (bDone && !bImportOnly) bDone = runStep("read", size, round, stem) && runStep("open", size, round, stem);
    }
    if (!bDone) std::fprintf(stderr, "the run of %d positions failed\n", size);
    const SizeFiles files = FilesOf(stem);
    std::filesystem::remove(files.mqo);
    std::filesystem::remove(files.vko);
    // Reading the file makes the import's records.
    auto import = rows["import"].find(size);
    auto read = rows["read_mqo"].find(size);
    if (import != rows["import"].end() && read != rows["read_mqo"].end()) read->second.records = import->second.records;
  }
  std::printf("load %.2f before, %.2f after (one-minute average); best of %d rounds, each step in a fresh process\n",
              loadBefore, LoadAverage(), iRounds);
  std::printf("%-9s %9s %9s | %9s %9s %8s %9s | %9s %9s %8s %8s | %8s | %s\n", "step", "positions", "records",
              "first ms", "cpu ms", "peak MB", "fault MB", "best ms", "cpu ms", "peak MB", "from MB", "memory",
              "exponent (wall, cpu)");
  std::printf("memory (first round): import and open, bytes a vertex record the peak took beyond the mesh records;\n"
              "export, the peak over the export records handed to the plug-in (their MB); fault MB: the pages the\n"
              "first round touched for the first time (small pages and 2 MB ones), in MB; \"B a record more\": the same memory\n"
              "measured by the growth from the size before (the process's fixed costs drop out)\n");
  for (const char* name : kSteps) {
    const std::map<int, Row>& bySize = rows[name];
    const Row* previous = nullptr;
    for (int size : sizes) {
      auto found = bySize.find(size);
      if (found == bySize.end()) continue;
      const Row& r = found->second;
      std::printf("%-9s %9d %9d | %9.1f %9.1f %8.1f %9.1f | %9.1f %9.1f %8.1f %8.1f |", name, size, r.records,
                  r.first.ms, r.first.cpuMs, r.first.peakMb, FreshMegabytes(r.first), r.best.ms,
                  r.best.cpuMs, r.best.peakMb, r.best.startMb);
      const std::string step = name;
      if ((step == "import" || step == "open_vko") && r.records > 0)
        std::printf(" %6.1f B |", (r.first.peakMb - r.documentMb) * 1048576.0 / r.records);
      else if (step == "export_x" && r.exportMb > 0.0)
        std::printf(" %4.2f/%.0f |", r.first.peakMb / r.exportMb, r.exportMb);
      else
        std::printf(" %8s |", "");
      if (previous != nullptr && previous->records > 0 && previous->best.ms > 0.0 && r.records != previous->records)
      {
        std::printf(" %.2f, %.2f", std::log(r.best.ms / previous->best.ms) / std::log(static_cast<double>(r.records) / previous->records),
                    std::log(r.best.cpuMs / previous->best.cpuMs) / std::log(static_cast<double>(r.records) / previous->records));
        // What each record added to the peak beyond its own mesh records,
        // from the growth between the two sizes: the part of the memory
        // column that is the process's fixed cost (the first dialog, fonts,
        // worker threads) drops out.
        if (step == "import" || step == "open_vko")
          std::printf("; %.1f B a record more", ((r.first.peakMb - r.documentMb) - (previous->first.peakMb - previous->documentMb)) *
                                                     1048576.0 / (r.records - previous->records));
      }
      std::printf("\n");
      previous = &r;
    }
  }
  // The open against the import of the same character, each over its own
  // rounds; the open's fresh pages (first round) against the bytes of the
  // records it makes, whole and from the size before (where what every
  // first open of a process touches, whatever the character, drops out).
  std::printf("\nopen against import: wall and processor time, median and best of the rounds; fresh pages of the\n"
              "open's first round against its records' bytes, and the same from the size before; context switches\n"
              "of every thread, median of the rounds, open / import; the kernel's processor time (fresh pages,\n"
              "waits), median of the rounds, open / import in ms\n%9s %9s %9s %9s %9s %13s %6s %13s %15s\n",
              "positions", "wall med", "wall best", "cpu med", "cpu best", "pages/records", "growth", "switches",
              "kernel ms");
  const Row* previousOpen = nullptr;
  for (int size : sizes) {
    auto open = rows["open_vko"].find(size);
    auto import = rows["import"].find(size);
    if (open == rows["open_vko"].end() || import == rows["import"].end()) continue;
    const Row& o = open->second;
    const Row& i = import->second;
    // "-" at the first size, which has none before it.
    char growth[16] = "-";
    if (previousOpen != nullptr && o.documentMb > previousOpen->documentMb)
      std::snprintf(growth, sizeof(growth), "%.2f",
                    (FreshMegabytes(o.first) - FreshMegabytes(previousOpen->first)) /
                        (o.documentMb - previousOpen->documentMb));
    std::printf("%9d %9.2f %9.2f %9.2f %9.2f %13.2f %6s %6.0f / %-6.0f %7.1f / %-7.1f\n", size,
                Median(o.rounds, &Figure::ms) / Median(i.rounds, &Figure::ms), o.best.ms / i.best.ms,
                Median(o.rounds, &Figure::cpuMs) / Median(i.rounds, &Figure::cpuMs), o.best.cpuMs / i.best.cpuMs,
                o.documentMb > 0.0 ? FreshMegabytes(o.first) / o.documentMb : 0.0, growth,
                Median(o.rounds, &Figure::switches), Median(i.rounds, &Figure::switches), Median(o.rounds, &Figure::sysMs),
                Median(i.rounds, &Figure::sysMs));
    previousOpen = &o;
  }
  std::printf("\nassigning every vertex a joint, then undo (first round):\n%9s %10s %10s %10s %14s\n", "positions",
              "before MB", "held MB", "peak MB", "after undo MB");
  for (const std::string& line : assigns) {
    int positions = 0;
    double before = 0, held = 0, peak = 0, after = 0;
    if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf", &positions, &before, &held, &peak, &after) == 5)
      std::printf("%9d %10.1f %10.1f %10.1f %14.1f\n", positions, before, held, peak, after);
  }
  return 0;
}
