// The edit view's faces and wire frame queued by index: the same triangles
// in the same order and batches as face by face, the wire frame's every
// segment once, the lists following every change of the mesh, and the same
// pictures on both devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "DXSurface.h"
#include "DeviceDX.h"
#include "DeviceGL.h"
#include "DibSurface.h"
#include "Mesh.h"
#include "PixelImage.h"
#include "PreviewMesh.h"
#include "ProgramFolder.h"
#include "RenderTarget.h"
#include "RenderTestSupport.h"
#include "VertexServerMesh.h"
#include "ViewGeometry.h"
#include "windows.h"

namespace {

// A flat grid of n x n quads facing the camera, every face corner a vertex
// record of its own (as an import makes them), same-position records
// linked; the faces of the right half use the second material.
void MakeGrid(CMEMesh& mesh, int n, float size) {
  mesh.GetMaterials().SetSize(2);
  const float colours[2][4] = {{0.9f, 0.6f, 0.3f, 1.0f}, {0.2f, 0.7f, 0.9f, 1.0f}};
  for (int m = 0; m < 2; ++m) {
    auto* pMaterial = new CMEMaterial;
    std::copy(colours[m], colours[m] + 4, pMaterial->m_mtMaterial.DEF);
    std::copy(colours[m], colours[m] + 4, pMaterial->m_mtMaterial.AMB);
    mesh.GetMaterials().SetAt(m, pMaterial);
  }
  mesh.m_aFaces.SetSize(n * n);
  mesh.m_aVertices.SetSize(n * n * 4);
  const float step = size / n;
  const int dx[4] = {0, 0, 1, 1}, dy[4] = {0, 1, 1, 0};  // clockwise as seen
  int r = 0;
  for (int row = 0; row < n; ++row) {
    for (int col = 0; col < n; ++col) {
      ME_FACE& face = mesh.m_aFaces[row * n + col];
      face = ME_FACE{};
      face.ID = static_cast<WORD>(row * n + col);
      face.m_byVertex = 4;
      face.MAT = col * 2 >= n ? 1 : 0;
      for (int k = 0; k < 4; ++k, ++r) {
        face.UVR[k] = r;
        ME_VERTEX& v = mesh.m_aVertices[r];
        v = ME_VERTEX{};
        v.ID = r;
        v.POS[0] = -size / 2 + (col + dx[k]) * step;
        v.POS[1] = -size / 2 + (row + dy[k]) * step;
        v.WEI[0] = 1.0f;
        v.MVI = -1;
      }
    }
  }
  mesh.LinkSamePositionVertices();
  mesh.ResetPose();
}

// The faces of the first material textured with a 16 x 16 picture, every
// record with a texture coordinate of its own taken from its place.
void TextureFirstMaterial(CMEMesh& mesh) {
  CMEMaterial* pMaterial = mesh.GetMaterials().GetAt(0);
  pMaterial->m_mtMaterial.m_byTexture = 1;
  const float white[4] = {1, 1, 1, 1};
  std::copy(white, white + 4, pMaterial->m_mtMaterial.DEF);
  auto* picture = new CPixelImage;
  CPixelFormat8888 format;
  format.SetSize(16, 16);
  ASSERT_TRUE(picture->Create(format, format));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const DWORD bgra = 0xFF000000u | DWORD(x * 16) << 16 | DWORD(y * 16) << 8 | 0x40;
      std::memcpy(picture->Format().GetPixel(x, y), &bgra, 4);
    }
  }
  pMaterial->SetTextureImage(picture);
  mesh.m_aTexUVs.SetSize(mesh.m_aVertices.GetSize());
  for (int i = 0; i < mesh.m_aVertices.GetSize(); ++i) {
    const ME_VERTEX& v = mesh.m_aVertices[i];
    mesh.m_aTexUVs[i] = ME_TEXUV{i, {v.POS[0] * 0.7f + 0.5f, v.POS[1] * 0.4f + 0.5f}};
  }
  for (int f = 0; f < mesh.m_aFaces.GetSize(); ++f) std::copy(mesh.m_aFaces[f].UVR, mesh.m_aFaces[f].UVR + 4, mesh.m_aFaces[f].UTX);
}

// A segment as its two ends, the lower first.
using Segment = std::tuple<float, float, float, float, float, float>;

std::vector<Segment> SegmentsOf(const std::vector<RecordingDevice::Batch>& batches) {
  std::vector<Segment> out;
  for (const RecordingDevice::Batch& b : batches) {
    if (b.server != CVertexServerBase::DTYPE_LINE) continue;
    for (size_t i = 0; i + 2 * sizeof(DT_DEVVERTEX2) <= b.bytes.size(); i += 2 * sizeof(DT_DEVVERTEX2)) {
      DT_DEVVERTEX2 a, c;
      std::memcpy(&a, &b.bytes[i], sizeof a);
      std::memcpy(&c, &b.bytes[i + sizeof a], sizeof c);
      EXPECT_EQ(a.color, kWireColor);
      Segment s{a.x, a.y, a.z, c.x, c.y, c.z}, t{c.x, c.y, c.z, a.x, a.y, a.z};
      out.push_back(std::min(s, t));
    }
  }
  return out;
}

class MeshIndexedTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllServers(); }
  void TearDown() override { ResetAllServers(); }

  // What the device is given for the mesh's faces (and wire frame), one way.
  std::vector<RecordingDevice::Batch> Record(CMEMesh& mesh, bool indexed, bool wire) {
    RecordingDevice device;
    device.StartDraw();
    if (!wire) {
      if (!indexed || !QueueMeshFacesIndexed(mesh)) QueueMeshFaces(device, mesh);
    } else if (indexed) {
      QueueMeshWireFrameIndexed(mesh);
    } else {
      QueueMeshWireFrame(device, mesh);
    }
    device.EndDraw();
    return device.batches;
  }

  void ExpectSameFaces(CMEMesh& mesh) {
    const auto byFace = Record(mesh, false, false), byIndex = Record(mesh, true, false);
    ASSERT_EQ(byIndex.size(), byFace.size());
    for (size_t i = 0; i < byFace.size(); ++i) {
      EXPECT_EQ(byIndex[i].primitives, byFace[i].primitives) << "batch " << i;
      EXPECT_TRUE(byIndex[i].bytes == byFace[i].bytes) << "batch " << i;
    }
  }
};

TEST_F(MeshIndexedTest, FacesByIndexAreTheFaceByFaceTrianglesInTheSameBatchesAndFollowEveryChange) {
  CMEMesh mesh;
  MakeGrid(mesh, 40, 4.0f);  // 3,200 triangles: several batches
  mesh.m_aFaces[7].UVR[2] = 1 << 20;  // a damaged face is skipped both ways
  ExpectSameFaces(mesh);
  EXPECT_GT(Record(mesh, true, false).size(), 5u);

  // A new pose, a new colour, a face turned to other corners, a vertex
  // fewer: each is drawn as it is now.
  const int builds = GetMeshIndexBuildCount();
  for (int i = 0; i < mesh.m_aVertices.GetSize(); ++i) {
    mesh.m_aVertices[i].PW[2] += 0.01f * i;
    mesh.m_aVertices[i].NORW[0] = 0.001f * i;  // each coordinate of the normal its own value
    mesh.m_aVertices[i].NORW[1] = -0.002f * i;
  }
  mesh.GetMaterials().GetAt(1)->m_mtMaterial.DEF[0] = 0.5f;
  ExpectSameFaces(mesh);
  EXPECT_EQ(GetMeshIndexBuildCount(), builds);  // pose and colours need no new lists
  std::swap(mesh.m_aFaces[3].UVR[0], mesh.m_aFaces[3].UVR[2]);
  ExpectSameFaces(mesh);
  mesh.m_aFaces[9].MAT = 0;
  ExpectSameFaces(mesh);
  mesh.m_aFaces.SetSize(mesh.m_aFaces.GetSize() - 1);
  mesh.m_aVertices.SetSize(mesh.m_aVertices.GetSize() - 4);
  ExpectSameFaces(mesh);
  EXPECT_GT(GetMeshIndexBuildCount(), builds);

  // A face of two corners (a line) leaves the whole mesh to the
  // face-by-face path.
  mesh.m_aFaces[11].m_byVertex = 2;
  EXPECT_EQ(QueueMeshFacesIndexed(mesh), 0);
  EXPECT_EQ(g_VertexServer_Tri.IsRestVertex(), 0);
}

// Textured faces go by index too, with their material, in the face-by-face
// path's batches: each row of the grid changes from the textured material to
// the untextured one and back, and every change is a batch of its own.
TEST_F(MeshIndexedTest, TexturedFacesByIndexAreTheFaceByFaceBatchesAndFollowTheirCoordinates) {
  CMEMesh mesh;
  MakeGrid(mesh, 40, 4.0f);
  TextureFirstMaterial(mesh);
  mesh.m_aFaces[45].UTX[1] = 1 << 20;  // a damaged texture corner: skipped both ways
  // Material indices just outside the list: skipped both ways.
  mesh.m_aFaces[46].MAT = -1;
  mesh.m_aFaces[47].MAT = 2;
  // One record in faces of several runs: at two coordinates in the first
  // textured run and again in the next, and in two untextured runs.
  ME_FACE* faces = mesh.m_aFaces.GetData();
  const int r = faces[0].UVR[0];
  faces[1].UVR[0] = r;
  faces[40].UVR[0] = r, faces[40].UTX[0] = faces[0].UTX[0];
  faces[42].UVR[0] = r, faces[42].UTX[0] = faces[1].UTX[0];
  faces[70].UVR[0] = faces[30].UVR[0];
  ExpectSameFaces(mesh);
  {
    RecordingDevice device;
    device.StartDraw();
    EXPECT_EQ(QueueMeshFacesIndexed(mesh), 1);  // by index, not face by face
    device.EndDraw();
  }
  const auto batches = Record(mesh, true, false);
  ASSERT_GT(batches.size(), 79u);
  EXPECT_EQ(batches[0].verType, DEVVERTYPE_1);
  EXPECT_EQ(batches[0].material, mesh.GetMaterials().GetAt(0));
  EXPECT_EQ(batches.back().verType, DEVVERTYPE_0);
  EXPECT_EQ(batches.back().material, nullptr);

  // New coordinates need no new lists; a face turned to other coordinates,
  // or coordinates cut short under a face, do.
  const int builds = GetMeshIndexBuildCount();
  for (int i = 0; i < mesh.m_aTexUVs.GetSize(); ++i) mesh.m_aTexUVs[i].UV[0] += 0.25f;
  ExpectSameFaces(mesh);
  EXPECT_EQ(GetMeshIndexBuildCount(), builds);
  std::swap(mesh.m_aFaces[2].UTX[0], mesh.m_aFaces[2].UTX[1]);
  ExpectSameFaces(mesh);
  EXPECT_EQ(GetMeshIndexBuildCount(), builds + 1);
  mesh.m_aTexUVs.SetSize(mesh.m_aTexUVs.GetSize() - 200);  // under the last row's textured faces
  ExpectSameFaces(mesh);
  // The texture corners of untextured faces are not the lists' concern.
  const int kept = GetMeshIndexBuildCount();
  faces[35].UTX[0] = 3;
  ExpectSameFaces(mesh);
  EXPECT_EQ(GetMeshIndexBuildCount(), kept);
  // A record of a textured face at two coordinates is two vertices.
  mesh.m_aFaces[0].UTX[2] = 5;
  ExpectSameFaces(mesh);
  // Faces of two textured materials one after the other are two batches,
  // each with its own material.
  mesh.GetMaterials().GetAt(1)->m_mtMaterial.m_byTexture = 1;
  ExpectSameFaces(mesh);
  EXPECT_EQ(Record(mesh, true, false)[1].material, mesh.GetMaterials().GetAt(1));
}

