#include "SharedPositionIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "DumpContext.h"
#include "DumpLine.h"
#include "IdAllocation.h"
#include "ListWalk.h"

namespace {

// The lookup's tables: past 2 MB their pages come in large units
// (LargeBlock.h).
template <class T>
using CTable = std::vector<T, CLargeBlockAllocator<T>>;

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

// The entries of the index, bucketed by grid cell. It answers
// FindByPosition exactly: the first entry in list order within the
// tolerance. Cells are kept in an open addressing table whose slot holds
// the last entry (by its place in the list) that joined the cell and the
// cell's hash; each entry names the one of its cell that joined before it.
// The cell itself is not kept: a slot whose hash equals the one searched for
// is checked against its entry's position. Keeping the hash means a search
// passing other cells' slots, and the table's growth, never read the
// entries, which a large index scatters over far more memory than the
// processor's caches hold. The grid costs 16-24 bytes an entry.
class CPositionGrid {
 public:
  // Empties the grid, sized for about that many entries.
  void Reset(size_t expected) {
    size_t size = 16;
    while (size * 3 < expected * 4) size *= 2;
    m_slots.assign(size, Slot{-1, 0});
    m_previous.clear();
    m_previous.reserve(expected);
    m_iUsed = 0;
  }

  bool IsEmpty() const { return m_slots.empty(); }
  // The bytes its tables hold.
  size_t HeldBytes() const { return m_slots.capacity() * sizeof(Slot) + m_previous.capacity() * sizeof(int); }
  // Empty, its memory given back.
  void Release() {
    CTable<Slot>().swap(m_slots);
    CTable<int>().swap(m_previous);
    m_iUsed = 0;
  }
  // Empty and without slots; the memory is kept for the next Reset.
  void Clear() {
    m_slots.clear();
    m_previous.clear();
    m_iUsed = 0;
  }
  // Entries it holds: places 0 to Count() - 1.
  size_t Count() const { return m_previous.size(); }

  // The entry at place iOrder of the list, which must be the next place;
  // posOf(place) gives an entry's POS.
  template <class PosOf>
  void Add(int iOrder, const float* pPos, PosOf posOf) {
    m_previous.push_back(-1);
    CellKey key;
    if (!MakeCellKey(key, pPos)) return;
    if (m_iUsed * 4 >= m_slots.size() * 3) Grow();
    const uint32_t hash = Hash(key);
    Slot& slot = FindSlot(key, hash, posOf);
    if (slot.iEntry < 0) {
      ++m_iUsed;
      slot.hash = hash;
    }
    m_previous[static_cast<size_t>(iOrder)] = slot.iEntry;
    slot.iEntry = iOrder;
  }

  // Fetches the slots of the cells a Find of the position will look at, so
  // that a Find some vertices later does not wait for memory.
  void Prefetch(const float* pPos) const {
    ForEachCell(pPos, [&](const CellKey& key) { __builtin_prefetch(&m_slots[Hash(key) & (m_slots.size() - 1)]); });
  }

  // The place of the first entry within the tolerance, -1 for none.
  template <class PosOf>
  int Find(const float* pPos, PosOf posOf) const {
    int iBest = -1;
    ForEachCell(pPos, [&](const CellKey& key) {
      // A cell's entries are walked from the latest: the earliest match counts.
      const Slot& slot = const_cast<CPositionGrid*>(this)->FindSlot(key, Hash(key), posOf);
      for (int i = slot.iEntry; i >= 0; i = m_previous[static_cast<size_t>(i)]) {
        if ((iBest < 0 || i < iBest) && IsWithinTolerance(posOf(i), pPos)) iBest = i;
      }
    });
    return iBest;
  }

 private:
  struct Slot {
    int iEntry;     // the latest entry of the cell, -1: empty
    uint32_t hash;  // the cell's hash (its low 32 bits)
  };

