#include "SharedPositionIndex.h"

#include <algorithm>
#include <cmath>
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
// scaling is exact): two positions within the tolerance lie in the same cell
// or, when one of them is that close to a cell border, in the neighbouring
// one. Beyond 2^24 floats are whole numbers and match only when equal, so
// clamping far cells together loses nothing.
constexpr double kCellsPerUnit = 65536.0;
constexpr double kCellLimit = 1099511627776.0;  // 2^40
// Closer than this to a border, the cell beyond it is searched too; twice the
// tolerance covers the rounding of the float difference.
constexpr double kBorderMargin = 2.0 * kSharedPositionTolerance;

struct CellKey {
  int64_t c[3];
  bool operator==(const CellKey& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2]; }
};

struct CellKeyHash {
  uint64_t operator()(const CellKey& k) const {
    uint64_t h = static_cast<uint64_t>(k.c[0]) * 0x9E3779B97F4A7C15ull;
    h = (h ^ static_cast<uint64_t>(k.c[1])) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ static_cast<uint64_t>(k.c[2])) * 0x165667B19E3779F9ull;
    return h ^ (h >> 32);
  }
};

// The cell of one coordinate and which neighbours along that axis may hold a
// match: from iLow to iHigh, each -1, 0 or +1.
struct AxisCells {
  int64_t iCell;
  int iLow;
  int iHigh;
};

// false for a coordinate that matches nothing (NaN or infinite).
bool MakeAxisCells(AxisCells& axis, float f) {
  if (!std::isfinite(f)) return false;
  const double x = static_cast<double>(f);
  const double cell = std::floor(x * kCellsPerUnit);
  axis.iCell = static_cast<int64_t>(std::fmax(-kCellLimit, std::fmin(kCellLimit, cell)));
  const double lower = static_cast<double>(axis.iCell) / kCellsPerUnit;
  const double upper = static_cast<double>(axis.iCell + 1) / kCellsPerUnit;
  axis.iLow = (x - lower < kBorderMargin) ? -1 : 0;
  axis.iHigh = (upper - x < kBorderMargin) ? 1 : 0;
  return true;
}

bool MakeCellKey(CellKey& key, const float* p) {
  for (int i = 0; i < 3; ++i) {
    AxisCells axis;
    if (!MakeAxisCells(axis, p[i])) return false;
    key.c[i] = axis.iCell;
  }
  return true;
}

// The entries of the index in list order, bucketed by grid cell, for the
// duration of one mesh's indexing. It answers FindByPosition exactly: the
// first entry in list order within the tolerance. Cells are kept in an open
// addressing table; each cell chains its entries in the order they joined
// the list, so a cell's first match is its earliest.
class CPositionGrid {
 public:
  explicit CPositionGrid(size_t expected) { Reset(expected); }

  // Empties the grid, sized for about that many entries.
  void Reset(size_t expected) {
    size_t size = 16;
    while (size < expected * 2) size *= 2;
    m_slots.assign(size, Slot{});
    m_items.clear();
    m_items.reserve(expected);
    m_iUsed = 0;
  }

  void Add(CMEIndexedVertex* pEntry) {
    const int iOrder = static_cast<int>(m_items.size());
    m_items.push_back({pEntry, -1});
    CellKey key;
    if (!MakeCellKey(key, pEntry->POS)) return;
    if (m_iUsed * 2 >= m_slots.size()) Grow();
    const uint64_t hash = CellKeyHash()(key);
    Slot& slot = FindSlot(hash);
    if (slot.iFirst < 0) {
      slot.hash = hash;
      slot.iFirst = iOrder;
      ++m_iUsed;
    } else {
      m_items[static_cast<size_t>(slot.iLast)].iNext = iOrder;
    }
    slot.iLast = iOrder;
  }

  // Fetches the slots of the cells a Find of the position will look at, so
  // that a Find some vertices later does not wait for memory.
  void Prefetch(const float* pPos) const {
    ForEachCell(pPos, [&](const CellKey& key) { __builtin_prefetch(&m_slots[HomeSlot(CellKeyHash()(key))]); });
  }

  CMEIndexedVertex* Find(const float* pPos) const {
    int iBest = -1;
    ForEachCell(pPos, [&](const CellKey& key) {
      for (int i = const_cast<CPositionGrid*>(this)->FindSlot(CellKeyHash()(key)).iFirst; i >= 0 && (iBest < 0 || i < iBest);
           i = m_items[static_cast<size_t>(i)].iNext) {
        if (IsWithinTolerance(m_items[static_cast<size_t>(i)].pEntry->POS, pPos)) {
          iBest = i;
          break;
        }
      }
    });
    return iBest >= 0 ? m_items[static_cast<size_t>(iBest)].pEntry : nullptr;
  }

 private:
  // A slot holds the cells whose keys hash alike: two cells sharing one
  // chain only make Find test a few more entries, each exactly.
  struct Slot {
    uint64_t hash = 0;
    int iFirst = -1;  // -1: empty slot
    int iLast = -1;
  };
  struct Item {
    CMEIndexedVertex* pEntry;
    int iNext;  // next item of the same cell, -1 at the end
  };

  // Calls f(key) for the position's cell and each neighbour that may hold a
  // position within the tolerance; nothing for NaN or infinite positions.
  template <class F>
  static void ForEachCell(const float* pPos, F f) {
    AxisCells axes[3];
    for (int i = 0; i < 3; ++i) {
      if (!MakeAxisCells(axes[i], pPos[i])) return;
    }
    CellKey key;
    for (int dx = axes[0].iLow; dx <= axes[0].iHigh; ++dx) {
      for (int dy = axes[1].iLow; dy <= axes[1].iHigh; ++dy) {
        for (int dz = axes[2].iLow; dz <= axes[2].iHigh; ++dz) {
          key.c[0] = axes[0].iCell + dx;
          key.c[1] = axes[1].iCell + dy;
          key.c[2] = axes[2].iCell + dz;
          f(key);
        }
      }
    }
  }