// A face of two corners is a line; a line carries no texture coordinates,
// so one of a textured material is left out (as the motion preview leaves
// it out) without failing a check, in every frame. The untextured line and
// the textured faces around it are drawn as before.
TEST_F(MeshIndexedTest, ATexturedFaceOfTwoCornersIsLeftOutWithoutAFailedCheck) {
  CheckCounter boxes;
  CMEMesh mesh;
  MakeGrid(mesh, 4, 1.0f);
  TextureFirstMaterial(mesh);
  const int faces = mesh.m_aFaces.GetSize();
  mesh.m_aFaces.SetSize(faces + 2);
  for (int k = 0; k < 2; ++k) {
    ME_FACE& line = mesh.m_aFaces[faces + k];
    line = ME_FACE{};
    line.m_byVertex = 2;
    line.UVR[0] = 4 * k, line.UVR[1] = 4 * k + 2;
    line.MAT = k;  // the first textured, the second not
  }
  for (int frame = 0; frame < 3; ++frame) {
    RecordingDevice device;
    device.StartDraw();
    QueueMeshIndexed(device, mesh, 1, 0);
    device.EndDraw();
    int lines = 0, lineVertices = 0, textured = 0;
    for (const auto& b : device.batches) {
      if (b.server == CVertexServerBase::DTYPE_LINE) ++lines, lineVertices += b.vertices;
      if (b.verType == DEVVERTYPE_1) ++textured;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(lineVertices, 2);  // the untextured line alone
    EXPECT_GT(textured, 0);
  }
  EXPECT_EQ(boxes.Errors(), 0);
}

// The vertex marks sit on the pixels WorldToScreen gives their positions,
// exactly: points spread over the view, beyond its edges and behind the
// eye, each a position of its own, in a view turned off the axes.
TEST_F(MeshIndexedTest, VertexMarksSitWhereWorldToScreenPutsTheirPositions) {
  CMEMesh mesh;
  constexpr int kPoints = 20000;
  mesh.m_aVertices.SetSize(kPoints);
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;  // -1 to 1
  };
  for (int i = 0; i < kPoints; ++i) {
    ME_VERTEX& v = mesh.m_aVertices[i];
    v = ME_VERTEX{};
    v.MVI = -1;
    v.JIT[0] = -1;
    v.PW[0] = 3.0f * next(), v.PW[1] = 3.0f * next(), v.PW[2] = 6.0f * next();
  }
  VIEW_PROJECTION placement;
  CMatrix4::LookAt(placement.view, CVector3{1.3f, 0.7f, -4.1f}, CVector3{0.1f, -0.2f, 0.3f}, CVector3{0, 1, 0});
  CMatrix4::Inverse(placement.camera, placement.view);
  const float zn = 0.1f, zf = 100.0f, scale = 1.7320508f;  // 60 degrees
  CMatrix4& p = placement.projection;
  std::fill(p.m, p.m + 16, 0.0f);
  p.m[0] = scale, p.m[5] = scale, p.m[10] = zf / (zf - zn), p.m[11] = 1.0f, p.m[14] = -zn * zf / (zf - zn);
  placement.target = CIntPoint(512, 512);

  CMatrix4 viewProjection, inverse;
  CMatrix4::Multiply(viewProjection, placement.view, placement.projection);
  // Half the points on pixel edges, as near as a float reaches: there a
  // product or sum taken another way rounds to the pixel beside.
  CMatrix4::Inverse(inverse, viewProjection);
  for (int i = 0; i < kPoints; i += 2) {
    const float x = std::floor((next() + 1.0f) * 256.0f), y = std::floor((next() + 1.0f) * 256.0f);
    CVector4 h;
    TransformVec4(h, CVector4{x / 256.0f - 1.0f, 1.0f - y / 256.0f, 0.5f * (next() + 1.0f), 1.0f}, inverse);
    float* pw = mesh.m_aVertices[i].PW;
    pw[0] = h.x / h.w, pw[1] = h.y / h.w, pw[2] = h.z / h.w;
  }
  CVector3 eye, axis;
  CMatrix4::GetTranslation(eye, placement.camera);
  CMatrix4::GetZAxis(axis, placement.camera);
  std::vector<std::pair<float, float>> expected;
  int behind = 0;
  for (int i = 0; i < kPoints; ++i) {
    const CVector3 at{mesh.m_aVertices[i].PW[0], mesh.m_aVertices[i].PW[1], mesh.m_aVertices[i].PW[2]};
    CVector3 d;
    if (CVector3::Dot(CVector3::Subtract(d, at, eye), axis) < 0.0f) {
      ++behind;
      continue;
    }
    CIntPoint s;
    WorldToScreen(s, at, placement.target, viewProjection);
    if (s.x >= 0 && s.y >= 0 && s.x < 512 && s.y < 512) expected.emplace_back(float(s.x), float(s.y));
  }
  ASSERT_GT(behind, 100);
  ASSERT_GT(expected.size(), 5000u);
  ASSERT_LT(expected.size(), size_t(kPoints - behind));  // some beyond the edges

  RecordingDevice device;
  device.StartDraw();
  EXPECT_EQ(QueueVertexMarks(device, mesh, placement, -1, nullptr), int(expected.size()));
  device.EndDraw();
  std::vector<std::pair<float, float>> drawn;
  for (const auto& b : device.batches) {
    if (b.verType != DEVVERTYPE_6) continue;
    const auto* v = reinterpret_cast<const DT_DEVVERTEX6*>(b.bytes.data());
    for (size_t k = 0; k < b.bytes.size() / sizeof(DT_DEVVERTEX6); k += 6) drawn.emplace_back(v[k].x + 2, v[k].y + 2);
  }
  EXPECT_TRUE(drawn == expected);
}