  static uint32_t Hash(const CellKey& key) {
    const uint64_t h = CellKeyHash()(key);
    return static_cast<uint32_t>(h ^ (h >> 31));
  }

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

  // The slot of the cell, or the empty slot where it would go.
  template <class PosOf>
  Slot& FindSlot(const CellKey& key, uint32_t hash, PosOf posOf) {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = m_slots[i];
      if (slot.iEntry < 0) return slot;
      if (slot.hash != hash) continue;
      CellKey held;
      if (MakeCellKey(held, posOf(slot.iEntry)) && held == key) return slot;
    }
  }

  void Grow() {
    CTable<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.size() * 2, Slot{-1, 0});
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.iEntry < 0) continue;
      size_t i = slot.hash & mask;
      while (m_slots[i].iEntry >= 0) i = (i + 1) & mask;
      m_slots[i] = slot;
    }
  }

  // Both grow with the index: past 2 MB their pages come in large units.
  CTable<Slot> m_slots;
  CTable<int> m_previous;  // the entry of the same cell that joined before, -1: none
  size_t m_iUsed = 0;
};

// The box around the finite positions added. A position outside it by
// more than twice the tolerance on any axis is within the tolerance of none
// of them: the float difference of two positions further apart than that
// cannot round back under the tolerance (compared in double, whose own
// rounding is far below the margin for coordinates where a float's step
// is finer than the tolerance). Positions that are not finite match
// nothing, so they take no part.
class CPositionBox {
 public:
  void Add(const float* p) {
    if (!IsFinite(p)) return;
    for (int i = 0; i < 3; ++i) {
      m_low[i] = m_bEmpty ? p[i] : std::min(m_low[i], p[i]);
      m_high[i] = m_bEmpty ? p[i] : std::max(m_high[i], p[i]);
    }
    m_bEmpty = false;
  }
  // true when no position added can be within the tolerance of p.
  bool IsFarFrom(const float* p) const {
    if (m_bEmpty || !IsFinite(p)) return true;
    for (int i = 0; i < 3; ++i) {
      const double x = static_cast<double>(p[i]);
      if (x < static_cast<double>(m_low[i]) - kFarMargin || x > static_cast<double>(m_high[i]) + kFarMargin) return true;
    }
    return false;
  }

 private:
  static constexpr double kFarMargin = 4.0 * kSharedPositionTolerance;
  static bool IsFinite(const float* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }
  float m_low[3] = {};
  float m_high[3] = {};
  bool m_bEmpty = true;
};

}  // namespace

// The pairs of every entry of one index, in blocks; an entry chains its
// pairs by index. Pairs unlinked from their entry keep their room until the
// store is packed again. The mesh of each pair is kept by runs: the pairs
// appended one after another for one mesh share one run, so a character's
// store holds a run or a few for each mesh.
class CMEIndexedPairStore {
 public:
  ME_INDEXEDPAIR& operator[](int i) { return *m_pairs.At(static_cast<size_t>(i)); }
  const ME_INDEXEDPAIR& operator[](int i) const { return *m_pairs.At(static_cast<size_t>(i)); }

  int Append(const ME_VERTEXID& id) {
    m_pairs.Reserve(static_cast<size_t>(m_iUsed) + 1);
    const int i = m_iUsed++;
    (*this)[i] = ME_INDEXEDPAIR{id.VID, -1};
    if (m_runs.empty() || m_runs.back().MID != id.MID) m_runs.push_back(Run{i, id.MID});
    return i;
  }

  // The mesh of the pair at i: that of the last run begun at i or before.
  int MeshOf(int i) const {
    auto after = std::upper_bound(m_runs.begin(), m_runs.end(), i, [](int k, const Run& r) { return k < r.iFirst; });
    return std::prev(after)->MID;
  }
  bool HoldsMesh(int meshId) const {
    return std::any_of(m_runs.begin(), m_runs.end(), [&](const Run& r) { return r.MID == meshId; });
  }

