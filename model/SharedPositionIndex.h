// The index of vertex positions shared across meshes: one entry per distinct
// position, naming every (mesh, vertex) that lies there, so that an edit made
// on one corner reaches every corner at that point.
#pragma once

#include "ArrayBuffer.h"
#include "KeptBlocks.h"
#include "LargeBlock.h"
#include "Mesh.h"
#include "ObjectBase.h"
#include "ObjectPool.h"
#include "QZList.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

class CMEDumpContext;

// Items in blocks whose sizes double, the first holding 2^kFirstBits: what
// grows keeps its items in place (no copy, no second set of pages), takes
// memory in step with what it holds, and its blocks of 2 MB or more are
// regions of their own whose pages come in large units (LargeBlock.h), so a
// large index does not fault in millions of 4 KB pages one by one. The
// blocks are raw storage: the owner constructs or writes each item before
// it reads it.
template <class T, int kFirstBits>
class CDoublingBlocks {
 public:
  CDoublingBlocks() = default;
  ~CDoublingBlocks() { Free(); }
  CDoublingBlocks(const CDoublingBlocks&) = delete;
  CDoublingBlocks& operator=(const CDoublingBlocks&) = delete;

  // Item i lies in block b = floor(log2(i / 2^kFirstBits + 1)), which starts
  // at item (2^b - 1) * 2^kFirstBits.
  T* At(size_t i) const {
    const size_t k = (i >> kFirstBits) + 1;
    const int b = 63 - __builtin_clzll(static_cast<unsigned long long>(k));
    return m_blocks[b] + (i - (((size_t{1} << b) - 1) << kFirstBits));
  }
  size_t Capacity() const { return m_iCapacity; }
  // Room for the items 0 to n - 1; throws std::bad_alloc when there is none.
  void Reserve(size_t n) {
    while (m_iCapacity < n) AddBlock();
  }
  // The small blocks are kept for the next index of the process
  // (KeptBlocks.h), whose entries then take pages written before.
  void Free() {
    for (int b = 0; b < m_iBlocks; ++b) {
      const size_t bytes = BlockItems(b) * sizeof(T);
      if (IsLargeBlock(bytes)) {
        FreeBlock(m_blocks[b], bytes);
      } else {
        KeepBlock(m_blocks[b], bytes);
      }
    }
    m_iBlocks = 0;
    m_iCapacity = 0;
  }
  void Swap(CDoublingBlocks& other) {
    for (int b = 0; b < kMaxBlocks; ++b) std::swap(m_blocks[b], other.m_blocks[b]);
    std::swap(m_iBlocks, other.m_iBlocks);
    std::swap(m_iCapacity, other.m_iCapacity);
  }

 private:
  static constexpr int kMaxBlocks = 40;
  static size_t BlockItems(int b) { return size_t{1} << (kFirstBits + b); }
  void AddBlock() {
    if (m_iBlocks == kMaxBlocks) throw std::bad_alloc();
    // A small block is not cleared: clearing would touch all its pages at
    // once, where the items fill them one by one (a large block's pages are
    // zero and untouched until written).
    const size_t bytes = BlockItems(m_iBlocks) * sizeof(T);
    void* p = IsLargeBlock(bytes) ? AllocateZeroedBlock(bytes) : TakeKeptBlock(bytes);
    if (p == nullptr) throw std::bad_alloc();
    m_blocks[m_iBlocks] = static_cast<T*>(p);
    m_iCapacity += BlockItems(m_iBlocks++);
  }

  T* m_blocks[kMaxBlocks] = {};
  int m_iBlocks = 0;
  size_t m_iCapacity = 0;
};

// Two positions share an entry when every component of their difference
// lies strictly inside (-kSharedPositionTolerance, kSharedPositionTolerance).
inline constexpr float kSharedPositionTolerance = 0.000001f;

class CMEIndexedPairStore;

