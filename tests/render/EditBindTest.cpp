// BIND in the edit view: the rubber band over every vertex or only over the
// ones the meshes do not hide, the same-position partners in other meshes,
// and a click that empties the selection; VEF's left button, and the
// skeleton the joint commands share.
#include "DTUndo.h"
#include "DeviceGL.h"
#include "EditViewSupport.h"
#include "MarkShapes.h"
#include "RenderDeviceServer.h"
#include "VertexServer.h"

namespace {

int CountSelected(CVeskDoc* doc) {
  int n = 0;
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) n += mesh->m_aVertices[i].Select;
  });
  return n;
}

// A one-quad mesh in the plane z = 0 with a corner at the origin.
CMEMesh* Quad(int meshId, float x0, float y0) {
  auto* mesh = new CMEMesh;
  mesh->m_aVertices.SetSize(4);
  mesh->m_aFaces.SetSize(1);
  const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  ME_FACE& face = mesh->m_aFaces[0];
  face.m_byVertex = 4;
  for (int k = 0; k < 4; ++k) {
    ME_VERTEX& v = mesh->m_aVertices[k];
    v.ID = k;
    v.POS[0] = x0 + corners[k][0] * 0.5f;
    v.POS[1] = y0 + corners[k][1] * 0.5f;
    v.MVI = -1;
    face.UVR[k] = k;
  }
  mesh->SetMeshId(meshId);
  mesh->GetMaterials().Add(new CMEMaterial);
  mesh->ResetPose();
  return mesh;
}

}  // namespace

class EditBindTest : public EditViewTest {
 protected:
  // The band from corner to corner of the render square.
  void BandOverAll(CVeskView* v) {
    CIntRect rect;
    ASSERT_TRUE(v->GetRenderRect(rect));
    Drag(v, CPoint(rect.left, rect.top), CPoint(rect.right, rect.bottom));
  }
};

TEST_F(EditBindTest, TheBandTakesEveryVertexOrOnlyTheVisibleOnesAndAClickEmptiesTheSelection) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_BIND);
  CVeskView* v = views[0];
  BandOverAll(v);
  const int all = CountSelected(doc);
  EXPECT_GT(all, 0);
  // Nothing reaches the hub before the release, which commits.
  EXPECT_EQ(Kinds(), std::vector<BYTE>{UPDDOC_EDIT});

  v->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_SHOW;
  events.clear();
  BandOverAll(v);
  const int visible = CountSelected(doc);
  EXPECT_GT(visible, 0);
  EXPECT_LT(visible, all);  // the far side of the tubes is hidden

  // A click without a move: the press cleared the selection, the release
  // still reports an edit.
  events.clear();
  CIntRect rect;
  v->GetRenderRect(rect);
  Mouse(v, WM_LBUTTONDOWN, CPoint(rect.left + 5, rect.top + 5), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(rect.left + 5, rect.top + 5), 0);
  EXPECT_EQ(CountSelected(doc), 0);
  EXPECT_EQ(Kinds(), std::vector<BYTE>{UPDDOC_EDIT});

  // With no vertex marks the band does not start.
  v->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_NONE;
  BandOverAll(v);
  EXPECT_EQ(CountSelected(doc), 0);
  EXPECT_EQ(v->m_bBD_IsRect, 0);
}

// The sample's faces point outwards: of the hips' middle ring, the vertex
// nearest to the camera is in sight and the one on the far side of the
// tube is hidden by the tube itself.
TEST_F(EditBindTest, VisibleOnlyTakesTheNearSideOfATubeAndNotItsFarSide) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_BIND);
  CVeskView* v = views[0];
  v->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_SHOW;
  BandOverAll(v);
  CMatrix4 camera, projection, view;
  v->GetCameraMatrices(camera, projection, view);
  CVector3 eye;
  CMatrix4::GetTranslation(eye, camera);
  // The hips' tube comes first in the mesh: rings of 8 vertices, ring 2 is
  // the third one.
  CMEMesh* mesh = CMEMeshList::GetAt(doc->GetMeshContainer()->GetMeshList().GetHeadPosition());
  int nearest = -1, farthest = -1;
  float nearDistance = 1e9f, farDistance = -1.0f;
  for (int i = 16; i < 24; ++i) {
    const ME_VERTEX& vertex = mesh->m_aVertices[i];
    ASSERT_EQ(vertex.JIT[0], 1);
    const float d = CVector3::Distance(eye, CVector3{vertex.PW[0], vertex.PW[1], vertex.PW[2]});
    if (d < nearDistance) nearDistance = d, nearest = i;
    if (d > farDistance) farDistance = d, farthest = i;
  }
  EXPECT_EQ(mesh->m_aVertices[nearest].Select, 1);
  EXPECT_EQ(mesh->m_aVertices[farthest].Select, 0);
}