  void Free() {
    m_pairs.Free();
    std::vector<Run>().swap(m_runs);
    m_iUsed = 0;
    m_iDropped = 0;
  }

  void Swap(CMEIndexedPairStore& other) {
    m_pairs.Swap(other.m_pairs);
    m_runs.swap(other.m_runs);
    std::swap(m_iUsed, other.m_iUsed);
    std::swap(m_iDropped, other.m_iDropped);
  }

  int m_iUsed = 0;
  int m_iDropped = 0;  // pairs no entry holds any more

 private:
  struct Run {
    int iFirst;  // index of its first pair
    int MID;
  };
  CDoublingBlocks<ME_INDEXEDPAIR, 12> m_pairs;
  std::vector<Run> m_runs;  // in the order of their first pairs
};

// What the index keeps beside its list so that adding a mesh costs in
// proportion to that mesh, not to every entry already indexed: the entries
// bucketed by grid cell in list order, the entries by ID, the IDs taken and
// the box around the entries' positions. It follows the list while entries
// are only appended by the indexing; any other change of the list (a
// removal, an entry added from outside) makes the next indexing build it
// again from the list. The grid may lag behind the list: a mesh whose
// positions lie outside the box of the entries before it, and are not near
// each other, needs no search, so its entries go into the grid only when a
// later search needs them (CatchUpGrid).
class CMEIndexedVertexLookup {
 public:
  void Rebuild(CMEIndexedVertexList& list) {
    // The grid is built when a search first needs it.
    m_grid.Clear();
    m_iByIdSize = 0;
    m_bIdsFollowPlaces = true;
    m_ids.Clear();
    m_box = CPositionBox();
    // 0 always counts as taken: the first entry of an empty index gets 1.
    m_ids.Add(0);
    for (int i = 0; i < list.m_iCount; ++i) Add(list, i, false);
    m_iCount = list.m_iCount;
  }

  // The entry at place iOrder, the next place; with bGrid into the grid
  // too when the grid holds every entry before it.
  void Add(CMEIndexedVertexList& list, int iOrder, bool bGrid) {
    const CMEIndexedVertex* pEntry = list.At(iOrder);
    if (bGrid && m_grid.Count() == static_cast<size_t>(iOrder)) AddToGrid(list, iOrder);
    m_box.Add(pEntry->POS);
    m_ids.Add(pEntry->ID);
    if (pEntry->ID < 0) return;
    const size_t id = static_cast<size_t>(pEntry->ID);
    if (m_bIdsFollowPlaces) {
      if (id == static_cast<size_t>(iOrder) + 1 && id == std::max<size_t>(m_iByIdSize, 1)) {
        m_iByIdSize = id + 1;
        return;
      }
      WriteIdsByPlace();
    }
    if (id >= m_iByIdSize) {
      // Mostly the next ID: the table grows by the one place.
      m_byId.Reserve(id + 1);
      for (size_t i = m_iByIdSize; i < id; ++i) *m_byId.At(i) = -1;
      m_iByIdSize = id + 1;
      *m_byId.At(id) = iOrder;
      return;
    }
    int& rPlace = *m_byId.At(id);
    if (rPlace < 0) rPlace = iOrder;  // the first entry with the ID, as a search finds it
  }

  // Adds to the grid the entries it lags behind; room: about how many more
  // are coming.
  void CatchUpGrid(const CMEIndexedVertexList& list, size_t room) {
    if (m_grid.IsEmpty()) m_grid.Reset(static_cast<size_t>(list.m_iCount) + room);
    for (size_t i = m_grid.Count(); i < static_cast<size_t>(list.m_iCount); ++i) AddToGrid(list, static_cast<int>(i));
  }
  bool IsGridBehind(const CMEIndexedVertexList& list) const {
    return m_grid.Count() < static_cast<size_t>(list.m_iCount);
  }

