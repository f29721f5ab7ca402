// Meshes: normals, same-position linking, ids and lookups of the mesh list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "Mesh.h"
#include "ModelTestSupport.h"

namespace {

ME_FACE Face(int a, int b, int c, int d = -1) {
  ME_FACE f = {};
  f.m_byVertex = d < 0 ? 3 : 4;
  f.UVR[0] = a, f.UVR[1] = b, f.UVR[2] = c, f.UVR[3] = d < 0 ? 99 : d;
  return f;
}

TEST(Mesh, NormalsComeFromTheFirstThreeCornersOfEachFace) {
  CMEMesh* pMesh = modeltest::PointMesh(0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}, {2, 2, 2}});
  pMesh->m_aFaces.SetSize(3);
  pMesh->m_aFaces[0] = Face(0, 1, 2);     // UVR[3] = 99 must be ignored
  pMesh->m_aFaces[1] = Face(1, 1, 1, 3);  // degenerate: no normal, adds nothing
  pMesh->m_aFaces[2] = Face(2, 1, 0);
  pMesh->m_aFaces[2].m_byVertex = 2;      // two corners: contributes nothing
  pMesh->m_aFaces[2].NOR[0] = 9.0f;
  pMesh->ResetPose();
  const ME_VERTEX* v = pMesh->m_aVertices.GetData();
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(v[i].NORW[2], 1.0f) << i;
  }
  EXPECT_EQ(pMesh->m_aFaces[0].NOR[2], 1.0f);
  EXPECT_EQ(pMesh->m_aFaces[1].NOR[0], 0.0f);
  EXPECT_EQ(pMesh->m_aFaces[1].NOR[2], 0.0f);
  EXPECT_EQ(pMesh->m_aFaces[2].NOR[0], 9.0f);
  for (int i : {3, 4, 5}) {
    EXPECT_EQ(v[i].NORW[0], 0.0f);
    EXPECT_EQ(v[i].NORW[2], 0.0f);
  }
  EXPECT_EQ(pMesh->m_vBoxMax.x, 5.0f);
  EXPECT_EQ(pMesh->m_vBoxMin.y, 0.0f);
  delete pMesh;
}

TEST(Mesh, CornersNamingNoVertexAreSkipped) {
  CMEMesh* pMesh = modeltest::PointMesh(0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  pMesh->m_aFaces.SetSize(2);
  pMesh->m_aFaces[0] = Face(0, 1, 7);
  pMesh->m_aFaces[1] = Face(0, 1, 2, -5);
  pMesh->ResetPose();
  EXPECT_EQ(pMesh->m_aVertices[0].NORW[2], 1.0f);
  delete pMesh;
}

// The pairwise rule the linking must reproduce.
void LinkPairwise(std::vector<ME_VERTEX>& v) {
  for (size_t q = 0; q < v.size(); ++q) {
    if (v[q].MVI != -1) continue;
    for (size_t r = q + 1; r < v.size(); ++r) {
      if (v[r].MVI == -1 && v[r].POS[0] == v[q].POS[0] && v[r].POS[1] == v[q].POS[1] && v[r].POS[2] == v[q].POS[2]) {
        v[r].MVI = v[q].ID;
      }
    }
  }
}

TEST(Mesh, LinkingJoinsExactDuplicatesToTheFirst) {
  CMEMesh* pMesh = modeltest::PointMesh(0, {{1, 2, 3}, {1, 2, 3.0000005f}, {1, 2, 3}, {1, 2, 3}, {-0.0f, 0, 0}, {0, 0, 0}});
  pMesh->LinkSamePositionVertices();
  const ME_VERTEX* v = pMesh->m_aVertices.GetData();
  EXPECT_EQ(v[0].MVI, -1);
  EXPECT_EQ(v[1].MVI, -1);  // however small the difference
  EXPECT_EQ(v[2].MVI, 0);
  EXPECT_EQ(v[3].MVI, 0);
  EXPECT_EQ(v[5].MVI, 4);  // -0 equals 0
  delete pMesh;

  // Random data with odd ids, NaNs and preset links: many exact repeats of
  // few positions; and positions nearly all apart, more than the table is
  // first sized for, each tenth vertex repeating one of any before it, so
  // that positions are found again after the table has grown.
  // The first vertex's position comes again last, after every growth.
  for (const auto& [spread, seed] : {std::pair{7, 7}, std::pair{100000, 7}, std::pair{100000, 8}, std::pair{100000, 9},
                                    std::pair{100000, 10}, std::pair{100000, 11}}) {
    SCOPED_TRACE(spread);
    SCOPED_TRACE(seed);
    std::mt19937 random(static_cast<unsigned>(seed));
    std::vector<ME_VERTEX> expected(3000);
    CMEMesh mesh;
    mesh.m_aVertices.SetSize(static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      ME_VERTEX& e = expected[i];
      e = modeltest::Vertex(static_cast<int>(i), static_cast<float>(random() % spread),
                            static_cast<float>(random() % 5), (random() % 50 == 0) ? NAN : 0.5f);
      if (i > 0 && random() % 10 == 0) std::memcpy(e.POS, expected[random() % i].POS, sizeof(e.POS));
      if (random() % 40 == 0) e.ID = -1;
      if (random() % 30 == 0) e.MVI = 3;
      if (i + 1 == expected.size()) {
        std::memcpy(e.POS, expected[0].POS, sizeof(e.POS));
        e.MVI = -1;
      }
      mesh.m_aVertices[static_cast<int>(i)] = e;
    }
    LinkPairwise(expected);
    mesh.LinkSamePositionVertices();
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(mesh.m_aVertices[static_cast<int>(i)].MVI, expected[i].MVI) << i;
    }
  }
}

