// The shared-position index of the mesh container: which vertices share an
// entry, the entries' ids, and what removing meshes leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "MeshContainer.h"
#include "ModelTestSupport.h"

using modeltest::PointMesh;

namespace {

std::vector<std::pair<int, int>> Pairs(const CMEIndexedVertex& entry) {
  std::vector<std::pair<int, int>> pairs;
  ForEachElement(const_cast<CMEIndexedVertexPairs&>(entry.GetEntries()),
                 [&](const ME_VERTEXID& id) { pairs.emplace_back(id.MID, id.VID); });
  return pairs;
}

// The entry ID of every vertex of the mesh, in order.
std::vector<int> EntryIdsOfVertices(const CMEMeshContainer& container, int meshId) {
  const CMEVertexArray& vertices = container.GetMeshList().GetMesh(meshId)->m_aVertices;
  std::vector<int> miis;
  for (int i = 0; i < vertices.GetSize(); ++i) miis.push_back(vertices[i].MII);
  return miis;
}

std::vector<int> EntryIds(const CMEMeshContainer& container) {
  std::vector<int> ids;
  ForEachElement(const_cast<CMEIndexedVertexList&>(container.GetIndexedVertexList()),
                 [&](const CMEIndexedVertex* p) { ids.push_back(p->ID); });
  return ids;
}

TEST(SharedPositionIndex, SeamPointsHoldTheVerticesOfBothMeshes) {
  CMEMeshContainer container;
  container.AddMesh(PointMesh(0, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}}));
  container.AddMesh(PointMesh(1, {{5, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(EntryIds(container), (std::vector<int>{1, 2, 3, 4}));
  const CMEIndexedVertexList& index = container.GetIndexedVertexList();
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (P{{0, 0}, {0, 2}, {1, 2}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(2)), (P{{0, 1}, {1, 1}}));
  EXPECT_EQ(container.GetMeshList().GetMesh(1)->m_aVertices[2].MII, 1);
  EXPECT_EQ(container.GetMeshList().GetMesh(1)->m_aVertices[0].MII, 4);

  // Removing the first mesh leaves the second's pairs; removing both empties it.
  CMEMesh* pFirst = container.RemoveMesh(0);
  ASSERT_NE(pFirst, nullptr);
  delete pFirst;
  EXPECT_EQ(EntryIds(container), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (P{{1, 2}}));
  EXPECT_EQ(container.RemoveMesh(7), nullptr);
  EXPECT_EQ(EntryIds(container), (std::vector<int>{1, 2, 4}));

  // The freed id 3 is the next one given out.
  container.AddMesh(PointMesh(2, {{9, 9, 9}}));
  EXPECT_EQ(EntryIds(container), (std::vector<int>{1, 2, 4, 3}));
  EXPECT_EQ(container.DeleteMesh(1), 1);
  EXPECT_EQ(container.DeleteMesh(2), 1);
  EXPECT_EQ(index.GetSize(), 0);
}

TEST(SharedPositionIndex, ToleranceIsStrictAndPerComponent) {
  CMEMeshContainer container;
  container.AddMesh(PointMesh(0, {{1, 1, 1}}));
  container.AddMesh(PointMesh(1, {{1, 1.0000005f, 1}, {1, 1, 1.000002f}, {0.999998f, 1, 1}}));
  const CMEMesh* pSecond = container.GetMeshList().GetMesh(1);
  EXPECT_EQ(pSecond->m_aVertices[0].MII, 1);
  EXPECT_NE(pSecond->m_aVertices[1].MII, 1);
  EXPECT_NE(pSecond->m_aVertices[2].MII, 1);
}

// The tolerance itself is outside, on either side, and the float just under
// it inside: a position that far from another keeps an entry of its own.
TEST(SharedPositionIndex, APositionExactlyTheToleranceAwayIsNotShared) {
  const float tol = kSharedPositionTolerance;
  const float under = std::nextafter(tol, 0.0f);
  const std::pair<float, bool> cases[] = {{tol, false}, {-tol, false}, {under, true}, {-under, true}};
  for (const auto& [offset, shared] : cases) {
    SCOPED_TRACE(offset);
    CMEMeshContainer container;
    container.AddMesh(PointMesh(0, {{0, 0, 0}}));
    container.AddMesh(PointMesh(1, {{offset, 0, 0}}));
    const int first = container.GetMeshList().GetMesh(0)->m_aVertices[0].MII;
    const int second = container.GetMeshList().GetMesh(1)->m_aVertices[0].MII;
    EXPECT_EQ(first == second, shared);
  }
}

TEST(SharedPositionIndex, TableByIdLeavesGapsEmpty) {
  CMEMeshContainer container;
  container.AddMesh(PointMesh(0, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}));
  container.AddMesh(PointMesh(1, {{1, 0, 0}, {2, 0, 0}, {5, 0, 0}}));
  delete container.RemoveMesh(0);
  CMEIndexedVertexArray table;
  container.MakeIndexedVertexTable(table, 1);
  ASSERT_EQ(table.GetSize(), 6);
  for (int i : {0, 3, 4}) EXPECT_EQ(table.GetAt(i), nullptr) << i;
  EXPECT_EQ(table.GetAt(5)->ID, 5);
  CMEIndexedVertexArray byOrder;
  container.MakeIndexedVertexTable(byOrder, 0);
  ASSERT_EQ(byOrder.GetSize(), 4);
  EXPECT_EQ(byOrder.GetAt(2)->ID, 5);
  EXPECT_EQ(byOrder.GetAt(3), nullptr);
}

// The index is built with a grid; it must give what the plain rule gives:
// every first-at-position vertex joins the first entry in list order within
// the tolerance, else a new entry with the smallest unused id.
void IndexPlainly(CMEIndexedVertexList& index, CMEMesh& mesh) {
  for (int i = 0; i < mesh.m_aVertices.GetSize(); ++i) {
    ME_VERTEX& v = mesh.m_aVertices[i];
    CMEIndexedVertex* pEntry = nullptr;
    if (v.MVI >= 0) {
      const ME_VERTEX* pFirst = mesh.m_aVertices.FindVertex(v.MVI);
      if (pFirst != nullptr) pEntry = index.GetIndexedVertex(pFirst->MII);
    }
    if (pEntry == nullptr) pEntry = index.FindByPosition(v.POS);
    if (pEntry == nullptr) {
      pEntry = index.NewIndexedVertex();
      pEntry->SetPos(v.POS);
      pEntry->ID = index.GetNewId();
    }
    pEntry->m_lstEntries.AddTail(ME_VERTEXID{v.MID, v.ID});
    v.MII = pEntry->ID;
  }
}

CMEMesh* NoisyMesh(int meshId, std::mt19937& random, int iCount) {
  CMEMesh* pMesh = new CMEMesh;
  pMesh->m_aVertices.SetSize(iCount);
  std::uniform_int_distribution<int> grid(0, 9);
  std::uniform_real_distribution<float> jitter(-1.5e-6f, 1.5e-6f);
  for (int i = 0; i < iCount; ++i) {
    // Points on a coarse grid plus jitter around the tolerance, some on cell
    // borders of any grid, some exact repeats.
    const float x = grid(random) * 0.25f + (random() % 3 == 0 ? 0.0f : jitter(random));
    const float y = grid(random) * 1e-5f + jitter(random);
    const float z = (random() % 5 == 0) ? 1.0f : grid(random) * 3.0517578125e-5f + jitter(random);
    pMesh->m_aVertices[i] = modeltest::Vertex(i, x, y, z);
  }
  pMesh->SetMeshId(meshId);
  pMesh->LinkSamePositionVertices();
  return pMesh;
}

TEST(SharedPositionIndex, GridGivesTheEntriesOfThePlainRule) {
  std::mt19937 random(11);
  CMEMeshContainer container;
  CMEIndexedVertexList reference;
  std::vector<CMEMesh*> copies;
  for (int meshId = 0; meshId < 3; ++meshId) {
    CMEMesh* pMesh = NoisyMesh(meshId, random, 1500);
    CMEMesh* pCopy = new CMEMesh;
    pCopy->m_aVertices.SetSize(pMesh->m_aVertices.GetSize());
    std::memcpy(pCopy->m_aVertices.GetData(), pMesh->m_aVertices.GetData(),
                sizeof(ME_VERTEX) * pMesh->m_aVertices.GetSize());
    container.AddMesh(pMesh);
    IndexPlainly(reference, *pCopy);
    copies.push_back(pCopy);
    if (meshId == 1) {  // a removal between additions frees ids and reorders nothing
      delete container.RemoveMesh(0);
      reference.RemoveMeshEntries(0);
    }
  }
  ASSERT_EQ(container.GetIndexedVertexList().GetSize(), reference.GetSize());
  std::vector<int> got = EntryIds(container);
  std::vector<int> want;
  ForEachElement(reference, [&](const CMEIndexedVertex* p) { want.push_back(p->ID); });
  EXPECT_EQ(got, want);
  for (int meshId = 1; meshId < 3; ++meshId) {
    const CMEMesh* pMesh = container.GetMeshList().GetMesh(meshId);
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      ASSERT_EQ(pMesh->m_aVertices[i].MII, copies[meshId]->m_aVertices[i].MII) << meshId << "/" << i;
    }
  }
  // The data must exercise the tolerance: vertices joined to an entry made
  // at a position that is close but not equal.
  int iNearJoined = 0;
  for (int meshId = 1; meshId < 3; ++meshId) {
    for (int i = 0; i < copies[meshId]->m_aVertices.GetSize(); ++i) {
      const ME_VERTEX& v = copies[meshId]->m_aVertices[i];
      const CMEIndexedVertex* pEntry = reference.GetIndexedVertex(v.MII);
      iNearJoined += std::memcmp(pEntry->POS, v.POS, sizeof(v.POS)) != 0;
    }
  }
  EXPECT_GT(iNearJoined, 100);
  for (CMEMesh* p : copies) delete p;
}

// An index gives its blocks up for the next one, which then finds in them
// what the index before wrote: every entry and pair is still its own.
TEST(SharedPositionIndex, AnIndexInTheBlocksOfOneBeforeGivesThePlainRule) {
  std::mt19937 random(23);
  {
    CMEMeshContainer before;
    for (int meshId = 0; meshId < 2; ++meshId) before.AddMesh(NoisyMesh(meshId, random, 6000));
  }
  CMEMeshContainer container;
  CMEIndexedVertexList reference;
  std::unique_ptr<CMEMesh> copy(NoisyMesh(4, random, 2500));
  CMEMesh* pMesh = new CMEMesh;
  pMesh->m_aVertices.SetSize(copy->m_aVertices.GetSize());
  std::memcpy(pMesh->m_aVertices.GetData(), copy->m_aVertices.GetData(), sizeof(ME_VERTEX) * pMesh->m_aVertices.GetSize());
  pMesh->SetMeshId(4);
  container.AddMesh(pMesh);
  IndexPlainly(reference, *copy);
  ASSERT_EQ(container.GetIndexedVertexList().GetSize(), reference.GetSize());
  std::vector<int> want;
  std::vector<std::vector<std::pair<int, int>>> wantPairs, gotPairs;
  ForEachElement(reference, [&](const CMEIndexedVertex* p) {
    want.push_back(p->ID);
    wantPairs.push_back(Pairs(*p));
  });
  ForEachElement(const_cast<CMEIndexedVertexList&>(container.GetIndexedVertexList()),
                 [&](const CMEIndexedVertex* p) { gotPairs.push_back(Pairs(*p)); });
  EXPECT_EQ(EntryIds(container), want);
  EXPECT_EQ(gotPairs, wantPairs);
  for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) ASSERT_EQ(pMesh->m_aVertices[i].MII, copy->m_aVertices[i].MII) << i;
}

}  // namespace

