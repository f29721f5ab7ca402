// The edit view's frame on a character imported as the import command
// imports it from a generated Metasequoia file of 50,000 positions in five
// tubes (about 200,000 vertex records: every face corner is a vertex of its
// own), 100 joints standing in a column through it: four 512 x 512 views
// drawn through the OpenGL device and through the Direct3D device as the
// edit view draws them (filled faces, wire frame, origin axes, bone frames
// and joint marks, a mark on every vertex position; the meshes and marks are
// queued by the view's own code), against a bare OpenGL program that draws
// the same lit triangles from vertex arrays into four framebuffer objects
// and reads them back (and, for comparison, the same program drawing the
// wire frame and the marks too), and against the anchor: plain OpenGL
// drawing the same picture the best way it allows (the posed vertices
// uploaded once per frame into a buffer object shared by the four views,
// faces and edges drawn from it by index, each edge once), on one thread and
// on four (one context a view, each on its own thread, each uploading the
// posed vertices for its view). The devices draw the four views as the
// program does: at the same time on the render workers, each view with a
// device of its own. All run in this one program, so their ratios are
// measured on the same machine and load; BM_Ratio and BM_DeviceRatio report
// them, and every benchmark prints the character's size. The drag through
// the program is held against two more plain programs (PlainViews: four
// views on four threads from buffers of one share group, one skinning on
// eight threads and uploading once a step, one the rasteriser's floor),
// which bench/drag_x.py steps through --serve-plain. The benchmarks
// that take a size (its positions: 5,000, 50,000, 200,000, 800,000) can be
// picked by it, e.g. --benchmark_filter='BM_DeviceRatio/50000'.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "BareGL.h"
#include "PlainDrag.h"
#include "BenchClock.h"
#include "BenchCommands.h"
#include "BenchImport.h"
#include "BenchProgram.h"
#include "BenchSizes.h"
#include "ComMode.h"
#include "DeviceDX.h"
#include "DeviceGL.h"
#include "DibSurface.h"
#include "EditGizmo.h"
#include "GdiWrappers.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MarkShapes.h"
#include "MatrixControllerDll.h"
#include "MeshContainer.h"
#include "RenderTarget.h"
#include "RenderWorkers.h"
#include "RunStateTrace.h"
#include "VertexServer.h"
#include "VertexServerMesh.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "ViewGeometry.h"
#include "winbase.h"
#include "windlg.h"
#include "wingl.h"
#include "afxwin.h"

namespace {

constexpr int kJoints = 100;
constexpr int kParts = 5;
constexpr int kViewSize = 512;
constexpr int kViews = 4;
constexpr DWORD kBackground = 0xFF505050;
constexpr float kMeshColor[4] = {0.8f, 0.7f, 0.6f, 1.0f};

// The skeleton of the benchmarks' character: 100 joints in a column through
// it, in a tree of three children a joint, every third a skin joint; each
// vertex bound to a joint by its height, the faces given the mesh colour.
void AddSkeleton(CMEJointContainer& joints, CMEMeshContainer& meshes, const bench_import::Bounds& bounds) {
  for (int i = 1; i < kJoints; ++i) {
    joints.AddJoint((i - 1) / 3, -1);
    CMEJoint& joint = *joints.GetJoint(i);
    joint.OPOS = bench_import::ColumnJoint(bounds, static_cast<float>(i) / kJoints);
    joint.JTP = static_cast<BYTE>(i % 3 == 0 ? JTYPE_SKIN : JTYPE_BONE);
    joint.BRG = 0.01f * bounds.Height();
    joint.SRG = 0.008f * bounds.Height();
  }
  bench_import::BindByHeight(meshes, kJoints, bounds);
  bench_import::ColourMaterials(meshes, kMeshColor, false);
}

struct Character {
  CMEJointContainer joints;
  CMEMeshContainer meshes;
  bench_import::Bounds bounds;
  bench_import::Sizes sizes;
  int positions;

  explicit Character(int iPositions) : positions(iPositions) {
    joints.Init();
    bench_import::Import(bench_sizes::CharacterFile(positions, kParts, "vesk_bench_views"), meshes);
    bounds = bench_import::BoundsOf(meshes);
    sizes = bench_import::SizesOf(meshes);
    AddSkeleton(joints, meshes, bounds);
    joints.UpdatePose(-1, 0);
    ForEachElement(meshes.GetMeshList(), [&](CMEMesh* p) { joints.DeformMesh(*p); });
    std::printf("character: %d positions imported as %d vertex records, %d faces, %d meshes, %d joints\n",
                positions, sizes.vertices, sizes.faces, sizes.meshes, kJoints);
  }
};

Character& SharedCharacter(int iPositions = bench_sizes::kDefaultSize) {
  return bench_sizes::SharedOfSize<Character>(iPositions);
}

// The placement of the bone frame shape from a joint's parent to the joint,
// as the view places it.
void BonePlacement(CMatrix4& m, const CVector3& from, const CVector3& to) {
  CVector3 dir, angles;
  CVector3::Subtract(dir, to, from);
  CMatrix4 r, t;
  CMatrix4::Scaling(m, 1, 1, CVector3::Length(dir));
  CVector3::DirectionToAngles(angles, dir);
  CMatrix4::RotationYawPitchRoll(r, angles);
  CMatrix4::Multiply(m, m, r);
  CMatrix4::TranslationV(t, from);
  CMatrix4::Multiply(m, m, t);
}

std::vector<CMEMesh*> MeshesOf(Character& ch) {
  std::vector<CMEMesh*> meshes;
  ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* p) { meshes.push_back(p); });
  return meshes;
}

void ReportSize(benchmark::State& state, const Character& ch) {
  state.counters["vertices"] = ch.sizes.vertices;
  state.counters["faces"] = ch.sizes.faces;
  state.counters["index_builds"] = GetMeshIndexBuildCount();
  state.counters["positions"] = ch.positions;
}

// Four cameras around the character's front (its faces are seen from -Z).
void ViewCamera(CCamera& camera, int view, const bench_import::Bounds& bounds) {
  const float yaw[kViews] = {0.0f, 0.5f, -0.6f, 0.2f};
  const float pitch[kViews] = {0.0f, 0.3f, -0.2f, 0.6f};
  // In radii of the character's bounding sphere, which a 45-degree view
  // takes in whole from about 2.6 radii.
  const float distance[kViews] = {2.4f, 2.6f, 2.2f, 1.7f};
  CMatrix4 rotation;
  CMatrix4::RotationYawPitchRoll(rotation, CVector3{pitch[view], yaw[view], 0.0f});
  CVector3 z{0, 0, 1}, y{0, 1, 0}, x;
  CVector3::Transform(z, z, rotation);
  CVector3::Transform(y, y, rotation);
  CVector3::Cross(x, y, z);
  const CVector3 centre = bounds.Centre();
  const float d = distance[view] * bounds.Radius();
  const float m[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0,
                       centre.x - z.x * d, centre.y - z.y * d, centre.z - z.z * d, 1};
  camera.SetProState(45.0f, 1.0f, 0.05f * bounds.Radius(), 10.0f * bounds.Radius());
  camera.SetCameraMatrix(DEVICE_DEVTYPE_DX, m);
  camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, m);
}

// The edit view's drawing of one frame into its target.
enum { PART_FACES = 1, PART_WIRE = 2, PART_JOINTS = 4, PART_MARKS = 8, PART_ALL = 15 };

// Together: the four views drawn at the same time on the render workers,
// the posed records of the meshes gathered once for all of them, as the
// program's views draw one redraw. One after another: each view on this
// thread, gathering its own, as they were drawn before.
enum class Drawing { Together, OneAfterAnother };

