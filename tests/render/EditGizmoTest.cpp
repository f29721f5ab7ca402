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

  // The sample at frame 0 of the walk (every key at rest), the left shoulder
  // selected; a perspective view, where a Z tube is seen from the side, and
  // a front view (screen right is world +X, screen up world +Y) around it,
  // both a 512-pixel square without vertex marks.
  void StartAtTheShoulder() {
    StartOnSample();
    doc->SetSelMotionId(0);
    doc->SetFrameTimeVal(0);
    doc->SetSelJointId(kShoulder);
    doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
    origin = Joint(kShoulder)->OPOS;
    ASSERT_TRUE(Near(origin, CVector3{0.16f, 1.42f, 0}));
    side = views[0];
    front = views[1];
    for (CVeskView* v : {side, front}) {
      v->MoveWindow(0, 0, 512, 544);
      v->m_dtOption.m_byDrawVertexMode = DRAWVERMODE_NONE;
    }
    VeskPumpMessages();
    LookAt(side, MCS_VIEW_PERSPECTIVE, 2.0f, CVector3{0.2f, 1.4f, 0});
    LookAt(front, MCS_VIEW_FRONT, 2.0f, CVector3{0.2f, 1.4f, 0});
    const CIntPoint o = Screen(front, origin);
    const CIntPoint x = Screen(front, CVector3{0.3f, 1.42f, 0});
    const CIntPoint y = Screen(front, CVector3{0.16f, 1.52f, 0});
    ASSERT_GT(x.x, o.x + 20);  // world +X to the right
    ASSERT_LT(y.y, o.y - 20);  // world +Y up
  }

  // A press on a gizmo at the point `along` off its centre and a drag of
  // (dx, dy) client pixels; the drag type the press started.
  BYTE DragOffCentre(CVeskView* v, const CVector3& position, const CVector3& along, int dx, int dy) {
    const CPoint press = ClientOf(v, OffCentre(v, position, along));
    Mouse(v, WM_LBUTTONDOWN, press, MK_LBUTTON);
    const BYTE type = doc->GetComMode()->GetComMode() == COMMODE_EDITJOINT ? v->m_byST_DragType : v->m_byMV_DragType;
    Mouse(v, WM_MOUSEMOVE, CPoint(press.x + dx / 2, press.y + dy / 2), MK_LBUTTON);
    Mouse(v, WM_LBUTTONUP, CPoint(press.x + dx, press.y + dy), 0);
    return type;
  }

  // The line of the red X tube drawn around a joint at this position.
  double DrawnXTube(CVeskView* v, const CVector3& position) {
    double degrees = 0;
    int red = 0;
    EXPECT_TRUE(LineOfPixels(v, &EditViewTest::Pixel, RGB(0xCC, 0, 0), OffCentre(v, position, CVector3{0, 0, 0}), 60,
                             degrees, red))
        << red << " red pixels";
    return degrees;
  }

  // Visits every vertex bound to the shoulder.
  template <class F>
  int ForShoulderVertices(F f) {
    int n = 0;
    ForEachElement(doc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
      for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) {
        if (mesh->m_aVertices[i].JIT[0] != kShoulder) continue;
        f(mesh->m_aVertices[i]);
        ++n;
      }
    });
    return n;
  }

  // The left shoulder: its bone runs along +X from (0.16, 1.42, 0) to
  // (0.30, 1.42, 0); near the chest (joint 3) its vertices are shared with
  // it, near the elbow (joint 7, under the shoulder) they follow the
  // shoulder fully.
  static constexpr int kShoulder = 6;
  CVector3 origin{};
  CVeskView* side = nullptr;
  CVeskView* front = nullptr;
};

