// The edit view in the real program: a session on the sample through
// synthetic mouse input (select, move, undo, bind, pose a key, save and open
// again), and probe pixels of what a view shows.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EditGizmo.h"
#include "EditViewSupport.h"
#include "VeskFrame.h"

namespace {

bool IsBackground(COLORREF c) { return c == RGB(0x37, 0x61, 0x1E); }

// The render-target pixels of a client-area move (the target is 512 pixels
// across, shown in the view's render square).
CIntPoint TargetDelta(CVeskView* v, const CPoint& from, const CPoint& to) {
  CIntRect rect;
  EXPECT_TRUE(v->GetRenderRect(rect));
  const auto target = [&](int client, int origin) { return ((client - origin) * 512 + rect.Width() / 2) / rect.Width(); };
  return CIntPoint(target(to.x, rect.left) - target(from.x, rect.left), target(to.y, rect.top) - target(from.y, rect.top));
}

// The angle in degrees of the turn that takes a to b.
double TurnBetween(const CQuaternion& a, const CQuaternion& b) {
  const double dot = std::fabs(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                               static_cast<double>(a.z) * b.z + static_cast<double>(a.w) * b.w);
  return 2.0 * std::acos(std::min(1.0, dot)) * 180.0 / 3.14159265358979;
}

}  // namespace

TEST_F(EditViewTest, ASessionOnTheSampleThroughTheMouseSurvivesSaveAndOpen) {
  StartOnSample();
  CVeskView* v = views[1];
  // Select the left hand by clicking its mark.
  SetJointCommand(EDCOMMAND_SEL);
  const CPoint hand = ClientOf(v, MarkPoint(v, Joint(8)->OPOS));
  Mouse(v, WM_LBUTTONDOWN, hand, MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, hand, 0);
  ASSERT_EQ(doc->m_iSelJointId, 8);

  // Move it with the gizmo, then undo.
  SetJointCommand(EDCOMMAND_MOVE);
  const CVector3 rest = Joint(8)->OPOS;
  Drag(v, hand, CPoint(hand.x + 25, hand.y + 15));
  // Where to: along the camera's X and down its Y, 200 target pixels a unit.
  {
    const CIntPoint delta = TargetDelta(v, hand, CPoint(hand.x + 25, hand.y + 15));
    CMatrix4 camera, projection, view;
    v->GetCameraMatrices(camera, projection, view);
    CVector3 z, y, x;
    CMatrix4::GetAxes(z, y, x, camera);
    CVector3::Normalize(x, x);
    CVector3::Normalize(y, y);
    CVector3 expected = rest;
    for (int k = 0; k < 3; ++k) (&expected.x)[k] -= delta.x / 200.0f * (&x.x)[k] + delta.y / 200.0f * (&y.x)[k];
    EXPECT_TRUE(Near(Joint(8)->OPOS, expected, 1e-3f));
  }
  doc->OnEditUndo();
  EXPECT_TRUE(Near(Joint(8)->OPOS, rest, 0.0f));

  // Bind: a band over the whole square selects vertices.
  SetJointCommand(EDCOMMAND_BIND);
  CIntRect rect;
  ASSERT_TRUE(v->GetRenderRect(rect));
  Drag(v, CPoint(rect.left, rect.top), CPoint(rect.right, rect.bottom));
  // The whole character stands in the square: every vertex is taken.
  int selected = 0, vertices = 0;
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) selected += mesh->m_aVertices[i].Select;
    vertices += mesh->m_aVertices.GetSize();
  });
  EXPECT_EQ(selected, vertices);

  // Pose: turn the hips' key at frame 12 with the X tube.
  SetMotionCommand(EDCOMMAND_MOVE);
  doc->SetSelMotionId(0);
  doc->SetFrameTimeVal(12);
  doc->SetSelJointId(1);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  ME_KEYFRAME* key = doc->GetJointContainer()->GetKeyFrame(1, 0, doc->m_iSelKeyFrameId);
  ASSERT_NE(key, nullptr);
  const CQuaternion before{key->QROT[0], key->QROT[1], key->QROT[2], key->QROT[3]};
  CMEJointAbsoluteArray pose;
  doc->GetJointContainer()->GetJointAbsoluteArray(pose);
  const ME_JOINTABSOLUTE* hips = pose.GetJointAbsolute(1);
  CMatrix4 camera, projection, view;
  v->GetCameraMatrices(camera, projection, view);
  CVector3 c, end;
  CVector3::PointAtViewDepth(c, hips->ABPOS, camera, 1.5f);
  CVector3::RotateByQuaternion(end, CVector3{0.12f, 0, 0}, hips->ABROT);
  CVector3::Add(end, c, end);
  CIntPoint tube;
  WorldToScreen(tube, end, CIntPoint(512, 512), projection, view);
  const CPoint press = ClientOf(v, tube);
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(v->m_byMV_DragType, GIZMO_HIT_AXISX);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 20, press.y - 10), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(press.x + 20, press.y - 10), 0);
  key = doc->GetJointContainer()->GetKeyFrame(1, 0, doc->m_iSelKeyFrameId);
  const CQuaternion turned{key->QROT[0], key->QROT[1], key->QROT[2], key->QROT[3]};
  // By dx - dy degrees, one a target pixel: 20 right and 10 up are 30.
  const CIntPoint moved = TargetDelta(v, press, CPoint(press.x + 20, press.y - 10));
  EXPECT_NEAR(TurnBetween(before, turned), moved.x - moved.y, 0.01);

  // Save and open again: the key comes back as posed.
  const std::string path = dir_ + "/posed.vko";
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  CVeskDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(path.c_str()));
  const ME_KEYFRAME* again = reopened.GetJointContainer()->GetKeyFrame(1, 0, doc->m_iSelKeyFrameId);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Near(CQuaternion{again->QROT[0], again->QROT[1], again->QROT[2], again->QROT[3]}, turned, 1e-5f));
}