template <class Device>
class EditViewsOn {
 public:
  explicit EditViewsOn(Character& ch, int parts = PART_ALL, Drawing drawing = Drawing::Together)
      : m_iParts(parts), m_Drawing(drawing) {
    // A device a view, as each render worker draws with its own; the first
    // is made as the program makes its device, the others like it.
    m_bCreated = m_Devices[0].Create(nullptr);
    for (int v = 1; v < kViews && m_bCreated; ++v) m_bCreated = MakeLike(m_Devices[v], m_Devices[0]);
    for (int v = 0; v < kViews; ++v) {
      m_Targets[v] = std::make_unique<CRenderTarget>();
      m_Windows[v].CreateEx(0, NULL, "view", WS_POPUP | WS_VISIBLE, CRect(0, 0, kViewSize, kViewSize), NULL, 0);
      m_Targets[v]->SetUsable(kDevType, m_Devices[v].CreateRenderTarget(m_Targets[v].get(), &m_Windows[v],
                                                                        CIntPoint(kViewSize, kViewSize)));
      ViewCamera(m_Cameras[v], v, ch.bounds);
    }
  }

  // 0 when the device could not be made (no Direct3D, no chooser).
  BOOL IsCreated() const { return m_bCreated; }

  void Frame(Character& ch) {
    if (m_Drawing == Drawing::Together) {
      const std::vector<CMEMesh*> meshes = MeshesOf(ch);
      ShareMeshRecords(meshes.data(), static_cast<int>(meshes.size()), (m_iParts & PART_FACES) != 0,
                       (m_iParts & PART_WIRE) != 0, (m_iParts & PART_MARKS) != 0, -1);
      RunRenderJobs(kViews, [&](int v) { View(ch, v); });
      EndSharedMeshRecords();
    } else {
      for (int v = 0; v < kViews; ++v) View(ch, v);
    }
    // Into the views' windows on this thread, as the view shows them: the
    // picture read back (Direct3D presents its swap chain, OpenGL's bitmap is
    // copied).
    for (int v = 0; v < kViews; ++v) {
      m_Targets[v]->Render(&m_Windows[v], kDevType, CIntRect(0, 0, kViewSize, kViewSize));
    }
  }

  // A scene begun, cleared and ended in each view, one small triangle drawn:
  // what a frame costs besides its geometry.
  void EmptyFrame(int batches = 1) {
    for (int v = 0; v < kViews; ++v) {
      Device& d = m_Devices[v];
      d.SetRenderTarget(m_Targets[v].get());
      d.m_byRendMode = RENDTYPE_NORMAL;
      if (!d.BeginScene_Normal()) continue;
      d.StartDraw();
      d.ClearRenderTarget(kBackground);
      d.ClearZBuffer(1.0f);
      d.SetCameraState(&m_Cameras[v]);
      const DT_DEVVERTEX0 tri[3] = {{0, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0},
                                    {0, 1, 0, 0, 0, 1, 0xFFFFFFFF, 0},
                                    {1, 1, 0, 0, 0, 1, 0xFFFFFFFF, 0}};
      for (int b = 0; b < batches; ++b) {
        d.AddDrawVertex(DEVVERTYPE_0, DEVPT_TRI, tri, nullptr);
        d.Draw();
      }
      d.EndDraw();
      d.EndScene();
    }
  }

 private:
  static BOOL MakeLike(CDeviceGL& device, CDeviceGL&) { return device.Create(nullptr); }
  static BOOL MakeLike(CDeviceDX& device, CDeviceDX& model) { return device.CreateLike(model); }

  void View(Character& ch, int v) {
    Device& d = m_Devices[v];
    d.SetRenderTarget(m_Targets[v].get());
    d.m_byRendMode = RENDTYPE_NORMAL;
    if (!d.BeginScene_Normal()) return;
    d.SetTargetDevice(&d);
    d.StartDraw();
    d.ClearRenderTarget(kBackground);
    d.ClearZBuffer(1.0f);
    d.ClearStencil(0);
    d.SetLight(&m_Light);
    d.SetCameraState(&m_Cameras[v]);
    d.AddDrawVertex(DEVPT_LINE, m_Origin, nullptr);
    // The meshes, then the joints over a cleared depth buffer, then the
    // vertex marks, as the view's joint selection draws them.
    ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* pMesh) {
      QueueMeshIndexed(d, *pMesh, (m_iParts & PART_FACES) != 0, (m_iParts & PART_WIRE) != 0);
    });
    d.Draw();
    if (m_iParts & PART_JOINTS) {
      d.ClearZBuffer(1.0f);
      DrawJoints(ch, v);
    }
    if (m_iParts & PART_MARKS) {
      VIEW_PROJECTION placement;
      m_Cameras[v].GetCameraMatrix(DEVICE_DEVTYPE_GL, placement.camera);
      m_Cameras[v].GetProjMatrix(DEVICE_DEVTYPE_GL, placement.projection.m);
      m_Cameras[v].GetViewMatrix(DEVICE_DEVTYPE_GL, placement.view.m);
      placement.target = CIntPoint(kViewSize, kViewSize);
      ForEachElement(ch.meshes.GetMeshList(),
                     [&](CMEMesh* pMesh) { QueueVertexMarks(d, *pMesh, placement, -1, nullptr); });
    }
    d.EndDraw();
    d.EndScene();
  }

  void DrawJoints(Character& ch, int v) {
    CMatrix4 placement;
    m_Cameras[v].GetCameraMatrix(DEVICE_DEVTYPE_GL, placement);
    CBoneFrameVertex& bone = m_Bone[v];
    CJointMarkVertex& mark = m_Mark[v];
    ForEachElement(ch.joints.GetJointList(), [&](CMEJoint* pJoint) {
      const CMEJoint* pParent = ch.joints.GetJoint(pJoint->GetParentId());
      if (pParent != nullptr && pParent != pJoint) {
        CMatrix4 m;
        BonePlacement(m, pParent->OPOS, pJoint->OPOS);
        bone.Calc(m);
        m_Devices[v].AddDrawVertex(DEVPT_LINE, bone, nullptr);
      }
      mark.Calc(pJoint->OPOS, CQuaternion{0, 0, 0, 1}, placement);
      m_Devices[v].AddDrawVertex(DEVPT_LINE, mark, nullptr);
    });
  }

  int m_iParts;
  Drawing m_Drawing;
  Device m_Devices[kViews];
  BOOL m_bCreated;
  static constexpr BYTE kDevType = std::is_same_v<Device, CDeviceDX> ? DEVICE_DEVTYPE_DX : DEVICE_DEVTYPE_GL;
  CWnd m_Windows[kViews];
  std::unique_ptr<CRenderTarget> m_Targets[kViews];
  CCamera m_Cameras[kViews];
  CLight m_Light;
  COriginAxisVertex m_Origin;
  CBoneFrameVertex m_Bone[kViews];
  CJointMarkVertex m_Mark[kViews];
};

using EditViews = EditViewsOn<CDeviceGL>;