  int Find(const CMEIndexedVertexList& list, const float* pPos) const {
    return m_grid.Find(pPos, [&](int i) { return list.At(i)->POS; });
  }
  void Prefetch(const float* pPos) const {
    if (!m_grid.IsEmpty()) m_grid.Prefetch(pPos);
  }
  int ById(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_iByIdSize) return -1;
    if (m_bIdsFollowPlaces) return id - 1;
    return *m_byId.At(static_cast<size_t>(id));
  }
  int TakeId() {
    const int id = m_ids.Smallest();
    m_ids.Add(id);
    return id;
  }
  const CPositionBox& GetBox() const { return m_box; }

  int m_iCount = -1;  // list entries it holds; -1: to be built

 private:
  void AddToGrid(const CMEIndexedVertexList& list, int iOrder) {
    m_grid.Add(iOrder, list.At(iOrder)->POS, [&](int i) { return list.At(i)->POS; });
  }
  // Writes out the table the rule of places stood for.
  void WriteIdsByPlace() {
    m_bIdsFollowPlaces = false;
    if (m_iByIdSize == 0) return;
    m_byId.Reserve(m_iByIdSize);
    *m_byId.At(0) = -1;
    for (size_t i = 1; i < m_iByIdSize; ++i) *m_byId.At(i) = static_cast<int>(i) - 1;
  }

  CPositionGrid m_grid;
  // Place in the list of the first entry with the ID, -1 for none. IDs are
  // taken from 1 up, so the table grows with the index: in blocks that stay
  // where they are, as the entries' own, since a table copied into a larger
  // one at each growth would touch fresh pages for every copy.
  CDoublingBlocks<int, 12> m_byId;
  size_t m_iByIdSize = 0;  // IDs the table covers
  // An index built from nothing gives its entries the IDs 1, 2, 3... in
  // list order: while every entry's ID is its place + 1, ID 0 naming none,
  // the table is that rule and is not written. The first entry that breaks
  // it has the table written out.
  bool m_bIdsFollowPlaces = true;
  CMEUnusedIdSet m_ids;
  CPositionBox m_box;
};

// ---------------------------------------------------------------------------
// CMEIndexedVertexPairs

CMEIndexedVertexPairs::POSITION CMEIndexedVertexPairs::GetHeadPosition() const {
  return m_iLast >= 0 ? POSITION(m_pStore, FirstOf((*m_pStore)[m_iLast].iNext)) : nullptr;
}

BOOL CMEIndexedVertexPairs::GetNext(POSITION& rOut, POSITION pos) const {
  const int iNext = (*pos.m_pStore)[pos.m_i].iNext;
  if (iNext < 0) return 0;
  rOut = POSITION(pos.m_pStore, iNext);
  return 1;
}

ME_VERTEXID CMEIndexedVertexPairs::GetAt(POSITION pos) {
  return ME_VERTEXID{pos.m_pStore->MeshOf(pos.m_i), (*pos.m_pStore)[pos.m_i].VID};
}

int CMEIndexedVertexPairs::GetSize() const {
  if (m_iLast < 0) return 0;
  int n = 1;
  for (int i = FirstOf((*m_pStore)[m_iLast].iNext); (*m_pStore)[i].iNext >= 0; i = (*m_pStore)[i].iNext) ++n;
  return n;
}

void CMEIndexedVertexPairs::AddTail(const ME_VERTEXID& id) {
  const int i = m_pStore->Append(id);
  ME_INDEXEDPAIR& added = (*m_pStore)[i];
  if (m_iLast >= 0) {
    ME_INDEXEDPAIR& last = (*m_pStore)[m_iLast];
    added.iNext = last.iNext;  // the mark of the first passes to the new last
    last.iNext = i;
  } else {
    added.iNext = EndMark(i);
  }
  m_iLast = i;
}

void CMEIndexedVertexPairs::RemoveAll() {
  if (m_pStore != nullptr) m_pStore->m_iDropped += GetSize();
  m_iLast = -1;
}