  size_t HomeSlot(uint64_t hash) const { return static_cast<size_t>(hash ^ (hash >> 31)) & (m_slots.size() - 1); }

  // The slot holding the hash, or the empty slot where it would go.
  Slot& FindSlot(uint64_t hash) {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = HomeSlot(hash);; i = (i + 1) & mask) {
      Slot& slot = m_slots[i];
      if (slot.iFirst < 0 || slot.hash == hash) return slot;
    }
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (slot.iFirst >= 0) FindSlot(slot.hash) = slot;
    }
  }

  std::vector<Slot> m_slots;
  std::vector<Item> m_items;
  size_t m_iUsed = 0;
};

}  // namespace

// What the index keeps beside its list so that adding a mesh costs in
// proportion to that mesh, not to every entry already indexed: the entries
// bucketed by grid cell in list order, the entries by ID, and the IDs taken.
// It follows the list while entries are only appended by the indexing; any
// other change of the list (a removal, an entry added from outside) makes the
// next indexing build it again from the list.
class CMEIndexedVertexLookup {
 public:
  CMEIndexedVertexLookup() : m_grid(0) {}

  void Rebuild(CMEIndexedVertexList& list, size_t room) {
    m_grid.Reset(room);
    m_byId.clear();
    m_ids.Clear();
    // 0 always counts as taken: the first entry of an empty index gets 1.
    m_ids.Add(0);
    ForEachElement(list, [&](CMEIndexedVertex* p) { Add(p); });
    m_iCount = list.GetSize();
  }

  void Add(CMEIndexedVertex* pEntry) {
    m_grid.Add(pEntry);
    m_ids.Add(pEntry->ID);
    if (pEntry->ID < 0) return;
    const size_t id = static_cast<size_t>(pEntry->ID);
    if (id >= m_byId.size()) m_byId.resize(std::max(id + 1, m_byId.size() * 2), nullptr);
    if (m_byId[id] == nullptr) m_byId[id] = pEntry;  // the first entry with the ID, as a search finds it
  }

  CMEIndexedVertex* Find(const float* pPos) const { return m_grid.Find(pPos); }
  void Prefetch(const float* pPos) const { m_grid.Prefetch(pPos); }
  CMEIndexedVertex* ById(int id) const {
    return id >= 0 && static_cast<size_t>(id) < m_byId.size() ? m_byId[static_cast<size_t>(id)] : nullptr;
  }
  int TakeId() {
    const int id = m_ids.Smallest();
    m_ids.Add(id);
    return id;
  }

  int m_iCount = -1;  // list entries it holds; -1: to be built

 private:
  CPositionGrid m_grid;
  std::vector<CMEIndexedVertex*> m_byId;
  CMEUnusedIdSet m_ids;
};

namespace {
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

CMEIndexedVertexList::CMEIndexedVertexList() : m_pLookup(new CMEIndexedVertexLookup) {}

CMEIndexedVertexList::~CMEIndexedVertexList() {
  RemoveAll();
  delete m_pLookup;
}

void CMEIndexedVertexList::RemoveNodes(POSITION& pos, int n) {
  m_pLookup->m_iCount = -1;
  CMEPooledPtrList<CMEIndexedVertex, CMEIndexedVertexPool>::RemoveNodes(pos, n);
}

void CMEIndexedVertexList::IndexMeshVertices(CMEMesh& mesh) {
  CMEVertexArray& vertices = mesh.m_aVertices;
  CMEIndexedVertexLookup& lookup = *m_pLookup;
  if (lookup.m_iCount != m_iCount) {
    // Meshes whose corners each hold a vertex have about four vertices per
    // position; the grid grows when a mesh has more positions than that.
    lookup.Rebuild(*this, static_cast<size_t>(m_iCount) + static_cast<size_t>(vertices.GetSize()) / 4);
  }
  // One hold of the pool lock for the whole mesh: the list insertions below
  // would otherwise take and release it once per vertex.
  CQZPoolLock lock;
  // The grid's cells lie far apart in memory: the cell of a vertex some
  // places ahead is fetched while this one is looked up.
  constexpr int kAhead = 8;
  for (int i = 0; i < vertices.GetSize(); ++i) {
    if (i + kAhead < vertices.GetSize() && vertices[i + kAhead].MVI < 0) lookup.Prefetch(vertices[i + kAhead].POS);
    ME_VERTEX& v = vertices[i];
    CMEIndexedVertex* pEntry = nullptr;
    if (v.MVI >= 0) {
      // Joined to an earlier vertex at the same exact position.
      const ME_VERTEX* pFirst = vertices.FindVertex(v.MVI);
      if (pFirst != nullptr) pEntry = lookup.ById(pFirst->MII);
    }
    if (pEntry == nullptr) pEntry = lookup.Find(v.POS);
    if (pEntry == nullptr) {
      pEntry = CMEIndexedVertexPool::GetPool().Take();
      AddTail(pEntry);
      pEntry->Clear();
      pEntry->SetPos(v.POS);
      pEntry->ID = lookup.TakeId();
      lookup.Add(pEntry);
    }
    pEntry->m_lstEntries.AddTail(ME_VERTEXID{v.MID, v.ID});
    v.MII = pEntry->ID;
  }
  lookup.m_iCount = m_iCount;
}

void CMEIndexedVertexList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEIndexedVertexList", m_iCount);
  dc.Indent();
  ForEachElement(const_cast<CMEIndexedVertexList&>(*this), [&](const CMEIndexedVertex* p) { p->Dump(dc); });
  dc.Unindent();
}