// A bare OpenGL program: one context, four framebuffer objects, the same
// lit triangles from vertex arrays, each target read back. With the overlay
// it also draws what the edit view draws over the faces that costs: the
// wire frame (the same quarter of a million lines, from one array) and a
// 4-pixel square on every vertex position (from one array per view).
class BareViews {
 public:
  explicit BareViews(Character& ch, bool overlay = false) : m_bOverlay(overlay) {
    for (int v = 0; v < kViews; ++v) {
      m_Fbo[v] = m_Context.NewTarget(kViewSize);
      ViewCamera(m_Cameras[v], v, ch.bounds);
    }
    Refill(ch);
    m_Pixels.resize(kViewSize * kViewSize * 4);
  }
  // The same triangles: each quad's 0-1-2 and 2-3-0, and its outline and
  // diagonal, from the posed positions (again after every change of the
  // pose).
  void Refill(Character& ch) {
    m_Vertices.clear();
    m_Lines.clear();
    ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* pMesh) {
      for (int f = 0; f < pMesh->m_aFaces.GetSize(); ++f) {
        const ME_FACE& face = pMesh->m_aFaces[f];
        bench_gl::AppendQuadTriangles(m_Vertices, *pMesh, face);
        if (!m_bOverlay) continue;
        for (int k : {0, 1, 1, 3, 3, 0, 1, 2, 2, 3}) {
          const ME_VERTEX& v = pMesh->m_aVertices[face.UVR[k]];
          m_Lines.insert(m_Lines.end(), {v.PW[0], v.PW[1], v.PW[2]});
        }
      }
    });
  }
  void Frame(Character& ch) {
    m_Context.MakeCurrent();
    static const GLfloat kClear[3] = {0.31f, 0.31f, 0.31f};
    for (int v = 0; v < kViews; ++v) {
      m_Context.BindFramebuffer(m_Fbo[v]);
      bench_gl::BeginLitScene(m_Cameras[v], kViewSize, kClear, 45.0, 1000.0);
      bench_gl::DrawLitTriangles(m_Vertices, kMeshColor);
      if (m_bOverlay) Overlay(ch, v);
      glDisableClientState(GL_VERTEX_ARRAY);
      glReadPixels(0, 0, kViewSize, kViewSize, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    }
    m_Context.EndFrame();
  }

 private:
  void Overlay(Character& ch, int v) {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
    glVertexPointer(3, GL_FLOAT, 0, m_Lines.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_Lines.size() / 3));
    CMatrix4 projection, view;
    m_Cameras[v].GetProjMatrix(DEVICE_DEVTYPE_GL, projection.m);
    m_Cameras[v].GetViewMatrix(DEVICE_DEVTYPE_GL, view.m);
    m_Marks.clear();
    ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* pMesh) {
      for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
        const ME_VERTEX& vertex = pMesh->m_aVertices[i];
        if (vertex.MVI >= 0) continue;
        CIntPoint s;
        WorldToScreen(s, CVector3{vertex.PW[0], vertex.PW[1], vertex.PW[2]}, CIntPoint(kViewSize, kViewSize),
                      projection, view);
        if (s.x < 0 || s.y < 0 || s.x >= kViewSize || s.y >= kViewSize) continue;
        const float x = static_cast<float>(s.x), y = static_cast<float>(s.y);
        m_Marks.insert(m_Marks.end(), {x - 2, y - 2, x + 2, y - 2, x + 2, y + 2, x + 2, y + 2, x - 2, y + 2, x - 2,
                                       y - 2});
      }
    });
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, kViewSize - 0.5, kViewSize - 0.5, -0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glVertexPointer(2, GL_FLOAT, 0, m_Marks.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_Marks.size() / 2));
  }

  bool m_bOverlay;
  std::vector<float> m_Lines;
  std::vector<float> m_Marks;
  bench_gl::BareContext m_Context;
  GLuint m_Fbo[kViews] = {};
  CCamera m_Cameras[kViews];
  std::vector<float> m_Vertices;
  std::vector<unsigned char> m_Pixels;
};

// The anchor: what plain OpenGL needs at best for the edit view's picture.
// One context, four framebuffer objects; per frame the posed vertices go
// into one buffer object once for all four views, and each view draws the
// lit faces, the wire frame (each edge once) and a 4-pixel point on every
// position by index from it, the joints' bone frames and marks (the
// program's own shapes) over a cleared depth buffer, and reads its picture
// back.
// The joints' bone frames and marks: coloured lines from one array, an odd
// last vertex left out.
void DrawColouredLines(const std::vector<DT_DEVVERTEX2>& lines) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(DT_DEVVERTEX2), &lines[0].x);
  glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(DT_DEVVERTEX2), &lines[0].color);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() & ~size_t(1)));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

class AnchorViews {
 public:
  explicit AnchorViews(Character& ch) : m_Indexed(ch.meshes) {
    for (int v = 0; v < kViews; ++v) {
      m_Fbo[v] = m_Context.NewTarget(kViewSize);
      ViewCamera(m_Cameras[v], v, ch.bounds);
    }
    m_Context.EndFrame();
    m_Pixels.resize(kViewSize * kViewSize * 4);
  }

  int GetEdgeCount() const { return m_Indexed.GetEdgeCount(); }

  void Frame(Character& ch) {
    m_Context.MakeCurrent();
    m_Meshes.clear();
    ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* pMesh) { m_Meshes.push_back(pMesh); });
    m_Indexed.Upload(m_Meshes);
    // The bone frames are the same in every view.
    m_Bones.clear();
    ForEachElement(ch.joints.GetJointList(), [&](CMEJoint* pJoint) {
      const CMEJoint* pParent = ch.joints.GetJoint(pJoint->GetParentId());
      if (pParent == nullptr || pParent == pJoint) return;
      CMatrix4 m;
      BonePlacement(m, pParent->OPOS, pJoint->OPOS);
      m_Bone.Calc(m);
      m_Bones.insert(m_Bones.end(), m_Bone.GetData(), m_Bone.GetData() + m_Bone.GetSize());
    });
    static const GLfloat kClear[3] = {0.31f, 0.31f, 0.31f};
    static const float kWire[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const float kMark[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int v = 0; v < kViews; ++v) {
      m_Context.BindFramebuffer(m_Fbo[v]);
      bench_gl::BeginLitScene(m_Cameras[v], kViewSize, kClear, 45.0, 1000.0);
      m_Indexed.DrawFaces(kMeshColor);
      m_Indexed.DrawEdges(kWire);
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawJoints(ch, v);
      m_Indexed.DrawPoints(kMark);
      glReadPixels(0, 0, kViewSize, kViewSize, GL_BGRA, GL_UNSIGNED_BYTE, m_Pixels.data());
    }
    m_Context.EndFrame();
  }

 private:
  void DrawJoints(Character& ch, int v) {
    CMatrix4 placement;
    m_Cameras[v].GetCameraMatrix(DEVICE_DEVTYPE_GL, placement);
    m_Lines = m_Bones;
    ForEachElement(ch.joints.GetJointList(), [&](CMEJoint* pJoint) {
      m_Mark.Calc(pJoint->OPOS, CQuaternion{0, 0, 0, 1}, placement);
      m_Lines.insert(m_Lines.end(), m_Mark.GetData(), m_Mark.GetData() + m_Mark.GetSize());
    });
    DrawColouredLines(m_Lines);
  }

  bench_gl::BareContext m_Context;
  bench_gl::IndexedCharacter m_Indexed;
  GLuint m_Fbo[kViews] = {};
  CCamera m_Cameras[kViews];
  std::vector<const CMEMesh*> m_Meshes;
  std::vector<DT_DEVVERTEX2> m_Bones, m_Lines;
  CBoneFrameVertex m_Bone;
  CJointMarkVertex m_Mark;
  std::vector<unsigned char> m_Pixels;
};

// A joint of the column nudged aside and back by turns, and the pose of the
// joints computed again.
void MoveJoint(Character& ch, int step) {
  CMEJoint& joint = *ch.joints.GetJoint(1 + step % (kJoints - 1));
  const float nudge = 0.001f * ch.bounds.Height();
  joint.OPOS.x += (step & 1) ? nudge : -nudge;
  ch.joints.SetUpdate();
  ch.joints.UpdatePose(-1, 0);
}

// A step of the drag as the model takes it: the joint moved, the pose and
// every mesh's skin computed again.
void PoseStep(Character& ch, int step) {
  MoveJoint(ch, step);
  ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* p) { ch.joints.DeformMesh(*p); });
}

// What a view of the plain programs on four threads keeps for itself: the
// joints' shapes and the array they are drawn from, its picture read back.
struct PlainViewLane {
  std::vector<DT_DEVVERTEX2> lines;
  CBoneFrameVertex bone;
  CJointMarkVertex mark;
  std::vector<unsigned char> pixels = std::vector<unsigned char>(kViewSize * kViewSize * 4);
};

