/*
 * Fills the triangle lists of the two edit gizmos and tests screen points against the same
 * geometry. Calc and IsHit of a class work independently: each derives the gizmo centre from the
 * position and camera, so a hit test needs no earlier Calc, but both must get the same pose and
 * camera to agree with the picture. Calc counts the points, sizes its buffer, then writes through
 * a running pointer that the Put helpers advance by their return values. The point shapes behind
 * both gizmos are built on first use and shared.
 */
#include "EditGizmo.h"

#include "GeoTests.h"
#include "MarkShapeArray.h"
#include "RunState.h"

namespace {

constexpr float kGizmoDepth = 1.5f;
constexpr DWORD kAxisColor[3] = {0xFFCC0000, 0xFF00CC00, 0xFF0000CC};
constexpr DWORD kCentreColor = 0xFFFF00FF;
constexpr DWORD kConeColor = 0xFF00C8C8;
constexpr DWORD kEndColor = 0xFFC8C8C8;

// Despite the name, length may be negative or other than 1: UnitAxis(1, -0.2f) gives (0, -0.2, 0).
// k must be 0 to 2, since it indexes from x on and relies on x, y and z lying next to each other
// as floats.
CVector3 UnitAxis(int k, float length) {
  CVector3 v{0.0f, 0.0f, 0.0f};
  (&v.x)[k] = length;
  return v;
}

// The generator shapes never change: they are made once for the program.
struct GizmoShapes {
  CMarkShapeArray tubes[3];
  CMarkShapeArray jointCentre;   // 8 segments
  CMarkShapeArray cones[3][2];   // [axis][0 minus, 1 plus], pointing outwards
  CMarkShapeArray motionCentre;  // 16 segments
  CMarkShapeArray endSphere;

  GizmoShapes() {
    const float half = CJointMarkVertex_Joint::kAxisHalf;
    const float tube = CJointMarkVertex_Joint::kTubeRadius;
    for (int k = 0; k < 3; ++k) {
      // The motion gizmo draws these tubes too, while its hit test uses its own kAxisHalf and
      // kTubeRadius. The constants of the two classes must therefore stay equal, as now with 0.2
      // and 0.015.
      tubes[k].MakeRingBand(k, 4, tube, tube, -half, half);
      for (int s = 0; s < 2; ++s) {
        cones[k][s].MakeCone(8, CJointMarkVertex_Joint::kConeRadius, CJointMarkVertex_Joint::kConeLength, 0.0f,
                             UnitAxis(k, s ? 1.0f : -1.0f));
      }
    }
    jointCentre.MakeSphere(8, CJointMarkVertex_Joint::kCentreRadius);
    motionCentre.MakeSphere(16, CJointMarkVertex_Motion::kCentreRadius);
    endSphere.MakeSphere(16, CJointMarkVertex_Motion::kEndRadius);
  }
};

// The first call builds the shapes; they are held by a pointer and not deleted, so the reference
// stays valid until the process ends.
const GizmoShapes& Shapes() {
  static const GizmoShapes* pShapes = new GizmoShapes;
  return *pShapes;
}

// Appends the shape's points turned by the rotation around c.
int PutRotated(DT_DEVVERTEX2* out, const CMarkShapeArray& shape, const CVector3& c, const CQuaternion& rotation,
               DWORD color) {
  for (int i = 0; i < shape.GetSize(); ++i) {
    CVector3 v;
    CVector3::RotateByQuaternion(v, shape[i], rotation);
    out[i] = DT_DEVVERTEX2{c.x + v.x, c.y + v.y, c.z + v.z, color};
  }
  return shape.GetSize();
}

// Appends the shape's points moved to the end of axis k (sign s) and turned
// with the tubes, so that it sits on the tube's end.
int PutOnAxisEnd(DT_DEVVERTEX2* out, const CMarkShapeArray& shape, const CVector3& c, const CQuaternion& rotation,
                 int k, float s, DWORD color) {
  CMatrix4 m;
  CQuaternion conjugate;
  const CVector3 offset = UnitAxis(k, s * CJointMarkVertex_Joint::kAxisHalf);
  CMatrix4::TranslationV(m, offset);
  // The matrix takes the conjugate where PutRotated uses the rotation itself. The two conventions
  // have to match, and a slip here would not show with an identity rotation, which is its own
  // conjugate.
  CMatrix4::MultiplyQuaternion(m, m, CQuaternion::Conjugate(conjugate, rotation));
  for (int i = 0; i < shape.GetSize(); ++i) {
    CVector3 v;
    CVector3::Transform(v, shape[i], m);
    out[i] = DT_DEVVERTEX2{c.x + v.x, c.y + v.y, c.z + v.z, color};
  }
  return shape.GetSize();
}

// The ends of the axis tube k: c -/+ half the axis, turned by the rotation.
void AxisEnds(CVector3& a, CVector3& b, const CVector3& c, const CQuaternion& rotation, int k) {
  CVector3 v;
  CVector3::RotateByQuaternion(v, UnitAxis(k, -CJointMarkVertex_Joint::kAxisHalf), rotation);
  CVector3::Add(a, c, v);
  CVector3::RotateByQuaternion(v, UnitAxis(k, CJointMarkVertex_Joint::kAxisHalf), rotation);
  CVector3::Add(b, c, v);
}

BOOL CapsuleHit(const CVector3& origin, const CVector3& direction, const CVector3& a, const CVector3& b,
                float radius) {
  CSphere sa, sb;
  CSphere::Set(sa, a, radius);
  CSphere::Set(sb, b, radius);
  return CapsuleHitsLine(origin, direction, sa, sb) ? 1 : 0;
}

// Only yes or no comes back, with no distance, so when shapes overlap on screen the order of the
// tests in IsHit decides.
BOOL SphereHit(const CVector3& origin, const CVector3& direction, const CVector3& centre, float radius) {
  CSphere sphere;
  CSphere::Set(sphere, centre, radius);
  return CSphere::HitsSegment(sphere, origin, direction) ? 1 : 0;
}

}  // namespace