void CMEIndexedVertexPairs::RemoveMeshEntries(int meshId) {
  if (m_iLast < 0) return;
  int iFirst = -1, iPrev = -1;
  for (int i = FirstOf((*m_pStore)[m_iLast].iNext); i >= 0;) {
    const int iNext = (*m_pStore)[i].iNext;
    if (m_pStore->MeshOf(i) == meshId) {
      if (iPrev >= 0) (*m_pStore)[iPrev].iNext = iNext;
      ++m_pStore->m_iDropped;
    } else {
      if (iFirst < 0) iFirst = i;
      iPrev = i;
    }
    i = iNext;
  }
  // The pair kept last ends the chain with the mark of the first kept.
  if (iPrev >= 0) (*m_pStore)[iPrev].iNext = EndMark(iFirst);
  m_iLast = iPrev;
}

void CMEIndexedVertexPairs::CopyInto(CMEIndexedPairStore& store) {
  CMEIndexedVertexPairs copy;
  copy.m_pStore = &store;
  ForEachElement(*this, [&](const ME_VERTEXID& id) { copy.AddTail(id); });
  m_iLast = copy.m_iLast;
}

void CMEIndexedVertexPairs::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEVertexIdList", GetSize());
  dc.Indent();
  ForEachElement(const_cast<CMEIndexedVertexPairs&>(*this), [&](const ME_VERTEXID& id) { DumpVertexId(dc, id); });
  dc.Unindent();
}

// ---------------------------------------------------------------------------
// CMEIndexedVertex

static_assert(sizeof(CMEIndexedVertex) == 40, "an entry's fields with its pairs' packed head");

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
// CMEIndexedVertexList

CMEIndexedVertexList::CMEIndexedVertexList() : m_pPairs(new CMEIndexedPairStore), m_pLookup(new CMEIndexedVertexLookup) {}

CMEIndexedVertexList::~CMEIndexedVertexList() {
  FreeEntries();
  delete m_pLookup;
  delete m_pPairs;
}

BOOL CMEIndexedVertexList::GetNext(POSITION& rOut, POSITION pos) const {
  if (pos->m_iSlot + 1 >= m_iCount) return 0;
  rOut = At(pos->m_iSlot + 1);
  return 1;
}

CMEIndexedVertex* CMEIndexedVertexList::Append() {
  if (m_iCount == m_iConstructed) {
    m_entries.Reserve(static_cast<size_t>(m_iCount) + 1);
    new (At(m_iCount)) CMEIndexedVertex;
    ++m_iConstructed;
  }
  CMEIndexedVertex* pEntry = At(m_iCount);
  pEntry->m_iSlot = m_iCount++;
  // A place an entry left (removed, or moved down by CloseGaps) still
  // holds that entry's head, whose pairs are another's or gone.
  pEntry->m_lstEntries = CMEIndexedVertexPairs();
  pEntry->m_lstEntries.m_pStore = m_pPairs;
  return pEntry;
}

void CMEIndexedVertexList::FreeEntries() {
  for (int i = 0; i < m_iConstructed; ++i) At(i)->~CMEIndexedVertex();
  m_entries.Free();
  m_iConstructed = 0;
  m_iCount = 0;
}

void CMEIndexedVertexList::RemoveAll() {
  FreeEntries();
  m_pPairs->Free();
  m_pLookup->m_iCount = -1;
}

void CMEIndexedVertexList::CloseGaps() {
  int iKept = 0;
  for (int i = 0; i < m_iCount; ++i) {
    CMEIndexedVertex* pEntry = At(i);
    if (pEntry->m_iSlot < 0) continue;
    if (iKept != i) {
      CMEIndexedVertex* pTo = At(iKept);
      pTo->ID = pEntry->ID;
      pTo->m_lstEntries = pEntry->m_lstEntries;
      pTo->SetPos(pEntry->POS);
    }
    At(iKept)->m_iSlot = iKept;
    ++iKept;
  }
  m_iCount = iKept;
  m_pLookup->m_iCount = -1;
  if (m_iCount == 0) {
    RemoveAll();
    return;
  }
  // Unlinked pairs are packed away once they take as much room as the rest.
  if (m_pPairs->m_iDropped * 2 < m_pPairs->m_iUsed) return;
  CMEIndexedPairStore packed;
  for (int i = 0; i < m_iCount; ++i) At(i)->m_lstEntries.CopyInto(packed);
  m_pPairs->Swap(packed);
}

