/*
 * Turns unit shapes and point lists into coloured device vertices. The Calc methods and CalcSub
 * resize only when the size is wrong, so repeated calls overwrite the vertices in place, while the
 * origin axes are filled by Create alone. The joint mark's drawing and its hit test work out the
 * same centre from the same constants, so the pick sphere sits where the mark is drawn.
 */
#include "MarkShapes.h"

#include "ApproxTrig.h"
#include "GeoTests.h"
#include "MarkShapeArray.h"
#include "RunState.h"

namespace {

constexpr DWORD kBoneFrameColor = 0x5D72C8FF;
constexpr DWORD kGridColor = 0xFFC8C8C8;
constexpr DWORD kRingColor = 0xFFFF0000;
constexpr DWORD kAxisColor[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
constexpr DWORD kSelRectColor = 0xFF00FF00;
// Calc and IsHitMark both read these two, so a change here moves or resizes the drawn joint mark
// and its pick sphere together.
constexpr float kMarkDepth = 1.5f;
constexpr float kMarkRadius = 0.05f;
// Three rings of 8 lines give 48 vertices and three axis lines give 6. The work array in Calc has
// this size and is filled without a bounds check, so the number must follow any change to the
// rings or segments.
constexpr int kJointMarkVertices = 54;

// The bone's unit shape: 13 lines from the joint and the child to a square
// at a quarter of the length, the square itself, and the bone's axis.
const CVector3 kBoneShape[26] = {
    {0, 0, 0},         {0, 0.05f, 0.25f},  {0, 0, 0},          {0, -0.05f, 0.25f}, {0, 0, 0},
    {0.05f, 0, 0.25f}, {0, 0, 0},          {-0.05f, 0, 0.25f}, {0, 0, 1},          {0, 0.05f, 0.25f},
    {0, 0, 1},         {0, -0.05f, 0.25f}, {0, 0, 1},          {0.05f, 0, 0.25f},  {0, 0, 1},
    {-0.05f, 0, 0.25f}, {0, -0.05f, 0.25f}, {0.05f, 0, 0.25f}, {0, -0.05f, 0.25f}, {-0.05f, 0, 0.25f},
    {0, 0.05f, 0.25f}, {0.05f, 0, 0.25f},  {0, 0.05f, 0.25f},  {-0.05f, 0, 0.25f}, {0, 0, 0},
    {0, 0, 1},
};

DT_DEVVERTEX2 Vertex2(const CVector3& p, DWORD color) { return DT_DEVVERTEX2{p.x, p.y, p.z, color}; }

}  // namespace

// The limits are tested before the cast because a byte would wrap: 1.2 would give 306 and end as
// 50. In between, adding 0.5 rounds, so 0.5 gives 128.
BYTE PackColorChannel(float value) {
  if (value <= 0.0f) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<BYTE>(static_cast<int>(value * 255.0f + 0.5f));
}

void CBoneFrameVertex::Create() {
  AddRunState("CBoneFrameVertex::Create");
  SetSize(26);
}

void CBoneFrameVertex::Calc(const CMatrix4& matrix) {
  AddRunState("CBoneFrameVertex::Calc");
  if (GetSize() != 26) SetSize(26);
  for (int i = 0; i < 26; ++i) {
    CVector3 p;
    CMatrix4::TransformPoint(p, matrix, kBoneShape[i]);
    m_pData[i] = Vertex2(p, kBoneFrameColor);
  }
}

void COriginAxisVertex::Create() {
  AddRunState("COriginAxisVertex::Create");
  CMarkShapeArray grid;
  grid.MakeGrid(CVector3{0, 0, 0}, 20, 20, 1.0f, 1.0f, CVector3{0, 1, 0});
  // The 20 x 20 grid has 84 points and the three axis lines add 6, so the total is 90; put stores
  // nothing beyond it.
  const int total = grid.GetSize() + 6;
  SetSize(total);
  int count = 0;
  auto put = [&](const CVector3& p, DWORD color) {
    if (!CheckErrorParam(count < total ? 1 : 0, "iVerCnt < iTotalVertex", count, total, -1)) return;
    m_pData[count++] = Vertex2(p, color);
  };
  for (int i = 0; i < grid.GetSize(); ++i) put(grid[i], kGridColor);
  const float axisColors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    const float* c = axisColors[axis];
    const DWORD color = 0xFF000000u | DWORD(PackColorChannel(c[0])) << 16 | DWORD(PackColorChannel(c[1])) << 8 |
                        PackColorChannel(c[2]);
    // Indexing from x relies on x, y and z lying next to each other in CVector3, so that axis 0, 1
    // or 2 picks the coordinate.
    CVector3 end{0, 0, 0};
    (&end.x)[axis] = 100.0f;
    put(CVector3{0, 0, 0}, color);
    put(end, color);
  }
}