// Meshes linked one after another in one thread, as an import links them:
// each comes out as the pairwise rule gives it, whatever the mesh before it
// held (the same positions at the same places, more or fewer vertices, none);
// the last mesh's first vertex at a position has no ID (-1), so the vertex
// after it becomes the position's target.
TEST(Mesh, EachMeshLinkedAfterAnotherFollowsThePairwiseRule) {
  const std::vector<std::vector<CVector3>> meshes = {
      {{1, 2, 3}, {4, 5, 6}},
      {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}},  // a vertex at the place the last mesh's first stood
      {{4, 5, 6}},
      {},
      {{4, 5, 6}, {4, 5, 6}, {7, 8, 9}, {4, 5, 6}, {7, 8, 9}},
      {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}},
      {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {1, 2, 3}},
  };
  for (size_t m = 0; m < meshes.size(); ++m) {
    CMEMesh mesh;
    mesh.m_aVertices.SetSize(static_cast<int>(meshes[m].size()));
    std::vector<ME_VERTEX> expected;
    for (size_t i = 0; i < meshes[m].size(); ++i) {
      const CVector3& p = meshes[m][i];
      expected.push_back(modeltest::Vertex(static_cast<int>(i), p.x, p.y, p.z));
      if (m + 1 == meshes.size() && i == 0) expected.back().ID = -1;
      mesh.m_aVertices[static_cast<int>(i)] = expected.back();
    }
    LinkPairwise(expected);
    mesh.LinkSamePositionVertices();
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(mesh.m_aVertices[static_cast<int>(i)].MVI, expected[i].MVI) << m << "/" << i;
  }
}

TEST(MeshList, NewIdsAndLookups) {
  struct Case {
    std::vector<int> ids;
    int iExpected;
  };
  for (const Case& c : {Case{{0, 1, 3}, 2}, Case{{1, 2}, 0}, Case{{0, 1, 2}, 3}, Case{{}, 0}, Case{{-4, 0}, 1}}) {
    CMEMeshList list;
    for (int id : c.ids) list.AddTail(modeltest::PointMesh(id, {}));
    EXPECT_EQ(list.GetNewMeshId(), c.iExpected);
  }

  CMEMeshList list;
  list.AddTail(modeltest::PointMesh(3, {}));
  list.AddTail(modeltest::PointMesh(1, {}));
  CMEMeshArray table;
  list.MakeIdTable(table);
  ASSERT_EQ(table.GetSize(), 4);
  EXPECT_EQ(table.GetAt(0), nullptr);
  EXPECT_EQ(table.GetMesh(3)->m_iMeshId, 3);
  table.SetAt(1, table.GetAt(3));  // a slot holding another id: found by searching
  EXPECT_EQ(table.GetMesh(3)->m_iMeshId, 3);
  EXPECT_EQ(table.GetMesh(-1), nullptr);
  EXPECT_EQ(list.DeleteMesh(8), 0);
  EXPECT_EQ(list.GetSize(), 2);
  CMEMesh* pTaken = list.RemoveMesh(3);
  ASSERT_NE(pTaken, nullptr);
  EXPECT_EQ(list.GetSize(), 1);
  delete pTaken;
}

// The id a list hands out is the plain rule's however the list changed
// between two questions: appends, insertions elsewhere, removals, emptying.
TEST(MeshList, NewIdFollowsEveryChangeOfTheList) {
  CMEMeshList list;
  auto plain = [&] {
    std::vector<int> ids;
    ForEachElement(list, [&](const CMEMesh* p) { ids.push_back(p->m_iMeshId); });
    return SmallestUnusedId(ids);
  };
  auto check = [&](const char* step) { EXPECT_EQ(list.GetNewMeshId(), plain()) << step; };
  check("empty");
  for (int i = 0; i < 5; ++i) {
    list.AddTail(modeltest::PointMesh(list.GetNewMeshId(), {}));
    check("append with the new id");
  }
  list.AddTail(modeltest::PointMesh(7, {}));
  list.AddTail(modeltest::PointMesh(5, {}));
  check("appends beyond the gap");
  list.AddHead(modeltest::PointMesh(6, {}));
  check("insertion at the head");
  EXPECT_EQ(list.DeleteMesh(2), 1);
  check("a removal opens a gap");
  list.InsertBefore(list.GetTailPosition(), modeltest::PointMesh(2, {}));
  list.AddTail(modeltest::PointMesh(8, {}));
  check("insertion before the tail and an append");
  delete list.RemoveMesh(0);
  check("a mesh taken out");
  list.RemoveAll();
  check("emptied");
  list.AddTail(modeltest::PointMesh(1, {}));
  check("refilled");
}

TEST(MeshList, SelectedVerticesMeshByMesh) {
  CMEMeshList list;
  list.AddTail(modeltest::PointMesh(4, {{0, 0, 0}, {1, 0, 0}}));
  list.AddTail(modeltest::PointMesh(2, {{0, 0, 0}, {1, 0, 0}}));
  ForEachElement(list, [](CMEMesh* p) { p->m_aVertices[1].Select = 1; });
  CMEMeshList::GetAt(list.GetHeadPosition())->m_iVisible = 0;
  CMEVertexIdList selected;
  EXPECT_EQ(list.GetSelectedVertices(selected, 1), 1);
  EXPECT_EQ(list.GetSelectedVertices(selected, 0), 3);
  CArrayBuffer<ME_VERTEXID> ids;
  selected.GetArray(ids);
  EXPECT_EQ(ids[0].MID, 2);
  EXPECT_EQ(ids[1].MID, 4);
  EXPECT_EQ(ids[1].VID, 1);
}

}  // namespace
