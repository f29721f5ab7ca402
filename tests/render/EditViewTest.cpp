// The edit view's core and joint editing: the render square and point
// mapping, the camera controller binding, mouse routing, picking, the
// selection and MOVE drags with their notifications, and the gizmo hit tests.
#include <cstring>
#include <vector>

#include "EditGizmo.h"
#include "EditViewSupport.h"
#include "ViewIds.h"

TEST_F(EditViewTest, TheSquareFitsBelowTheStripAndPointsMapOntoTheTarget) {
  StartOnSample();
  CVeskView* v = views[0];
  ASSERT_TRUE(v->m_pMatrixCon->IsLoaded());
  struct Case {
    int w, h;
    BOOL ok;
    CIntRect rect;
  };
  // A view narrower than eleven full buttons (300 / 11) has a lower strip.
  const Case cases[] = {{600, 400, 1, {116, 32, 484, 400}},
                        {300, 600, 1, {0, 163, 300, 463}},
                        {300, 27, 0, {}},
                        {300, 20, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    v->MoveWindow(0, 0, c.w, c.h);
    VeskPumpMessages();
    CIntRect rect;
    ASSERT_EQ(v->GetRenderRect(rect), c.ok);
    if (!c.ok) {
      // No square: a press maps to nothing and starts nothing.
      CIntPoint out(-7, -7);
      EXPECT_EQ(v->CalcOnRenderPoint(out, CIntPoint(10, 10)), 0);
      Mouse(v, WM_LBUTTONDOWN, CPoint(10, 10), MK_LBUTTON);
      EXPECT_EQ(v->m_bIsCapture, 0);
      Mouse(v, WM_LBUTTONUP, CPoint(10, 10), 0);
      continue;
    }
    EXPECT_TRUE(RectEqual(rect, c.rect)) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    CIntPoint out;
    v->CalcOnRenderPoint(out, CIntPoint(rect.right, rect.bottom));
    EXPECT_EQ(out.x, 512);
    EXPECT_EQ(out.y, 512);
    v->CalcOnRenderPoint(out, CIntPoint(rect.left - 20, rect.top + rect.Height() / 2));
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 256);
  }
}

TEST_F(EditViewTest, WithoutTheControllerLibraryTheBindingDoesNothing) {
  StartOnSample();
  // The real views load the library from the program's folder and get a strip.
  CTextString path;
  CMatrixControllerDll::GetLibraryPath(path);
  EXPECT_NE(std::string(path.GetPtr()).find("Rotavel.dll"), std::string::npos);
  EXPECT_EQ(::GetParent(views[0]->m_pMatrixCon->GetConWnd()), views[0]->m_hWnd);

  CMatrixControllerDll binding;
  MATRIX_CONTROLLER_STATE state;
  EXPECT_EQ(binding.Create(nullptr, state), 0);
  EXPECT_EQ(binding.Message(WM_SIZE, 0, 0), -1);
  float matrix[16];
  for (float& f : matrix) f = 7.0f;
  binding.GetMatrix(2, matrix);
  EXPECT_EQ(matrix[5], 7.0f);
  state.iPaneSize = 99;
  binding.GetState(state);
  EXPECT_EQ(state.iPaneSize, 99);

  // A view without a controller: identity cameras, the square takes the
  // whole height.
  CVeskView* v = views[1];
  delete v->m_pMatrixCon;
  v->m_pMatrixCon = new CMatrixControllerDll;
  v->m_Camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, CMatrix4Obj().m);
  v->Camera_Work();
  CMatrix4 camera;
  v->m_Camera.GetCameraMatrix(DEVICE_DEVTYPE_GL, camera);
  CMatrix4 identity;
  CMatrix4::Identity(identity);
  EXPECT_EQ(std::memcmp(camera.m, identity.m, sizeof identity.m), 0);
  v->MoveWindow(0, 0, 600, 400);
  CIntRect rect;
  ASSERT_TRUE(v->GetRenderRect(rect));
  EXPECT_TRUE(RectEqual(rect, CIntRect(100, 0, 500, 400)));
}