void CJointMarkVertex::Calc(const CVector3& position, const CQuaternion& rotation, const CMatrix4& camera) {
  AddRunState("CJointMarkVertex::Calc");
  DT_DEVVERTEX2 work[kJointMarkVertices];
  CVector3 c;
  CVector3::PointAtViewDepth(c, position, camera, kMarkDepth);
  const float r = kMarkRadius;
  int n = 0;
  for (int ring = 0; ring < 3; ++ring) {
    auto point = [&](int k) {
      // The remainder makes point(8) equal to point(0), so the eighth line closes the ring
      // exactly.
      const float a = (k % 8) * 45.0f * (3.14159265358979f / 180.0f);
      const float s = r * PolySin(a), co = r * PolyCos(a);
      // The rings stay parallel to the world's YZ, XZ and XY planes; only the axis lines further
      // down turn with the rotation.
      switch (ring) {
        case 0: return CVector3{c.x, c.y + s, c.z + co};
        case 1: return CVector3{c.x + s, c.y, c.z + co};
        default: return CVector3{c.x + s, c.y + co, c.z};
      }
    };
    for (int k = 0; k < 8; ++k) {
      work[n++] = Vertex2(point(k), kRingColor);
      work[n++] = Vertex2(point(k + 1), kRingColor);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    CVector3 from{0, 0, 0}, to{0, 0, 0};
    (&from.x)[axis] = -r;
    (&to.x)[axis] = r;
    CVector3::RotateByQuaternion(from, from, rotation);
    CVector3::RotateByQuaternion(to, to, rotation);
    CVector3::Add(from, from, c);
    CVector3::Add(to, to, c);
    work[n++] = Vertex2(from, kAxisColor[axis]);
    work[n++] = Vertex2(to, kAxisColor[axis]);
  }
  if (GetSize() != kJointMarkVertices) SetSize(kJointMarkVertices);
  for (int i = 0; i < kJointMarkVertices; ++i) m_pData[i] = work[i];
}

BOOL CJointMarkVertex::IsHitMark(const CIntPoint& screen, const CIntPoint& viewport, const CVector3& position,
                                 const CQuaternion& rotation, const CMatrix4& camera, const CMatrix4& projection,
                                 const CMatrix4& view) const {
  AddRunState("CJointMarkVertex::IsHitMark");
  (void)rotation;
  // The rotation plays no part, since a sphere is the same however it is turned. Position and
  // camera must be those given to Calc, or the sphere is not where the mark was drawn.
  CVector3 c;
  CVector3::PointAtViewDepth(c, position, camera, kMarkDepth);
  CVector3 origin, direction;
  ScreenPointToRay(origin, direction, projection, view, screen, viewport);
  CSphere sphere;
  CSphere::Set(sphere, c, kMarkRadius);
  return CSphere::HitsSegment(sphere, origin, direction) ? 1 : 0;
}

void CVertexSelMarkVertex2d::CalcSub(const CIntPoint& point, DWORD color) {
  AddRunState("CVertexSelMarkVertex2d::CalcSub");
  if (GetSize() != 4) SetSize(4);
  const float x = static_cast<float>(point.x), y = static_cast<float>(point.y);
  // The corners go round the square and are not paired as line ends, so the draw function must
  // join them in order. Point (10, 20) spans 8 to 12 and 18 to 22.
  m_pData[0] = DT_DEVVERTEX6{x - 2, y - 2, color};
  m_pData[1] = DT_DEVVERTEX6{x + 2, y - 2, color};
  m_pData[2] = DT_DEVVERTEX6{x + 2, y + 2, color};
  m_pData[3] = DT_DEVVERTEX6{x - 2, y + 2, color};
}

void CVertexSelRect::Calc(const CIntRect& rect) {
  AddRunState("CVertexSelRect::Calc");
  CFloat2Array lines;
  MakeRectLines(lines, rect);
  if (GetSize() != 8) SetSize(8);
  // MakeRectLines has already paired the points as line ends, so their order must be kept.
  for (int i = 0; i < 8; ++i) m_pData[i] = DT_DEVVERTEX6{lines[i].x, lines[i].y, kSelRectColor};
}