// A depth pass that gives no raster (no target to draw it on) is told once;
// the marks and the band then test nothing and take every vertex on the
// target, as with every vertex shown.
TEST_F(EditBindTest, WithoutADepthRasterTheVisibleOnlyModeIsReportedOnceAndTakesEveryVertex) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_BIND);
  CVeskView* v = views[0];
  BandOverAll(v);
  const int all = CountSelected(doc);
  auto* device = dynamic_cast<CDeviceGL*>(v->GetDevice());
  ASSERT_NE(device, nullptr);
  device->ZBuff_Exit();
  boxes_.clear();
  v->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_SHOW;
  const int frames = v->m_iFrameCount;
  v->UpdateDocData(nullptr, UPDDOC_EDIT);
  EXPECT_GT(v->m_iFrameCount, frames);
  BandOverAll(v);
  EXPECT_EQ(CountSelected(doc), all);
  EXPECT_EQ(boxes_.size(), 1u);
  device->ZBuff_Init();
}

TEST_F(EditBindTest, PartnersAtTheSamePlaceInOtherMeshesComeAlongWhenShownOrWhenTheOptionSaysSo) {
  ASSERT_TRUE(Start());
  doc = ActiveDoc();
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) views.push_back(static_cast<CVeskView*>(doc->GetNextView(pos)));
  // Two quads sharing the corner at the origin; the second one hidden.
  CMEMeshContainer* meshes = doc->GetMeshContainer();
  meshes->AddMesh(Quad(0, 0.0f, 0.0f));
  CMEMesh* other = Quad(1, -0.5f, -0.5f);
  meshes->AddMesh(other);
  other->m_iVisible = 0;
  SetJointCommand(EDCOMMAND_BIND);
  CVeskView* v = views[0];
  v->UpdateDocData(nullptr, UPDDOC_EDIT);
  // A small band around the shared corner only.
  CMatrix4 camera, projection, view;
  v->GetCameraMatrices(camera, projection, view);
  CIntPoint corner;
  WorldToScreen(corner, CVector3{0, 0, 0}, CIntPoint(512, 512), projection, view);
  const CPoint from = ClientOf(v, CIntPoint(corner.x - 6, corner.y - 6));
  const CPoint to = ClientOf(v, CIntPoint(corner.x + 6, corner.y + 6));
  ME_VERTEX& shared = other->m_aVertices[2];  // (0, 0) of the second quad
  ASSERT_EQ(shared.POS[0], 0.0f);
  ASSERT_EQ(shared.POS[1], 0.0f);
  struct Case {
    int visible;
    int option;
    BYTE taken;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{1, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << "visible " << c.visible << " option " << c.option);
    other->m_iVisible = c.visible;
    doc->GetComMode()->GetEditJointData()->BD_SetStateSelVertexAllMeshHide(c.option);
    Drag(v, from, to);
    EXPECT_EQ(meshes->GetMeshList().GetMesh(0)->m_aVertices[0].Select, 1);
    EXPECT_EQ(meshes->GetMeshList().GetMesh(0)->m_aVertices[2].Select, 0);
    EXPECT_EQ(shared.Select, c.taken);
  }
}