void CJointMarkVertex_Joint::Calc(const CVector3& position, const CQuaternion& rotation, const CMatrix4& camera,
                                  BOOL bShowX, BOOL bShowY, BOOL bShowZ) {
  AddRunState("CJointMarkVertex_Joint::Calc");
  const GizmoShapes& shapes = Shapes();
  const BOOL show[3] = {bShowX, bShowY, bShowZ};
  // This count must follow the same show flags as the writes below, because the Put helpers do not
  // check the buffer's end. Tubes and centre are counted whatever the flags, cones for shown axes
  // only.
  int total = shapes.jointCentre.GetSize();
  for (int k = 0; k < 3; ++k) {
    total += shapes.tubes[k].GetSize();
    if (show[k]) total += shapes.cones[k][0].GetSize() + shapes.cones[k][1].GetSize();
  }
  if (GetSize() != total) SetSize(total);
  CVector3 c;
  CVector3::PointAtViewDepth(c, position, camera, kGizmoDepth);
  // Read only after the resize, so that it points into a buffer of the counted size.
  DT_DEVVERTEX2* out = m_pData;
  for (int k = 0; k < 3; ++k) out += PutRotated(out, shapes.tubes[k], c, rotation, kAxisColor[k]);
  out += PutRotated(out, shapes.jointCentre, c, rotation, kCentreColor);
  for (int k = 0; k < 3; ++k) {
    if (!show[k]) continue;
    out += PutOnAxisEnd(out, shapes.cones[k][0], c, rotation, k, -1.0f, kConeColor);
    out += PutOnAxisEnd(out, shapes.cones[k][1], c, rotation, k, 1.0f, kConeColor);
  }
}