// The depth pass by index draws the face-by-face triangles in the same
// batches, each corner coloured by its own distance from the eye, also after
// the pose has changed; a face of two corners leaves it face by face.
TEST_F(MeshIndexedTest, TheDepthPassByIndexIsTheFaceByFaceTrianglesColouredByDistance) {
  CMEMesh mesh;
  MakeGrid(mesh, 40, 4.0f);
  mesh.m_aFaces[7].UVR[2] = 1 << 20;  // a damaged face is skipped both ways
  mesh.m_aFaces[8].m_byVertex = 3;
  mesh.GetMaterials().GetAt(1)->m_mtMaterial.m_byTexture = 1;  // materials do not matter here
  // A second mesh in the same scene: each keeps colours of its own until drawn.
  CMEMesh other;
  MakeGrid(other, 20, 3.0f);
  for (int i = 0; i < other.m_aVertices.GetSize(); ++i) other.m_aVertices[i].PW[2] = 1.0f;
  auto record = [&](bool indexed, const CVector3& eye) {
    RecordingDevice device;
    device.StartDraw();
    for (CMEMesh* pMesh : {&mesh, &other}) {
      if (!indexed || !QueueDepthFacesIndexed(*pMesh, eye)) QueueDepthFaces(device, *pMesh, eye);
    }
    device.EndDraw();
    return device.batches;
  };
  // The same triangles in the same order: face by face the second mesh
  // may fill the first one's last batch, by index each mesh starts a batch.
  auto stream = [](const std::vector<RecordingDevice::Batch>& batches) {
    std::vector<BYTE> bytes;
    for (const auto& b : batches) bytes.insert(bytes.end(), b.bytes.begin(), b.bytes.end());
    return bytes;
  };
  auto expectSame = [&](const CVector3& eye) {
    const auto byFace = record(false, eye), byIndex = record(true, eye);
    EXPECT_TRUE(stream(byIndex) == stream(byFace));
    return byIndex;
  };
  const auto near = expectSame(CVector3{0.5f, 0.0f, 3.0f});
  ASSERT_GT(near.size(), 2u);  // several batches
  for (int i = 0; i < mesh.m_aVertices.GetSize(); ++i) mesh.m_aVertices[i].PW[2] -= 0.002f * i;
  EXPECT_FALSE(expectSame(CVector3{-1.0f, 2.0f, 6.0f})[0].bytes == near[0].bytes);
  expectSame(CVector3{0.5f, 0.0f, 3.0f});  // the frames after reuse the buffers
  mesh.m_aFaces[20].m_byVertex = 2;
  EXPECT_EQ(QueueDepthFacesIndexed(mesh, CVector3{0, 0, 3}), 0);
  EXPECT_EQ(g_VertexServer_Tri.IsRestVertex(), 0);
}

TEST_F(MeshIndexedTest, TheWireFrameDrawsEverySegmentOfTheFacesOnceAlsoAcrossASeam) {
  CMEMesh mesh;
  MakeGrid(mesh, 6, 4.0f);
  auto expectEverySegmentOnce = [&] {
    std::vector<Segment> byFace = SegmentsOf(Record(mesh, false, true));
    const std::vector<Segment> byIndex = SegmentsOf(Record(mesh, true, true));
    std::sort(byFace.begin(), byFace.end());
    byFace.erase(std::unique(byFace.begin(), byFace.end()), byFace.end());
    EXPECT_EQ(std::set<Segment>(byIndex.begin(), byIndex.end()).size(), byIndex.size()) << "a segment twice";
    EXPECT_EQ(std::set<Segment>(byIndex.begin(), byIndex.end()), std::set<Segment>(byFace.begin(), byFace.end()));
    return byIndex.size();
  };
  // 6 x 6 quads: 7 x 6 rows and columns of edges each, one diagonal a face.
  EXPECT_EQ(expectEverySegmentOnce(), 2u * 7 * 6 + 36);
  // One corner record posed away from the others at its place (a seam
  // bound otherwise): its face's edges go to where it is now.
  ME_VERTEX& moved = mesh.m_aVertices[mesh.m_aFaces[21].UVR[0]];
  ASSERT_GE(moved.MVI, 0);
  moved.PW[2] += 0.5f;
  EXPECT_GT(expectEverySegmentOnce(), 2u * 7 * 6 + 36);
  // Unlinked from its place and moved further, the record is a position of
  // its own: its edges follow it, not the record it was linked to.
  moved.MVI = -1;
  moved.PW[2] += 0.5f;
  EXPECT_GT(expectEverySegmentOnce(), 2u * 7 * 6 + 36);
}

