#include "SharedPositionIndex.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "DumpContext.h"
#include "DumpLine.h"
#include "IdAllocation.h"
#include "ListWalk.h"

namespace {
bool IsWithinTolerance(const float* a, const float* b) {
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    if (!(d > -kSharedPositionTolerance && d < kSharedPositionTolerance)) return false;
  }
  return true;
}

// Grid cells several times wider than the tolerance (a power of two, so the
// scaling is exact): two positions within the tolerance lie in the same or
// neighbouring cells. Beyond 2^24 floats are whole numbers and match only
// when equal, so clamping far cells together loses nothing.
constexpr double kCellsPerUnit = 65536.0;
constexpr double kCellLimit = 1099511627776.0;  // 2^40

struct CellKey {
  int64_t c[3];
  bool operator==(const CellKey& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2]; }
};

struct CellKeyHash {
  size_t operator()(const CellKey& k) const {
    uint64_t h = static_cast<uint64_t>(k.c[0]);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k.c[1]);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k.c[2]);
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

// false for a position that matches nothing (NaN or infinite components).
bool MakeCellKey(CellKey& key, const float* p) {
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(p[i])) return false;
    const double cell = std::floor(static_cast<double>(p[i]) * kCellsPerUnit);
    key.c[i] = static_cast<int64_t>(std::fmax(-kCellLimit, std::fmin(kCellLimit, cell)));
  }
  return true;
}

// The entries of the index in list order, bucketed by grid cell, for the
// duration of one mesh's indexing. It answers FindByPosition exactly: the
// first entry in list order within the tolerance.
class CPositionGrid {
 public:
  void Add(CMEIndexedVertex* pEntry) {
    const int iOrder = m_iNextOrder++;
    CellKey key;
    if (MakeCellKey(key, pEntry->POS)) m_cells[key].push_back({iOrder, pEntry});
  }

  CMEIndexedVertex* Find(const float* pPos) const {
    CellKey center;
    if (!MakeCellKey(center, pPos)) return nullptr;
    int iBestOrder = -1;
    CMEIndexedVertex* pBest = nullptr;
    CellKey key;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dz = -1; dz <= 1; ++dz) {
          key.c[0] = center.c[0] + dx;
          key.c[1] = center.c[1] + dy;
          key.c[2] = center.c[2] + dz;
          auto it = m_cells.find(key);
          if (it == m_cells.end()) continue;
          for (const Item& item : it->second) {
            if (pBest != nullptr && item.iOrder >= iBestOrder) break;
            if (IsWithinTolerance(item.pEntry->POS, pPos)) {
              iBestOrder = item.iOrder;
              pBest = item.pEntry;
              break;
            }
          }
        }
      }
    }
    return pBest;
  }

 private:
  struct Item {
    int iOrder;
    CMEIndexedVertex* pEntry;
  };
  std::unordered_map<CellKey, std::vector<Item>, CellKeyHash> m_cells;
  int m_iNextOrder = 0;
};

// Hands out the smallest unused entry ID again and again while entries are
// only added: the answer never goes down, so one cursor serves the whole run.
class CIdCursor {
 public:
  explicit CIdCursor(const CMEIndexedVertexList& list, int iRoom) : m_used(static_cast<size_t>(iRoom) + 2, 0) {
    // 0 always counts as taken: it is the ID of the entry being made.
    m_used[0] = 1;
    ForEachElement(const_cast<CMEIndexedVertexList&>(list), [&](const CMEIndexedVertex* p) { Mark(p->ID); });
  }

  int Take() {
    while (m_iNext < m_used.size() && m_used[m_iNext]) ++m_iNext;
    if (m_iNext == m_used.size()) m_used.push_back(0);
    m_used[m_iNext] = 1;
    return static_cast<int>(m_iNext);
  }

 private:
  void Mark(int id) {
    if (id >= 0 && static_cast<size_t>(id) < m_used.size()) m_used[static_cast<size_t>(id)] = 1;
  }

  std::vector<char> m_used;
  size_t m_iNext = 0;
};
}  // namespace

// ---------------------------------------------------------------------------
// CMEIndexedVertex

void CMEIndexedVertex::Clear() {
  m_lstEntries.RemoveAll();
  ID = 0;
}

void CMEIndexedVertex::SetPos(const float* pPos) {
  POS[0] = pPos[0];
  POS[1] = pPos[1];
  POS[2] = pPos[2];
}

void CMEIndexedVertex::RemoveMeshEntries(int meshId) { m_lstEntries.RemoveMeshEntries(meshId); }

void CMEIndexedVertex::Dump(CMEDumpContext& dc) const {
  DumpText(dc, "CMEIndexedVertex");
  dc.Indent();
  CMEDumpLine().Tag("ID:", ID).Tag("POS:", POS, 3).Write(dc);
  m_lstEntries.Dump(dc);
  dc.Unindent();
}

// ---------------------------------------------------------------------------
// Pool

CMEIndexedVertexPool& CMEIndexedVertexPool::GetPool() {
  static CMEIndexedVertexPool pool;
  return pool;
}

void ReserveIndexedVertexPool(int n) { CMEIndexedVertexPool::GetPool().Reserve(n); }

