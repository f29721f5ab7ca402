// Reading a Metasequoia file of about 20 MB the way the import does:
// materials, every object's header, then every object with its vertices and
// faces; throughput in bytes of the file. A model of many small objects and
// one character of the same kind of lines are read alike, so that what an
// object costs beside its bytes shows as the difference of their rates.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchCharacter.h"
#include "BenchImport.h"
#include "MqoReader.h"

namespace {

constexpr int kObjects = 4;
constexpr int kVerticesPerObject = 45000;
constexpr int kFacesPerObject = 45000;

std::string BenchPath(const char* name) {
  const std::filesystem::path dir =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  return (dir / name).string();
}

// Text as Metasequoia writes it: CRLF line ends, tab indentation, four
// decimals for positions and five for texture coordinates.
std::string MqoText() {
  std::string text = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial 3 {\r\n";
  for (int m = 0; m < 3; ++m)
    text += "\t\"mat" + std::to_string(m) +
            "\" col(1.000 0.800 0.600 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00) tex(\"t.bmp\")\r\n";
  text += "}\r\n";
  char line[160];
  for (int o = 0; o < kObjects; ++o) {
    text += "Object \"obj" + std::to_string(o) + "\" {\r\n\tvisible 15\r\n\tfacet 59.5\r\n\tvertex " +
            std::to_string(kVerticesPerObject) + " {\r\n";
    for (int i = 0; i < kVerticesPerObject; ++i) {
      std::snprintf(line, sizeof(line), "\t\t%.4f %.4f %.4f\r\n", (i % 300) * 1.25 - 180.0, (i / 300) * 0.75,
                    (i % 11) * -2.5);
      text += line;
    }
    text += "\t}\r\n\tface " + std::to_string(kFacesPerObject) + " {\r\n";
    for (int f = 0; f < kFacesPerObject; ++f) {
      const int a = f % (kVerticesPerObject - 2);
      std::snprintf(line, sizeof(line), "\t\t3 V(%d %d %d) M(%d) UV(%.5f %.5f %.5f %.5f %.5f %.5f)\r\n", a, a + 1, a + 2,
                    f % 3, (a % 300) / 300.0, (a / 300) / 300.0, 0.5, 0.25, 0.125, 0.0625);
      text += line;
    }
    text += "\t}\r\n}\r\n";
  }
  text += "Eof\r\n";
  return text;
}

void BM_ReadMqo(benchmark::State& state) {
  const std::string path = BenchPath("vesk_bench.mqo");
  const std::string text = MqoText();
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  for (auto _ : state) {
    CMQOFile file;
    file.OpenRead(path.c_str());
    CArrayBuffer<MQO_MATERIAL> materials;
    if (file.GetMaterialCount() > 0) file.ReadMaterial(materials);
    const int objects = file.GetObjectCount();
    for (int i = 0; i < objects; ++i) {
      MQO_OBJECT header;
      file.ReadObject(header, nullptr, nullptr, i);
    }
    for (int i = 0; i < objects; ++i) {
      MQO_OBJECT object;
      CArrayBuffer<CVector3> positions;
      CArrayBuffer<MQO_FACE> faces;
      file.ReadObject(object, &positions, &faces, i);
      if (faces.GetSize() != kFacesPerObject) state.SkipWithError("the object did not read whole");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadMqo)->Unit(benchmark::kMillisecond);

// 20,000 boxes of 8 positions and 6 quads each, the object lines Metasequoia
// writes (about 18 MB).
std::string ManyObjectsText(int iObjects) {
  bench_character::Character ch;
  for (int o = 0; o < iObjects; ++o) {
    bench_character::Part part;
    part.name = "box" + std::to_string(o);
    part.material = o % ch.materials;
    const float x = static_cast<float>(o % 200) * 3.0f;
    const float z = static_cast<float>(o / 200) * 3.0f;
    for (int i = 0; i < 8; ++i) {
      part.points.push_back({x + (i & 1 ? 1.0f : 0.0f), i & 2 ? 1.5f : 0.0f, z + (i & 4 ? 1.0f : 0.0f)});
      part.uvs.push_back({i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f});
    }
    part.quads = {{{0, 1, 3, 2}}, {{4, 6, 7, 5}}, {{0, 4, 5, 1}}, {{2, 3, 7, 6}}, {{0, 2, 6, 4}}, {{1, 5, 7, 3}}};
    ch.parts.push_back(std::move(part));
  }
  return bench_character::MqoText(ch);
}

// Reads the file as the import does, best of the runs; the rate in bytes of
// the file per second of processor time.
void ReadAsTheImport(benchmark::State& state, const std::string& text, const char* name, int iObjects) {
  const std::string path = BenchPath(name);
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  for (auto _ : state) {
    const auto objects = bench_import::ReadAsTheImportDoes(path);
    if (static_cast<int>(objects.size()) != iObjects) state.SkipWithError("an object did not read");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["objects"] = iObjects;
  state.counters["load"] = bench_import::LoadAverage();
  std::filesystem::remove(path);
}

constexpr int kManyObjects = 20000;

void BM_ReadMqoManyObjects(benchmark::State& state) {
  ReadAsTheImport(state, ManyObjectsText(kManyObjects), "vesk_bench_many.mqo", kManyObjects);
}
BENCHMARK(BM_ReadMqoManyObjects)->Unit(benchmark::kMillisecond);

// The character of the import benchmarks: 50,000 positions in 10 parts.
void BM_ReadMqoCharacter(benchmark::State& state) {
  ReadAsTheImport(state, bench_character::MqoText(bench_character::MakeCharacter(50000, 10)), "vesk_bench_character.mqo",
                  10);
}
BENCHMARK(BM_ReadMqoCharacter)->Unit(benchmark::kMillisecond);

}  // namespace
