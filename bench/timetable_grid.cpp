// Redraw of the time table's key-frame grid: 100 joints, keys every 5
// frames over all 3000 frames of the table (600 keys per joint), each
// segment drawn with the program's curve plug-in, in a 1600-pixel-wide
// table. One iteration is one full redraw of the grid (off-screen picture,
// grid lines, curves, markers, one copy to the window), as happens on every
// step of a drag or a scroll. Run with QT_QPA_PLATFORM=offscreen when no
// display is at hand.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ComMode.h"
#include "JointContainer.h"
#include "RunStateTrace.h"
#include "VeskApp.h"
#include "VeskDoc.h"
#include "WNDTimeTableKeyFrame.h"
#include "WNDTimeTableView.h"
#include "afx_frame.h"
#include "afxext.h"

namespace {

constexpr int kJoints = 100;
constexpr int kKeyStep = 5;

std::string ProgramFolder() {
  char path[4096] = {};
  GetModuleFileNameA(NULL, path, sizeof path);
  std::string text(path);
  return text.substr(0, text.find_last_of('/'));
}

struct GridBench {
  GridBench() {
    gpRunStateTrace = &trace;
    doc = std::make_unique<CVeskDoc>();
    CMEJointContainer& joints = *doc->GetJointContainer();
    const int plugin = joints.AddWeightDll((ProgramFolder() + "/Weight/Exw_Ovandir.so").c_str());
    CMEDLLWeightArray plugins;
    joints.GetWeightDllList().GetArray(plugins);
    const int gid = plugins.GetSize() > 0 ? plugins.GetAt(0)->GetGID() : plugin;
    for (int j = 1; j < kJoints; ++j) joints.GetJointList().NewJoint(0, -1);
    const int motion = joints.AddMotion(-1);
    for (int j = 1; j < kJoints; ++j) {
      CMEKeyFrameList* keys = joints.GetKeyFrameList(j, motion);
      for (int f = 0; f < kTTFrameCount; f += kKeyStep) {
        ME_KEYFRAME* key = keys->AddKeyFrame(f);
        key->GWID = gid;
        key->WTYPE = (f / kKeyStep) % 3;
      }
    }
    doc->SetSelMotionId(motion);
    frame = new CFrameWnd;
    frame->Create(NULL, "timetable", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1700, 600));
    view.Create(frame);
    view.SetRect(CRect(0, 0, 1600, 420));
    view.SetActiveDoc(doc.get());
    view.UpdateDocData(3, nullptr);
  }
  ~GridBench() {
    view.DestroyWindow();
    frame->DestroyWindow();
    doc.reset();
    gpRunStateTrace = nullptr;
  }

  CRunStateTrace trace;
  std::unique_ptr<CVeskDoc> doc;
  CFrameWnd* frame = nullptr;
  CWNDTimeTableView view;
};

GridBench& Bench() {
  static GridBench bench;
  return bench;
}

void BM_GridRedraw(benchmark::State& state) {
  GridBench& bench = Bench();
  CWNDTimeTableItem_KeyFrame& grid = *bench.view.m_pItemKeyFrame;
  grid.SetScrollPos(SB_HORZ, static_cast<int>(state.range(0)));
  for (auto _ : state) grid.DrawWnd();
  state.SetLabel("scroll " + std::to_string(state.range(0)) + " px");
}
BENCHMARK(BM_GridRedraw)->Arg(0)->Arg(9000)->Unit(benchmark::kMicrosecond);

}  // namespace
