// The motion preview's frame on a character imported as the import command
// imports it from a generated Metasequoia file of 50,000 positions in five
// tubes (about 200,000 vertex records), 100 joints standing in a column
// through it with a walk of 20 keys each: a fresh pose, every mesh skinned
// into the preview's own copies, and one 512 x 512 view drawn as the preview
// draws it (origin axes, lit faces) through the OpenGL device and through the
// Direct3D device, against a bare OpenGL program that takes the same pose
// and skinning, draws the same triangles from vertex arrays into one
// framebuffer object and reads it back, and against the anchor, which
// uploads the posed vertices once into a buffer object and draws the faces
// from it by index (the best plain OpenGL allows). All run in this one
// program; BM_PreviewRatio interleaves the devices, the bare program and the
// anchor frame by frame and reports the best time of each, their ratios and
// the frames per second each could reach: the posing and skinning all of
// them share is timed apart, and the drawing of each against the anchor's
// drawing. BM_PreviewRatio takes the character's size (positions: 5,000,
// 50,000, 200,000, 800,000), e.g. --benchmark_filter='BM_PreviewRatio/50000'. The preview paces itself at 75 frames a second
// (13.3 ms a frame); BM_PreviewPaced opens the real preview dialog on the
// same character in the program and counts the frames its player and the
// user-interface thread actually deliver, then closes the program as the
// user would. Run with QT_QPA_PLATFORM=offscreen when no display is at hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "BareGL.h"
#include "BenchClock.h"
#include "BenchImport.h"
#include "BenchProgram.h"
#include "BenchSizes.h"
#include "ComMode.h"
#include "DGMotionPreview.h"
#include "DeviceDX.h"
#include "DeviceGL.h"
#include "DibSurface.h"
#include "GdiWrappers.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MainFrame.h"
#include "MarkShapes.h"
#include "MeshContainer.h"
#include "PreviewMesh.h"
#include "RenderTarget.h"
#include "RunStateTrace.h"
#include "VeskApp.h"
#include "VeskDoc.h"
#include "winbase.h"
#include "windlg.h"
#include "wingl.h"

namespace {

constexpr int kJoints = 100;
constexpr int kParts = 5;
constexpr int kKeys = 20;
constexpr int kViewSize = 512;
constexpr int kMotion = 0;
constexpr float kMeshColor[4] = {0.8f, 0.7f, 0.6f, 1.0f};

// The character into the given (initialised, empty) containers; its one
// motion is the first. The keys turn each joint a little, so the whole
// character stays in view.
bench_import::Bounds BuildCharacter(CMEJointContainer& joints, CMEMeshContainer& meshes,
                                    int iPositions = bench_sizes::kDefaultSize) {
  bench_import::Import(bench_sizes::CharacterFile(iPositions, kParts, "vesk_bench_preview"), meshes);
  const bench_import::Bounds bounds = bench_import::BoundsOf(meshes);
  for (int i = 1; i < kJoints; ++i) {
    joints.AddJoint((i - 1) / 3, -1);
    CMEJoint& joint = *joints.GetJoint(i);
    joint.OPOS = bench_import::ColumnJoint(bounds, static_cast<float>(i) / kJoints);
    joint.RTP = static_cast<BYTE>(i % 4);
    joint.JTP = static_cast<BYTE>(i % 3 == 0 ? JTYPE_SKIN : JTYPE_BONE);
  }
  joints.AddMotion(-1);
  ForEachElement(joints.GetJointList(), [&](CMEJoint* pJoint) {
    ForEachElement(pJoint->GetMotionFrames(), [&](CMEMotionFrame* pFrame) {
      for (int k = 0; k < kKeys; ++k) {
        ME_KEYFRAME* pKey = pFrame->GetKeyFrameList().AddKeyFrame(k * 5);
        pKey->POS[0] = 0.0005f * k * bounds.Height();
        pKey->ROT = 0.2f * k;
        pKey->QROT[1] = 0.002f * k;
      }
    });
  });
  bench_import::BindByHeight(meshes, kJoints, bounds);
  bench_import::ColourMaterials(meshes, kMeshColor, true);
  return bounds;
}

struct Character {
  CMEJointContainer joints;
  CMEMeshContainer meshes;
  bench_import::Bounds bounds;
  bench_import::Sizes sizes;
  int positions;

