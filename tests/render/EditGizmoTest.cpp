// The motion gizmo turns with the bone it turns: a tube dragged with the
// mouse turns the key, the skinned vertices go where a rotation worked out by
// hand puts them, and the gizmo drawn afterwards (its pixels) and its hit test
// lie along the turned bone, not along its mirror image.
#include <algorithm>
#include <cmath>

#include "EditGizmo.h"
#include "EditViewSupport.h"

namespace {

constexpr double kDegree = 3.14159265358979 / 180.0;

// Direction in degrees (screen up positive) of the line through the pixels
// of one colour inside a box: the principal axis of their positions.
bool LineOfPixels(CVeskView* v, COLORREF (*pixel)(CVeskView*, int, int), COLORREF colour, const CIntPoint& centre,
                  int half, double& degrees, int& count) {
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  count = 0;
  for (int y = std::max(0, centre.y - half); y < std::min(512, centre.y + half); ++y) {
    for (int x = std::max(0, centre.x - half); x < std::min(512, centre.x + half); ++x) {
      if (pixel(v, x, y) != colour) continue;
      sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
      ++count;
    }
  }
  if (count < 20) return false;
  const double mx = sx / count, my = sy / count;
  const double cxx = sxx / count - mx * mx, cyy = syy / count - my * my, cxy = sxy / count - mx * my;
  degrees = -0.5 * std::atan2(2 * cxy, cxx - cyy) / kDegree;
  return true;
}

}  // namespace

class EditGizmoTest : public EditViewTest {
 protected:
  // A preset of the view's camera controller, looking at a pivot.
  static void LookAt(CVeskView* v, BYTE preset, float distance, const CVector3& pivot) {
    MATRIX_CONTROLLER_STATE state;
    state.SetViewMode(preset);
    state.SetInitDistance(distance);
    v->m_pMatrixCon->SetState(state);
    v->m_pMatrixCon->ResetPos();
    MATRIX_CONTROLLER_STATE moved;
    moved.vPivot[0] = pivot.x, moved.vPivot[1] = pivot.y, moved.vPivot[2] = pivot.z;
    moved.dwCamFlags |= MCS_CAM_PIVOT;
    v->m_pMatrixCon->SetState(moved);
    VeskPumpMessages();
  }
  static CIntPoint Screen(CVeskView* v, const CVector3& p) {
    CMatrix4 camera, projection, view;
    v->GetCameraMatrices(camera, projection, view);
    CIntPoint s;
    WorldToScreen(s, p, CIntPoint(512, 512), projection, view);
    return s;
  }
  // The point `along` (in the gizmo's own axes, already turned by hand) off
  // the centre of the gizmo of a joint at this position.
  static CIntPoint OffCentre(CVeskView* v, const CVector3& position, const CVector3& along) {
    CMatrix4 camera, projection, view;
    v->GetCameraMatrices(camera, projection, view);
    CVector3 c, p;
    CVector3::PointAtViewDepth(c, position, camera, 1.5f);
    return Screen(v, CVector3::Add(p, c, along));
  }
};

