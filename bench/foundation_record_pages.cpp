// What the fresh pages of a character's records cost: the vertex, face and
// texture-coordinate arrays of 20 meshes of 10,000 positions (the import's
// tubes: 40,000 vertex records, 10,000 faces), sized and then written record
// by record, once with the pages brought in by the sizing (SetSize, one call
// a block) and once left to the first write to each page (SetSizeForParts
// with no part bringing them in: a fault a 4 KB page). The heap's free memory
// goes back to the system between runs, so each run meets fresh pages as a
// new process's open or import does. Processor time; give
// --benchmark_repetitions to see the spread on a busy machine.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ArrayBuffer.h"
#include "MeshRecords.h"

namespace {

constexpr int kMeshes = 20;
constexpr int kVertices = 40000;
constexpr int kFaces = 10000;

struct MeshArrays {
  CArrayBuffer<ME_VERTEX> vertices;
  CArrayBuffer<ME_FACE> faces;
  CArrayBuffer<ME_TEXUV> uvs;
};

template <class T>
void SizeAndFill(CArrayBuffer<T>& a, int n, bool bPrefault) {
  if (bPrefault)
    a.SetSize(n);
  else
    a.SetSizeForParts(n);
  for (int i = 0; i < n; ++i) std::memset(static_cast<void*>(&a[i]), 1, sizeof(T));
}

void BM_FreshRecordPages(benchmark::State& state) {
  const bool bPrefault = state.range(0) != 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<MeshArrays>> meshes;
    for (int m = 0; m < kMeshes; ++m) {
      auto mesh = std::make_unique<MeshArrays>();
      SizeAndFill(mesh->vertices, kVertices, bPrefault);
      SizeAndFill(mesh->faces, kFaces, bPrefault);
      SizeAndFill(mesh->uvs, kVertices, bPrefault);
      meshes.push_back(std::move(mesh));
    }
    benchmark::DoNotOptimize(meshes.back()->vertices.GetData());
    state.PauseTiming();
    meshes.clear();
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.SetLabel(bPrefault ? "brought in by the sizing" : "a fault a page");
}
BENCHMARK(BM_FreshRecordPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
