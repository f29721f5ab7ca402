// The model's share of a Metasequoia import on a character of 200,000
// vertices (20 parts, 800,000 face corners): reading the file the way the
// import reads it, then turning every object into a mesh whose corners each
// hold a vertex (as the import does) and adding it to a mesh container, which
// links same-position vertices and builds the shared-position index.
// BM_ImportAgainstRead times reading, converting and adding side by side,
// keeps the best of its runs and prints (read + add) / read, the goal being
// at most 3 (the conversion is the document's and is shown apart).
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

constexpr int kVertices = 200000;
constexpr int kParts = 20;

using bench_import::MeshFromObject;
using bench_import::ReadAsTheImportDoes;
using bench_import::ReadObject;

const std::string& CharacterFile() {
  static const std::string path = bench_character::WriteBenchFile(
      "vesk_bench_import.mqo", bench_character::MqoText(bench_character::MakeCharacter(kVertices, kParts)));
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
  const std::string& path = CharacterFile();
  for (auto _ : state) {
    if (ReadAsTheImportDoes(path).size() != kParts) state.SkipWithError("the file did not read whole");
  }
}
BENCHMARK(BM_ReadCharacter)->Unit(benchmark::kMillisecond);

void BM_ImportCharacter(benchmark::State& state) {
  const std::string& path = CharacterFile();
  for (auto _ : state) {
    auto container = std::make_unique<CMEMeshContainer>();
    benchmark::DoNotOptimize(Import(path, *container));
    state.PauseTiming();
    container.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportCharacter)->Unit(benchmark::kMillisecond);

// Reading, the conversion into meshes (the document's share, timed apart)
// and adding the meshes to the container, each timed on its own; the goal
// is read + add within three times the read.
void BM_ImportAgainstRead(benchmark::State& state) {
  const std::string& path = CharacterFile();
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
    if (objects.size() != kParts) state.SkipWithError("the file did not read whole");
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
}
BENCHMARK(BM_ImportAgainstRead)->Unit(benchmark::kMillisecond)->Iterations(8);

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