void CMEIndexedVertexList::RemoveNodes(POSITION& pos, int n) {
  if (pos == nullptr) return;
  const int iFrom = pos->m_iSlot;
  for (int i = iFrom; i < iFrom + n && i < m_iCount; ++i) {
    At(i)->Clear();
    At(i)->m_iSlot = -1;
  }
  if (n > 0) CloseGaps();
  pos = iFrom < m_iCount ? At(iFrom) : nullptr;
}

CMEIndexedVertex* CMEIndexedVertexList::NewIndexedVertex() {
  CMEIndexedVertex* pEntry = Append();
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
  for (int i = 0; i < m_iCount; ++i) iMax = std::max(iMax, At(i)->ID);
  return iMax;
}

void CMEIndexedVertexList::MakeTable(CMEIndexedVertexArray& table, int mode) const {
  if (m_iCount == 0) return;
  if (mode == 1) {
    table.SetSize(GetMaxId() + 1);
    for (int i = 0; i < m_iCount; ++i) {
      CMEIndexedVertex* p = At(i);
      if (p->ID >= 0) table.SetAt(p->ID, p);
    }
    return;
  }
  table.SetSize(m_iCount + 1);
  for (int i = 0; i < m_iCount; ++i) table.SetAt(i, At(i));
}

void CMEIndexedVertexList::RemoveMeshEntries(int meshId) {
  // A mesh never indexed leaves every pair; an entry without any pair
  // still goes.
  const bool bIndexed = m_pPairs->HoldsMesh(meshId);
  bool bEmptied = false;
  for (int i = 0; i < m_iCount; ++i) {
    CMEIndexedVertex* pEntry = At(i);
    if (bIndexed) pEntry->RemoveMeshEntries(meshId);
    if (pEntry->GetCount() == 0) {
      pEntry->Clear();
      pEntry->m_iSlot = -1;
      bEmptied = true;
    }
  }
  if (bEmptied) CloseGaps();
}

namespace {

// A vertex looks its entry up by position unless it names a vertex of its
// mesh (linked to it, or by the file).
bool LooksUpByPosition(CMEVertexArray& vertices, const ME_VERTEX& v) {
  return v.MVI < 0 || vertices.FindVertex(v.MVI) == nullptr;
}

}  // namespace

void CMEMeshIndexPlan::Prepare(CMEMesh& mesh) {
  CMEVertexArray& vertices = mesh.m_aVertices;
  const int iCount = vertices.GetSize();
  // The grid and the places of the vertices in it are kept from one mesh to
  // the next on the thread, as the linking's table is: new ones would take
  // fresh pages for every mesh.
  thread_local CPositionGrid grid;
  thread_local std::vector<int> places;
  grid.Reset(static_cast<size_t>(iCount) / 4);
  places.clear();
  m_alone.assign(static_cast<size_t>(iCount), 0);
  auto posOf = [&](int k) { return vertices[places[static_cast<size_t>(k)]].POS; };
  for (int i = 0; i < iCount; ++i) {
    const ME_VERTEX& v = vertices[i];
    if (!LooksUpByPosition(vertices, v)) continue;
    m_alone[static_cast<size_t>(i)] = grid.Find(v.POS, posOf) < 0;
    places.push_back(i);
    grid.Add(static_cast<int>(places.size()) - 1, v.POS, posOf);
  }
  // What a large mesh needed is not held for the next: the tables of a few
  // megabytes that most meshes need are.
  constexpr size_t kKeptBytes = size_t{8} << 20;
  if (grid.HeldBytes() + places.capacity() * sizeof(int) > kKeptBytes) {
    grid.Release();
    std::vector<int>().swap(places);
  }
}

