// Reading a Metasequoia file of about 20 MB the way the import does:
// materials, every object's header, then every object with its vertices and
// faces; throughput in bytes of the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
