// Motion editing in the edit view: the key-frame drag of MOVE (position in
// the parent's space, clamped turns, axis joints, scale), the message for a
// missing key, and drags refused or ended when the model does not allow them.
#include <cmath>

#include "DTUndo.h"
#include "EditGizmo.h"
#include "EditViewSupport.h"

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

class EditMotionTest : public EditViewTest {
 protected:
  void SetUp() override {
    EditViewTest::SetUp();
    StartOnSample();
    SetMotionCommand(EDCOMMAND_MOVE);
    doc->SetSelMotionId(0);
    doc->SetFrameTimeVal(12);
    doc->SetSelJointId(kJoint);
    doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
    events.clear();
    v = views[0];
  }

  ME_KEYFRAME* Key() { return doc->GetJointContainer()->GetKeyFrame(kJoint, 0, doc->m_iSelKeyFrameId); }

  // The drag state a press on the gizmo would leave, for one hit code.
  void Begin(BYTE type) {
    ME_KEYFRAME* key = Key();
    ASSERT_NE(key, nullptr);
    v->m_byMV_DragType = type;
    v->m_iMV_JointId = kJoint;
    v->m_iMV_MotionId = 0;
    v->m_iMV_KeyFrameId = doc->m_iSelKeyFrameId;
    v->m_dtMV_StartPos = CVector3{key->POS[0], key->POS[1], key->POS[2]};
    v->m_dtMV_StartQRot = CQuaternion{key->QROT[0], key->QROT[1], key->QROT[2], key->QROT[3]};
    v->m_fMV_StartRot = key->ROT;
    v->m_dtMV_StartSca = CVector3{key->SCA[0], key->SCA[1], key->SCA[2]};
    CMatrix4::Identity(v->m_dtMV_ParentInv);
    v->m_ptDragStart = CIntPoint(100, 100);
  }

  static constexpr int kJoint = 1;  // the hips: keys at 0, 12, 24, 36, 48
  CVeskView* v = nullptr;
};

TEST_F(EditMotionTest, TurnsAreClampedToHalfATurnAndAxisJointsChangeOnlyTheirAngle) {
  ASSERT_GE(doc->m_iSelKeyFrameId, 0);
  Begin(2);
  const CQuaternion start = v->m_dtMV_StartQRot;
  struct Case {
    CIntPoint to;
    float degrees;
  };
  for (const Case& c : {Case{{400, 100}, 180.0f}, Case{{130, 70}, 60.0f}, Case{{-300, 100}, -180.0f}}) {
    ASSERT_TRUE(v->COM_MOTION_MV_MoveJoint(c.to, CIntPoint()));
    CQuaternion q, expected;
    CQuaternion::FromAxisAngle(q, CVector3{1, 0, 0}, c.degrees * kPi / 180.0f);
    CQuaternion::Multiply(expected, q, start);
    const ME_KEYFRAME* key = Key();
    EXPECT_TRUE(Near(CQuaternion{key->QROT[0], key->QROT[1], key->QROT[2], key->QROT[3]}, expected))
        << c.degrees;
  }
  v->COM_MOTION_MV_MoveJoint(CIntPoint(100, 100), CIntPoint());
  EXPECT_TRUE(Near(CQuaternion{Key()->QROT[0], Key()->QROT[1], Key()->QROT[2], Key()->QROT[3]}, start, 0.0f));

  // An axis joint turns its angle whichever tube was taken; QROT stays.
  Joint(kJoint)->RTP = ROTTYPE_AXISX;
  Begin(3);
  const float rot = Key()->ROT;
  const CQuaternion qrot{Key()->QROT[0], Key()->QROT[1], Key()->QROT[2], Key()->QROT[3]};
  v->COM_MOTION_MV_MoveJoint(CIntPoint(130, 110), CIntPoint());
  EXPECT_FLOAT_EQ(Key()->ROT, rot + 20.0f);
  EXPECT_TRUE(Near(CQuaternion{Key()->QROT[0], Key()->QROT[1], Key()->QROT[2], Key()->QROT[3]}, qrot, 0.0f));
}