TEST_F(EditViewTest, MovesAndReleasesWithoutACapturedPressReachNoHandler) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_MOVE);
  CVeskView* v = views[0];
  doc->SetSelJointId(8);
  v->UpdateDocData(nullptr, UPDDOC_SELECT);
  const CVector3 before = Joint(8)->OPOS;
  const CPoint centre = ClientOf(v, MarkPoint(v, before));
  const int frames = v->m_iFrameCount;
  Mouse(v, WM_MOUSEMOVE, centre, MK_LBUTTON);
  Mouse(v, WM_MOUSEMOVE, CPoint(centre.x + 30, centre.y), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(centre.x + 30, centre.y), 0);
  EXPECT_TRUE(Near(Joint(8)->OPOS, before, 0.0f));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(v->m_iFrameCount, frames);
}

TEST_F(EditViewTest, PickingFindsNoneOneOrOpensThePickListForSeveral) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_SEL);
  CVeskView* v = views[0];
  EXPECT_EQ(v->COM_JOINT_IsSelectJoint(CIntPoint(2, 2)), -1);
  EXPECT_EQ(v->COM_JOINT_IsSelectJoint(MarkPoint(v, Joint(8)->OPOS)), 8);
  // The root has a mark nowhere: it is never the one picked.
  EXPECT_NE(v->COM_JOINT_IsSelectJoint(MarkPoint(v, Joint(0)->OPOS)), 0);
  EXPECT_TRUE(dialogs_.empty());

  // Joint 7 on top of joint 8: the pick list, ordered by id; Cancel picks none.
  Joint(7)->OPOS = Joint(8)->OPOS;
  const CIntPoint both = MarkPoint(v, Joint(8)->OPOS);
  EXPECT_EQ(v->COM_JOINT_IsSelectJoint(both), -1);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0], "複数のジョイントが見つかりました");

  // A click on the second row closes the list at once with that joint.
  std::vector<int> rowIds;
  int asked = 0;
  VeskSetModalHook([&](const VeskModalRequest& r) -> INT_PTR {
    if (r.kind != VESK_MODAL_DIALOG) return IDOK;
    if (asked++ > 0) return IDCANCEL;  // the click did not close it
    HWND list = ::GetDlgItem(r.hwnd, IDC_LISTJOINT);
    const int n = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      LVITEMA item{};
      item.mask = LVIF_PARAM;
      item.iItem = i;
      ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      rowIds.push_back(static_cast<int>(item.lParam));
    }
    RECT cell{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
    const int x = cell.left + 10, y = (cell.top + cell.bottom) / 2;
    VeskSendMouseInput(list, WM_LBUTTONDOWN, x, y, MK_LBUTTON, 0);
    VeskSendMouseInput(list, WM_LBUTTONUP, x, y, 0, 0);
    return 0;
  });
  EXPECT_EQ(v->COM_JOINT_IsSelectJoint(both), 8);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(rowIds, (std::vector<int>{7, 8}));
}