// One view of the plain programs on four threads into the bound
// framebuffer, from the posed vertices in `indexed`: the lit faces, the wire
// frame, the bone frames and joint marks over a cleared depth buffer, a
// point on every position, the picture read back.
void DrawAnchorView(Character& ch, bench_gl::IndexedCharacter& indexed, const CCamera& camera,
                    PlainViewLane& lane) {
  static const GLfloat kClear[3] = {0.31f, 0.31f, 0.31f};
  static const float kWire[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  static const float kMark[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bench_gl::BeginLitScene(camera, kViewSize, kClear, 45.0, 1000.0);
  indexed.DrawFaces(kMeshColor);
  indexed.DrawEdges(kWire);
  glClear(GL_DEPTH_BUFFER_BIT);
  CMatrix4 placement;
  camera.GetCameraMatrix(DEVICE_DEVTYPE_GL, placement);
  CBoneFrameVertex& bone = lane.bone;
  CJointMarkVertex& mark = lane.mark;
  std::vector<DT_DEVVERTEX2>& lines = lane.lines;
  lines.clear();
  ForEachElement(ch.joints.GetJointList(), [&](CMEJoint* pJoint) {
    const CMEJoint* pParent = ch.joints.GetJoint(pJoint->GetParentId());
    if (pParent != nullptr && pParent != pJoint) {
      CMatrix4 m;
      BonePlacement(m, pParent->OPOS, pJoint->OPOS);
      bone.Calc(m);
      lines.insert(lines.end(), bone.GetData(), bone.GetData() + bone.GetSize());
    }
    mark.Calc(pJoint->OPOS, CQuaternion{0, 0, 0, 1}, placement);
    lines.insert(lines.end(), mark.GetData(), mark.GetData() + mark.GetSize());
  });
  DrawColouredLines(lines);
  indexed.DrawPoints(kMark);
  glReadPixels(0, 0, kViewSize, kViewSize, GL_BGRA, GL_UNSIGNED_BYTE, lane.pixels.data());
}

// The anchor on four threads: plain OpenGL with the views drawn at once, as
// Mesa does the vertex work on the thread that calls it. Each view has its
// own context on its own thread (PlainContexts sharing nothing, so each
// uploads the posed vertices for its view) and draws what AnchorViews draws;
// the frame ends when all four pictures are read back.
class AnchorViewsThreaded {
 public:
  explicit AnchorViewsThreaded(Character& ch)
      : m_Contexts(kViews, bench_gl::PlainContexts::Sharing::None), m_Team(kViews) {
    m_Team.Run([&](int v) {
      Lane& lane = m_Lanes[v];
      m_Contexts.MakeCurrent(v);
      lane.indexed = std::make_unique<bench_gl::IndexedCharacter>(ch.meshes);
      lane.fbo = bench_gl::NewFramebuffer(kViewSize);
      bench_gl::BindFramebuffer(0);
      ViewCamera(lane.camera, v, ch.bounds);
    });
  }
  ~AnchorViewsThreaded() {
    m_Team.Run([&](int v) {
      m_Lanes[v].indexed.reset();
      m_Contexts.Release();
    });
  }

  void Frame(Character& ch) {
    m_Meshes.clear();
    ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* pMesh) { m_Meshes.push_back(pMesh); });
    m_Team.Run([&](int v) { View(ch, m_Lanes[v]); });
  }

 private:
  struct Lane : PlainViewLane {
    std::unique_ptr<bench_gl::IndexedCharacter> indexed;
    GLuint fbo = 0;
    CCamera camera;
  };

  void View(Character& ch, Lane& lane) {
    lane.indexed->Upload(m_Meshes);
    bench_gl::BindFramebuffer(lane.fbo);
    DrawAnchorView(ch, *lane.indexed, lane.camera, lane);
    bench_gl::BindFramebuffer(0);
  }

  bench_gl::PlainContexts m_Contexts;
  bench_gl::ThreadTeam m_Team;
  Lane m_Lanes[kViews];
  std::vector<const CMEMesh*> m_Meshes;
};

// The two plain programs the drag step through the program is held against,
// each drawing what AnchorViewsThreaded draws, four views on four threads,
// each thread with its own context of one share group (PlainContexts), all
// drawing from the same buffer objects:
// - skinned on eight threads: a step poses the joints, skins the vertex
//   records with PlainSkin split over eight threads into one array, and the
//   first view's thread uploads that array once into a buffer object the
//   four contexts share before the four draw from it. One upload for all
//   (a quarter of the copying of one upload per context from the same
//   array) needs the share group; the views start drawing only once it is
//   done, so no context draws while another uploads;
// - the rasteriser's floor: no skinning, the posed positions uploaded once
//   when it is made, and a step poses only the joints (their frames and
//   marks move) before the same four views are drawn.
class PlainViews {
 public:
  enum class Kind { SkinnedOnEightThreads, RasteriserFloor };
  static constexpr int kSkinThreads = 8;

  explicit PlainViews(Character& ch)
      : m_Contexts(kViews, bench_gl::PlainContexts::Sharing::OneGroup), m_Skin(ch.meshes, ch.joints), m_Skinners(kSkinThreads), m_Drawers(kViews),
        m_Uploaded(kViews) {
    m_Drawers.Run([&](int v) {
      m_Contexts.MakeCurrent(v);
      if (v != 0) return;
      // The buffer objects of the share group, made and filled before any
      // other context uses them.
      std::vector<const CMEMesh*> meshes;
      ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* pMesh) { meshes.push_back(pMesh); });
      m_Skinned = std::make_unique<bench_gl::IndexedCharacter>(ch.meshes);
      m_Floor = std::make_unique<bench_gl::IndexedCharacter>(ch.meshes);
      m_Floor->Upload(meshes);
      glFinish();
    });
    m_Drawers.Run([&](int v) {
      m_Fbo[v] = bench_gl::NewFramebuffer(kViewSize);
      bench_gl::BindFramebuffer(0);
      ViewCamera(m_Cameras[v], v, ch.bounds);
    });
  }
  ~PlainViews() {
    m_Drawers.Run([&](int v) {
      if (v == 0) {
        m_Skinned.reset();
        m_Floor.reset();
      }
      m_Contexts.Release();
    });
  }

  void Step(Character& ch, Kind kind, int step) {
    MoveJoint(ch, step);
    const bool skinned = kind == Kind::SkinnedOnEightThreads;
    if (skinned) {
      m_Skin.TakePose(ch.joints);
      m_Skinners.Run([&](int part) { m_Skin.Pose(m_Skinned->Staging(), part, kSkinThreads); });
    }
    m_Drawers.Run([&](int v) {
      if (skinned) {
        if (v == 0) {
          m_Skinned->UploadStaging();
          glFlush();
        }
        m_Uploaded.arrive_and_wait();
      }
      bench_gl::BindFramebuffer(m_Fbo[v]);
      DrawAnchorView(ch, skinned ? *m_Skinned : *m_Floor, m_Cameras[v], m_Lanes[v]);
      bench_gl::BindFramebuffer(0);
    });
  }

  const std::vector<unsigned char>& Picture(int v) const { return m_Lanes[v].pixels; }

  // What the last step drew in view v: the pixels that are not the
  // background (a plain program that drew nothing would be fast for nothing).
  int DrawnPixels(int v) const {
    const std::vector<unsigned char>& pixels = m_Lanes[v].pixels;
    int drawn = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) drawn += pixels[i] != 0x4F || pixels[i + 1] != 0x4F;
    return drawn;
  }

  // The largest distance along an axis between the positions PlainSkin
  // gives and those of the model's own skinning, both of a pose whose every
  // joint turns and moves its vertices (a drag's pose here turns none), in
  // radii of the character. The character is posed as it was again after.
  float SkinError(Character& ch) {
    CMEJointAbsoluteArray pose;
    ch.joints.GetJointAbsoluteArray(pose);
    for (int j = 0; j < pose.GetSize(); ++j) {
      CMatrix4 turn, shift;
      CMatrix4::RotationYawPitchRoll(turn, CVector3{0.01f * j, 0.02f * j, -0.015f * j});
      CMatrix4::Translation(shift, 0.001f * j * ch.bounds.Radius(), 0.0f, -0.002f * j * ch.bounds.Radius());
      CMatrix4::Multiply(pose[j].ABTRS, turn, shift);
    }
    std::vector<float> posed(static_cast<size_t>(m_Skin.GetCount()) * 6);
    m_Skin.TakePose(pose);
    for (int part = 0; part < 3; ++part) m_Skin.Pose(posed.data(), part, 3);
    const CMEJointArray noJoints(FALSE);
    const float* p = posed.data();
    float error = 0.0f;
    ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* pMesh) {
      pose.SkinMesh(*pMesh, noJoints);
      for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i, p += 6) {
        for (int c = 0; c < 3; ++c) error = std::max(error, std::abs(p[c] - pMesh->m_aVertices[i].PW[c]));
      }
      ch.joints.DeformMesh(*pMesh);
    });
    return error / ch.bounds.Radius();
  }

 private:
  bench_gl::PlainContexts m_Contexts;
  bench_gl::PlainSkin m_Skin;
  bench_gl::ThreadTeam m_Skinners;
  bench_gl::ThreadTeam m_Drawers;
  std::barrier<> m_Uploaded;
  std::unique_ptr<bench_gl::IndexedCharacter> m_Skinned, m_Floor;
  GLuint m_Fbo[kViews] = {};
  CCamera m_Cameras[kViews];
  PlainViewLane m_Lanes[kViews];
};