// A mesh large enough to be gathered in parts on the render workers: what
// the views queue in a sharing round is what each gathers alone, every
// part's records in place, a seam posed apart in the last part found, and
// the vertex marks' sources those of every position in record order.
TEST_F(MeshIndexedTest, RecordsSharedInPartsAreTheRecordsEachViewGathersAlone) {
  CMEMesh mesh;
  MakeGrid(mesh, 200, 4.0f);
  TextureFirstMaterial(mesh);
  const int records = mesh.m_aVertices.GetSize();
  ME_VERTEX& moved = mesh.m_aVertices[mesh.m_aFaces[mesh.m_aFaces.GetSize() - 7].UVR[1]];
  ASSERT_GE(moved.MVI, 0);
  moved.PW[2] += 0.5f;
  const auto faces = Record(mesh, true, false);
  std::vector<Segment> wire = SegmentsOf(Record(mesh, true, true));
  std::sort(wire.begin(), wire.end());
  const int selJoint = 0;
  std::vector<MARK_SOURCE> marks;
  for (int i = 0; i < records; ++i) {
    const ME_VERTEX& v = mesh.m_aVertices[i];
    if (v.MVI < 0) marks.push_back(MARK_SOURCE{v.PW[0], v.PW[1], v.PW[2], VertexMarkColor(v, selJoint)});
  }
  // The kept records hold another pose before the round: a part left
  // ungathered would show it.
  for (int i = 0; i < records; ++i) mesh.m_aVertices[i].PW[0] += 1.0f;
  Record(mesh, true, false);
  Record(mesh, true, true);
  for (int i = 0; i < records; ++i) mesh.m_aVertices[i].PW[0] -= 1.0f;

  CMEMesh* meshes[1] = {&mesh};
  const int builds = GetMeshIndexBuildCount();
  ShareMeshRecords(meshes, 1, 1, 1, 1, selJoint);
  // Nothing changed the mesh's faces or links: its lists stand.
  EXPECT_EQ(GetMeshIndexBuildCount(), builds);
  const auto sharedFaces = Record(mesh, true, false);
  std::vector<Segment> sharedWire = SegmentsOf(Record(mesh, true, true));
  int count = 0;
  const std::shared_ptr<const MARK_SOURCE> sources = SharedMarkSources(mesh, selJoint, count);
  EndSharedMeshRecords();

  ASSERT_EQ(sharedFaces.size(), faces.size());
  for (size_t i = 0; i < faces.size(); ++i) EXPECT_TRUE(sharedFaces[i].bytes == faces[i].bytes) << "batch " << i;
  std::sort(sharedWire.begin(), sharedWire.end());
  EXPECT_EQ(sharedWire, wire);
  ASSERT_TRUE(sources != nullptr);
  ASSERT_EQ(size_t(count), marks.size());
  EXPECT_EQ(std::memcmp(sources.get(), marks.data(), marks.size() * sizeof(MARK_SOURCE)), 0);

  // The record unlinked from its place and moved on, shared first: the
  // round finds the lists out of date and its edges follow the record.
  moved.MVI = -1;
  moved.PW[2] += 0.5f;
  ShareMeshRecords(meshes, 1, 1, 1, 1, selJoint);
  std::vector<Segment> relinkedShared = SegmentsOf(Record(mesh, true, true));
  const std::shared_ptr<const MARK_SOURCE> relinkedSources = SharedMarkSources(mesh, selJoint, count);
  EndSharedMeshRecords();
  std::vector<Segment> relinked = SegmentsOf(Record(mesh, true, true));
  std::sort(relinkedShared.begin(), relinkedShared.end());
  std::sort(relinked.begin(), relinked.end());
  EXPECT_EQ(relinkedShared, relinked);
  EXPECT_NE(relinked, wire);
  EXPECT_EQ(size_t(count), marks.size() + 1);

  // Linked to the very first record and posed apart from it: no mark of its
  // own, and its edges go where it is, as the faces draw them one by one.
  moved.MVI = 0;
  std::copy(mesh.m_aVertices[0].PW, mesh.m_aVertices[0].PW + 3, moved.PW);
  moved.PW[2] += 0.25f;
  ShareMeshRecords(meshes, 1, 1, 1, 1, selJoint);
  std::vector<Segment> linkedShared = SegmentsOf(Record(mesh, true, true));
  SharedMarkSources(mesh, selJoint, count);
  EndSharedMeshRecords();
  std::vector<Segment> byFace = SegmentsOf(Record(mesh, false, true));
  std::sort(byFace.begin(), byFace.end());
  byFace.erase(std::unique(byFace.begin(), byFace.end()), byFace.end());
  EXPECT_EQ(std::set<Segment>(linkedShared.begin(), linkedShared.end()), std::set<Segment>(byFace.begin(), byFace.end()));
  EXPECT_EQ(size_t(count), marks.size());
}

// The motion preview's faces by index are the triangles it queues face by
// face (forced here by a face of two corners, which only the face-by-face
// path draws): same records, colours, order and batches, the faces whose
// material index names no material included.
TEST_F(MeshIndexedTest, ThePreviewsFacesByIndexAreTheTrianglesItQueuesFaceByFace) {
  CMEMesh source, posed;
  MakeGrid(source, 40, 4.0f);
  source.m_aFaces[5].MAT = 7;
  MakeGrid(posed, 40, 4.0f);
  posed.m_aFaces[5].MAT = 7;
  for (int i = 0; i < posed.m_aVertices.GetSize(); ++i) posed.m_aVertices[i].PW[2] = 0.001f * i;
  auto record = [&](const CMEMesh& drawn) {
    RecordingDevice device;
    device.StartDraw();
    PREVIEW_SKIPPED_FACES skipped;
    DrawPreviewMesh(device, source, drawn, skipped);
    device.EndDraw();
    std::vector<RecordingDevice::Batch> triangles;
    for (const auto& b : device.batches) {
      if (b.server == CVertexServerBase::DTYPE_TRI) triangles.push_back(b);
    }
    return triangles;
  };
  const auto byIndex = record(posed);
  CMEMesh withLine;
  MakeGrid(withLine, 40, 4.0f);
  for (int i = 0; i < posed.m_aVertices.GetSize(); ++i) withLine.m_aVertices[i] = posed.m_aVertices[i];
  withLine.m_aFaces[5].MAT = 7;
  withLine.m_aFaces.SetSize(withLine.m_aFaces.GetSize() + 1);
  ME_FACE& line = withLine.m_aFaces[withLine.m_aFaces.GetSize() - 1];
  line = ME_FACE{};
  line.m_byVertex = 2;
  line.UVR[1] = 1;
  const auto byFace = record(withLine);
  ASSERT_GT(byFace.size(), 5u);
  ASSERT_EQ(byIndex.size(), byFace.size());
  for (size_t i = 0; i < byFace.size(); ++i) EXPECT_TRUE(byIndex[i].bytes == byFace[i].bytes) << "batch " << i;
}