  explicit Character(int iPositions) : positions(iPositions) {
    joints.Init();
    bounds = BuildCharacter(joints, meshes, positions);
    sizes = bench_import::SizesOf(meshes);
    std::printf("character: %d positions imported as %d vertex records, %d faces, %d meshes, %d joints\n",
                positions, sizes.vertices, sizes.faces, sizes.meshes, kJoints);
  }
};

Character& SharedCharacter(int iPositions = bench_sizes::kDefaultSize) {
  return bench_sizes::SharedOfSize<Character>(iPositions);
}

void ReportSize(benchmark::State& state, const Character& ch) {
  state.counters["vertices"] = ch.sizes.vertices;
  state.counters["faces"] = ch.sizes.faces;
  state.counters["positions"] = ch.positions;
}

void PreviewCamera(CCamera& camera, const bench_import::Bounds& bounds) {
  const CVector3 centre = bounds.Centre();
  const float distance = 2.0f * bounds.Radius();  // a 60-degree view takes in the whole character
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, centre.x, centre.y, centre.z - distance, 1};
  camera.SetProState(60.0f, 1.0f, 0.05f * bounds.Radius(), 10.0f * bounds.Radius());
  camera.SetCameraMatrix(DEVICE_DEVTYPE_DX, m);
  camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, m);
}

// The model's part of a frame: the pose of the frame and the skinning of the
// preview's copies.
struct PosedCopies {
  void Pose(Character& ch, int frame) {
    ch.joints.CalcPose(pose, kMotion, frame);
    ch.joints.GetJointView(joints);
    skins.Sync(ch.meshes.GetMeshList());
    skins.Skin(pose, joints);
  }
  CMEJointAbsoluteArray pose;
  CMEJointArray joints{FALSE};
  CPreviewSkinArray skins;
};

// The preview's frame without its window: pose, skin, one scene.
template <class Device>
class PreviewFrameOn {
 public:
  explicit PreviewFrameOn(const Character& ch) {
    m_bCreated = m_Device.Create(nullptr);
    m_Window.CreateEx(0, NULL, "preview", WS_POPUP | WS_VISIBLE, CRect(0, 0, kViewSize, kViewSize), NULL, 0);
    m_Target.SetUsable(kDevType, m_Device.CreateRenderTarget(&m_Target, &m_Window, CIntPoint(kViewSize, kViewSize)));
    PreviewCamera(m_Camera, ch.bounds);
  }

  // 0 when the device could not be made (no Direct3D, no chooser).
  BOOL IsCreated() const { return m_bCreated; }

  void Frame(Character& ch, int frame) {
    Pose(ch, frame);
    Draw();
  }
  // The model's part: the pose and the skinning of the preview's copies.
  void Pose(Character& ch, int frame) { m_Posed.Pose(ch, frame); }
  // The drawing of the posed copies, into the window.
  void Draw() {
    Device& d = m_Device;
    d.SetRenderTarget(&m_Target);
    d.m_byRendMode = RENDTYPE_NORMAL;
    if (!d.BeginScene_Normal()) return;
    d.SetTargetDevice(&d);
    d.StartDraw();
    d.ClearRenderTarget(0xFF37611E);
    d.ClearZBuffer(1.0f);
    d.SetCameraState(&m_Camera);
    d.SetLight(&m_Light);
    d.AddDrawVertex(DEVPT_LINE, m_Origin, nullptr);
    PREVIEW_SKIPPED_FACES skipped;
    for (int i = 0; i < m_Posed.skins.GetSize(); ++i) DrawPreviewMesh(d, m_Posed.skins.GetSource(i), m_Posed.skins.GetPosed(i), skipped);
    d.EndDraw();
    d.EndScene();
    // Into the window, as the preview shows it.
    m_Target.Render(&m_Window, kDevType, CIntRect(0, 0, kViewSize, kViewSize));
  }