namespace {

// A mesh read from a damaged file may link a vertex to a later one whose
// entry id is stale: the link is not followed and the vertex finds its entry
// by its position.
TEST(SharedPositionIndex, ALinkToALaterVertexWithAStaleEntryIdIsNotFollowed) {
  CMEMeshContainer container;
  container.AddMesh(PointMesh(0, {{4, 0, 0}}));
  CMEMesh* pMesh = PointMesh(1, {{4, 0, 0}, {4, 0, 0}, {7, 0, 0}});
  pMesh->m_aVertices[0].MVI = 1;
  pMesh->m_aVertices[1].MII = 1 << 20;
  container.AddMesh(pMesh);
  const CMEMesh* pAdded = container.GetMeshList().GetMesh(1);
  EXPECT_EQ(pAdded->m_aVertices[0].MII, 1);
  EXPECT_EQ(pAdded->m_aVertices[1].MII, 1);
  EXPECT_EQ(pAdded->m_aVertices[2].MII, 2);
}

// A removal rebuilds the table of entries by ID over the blocks it had: the
// ID just past the entries left, whose place the table held before the
// removal, is stale like any other.
TEST(SharedPositionIndex, AStaleLinkToTheIdJustPastTheEntriesLeftIsNotFollowed) {
  CMEMeshContainer container;
  container.AddMesh(PointMesh(0, {{4, 0, 0}}));
  container.AddMesh(PointMesh(1, {{5, 0, 0}, {6, 0, 0}}));
  delete container.RemoveMesh(1);
  CMEMesh* pMesh = PointMesh(2, {{7, 0, 0}, {7, 0, 0}});
  pMesh->m_aVertices[0].MVI = 1;
  pMesh->m_aVertices[1].MII = 2;
  container.AddMesh(pMesh);
  const CMEMesh* pAdded = container.GetMeshList().GetMesh(2);
  EXPECT_EQ(pAdded->m_aVertices[0].MII, 2);
  EXPECT_EQ(pAdded->m_aVertices[1].MII, 2);
  EXPECT_EQ(EntryIds(container), (std::vector<int>{1, 2}));
}

// Entries made from outside may share an ID: a link to a vertex holding it
// joins the first of them in list order, the one GetIndexedVertex finds.
TEST(SharedPositionIndex, ALinkToAnIdTwoEntriesShareJoinsTheFirstInListOrder) {
  CMEMeshContainer container;
  CMEIndexedVertexList& index = container.GetIndexedVertexList();
  const float first[3] = {1, 0, 0}, second[3] = {2, 0, 0};
  for (const float* pPos : {first, second}) {
    CMEIndexedVertex* pEntry = index.NewIndexedVertex();
    pEntry->SetPos(pPos);
    pEntry->ID = 5;
  }
  CMEMesh* pMesh = PointMesh(0, {{7, 0, 0}, {8, 0, 0}});
  pMesh->m_aVertices[0].MVI = 1;
  pMesh->m_aVertices[1].MII = 5;
  container.AddMesh(pMesh);
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(5)), (std::vector<std::pair<int, int>>{{0, 0}}));
}