TEST_F(EditGizmoTest, ATubeDragOf30DegreesTurnsTheBoneAndTheDrawnGizmoTheSameWay) {
  StartAtTheShoulder();
  SetMotionCommand(EDCOMMAND_MOVE);
  const ME_KEYFRAME* key = doc->GetJointContainer()->GetKeyFrame(kShoulder, 0, doc->m_iSelKeyFrameId);
  ASSERT_NE(key, nullptr);
  auto qrot = [&] { return CQuaternion{key->QROT[0], key->QROT[1], key->QROT[2], key->QROT[3]}; };
  ASSERT_TRUE(Near(qrot(), CQuaternion{0, 0, 0, 1}));

  // The Z tube, 0.12 out from the centre, dragged 15 right and 15 up: 30
  // degrees about the world Z axis, q = (0, 0, sin 15, cos 15) on the left of
  // the rest key.
  ASSERT_EQ(DragOffCentre(side, origin, CVector3{0, 0, 0.12f}, 15, -15), GIZMO_HIT_AXISX + 2);
  const CQuaternion turned{0, 0, 0.2588190f, 0.9659258f};
  EXPECT_TRUE(Near(qrot(), turned));

  // Where the posed mesh goes, by hand: the system turns a point p of the
  // joint's frame to (p, 1) x FromQuaternion(conjugate q), for q of 30
  // degrees about Z: (x, y) -> (x cos 30 + y sin 30, -x sin 30 + y cos 30).
  // The shoulder's far end, 0.14 out along +X, comes to
  // (0.16 + 0.14 cos 30, 1.42 - 0.14 sin 30) = (0.2812436, 1.35): the arm
  // goes down to the right in the front view.
  const double c30 = std::cos(30 * kDegree), s30 = std::sin(30 * kDegree);
  CVector3 farEnd{0, 0, 0};
  const int bound = ForShoulderVertices([&](const ME_VERTEX& vx) {
    ASSERT_TRUE(vx.JIT[1] == 0 || vx.JIT[1] == 3 || vx.JIT[1] == 7);
    // w of the turned point and 1 - w of the rest point near the chest.
    const double w = vx.JIT[1] == 3 ? vx.WEI[0] : 1.0;
    const double x = vx.POS[0] - origin.x, y = vx.POS[1] - origin.y;
    const CVector3 expected{float(w * (origin.x + x * c30 + y * s30) + (1 - w) * vx.POS[0]),
                            float(w * (origin.y - x * s30 + y * c30) + (1 - w) * vx.POS[1]), vx.POS[2]};
    EXPECT_TRUE(Near(CVector3{vx.PW[0], vx.PW[1], vx.PW[2]}, expected));
    if (vx.POS[0] > 0.299f) {  // the ring at the far end
      farEnd.x += vx.PW[0] / 8, farEnd.y += vx.PW[1] / 8, farEnd.z += vx.PW[2] / 8;
    }
  });
  EXPECT_EQ(bound, 48);
  EXPECT_TRUE(Near(farEnd, CVector3{0.2812436f, 1.35f, 0}));

  // The drawn gizmo in the front view: its red X tube lies along the bone,
  // at -30 degrees on the screen; turned the other way it would lie at +30.
  const CIntPoint boneFrom = Screen(front, origin), boneTo = Screen(front, farEnd);
  const double boneDegrees = std::atan2(-(boneTo.y - boneFrom.y), boneTo.x - boneFrom.x) / kDegree;
  EXPECT_NEAR(boneDegrees, -30.0, 2.0);
  EXPECT_NEAR(DrawnXTube(front, origin), boneDegrees, 3.0);

  // The hit test agrees with the drawing: a press 0.2 along the bone from the
  // gizmo's centre is on the X end sphere; a press on the mirror image (the
  // gizmo turned the wrong way) finds nothing. Neither moves the mouse, so
  // the key keeps its turn.
  EXPECT_EQ(DragOffCentre(front, origin, CVector3{float(0.2 * c30), float(0.2 * s30), 0}, 0, 0), GIZMO_HIT_NONE);
  EXPECT_EQ(DragOffCentre(front, origin, CVector3{float(0.2 * c30), float(-0.2 * s30), 0}, 0, 0), GIZMO_HIT_ENDX);
  EXPECT_TRUE(Near(qrot(), turned));
}