TEST_F(EditViewTest, ASelectingClickRedrawsTheViewBeforeTheHubIsTold) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_SEL);
  CVeskView* v = views[0];
  const CPoint mark = ClientOf(v, MarkPoint(v, Joint(8)->OPOS));
  const int frames = v->m_iFrameCount;
  Mouse(v, WM_LBUTTONDOWN, mark, MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, mark, 0);
  EXPECT_EQ(doc->m_iSelJointId, 8);
  ASSERT_EQ(Kinds(), std::vector<BYTE>{UPDDOC_SELECT});
  EXPECT_EQ(events[0].sender, v);
  EXPECT_GT(events[0].frames, frames);
  // A click on nothing, and a right click in SEL, change nothing.
  Mouse(v, WM_LBUTTONDOWN, CPoint(3, 40), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(3, 40), 0);
  Mouse(v, WM_RBUTTONUP, ClientOf(v, MarkPoint(v, Joint(5)->OPOS)), 0);
  EXPECT_EQ(doc->m_iSelJointId, 8);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(EditViewTest, DraggingTheGizmoCentreMovesTheJointAlongTheCameraAxesAndUndoRestoresIt) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_MOVE);
  CVeskView* v = views[0];
  doc->SetSelJointId(8);
  const CVector3 start = Joint(8)->OPOS;
  const CPoint press = ClientOf(v, MarkPoint(v, start));
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(v->m_byST_DragType, 1);
  const int framesAtPress = v->m_iFrameCount;
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 40, press.y + 10), MK_LBUTTON);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 60, press.y + 20), MK_LBUTTON);
  const CIntPoint delta(v->m_ptDragNow.x - v->m_ptDragStart.x, v->m_ptDragNow.y - v->m_ptDragStart.y);
  Mouse(v, WM_LBUTTONUP, CPoint(press.x + 60, press.y + 20), 0);

  CMatrix4 camera, projection, view;
  v->GetCameraMatrices(camera, projection, view);
  CVector3 z, y, x, expected;
  CMatrix4::GetAxes(z, y, x, camera);
  CVector3::Normalize(x, x);
  CVector3::Normalize(y, y);
  expected = start;
  for (int k = 0; k < 3; ++k)
    (&expected.x)[k] -= delta.x / 200.0f * (&x.x)[k] + delta.y / 200.0f * (&y.x)[k];
  EXPECT_TRUE(Near(Joint(8)->OPOS, expected));
  // Each step: the hub first, then the view; the release commits.
  ASSERT_EQ(Kinds(), (std::vector<BYTE>{UPDDOC_DRAG, UPDDOC_DRAG, UPDDOC_EDIT}));
  EXPECT_EQ(events[0].frames, framesAtPress);
  EXPECT_EQ(v->m_byST_DragType, 0);  // cleared at the release

  // A press beside the gizmo starts nothing and leaves the drag the edit
  // that undo takes back, counting the drag off the document.
  const int edits = doc->GetUpdateCount();
  CIntRect rect;
  ASSERT_TRUE(v->GetRenderRect(rect));
  Mouse(v, WM_LBUTTONDOWN, CPoint(rect.left + 3, rect.bottom - 3), MK_LBUTTON);
  EXPECT_EQ(v->m_byST_DragType, 0);
  Mouse(v, WM_LBUTTONUP, CPoint(rect.left + 3, rect.bottom - 3), 0);
  EXPECT_EQ(doc->GetUpdateCount(), edits);
  doc->OnEditUndo();
  EXPECT_TRUE(Near(Joint(8)->OPOS, start, 0.0f));
  EXPECT_EQ(doc->GetUpdateCount(), edits - 1);

  // Out and back to the press point: exactly where it was.
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 50, press.y), MK_LBUTTON);
  EXPECT_FALSE(Near(Joint(8)->OPOS, start));
  Mouse(v, WM_MOUSEMOVE, press, MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, press, 0);
  EXPECT_TRUE(Near(Joint(8)->OPOS, start, 0.0f));
}

namespace {

struct Weights {
  int second;
  float first, other;
  bool operator==(const Weights& o) const {
    return second == o.second && std::memcmp(&first, &o.first, sizeof first) == 0 &&
           std::memcmp(&other, &o.other, sizeof other) == 0;
  }
};

std::vector<Weights> WeightsOf(CVeskDoc* doc) {
  std::vector<Weights> all;
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) {
      const ME_VERTEX& v = mesh->m_aVertices[i];
      all.push_back({v.JIT[1], v.WEI[0], v.WEI[1]});
    }
  });
  return all;
}

}  // namespace