// One (mesh, vertex) pair of an entry: the vertex's ID in its mesh, chained
// to the entry's next pair. The last pair of an entry names the first
// instead, as -2 - its index, so that an entry needs to hold only its last
// pair to reach both ends. The pair does not hold its mesh: the indexing of
// a mesh appends its pairs one after another, so the store keeps the mesh
// once for each run of pairs (CMEIndexedPairStore), and a pair takes 8 bytes.
struct ME_INDEXEDPAIR {
  int VID;
  int iNext;  // index of the entry's next pair in its store; at the last, -2 - the first's
};

// Where a walk of an entry's pairs stands: the pair's place in its store;
// null past the last pair.
class CMEIndexedPairPosition {
 public:
  CMEIndexedPairPosition(std::nullptr_t = nullptr) {}
  friend bool operator==(const CMEIndexedPairPosition& a, std::nullptr_t) { return a.m_pStore == nullptr; }
  friend bool operator==(const CMEIndexedPairPosition& a, const CMEIndexedPairPosition& b) = default;

 private:
  friend class CMEIndexedVertexPairs;
  CMEIndexedPairPosition(const CMEIndexedPairStore* pStore, int i) : m_pStore(pStore), m_i(i) {}
  const CMEIndexedPairStore* m_pStore = nullptr;
  int m_i = -1;
};

// The pairs of one entry, walked like a list (ForEachElement and friends);
// a pair is read as a copy. An index holds millions of pairs: they live in
// one store per index, chained by index, so a pair costs its 8 bytes and no
// heap block of its own. An index has an entry for every position of a
// character, so the head holds no more than the store and the last pair,
// packed to four bytes: an entry then takes 40 bytes. An entry holds a few
// pairs, so counting them is a walk.
#pragma pack(push, 4)
class CMEIndexedVertexPairs {
 public:
  typedef CMEIndexedPairPosition POSITION;

  int GetSize() const;
  POSITION GetHeadPosition() const;
  BOOL GetNext(POSITION& rOut, POSITION pos) const;
  static ME_VERTEXID GetAt(POSITION pos);

  // Appends a copy; the entry must belong to an index (its store).
  void AddTail(const ME_VERTEXID& id);
  void RemoveAll();
  void RemoveMeshEntries(int meshId);
  // Written as the vertex-id list it stands for ("CMEVertexIdList:").
  void Dump(CMEDumpContext& dc) const;

 private:
  friend class CMEIndexedVertexList;
  friend class CMEIndexedPairStore;
  static int EndMark(int iFirst) { return -2 - iFirst; }
  static int FirstOf(int iEndMark) { return -2 - iEndMark; }
  // Copies the pairs, in order, to the end of another store and keeps the
  // copies instead; the entry's own store is then to take that store's
  // pairs (CMEIndexedPairStore::Swap).
  void CopyInto(CMEIndexedPairStore& store);

  CMEIndexedPairStore* m_pStore = nullptr;
  int m_iLast = -1;  // -1: no pair
};
#pragma pack(pop)

class CMEIndexedVertex : public CObjectBase {
 public:
  CMEIndexedVertex() : ID(0) { POS[0] = POS[1] = POS[2] = 0.0f; }
  ~CMEIndexedVertex() override {}

  // Removes all pairs and sets ID to 0; POS stays.
  void Clear();
  void SetPos(const float* pPos);
  void RemoveMeshEntries(int meshId);
  void Dump(CMEDumpContext& dc) const;

  int GetCount() const { return m_lstEntries.GetSize(); }
  CMEIndexedVertexPairs& GetEntries() { return m_lstEntries; }
  const CMEIndexedVertexPairs& GetEntries() const { return m_lstEntries; }

  int ID;
  CMEIndexedVertexPairs m_lstEntries;  // in the order the vertices were indexed
  float POS[3];                        // position of the vertex that made the entry

 private:
  friend class CMEIndexedVertexList;
  int m_iSlot = -1;  // place in its index, in list order
};

// Non-owning table of entries (by ID, or in list order).
class CMEIndexedVertexArray : public CPtrArrayBuffer<CMEIndexedVertex> {
 public:
  CMEIndexedVertexArray() : CPtrArrayBuffer<CMEIndexedVertex>(FALSE) {}
  ~CMEIndexedVertexArray() override {}
};

class CMEIndexedVertexLookup;

