// Writing and reading a document file of 50,000 vertices, 100 joints and 10
// motions (10 keys per joint and motion), in the order the document saves and
// loads; throughput in bytes of the file. A document of very many motion
// ids. And opening the document of an imported 200,000-position character
// against importing the same character from its .mqo, in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchImport.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "Mesh.h"
#include "MeshContainer.h"
#include "ObjectFile.h"
#include "VkoMeshBlocks.h"

namespace {

constexpr int kJoints = 100;
constexpr int kMotions = 10;
constexpr int kKeysPerMotion = 10;
constexpr int kMeshes = 20;
constexpr int kVerticesPerMesh = 2500;

// Processor time of the process in milliseconds: on a machine busy with
// other work the wall clock measures the neighbours.
template <class Work>
double MillisecondsOf(Work&& work) {
  const std::clock_t t0 = std::clock();
  work();
  return static_cast<double>(std::clock() - t0) * 1000.0 / CLOCKS_PER_SEC;
}

std::string BenchPath(const char* name) {
  const std::filesystem::path dir =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  return (dir / name).string();
}

struct Character {
  CMEJointContainer joints;
  std::vector<std::unique_ptr<CMEMesh>> meshes;
};

std::unique_ptr<CMEMesh> NewMesh(int id) {
  auto mesh = std::make_unique<CMEMesh>();
  mesh->m_txMeshName = ("メッシュ_" + std::to_string(id)).c_str();
  mesh->m_aVertices.SetSize(kVerticesPerMesh);
  mesh->m_aTexUVs.SetSize(kVerticesPerMesh);
  for (int i = 0; i < kVerticesPerMesh; ++i) {
    ME_VERTEX& v = mesh->m_aVertices[i];
    v.POS[0] = static_cast<float>(i % 50) * 0.37f - 9.0f;
    v.POS[1] = static_cast<float>(i / 50) * 0.41f + static_cast<float>(id);
    v.POS[2] = static_cast<float>(i % 7) * -0.125f;
    v.JIT[0] = i % kJoints;
    v.JIT[1] = (i + 1) % kJoints;
    v.WEI[0] = 0.75f;
    v.WEI[1] = 0.25f;
    mesh->m_aTexUVs[i].UV[0] = static_cast<float>(i % 50) / 50.0f;
    mesh->m_aTexUVs[i].UV[1] = static_cast<float>(i / 50) / 50.0f;
  }
  const int faces = kVerticesPerMesh / 3;
  mesh->m_aFaces.SetSize(faces);
  for (int f = 0; f < faces; ++f) {
    ME_FACE& face = mesh->m_aFaces[f];
    face.m_byVertex = 3;
    for (int k = 0; k < 3; ++k) face.UVR[k] = face.UTX[k] = 3 * f + k;
    face.MAT = f & 1;
  }
  mesh->GetMaterials().SetSize(2);
  for (int m = 0; m < 2; ++m) {
    CMEMaterial* material = new CMEMaterial;
    std::snprintf(material->m_mtMaterial.MNM, sizeof(material->m_mtMaterial.MNM), "material_%d", m);
    material->m_mtMaterial.DEF[0] = material->m_mtMaterial.DEF[3] = 1.0f;
    material->m_mtMaterial.POW = 5.0f;
    mesh->GetMaterials().SetAt(m, material);
  }
  mesh->SetMeshId(id);
  return mesh;
}

void BuildCharacter(Character& c) {
  c.joints.Init();
  for (int m = 0; m < kMotions; ++m) c.joints.AddMotion(m);
  for (int j = 1; j < kJoints; ++j) c.joints.AddJoint((j - 1) / 2, j);
  for (int j = 0; j < kJoints; ++j) {
    for (int m = 0; m < kMotions; ++m) {
      CMEKeyFrameList* keys = c.joints.GetKeyFrameList(j, m);
      for (int k = 0; k < kKeysPerMotion; ++k) {
        ME_KEYFRAME* key = keys->AddKeyFrame(k * 10);
        key->POS[0] = static_cast<float>(k) * 0.5f;
        key->QROT[1] = 0.0871557f * static_cast<float>(k % 3);
        key->ROT = static_cast<float>(k) * 15.0f;
      }
    }
  }
  for (int i = 0; i < kMeshes; ++i) c.meshes.push_back(NewMesh(i));
}

void Save(Character& c, const std::string& path) {
  CMEVKOFile file;
  file.Open(path.c_str(), "wb");
  file.WriteHeader();
  file.WriteJoint(c.joints.GetJointList());
  for (auto& mesh : c.meshes) file.WriteMesh(*mesh);
  file.WriteMotionData(c.joints.GetMotionDataList());
  file.WriteJointMotion(c.joints.GetJointList());
}

int Load(Character& c, const std::string& path) {
  c.joints.CleanUp();
  c.meshes.clear();
  CMEVKOFile file;
  if (!file.OpenRead(path.c_str())) return 0;
  file.ReadMotionData(c.joints.GetMotionDataList());
  file.ReadJoint(c.joints.GetJointList());
  file.ReadJointMotion(c.joints.GetJointList());
  const int count = file.GetMeshCount();
  for (int i = 0; i < count; ++i) {
    CTextString name;
    file.ReadMeshName(name, i);
    auto mesh = std::make_unique<CMEMesh>();
    if (file.ReadMesh(*mesh, i, i)) c.meshes.push_back(std::move(mesh));
  }
  // A document the program wrote reads without a fault or a place passed
  // over (either would also cost a count of the file's lines).
  if (file.IsDamaged() || file.GetNoteCount() > 0) {
    std::fprintf(stderr, "%s %s\n", file.GetDamage(), file.GetNote());
    return 0;
  }
  return static_cast<int>(c.meshes.size());
}

void BM_WriteDocument(benchmark::State& state) {
  Character c;
  BuildCharacter(c);
  const std::string path = BenchPath("vesk_bench_write.vko");
  for (auto _ : state) Save(c, path);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state) {
  const std::string path = BenchPath("vesk_bench_read.vko");
  {
    Character c;
    BuildCharacter(c);
    Save(c, path);
  }
  Character c;
  for (auto _ : state) {
    if (Load(c, path) != kMeshes) state.SkipWithError("the document did not read back");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

// A document of n motions (a crafted or very large file): n motion records
// and the root's n motion frames, read and checked as the document loads it.
// Each motion id is found in a set, not by a walk of the records or frames.
void BM_ReadManyMotionIds(benchmark::State& state) {
  const int iMotions = static_cast<int>(state.range(0));
  std::string text = "Joint {\n\tJoint 0 {\n\t}\n}\nMotionData " + std::to_string(iMotions) + " {\n";
  for (int m = 0; m < iMotions; ++m) text += "\tMotion " + std::to_string(m) + " {\n\t\tExport ; \n\t}\n";
  text += "}\nJointMotion {\n\tJoint 0 {\n";
  for (int m = 0; m < iMotions; ++m) text += "\t\tMotionId " + std::to_string(m) + " {\n\t\t\tkeyFrames 0 {\n\t\t\t}\n\t\t}\n";
  text += "\t}\n}\n";
  const std::string path = BenchPath("vesk_bench_motions.vko");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  auto read = [&] {
    CMEJointContainer joints;
    CMEVKOFile file;
    file.OpenRead(path.c_str());
    file.ReadMotionData(joints.GetMotionDataList());
    file.ReadJoint(joints.GetJointList());
    file.ReadJointMotion(joints.GetJointList());
    joints.ValidateJointTree();
    return joints.GetRootJoint()->GetMotionFrames().GetSize();
  };
  // The first read in a process makes the pooled frames and touches their
  // memory for the first time (page faults): that cost is linear too, but
  // the library gives the small size many runs and the large one a single
  // run, so both sizes are timed on filled pools. The first read is shown
  // apart.
  state.counters["first_read_ms"] = MillisecondsOf([&] { read(); });
  for (auto _ : state) {
    if (read() != iMotions) state.SkipWithError("the motions did not read");
  }
  state.SetComplexityN(iMotions);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadManyMotionIds)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

// The character of the import benchmark: 200,000 positions in 20 parts,
// which the import turns into 800,000 vertex records.
constexpr int kImportPositions = 200000;
constexpr int kImportParts = 20;

// The document as the editor saves it after importing that character: the
// root joint, one motion, every mesh.
const std::string& ImportedDocument() {
  static const std::string path = [] {
    const std::string& mqo = bench_import::CharacterFile(kImportPositions, kImportParts, "vesk_bench_open.mqo");
    CMEMeshContainer meshes;
    bench_import::Import(mqo, meshes);
    CMEJointContainer joints;
    joints.Init();
    joints.AddMotion(0);
    const std::string vko = BenchPath("vesk_bench_open.vko");
    CMEVKOFile file;
    file.Open(vko.c_str(), "wb");
    file.WriteHeader();
    file.WriteJoint(joints.GetJointList());
    ForEachElement(meshes.GetMeshList(), [&](const CMEMesh* pMesh) { file.WriteMesh(*pMesh); });
    file.WriteMotionData(joints.GetMotionDataList());
    file.WriteJointMotion(joints.GetJointList());
    return vko;
  }();
  return path;
}

// The document's open without its windows, in its stages: the block scan,
// the motions, joints and keys, then the meshes read on the model's workers
// and each added to a container (indexed) in file order as the later ones
// are read, the joint tree checked against the meshes. The meshes read; the
// milliseconds spent adding them go to *pAddMs when asked.
int OpenDocument(const std::string& path, CMEJointContainer& joints, CMEMeshContainer& meshes,
                 double* pAddMs = nullptr) {
  CMEVKOFile file;
  if (!file.OpenRead(path.c_str()) || !file.CheckHeader()) return 0;
  CMEVKOMeshBlocks blocks;
  const int read = blocks.Read(
      path.c_str(), file,
      [&] {
        file.ReadMotionData(joints.GetMotionDataList());
        file.ReadJoint(joints.GetJointList());
        file.ReadJointMotion(joints.GetJointList());
      },
      [&](int, std::unique_ptr<CMEMesh> mesh) {
        const double ms = MillisecondsOf([&] { meshes.AddLinkedMesh(mesh.release()); });
        if (pAddMs != nullptr) *pAddMs += ms;
      });
  if (!read) return 0;
  if (!joints.ValidateJointTree(&meshes.GetMeshList())) return 0;
  return meshes.GetMeshList().GetSize();
}

// One run opens the document and imports the .mqo it was saved from, each
// timed on its own, in turns (best of the runs); the goal is open / import
// at most 1.5. The adding of the meshes to the container (the linking and
// indexing both do) is shown apart for each.
void BM_OpenAgainstImport(benchmark::State& state) {
  const std::string& mqo = bench_import::CharacterFile(kImportPositions, kImportParts, "vesk_bench_open.mqo");
  const std::string& vko = ImportedDocument();
  double bestOpen = 1e30, bestImport = 1e30, bestAdd = 1e30, bestImportAdd = 1e30;
  int vertices = 0;
  bool bOpenFirst = true;
  for (auto _ : state) {
    auto joints = std::make_unique<CMEJointContainer>();
    auto opened = std::make_unique<CMEMeshContainer>();
    auto imported = std::make_unique<CMEMeshContainer>();
    int meshes = 0;
    auto open = [&] {
      double addMs = 0;
      bestOpen = std::min(bestOpen, MillisecondsOf([&] { meshes = OpenDocument(vko, *joints, *opened, &addMs); }));
      bestAdd = std::min(bestAdd, addMs);
    };
    auto import = [&] {
      double addMs = 0;
      bestImport = std::min(bestImport, MillisecondsOf([&] {
        for (const auto& object : bench_import::ReadAsTheImportDoes(mqo)) {
          CMEMesh* pMesh = bench_import::MeshFromObject(*object, imported->GetNewMeshId());
          addMs += MillisecondsOf([&] { imported->AddMesh(pMesh); });
        }
      }));
      bestImportAdd = std::min(bestImportAdd, addMs);
    };
    // The second of the two works on pools the first has filled: each goes
    // first every other run.
    if (bOpenFirst) {
      open();
      import();
    } else {
      import();
      open();
    }
    bOpenFirst = !bOpenFirst;
    if (meshes != kImportParts || imported->GetMeshList().GetSize() != kImportParts)
      state.SkipWithError("the character did not read whole");
    vertices = bench_import::SizesOf(*opened).vertices;
    state.PauseTiming();
    joints.reset();
    opened.reset();
    imported.reset();
    state.ResumeTiming();
  }
  state.counters["open_ms"] = bestOpen;
  state.counters["open_add_ms"] = bestAdd;
  state.counters["import_ms"] = bestImport;
  state.counters["import_add_ms"] = bestImportAdd;
  state.counters["open_over_import"] = bestOpen / bestImport;
  state.counters["vertices"] = vertices;
  state.counters["vko_MB"] = static_cast<double>(std::filesystem::file_size(vko)) / 1e6;
}
BENCHMARK(BM_OpenAgainstImport)->Unit(benchmark::kMillisecond)->Iterations(10);

// The open alone, for profiling it.
void BM_OpenImportedDocument(benchmark::State& state) {
  const std::string& vko = ImportedDocument();
  for (auto _ : state) {
    auto joints = std::make_unique<CMEJointContainer>();
    auto meshes = std::make_unique<CMEMeshContainer>();
    if (OpenDocument(vko, *joints, *meshes) != kImportParts) state.SkipWithError("the document did not read whole");
    state.PauseTiming();
    joints.reset();
    meshes.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenImportedDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
