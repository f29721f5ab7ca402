// Our Metasequoia reader against assimp on the same character of 50,000
// vertices: the .mqo read the way the import reads it (materials, every
// object's header for the object list, then every object with its vertices
// and faces), the same mesh as a DirectX .x text file read by assimp. Both
// figures are bytes of each file per second; BM_MqoAgainstAssimp times the
// two side by side, keeps the best of its runs and prints the ratio of the
// rates (the goal is at least 2: the .mqo holds about twice the bytes of the
// .x, so at twice the rate the mesh reads no slower than assimp reads it).
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

#include "BenchCharacter.h"
#include "MqoReader.h"

namespace {

constexpr int kVertices = 50000;
constexpr int kParts = 10;

struct Files {
  std::string mqo;
  std::string x;
  size_t mqoBytes;
  size_t xBytes;
  int faces;
};

const Files& CharacterFiles() {
  static const Files files = [] {
    const bench_character::Character ch = bench_character::MakeCharacter(kVertices, kParts);
    const std::string mqo = bench_character::MqoText(ch);
    const std::string x = bench_character::XText(ch);
    int faces = 0;
    for (const auto& p : ch.parts) faces += static_cast<int>(p.quads.size());
    return Files{bench_character::WriteBenchFile("vesk_bench_character.mqo", mqo),
                 bench_character::WriteBenchFile("vesk_bench_character.x", x), mqo.size(), x.size(), faces};
  }();
  return files;
}

// Seconds of processor time (<chrono> does not build with the system's code
// page 932 literals).
double Seconds() {
  // Processor time of the process: the figures hold on a machine busy with
  // other work, where the wall clock measures the neighbours.
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The import's reading order; the number of faces read.
int ReadMqoAsTheImportDoes(const std::string& path) {
  CMQOFile file;
  file.OpenRead(path.c_str());
  CArrayBuffer<MQO_MATERIAL> materials;
  if (file.GetMaterialCount() > 0) file.ReadMaterial(materials);
  const int objects = file.GetObjectCount();
  for (int i = 0; i < objects; ++i) {
    MQO_OBJECT header;
    file.ReadObject(header, nullptr, nullptr, i);
  }
  int faces = 0;
  for (int i = 0; i < objects; ++i) {
    MQO_OBJECT object;
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faceArray;
    if (file.ReadObject(object, &positions, &faceArray, i) == 1) faces += faceArray.GetSize();
  }
  return faces;
}

int ReadXWithAssimp(Assimp::Importer& importer, const std::string& path) {
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene == nullptr) return -1;
  int faces = 0;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) faces += static_cast<int>(scene->mMeshes[i]->mNumFaces);
  return faces;
}

void BM_ReadCharacterMqo(benchmark::State& state) {
  const Files& files = CharacterFiles();
  for (auto _ : state) {
    if (ReadMqoAsTheImportDoes(files.mqo) != files.faces) state.SkipWithError("the .mqo did not read whole");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.mqoBytes));
  state.counters["file_MB"] = static_cast<double>(files.mqoBytes) / 1e6;
}
BENCHMARK(BM_ReadCharacterMqo)->Unit(benchmark::kMillisecond);

void BM_AssimpReadCharacterX(benchmark::State& state) {
  const Files& files = CharacterFiles();
  Assimp::Importer importer;
  for (auto _ : state) {
    if (ReadXWithAssimp(importer, files.x) != files.faces) state.SkipWithError("assimp did not read the .x whole");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.xBytes));
  state.counters["file_MB"] = static_cast<double>(files.xBytes) / 1e6;
}
BENCHMARK(BM_AssimpReadCharacterX)->Unit(benchmark::kMillisecond);

// Both readers in turn, each iteration; the best time of each gives the rates.
void BM_MqoAgainstAssimp(benchmark::State& state) {
  const Files& files = CharacterFiles();
  Assimp::Importer importer;
  double bestMqo = 1e30;
  double bestX = 1e30;
  for (auto _ : state) {
    const double t0 = Seconds();
    const int mqoFaces = ReadMqoAsTheImportDoes(files.mqo);
    const double t1 = Seconds();
    const int xFaces = ReadXWithAssimp(importer, files.x);
    const double t2 = Seconds();
    if (mqoFaces != files.faces || xFaces != files.faces) state.SkipWithError("a file did not read whole");
    bestMqo = std::min(bestMqo, t1 - t0);
    bestX = std::min(bestX, t2 - t1);
  }
  const double mqoRate = static_cast<double>(files.mqoBytes) / bestMqo / 1e6;
  const double xRate = static_cast<double>(files.xBytes) / bestX / 1e6;
  state.counters["mqo_MBps"] = mqoRate;
  state.counters["assimp_x_MBps"] = xRate;
  state.counters["rate_ratio"] = mqoRate / xRate;
  state.counters["mqo_ms"] = bestMqo * 1e3;
  state.counters["assimp_ms"] = bestX * 1e3;
}
BENCHMARK(BM_MqoAgainstAssimp)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