// The steps of a drag after the first weigh again only the vertices whose
// weights follow the moved joint (bound to it or to its parent): each step
// must leave every vertex weighed as a full pass over the moved skeleton
// weighs it, and the rest pose as joint editing takes it.
TEST_F(EditViewTest, EveryDragStepLeavesTheWeightsAFullPassGives) {
  StartOnSample();
  CVeskView* v = views[0];
  CMEJoint* joint = Joint(8);
  ASSERT_NE(joint, nullptr);
  CMEJoint* parent = Joint(joint->m_iParentId);
  ASSERT_NE(parent, nullptr);
  // Ranges that take in the whole figure, so that the place of the joint
  // decides the blend of its own vertices, of its parent's (a bone, whose
  // child's origin counts) and of its children's (whose own origins count);
  // some vertices bound to each.
  for (CMEJoint* j : {joint, parent}) {
    j->JTP = JTYPE_BONE;
    j->BRG = 5.0f;
  }
  int bound[3] = {0, 0, 0};
  int next = 0;
  const auto firstChild = joint->GetChildIds().GetHeadPosition();
  const int ids[3] = {joint->ID, parent->ID,
                      firstChild ? static_cast<int>(CQZListDWORD::GetAt(firstChild)) : 0};
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); i += 7) {
      const int k = next++ % 3;
      if (ids[k] == 0) continue;
      mesh->m_aVertices[i].JIT[0] = ids[k];
      ++bound[k];
    }
  });
  ASSERT_GT(bound[0], 0);
  ASSERT_GT(bound[1], 0);
  doc->DoUpdateJoint(-1);
  SetJointCommand(EDCOMMAND_MOVE);
  doc->SetSelJointId(joint->ID);
  const CPoint press = ClientOf(v, MarkPoint(v, joint->OPOS));
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(v->m_byST_DragType, 1);
  std::vector<Weights> before = WeightsOf(doc);
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 30 * step, press.y + 10 * step), MK_LBUTTON);
    const std::vector<Weights> stepped = WeightsOf(doc);
    EXPECT_NE(stepped, before);  // the move changed some blend
    doc->GetMeshContainer()->AutoBindAll(*doc->GetJointContainer());
    ASSERT_EQ(stepped, WeightsOf(doc));
    ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
      for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i)
        ASSERT_EQ(std::memcmp(mesh->m_aVertices[i].PW, mesh->m_aVertices[i].POS, sizeof(float) * 3), 0);
    });
    before = stepped;
  }
  Mouse(v, WM_LBUTTONUP, CPoint(press.x + 120, press.y + 40), 0);
  const std::vector<Weights> released = WeightsOf(doc);
  doc->GetMeshContainer()->AutoBindAll(*doc->GetJointContainer());
  EXPECT_EQ(released, WeightsOf(doc));

  // A second drag finds its own dependents: the parent's turn now.
  doc->SetSelJointId(parent->ID);
  const CPoint parentPress = ClientOf(v, MarkPoint(v, parent->OPOS));
  Mouse(v, WM_LBUTTONDOWN, parentPress, MK_LBUTTON);
  ASSERT_EQ(v->m_byST_DragType, 1);
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    Mouse(v, WM_MOUSEMOVE, CPoint(parentPress.x - 25 * step, parentPress.y + 15 * step), MK_LBUTTON);
    const std::vector<Weights> stepped = WeightsOf(doc);
    doc->GetMeshContainer()->AutoBindAll(*doc->GetJointContainer());
    ASSERT_EQ(stepped, WeightsOf(doc));
    if (step != 1) continue;
    // A change from elsewhere in the middle of the drag (an undo by the
    // keyboard, a pane's edit) binds more vertices to the dragged joint:
    // the next steps weigh them too.
    ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
      for (int i = 3; i < mesh->m_aVertices.GetSize(); i += 7) mesh->m_aVertices[i].JIT[0] = parent->ID;
    });
    doc->DoUpdateJoint(-1);
    doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  }
  Mouse(v, WM_LBUTTONUP, CPoint(parentPress.x - 75, parentPress.y + 45), 0);
}

// Joint editing shows the rest pose: a drag step moves joints only and keeps
// it, any other change takes it again (a vertex moved back by an undo, a
// selection), its normals and bounds with it.
TEST_F(EditViewTest, JointEditingTakesTheRestPoseAgainAtEveryChangeButADragStep) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_MOVE);
  CMEMesh* mesh = nullptr;
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* m) {
    if (mesh == nullptr) mesh = m;
  });
  ASSERT_NE(mesh, nullptr);
  ME_VERTEX& v = mesh->m_aVertices[0];
  for (BYTE kind : {UPDDOC_SELECT, UPDDOC_EDIT}) {
    SCOPED_TRACE(kind);
    v.POS[1] = mesh->m_vBoxMax.y + 1.0f;
    doc->GetComMode()->UpdateDocDatas(nullptr, kind);
    EXPECT_EQ(std::memcmp(v.PW, v.POS, sizeof v.PW), 0);
    EXPECT_EQ(mesh->m_vBoxMax.y, v.POS[1]);
  }
}

