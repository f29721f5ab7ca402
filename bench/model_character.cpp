// The model work behind the editor's hot paths, on characters of 5,000,
// 50,000, 200,000 and 800,000 positions (a quad per position, every corner
// its own vertex, so four vertex records a position, in five meshes), 100
// joints, 10 motions and 20 keys per joint and motion (filter by size with
// --benchmark_filter=/200000): one
// pose, one skinning pass, one automatic-weights pass, one joint-drag step
// (pose, re-weight, re-skin), one preview frame, and building the
// shared-position index of a mesh whose corners each hold a vertex.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchQuadGrid.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "winbase.h"

namespace {

using bench_grid::QuadGridMesh;

constexpr int kJoints = 100;
constexpr int kMotions = 10;
constexpr int kKeysPerMotion = 20;
constexpr int kMeshes = 5;

std::string ProgramFolder() {
  char szPath[4096] = {};
  GetModuleFileNameA(NULL, szPath, sizeof(szPath));
  std::string path(szPath);
  return path.substr(0, path.find_last_of('/'));
}

struct Character {
  CMEJointContainer joints;
  CMEMeshContainer meshes;

  int positions;

  explicit Character(int iPositions) : positions(iPositions) {
    joints.Init();
    joints.AddWeightDll((ProgramFolder() + "/Weight/Exw_Ovandir.so").c_str());
    for (int i = 1; i < kJoints; ++i) {
      joints.AddJoint((i - 1) / 3, -1);
      CMEJoint& joint = *joints.GetJoint(i);
      joint.OPOS = {0.1f * (i % 5), 0.2f * i, 0.0f};
      joint.RTP = static_cast<BYTE>(i % 4);
      joint.JTP = static_cast<BYTE>(i % 3 == 0 ? JTYPE_SKIN : JTYPE_BONE);
      joint.BRG = 0.3f;
      joint.SRG = 0.25f;
    }
    for (int m = 0; m < kMotions; ++m) joints.AddMotion(-1);
    ForEachElement(joints.GetJointList(), [&](CMEJoint* pJoint) {
      ForEachElement(pJoint->GetMotionFrames(), [&](CMEMotionFrame* pFrame) {
        for (int k = 0; k < kKeysPerMotion; ++k) {
          ME_KEYFRAME* pKey = pFrame->GetKeyFrameList().AddKeyFrame(k * 5);
          pKey->POS[0] = 0.01f * k;
          pKey->ROT = 4.0f * k;
          pKey->QROT[1] = 0.05f * k;
          pKey->SCA[2] = 1.0f + 0.01f * k;
          pKey->GWID = 0;
          pKey->WTYPE = k % 3;
        }
        pFrame->GetKeyFrameList().SetRepeat(pFrame->GetId() % 2);
      });
    });
    // The quads in five meshes stacked along the skeleton.
    const int iQuadsPerMesh = positions / kMeshes;
    for (int m = 0; m < kMeshes; ++m) {
      CMEMesh* pMesh = QuadGridMesh(m, iQuadsPerMesh / 50, 50, m * 4.0f, 0.08f);
      for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
        ME_VERTEX& v = pMesh->m_aVertices[i];
        v.JIT[0] = 1 + static_cast<int>(v.POS[1] / 0.2f) % (kJoints - 1);
      }
      meshes.AddMesh(pMesh);
    }
    joints.UpdatePose(3, 37);
    meshes.AutoBindAll(joints);
  }

  void SkinAll(const CMEJointAbsoluteArray& pose, const CMEJointArray& view) {
    ForEachElement(meshes.GetMeshList(), [&](CMEMesh* p) { pose.SkinMesh(*p, view); });
  }
};

// The character of the benchmark's size, kept while the runs of that size
// follow one another.
Character& SharedCharacter(const benchmark::State& state) {
  static std::unique_ptr<Character> character;
  const int positions = static_cast<int>(state.range(0));
  if (!character || character->positions != positions) {
    character.reset();
    character = std::make_unique<Character>(positions);
  }
  return *character;
}

void Sizes(benchmark::internal::Benchmark* pBenchmark) {
  for (int positions : {5000, 50000, 200000, 800000}) pBenchmark->Arg(positions);
}

void BM_PoseEvaluation(benchmark::State& state) {
  Character& ch = SharedCharacter(state);
  CMEJointAbsoluteArray pose;
  int frame = 0;
  for (auto _ : state) {
    ch.joints.CalcPose(pose, 3, frame++ % 120);
    benchmark::DoNotOptimize(pose.GetData());
  }
}
BENCHMARK(BM_PoseEvaluation)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_SkinningPass(benchmark::State& state) {
  Character& ch = SharedCharacter(state);
  CMEJointAbsoluteArray pose;
  ch.joints.CalcPose(pose, 3, 37);
  CMEJointArray view(FALSE);
  ch.joints.GetJointView(view);
  for (auto _ : state) ch.SkinAll(pose, view);
}
BENCHMARK(BM_SkinningPass)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_AutomaticWeights(benchmark::State& state) {
  Character& ch = SharedCharacter(state);
  for (auto _ : state) ch.meshes.AutoBindAll(ch.joints);
}
BENCHMARK(BM_AutomaticWeights)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// What the document does for each step of a joint drag: the joint moves, the
// skeleton is sorted and the cache marked, the meshes are re-weighted, the
// pose recomputed and every mesh skinned again.
void BM_JointDragStep(benchmark::State& state) {
  Character& ch = SharedCharacter(state);
  CMEJoint& dragged = *ch.joints.GetJoint(40);
  int step = 0;
  for (auto _ : state) {
    dragged.OPOS.x = 0.001f * (step++ % 50);
    ch.joints.SortJoints();
    ch.meshes.AutoBindAll(ch.joints);
    ch.joints.UpdatePose(3, 37);
    ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* p) { ch.joints.DeformMesh(*p); });
  }
}
BENCHMARK(BM_JointDragStep)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// The motion preview's model work per frame: a fresh pose and every mesh
// skinned with it.
void BM_PreviewFrame(benchmark::State& state) {
  Character& ch = SharedCharacter(state);
  CMEJointAbsoluteArray pose;
  int frame = 0;
  for (auto _ : state) {
    ch.joints.CalcPose(pose, 5, frame++ % 120);
    CMEJointArray view(FALSE);
    ch.joints.GetJointView(view);
    ch.SkinAll(pose, view);
  }
}
BENCHMARK(BM_PreviewFrame)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// Adding a mesh of n corners (n / 4 quads) to an empty container: the mesh's
// own same-position linking and the shared-position index.
void BM_SharedPositionIndex(benchmark::State& state) {
  const int iQuads = static_cast<int>(state.range(0)) / 4;
  const int iColumns = 200;
  for (auto _ : state) {
    state.PauseTiming();
    auto container = std::make_unique<CMEMeshContainer>();
    CMEMesh* pMesh = QuadGridMesh(0, iQuads / iColumns, iColumns, 0.0f, 0.01f);
    state.ResumeTiming();
    container->AddMesh(pMesh);
    benchmark::DoNotOptimize(container->GetIndexedVertexList().GetSize());
    state.PauseTiming();
    container.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SharedPositionIndex)
    ->RangeMultiplier(2)
    ->Range(25000, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