TEST_F(EditGizmoTest, TheJointGizmoShowsTheHingeAxisThePoseTurnsAbout) {
  StartAtTheShoulder();
  // The shoulder made a hinge about its own X axis; in joint editing its Z
  // tube dragged 15 right and 15 up turns its rest direction by 30 degrees
  // about Z: ODIR = (0, 0, sin 15, cos 15).
  Joint(kShoulder)->RTP = ROTTYPE_AXISX;
  SetJointCommand(EDCOMMAND_MOVE);
  ASSERT_EQ(DragOffCentre(side, origin, CVector3{0, 0, 0.12f}, 15, -15), GIZMO_HIT_AXISX + 2);
  ASSERT_TRUE(Near(Joint(kShoulder)->ODIR, CQuaternion{0, 0, 0.2588190f, 0.9659258f}));
  // The hinge axis by hand, the first row of FromQuaternion(conjugate ODIR):
  // h = (cos 30, -sin 30, 0). The joint gizmo draws its X tube there.
  const double c30 = std::cos(30 * kDegree), s30 = std::sin(30 * kDegree);
  const double h[3] = {c30, -s30, 0};
  front->UpdateDocData(nullptr, UPDDOC_SELECT);
  EXPECT_NEAR(DrawnXTube(front, origin), -30.0, 3.0);

  // In motion editing the hinge shows only its X tube, along h; dragged 20
  // right and 20 up it turns the key's angle by 40 degrees.
  SetMotionCommand(EDCOMMAND_MOVE);
  front->UpdateDocData(nullptr, UPDDOC_SELECT);
  EXPECT_NEAR(DrawnXTube(front, origin), -30.0, 3.0);
  ASSERT_EQ(DragOffCentre(front, origin, CVector3{float(0.12 * c30), float(-0.12 * s30), 0}, 20, -20),
            GIZMO_HIT_AXISX);
  const ME_KEYFRAME* key = doc->GetJointContainer()->GetKeyFrame(kShoulder, 0, doc->m_iSelKeyFrameId);
  ASSERT_NE(key, nullptr);
  EXPECT_FLOAT_EQ(key->ROT, 40.0f);

  // The pose turns the bone about h (the system's sense: a key of +a turns
  // points by -a about its axis), by hand with Rodrigues' formula:
  // v' = v cos a + (h x v) sin a + h (h . v)(1 - cos a), a = -40 degrees.
  // Points keep their distance along h, so the bone stays on the drawn axis'
  // cone; turned about the mirror axis (cos 30, +sin 30, 0) they would not.
  const double ca = std::cos(-40 * kDegree), sa = std::sin(-40 * kDegree);
  int moved = 0;
  ForShoulderVertices([&](const ME_VERTEX& vx) {
    const double v[3] = {vx.POS[0] - origin.x, vx.POS[1] - origin.y, vx.POS[2] - origin.z};
    const double hv = h[0] * v[0] + h[1] * v[1] + h[2] * v[2];
    const double cross[3] = {h[1] * v[2] - h[2] * v[1], h[2] * v[0] - h[0] * v[2], h[0] * v[1] - h[1] * v[0]};
    double turned[3];
    for (int k = 0; k < 3; ++k) turned[k] = v[k] * ca + cross[k] * sa + h[k] * hv * (1 - ca);
    // w of the turned point and 1 - w of the rest point near the chest.
    const double w = vx.JIT[1] == 3 ? vx.WEI[0] : 1.0;
    const CVector3 expected{float(origin.x + w * turned[0] + (1 - w) * v[0]),
                            float(origin.y + w * turned[1] + (1 - w) * v[1]),
                            float(origin.z + w * turned[2] + (1 - w) * v[2])};
    EXPECT_TRUE(Near(CVector3{vx.PW[0], vx.PW[1], vx.PW[2]}, expected));
    if (std::fabs(vx.PW[2] - vx.POS[2]) > 0.01f) ++moved;
  });
  EXPECT_GT(moved, 20);  // the turn takes the arm out of the plane z = 0
}