// A character of many parts keeps the lists of every part it draws frame
// after frame; the parts no longer drawn lose theirs.
TEST_F(MeshIndexedTest, EveryMeshDrawnInEachFrameKeepsItsListsAndUndrawnOnesLoseThem) {
  std::vector<std::unique_ptr<CMEMesh>> parts;
  for (int i = 0; i < 150; ++i) {
    parts.push_back(std::make_unique<CMEMesh>());
    MakeGrid(*parts.back(), 2, 1.0f);
  }
  RecordingDevice device;
  device.StartDraw();
  auto frame = [&](size_t count) {
    for (int view = 0; view < 4; ++view) {
      for (size_t i = 0; i < count; ++i) QueueMeshIndexed(device, *parts[i], 1, 1);
      device.Draw();
    }
  };
  frame(parts.size());
  const int builds = GetMeshIndexBuildCount();
  for (int i = 0; i < 3; ++i) frame(parts.size());
  EXPECT_EQ(GetMeshIndexBuildCount(), builds);
  EXPECT_GE(GetMeshIndexCacheSize(), 150);
  // Only the first ten drawn from now on: the others' lists go.
  for (int i = 0; i < 400; ++i) frame(10);
  EXPECT_LT(GetMeshIndexCacheSize(), 20);
  device.EndDraw();
}

// Closing a document destroys its meshes: their lists go with them, not
// after enough other meshes have been drawn (tens of megabytes for a large
// character), and a new mesh made where an old one lay gets its own lists.
TEST_F(MeshIndexedTest, ADestroyedMeshsListsGoWithIt) {
  RecordingDevice device;
  device.StartDraw();
  const int before = GetMeshIndexCacheSize();
  auto mesh = std::make_unique<CMEMesh>();
  MakeGrid(*mesh, 3, 1.0f);
  QueueMeshIndexed(device, *mesh, 1, 1);
  device.Draw();
  EXPECT_EQ(GetMeshIndexCacheSize(), before + 1);
  mesh.reset();
  EXPECT_EQ(GetMeshIndexCacheSize(), before);

  mesh = std::make_unique<CMEMesh>();
  MakeGrid(*mesh, 2, 1.0f);
  const int builds = GetMeshIndexBuildCount();
  QueueMeshIndexed(device, *mesh, 1, 1);
  device.Draw();
  EXPECT_EQ(GetMeshIndexBuildCount(), builds + 1);
  device.EndDraw();
}

TEST_F(MeshIndexedTest, PrimitivesQueuedAroundAnIndexedMeshAreDrawnInTheOrderQueued) {
  CMEMesh mesh;
  MakeGrid(mesh, 2, 1.0f);
  RecordingDevice device;
  device.StartDraw();
  const DT_DEVVERTEX0 before[3] = {{9, 0, 0, 0, 0, 1, 1, 0}, {9, 1, 0, 0, 0, 1, 1, 0}, {9, 2, 0, 0, 0, 1, 1, 0}};
  const DT_DEVVERTEX0 after[3] = {{7, 0, 0, 0, 0, 1, 2, 0}, {7, 1, 0, 0, 0, 1, 2, 0}, {7, 2, 0, 0, 0, 1, 2, 0}};
  device.AddDrawVertex(DEVVERTYPE_0, DEVPT_TRI, before, nullptr);
  ASSERT_EQ(QueueMeshFacesIndexed(mesh), 1);
  EXPECT_TRUE(device.batches.empty());  // nothing drawn before its flush point
  device.AddDrawVertex(DEVVERTYPE_0, DEVPT_TRI, after, nullptr);
  device.EndDraw();
  ASSERT_EQ(device.batches.size(), 3u);
  EXPECT_EQ(device.batches[0].primitives, 1);
  EXPECT_EQ(device.batches[1].primitives, 8);
  EXPECT_EQ(device.batches[2].primitives, 1);
  DT_DEVVERTEX0 first, last;
  std::memcpy(&first, device.batches[0].bytes.data(), sizeof first);
  std::memcpy(&last, device.batches[2].bytes.data(), sizeof last);
  EXPECT_EQ(first.x, 9.0f);
  EXPECT_EQ(last.x, 7.0f);
}

// Both devices draw the grid's faces and wire frame by index as face by
// face.
class MeshIndexedPictureTest : public MeshIndexedTest {
 protected:
  static constexpr int kSize = 96;

