// Loading a joint file into a document the way the joint command loads it
// (question and option answered OK, the document's joints replaced), for
// files of 5,000 and 20,000 joints: a deep chain and a wide fan. The time
// should grow in proportion to the joints.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "JointFile.h"
#include "RunStateTrace.h"
#include "VeskDoc.h"
#include "windlg.h"

namespace {

std::string BenchPath(const std::string& name) {
  const std::filesystem::path dir =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  return (dir / name).string();
}

// Half the joints in one chain below the root, half side by side under it.
std::string WriteJointFile(int joints) {
  const std::string path = BenchPath("vesk_bench_joints_" + std::to_string(joints) + ".vkj");
  CMEVKJJointArray records;
  records.SetSize(joints + 1);
  const int chain = joints / 2;
  for (int id = 0; id <= joints; ++id) {
    CMEVKJJoint& record = *records[id];
    record.m_iId = id;
    record.m_txName = ("joint_" + std::to_string(id)).c_str();
    record.m_iParentId = id == 0 ? 0 : (id <= chain ? id - 1 : 0);
  }
  for (int id = 1; id <= joints; ++id) records[records[id]->m_iParentId]->m_lstChildIds.AddTail(static_cast<DWORD>(id));
  CMEVKJFile file;
  file.Open(path.c_str(), "wt");
  file.WriteHeader();
  file.WriteJoints(records);
  return path;
}

void BM_LoadJointFile(benchmark::State& state) {
  CRunStateTrace trace;
  gpRunStateTrace = &trace;
  VeskSetModalHook([](const VeskModalRequest&) -> INT_PTR { return IDOK; });
  const int joints = static_cast<int>(state.range(0));
  const std::string path = WriteJointFile(joints);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CVeskDoc>();
    state.ResumeTiming();
    if (doc->LoadVkj(path.c_str()) != 1) state.SkipWithError("the joint file did not load");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(joints);
  state.SetLabel(std::to_string(joints) + " joints");
  std::filesystem::remove(path);
  VeskSetModalHook(nullptr);
  gpRunStateTrace = nullptr;
}
BENCHMARK(BM_LoadJointFile)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