TEST_F(EditMotionTest, EndSpheresScaleByATenthPerPixelAndThePositionFollowsTheScreenThroughTheParent) {
  // A press on the X end sphere by the mouse, in a 512-pixel square (a
  // client pixel is a target pixel): 10 right and 10 up add (10 + 10) / 10.
  v->MoveWindow(0, 0, 512, 544);
  VeskPumpMessages();
  CIntRect square;
  ASSERT_TRUE(v->GetRenderRect(square));
  ASSERT_EQ(square.Width(), 512);
  CMEJointAbsoluteArray pose;
  doc->GetJointContainer()->GetJointAbsoluteArray(pose);
  const auto* hips = pose.GetJointAbsolute(kJoint);
  CMatrix4 camera0, projection0, view0;
  v->GetCameraMatrices(camera0, projection0, view0);
  CVector3 c, end;
  CVector3::PointAtViewDepth(c, hips->ABPOS, camera0, 1.5f);
  CVector3::RotateByQuaternion(end, CVector3{0.2f, 0, 0}, hips->ABROT);
  CVector3::Add(end, c, end);
  CIntPoint sphere;
  WorldToScreen(sphere, end, CIntPoint(512, 512), projection0, view0);
  const CPoint press = ClientOf(v, sphere);
  const float sx = Key()->SCA[0], sy = Key()->SCA[1], sz = Key()->SCA[2];
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(v->m_byMV_DragType, GIZMO_HIT_ENDX);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 10, press.y - 10), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(press.x + 10, press.y - 10), 0);
  EXPECT_NEAR(Key()->SCA[0], sx + 2.0f, 1e-5f);
  EXPECT_EQ(Key()->SCA[1], sy);
  EXPECT_EQ(Key()->SCA[2], sz);

  // A parent turned by 90 degrees about Z with the mouse: at frame 0 of the
  // walk every key is at rest; the left thigh's Z tube dragged 45 right and
  // 45 up turns its key by q = (0, 0, sin 45, cos 45).
  constexpr int kThigh = 12, kKnee = 13;  // the knee's parent is the thigh
  doc->SetFrameTimeVal(0);
  doc->SetSelJointId(kThigh);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  doc->GetJointContainer()->GetJointAbsoluteArray(pose);
  CMatrix4 camera, projection, view;
  v->GetCameraMatrices(camera, projection, view);
  CVector3 zEnd;
  CVector3::PointAtViewDepth(c, pose.GetJointAbsolute(kThigh)->ABPOS, camera, 1.5f);
  CVector3::Add(zEnd, c, CVector3{0, 0, 0.12f});
  CIntPoint zTube;
  WorldToScreen(zTube, zEnd, CIntPoint(512, 512), projection, view);
  const CPoint turnFrom = ClientOf(v, zTube);
  Mouse(v, WM_LBUTTONDOWN, turnFrom, MK_LBUTTON);
  ASSERT_EQ(v->m_byMV_DragType, GIZMO_HIT_AXISX + 2);
  Mouse(v, WM_MOUSEMOVE, CPoint(turnFrom.x + 45, turnFrom.y - 45), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(turnFrom.x + 45, turnFrom.y - 45), 0);
  const ME_KEYFRAME* thighKey = doc->GetJointContainer()->GetKeyFrame(kThigh, 0, doc->m_iSelKeyFrameId);
  ASSERT_NE(thighKey, nullptr);
  ASSERT_TRUE(Near(CQuaternion{thighKey->QROT[0], thighKey->QROT[1], thighKey->QROT[2], thighKey->QROT[3]},
                   CQuaternion{0, 0, 0.7071068f, 0.7071068f}));

  // Then the knee's centre dragged 200 pixels across the screen (towards the
  // middle of the square). The thigh's frame turns a point (x, y, z) of its
  // space to (y, -x, z) in the world ((p, 1) x FromQuaternion(conjugate q),
  // worked by hand for 90 degrees about Z). The knee goes one unit against
  // the camera's X row, w = -sign X^, in the world, as an unparented joint
  // would; its key's POS changes by the same move seen from the thigh:
  // (-w.y, w.x, w.z).
  doc->SetSelJointId(kKnee);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  ME_KEYFRAME* kneeKey = doc->GetJointContainer()->GetKeyFrame(kKnee, 0, doc->m_iSelKeyFrameId);
  ASSERT_NE(kneeKey, nullptr);
  const CVector3 kneePos{kneeKey->POS[0], kneeKey->POS[1], kneeKey->POS[2]};
  doc->GetJointContainer()->GetJointAbsoluteArray(pose);
  const CVector3 kneeAt = pose.GetJointAbsolute(kKnee)->ABPOS;
  const CPoint moveFrom = ClientOf(v, MarkPoint(v, kneeAt));
  const int sign = moveFrom.x < 256 ? 1 : -1;
  Mouse(v, WM_LBUTTONDOWN, moveFrom, MK_LBUTTON);
  ASSERT_EQ(v->m_byMV_DragType, GIZMO_HIT_CENTRE);
  Mouse(v, WM_MOUSEMOVE, CPoint(moveFrom.x + sign * 100, moveFrom.y), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(moveFrom.x + sign * 200, moveFrom.y), 0);
  CVector3 z, y, x;
  CMatrix4::GetAxes(z, y, x, camera);
  CVector3::Normalize(x, x);
  CVector3 w;
  CVector3::Scale(w, x, -static_cast<float>(sign));
  CVector3 moved;
  CVector3::Subtract(moved, CVector3{kneeKey->POS[0], kneeKey->POS[1], kneeKey->POS[2]}, kneePos);
  EXPECT_TRUE(Near(moved, CVector3{-w.y, w.x, w.z}));
  EXPECT_FALSE(Near(moved, w));  // the parent's axes, not the world's
  // The second method: the pose the document now holds.
  doc->GetJointContainer()->GetJointAbsoluteArray(pose);
  CVector3 kneeMoved;
  CVector3::Subtract(kneeMoved, pose.GetJointAbsolute(kKnee)->ABPOS, kneeAt);
  EXPECT_TRUE(Near(kneeMoved, w));
}