// Every camera preset of a view, chosen with its button on the view's
// controller strip, on both render devices: a band over the left half of
// the figure takes exactly the vertices that a projection of this test's
// own (from the controller's camera placement and the view's 60 degree
// field of view) puts inside it; with hidden vertices left out, a part of
// them and nothing outside.
TEST_F(EditBindTest, TheBandTakesWhatLiesInsideItInEveryPresetOnBothDevices) {
  // The Direct3D device needs the device chooser beside the program.
  std::filesystem::create_symlink(oldCwd_ + "/Vidrel.so", dir_ + "/Vidrel.so");
  StartOnSample();
  SetJointCommand(EDCOMMAND_BIND);
  CVeskView* v = views[0];
  HWND strip = v->m_pMatrixCon->GetConWnd();
  ASSERT_NE(strip, nullptr);
  struct Preset {
    const char* name;
    int button;
  };
  for (BYTE device : {BYTE{0}, BYTE{1}})
  for (const Preset& preset : {Preset{"perspective", 21013}, Preset{"top", 21016}, Preset{"front", 21017},
                               Preset{"left", 21015}}) {
    SCOPED_TRACE(testing::Message() << preset.name << " on device " << int(device));
    ASSERT_TRUE(Main()->GetRenderDeviceServer()->IsEnableDevice(device));
    v->m_dtOption.m_byRendDevice = device;
    HWND button = GetDlgItem(strip, preset.button);
    ASSERT_NE(button, nullptr);
    VeskSendMouseInput(button, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON, 0);
    VeskSendMouseInput(button, WM_LBUTTONUP, 3, 3, 0, 0);
    VeskPumpMessages();

    // The camera as the controller places it: eye, viewing direction and
    // up; both devices look with a right-handed view, so the screen's right
    // is ahead x up.
    CMatrix4 camera, projection, view;
    v->GetCameraMatrices(camera, projection, view);
    const CVector3 eye{camera.m[12], camera.m[13], camera.m[14]};
    const CVector3 ahead{camera.m[8], camera.m[9], camera.m[10]};
    const CVector3 upRow{camera.m[4], camera.m[5], camera.m[6]};
    CVector3 right, up;
    CVector3::Normalize(right, CVector3::Cross(right, ahead, upRow));
    CVector3::Cross(up, right, ahead);
    const float focal = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    struct Projected {
      ME_VERTEX* vertex;
      float x, y;
    };
    std::vector<Projected> points;
    ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
      for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) {
        ME_VERTEX& vx = mesh->m_aVertices[i];
        CVector3 d{vx.PW[0] - eye.x, vx.PW[1] - eye.y, vx.PW[2] - eye.z};
        const float depth = CVector3::Dot(d, ahead);
        ASSERT_GT(depth, 0.0f);
        points.push_back({&vx, 256.0f + 256.0f * focal * CVector3::Dot(d, right) / depth,
                          256.0f - 256.0f * focal * CVector3::Dot(d, up) / depth});
      }
    });
    float left = 512, top = 512, rightEdge = 0, bottom = 0;
    for (const Projected& p : points) {
      left = std::min(left, p.x), rightEdge = std::max(rightEdge, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    ASSERT_GT(rightEdge - left, 4.0f) << "the figure is seen";
    const CIntRect band(static_cast<int>(left) - 3, static_cast<int>(top) - 3,
                        static_cast<int>((left + rightEdge) / 2), static_cast<int>(bottom) + 3);
    Drag(v, ClientOf(v, CIntPoint(band.left, band.top)), ClientOf(v, CIntPoint(band.right, band.bottom)));
    CIntRect taken = CIntRect::FromCorners(v->m_ptDragStart, v->m_ptDragNow);

    int inside = 0, wrong = 0;
    for (const Projected& p : points) {
      // A point within a pixel of the band's edge may fall either way.
      const bool near = std::fabs(p.x - taken.left) < 1.5f || std::fabs(p.x - taken.right) < 1.5f ||
                        std::fabs(p.y - taken.top) < 1.5f || std::fabs(p.y - taken.bottom) < 1.5f;
      const bool in = p.x >= taken.left && p.x <= taken.right && p.y >= taken.top && p.y <= taken.bottom;
      inside += in ? 1 : 0;
      if (!near && p.vertex->Select != (in ? 1 : 0)) ++wrong;
    }
    EXPECT_GT(inside, 20);
    EXPECT_LT(inside, static_cast<int>(points.size()));
    EXPECT_EQ(wrong, 0) << "of " << points.size() << " vertices, " << inside << " inside";

    // Only the vertices the meshes do not hide: some of them, no others.
    v->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_SHOW;
    Drag(v, ClientOf(v, CIntPoint(band.left, band.top)), ClientOf(v, CIntPoint(band.right, band.bottom)));
    v->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_ALL;
    int shown = 0, outside = 0;
    for (const Projected& p : points) {
      shown += p.vertex->Select;
      if (p.vertex->Select && !(p.x >= taken.left - 1.5f && p.x <= taken.right + 1.5f && p.y >= taken.top - 1.5f &&
                                p.y <= taken.bottom + 1.5f))
        ++outside;
    }
    EXPECT_GT(shown, inside / 4);
    EXPECT_LT(shown, inside);
    EXPECT_EQ(outside, 0);
  }
}