void CMEMeshIndexPlan::Clear() { std::vector<unsigned char>().swap(m_alone); }

void CMEIndexedVertexList::IndexMeshVertices(CMEMesh& mesh, const CMEMeshIndexPlan* pPlan) {
  CMEVertexArray& vertices = mesh.m_aVertices;
  const int iCount = vertices.GetSize();
  CMEIndexedVertexLookup& lookup = *m_pLookup;
  // Meshes whose corners each hold a vertex have about four vertices per
  // position; the grid grows when a mesh has more positions than that.
  const size_t room = static_cast<size_t>(iCount) / 4;
  if (lookup.m_iCount != m_iCount) lookup.Rebuild(*this);
  // A plan for another state of the mesh is no plan.
  const unsigned char* pAlone =
      pPlan != nullptr && pPlan->m_alone.size() == static_cast<size_t>(iCount) ? pPlan->m_alone.data() : nullptr;
  // The entries before this mesh: a vertex alone in its mesh and far from
  // them makes a new entry without a search.
  const CPositionBox before = lookup.GetBox();
  // The grid's cells lie far apart in memory: the cell of a vertex some
  // places ahead is fetched while this one is looked up.
  constexpr int kAhead = 8;
  for (int i = 0; i < iCount; ++i) {
    if (pAlone == nullptr && i + kAhead < iCount && vertices[i + kAhead].MVI < 0 && !lookup.IsGridBehind(*this))
      lookup.Prefetch(vertices[i + kAhead].POS);
    ME_VERTEX& v = vertices[i];
    int iEntry = -1;
    if (v.MVI >= 0) {
      // Joined to an earlier vertex at the same exact position.
      const ME_VERTEX* pFirst = vertices.FindVertex(v.MVI);
      if (pFirst != nullptr) iEntry = lookup.ById(pFirst->MII);
    }
    bool bSearched = false;
    if (iEntry < 0 && !(pAlone != nullptr && pAlone[i] && before.IsFarFrom(v.POS))) {
      lookup.CatchUpGrid(*this, room);
      iEntry = lookup.Find(*this, v.POS);
      bSearched = true;
    }
    CMEIndexedVertex* pEntry;
    if (iEntry < 0) {
      // The plan knows only the vertices that look up by position; an entry
      // made by any other (a link to an entry that is gone) could be near
      // the vertices after it, which then search.
      if (pAlone != nullptr && bSearched && !LooksUpByPosition(vertices, v)) pAlone = nullptr;
      pEntry = Append();
      pEntry->Clear();
      pEntry->SetPos(v.POS);
      pEntry->ID = lookup.TakeId();
      // An entry made without a search goes into the grid when a search
      // first needs it.
      lookup.Add(*this, pEntry->m_iSlot, bSearched);
    } else {
      pEntry = At(iEntry);
    }
    pEntry->m_lstEntries.AddTail(ME_VERTEXID{v.MID, v.ID});
    v.MII = pEntry->ID;
  }
  lookup.m_iCount = m_iCount;
}

bool CMEIndexedVertexList::LiesApart(CMEMesh& mesh) {
  CMEVertexArray& vertices = mesh.m_aVertices;
  const int iCount = vertices.GetSize();
  // Built as the indexing of this mesh would build it, which then finds it
  // ready.
  if (m_pLookup->m_iCount != m_iCount) m_pLookup->Rebuild(*this);
  const CPositionBox& box = m_pLookup->GetBox();
  for (int i = 0; i < iCount; ++i) {
    if (!box.IsFarFrom(vertices[i].POS)) return false;
  }
  return true;
}

void CMEIndexedVertexList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEIndexedVertexList", m_iCount);
  dc.Indent();
  for (int i = 0; i < m_iCount; ++i) At(i)->Dump(dc);
  dc.Unindent();
}
