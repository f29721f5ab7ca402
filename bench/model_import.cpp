// The model's share of a Metasequoia import on characters of 5,000, 50,000,
// 200,000 and 800,000 positions (parts of 10,000 positions; four face
// corners a position, so 800,000 corners at 200,000): reading the file the way the
// import reads it, then turning every object into a mesh whose corners each
// hold a vertex (as the import does) and adding it to a mesh container, which
// links same-position vertices and builds the shared-position index.
// BM_ImportAgainstRead times reading, converting and adding side by side,
// keeps the best of its runs and prints (read + add) / read, the goal being
// at most 3 (the conversion is the document's and is shown apart).
// Filter by size with --benchmark_filter=/200000.
// BM_NewMeshIds asks for a new mesh id before adding each of 20,000 meshes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BenchCharacter.h"
#include "BenchImport.h"
#include "MeshContainer.h"
#include "MqoReader.h"

namespace {

int PartsOf(int positions) { return std::max(1, positions / 10000); }

// The sizes in positions.
void Sizes(benchmark::internal::Benchmark* pBenchmark) {
  for (int positions : {5000, 50000, 200000, 800000}) pBenchmark->Arg(positions);
}

using bench_import::MeshFromObject;
using bench_import::ReadAsTheImportDoes;
using bench_import::ReadObject;

// The file of the size, written once per process (the last size's only:
// the sizes run one after the other).
const std::string& CharacterFile(int positions) {
  static int written = 0;
  static std::string path;
  if (written != positions) {
    path = bench_character::WriteBenchFile(
        "vesk_bench_import.mqo",
        bench_character::MqoText(bench_character::MakeCharacter(positions, PartsOf(positions))));
    written = positions;
  }
  return path;
}

// The meshes of every object as the import converts them, ids as the
// container hands them out.
std::vector<CMEMesh*> ConvertAll(const std::vector<std::unique_ptr<ReadObject>>& objects, int firstId) {
  std::vector<CMEMesh*> meshes;
  for (const auto& object : objects) meshes.push_back(MeshFromObject(*object, firstId + static_cast<int>(meshes.size())));
  return meshes;
}

// The whole import into an empty container; the number of index entries.
int Import(const std::string& path, CMEMeshContainer& container) {
  for (const auto& object : ReadAsTheImportDoes(path)) {
    container.AddMesh(MeshFromObject(*object, container.GetNewMeshId()));
  }
  return container.GetIndexedVertexList().GetSize();
}

double Seconds() {
  // Processor time of the process: the figures hold on a machine busy with
  // other work, where the wall clock measures the neighbours.
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void BM_ReadCharacter(benchmark::State& state) {
  const int positions = static_cast<int>(state.range(0));
  const std::string& path = CharacterFile(positions);
  for (auto _ : state) {
    if (ReadAsTheImportDoes(path).size() != static_cast<size_t>(PartsOf(positions)))
      state.SkipWithError("the file did not read whole");
  }
}
BENCHMARK(BM_ReadCharacter)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_ImportCharacter(benchmark::State& state) {
  const std::string& path = CharacterFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto container = std::make_unique<CMEMeshContainer>();
    benchmark::DoNotOptimize(Import(path, *container));
    state.PauseTiming();
    container.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportCharacter)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// Reading, the conversion into meshes (the document's share, timed apart)
// and adding the meshes to the container, each timed on its own; the goal
// is read + add within three times the read.
void BM_ImportAgainstRead(benchmark::State& state) {
  const int positions = static_cast<int>(state.range(0));
  const std::string& path = CharacterFile(positions);
  double bestRead = 1e30;
  double bestConvert = 1e30;
  double bestAdd = 1e30;
  int entries = 0;
  for (auto _ : state) {
    const double t0 = Seconds();
    const std::vector<std::unique_ptr<ReadObject>> objects = ReadAsTheImportDoes(path);
    const double t1 = Seconds();
    auto container = std::make_unique<CMEMeshContainer>();
    const std::vector<CMEMesh*> meshes = ConvertAll(objects, container->GetNewMeshId());
    const double t2 = Seconds();
    for (CMEMesh* pMesh : meshes) container->AddMesh(pMesh);
    const double t3 = Seconds();
    entries = container->GetIndexedVertexList().GetSize();
    container.reset();
    if (objects.size() != static_cast<size_t>(PartsOf(positions))) state.SkipWithError("the file did not read whole");
    bestRead = std::min(bestRead, t1 - t0);
    bestConvert = std::min(bestConvert, t2 - t1);
    bestAdd = std::min(bestAdd, t3 - t2);
  }
  state.counters["read_ms"] = bestRead * 1e3;
  state.counters["convert_ms"] = bestConvert * 1e3;
  state.counters["add_ms"] = bestAdd * 1e3;
  state.counters["import_over_read"] = (bestRead + bestAdd) / bestRead;
  state.counters["with_convert_over_read"] = (bestRead + bestConvert + bestAdd) / bestRead;
  state.counters["index_entries"] = entries;
  state.counters["positions"] = positions;
}
BENCHMARK(BM_ImportAgainstRead)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_NewMeshIds(benchmark::State& state) {
  const int iMeshes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto container = std::make_unique<CMEMeshContainer>();
    for (int i = 0; i < iMeshes; ++i) {
      CMEMesh* pMesh = new CMEMesh;
      pMesh->SetMeshId(container->GetNewMeshId());
      container->AddMesh(pMesh);
    }
    state.PauseTiming();
    container.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(iMeshes);
}
BENCHMARK(BM_NewMeshIds)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