// ---------------------------------------------------------------------------
// CMEIndexedVertexList

CMEIndexedVertexList::CMEIndexedVertexList() { CMEIndexedVertexPool::GetPool(); }

CMEIndexedVertexList::~CMEIndexedVertexList() { RemoveAll(); }

void CMEIndexedVertexList::RemoveNodes(POSITION& pos, int n) {
  CMEIndexedVertexPool& pool = CMEIndexedVertexPool::GetPool();
  POSITION walk = pos;
  for (int i = 0; i < n && walk != nullptr; ++i) {
    CMEIndexedVertex* pEntry = GetAt(walk);
    GetAt(walk) = nullptr;
    pool.Release(pEntry);
    walk = NextPosition(*this, walk);
  }
  CQZList<CMEIndexedVertex*>::RemoveNodes(pos, n);
}

CMEIndexedVertex* CMEIndexedVertexList::NewIndexedVertex() {
  CMEIndexedVertex* pEntry = CMEIndexedVertexPool::GetPool().Take();
  AddTail(pEntry);
  pEntry->Clear();
  return pEntry;
}

CMEIndexedVertex* CMEIndexedVertexList::FindByPosition(const float* pPos) const {
  POSITION pos = FindPosition(*this, [&](const CMEIndexedVertex* p) { return IsWithinTolerance(p->POS, pPos); });
  return pos != nullptr ? GetAt(pos) : nullptr;
}

CMEIndexedVertex* CMEIndexedVertexList::GetIndexedVertex(int id) const {
  POSITION pos = FindPosition(*this, [&](const CMEIndexedVertex* p) { return p->ID == id; });
  return pos != nullptr ? GetAt(pos) : nullptr;
}

int CMEIndexedVertexList::GetNewId() const {
  return SmallestUnusedListId(*this, [](const CMEIndexedVertex* p) { return p->ID; });
}

int CMEIndexedVertexList::GetMaxId() const {
  if (m_iCount == 0) return -1;
  int iMax = 0;
  ForEachElement(const_cast<CMEIndexedVertexList&>(*this),
                 [&](const CMEIndexedVertex* p) { iMax = std::max(iMax, p->ID); });
  return iMax;
}

void CMEIndexedVertexList::MakeTable(CMEIndexedVertexArray& table, int mode) const {
  if (m_iCount == 0) return;
  if (mode == 1) {
    table.SetSize(GetMaxId() + 1);
    ForEachElement(const_cast<CMEIndexedVertexList&>(*this), [&](CMEIndexedVertex* p) {
      if (p->ID >= 0) table.SetAt(p->ID, p);
    });
    return;
  }
  table.SetSize(m_iCount + 1);
  int i = 0;
  ForEachElement(const_cast<CMEIndexedVertexList&>(*this), [&](CMEIndexedVertex* p) { table.SetAt(i++, p); });
}

void CMEIndexedVertexList::RemoveMeshEntries(int meshId) {
  POSITION pos = GetHeadPosition();
  while (pos != nullptr) {
    CMEIndexedVertex* pEntry = GetAt(pos);
    pEntry->RemoveMeshEntries(meshId);
    if (pEntry->GetCount() == 0) {
      RemoveNodes(pos, 1);  // pos moves on to the following entry
    } else {
      pos = NextPosition(*this, pos);
    }
  }
}

void CMEIndexedVertexList::IndexMeshVertices(CMEMesh& mesh) {
  CMEVertexArray& vertices = mesh.m_aVertices;
  CPositionGrid grid;
  std::unordered_map<int, CMEIndexedVertex*> byId;
  byId.reserve(static_cast<size_t>(m_iCount + vertices.GetSize()));
  ForEachElement(*this, [&](CMEIndexedVertex* p) {
    grid.Add(p);
    byId.try_emplace(p->ID, p);
  });
  CIdCursor ids(*this, m_iCount + vertices.GetSize());

  for (int i = 0; i < vertices.GetSize(); ++i) {
    ME_VERTEX& v = vertices[i];
    CMEIndexedVertex* pEntry = nullptr;
    if (v.MVI >= 0) {
      // Joined to an earlier vertex at the same exact position.
      const ME_VERTEX* pFirst = vertices.FindVertex(v.MVI);
      if (pFirst != nullptr) {
        auto it = byId.find(pFirst->MII);
        if (it != byId.end()) pEntry = it->second;
      }
    }
    if (pEntry == nullptr) pEntry = grid.Find(v.POS);
    if (pEntry == nullptr) {
      pEntry = NewIndexedVertex();
      pEntry->SetPos(v.POS);
      pEntry->ID = ids.Take();
      grid.Add(pEntry);
      byId.try_emplace(pEntry->ID, pEntry);
    }
    pEntry->m_lstEntries.AddTail(ME_VERTEXID{v.MID, v.ID});
    v.MII = pEntry->ID;
  }
}

void CMEIndexedVertexList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEIndexedVertexList", m_iCount);
  dc.Indent();
  ForEachElement(const_cast<CMEIndexedVertexList&>(*this), [&](const CMEIndexedVertex* p) { p->Dump(dc); });
  dc.Unindent();
}