TEST_F(EditViewTest, TubeDragsTurnByDxMinusDyDegreesAboutTheWorldAxis) {
  StartOnSample();
  SetJointCommand(EDCOMMAND_MOVE);
  CVeskView* v = views[0];
  // A render square of 512 pixels: one client pixel is one target pixel.
  v->MoveWindow(0, 0, 512, 544);
  VeskPumpMessages();
  CIntRect square;
  ASSERT_TRUE(v->GetRenderRect(square));
  ASSERT_EQ(square.Width(), 512);
  doc->SetSelJointId(8);
  CMEJoint* joint = Joint(8);
  joint->ODIR = CQuaternion{0, 0, 0, 1};
  // A press on a tube, 0.13 along the joint's axis from the gizmo's centre.
  auto tube = [&](const CVector3& along) {
    CMatrix4 camera, projection, view;
    v->GetCameraMatrices(camera, projection, view);
    CVector3 c, p, turned;
    CVector3::PointAtViewDepth(c, joint->OPOS, camera, 1.5f);
    CVector3::RotateByQuaternion(turned, along, joint->ODIR);
    CVector3::Add(p, c, turned);
    CIntPoint s;
    WorldToScreen(s, p, CIntPoint(512, 512), projection, view);
    return ClientOf(v, s);
  };
  auto drag = [&](const CPoint& press, int dx, int dy) {
    Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
    const BYTE type = v->m_byST_DragType;
    Mouse(v, WM_MOUSEMOVE, CPoint(press.x + dx, press.y + dy), MK_LBUTTON);
    Mouse(v, WM_LBUTTONUP, CPoint(press.x + dx, press.y + dy), 0);
    return type;
  };
  // 30 right and 30 up on the X tube: 60 degrees about X, worked by hand:
  // (sin 30, 0, 0, cos 30).
  ASSERT_EQ(drag(tube(CVector3{0.13f, 0, 0}), 30, -30), GIZMO_HIT_AXISX);
  EXPECT_TRUE(Near(joint->ODIR, CQuaternion{0.5f, 0, 0, 0.8660254f}));
  // Then 20 right and 10 down on the Y tube: 10 degrees about the world Y
  // axis after the first turn, qY(10) qX(60) by hand:
  // w = cos 5 cos 30, (cos 5 sin 30, sin 5 cos 30, -sin 5 sin 30).
  joint->ODIR = CQuaternion{0.5f, 0, 0, 0.8660254f};
  v->UpdateDocData(nullptr, UPDDOC_SELECT);
  ASSERT_EQ(drag(tube(CVector3{0, -0.13f, 0}), 20, 10), GIZMO_HIT_AXISX + 1);
  EXPECT_TRUE(Near(joint->ODIR, CQuaternion{0.4980974f, 0.0754790f, -0.0435779f, 0.8627299f}));
  // A joint that went away under the drag ends it without a change.
  v->m_iST_DragJointId = 999;
  EXPECT_FALSE(v->COM_JOINT_ST_MoveJoint(CIntPoint(0, 0), CIntPoint()));
}