TEST_F(EditViewTest, AViewShowsTheMeshTheSkeletonTheMarksAndTheGizmo) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_MOVE);
  doc->SetSelJointId(5);
  CVeskView* v = views[0];
  struct Counts {
    int cloth = 0, marks = 0, gizmo = 0, bones = 0;
  };
  auto count = [&] {
    Counts n;
    for (int y = 0; y < 512; ++y) {
      for (int x = 0; x < 512; ++x) {
        const COLORREF c = Pixel(v, x, y);
        if (c == RGB(0, 0, 0) || c == RGB(0, 255, 0)) ++n.marks;  // plain, or selected in the sample
        else if (c == RGB(255, 0, 255)) ++n.gizmo;                 // its centre sphere
        else if (c == RGB(0, 200, 200)) ++n.bones;                 // cones and bone frames
        else if (!IsBackground(c) && GetBValue(c) > GetRValue(c) + 40 && GetGValue(c) < 150) ++n.cloth;
      }
    }
    return n;
  };
  EXPECT_TRUE(IsBackground(Pixel(v, 2, 2)));
  const Counts full = count();
  EXPECT_GT(full.marks, 100);
  // Without vertex marks, then without meshes: only the skeleton and the
  // gizmo remain.
  v->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_NONE;
  v->UpdateDocData(nullptr, UPDDOC_SELECT);
  const Counts unmarked = count();
  // Unhidden by the vertex marks, the gizmo's centre sphere stands where the
  // selected joint's gizmo centre projects: the device's drawing checked by
  // the view's math.
  {
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 512; ++y) {
      for (int x = 0; x < 512; ++x) {
        if (Pixel(v, x, y) == RGB(255, 0, 255)) sx += x, sy += y, ++n;
      }
    }
    ASSERT_GT(n, 0);
    const CIntPoint centre = MarkPoint(v, Joint(5)->OPOS);
    EXPECT_NEAR(static_cast<double>(sx) / n, centre.x, 2.0);
    EXPECT_NEAR(static_cast<double>(sy) / n, centre.y, 2.0);
  }
  EXPECT_LT(unmarked.marks + 50, full.marks);
  v->m_dtOption.m_bDrawMesh = 0;
  v->UpdateDocData(nullptr, UPDDOC_SELECT);
  const Counts bare = count();
  EXPECT_GT(unmarked.cloth, bare.cloth + 100);
  EXPECT_GT(unmarked.gizmo, 20);
  EXPECT_GT(bare.gizmo, 20);
  // Under the vertex marks the skeleton is covered; without them it shows,
  // and taking the meshes away hides none of it.
  EXPECT_GT(unmarked.bones, 20);
  EXPECT_GE(bare.bones, unmarked.bones);
  // Without joints: no bone, no mark of a joint, no gizmo.
  v->m_dtOption.m_bDrawJoint = 0;
  v->UpdateDocData(nullptr, UPDDOC_SELECT);
  const Counts empty = count();
  EXPECT_EQ(empty.bones, 0);
  EXPECT_EQ(empty.gizmo, 0);
}

// Not a check: with VESK_VIEW_SHOTS set to a folder, saves the main window in
// joint and in motion editing (run under Xvfb to look at the views).
TEST_F(EditViewTest, ScreenshotsWhenAsked) {
  const char* folder = std::getenv("VESK_VIEW_SHOTS");
  if (!folder) GTEST_SKIP() << "VESK_VIEW_SHOTS not set";
  StartOnSample();
  Main()->MoveWindow(0, 0, 1600, 1000);
  VeskPumpMessages();
  // The splitter keeps the sizes it was made with: share the room evenly.
  auto* frame = static_cast<CVeskFrame*>(views[0]->GetParentFrame());
  CRect client;
  frame->m_wndSplitter.GetClientRect(&client);
  frame->m_wndSplitter.SetRowInfo(0, client.Height() / 2, 10);
  frame->m_wndSplitter.SetColumnInfo(0, client.Width() / 2, 10);
  frame->m_wndSplitter.RecalcLayout();
  VeskPumpMessages();
  auto shoot = [&](const char* name) {
    for (CVeskView* v : views) v->UpdateDocData(nullptr, UPDDOC_SELECT);
    ::RedrawWindow(Main()->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    VeskPumpMessages();
    // What the X server shows (run under Xvfb), not a rendering of the widgets.
    const std::string command = "import -window root '" + std::string(folder) + "/" + name + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  };
  // Each view its own preset: perspective, top, front, left.
  for (int i = 0; i < 4; ++i) {
    MATRIX_CONTROLLER_STATE state;
    state.SetViewMode(static_cast<BYTE>(i == 0 ? 0 : i));
    state.SetInitDistance(i == 0 ? 3.2f : 2.6f);
    state.vPivot[1] = 0.9f;
    state.dwCamFlags |= 0x04;
    views[i]->m_pMatrixCon->SetState(state);
    views[i]->m_pMatrixCon->ResetPos();
  }
  SetJointCommand(EDCOMMAND_MOVE);
  doc->SetSelJointId(7);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  shoot("edit-view-joint.png");
  SetMotionCommand(EDCOMMAND_MOVE);
  doc->SetSelMotionId(0);
  doc->SetFrameTimeVal(12);
  doc->SetSelJointId(7);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  shoot("edit-view-motion.png");
}