 private:
  static constexpr BYTE kDevType = std::is_same_v<Device, CDeviceDX> ? DEVICE_DEVTYPE_DX : DEVICE_DEVTYPE_GL;
  CWnd m_Window;
  Device m_Device;
  BOOL m_bCreated;
  CRenderTarget m_Target;
  CCamera m_Camera;
  CLight m_Light;
  COriginAxisVertex m_Origin;
  PosedCopies m_Posed;
};

// The same work by hand: the model's pose and skinning, then one context,
// one framebuffer object, the triangles from vertex arrays, read back.
using PreviewFrame = PreviewFrameOn<CDeviceGL>;

class BareFrame {
 public:
  explicit BareFrame(const Character& ch) {
    m_Fbo = m_Context.NewTarget(kViewSize);
    PreviewCamera(m_Camera, ch.bounds);
    m_Pixels.resize(kViewSize * kViewSize * 4);
  }

  void Frame(Character& ch, int frame) {
    Pose(ch, frame);
    Draw();
  }
  void Pose(Character& ch, int frame) { m_Posed.Pose(ch, frame); }
  void Draw() {
    m_Vertices.clear();
    for (int i = 0; i < m_Posed.skins.GetSize(); ++i) {
      const CMEMesh& mesh = m_Posed.skins.GetPosed(i);
      for (int f = 0; f < mesh.m_aFaces.GetSize(); ++f) bench_gl::AppendQuadTriangles(m_Vertices, mesh, mesh.m_aFaces[f]);
    }
    m_Context.MakeCurrent();
    m_Context.BindFramebuffer(m_Fbo);
    static const GLfloat kClear[3] = {0.22f, 0.38f, 0.12f};
    bench_gl::BeginLitScene(m_Camera, kViewSize, kClear, 60.0, 100.0);
    bench_gl::DrawLitTriangles(m_Vertices, kMeshColor);
    glDisableClientState(GL_VERTEX_ARRAY);
    glReadPixels(0, 0, kViewSize, kViewSize, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    m_Context.EndFrame();
  }

 private:
  bench_gl::BareContext m_Context;
  GLuint m_Fbo = 0;
  CCamera m_Camera;
  PosedCopies m_Posed;
  std::vector<float> m_Vertices;
  std::vector<unsigned char> m_Pixels;
};

// The anchor: the same pose and skinning, then the posed vertices into one
// buffer object and the faces drawn from it by index, the best plain OpenGL
// allows for this frame.
class AnchorFrame {
 public:
  explicit AnchorFrame(Character& ch) {
    m_Fbo = m_Context.NewTarget(kViewSize);
    PreviewCamera(m_Camera, ch.bounds);
    m_Pixels.resize(kViewSize * kViewSize * 4);
    m_pIndexed = std::make_unique<bench_gl::IndexedCharacter>(ch.meshes);
  }

  void Frame(Character& ch, int frame) {
    Pose(ch, frame);
    Draw();
  }
  void Pose(Character& ch, int frame) { m_Posed.Pose(ch, frame); }
  // The posed vertices uploaded once, the faces drawn by index.
  void Draw() {
    m_Context.MakeCurrent();
    m_Meshes.clear();
    for (int i = 0; i < m_Posed.skins.GetSize(); ++i) m_Meshes.push_back(&m_Posed.skins.GetPosed(i));
    m_pIndexed->Upload(m_Meshes);
    m_Context.BindFramebuffer(m_Fbo);
    static const GLfloat kClear[3] = {0.22f, 0.38f, 0.12f};
    bench_gl::BeginLitScene(m_Camera, kViewSize, kClear, 60.0, 100.0);
    m_pIndexed->DrawFaces(kMeshColor);
    glReadPixels(0, 0, kViewSize, kViewSize, GL_BGRA, GL_UNSIGNED_BYTE, m_Pixels.data());
    m_Context.EndFrame();
  }