TEST_F(EditViewTest, GizmoHitsAreTestedCentreFirstThenTheAxesAndEndSpheresBeatTubes) {
  // A camera at (0, 0, -5) looking along +Z; the joint at the origin.
  CCamera cam;
  cam.SetProState(60.0f, 1.0f, 1.0f, 100.0f);
  const float m[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
  cam.SetCameraMatrix(DEVICE_DEVTYPE_GL, m);
  CMatrix4 camera, projection, view;
  cam.GetCameraMatrix(DEVICE_DEVTYPE_GL, camera);
  cam.GetProjMatrix(DEVICE_DEVTYPE_GL, projection.m);
  cam.GetViewMatrix(DEVICE_DEVTYPE_GL, view.m);
  const CVector3 origin{0, 0, 0};
  // The pixel of a point placed by a world offset from the gizmo's centre,
  // worked by hand: the centre sits 1.5 / cos 1 = 2.77622 in front of the
  // eye (the marks' depth rule takes the cosine polynomial of the dot
  // product, 1 here); at that depth the half height of a 60 degree view is
  // 2.77622 x tan 30 = 1.60284, and 256 pixels. The camera's X row is world
  // -X, so world +X goes left; +Y goes up.
  auto at = [&](const CVector3& offset) {
    const double depth = 1.5 / 0.5403026, half = depth * std::tan(3.14159265358979 / 6.0);
    return CIntPoint(static_cast<int>(256.0 - 256.0 * offset.x / half),
                     static_cast<int>(256.0 - 256.0 * offset.y / half));
  };
  const CIntPoint corner = at(CVector3{0.13f, 0.13f, 0});  // 20.76 pixels off the centre
  EXPECT_EQ(corner.x, 235);
  EXPECT_EQ(corner.y, 235);
  const CQuaternion none{0, 0, 0, 1};
  CQuaternion turnY;  // Z lies across the screen, along world -X
  CQuaternion::FromAxisAngle(turnY, CVector3{0, 1, 0}, 3.14159265f / 2);
  struct Case {
    CVector3 offset;
    CQuaternion q;
    BYTE joint, motion;
  };
  const Case cases[] = {
      {{0, 0, 0}, none, 1, 1},          {{0.13f, 0, 0}, none, 2, 2},     {{0, -0.13f, 0}, none, 3, 3},
      {{-0.13f, 0, 0}, turnY, 4, 4},    {{0.2f, 0, 0}, none, 2, 5},      {{0, 0.2f, 0}, none, 3, 6},
      {{0.2f, 0, 0}, turnY, 4, 7},      {{0.13f, 0.13f, 0}, none, 0, 0},
  };
  // An oblique turn, the quaternion of 30 degrees about Z. The system turns a
  // point by a quaternion q as (p, 1) x FromQuaternion(conjugate q), the way
  // posing turns the vertices, so the gizmo's X runs along
  // (cos 30, -sin 30, 0) and its -Y along (-sin 30, -cos 30, 0), where the
  // turned bone's own axes go. A rotation applied the other way round puts
  // the X tube on the mirrored point, which must miss.
  CQuaternion turnZ;
  CQuaternion::FromAxisAngle(turnZ, CVector3{0, 0, 1}, 3.14159265f / 6);
  const Case oblique[] = {
      {{0.11258f, -0.065f, 0}, turnZ, 2, 2},   // 0.13 along the turned X
      {{0.11258f, 0.065f, 0}, turnZ, 0, 0},    // its mirror about the world X axis
      {{-0.065f, -0.11258f, 0}, turnZ, 3, 3},  // 0.13 along the turned -Y
      {{0.17321f, -0.1f, 0}, turnZ, 2, 5},     // 0.2 along the turned X: the end sphere
  };
  CJointMarkVertex_Joint jointGizmo;
  CJointMarkVertex_Motion motionGizmo;
  for (const Case& k : cases) {
    const CIntPoint s = at(k.offset);
    SCOPED_TRACE(testing::Message() << k.offset.x << "," << k.offset.y << "," << k.offset.z);
    EXPECT_EQ(jointGizmo.IsHit(s, CIntPoint(512, 512), origin, k.q, camera, projection, view), k.joint);
    EXPECT_EQ(motionGizmo.IsHit(s, CIntPoint(512, 512), origin, k.q, camera, projection, view), k.motion);
  }
  for (const Case& k : oblique) {
    const CIntPoint s = at(k.offset);
    SCOPED_TRACE(testing::Message() << "oblique " << k.offset.x << "," << k.offset.y);
    EXPECT_EQ(jointGizmo.IsHit(s, CIntPoint(512, 512), origin, k.q, camera, projection, view), k.joint);
    EXPECT_EQ(motionGizmo.IsHit(s, CIntPoint(512, 512), origin, k.q, camera, projection, view), k.motion);
  }
  // The drawn gizmo: all tubes, cones only on the shown axis.
  jointGizmo.Calc(origin, none, camera, 1, 0, 0);
  const int withX = jointGizmo.GetSize();
  jointGizmo.Calc(origin, none, camera, 1, 1, 1);
  EXPECT_EQ(jointGizmo.GetSize() - withX, 4 * 48);
  EXPECT_EQ(jointGizmo[0].color, 0xFFCC0000u);
}

TEST_F(EditViewTest, TheOptionButtonRunsTheRenderOptionsAndRedrawsOnOk) {
  StartOnSample();
  CVeskView* v = views[0];
  struct Case {
    INT_PTR answer;
    int redraws;
  };
  for (const Case& c : {Case{IDCANCEL, 0}, Case{IDOK, 1}}) {
    dialogs_.clear();
    dialogAnswer_ = c.answer;
    const int frames = v->m_iFrameCount;
    CRect button;
    v->m_btOption.GetClientRect(&button);
    const CPoint centre = button.CenterPoint();
    VeskSendMouseInput(v->m_btOption.m_hWnd, WM_LBUTTONDOWN, centre.x, centre.y, MK_LBUTTON, 0);
    VeskSendMouseInput(v->m_btOption.m_hWnd, WM_LBUTTONUP, centre.x, centre.y, 0, 0);
    VeskPumpMessages();
    ASSERT_EQ(dialogs_, std::vector<std::string>{"描画オプション"});
    EXPECT_EQ(v->m_iFrameCount - frames, c.redraws);
  }
}