TEST_F(EditMotionTest, APressWithoutAKeyShowsTheMessageWithTheMouseLetGo) {
  doc->SetFrameTimeVal(5);
  doc->SetSelJointId(kJoint);
  ASSERT_EQ(doc->m_iSelKeyFrameId, -1);
  v->UpdateDocData(nullptr, UPDDOC_SELECT);
  HWND captureAtMessage = reinterpret_cast<HWND>(1);
  VeskSetModalHook([&](const VeskModalRequest& r) -> INT_PTR {
    if (r.kind == VESK_MODAL_MESSAGEBOX) {
      boxes_.push_back(r.text ? r.text : "");
      captureAtMessage = ::GetCapture();
    }
    return IDOK;
  });
  Mouse(v, WM_LBUTTONDOWN, CPoint(100, 100), MK_LBUTTON);
  Mouse(v, WM_MOUSEMOVE, CPoint(120, 100), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(120, 100), 0);
  ASSERT_EQ(boxes_, std::vector<std::string>{"キーを選択してください。"});
  EXPECT_EQ(captureAtMessage, nullptr);
  EXPECT_TRUE(events.empty());
}

TEST_F(EditMotionTest, ADragOnTheGizmoEndsWhenItsKeyVanishes) {
  CMEJointAbsoluteArray pose;
  doc->GetJointContainer()->GetJointAbsoluteArray(pose);
  const CPoint press = ClientOf(v, MarkPoint(v, pose.GetJointAbsolute(kJoint)->ABPOS));
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(v->m_byMV_DragType, GIZMO_HIT_CENTRE);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 10, press.y), MK_LBUTTON);
  EXPECT_EQ(Kinds(), std::vector<BYTE>{UPDDOC_DRAG});
  CMEKeyFrameList* keys = doc->GetJointContainer()->GetKeyFrameList(kJoint, 0);
  const int count = keys->GetSize();
  keys->DeleteKeyFrame(doc->m_iSelKeyFrameId);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 20, press.y), MK_LBUTTON);
  EXPECT_EQ(v->m_byMV_DragType, 0);
  Mouse(v, WM_LBUTTONUP, CPoint(press.x + 30, press.y), 0);
  EXPECT_EQ(keys->GetSize(), count - 1);
  EXPECT_EQ(Kinds(), std::vector<BYTE>{UPDDOC_DRAG});
}