// What indexing a mesh can learn from the mesh alone, worked out on the
// thread that read it while the index is busy with the meshes before it:
// which vertices that look their entry up by position have no such vertex
// of the mesh before them within the tolerance. Such a vertex, lying
// outside the box of the entries indexed before its mesh, makes a new entry
// without a search, so a mesh apart from the others is indexed without
// searching the grid at all. The result is the same with or without a
// plan.
class CMEMeshIndexPlan {
 public:
  // For the mesh as it is (linked already): its vertices' POS, ID and MVI
  // must not change before it is indexed.
  void Prepare(CMEMesh& mesh);
  void Clear();

 private:
  friend class CMEIndexedVertexList;
  // One a vertex: 1 when no vertex before it that looks its entry up by
  // position lies within the tolerance.
  std::vector<unsigned char> m_alone;
};

// The entries of the index in list order. They are kept in blocks, not one
// heap object and list node each (a large character has millions): a
// position is an entry, stable while entries are only appended; removing
// entries closes the gap, so the entries after them move down. An entry is
// constructed when the list first reaches its place, so a small index
// touches only the memory its entries take.
class CMEIndexedVertexList : public CObjectBase {
 public:
  typedef CMEIndexedVertex* POSITION;

  CMEIndexedVertexList();
  ~CMEIndexedVertexList() override;

  CMEIndexedVertexList(const CMEIndexedVertexList&) = delete;
  CMEIndexedVertexList& operator=(const CMEIndexedVertexList&) = delete;

  int GetSize() const { return m_iCount; }
  POSITION GetHeadPosition() const { return m_iCount > 0 ? At(0) : nullptr; }
  BOOL GetNext(POSITION& rOut, POSITION pos) const;
  static CMEIndexedVertex* GetAt(POSITION pos) { return pos; }

  // Removes n entries from pos on, clearing each; pos then names the entry
  // that followed them, or null when none did.
  virtual void RemoveNodes(POSITION& pos, int n);
  void RemoveAll();

  // A cleared entry, appended.
  CMEIndexedVertex* NewIndexedVertex();
  // The first entry in list order within the tolerance of the position.
  CMEIndexedVertex* FindByPosition(const float* pPos) const;
  CMEIndexedVertex* GetIndexedVertex(int id) const;
  int GetNewId() const;
  // Largest ID, -1 for an empty list.
  int GetMaxId() const;
  // Mode 1: by ID (size largest ID + 1); any other: list order (size count + 1).
  void MakeTable(CMEIndexedVertexArray& table, int mode) const;
  // Drops the mesh's pairs; entries left without a pair leave the list.
  void RemoveMeshEntries(int meshId);
  // Adds every vertex of the mesh to the entry of its position (making new
  // entries where needed) and sets its MII. A lookup kept beside the list
  // makes this cost in proportion to the mesh; an entry's POS and ID are
  // set when it is made and must not change while it is in the list. A
  // plan made for the mesh as it is (Prepare) spares the searches it shows
  // to be needless; the result is the same.
  void IndexMeshVertices(CMEMesh& mesh, const CMEMeshIndexPlan* pPlan = nullptr);
  // true when every position of the mesh lies too far from the entries
  // indexed to match any (or none is indexed): a plan then spares every
  // search of its indexing, the grid of the whole index not being read.
  bool LiesApart(CMEMesh& mesh);
  void Dump(CMEDumpContext& dc) const;

 private:
  friend class CMEIndexedVertexLookup;
  CMEIndexedVertex* At(int i) const { return m_entries.At(static_cast<size_t>(i)); }
  CMEIndexedVertex* Append();
  // Closes the gaps left by entries marked with slot -1.
  void CloseGaps();

  // Destroys every entry ever constructed and frees the blocks.
  void FreeEntries();

  CDoublingBlocks<CMEIndexedVertex, 10> m_entries;
  int m_iCount = 0;
  int m_iConstructed = 0;  // entries constructed in the blocks: m_iCount or more
  CMEIndexedPairStore* m_pPairs;
  CMEIndexedVertexLookup* m_pLookup;
};