  void SetUp() override {
    MeshIndexedTest::SetUp();
    SetAppDir("");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MeshIndexedView";
    RegisterClassA(&wc);
    view = CreateWindowExA(0, "MeshIndexedView", "", WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    UpdateWindow(view);
    ASSERT_EQ(dx.Create(nullptr), 1);
    ASSERT_TRUE(dx.CreateRenderTarget(&target, nullptr, CIntPoint(kSize, kSize)));
    ASSERT_TRUE(gl.CreateRenderTarget(&target, nullptr, CIntPoint(kSize, kSize)));
    target.SetUsable(DEVICE_DEVTYPE_DX, 1);
    target.SetUsable(DEVICE_DEVTYPE_GL, 1);
    camera.SetProState(60.0f, 1.0f, 1.0f, 100.0f);
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0.2f, 0.1f, 5, 1};
    camera.SetCameraMatrix(DEVICE_DEVTYPE_DX, matrix);
    camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, matrix);
    MakeGrid(mesh, 12, 4.0f);
    // Turned and bent, so that the wire frame crosses pixels at every angle.
    for (int i = 0; i < mesh.m_aVertices.GetSize(); ++i) {
      ME_VERTEX& v = mesh.m_aVertices[i];
      v.PW[2] = 0.15f * v.PW[0] * v.PW[0] + 0.2f * v.PW[1];
    }
    mesh.CalcNormals();
  }
  void TearDown() override {
    MeshIndexedTest::TearDown();
    if (view) DestroyWindow(view);
  }

  // The picture, top row first, 0x00RRGGBB.
  std::vector<DWORD> Picture(CDeviceBase& device, bool indexed) {
    return Picture(device, [&](CDeviceBase& d) {
      if (indexed) {
        QueueMeshIndexed(d, mesh, 1, 1);  // as the edit view queues a mesh
      } else {
        QueueMeshFaces(d, mesh);
        QueueMeshWireFrame(d, mesh);
      }
    });
  }
  std::vector<DWORD> Picture(CDeviceBase& device, const std::function<void(CDeviceBase&)>& draw) {
    device.SetRenderTarget(&target);
    device.m_byRendMode = RENDTYPE_NORMAL;
    EXPECT_TRUE(device.BeginScene_Normal());
    device.SetTargetDevice(&device);
    device.StartDraw();
    device.ClearRenderTarget(0xFF203040);
    device.ClearZBuffer(1.0f);
    device.SetLight(&light);
    device.SetCameraState(&camera);
    draw(device);
    device.Draw();
    device.EndDraw();
    device.EndScene();
    std::vector<DWORD> pixels;
    if (&device == &dx) {
      EXPECT_TRUE(target.GetDXTarget()->Present(nullptr, nullptr, view, nullptr));
      HDC dc = GetDC(view);
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          const COLORREF c = GetPixel(dc, x, y);
          pixels.push_back(DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c));
        }
      }
      ReleaseDC(view, dc);
    } else {
      for (int y = 0; y < kSize; ++y) {
        const BYTE* row = target.GetGLTarget()->GetRow(kSize - 1 - y);
        for (int x = 0; x < kSize; ++x) pixels.push_back(DWORD(row[3 * x + 2]) << 16 | DWORD(row[3 * x + 1]) << 8 | row[3 * x]);
      }
    }
    return pixels;
  }

  // Pixel for pixel the same, but where a line ends: the face-by-face wire
  // frame draws an edge shared by two faces twice, in opposite directions,
  // and a line's last pixel depends on its direction.
  void ExpectSamePictures(CDeviceBase& device, BYTE devType) {
    const std::vector<DWORD> byFace = Picture(device, false), byIndex = Picture(device, true);
    CMatrix4 projection, viewMatrix;
    camera.GetProjMatrix(devType, projection.m);
    camera.GetViewMatrix(devType, viewMatrix.m);
    std::vector<CIntPoint> ends;
    for (int i = 0; i < mesh.m_aVertices.GetSize(); ++i) {
      const ME_VERTEX& v = mesh.m_aVertices[i];
      CIntPoint s;
      ends.push_back(WorldToScreen(s, CVector3{v.PW[0], v.PW[1], v.PW[2]}, CIntPoint(kSize, kSize), projection,
                                   viewMatrix));
    }
    int wire = 0, differ = 0;
    for (size_t i = 0; i < byFace.size(); ++i) {
      wire += byFace[i] == 0xCCCCCC ? 1 : 0;
      if (byFace[i] == byIndex[i]) continue;
      ++differ;
      const int x = int(i % kSize), y = int(i / kSize);
      const bool atEnd = std::any_of(ends.begin(), ends.end(),
                                     [&](const CIntPoint& e) { return std::abs(e.x - x) <= 2 && std::abs(e.y - y) <= 2; });
      EXPECT_TRUE(atEnd) << "differs away from every line end at " << x << "," << y;
    }
    EXPECT_GT(wire, 200);
    EXPECT_LE(differ, 4);
  }

  CDeviceDX dx;
  CDeviceGL gl;
  CRenderTarget target;
  CCamera camera;
  CLight light;
  CMEMesh mesh;
  HWND view = nullptr;
};

TEST_F(MeshIndexedPictureTest, OpenGLDrawsTheMeshByIndexAsFaceByFace) {
  CheckCounter boxes;
  ExpectSamePictures(gl, DEVICE_DEVTYPE_GL);
  EXPECT_EQ(boxes.Errors(), 0);
}

TEST_F(MeshIndexedPictureTest, Direct3DDrawsTheMeshByIndexAsFaceByFace) {
  CheckCounter boxes;
  ExpectSamePictures(dx, DEVICE_DEVTYPE_DX);
  EXPECT_EQ(boxes.Errors(), 0);
}