namespace {

// What one joint drawing queues on this thread: the line server's and the
// triangle server's bytes and the line corners.
struct Queued {
  std::vector<BYTE> lines, triangles;
  int lineCorners = 0;
};

Queued DrawnBy(CVeskView* v, void (CVeskView::*drawJoint)()) {
  g_VertexServer_Line.ResetVertexPool();
  g_VertexServer_Tri.ResetVertexPool();
  (v->*drawJoint)();
  Queued q;
  q.lines.assign(g_VertexServer_Line.GetVertexBuffer(),
                 g_VertexServer_Line.GetVertexBuffer() + g_VertexServer_Line.GetByteCount());
  q.triangles.assign(g_VertexServer_Tri.GetVertexBuffer(),
                     g_VertexServer_Tri.GetVertexBuffer() + g_VertexServer_Tri.GetByteCount());
  q.lineCorners = g_VertexServer_Line.GetVertexCount();
  g_VertexServer_Line.ResetVertexPool();
  g_VertexServer_Tri.ResetVertexPool();
  return q;
}

}  // namespace

// MOVE, BIND and VEF draw one skeleton: a bone from each joint to each of
// its children below the root's children (none from the root), a mark on
// every other joint but the root and the gizmo on the selected one.
TEST_F(EditBindTest, MoveBindAndVefDrawTheSameSkeleton) {
  StartOnSample();
  CVeskView* v = views[0];
  doc->SetSelJointId(8);
  int bones = 0, marks = 0;
  ForEachElement(doc->GetJointContainer()->GetJointList(), [&](CMEJoint* j) {
    if (j->ID == 0) return;
    bones += j->GetParentId() != 0;
    marks += j->ID != 8;
  });
  ASSERT_GT(bones, 0);
  CMatrix4 camera, projection, view;
  v->GetCameraMatrices(camera, projection, view);
  CBoneFrameVertex bone;
  CJointMarkVertex mark;
  mark.Calc(Joint(8)->OPOS, Joint(8)->ODIR, camera);
  const Queued move = DrawnBy(v, &CVeskView::COM_JOINT_ST_DrawJoint);
  EXPECT_EQ(move.lineCorners, bones * bone.GetSize() + marks * mark.GetSize());
  EXPECT_FALSE(move.triangles.empty());  // the gizmo
  for (auto drawJoint : {&CVeskView::COM_JOINT_BD_DrawJoint, &CVeskView::COM_JOINT_VF_DrawJoint}) {
    const Queued other = DrawnBy(v, drawJoint);
    EXPECT_EQ(other.lines, move.lines);
    EXPECT_EQ(other.triangles, move.triangles);
  }
}