TEST_F(EditGizmoTest, ATubeDragOf30DegreesTurnsTheBoneAndTheDrawnGizmoTheSameWay) {
  StartOnSample();
  // Frame 0 of the walk holds every key at rest. The left shoulder's bone
  // runs along +X from (0.16, 1.42, 0) to (0.30, 1.42, 0).
  constexpr int kShoulder = 6;
  SetMotionCommand(EDCOMMAND_MOVE);
  doc->SetSelMotionId(0);
  doc->SetFrameTimeVal(0);
  doc->SetSelJointId(kShoulder);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  ME_KEYFRAME* key = doc->GetJointContainer()->GetKeyFrame(kShoulder, 0, doc->m_iSelKeyFrameId);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(Near(CQuaternion{key->QROT[0], key->QROT[1], key->QROT[2], key->QROT[3]}, CQuaternion{0, 0, 0, 1}));
  const CVector3 origin = Joint(kShoulder)->OPOS;
  ASSERT_TRUE(Near(origin, CVector3{0.16f, 1.42f, 0}));

  // The drag in a perspective view, where the Z tube is seen from the side;
  // the result is looked at in a front view (screen right is world +X,
  // screen up world +Y).
  CVeskView* side = views[0];
  CVeskView* front = views[1];
  for (CVeskView* v : {side, front}) {
    v->MoveWindow(0, 0, 512, 544);
    v->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_NONE;
  }
  VeskPumpMessages();
  LookAt(side, MCS_VIEW_PERSPECTIVE, 2.0f, CVector3{0.2f, 1.4f, 0});
  LookAt(front, MCS_VIEW_FRONT, 2.0f, CVector3{0.2f, 1.4f, 0});
  {
    CMatrix4 camera, projection, view;
    front->GetCameraMatrices(camera, projection, view);
    const CIntPoint o = Screen(front, origin);
    const CIntPoint x = Screen(front, CVector3{0.3f, 1.42f, 0});
    const CIntPoint y = Screen(front, CVector3{0.16f, 1.52f, 0});
    ASSERT_GT(x.x, o.x + 20);  // world +X to the right
    ASSERT_LT(y.y, o.y - 20);  // world +Y up
  }

  // Press on the Z tube, 0.12 out from the centre, then 15 right and 15 up:
  // 30 degrees about the world Z axis, q = (0, 0, sin 15, cos 15) on the left
  // of the rest key.
  const CPoint press = ClientOf(side, OffCentre(side, origin, CVector3{0, 0, 0.12f}));
  Mouse(side, WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(side->m_byMV_DragType, GIZMO_HIT_AXISX + 2);
  Mouse(side, WM_MOUSEMOVE, CPoint(press.x + 8, press.y - 8), MK_LBUTTON);
  Mouse(side, WM_LBUTTONUP, CPoint(press.x + 15, press.y - 15), 0);
  key = doc->GetJointContainer()->GetKeyFrame(kShoulder, 0, doc->m_iSelKeyFrameId);
  EXPECT_TRUE(Near(CQuaternion{key->QROT[0], key->QROT[1], key->QROT[2], key->QROT[3]},
                   CQuaternion{0, 0, 0.2588190f, 0.9659258f}));

  // Where the posed mesh goes, by hand: the system turns a point p of the
  // joint's frame to (p, 1) x FromQuaternion(conjugate q), for q of 30
  // degrees about Z: (x, y) -> (x cos 30 + y sin 30, -x sin 30 + y cos 30).
  // The shoulder's far end, 0.14 out along +X, comes to
  // (0.16 + 0.14 cos 30, 1.42 - 0.14 sin 30) = (0.2812436, 1.35): the arm
  // goes down to the right in the front view.
  const double c30 = std::cos(30 * kDegree), s30 = std::sin(30 * kDegree);
  CVector3 farEnd{0, 0, 0};
  int bound = 0;
  ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) {
      const ME_VERTEX& vx = mesh->m_aVertices[i];
      if (vx.JIT[0] != kShoulder) continue;
      // Near the chest a vertex is shared with it (joint 3, still at rest):
      // w of the turned point and 1 - w of the rest point. Near the elbow
      // (joint 7, at rest under the shoulder) it turns with the shoulder.
      ASSERT_TRUE(vx.JIT[1] == 0 || vx.JIT[1] == 3 || vx.JIT[1] == 7) << i;
      const double w = vx.JIT[1] == 3 ? vx.WEI[0] : 1.0;
      const double x = vx.POS[0] - origin.x, y = vx.POS[1] - origin.y;
      const CVector3 expected{float(w * (origin.x + x * c30 + y * s30) + (1 - w) * vx.POS[0]),
                              float(w * (origin.y - x * s30 + y * c30) + (1 - w) * vx.POS[1]), vx.POS[2]};
      EXPECT_TRUE(Near(CVector3{vx.PW[0], vx.PW[1], vx.PW[2]}, expected)) << i;
      if (vx.POS[0] > 0.299f) {  // the ring at the far end
        farEnd.x += vx.PW[0] / 8, farEnd.y += vx.PW[1] / 8, farEnd.z += vx.PW[2] / 8;
      }
      ++bound;
    }
  });
  EXPECT_EQ(bound, 48);
  EXPECT_TRUE(Near(farEnd, CVector3{0.2812436f, 1.35f, 0}));

  // The drawn gizmo in the front view: its red X tube lies along the bone,
  // at -30 degrees on the screen; turned the other way it would lie at +30.
  const CIntPoint centre = OffCentre(front, origin, CVector3{0, 0, 0});
  const CIntPoint boneFrom = Screen(front, origin), boneTo = Screen(front, farEnd);
  const double boneDegrees = std::atan2(-(boneTo.y - boneFrom.y), boneTo.x - boneFrom.x) / kDegree;
  EXPECT_NEAR(boneDegrees, -30.0, 2.0);
  double tubeDegrees = 0;
  int red = 0;
  ASSERT_TRUE(LineOfPixels(front, &EditViewTest::Pixel, RGB(0xCC, 0, 0), centre, 60, tubeDegrees, red)) << red;
  EXPECT_NEAR(tubeDegrees, boneDegrees, 3.0) << red << " red pixels";

  // The hit test agrees with the drawing: a press 0.2 along the bone from the
  // gizmo's centre is on the X end sphere; a press on the mirror image (the
  // gizmo turned the wrong way) finds nothing.
  const CVector3 alongBone{float(0.2 * c30), float(-0.2 * s30), 0};
  const CVector3 mirror{float(0.2 * c30), float(0.2 * s30), 0};
  Mouse(front, WM_LBUTTONDOWN, ClientOf(front, OffCentre(front, origin, mirror)), MK_LBUTTON);
  EXPECT_EQ(front->m_byMV_DragType, GIZMO_HIT_NONE);
  Mouse(front, WM_LBUTTONUP, ClientOf(front, OffCentre(front, origin, mirror)), 0);
  const CPoint onEnd = ClientOf(front, OffCentre(front, origin, alongBone));
  Mouse(front, WM_LBUTTONDOWN, onEnd, MK_LBUTTON);
  EXPECT_EQ(front->m_byMV_DragType, GIZMO_HIT_ENDX);
  Mouse(front, WM_LBUTTONUP, onEnd, 0);
  EXPECT_TRUE(Near(CQuaternion{key->QROT[0], key->QROT[1], key->QROT[2], key->QROT[3]},
                   CQuaternion{0, 0, 0.2588190f, 0.9659258f}));
}