 private:
  bench_gl::BareContext m_Context;
  std::unique_ptr<bench_gl::IndexedCharacter> m_pIndexed;
  GLuint m_Fbo = 0;
  CCamera m_Camera;
  PosedCopies m_Posed;
  std::vector<const CMEMesh*> m_Meshes;
  std::vector<unsigned char> m_Pixels;
};

// The program reports every traced operation to its run-state trace.
struct TraceInstalled {
  TraceInstalled() { gpRunStateTrace = &trace; }
  ~TraceInstalled() { gpRunStateTrace = nullptr; }
  CRunStateTrace trace;
};

// The model part alone: pose and skinning into the preview's copies.
void BM_PreviewPoseAndSkin(benchmark::State& state) {
  Character& ch = SharedCharacter();
  PosedCopies posed;
  int frame = 0;
  for (auto _ : state) posed.Pose(ch, frame++ % 96);
}
BENCHMARK(BM_PreviewPoseAndSkin)->Unit(benchmark::kMillisecond);

template <class Device>
void BM_PreviewFrame(benchmark::State& state) {
  TraceInstalled trace;
  Character& ch = SharedCharacter();
  PreviewFrameOn<Device> preview(ch);
  if (!preview.IsCreated()) {
    state.SkipWithError("no device");
    return;
  }
  int frame = 0;
  for (auto _ : state) preview.Frame(ch, frame++ % 96);
  ReportSize(state, ch);
}
BENCHMARK(BM_PreviewFrame<CDeviceGL>)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PreviewFrame<CDeviceDX>)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareFrame(benchmark::State& state) {
  Character& ch = SharedCharacter();
  BareFrame bare(ch);
  int frame = 0;
  for (auto _ : state) bare.Frame(ch, frame++ % 96);
  ReportSize(state, ch);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AnchorFrame(benchmark::State& state) {
  Character& ch = SharedCharacter();
  AnchorFrame anchor(ch);
  int frame = 0;
  for (auto _ : state) anchor.Frame(ch, frame++ % 96);
  ReportSize(state, ch);
}
BENCHMARK(BM_AnchorFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The two devices, the bare program and the anchor, frame by frame, so that
// all see the same load; the best of each (a busy machine only ever adds
// time). Each poses and skins its own copies first; that part is the
// model's and the same for all, so it is timed apart (pose_skin_ms), and
// the drawing of each is set against the anchor's drawing. The *_ms frame
// figures are the whole frame (pose, skin, drawing) as before. The size is
// the character's positions.
void BM_PreviewRatio(benchmark::State& state) {
  TraceInstalled trace;
  Character& ch = SharedCharacter(static_cast<int>(state.range(0)));
  PreviewFrameOn<CDeviceGL> gl(ch);
  PreviewFrameOn<CDeviceDX> dx(ch);
  BareFrame bare(ch);
  AnchorFrame anchor(ch);
  if (!dx.IsCreated()) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  auto timed = [](auto&& work) { return MillisecondsOf(work); };
  double bestGl = 1e30, bestDx = 1e30, bestBare = 1e30, bestAnchor = 1e30, bestPose = 1e30;
  int frame = 0;
  for (auto _ : state) {
    const int f = frame % 96;
    bestPose = std::min(bestPose, timed([&] { gl.Pose(ch, f); }));
    bestGl = std::min(bestGl, timed([&] { gl.Draw(); }));
    dx.Pose(ch, f);
    bestDx = std::min(bestDx, timed([&] { dx.Draw(); }));
    bare.Pose(ch, f);
    bestBare = std::min(bestBare, timed([&] { bare.Draw(); }));
    anchor.Pose(ch, f);
    bestAnchor = std::min(bestAnchor, timed([&] { anchor.Draw(); }));
    ++frame;
  }
  state.counters["pose_skin_ms"] = bestPose;
  state.counters["gl_draw_ms"] = bestGl;
  state.counters["dx_draw_ms"] = bestDx;
  state.counters["bare_draw_ms"] = bestBare;
  state.counters["anchor_draw_ms"] = bestAnchor;
  state.counters["gl_draw_over_anchor"] = bestGl / bestAnchor;
  state.counters["dx_draw_over_anchor"] = bestDx / bestAnchor;
  state.counters["dx_over_gl"] = bestDx / bestGl;
  state.counters["gl_ms"] = bestPose + bestGl;
  state.counters["dx_ms"] = bestPose + bestDx;
  state.counters["anchor_ms"] = bestPose + bestAnchor;
  state.counters["gl_over_anchor"] = (bestPose + bestGl) / (bestPose + bestAnchor);
  state.counters["dx_over_anchor"] = (bestPose + bestDx) / (bestPose + bestAnchor);
  state.counters["gl_fps"] = 1000.0 / (bestPose + bestGl);
  state.counters["dx_fps"] = 1000.0 / (bestPose + bestDx);
  ReportSize(state, ch);
}
BENCHMARK(BM_PreviewRatio)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PreviewRatio)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_PreviewRatio)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The program started without a document of its own, its new document
// holding the character with its motion selected.
struct PacedProgram {
  PacedProgram() {
    bench_program::Start();
    doc = bench_program::ActiveDocument();
    if (doc == nullptr) return;
    BuildCharacter(*doc->GetJointContainer(), *doc->GetMeshContainer());
    doc->SetSelMotionId(kMotion);
    doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
    VeskPumpMessages();
  }

