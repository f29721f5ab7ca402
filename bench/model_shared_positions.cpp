// The shared-position index at two sizes, 8x apart: a mesh of n corners
// (n / 4 quads, every corner its own vertex, as an import makes them) added
// to an empty container, which links its same-position vertices and indexes
// them. Each size keeps the best of its runs after one run that fills the
// pools; the counters give the ratio of the two times against the ratio n
// log n allows (8 x log(8n) / log(n)). Processor time, so that a busy
// machine does not count its other work.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchCharacter.h"
#include "BenchMemory.h"
#include "BenchQuadGrid.h"
#include "MeshContainer.h"

namespace {

constexpr int kSmall = 25000;
constexpr int kLarge = 8 * kSmall;
constexpr int kColumns = 200;

// Milliseconds of processor time to add an n-corner mesh to a new container.
double AddMilliseconds(int iCorners) {
  const int iQuads = iCorners / 4;
  auto container = std::make_unique<CMEMeshContainer>();
  CMEMesh* pMesh = bench_grid::QuadGridMesh(0, iQuads / kColumns, kColumns, 0.0f, 0.01f);
  const std::clock_t t0 = std::clock();
  container->AddMesh(pMesh);
  const std::clock_t t1 = std::clock();
  benchmark::DoNotOptimize(container->GetIndexedVertexList().GetSize());
  return static_cast<double>(t1 - t0) * 1000.0 / CLOCKS_PER_SEC;
}

void BM_SharedPositionsAtTwoSizes(benchmark::State& state) {
  AddMilliseconds(kLarge);  // fills the pools, as an editor that has worked a while has them
  double bestSmall = 1e30, bestLarge = 1e30;
  for (auto _ : state) {
    // Several small runs per large one, so that each size gets about the
    // same time to find its best.
    for (int i = 0; i < 4; ++i) bestSmall = std::min(bestSmall, AddMilliseconds(kSmall));
    bestLarge = std::min(bestLarge, AddMilliseconds(kLarge));
  }
  const double nLogN = 8.0 * std::log(static_cast<double>(kLarge)) / std::log(static_cast<double>(kSmall));
  state.counters["small_ms"] = bestSmall;
  state.counters["large_ms"] = bestLarge;
  state.counters["large_over_small"] = bestLarge / bestSmall;
  state.counters["nlogn_allows"] = nLogN;
}
BENCHMARK(BM_SharedPositionsAtTwoSizes)->Unit(benchmark::kMillisecond)->Iterations(12);

// The characters of the other benchmarks: 5,000, 50,000, 200,000 and
// 800,000 positions, four corners each, as one mesh; best of the runs after
// one that fills the pools, and the time per 1,000 positions (flat when the
// cost grows linearly).
void BM_SharedPositionsBySize(benchmark::State& state) {
  const int iCorners = 4 * static_cast<int>(state.range(0));
  AddMilliseconds(iCorners);
  double best = 1e30;
  for (auto _ : state) best = std::min(best, AddMilliseconds(iCorners));
  state.counters["best_ms"] = best;
  state.counters["ms_per_1000_positions"] = best * 1000.0 / static_cast<double>(state.range(0));
}
BENCHMARK(BM_SharedPositionsBySize)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(800000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// What the index keeps beside the records: the characters of the file
// benchmarks (tubes of 10,000 positions, every face corner its own vertex,
// about four records a position) of 200,000 and 800,000 positions, their
// meshes added one after another to a container; the resident memory before
// and after (the meshes are made first, so only the linking and the index
// count; the heap's free memory given back before each reading), in bytes a
// vertex record, and the most the process held meanwhile (the kernel's
// high-water mark). Resident memory rather than the heap's figures: the
// index's large blocks are regions of their own, outside the heap.
CMEMesh* TubeMesh(const bench_character::Part& part, int meshId) {
  CMEMesh* pMesh = new CMEMesh;
  pMesh->m_aVertices.SetSize(static_cast<int>(part.quads.size()) * 4);
  int n = 0;
  for (const auto& quad : part.quads) {
    for (int corner : quad) {
      ME_VERTEX& v = pMesh->m_aVertices[n];
      v.ID = n++;
      v.POS[0] = part.points[static_cast<size_t>(corner)][0];
      v.POS[1] = part.points[static_cast<size_t>(corner)][1];
      v.POS[2] = part.points[static_cast<size_t>(corner)][2];
      v.MVI = -1;
    }
  }
  pMesh->SetMeshId(meshId);
  return pMesh;
}

void BM_SharedPositionIndexBytes(benchmark::State& state) {
  const int iPositions = static_cast<int>(state.range(0));
  double kept = 0.0, peak = 0.0;
  int records = 0, entries = 0;
  for (auto _ : state) {
    std::vector<CMEMesh*> meshes;
    {
      const bench_character::Character character = bench_character::MakeCharacter(iPositions, iPositions / 10000);
      for (size_t m = 0; m < character.parts.size(); ++m) meshes.push_back(TubeMesh(character.parts[m], static_cast<int>(m)));
    }
    auto container = std::make_unique<CMEMeshContainer>();
    bench_memory::ResetPeakMemory();
    const double before = bench_memory::StatusMegabytes("VmRSS");
    records = 0;
    for (CMEMesh* pMesh : meshes) {
      records += pMesh->m_aVertices.GetSize();
      container->AddMesh(pMesh);
    }
    const double most = bench_memory::StatusMegabytes("VmHWM");
    malloc_trim(0);
    kept = (bench_memory::StatusMegabytes("VmRSS") - before) * 1048576.0 / records;
    peak = (most - before) * 1048576.0 / records;
    entries = container->GetIndexedVertexList().GetSize();
  }
  state.counters["records"] = records;
  state.counters["entries"] = entries;
  state.counters["index_bytes_a_record"] = kept;
  state.counters["most_bytes_a_record"] = peak;
}
BENCHMARK(BM_SharedPositionIndexBytes)->Arg(200000)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