// The program reports every traced operation to its run-state trace.
struct TraceInstalled {
  TraceInstalled() { gpRunStateTrace = &trace; }
  ~TraceInstalled() { gpRunStateTrace = nullptr; }
  CRunStateTrace trace;
};

void BM_EditViewsOpenGL(benchmark::State& state) {
  TraceInstalled trace;
  Character& ch = SharedCharacter();
  EditViews views(ch, PART_ALL, state.range(0) ? Drawing::Together : Drawing::OneAfterAnother);
  for (auto _ : state) views.Frame(ch);
  ReportSize(state, ch);
}
// 1: the views drawn together, as the program draws them; 0: one after
// another on this thread, as they were drawn before.
BENCHMARK(BM_EditViewsOpenGL)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame through the Direct3D 8 device (the chooser must lie next to
// this program). Its scenes draw into the views' swap chains; presenting
// them into windows is not part of the frame, as the OpenGL frame does not
// copy its bitmaps into windows either.
void BM_EditViewsDirect3D(benchmark::State& state) {
  TraceInstalled trace;
  Character& ch = SharedCharacter();
  EditViewsOn<CDeviceDX> views(ch, PART_ALL, state.range(0) ? Drawing::Together : Drawing::OneAfterAnother);
  if (!views.IsCreated()) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  for (auto _ : state) views.Frame(ch);
  ReportSize(state, ch);
}
BENCHMARK(BM_EditViewsDirect3D)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The frame with only some of its layers: where the time goes.
void BM_EditViewLayers(benchmark::State& state) {
  std::unique_ptr<TraceInstalled> trace(state.range(1) ? new TraceInstalled : nullptr);
  Character& ch = SharedCharacter();
  EditViews views(ch, static_cast<int>(state.range(0)));
  for (auto _ : state) views.Frame(ch);
}
BENCHMARK(BM_EditViewLayers)
    ->Args({PART_FACES, 1})
    ->Args({PART_FACES, 0})
    ->Args({PART_FACES | PART_WIRE, 1})
    ->Args({PART_FACES | PART_WIRE, 0})
    ->Args({PART_JOINTS, 1})
    ->Args({PART_MARKS, 1})
    ->Args({PART_MARKS, 0})
    ->Args({PART_ALL, 0})
    ->Args({PART_WIRE, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_SceneOverhead(benchmark::State& state) {
  EditViews views(SharedCharacter());
  for (auto _ : state) views.EmptyFrame(static_cast<int>(state.range(0)));
}
BENCHMARK(BM_SceneOverhead)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 0: the lit triangles alone; 1: with the wire frame and the vertex marks,
// which is what OpenGL itself costs for the edit view's layers.
void BM_BareOpenGL(benchmark::State& state) {
  Character& ch = SharedCharacter();
  BareViews bare(ch, state.range(0) != 0);
  for (auto _ : state) bare.Frame(ch);
}
BENCHMARK(BM_BareOpenGL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both, interleaved frame by frame so that both see the same load; the
// counters give each one's mean time and their ratio. The bare program with
// the overlay runs in the same loop: overlay_ratio is the frame against
// what OpenGL itself needs for the same lines and marks.
void BM_Ratio(benchmark::State& state) {
  TraceInstalled trace;
  Character& ch = SharedCharacter();
  EditViews views(ch);
  BareViews bare(ch), overlay(ch, true);
  double ours = 0.0, theirs = 0.0, theirsOverlay = 0.0;
  LARGE_INTEGER frequency, t0, t1, t2, t3;
  QueryPerformanceFrequency(&frequency);
  const double msPerTick = 1000.0 / static_cast<double>(frequency.QuadPart);
  for (auto _ : state) {
    QueryPerformanceCounter(&t0);
    views.Frame(ch);
    QueryPerformanceCounter(&t1);
    bare.Frame(ch);
    QueryPerformanceCounter(&t2);
    overlay.Frame(ch);
    QueryPerformanceCounter(&t3);
    ours += static_cast<double>(t1.QuadPart - t0.QuadPart) * msPerTick;
    theirs += static_cast<double>(t2.QuadPart - t1.QuadPart) * msPerTick;
    theirsOverlay += static_cast<double>(t3.QuadPart - t2.QuadPart) * msPerTick;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["device_ms"] = ours / n;
  state.counters["bare_ms"] = theirs / n;
  state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
  state.counters["bare_overlay_ms"] = theirsOverlay / n;
  state.counters["overlay_ratio"] = theirsOverlay > 0.0 ? ours / theirsOverlay : 0.0;
  ReportSize(state, ch);
}
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One mouse move of a MOVE drag in the edit view (PoseStep, the benchmarks'
// step before its frame): the dragged joint is placed again (MoveJoint), the
// pose and the skin of every mesh are computed again, and the four views
// are drawn. The bare program does the same posing and skinning and then
// draws its triangles, so the ratio is that of the whole step the user waits
// for.

template <class Device>
void BM_DragStep(benchmark::State& state) {
  TraceInstalled trace;
  Character& ch = SharedCharacter(static_cast<int>(state.range(0)));
  EditViewsOn<Device> views(ch);
  if (!views.IsCreated()) {
    state.SkipWithError("no device");
    return;
  }
  BareViews bare(ch);
  double ours = 0.0, theirs = 0.0, posing = 0.0;
  LARGE_INTEGER frequency, t0, t1, t2, t3, t4;
  QueryPerformanceFrequency(&frequency);
  const double msPerTick = 1000.0 / static_cast<double>(frequency.QuadPart);
  int step = 0;
  for (auto _ : state) {
    QueryPerformanceCounter(&t0);
    PoseStep(ch, step++);
    QueryPerformanceCounter(&t1);
    views.Frame(ch);
    QueryPerformanceCounter(&t2);
    PoseStep(ch, step++);
    QueryPerformanceCounter(&t3);
    bare.Refill(ch);
    bare.Frame(ch);
    QueryPerformanceCounter(&t4);
    posing += static_cast<double>(t1.QuadPart - t0.QuadPart + t3.QuadPart - t2.QuadPart) * msPerTick / 2;
    ours += static_cast<double>(t2.QuadPart - t0.QuadPart) * msPerTick;
    theirs += static_cast<double>(t4.QuadPart - t2.QuadPart) * msPerTick;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pose_skin_ms"] = posing / n;
  state.counters["step_ms"] = ours / n;
  state.counters["bare_step_ms"] = theirs / n;
  state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
  ReportSize(state, ch);
}
BENCHMARK(BM_DragStep<CDeviceGL>)->Arg(bench_sizes::kDefaultSize)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_DragStep<CDeviceDX>)->Arg(bench_sizes::kDefaultSize)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The Direct3D device, the OpenGL device and the anchors in one loop, frame
// by frame and drag step by drag step, so that all see the same load: the
// best of each over the runs (a busy machine only ever adds time) and their
// ratios: each device against the other and against the anchors (on one
// thread, and on four: the goal). The posing and skinning of a step is the
// model's (the same for all) and is also timed alone. The size is the
// character's positions.
void BM_DeviceRatio(benchmark::State& state) {
  TraceInstalled trace;
  Character& ch = SharedCharacter(static_cast<int>(state.range(0)));
  EditViewsOn<CDeviceGL> gl(ch);
  EditViewsOn<CDeviceDX> dx(ch);
  AnchorViews anchor(ch);
  AnchorViewsThreaded anchor4(ch);
  if (!dx.IsCreated()) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  auto timed = [](auto&& work) { return MillisecondsOf(work); };
  double bestGlFrame = 1e30, bestDxFrame = 1e30, bestGlStep = 1e30, bestDxStep = 1e30;
  double bestAnchorFrame = 1e30, bestAnchorStep = 1e30, bestAnchor4Frame = 1e30, bestAnchor4Step = 1e30;
  double bestPose = 1e30;
  int step = 0;
  for (auto _ : state) {
    bestAnchorFrame = std::min(bestAnchorFrame, timed([&] { anchor.Frame(ch); }));
    bestAnchor4Frame = std::min(bestAnchor4Frame, timed([&] { anchor4.Frame(ch); }));
    bestGlFrame = std::min(bestGlFrame, timed([&] { gl.Frame(ch); }));
    bestDxFrame = std::min(bestDxFrame, timed([&] { dx.Frame(ch); }));
    bestPose = std::min(bestPose, timed([&] { PoseStep(ch, step++); }));
    bestAnchorStep = std::min(bestAnchorStep, timed([&] {
                                PoseStep(ch, step++);
                                anchor.Frame(ch);
                              }));
    bestAnchor4Step = std::min(bestAnchor4Step, timed([&] {
                                 PoseStep(ch, step++);
                                 anchor4.Frame(ch);
                               }));
    bestGlStep = std::min(bestGlStep, timed([&] {
                            PoseStep(ch, step++);
                            gl.Frame(ch);
                          }));
    bestDxStep = std::min(bestDxStep, timed([&] {
                            PoseStep(ch, step++);
                            dx.Frame(ch);
                          }));
  }
  state.counters["pose_skin_ms"] = bestPose;
  state.counters["anchor_frame_ms"] = bestAnchorFrame;
  state.counters["anchor4_frame_ms"] = bestAnchor4Frame;
  state.counters["gl_frame_ms"] = bestGlFrame;
  state.counters["dx_frame_ms"] = bestDxFrame;
  state.counters["frame_ratio"] = bestDxFrame / bestGlFrame;
  state.counters["gl_frame_over_anchor4"] = bestGlFrame / bestAnchor4Frame;
  state.counters["dx_frame_over_anchor4"] = bestDxFrame / bestAnchor4Frame;
  state.counters["anchor_step_ms"] = bestAnchorStep;
  state.counters["anchor4_step_ms"] = bestAnchor4Step;
  state.counters["gl_step_ms"] = bestGlStep;
  state.counters["dx_step_ms"] = bestDxStep;
  state.counters["step_ratio"] = bestDxStep / bestGlStep;
  state.counters["gl_step_over_anchor"] = bestGlStep / bestAnchorStep;
  state.counters["dx_step_over_anchor"] = bestDxStep / bestAnchorStep;
  state.counters["gl_step_over_anchor4"] = bestGlStep / bestAnchor4Step;
  state.counters["dx_step_over_anchor4"] = bestDxStep / bestAnchor4Step;
  state.counters["edges"] = anchor.GetEdgeCount();
  ReportSize(state, ch);
}
// Fewer rounds on the large characters, whose frames take seconds.
BENCHMARK(BM_DeviceRatio)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(24);
BENCHMARK(BM_DeviceRatio)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_DeviceRatio)->Arg(800000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor alone.
void BM_Anchor(benchmark::State& state) {
  Character& ch = SharedCharacter();
  AnchorViews anchor(ch);
  for (auto _ : state) anchor.Frame(ch);
  state.counters["edges"] = anchor.GetEdgeCount();
}
BENCHMARK(BM_Anchor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The anchor on four threads alone.
void BM_Anchor4(benchmark::State& state) {
  Character& ch = SharedCharacter();
  AnchorViewsThreaded anchor(ch);
  for (auto _ : state) anchor.Frame(ch);
}
BENCHMARK(BM_Anchor4)->Unit(benchmark::kMillisecond)->MinTime(2.0);


// The plain programs alone, a step after another (the character's
// positions; 0 skinned on eight threads, 1 the rasteriser's floor).
void BM_PlainStep(benchmark::State& state) {
  Character& ch = SharedCharacter(static_cast<int>(state.range(0)));
  PlainViews plain(ch);
  const auto kind = state.range(1) == 0 ? PlainViews::Kind::SkinnedOnEightThreads : PlainViews::Kind::RasteriserFloor;
  int step = 0;
  for (auto _ : state) plain.Step(ch, kind, step++);
  int drawn = plain.DrawnPixels(0);
  for (int v = 1; v < kViews; ++v) drawn = std::min(drawn, plain.DrawnPixels(v));
  state.counters["least_drawn_pixels"] = drawn;
  if (kind == PlainViews::Kind::SkinnedOnEightThreads) state.counters["skin_error"] = plain.SkinError(ch);
  ReportSize(state, ch);
}
BENCHMARK(BM_PlainStep)
    ->Args({bench_sizes::kDefaultSize, 0})
    ->Args({bench_sizes::kDefaultSize, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The drag through the program itself: the character's file imported into a
// new document of the running program (its LoadMesh, the dialogs answered
// OK), the same skeleton, joint editing with MOVE, the wire frame on in the
// four edit views and their device chosen; the gizmo of a joint in the
// middle of the column pressed in the first view and dragged there with
// WM_MOUSEMOVE, the button held, as the window receives the user's moves.
// Each move is timed from the message to the moment every message it left
// behind has been handled: the view's own handling (the joint placed, the
// document's update, the change notification, the four views drawn and
// copied to their windows). In the same round the anchor on four threads
// takes as many steps of its own (the pose and skinning of a step and its
// frame), and so do the two plain programs the drag is held against
// (PlainViews: skinned on eight threads, the rasteriser's floor). The middle
// (median) step of each drag and of each round of the others, the best over
// the rounds, and the ratios.
constexpr int kDragMoves = 20;
// The rasteriser's floor counts this many times in the drag's goal.
constexpr double kFloorAllowance = 1.2;

struct DragProgram {
  DragProgram() {
    static const bool started = (bench_program::Start(), true);
    (void)started;
  }
  void Command(UINT id) {
    gpMainFrame->SendMessage(WM_COMMAND, id);
    VeskPumpMessages();
  }
  // A new document of the program holding the character, joint editing
  // with MOVE, the joint in the middle of the column selected.
  CVeskDoc* Open(int positions, BYTE device) {
    Command(ID_FILE_NEW);
    CVeskDoc* doc = bench_program::ActiveDocument();
    if (doc == nullptr) return nullptr;
    VeskSetModalHook([](const VeskModalRequest& request) -> INT_PTR {
      bench_commands::TickEveryObject(request);
      return IDOK;
    });
    const int loaded = doc->LoadMesh(bench_sizes::CharacterFile(positions, kParts, "vesk_bench_views").c_str());
    VeskSetModalHook(nullptr);
    if (loaded != 1) return nullptr;
    AddSkeleton(*doc->GetJointContainer(), *doc->GetMeshContainer(), bench_import::BoundsOf(*doc->GetMeshContainer()));
    doc->DoUpdateJoint(-1);
    CComMode* mode = doc->GetComMode();
    mode->SetComMode(COMMODE_EDITJOINT);
    mode->GetEditJointData()->SetEditCommand(EDCOMMAND_MOVE);
    doc->SetSelJointId(kJoints / 2);
    // Each view looks at the middle of the character from where its 60-degree
    // view takes in the character's bounding sphere about as the anchor's
    // 45-degree views do (its preset angles kept).
    const bench_import::Bounds bounds = bench_import::BoundsOf(*doc->GetMeshContainer());
    const CVector3 centre = bounds.Centre();
    for (CVeskView* view : bench_commands::ViewsOf(doc)) {
      MATRIX_CONTROLLER_STATE state = {};
      state.dwSize = sizeof state;
      state.dwInitFlags = MCS_INIT_DISTANCE;
      state.fInitDistance = 1.7f * bounds.Radius();
      view->m_pMatrixCon->SetState(state);
      // The reset takes the initial distance and puts the pivot at the origin.
      view->m_pMatrixCon->ResetPos();
      state.dwInitFlags = 0;
      state.dwCamFlags = MCS_CAM_PIVOT;
      state.vPivot[0] = centre.x, state.vPivot[1] = centre.y, state.vPivot[2] = centre.z;
      view->m_pMatrixCon->SetState(state);
      view->m_dtOption.m_bDrawWireFrame = 1;
      if (view->m_dtOption.m_bEnableDevice[device]) view->m_dtOption.m_byRendDevice = device;
    }
    mode->UpdateDocDatas(nullptr, UPDDOC_EDIT);
    VeskPumpMessages();
    return doc;
  }
  void Close() {
    VeskSetModalHook([](const VeskModalRequest&) -> INT_PTR { return IDNO; });
    Command(ID_FILE_CLOSE);
    VeskSetModalHook(nullptr);
  }
};

// A point of the view's window on the centre of the selected joint's
// gizmo; false when none is found.
bool GizmoCentre(CVeskView* view, CMEJoint* joint, CPoint& client) {
  CIntRect rect;
  if (!view->GetRenderRect(rect)) return false;
  CMatrix4 camera, projection, viewMatrix;
  view->GetCameraMatrices(camera, projection, viewMatrix);
  CIntPoint s;
  WorldToScreen(s, joint->OPOS, view->m_sizeTarget, projection, viewMatrix);
  const int edge = rect.Width();
  const int cx = rect.left + s.x * edge / std::max(1, view->m_sizeTarget.x);
  const int cy = rect.top + s.y * edge / std::max(1, view->m_sizeTarget.y);
  for (int r = 0; r < 6; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        CIntPoint render;
        if (!view->CalcOnRenderPoint(render, CIntPoint(cx + dx, cy + dy))) continue;
        if (view->COM_JOINT_IsSelectJointAxis(render, joint) == GIZMO_HIT_CENTRE) {
          client = CPoint(cx + dx, cy + dy);
          return true;
        }
      }
    }
  }
  return false;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_ProgramDrag(benchmark::State& state) {
  const int positions = static_cast<int>(state.range(0));
  const BYTE device = static_cast<BYTE>(state.range(1));
  DragProgram program;
  CVeskDoc* doc = program.Open(positions, device);
  if (doc == nullptr) {
    state.SkipWithError("the character was not imported");
    return;
  }
  const std::vector<CVeskView*> views = bench_commands::ViewsOf(doc);
  CVeskView* view = views.front();
  if (view->GetRendDevice() != device) {
    state.SkipWithError("the device is not available");
    program.Close();
    return;
  }
  Character& ch = SharedCharacter(positions);
  AnchorViewsThreaded anchor4(ch);
  PlainViews plain(ch);
  double bestDrag = 1e30, bestAnchor = 1e30, bestRatio = 1e30, frames = 0.0;
  double bestSkinned = 1e30, bestFloor = 1e30;
  int anchorStep = 0, plainStep = 0, moves = 0, missed = 0;
  for (auto _ : state) {
    CMEJoint* joint = doc->GetJointContainer()->GetJoint(doc->m_iSelJointId);
    CPoint press;
    if (joint == nullptr || !GizmoCentre(view, joint, press)) {
      state.SkipWithError("no gizmo to press");
      break;
    }
    const CVector3 before = joint->OPOS;
    int framesBefore = 0;
    for (CVeskView* v : views) framesBefore += v->m_iFrameCount;
    VeskSendMouseInput(view->m_hWnd, WM_LBUTTONDOWN, press.x, press.y, MK_LBUTTON, 0);
    VeskPumpMessages();
    std::vector<double> drag;
    for (int k = 1; k <= kDragMoves; ++k) {
      // Back and forth beside the press, so that the joint stays in sight.
      const int dx = (k % 2 ? 3 : -3) + k / 4, dy = (k % 3) - 1;
      drag.push_back(MillisecondsOf([&] {
        VeskSendMouseInput(view->m_hWnd, WM_MOUSEMOVE, press.x + dx, press.y + dy, MK_LBUTTON, 0);
        VeskPumpMessages();
      }));
    }
    int framesAfter = 0;
    for (CVeskView* v : views) framesAfter += v->m_iFrameCount;
    if (std::memcmp(&before, &joint->OPOS, sizeof before) == 0) ++missed;
    VeskSendMouseInput(view->m_hWnd, WM_LBUTTONUP, press.x, press.y, 0, 0);
    VeskPumpMessages();
    frames = static_cast<double>(framesAfter - framesBefore) / kDragMoves;
    moves += kDragMoves;
    std::vector<double> anchor;
    for (int k = 0; k < kDragMoves; ++k) anchor.push_back(MillisecondsOf([&] {
      PoseStep(ch, anchorStep++);
      anchor4.Frame(ch);
    }));
    // The plain programs' order alternates round by round, so that neither
    // always follows the drag.
    for (int k = 0; k < 2; ++k) {
      const bool skinned = (k + moves / kDragMoves) % 2 == 0;
      const auto kind = skinned ? PlainViews::Kind::SkinnedOnEightThreads : PlainViews::Kind::RasteriserFloor;
      std::vector<double> steps;
      for (int j = 0; j < kDragMoves; ++j) steps.push_back(MillisecondsOf([&] { plain.Step(ch, kind, plainStep++); }));
      double& best = skinned ? bestSkinned : bestFloor;
      best = std::min(best, Median(steps));
    }
    const double dragMid = Median(drag), anchorMid = Median(anchor);
    bestDrag = std::min(bestDrag, dragMid);
    bestAnchor = std::min(bestAnchor, anchorMid);
    bestRatio = std::min(bestRatio, dragMid / anchorMid);
  }
  state.counters["drag_step_ms"] = bestDrag;
  state.counters["anchor4_step_ms"] = bestAnchor;
  state.counters["drag_over_anchor4"] = bestDrag / bestAnchor;
  state.counters["best_round_ratio"] = bestRatio;
  state.counters["plain_skinned_step_ms"] = bestSkinned;
  state.counters["plain_floor_step_ms"] = bestFloor;
  // The goal's measure: the better of the skinned program and the floor
  // counted 1.2 times.
  state.counters["drag_over_better_plain"] = bestDrag / std::min(bestSkinned, kFloorAllowance * bestFloor);
  state.counters["frames_per_move"] = frames;
  state.counters["drags_that_moved_nothing"] = missed;
  state.counters["vertices"] = ch.sizes.vertices;
  state.counters["positions"] = positions;
  state.counters["radius"] = ch.bounds.Radius();
  program.Close();
}
// Arguments: positions, device (0 Direct3D, 1 OpenGL).
BENCHMARK(BM_ProgramDrag)
    ->Args({50000, DEVICE_DEVTYPE_DX})
    ->Args({50000, DEVICE_DEVTYPE_GL})
    ->Args({200000, DEVICE_DEVTYPE_DX})
    ->Args({200000, DEVICE_DEVTYPE_GL})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ProgramDrag)
    ->Args({800000, DEVICE_DEVTYPE_DX})
    ->Args({800000, DEVICE_DEVTYPE_GL})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The joint bench/drag_x.py drags: in the middle of the column, chosen in
// the joint tree as the first child three times over from NewJoint_1.
constexpr int kDraggedJoint = 40;

// Where a press on the joint's gizmo starts a move, in the view's render
// target as a fresh view of the program looks at the character: the middle
// of the points whose hit is the gizmo's centre. The script maps it onto
// the screen by the square the view shows its picture in, whatever the
// window's size; pressing beside the centre would catch a ring and turn
// the joint instead.
void PrintGizmoCentre(CVeskView* view, CMEJoint* joint) {
  if (view == nullptr || joint == nullptr) return;
  view->Camera_Work();  // the camera as the view's controller stands now
  long sumX = 0, sumY = 0, hits = 0;
  for (int y = 0; y < view->m_sizeTarget.y; ++y) {
    for (int x = 0; x < view->m_sizeTarget.x; ++x) {
      if (view->COM_JOINT_IsSelectJointAxis(CIntPoint(x, y), joint) != GIZMO_HIT_CENTRE) continue;
      sumX += x, sumY += y, ++hits;
    }
  }
  if (hits > 0)
    std::printf("gizmo centre %ld %ld of %d, %ld points\n", sumX / hits, sumY / hits, view->m_sizeTarget.x, hits);
}

// The drag through real X input (bench/drag_x.py) runs the built program on
// a document this writes: the character of BM_ProgramDrag as the program
// itself imports and weighs it, with the benchmark's skeleton.
// The character is moved and scaled so that the program's views, as they
// start (looking at the origin from their first distance), take it in as
// BM_ProgramDrag's views do: its middle on the origin, its bounding sphere's
// radius the distance over 1.7.
int WriteDragDocument(int positions, const char* path) {
  DragProgram program;
  program.Command(ID_FILE_NEW);
  float distance = 0.0f;
  if (CVeskDoc* fresh = bench_program::ActiveDocument()) {
    MATRIX_CONTROLLER_STATE state = {};
    state.dwSize = sizeof state;
    bench_commands::ViewsOf(fresh).front()->m_pMatrixCon->GetState(state);
    distance = state.fDistance;
  }
  CVeskDoc* doc = program.Open(positions, DEVICE_DEVTYPE_GL);
  if (doc != nullptr && distance > 0.0f) {
    const bench_import::Bounds bounds = bench_import::BoundsOf(*doc->GetMeshContainer());
    const CVector3 centre = bounds.Centre();
    const float scale = distance / (1.7f * bounds.Radius());
    auto place = [&](float* p) {
      p[0] = (p[0] - centre.x) * scale;
      p[1] = (p[1] - centre.y) * scale;
      p[2] = (p[2] - centre.z) * scale;
    };
    ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
      for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) place(mesh->m_aVertices[i].POS);
    });
    ForEachElement(doc->GetJointContainer()->GetJointList(), [&](CMEJoint* joint) {
      if (joint->ID != 0) place(&joint->OPOS.x);
      joint->BRG *= scale;
      joint->SRG *= scale;
    });
    doc->GetJointContainer()->SetUpdate();
    doc->DoUpdateJoint(-1);
    doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
    std::printf("placed: distance %g, radius %g, scale %g\n", distance, bounds.Radius(), scale);
  }
  const BOOL saved = doc != nullptr && doc->OnSaveDocument(path);
  // The gizmo as the program shows the document it opens: its views start
  // from their first distance (the import's views had fitted theirs to the
  // character before it was placed).
  if (saved) {
    program.Close();
    if (theApp.OpenDocumentFile(path) != nullptr) {
      VeskPumpMessages();
      if (CVeskDoc* opened = bench_program::ActiveDocument())
        PrintGizmoCentre(bench_commands::ViewsOf(opened).front(), opened->GetJointContainer()->GetJoint(kDraggedJoint));
    }
  }
  bench_program::Close();
  std::printf("%s %s\n", saved ? "written" : "not written", path);
  return saved ? 0 : 1;
}

// The plain programs checked on the character of `positions`, for a change
// to them: every view of a skinned step and of a floor step draws the
// character (a twentieth of its pixels at least), the two pictures are the same
// at rest (the drag's pose turns no joint, so skinning gives the rest
// positions and normals the floor uploaded, within a level of lighting
// here and there), and PlainSkin poses as the model does, vertices of two
// joints included. Prints what it found; 0 when all holds.
int CheckPlain(int positions) {
  Character& ch = SharedCharacter(positions);
  // The character binds each vertex to one joint; here a third of them
  // share with the joint's parent and a third with the root (a second joint
  // of id 0, marked by its weight), so that the skinning's blend is checked
  // too. At rest every blend gives the rest place, so the pictures stay.
  ForEachElement(ch.meshes.GetMeshList(), [&](CMEMesh* pMesh) {
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      ME_VERTEX& v = pMesh->m_aVertices[i];
      if (i % 3 == 0) v.JIT[1] = (v.JIT[0] - 1) / 3, v.WEI[0] = 0.6f, v.WEI[1] = 0.4f;
      if (i % 3 == 1) v.JIT[1] = 0, v.WEI[0] = 0.7f, v.WEI[1] = 0.3f;
    }
  });
  PlainViews plain(ch);
  int failures = 0;
  auto expect = [&](bool holds, const char* what, double value) {
    std::printf("%s %s: %g\n", holds ? "ok" : "FAILED", what, value);
    failures += holds ? 0 : 1;
  };
  std::vector<std::vector<unsigned char>> floor(kViews);
  // Steps 0 and kJoints - 1 move the same joint aside and back: each
  // program's picture is of the joints as they were.
  plain.Step(ch, PlainViews::Kind::RasteriserFloor, 0);
  plain.Step(ch, PlainViews::Kind::RasteriserFloor, kJoints - 1);
  for (int v = 0; v < kViews; ++v) {
    expect(plain.DrawnPixels(v) > kViewSize * kViewSize / 20, "floor: drawn pixels of a view", plain.DrawnPixels(v));
    floor[v] = plain.Picture(v);
  }
  plain.Step(ch, PlainViews::Kind::SkinnedOnEightThreads, 0);
  plain.Step(ch, PlainViews::Kind::SkinnedOnEightThreads, kJoints - 1);
  for (int v = 0; v < kViews; ++v) {
    expect(plain.DrawnPixels(v) > kViewSize * kViewSize / 20, "skinned: drawn pixels of a view",
           plain.DrawnPixels(v));
    const std::vector<unsigned char>& picture = plain.Picture(v);
    int differ = 0;
    for (size_t i = 0; i < picture.size(); ++i) differ += std::abs(picture[i] - floor[v][i]) > 2;
    expect(differ < kViewSize * kViewSize / 1000, "skinned against floor: differing channels of a view", differ);
  }
  const float error = plain.SkinError(ch);
  expect(error < 1e-5f, "PlainSkin against the model's skinning, in radii", error);
  return failures == 0 ? 0 : 1;
}

// The plain programs of the same character, stepping on request, so that
// bench/drag_x.py takes their steps in the same run as the program's drag,
// turn about: each line read names a program and a count of steps
// ("skinned 20": PlainViews skinned on eight threads; "floor 20": the
// rasteriser's floor; "anchor4 20": the anchor on four threads, made when
// first asked for), each step's time in milliseconds is written on a line of
// its own, and "ready" once the character and the plain programs are built.
int ServePlain(int positions) {
  Character& ch = SharedCharacter(positions);
  PlainViews plain(ch);
  std::unique_ptr<AnchorViewsThreaded> anchor4;
  int step = 0;
  std::printf("ready\n");
  std::fflush(stdout);
  char line[64], name[32];
  int steps = 0;
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (std::sscanf(line, "%31s %d", name, &steps) != 2) break;
    const std::string program = name;
    if (program == "anchor4" && !anchor4) anchor4 = std::make_unique<AnchorViewsThreaded>(ch);
    for (int k = 0; k < steps; ++k) {
      std::printf("%.3f\n", MillisecondsOf([&] {
        if (program == "skinned") {
          plain.Step(ch, PlainViews::Kind::SkinnedOnEightThreads, step++);
        } else if (program == "floor") {
          plain.Step(ch, PlainViews::Kind::RasteriserFloor, step++);
        } else {
          PoseStep(ch, step++);
          if (anchor4) anchor4->Frame(ch);
        }
      }));
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

// The program, when a benchmark started it, is closed before the process
// ends, while Qt is still there.
int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write-drag-document") == 0)
    return WriteDragDocument(std::atoi(argv[2]), argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "--serve-plain") == 0) return ServePlain(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--check-plain") == 0) return CheckPlain(std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  bench_program::Close();
  benchmark::Shutdown();
  return 0;
}