BYTE CJointMarkVertex_Joint::IsHit(const CIntPoint& point, const CIntPoint& viewport, const CVector3& position,
                                   const CQuaternion& rotation, const CMatrix4& camera,
                                   const CMatrix4& projection, const CMatrix4& view) const {
  AddRunState("CJointMarkVertex_Joint::IsHit");
  CVector3 origin, direction, c;
  ScreenPointToRay(origin, direction, projection, view, point, viewport);
  CVector3::PointAtViewDepth(c, position, camera, kGizmoDepth);
  if (SphereHit(origin, direction, c, kCentreRadius)) return GIZMO_HIT_CENTRE;
  for (int k = 0; k < 3; ++k) {
    CVector3 a, b;
    AxisEnds(a, b, c, rotation, k);
    if (CapsuleHit(origin, direction, a, b, kTubeRadius)) return static_cast<BYTE>(GIZMO_HIT_AXISX + k);
  }
  return GIZMO_HIT_NONE;
}

void CJointMarkVertex_Motion::Calc(const CVector3& position, const CQuaternion& rotation, const CMatrix4& camera,
                                   BOOL bShowX, BOOL bShowY, BOOL bShowZ) {
  AddRunState("CJointMarkVertex_Motion::Calc");
  const GizmoShapes& shapes = Shapes();
  const BOOL show[3] = {bShowX, bShowY, bShowZ};
  int total = shapes.motionCentre.GetSize();
  for (int k = 0; k < 3; ++k) {
    // A hidden axis loses its tube here as well, unlike in the joint gizmo; a shown one needs the
    // end sphere twice, once for each end. With no axis shown only the centre is drawn.
    if (show[k]) total += shapes.tubes[k].GetSize() + 2 * shapes.endSphere.GetSize();
  }
  if (GetSize() != total) SetSize(total);
  CVector3 c;
  CVector3::PointAtViewDepth(c, position, camera, kGizmoDepth);
  DT_DEVVERTEX2* out = m_pData;
  for (int k = 0; k < 3; ++k) {
    if (show[k]) out += PutRotated(out, shapes.tubes[k], c, rotation, kAxisColor[k]);
  }
  out += PutRotated(out, shapes.motionCentre, c, rotation, kCentreColor);
  for (int k = 0; k < 3; ++k) {
    if (!show[k]) continue;
    out += PutOnAxisEnd(out, shapes.endSphere, c, rotation, k, -1.0f, kEndColor);
    out += PutOnAxisEnd(out, shapes.endSphere, c, rotation, k, 1.0f, kEndColor);
  }
}

BYTE CJointMarkVertex_Motion::IsHit(const CIntPoint& point, const CIntPoint& viewport, const CVector3& position,
                                    const CQuaternion& rotation, const CMatrix4& camera,
                                    const CMatrix4& projection, const CMatrix4& view) const {
  AddRunState("CJointMarkVertex_Motion::IsHit");
  CVector3 origin, direction, c;
  ScreenPointToRay(origin, direction, projection, view, point, viewport);
  CVector3::PointAtViewDepth(c, position, camera, kGizmoDepth);
  // The axis ends as the drawing places the end spheres.
  CMatrix4 r;
  CQuaternion conjugate;
  CMatrix4::FromQuaternion(r, CQuaternion::Conjugate(conjugate, rotation));
  CVector3 a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    CVector3 v;
    CVector3::Add(a[k], c, CVector3::Transform(v, UnitAxis(k, -kAxisHalf), r));
    CVector3::Add(b[k], c, CVector3::Transform(v, UnitAxis(k, kAxisHalf), r));
  }
  if (SphereHit(origin, direction, c, kCentreRadius)) return GIZMO_HIT_CENTRE;
  // The end spheres of all axes are tried before any tube. The capsule's rounded ends share their
  // centres with the spheres and have the smaller radius, 0.015 against 0.018, so with the loops
  // swapped or merged an end could be reported as a tube.
  for (int k = 0; k < 3; ++k) {
    if (SphereHit(origin, direction, a[k], kEndRadius) || SphereHit(origin, direction, b[k], kEndRadius))
      return static_cast<BYTE>(GIZMO_HIT_ENDX + k);
  }
  for (int k = 0; k < 3; ++k) {
    if (CapsuleHit(origin, direction, a[k], b[k], kTubeRadius)) return static_cast<BYTE>(GIZMO_HIT_AXISX + k);
  }
  return GIZMO_HIT_NONE;
}