TEST_F(EditMotionTest, AParentFlattenedToNothingRefusesThePositionDrag) {
  // The hips scaled to zero at frame 12: the spine's parent space is gone.
  Key()->SCA[0] = Key()->SCA[1] = Key()->SCA[2] = 0.0f;
  doc->DoUpdateKeyFrame();
  CMEKeyFrameList* keys = doc->GetJointContainer()->GetKeyFrameList(2, 0);
  ASSERT_NE(keys, nullptr);
  ME_KEYFRAME* spineKey = keys->GetKeyFrameAtFrame(12);
  if (!spineKey) spineKey = keys->AddKeyFrame(12);
  doc->SetSelJointId(2);
  ASSERT_EQ(doc->m_iSelKeyFrameId, spineKey->ID);
  CMEJointAbsoluteArray pose;
  doc->GetJointContainer()->GetJointAbsoluteArray(pose);
  const CIntPoint centre = MarkPoint(v, pose.GetJointAbsolute(2)->ABPOS);
  v->m_ptDragStart = centre;
  v->COM_MOTION_MV_LButtonDown(centre, CIntPoint());
  EXPECT_EQ(v->m_byMV_DragType, 0);
  for (float p : spineKey->POS) EXPECT_TRUE(std::isfinite(p));
  EXPECT_EQ(doc->GetDTUndo()->IsUndo(), 0);  // a refused drag changes nothing
}

TEST_F(EditMotionTest, APressBesideTheGizmoLeavesTheLastDragTheOneToUndo) {
  CMEJointAbsoluteArray pose;
  doc->GetJointContainer()->GetJointAbsoluteArray(pose);
  const CPoint press = ClientOf(v, MarkPoint(v, pose.GetJointAbsolute(kJoint)->ABPOS));
  const float before[3] = {Key()->POS[0], Key()->POS[1], Key()->POS[2]};
  const int edits = doc->GetUpdateCount();
  Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(v->m_byMV_DragType, GIZMO_HIT_CENTRE);
  Mouse(v, WM_MOUSEMOVE, CPoint(press.x + 30, press.y + 10), MK_LBUTTON);
  Mouse(v, WM_LBUTTONUP, CPoint(press.x + 30, press.y + 10), 0);
  ASSERT_NE(Key()->POS[0], before[0]);
  EXPECT_EQ(doc->GetUpdateCount(), edits + 1);

  CIntRect rect;
  ASSERT_TRUE(v->GetRenderRect(rect));
  Mouse(v, WM_LBUTTONDOWN, CPoint(rect.left + 3, rect.bottom - 3), MK_LBUTTON);
  EXPECT_EQ(v->m_byMV_DragType, 0);
  Mouse(v, WM_LBUTTONUP, CPoint(rect.left + 3, rect.bottom - 3), 0);
  doc->OnEditUndo();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Key()->POS[k], before[k]) << k;
  EXPECT_EQ(doc->GetUpdateCount(), edits);
}