TEST_F(MeshIndexedPictureTest, BothDevicesDrawTexturedFacesByIndexAsFaceByFace) {
  CheckCounter boxes;
  const std::vector<DWORD> plain = Picture(gl, true);
  TextureFirstMaterial(mesh);
  ASSERT_EQ(dx.CreateMaterial(mesh.GetMaterials().GetAt(0)), 1);
  const std::vector<DWORD> textured = Picture(gl, true);
  size_t showing = 0;
  for (size_t i = 0; i < plain.size(); ++i) showing += plain[i] != textured[i] ? 1 : 0;
  EXPECT_GT(showing, plain.size() / 8) << "the picture shows on the textured faces";
  ExpectSamePictures(gl, DEVICE_DEVTYPE_GL);
  ExpectSamePictures(dx, DEVICE_DEVTYPE_DX);
  EXPECT_EQ(boxes.Errors(), 0);
}

// The vertex marks, 4-pixel squares queued as faces or by their centres,
// against the same squares as two triangles cut along the other diagonal
// (which no device takes for marks): the same pixels, at the target's edges
// too, and a square whose centre lies outside the target still shows its
// part inside.
TEST_F(MeshIndexedPictureTest, VertexMarksCoverTheSamePixelsOnBothDevices) {
  CheckCounter boxes;
  const CIntPoint centres[] = {{0, 0}, {kSize - 1, kSize - 1}, {1, 2}, {50, 33}, {51, 33}, {20, kSize - 2},
                               {kSize - 1, 7}, {-1, 40}, {40, kSize}, {70, 71}, {9, 60}};
  auto square = [](const CIntPoint& p, DWORD colour, DT_DEVVERTEX6* out) {
    const float x = float(p.x), y = float(p.y);
    out[0] = {x - 2, y - 2, colour}, out[1] = {x + 2, y - 2, colour};
    out[2] = {x + 2, y + 2, colour}, out[3] = {x - 2, y + 2, colour};
  };
  auto colourOf = [](size_t i) { return i % 3 == 0 ? DWORD(0xFF00FF00) : DWORD(0xFF000000); };
  for (CDeviceBase* device : {static_cast<CDeviceBase*>(&gl), static_cast<CDeviceBase*>(&dx)}) {
    const auto asFaces = Picture(*device, [&](CDeviceBase& d) {
      // The squares centred inside in one batch, those centred outside in
      // the next.
      for (bool inside : {true, false}) {
        for (size_t i = 0; i < std::size(centres); ++i) {
          const CIntPoint& p = centres[i];
          if ((p.x >= 0 && p.y >= 0 && p.x < kSize && p.y < kSize) != inside) continue;
          DT_DEVVERTEX6 corners[4];
          square(p, colourOf(i), corners);
          d.AddDrawVertex(DEVVERTYPE_6, DEVPT_FACE2D, corners, nullptr);
        }
        d.Draw();
      }
    });
    const auto asTriangles = Picture(*device, [&](CDeviceBase& d) {
      for (size_t i = 0; i < std::size(centres); ++i) {
        DT_DEVVERTEX6 c[4];
        square(centres[i], colourOf(i), c);
        const DT_DEVVERTEX6 triangles[6] = {c[0], c[1], c[3], c[1], c[2], c[3]};
        d.AddDrawVertex(DEVVERTYPE_6, DEVPT_TRI2D, triangles, nullptr);
        d.AddDrawVertex(DEVVERTYPE_6, DEVPT_TRI2D, triangles + 3, nullptr);
      }
    });
    int marked = 0, differ = 0;
    for (size_t i = 0; i < asFaces.size(); ++i) {
      marked += asTriangles[i] == 0x00FF00 || asTriangles[i] == 0 ? 1 : 0;
      differ += asFaces[i] != asTriangles[i] ? 1 : 0;
    }
    EXPECT_GT(marked, 100) << (device == &gl ? "OpenGL" : "Direct3D");
    EXPECT_EQ(differ, 0) << (device == &gl ? "OpenGL" : "Direct3D");

    // By their centres, as the views queue them: the marks centred on the
    // target in one batch (drawn as points), and all of them in one (a
    // centre off the target sends the batch as squares).
    for (bool all : {false, true}) {
      auto chosen = [&](size_t i) {
        const CIntPoint& p = centres[i];
        return all || (p.x >= 0 && p.y >= 0 && p.x < kSize && p.y < kSize);
      };
      const auto byCentre = Picture(*device, [&](CDeviceBase& d) {
        auto marks = std::make_shared<std::vector<DT_DEVVERTEX6>>();
        for (size_t i = 0; i < std::size(centres); ++i) {
          if (chosen(i)) marks->push_back(DT_DEVVERTEX6{float(centres[i].x), float(centres[i].y), colourOf(i)});
        }
        d.AddSquareMarks(marks->data(), int(marks->size()), marks);
      });
      const auto chosenAsTriangles = Picture(*device, [&](CDeviceBase& d) {
        for (size_t i = 0; i < std::size(centres); ++i) {
          if (!chosen(i)) continue;
          DT_DEVVERTEX6 c[4];
          square(centres[i], colourOf(i), c);
          const DT_DEVVERTEX6 triangles[6] = {c[0], c[1], c[3], c[1], c[2], c[3]};
          d.AddDrawVertex(DEVVERTYPE_6, DEVPT_TRI2D, triangles, nullptr);
          d.AddDrawVertex(DEVVERTYPE_6, DEVPT_TRI2D, triangles + 3, nullptr);
        }
      });
      int differByCentre = 0;
      for (size_t i = 0; i < byCentre.size(); ++i) differByCentre += byCentre[i] != chosenAsTriangles[i] ? 1 : 0;
      EXPECT_EQ(differByCentre, 0) << (device == &gl ? "OpenGL" : "Direct3D") << (all ? ", all" : ", on the target");
    }
  }
  EXPECT_EQ(boxes.Errors(), 0);
}

}  // namespace