// In VEF the left button does nothing: a press on the selected joint's
// gizmo, a move and a release on another joint's mark neither move the
// joint (MOVE), nor mark or select vertices (BIND), nor select the joint
// (SEL), nor replace the undo snapshot or redraw the view.
TEST_F(EditBindTest, InVefTheLeftButtonChangesNothing) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_VEF);
  CVeskView* v = views[0];
  doc->SetSelJointId(8);
  // A joint whose mark alone is under its centre (a pick there selects it
  // without the pick list).
  auto screen = [&](int id) { return MarkPoint(v, Joint(id)->OPOS); };
  CMatrix4 camera, projection, view;
  v->GetCameraMatrices(camera, projection, view);
  CJointMarkVertex mark;
  int other = -1;
  ForEachElement(doc->GetJointContainer()->GetJointList(), [&](CMEJoint* j) {
    if (other >= 0 || j->ID == 0 || j->ID == 8) return;
    int hits = 0;
    ForEachElement(doc->GetJointContainer()->GetJointList(), [&](CMEJoint* k) {
      hits += k->ID != 0 && mark.IsHitMark(screen(j->ID), CIntPoint(512, 512), k->OPOS, k->ODIR, camera,
                                           projection, view);
    });
    if (hits == 1) other = j->ID;
  });
  ASSERT_GT(other, 0);
  ASSERT_FALSE(doc->GetDTUndo()->IsUndo());
  const CVector3 start = Joint(8)->OPOS;
  const int edits = doc->GetUpdateCount();
  const CPoint press = ClientOf(v, screen(8)), release = ClientOf(v, screen(other));
  auto marked = [&] {
    int n = 0;
    ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
      for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) n += mesh->m_aVertices[i].IsSelect;
    });
    return n;
  };
  ASSERT_EQ(marked(), 0);
  events.clear();
  const int frames = v->m_iFrameCount;
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 60, press.y + 20), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, release, 0);
  EXPECT_TRUE(Near(Joint(8)->OPOS, start, 0.0f));
  EXPECT_EQ(CountSelected(doc), 0);
  EXPECT_EQ(marked(), 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(v->m_iFrameCount, frames);
  EXPECT_EQ(doc->GetUpdateCount(), edits);
  EXPECT_EQ(doc->m_iSelJointId, 8);
  EXPECT_FALSE(doc->GetDTUndo()->IsUndo());

  // A MOVE drag whose command turns to VEF while the button is held moves
  // the joint no further.
  SetJointCommand(EDCOMMAND_MOVE);
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(v->m_byST_DragType, 1);
  doc->GetComMode()->GetEditJointData()->SetEditCommand(EDCOMMAND_VEF);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 60, press.y + 20), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(press.x + 60, press.y + 20), 0);
  EXPECT_TRUE(Near(Joint(8)->OPOS, start, 0.0f));
}

// VEF's ranges: wire spheres of the given radius around the given centre,
// yellow for a bone's range, cyan for a skin's.
TEST_F(EditBindTest, EffectRangesAreSpheresOfTheRangeInTheKindsColour) {
  StartOnSample();
  CVeskView* v = views[0];
  const CVector3 centre{1.0f, 2.0f, 3.0f};
  CMark3DVertex bone, skin;
  v->COM_JOINT_VF_CreateBoneJointVertex(bone, centre, 2.0f);
  v->COM_JOINT_VF_CreateSkinJointVertex(skin, centre, 0.5f);
  ASSERT_GT(bone.GetSize(), 0);
  ASSERT_EQ(skin.GetSize(), bone.GetSize());
  for (int i = 0; i < bone.GetSize(); ++i) {
    const CVector3 b{bone[i].x, bone[i].y, bone[i].z}, s{skin[i].x, skin[i].y, skin[i].z};
    // Within 5 % (the program's own sine and cosine, the generator's rings).
    EXPECT_NEAR(CVector3::Distance(b, centre), 2.0f, 0.1f) << i;
    EXPECT_NEAR(CVector3::Distance(s, centre), 0.5f, 0.025f) << i;
    EXPECT_EQ(bone[i].color, 0xFFC8C800u) << i;
    EXPECT_EQ(skin[i].color, 0xFF00C8C8u) << i;
  }
}

// The end of a MOVE drag puts the cursor back where the drag started and
// shows the arrow again.
TEST_F(EditBindTest, AMoveDragEndsWithTheCursorWhereItStarted) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_MOVE);
  CVeskView* v = views[0];
  doc->SetSelJointId(8);
  const CPoint press = ClientOf(v, MarkPoint(v, Joint(8)->OPOS));
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(v->m_byST_DragType, 1);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 30, press.y + 10), MK_LBUTTON);
  SetCursorPos(0, 0);
  Mouse(v, WM_LBUTTONUP, CPoint(press.x + 30, press.y + 10), 0);
  POINT at{};
  ASSERT_TRUE(GetCursorPos(&at));
  POINT expected{press.x, press.y};
  v->ClientToScreen(&expected);
  EXPECT_EQ(at.x, expected.x);
  EXPECT_EQ(at.y, expected.y);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}