  ~PacedProgram() { bench_program::Close(); }

  CVeskDoc* doc = nullptr;
};

// One iteration is one opening of the preview, playing for two seconds in
// the dialog's own modal loop, as the user sees it: the player sleeps until
// a frame is due and asks for it, the user-interface thread poses, skins,
// draws and copies it to the window. A closer thread asks the dialog to
// close, as the close box would. fps counts the frames drawn after the first
// one of each opening over the time to the last one; 75 means the pace held.
// draw_ms is what one of those frames took on the user-interface thread
// (pose, skin, draw, copy to the window), the part of the 13 ms the pace
// cannot shorten.
void BM_PreviewPaced(benchmark::State& state) {
  PacedProgram program;
  if (program.doc == nullptr) {
    state.SkipWithError("the program did not start");
    return;
  }
  constexpr auto kPlayTime = std::chrono::seconds(2);
  double frames = 0.0, seconds = 0.0, drawMs = 0.0;
  for (auto _ : state) {
    int firstFrames = 0;
    DWORD firstTime = 0;
    double firstDrawMs = 0.0;
    std::thread closer;
    VeskSetModalHook([&](const VeskModalRequest& request) -> INT_PTR {
      auto* dialog = dynamic_cast<CDGMotionPreview*>(CWnd::FromHandlePermanent(request.hwnd));
      if (request.kind != VESK_MODAL_DIALOG || dialog == nullptr) return IDCANCEL;
      CWNDMotionPreview& view = dialog->GetRenderWnd();
      while (view.GetDrawnFrames() == 0) VeskPumpMessages();
      firstFrames = view.GetDrawnFrames();
      firstTime = view.GetLastFrameTime();
      firstDrawMs = view.GetDrawMilliseconds();
      const HWND hDialog = dialog->m_hWnd;
      closer = std::thread([hDialog, kPlayTime] {
        std::this_thread::sleep_for(kPlayTime);
        ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
      });
      // The dialog's own loop runs until the close.
      return 0;
    });
    CDGMotionPreview dialog(program.doc, gpMainFrame->m_dtPreviewOption, gpMainFrame);
    dialog.DoModal();
    closer.join();
    VeskSetModalHook(nullptr);
    const CWNDMotionPreview& view = dialog.GetRenderWnd();
    frames += view.GetDrawnFrames() - firstFrames;
    seconds += (view.GetLastFrameTime() - firstTime) / 1000.0;
    drawMs += view.GetDrawMilliseconds() - firstDrawMs;
  }
  state.counters["fps"] = seconds > 0.0 ? frames / seconds : 0.0;
  state.counters["frame_ms"] = frames > 0.0 ? 1000.0 * seconds / frames : 0.0;
  state.counters["draw_ms"] = frames > 0.0 ? drawMs / frames : 0.0;
}
BENCHMARK(BM_PreviewPaced)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