// After a removal the smallest ID free lies below the largest taken: the
// entry made with it goes into the table without moving the later IDs, and
// links to vertices of either entry are followed (to other positions, so a
// search would not find those entries).
TEST(SharedPositionIndex, AnIdTakenInAGapKeepsTheLaterIdsInTheTable) {
  CMEMeshContainer container;
  container.AddMesh(PointMesh(0, {{1, 0, 0}}));
  container.AddMesh(PointMesh(1, {{2, 0, 0}}));
  container.AddMesh(PointMesh(2, {{3, 0, 0}}));
  delete container.RemoveMesh(1);
  CMEMesh* pMesh = PointMesh(3, {{5, 0, 0}, {3, 0, 0}, {7, 0, 0}, {8, 0, 0}});
  pMesh->m_aVertices[2].MVI = 1;
  pMesh->m_aVertices[3].MVI = 0;
  container.AddMesh(pMesh);
  EXPECT_EQ(EntryIdsOfVertices(container, 3), (std::vector<int>{2, 3, 3, 2}));
  EXPECT_EQ(EntryIds(container), (std::vector<int>{1, 3, 2}));
}

}  // namespace

namespace {

// A link made elsewhere (a damaged file) is followed even to a vertex at
// another position: the vertex joins the entry of the one it names, the
// first entry of the index too.
TEST(SharedPositionIndex, ALinkedVertexJoinsTheEntryOfTheVertexItNames) {
  CMEMeshContainer container;
  CMEMesh* pMesh = PointMesh(0, {{1, 1, 1}, {9, 9, 9}, {9, 9, 9}});
  pMesh->m_aVertices[1].MVI = 0;
  container.AddMesh(pMesh);
  const CMEMesh* pAdded = container.GetMeshList().GetMesh(0);
  EXPECT_EQ(pAdded->m_aVertices[1].MII, 1);
  EXPECT_EQ(pAdded->m_aVertices[2].MII, 2);
  EXPECT_EQ(Pairs(*container.GetIndexedVertexList().GetIndexedVertex(1)), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
}

// A point within the tolerance of two entries on either side of a cell
// border joins the first in list order, whichever cell is searched last:
// the first entry of the index (place 0) on the lower side, the second on
// the upper side, and the other way round.
TEST(SharedPositionIndex, APointBetweenTwoEntriesAcrossACellBorderJoinsTheFirst) {
  // 1.0 is a border of the grid's cells; the entries are 1.5e-6 apart, the
  // point within 1e-6 of both.
  const CVector3 kLow{1.0f - 5e-7f, 0.3f, 0.3f}, kHigh{1.0f + 1e-6f, 0.3f, 0.3f}, kPoint{1.0f + 2e-7f, 0.3f, 0.3f};
  for (bool bLowFirst : {true, false}) {
    CMEMeshContainer container;
    container.AddMesh(bLowFirst ? PointMesh(0, {kLow, kHigh, kPoint}) : PointMesh(0, {kHigh, kLow, kPoint}));
    const CMEMesh* pMesh = container.GetMeshList().GetMesh(0);
    EXPECT_EQ(container.GetIndexedVertexList().GetSize(), 2) << bLowFirst;
    EXPECT_EQ(pMesh->m_aVertices[2].MII, pMesh->m_aVertices[0].MII) << bLowFirst;
  }
}

// An empty index makes no table and leaves the array as it was; one entry
// makes one.
TEST(SharedPositionIndex, AnEmptyIndexLeavesTheTableAlone) {
  CMEMeshContainer container;
  EXPECT_EQ(container.GetIndexedVertexList().GetMaxId(), -1);
  for (int mode : {0, 1}) {
    CMEIndexedVertexArray table;
    table.SetSize(3);
    container.MakeIndexedVertexTable(table, mode);
    EXPECT_EQ(table.GetSize(), 3) << mode;
  }
  container.AddMesh(PointMesh(0, {{1, 1, 1}}));
  EXPECT_EQ(container.GetIndexedVertexList().GetMaxId(), 1);
  CMEIndexedVertexArray table;
  container.MakeIndexedVertexTable(table, 1);
  ASSERT_EQ(table.GetSize(), 2);
  EXPECT_EQ(table.GetAt(1)->ID, 1);
}

}  // namespace

namespace {

// Removing a mesh closes the gaps its entries leave and packs its pairs
// away; the entries that move keep their pairs, and an entry that lost its
// last pair takes the next one after the pairs it kept.
TEST(SharedPositionIndex, RemovingAMeshKeepsEveryOtherPairInOrder) {
  using P = std::vector<std::pair<int, int>>;
  CMEMeshContainer container;
  container.AddMesh(PointMesh(0, {{0, 0, 0}, {1, 0, 0}}));
  container.AddMesh(PointMesh(1, {{2, 0, 0}, {0, 0, 0}}));
  container.AddMesh(PointMesh(2, {{1, 0, 0}}));
  const CMEIndexedVertexList& index = container.GetIndexedVertexList();
  delete container.RemoveMesh(0);  // entry 2 keeps a pair of mesh 2; nothing moves
  delete container.RemoveMesh(2);  // entry 2 goes; entry 3 moves into its place
  EXPECT_EQ(EntryIds(container), (std::vector<int>{1, 3}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (P{{1, 1}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(3)), (P{{1, 0}}));
  container.AddMesh(PointMesh(4, {{0, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (P{{1, 1}, {4, 0}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(3)), (P{{1, 0}, {4, 1}}));

  // Mesh 5 shares a point with mesh 4 and is the last pair there.
  container.AddMesh(PointMesh(5, {{0, 0, 0}}));
  delete container.RemoveMesh(5);
  container.AddMesh(PointMesh(6, {{0, 0, 0}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (P{{1, 1}, {4, 0}, {6, 0}}));
  EXPECT_EQ(index.GetIndexedVertex(1)->GetCount(), 3);

  // A pair between two others goes: the chain closes over it and still
  // ends where the next pair goes on.
  delete container.RemoveMesh(4);
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (P{{1, 1}, {6, 0}}));
  container.AddMesh(PointMesh(7, {{0, 0, 0}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (P{{1, 1}, {6, 0}, {7, 0}}));

  // The index's very first pair left alone by a removal ends its chain.
  CMEMeshContainer first;
  first.AddMesh(PointMesh(0, {{0, 0, 0}}));
  first.AddMesh(PointMesh(1, {{0, 0, 0}}));
  delete first.RemoveMesh(1);
  CMEIndexedVertex* pAlone = first.GetIndexedVertexList().GetIndexedVertex(1);
  EXPECT_EQ(Pairs(*pAlone), (P{{0, 0}}));
  pAlone->Clear();
  EXPECT_EQ(pAlone->GetCount(), 0);
  EXPECT_EQ(pAlone->GetEntries().GetHeadPosition(), nullptr);

  // A removal that drops half the pairs packs the rest: each entry keeps its
  // whole chain, and a pair added later goes on at its end.
  CMEMeshContainer packed;
  packed.AddMesh(PointMesh(0, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}));
  packed.AddMesh(PointMesh(1, {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}}));
  delete packed.RemoveMesh(1);
  const CMEIndexedVertexList& kept = packed.GetIndexedVertexList();
  EXPECT_EQ(Pairs(*kept.GetIndexedVertex(1)), (P{{0, 0}, {0, 1}}));
  EXPECT_EQ(Pairs(*kept.GetIndexedVertex(2)), (P{{0, 2}, {0, 3}, {0, 4}}));
  packed.AddMesh(PointMesh(2, {{1, 0, 0}}));
  EXPECT_EQ(Pairs(*kept.GetIndexedVertex(2)), (P{{0, 2}, {0, 3}, {0, 4}, {2, 0}}));

  // Removing the last entry leaves the position at none, and so does
  // emptying the list.
  CMEIndexedVertexList& list = const_cast<CMEIndexedVertexList&>(kept);
  CMEIndexedVertexList::POSITION pos = list.GetHeadPosition();
  list.GetNext(pos, pos);
  list.RemoveNodes(pos, 1);
  EXPECT_EQ(pos, nullptr);
  pos = list.GetHeadPosition();
  list.RemoveNodes(pos, 1);
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(list.GetSize(), 0);
}

}  // namespace

namespace {

// After a removal the IDs left stand off their places (1, 2 and 4 at
// places 0 to 2), and the table by ID is written out: it names the entries
// before that as their places did, and ID 0 names none. A link to a vertex
// of entry 2 (at another position, so no search finds it) joins entry 2; a
// link to a later vertex whose stale ID is 0 makes an entry of its own.
TEST(SharedPositionIndex, TheTableWrittenWhenIdsLeaveTheirPlacesNamesTheEntriesBefore) {
  CMEMeshContainer container;
  for (int i = 0; i < 4; ++i) container.AddMesh(PointMesh(i, {{static_cast<float>(i + 1), 0, 0}}));
  delete container.RemoveMesh(2);
  CMEMesh* pMesh = PointMesh(4, {{2, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}});
  pMesh->m_aVertices[1].MVI = 0;
  pMesh->m_aVertices[2].MVI = 3;
  pMesh->m_aVertices[3].MII = 0;
  container.AddMesh(pMesh);
  EXPECT_EQ(EntryIdsOfVertices(container, 4), (std::vector<int>{2, 2, 3, 5}));
  EXPECT_EQ(EntryIds(container), (std::vector<int>{1, 2, 4, 3, 5}));
}

// The store keeps each pair's mesh by runs of pairs; packing copies the
// pairs in entry order, so the runs then change at every pair of another
// mesh. Each pair keeps its mesh across the packing, and a mesh whose pairs
// lie in several runs loses them all.
TEST(SharedPositionIndex, PairsKeepTheirMeshesAcrossRunsAndPacking) {
  using P = std::vector<std::pair<int, int>>;
  CMEMeshContainer container;
  container.AddMesh(PointMesh(0, {{0, 0, 0}, {1, 0, 0}}));
  container.AddMesh(PointMesh(1, {{0, 0, 0}, {1, 0, 0}}));
  container.AddMesh(PointMesh(2, {{0, 0, 0}}));
  container.AddMesh(PointMesh(3, {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}}));
  const CMEIndexedVertexList& index = container.GetIndexedVertexList();
  delete container.RemoveMesh(3);  // half the pairs dropped: the rest is packed
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (P{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(2)), (P{{0, 1}, {1, 1}}));
  container.AddMesh(PointMesh(4, {{1, 0, 0}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(2)), (P{{0, 1}, {1, 1}, {4, 0}}));
  delete container.RemoveMesh(1);
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (P{{0, 0}, {2, 0}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(2)), (P{{0, 1}, {4, 0}}));
}

// Deleting a mesh that was never indexed drops no pair, and an entry made
// from outside without any pair still goes, as with any other mesh.
TEST(SharedPositionIndex, DeletingAMeshNeverIndexedTakesOnlyTheEntriesWithoutPairs) {
  CMEMeshContainer container;
  CMEIndexedVertexList& index = container.GetIndexedVertexList();
  const float pos[3] = {3, 0, 0};
  CMEIndexedVertex* pBare = index.NewIndexedVertex();
  pBare->SetPos(pos);
  pBare->ID = 7;
  container.AddMesh(PointMesh(0, {{1, 0, 0}}));
  EXPECT_EQ(container.DeleteMesh(9), 0);
  EXPECT_EQ(EntryIds(container), (std::vector<int>{1}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (std::vector<std::pair<int, int>>{{0, 0}}));
}

// An index built from nothing gives the IDs 1, 2, 3... in list order and
// looks them up by place; an entry made from outside with an ID that breaks
// that rule (none, here) leaves the next ID taken one place off, and a link
// to it still finds its entry.
TEST(SharedPositionIndex, ALinkFindsItsEntryWhenIdsNoLongerFollowPlaces) {
  CMEMeshContainer container;
  CMEIndexedVertexList& index = container.GetIndexedVertexList();
  const float pos[3] = {3, 0, 0};
  CMEIndexedVertex* pOutside = index.NewIndexedVertex();
  pOutside->SetPos(pos);
  pOutside->ID = -1;
  CMEMesh* pMesh = PointMesh(0, {{7, 0, 0}, {8, 0, 0}});
  pMesh->m_aVertices[1].MVI = 0;
  container.AddMesh(pMesh);
  const CMEVertexArray& vertices = container.GetMeshList().GetMesh(0)->m_aVertices;
  EXPECT_EQ(vertices[0].MII, 1);
  EXPECT_EQ(vertices[1].MII, 1);
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(1)), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
  EXPECT_EQ(Pairs(*index.GetIndexedVertex(-1)), (std::vector<std::pair<int, int>>{}));
}

// A mesh of points on the x axis at from, from + 1, ..., each point given
// to two vertices in a row (the second linked to the first).
CMEMesh* LineMesh(int meshId, int from, int iPoints) {
  CMEMesh* pMesh = new CMEMesh;
  pMesh->m_aVertices.SetSize(2 * iPoints);
  for (int i = 0; i < 2 * iPoints; ++i)
    pMesh->m_aVertices[i] = modeltest::Vertex(i, static_cast<float>(from + i / 2), 0.0f, 0.0f);
  pMesh->SetMeshId(meshId);
  return pMesh;
}

// Every entry in list order: its ID, position and pairs.
struct EntrySeen {
  int id;
  float x;
  std::vector<std::pair<int, int>> pairs;
  bool operator==(const EntrySeen&) const = default;
};

std::vector<EntrySeen> Entries(const CMEMeshContainer& container) {
  std::vector<EntrySeen> seen;
  ForEachElement(const_cast<CMEIndexedVertexList&>(container.GetIndexedVertexList()),
                 [&](const CMEIndexedVertex* p) { seen.push_back({p->ID, p->POS[0], Pairs(*p)}); });
  return seen;
}

// An index past its first block of 2 MB (65,536 entries) gives that block
// back as the region it is and keeps the smaller ones: the index after it
// holds every entry across the blocks' borders.
TEST(SharedPositionIndex, AnIndexPastItsLargeBlockGivesItBackAndTheNextOneIsWhole) {
  constexpr int kPoints = 70000;
  for (int round = 0; round < 2; ++round) {
    CMEMeshContainer container;
    container.AddMesh(LineMesh(round, 0, kPoints));
    const CMEIndexedVertexList& index = container.GetIndexedVertexList();
    ASSERT_EQ(index.GetSize(), kPoints);
    CMEIndexedVertexArray byId;
    container.MakeIndexedVertexTable(byId, 1);
    for (int i : {0, 65535, 65536, kPoints - 1}) {
      const CMEIndexedVertex* p = byId.GetAt(i + 1);
      ASSERT_NE(p, nullptr) << i;
      EXPECT_EQ(p->POS[0], static_cast<float>(i));
      EXPECT_EQ(Pairs(*p), (std::vector<std::pair<int, int>>{{round, 2 * i}, {round, 2 * i + 1}})) << i;
    }
  }
}

// An index of thousands of entries and pairs, spread over several of its
// blocks: the entries that a removal moves down across block borders keep
// their IDs, positions and pairs in order, and the entries made afterwards
// take the freed IDs at the end of the list.
TEST(SharedPositionIndex, ALargeIndexKeepsEveryEntryAcrossItsBlocks) {
  constexpr int kPoints = 5000;
  CMEMeshContainer container;
  container.AddMesh(LineMesh(0, 0, kPoints));
  container.AddMesh(LineMesh(1, kPoints / 2, kPoints));
  std::vector<EntrySeen> want;
  for (int i = 0; i < kPoints + kPoints / 2; ++i) {
    EntrySeen e{i + 1, static_cast<float>(i), {}};
    if (i < kPoints) e.pairs = {{0, 2 * i}, {0, 2 * i + 1}};
    if (i >= kPoints / 2) {
      const int k = i - kPoints / 2;
      e.pairs.insert(e.pairs.end(), {{1, 2 * k}, {1, 2 * k + 1}});
    }
    want.push_back(e);
  }
  ASSERT_EQ(Entries(container), want);

  // Mesh 0 alone held the first half of its points: those entries go, the
  // rest move down and lose mesh 0's pairs.
  delete container.RemoveMesh(0);
  want.erase(want.begin(), want.begin() + kPoints / 2);
  for (EntrySeen& e : want) std::erase_if(e.pairs, [](const std::pair<int, int>& p) { return p.first == 0; });
  ASSERT_EQ(Entries(container), want);

  container.AddMesh(LineMesh(2, 0, kPoints));
  for (int i = 0; i < kPoints; ++i) {
    if (i < kPoints / 2) {
      want.push_back({i + 1, static_cast<float>(i), {{2, 2 * i}, {2, 2 * i + 1}}});
    } else {
      want[static_cast<size_t>(i - kPoints / 2)].pairs.insert(want[static_cast<size_t>(i - kPoints / 2)].pairs.end(),
                                                               {{2, 2 * i}, {2, 2 * i + 1}});
    }
  }
  ASSERT_EQ(Entries(container), want);
  const CMEIndexedVertexList& index = container.GetIndexedVertexList();
  EXPECT_EQ(index.GetMaxId(), kPoints + kPoints / 2);
  CMEIndexedVertexArray byId;
  index.MakeTable(byId, 1);
  for (int id = 1; id <= kPoints + kPoints / 2; ++id) ASSERT_EQ(byId.GetAt(id)->ID, id) << id;
  for (int i = 0; i < kPoints; ++i) ASSERT_EQ(container.GetMeshList().GetMesh(2)->m_aVertices[2 * i].MII, i + 1) << i;

  // Emptied, the index starts again from its first block.
  delete container.RemoveMesh(1);
  delete container.RemoveMesh(2);
  ASSERT_EQ(index.GetSize(), 0);
  container.AddMesh(LineMesh(3, 7, 2000));
  std::vector<EntrySeen> again;
  for (int i = 0; i < 2000; ++i) again.push_back({i + 1, static_cast<float>(7 + i), {{3, 2 * i}, {3, 2 * i + 1}}});
  EXPECT_EQ(Entries(container), again);
}

}  // namespace

namespace {

// What indexing leaves: every entry in list order (ID, position bits,
// pairs) and every vertex's entry ID, mesh by mesh.
struct IndexSeen {
  std::vector<std::pair<int, std::vector<std::pair<int, int>>>> entries;
  std::vector<std::vector<uint32_t>> positions;
  std::vector<std::vector<int>> miis;
  bool operator==(const IndexSeen&) const = default;
};

IndexSeen Seen(const CMEMeshContainer& container) {
  IndexSeen seen;
  ForEachElement(const_cast<CMEIndexedVertexList&>(container.GetIndexedVertexList()), [&](const CMEIndexedVertex* p) {
    seen.entries.emplace_back(p->ID, Pairs(*p));
    std::vector<uint32_t> bits(3);
    std::memcpy(bits.data(), p->POS, sizeof(p->POS));
    seen.positions.push_back(bits);
  });
  ForEachElement(const_cast<CMEMeshList&>(container.GetMeshList()), [&](const CMEMesh* pMesh) {
    std::vector<int> miis;
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) miis.push_back(pMesh->m_aVertices[i].MII);
    seen.miis.push_back(miis);
  });
  return seen;
}

CMEMesh* CopyMesh(const CMEMesh& mesh) {
  CMEMesh* pCopy = new CMEMesh;
  pCopy->m_aVertices.SetSize(mesh.m_aVertices.GetSize());
  std::memcpy(pCopy->m_aVertices.GetData(), mesh.m_aVertices.GetData(), sizeof(ME_VERTEX) * mesh.m_aVertices.GetSize());
  pCopy->SetMeshId(mesh.m_iMeshId);
  return pCopy;
}

// A mesh of `iCount` points along x from x0, a step apart, each point given
// to two vertices (linked by the linking).
CMEMesh* RowMesh(int meshId, float x0, float step, int iCount) {
  CMEMesh* pMesh = new CMEMesh;
  pMesh->m_aVertices.SetSize(2 * iCount);
  for (int i = 0; i < 2 * iCount; ++i) pMesh->m_aVertices[i] = modeltest::Vertex(i, x0 + step * (i / 2), 0.5f, -0.25f);
  pMesh->SetMeshId(meshId);
  return pMesh;
}

using MeshMaker = std::vector<CMEMesh*> (*)();

// A plan made on the reading thread spares searches only: a container fed
// meshes with their plans holds what one fed the same meshes without them
// holds, entry for entry and vertex for vertex.
TEST(SharedPositionIndex, APlannedIndexingGivesWhatThePlainOneGives) {
  const struct {
    const char* what;
    MeshMaker make;
  } cases[] = {
      {"meshes apart, with positions near an earlier mesh's and near each other",
       [] {
         CMEMesh* pNear = RowMesh(2, 100.0f, 1.0f, 50);
         pNear->m_aVertices[6].POS[0] = 3.0000005f;  // within the tolerance of mesh 0's point 3
         pNear->m_aVertices[9].POS[0] = 104.0000005f;  // near its own point 4, after it
         pNear->m_aVertices[10].POS[0] = 49.000004f;  // inside mesh 0's box, near nothing
         pNear->m_aVertices[12].POS[0] = 0.0000005f;  // near mesh 0's point 0, at the low edge of the box
         pNear->m_aVertices[15].POS[0] = 100.0f;  // near its own first point
         pNear->m_aVertices[15].POS[1] = 0.5000005f;
         pNear->m_aVertices[16].POS[0] = 5.0f;  // near mesh 0's point 5, just above the box in y
         pNear->m_aVertices[16].POS[1] = 0.5000005f;
         return std::vector<CMEMesh*>{RowMesh(0, 0.0f, 1.0f, 50), RowMesh(1, 50.000008f, 1.0f, 50), pNear};
       }},
      {"noisy meshes over one another",
       [] {
         std::mt19937 random(5);
         return std::vector<CMEMesh*>{NoisyMesh(0, random, 800), NoisyMesh(1, random, 800), NoisyMesh(2, random, 800)};
       }},
      {"a link to a later vertex whose entry is gone makes an entry a later point is near",
       [] {
         CMEMesh* pMesh = PointMesh(1, {{200, 0, 0}, {200.0000005f, 0, 0}, {300, 0, 0}});
         pMesh->m_aVertices[0].MVI = 2;
         pMesh->m_aVertices[2].MII = 1 << 20;
         return std::vector<CMEMesh*>{PointMesh(0, {{1, 0, 0}}), pMesh};
       }},
      {"positions that are not finite, apart and among the others",
       [] {
         const float nan = std::nanf("");
         const float inf = INFINITY;
         return std::vector<CMEMesh*>{PointMesh(0, {{nan, 0, 0}, {inf, 1, 1}, {2, 2, 2}}),
                                      PointMesh(1, {{nan, 0, 0}, {2, 2, nan}, {2, 2, 2.0000005f}, {-inf, 0, 0}})};
       }},
  };
  for (const auto& c : cases) {
    CMEMeshContainer plain;
    CMEMeshContainer planned;
    for (CMEMesh* pMesh : c.make()) {
      pMesh->LinkSamePositionVertices();
      CMEMesh* pCopy = CopyMesh(*pMesh);
      plain.AddLinkedMesh(pMesh);
      CMEMeshIndexPlan plan;
      plan.Prepare(*pCopy);
      planned.AddLinkedMesh(pCopy, &plan);
    }
    EXPECT_EQ(Seen(planned), Seen(plain)) << c.what;
    // The next mesh, added without a plan, searches a grid that the planned
    // meshes left behind.
    CMEMesh* pLast = RowMesh(9, 0.0000005f, 1.0f, 120);
    pLast->m_aVertices[3].POS[0] = 104.0000005f;
    CMEMesh* pLastCopy = CopyMesh(*pLast);
    plain.AddMesh(pLast);
    planned.AddMesh(pLastCopy);
    EXPECT_EQ(Seen(planned), Seen(plain)) << c.what << ", then a mesh without a plan";
  }
}

// A mesh apart from the others must not end up in an entry of theirs, and
// a point within the tolerance of another mesh's must: the planned path is
// checked against what the rule says, not only against the plain path.
TEST(SharedPositionIndex, APlannedMeshApartMakesItsOwnEntriesAndJoinsANearOne) {
  CMEMeshContainer container;
  CMEMesh* pFirst = RowMesh(0, 0.0f, 1.0f, 4);
  pFirst->LinkSamePositionVertices();
  CMEMeshIndexPlan plan;
  plan.Prepare(*pFirst);
  container.AddLinkedMesh(pFirst, &plan);
  CMEMesh* pSecond = RowMesh(1, 10.0f, 1.0f, 4);
  pSecond->m_aVertices[7].POS[0] = 3.0000005f;
  pSecond->LinkSamePositionVertices();
  plan.Prepare(*pSecond);
  container.AddLinkedMesh(pSecond, &plan);
  const CMEMesh* pAdded = container.GetMeshList().GetMesh(1);
  EXPECT_EQ(pAdded->m_aVertices[0].MII, 5);
  EXPECT_EQ(pAdded->m_aVertices[5].MII, 7);
  EXPECT_EQ(pAdded->m_aVertices[7].MII, 4);
  EXPECT_EQ(container.GetIndexedVertexList().GetSize(), 8);
}

}  // namespace

namespace {

// Whether a mesh lies apart from what is indexed: every position too far
// from the entries' box to match any, positions that are not finite
// matching nothing.
TEST(SharedPositionIndex, AMeshLiesApartOnlyWhenEveryPositionIsFarFromTheEntries) {
  const float nan = std::nanf("");
  const struct {
    const char* what;
    std::vector<CVector3> points;
    bool apart;
  } cases[] = {
      {"beyond the box on x", {{20, 0, 0}, {21, 0, 0}}, true},
      {"below the box on z only", {{5, 0, -1}, {6, 1, -1}}, true},
      {"the first point inside the box", {{5, 0, 0}, {20, 0, 0}}, false},
      {"one point inside the box", {{20, 0, 0}, {5, 0, 0}}, false},
      {"the last point within twice the tolerance of the box", {{20, 0, 0}, {10.0000019f, 0, 0}}, false},
      {"a point that is not finite beside far ones", {{nan, 5, 0}, {20, 0, 0}}, true},
  };
  for (const auto& c : cases) {
    CMEMeshContainer container;
    CMEMesh* pIndexed = PointMesh(0, {{0, 0, 0}, {10, 1, 1}});
    EXPECT_TRUE(container.GetIndexedVertexList().LiesApart(*pIndexed)) << "an empty index";
    container.AddMesh(pIndexed);
    std::unique_ptr<CMEMesh> pMesh(new CMEMesh);
    pMesh->m_aVertices.SetSize(static_cast<int>(c.points.size()));
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      const CVector3& p = c.points[static_cast<size_t>(i)];
      pMesh->m_aVertices[i] = modeltest::Vertex(i, p.x, p.y, p.z);
    }
    EXPECT_EQ(c.apart, container.GetIndexedVertexList().LiesApart(*pMesh)) << c.what;
  }
  // A mesh removed takes its positions out of the box: a mesh where it lay
  // is apart from what is left.
  CMEMeshContainer container;
  container.AddMesh(PointMesh(0, {{0, 0, 0}}));
  container.AddMesh(PointMesh(1, {{50, 0, 0}}));
  std::unique_ptr<CMEMesh> pWhereItLay(PointMesh(2, {{40, 0, 0}}));
  EXPECT_FALSE(container.GetIndexedVertexList().LiesApart(*pWhereItLay));
  container.DeleteMesh(1);
  EXPECT_TRUE(container.GetIndexedVertexList().LiesApart(*pWhereItLay));
}

// Meshes apart are indexed through a plan of their own: what they get is
// still what the rule gives, points near each other within a mesh sharing
// an entry, and a later mesh near an earlier one joining its entries.
TEST(SharedPositionIndex, MeshesApartGetTheEntriesOfThePlainRule) {
  std::vector<CMEMesh*> meshes = {RowMesh(0, 0.0f, 1.0f, 40), RowMesh(1, 100.0f, 1.0f, 40), RowMesh(2, -50.0f, 1.0f, 40)};
  meshes[0]->m_aVertices[9].POS[0] = 3.0000005f;    // near its own point 3, after it
  meshes[1]->m_aVertices[20].POS[0] = 100.0000005f;  // near its own first point
  meshes[2]->m_aVertices[30].POS[0] = 0.0000005f;   // near mesh 0's first point: not apart
  CMEMeshContainer container;
  CMEIndexedVertexList reference;
  std::vector<std::unique_ptr<CMEMesh>> copies;
  for (CMEMesh* pMesh : meshes) {
    pMesh->LinkSamePositionVertices();
    copies.emplace_back(CopyMesh(*pMesh));
    container.AddMesh(pMesh);
    IndexPlainly(reference, *copies.back());
  }
  std::vector<int> want;
  ForEachElement(reference, [&](const CMEIndexedVertex* p) { want.push_back(p->ID); });
  EXPECT_EQ(EntryIds(container), want);
  for (int meshId = 0; meshId < 3; ++meshId) {
    const CMEMesh* pMesh = container.GetMeshList().GetMesh(meshId);
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i)
      ASSERT_EQ(pMesh->m_aVertices[i].MII, copies[static_cast<size_t>(meshId)]->m_aVertices[i].MII) << meshId << "/" << i;
  }
  EXPECT_EQ(container.GetMeshList().GetMesh(0)->m_aVertices[9].MII, container.GetMeshList().GetMesh(0)->m_aVertices[6].MII);
  EXPECT_EQ(container.GetMeshList().GetMesh(2)->m_aVertices[30].MII, container.GetMeshList().GetMesh(0)->m_aVertices[0].MII);
}

}  // namespace
