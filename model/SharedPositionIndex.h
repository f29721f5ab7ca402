// The index of vertex positions shared across meshes: one entry per distinct
// position, naming every (mesh, vertex) that lies there, so that an edit made
// on one corner reaches every corner at that point.
#pragma once

#include "ArrayBuffer.h"
#include "Mesh.h"
#include "ObjectBase.h"
#include "ObjectPool.h"
#include "QZList.h"

#include <vector>

class CMEDumpContext;

// Two positions share an entry when every component of their difference
// lies strictly inside (-kSharedPositionTolerance, kSharedPositionTolerance).
inline constexpr float kSharedPositionTolerance = 0.000001f;

class CMEIndexedPairStore;

// One (mesh, vertex) pair of an entry, chained to the entry's next pair.
struct ME_INDEXEDPAIR {
  ME_VERTEXID id;
  int iNext;  // index of the entry's next pair in its store, -1 at the last
};

// The pairs of one entry, walked like a list (ForEachElement and friends).
// An index holds millions of pairs: they live in one store per index,
// chained by index, so a pair costs its 12 bytes and no heap block of its
// own.
class CMEIndexedVertexPairs {
 public:
  typedef ME_INDEXEDPAIR* POSITION;

  int GetSize() const { return m_iCount; }
  POSITION GetHeadPosition() const;
  BOOL GetNext(POSITION& rOut, POSITION pos) const;
  static ME_VERTEXID& GetAt(POSITION pos) { return pos->id; }

  // Appends a copy; the entry must belong to an index (its store).
  void AddTail(const ME_VERTEXID& id);
  void RemoveAll();
  void RemoveMeshEntries(int meshId);
  // Written as the vertex-id list it stands for ("CMEVertexIdList:").
  void Dump(CMEDumpContext& dc) const;

 private:
  friend class CMEIndexedVertexList;
  friend class CMEIndexedPairStore;
  CMEIndexedPairStore* m_pStore = nullptr;
  int m_iFirst = -1;
  int m_iLast = -1;
  int m_iCount = 0;
};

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

// The entries of the index in list order. They are kept in blocks, not one
// heap object and list node each (a large character has millions): a
// position is an entry, stable while entries are only appended; removing
// entries closes the gap, so the entries after them move down.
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
  // set when it is made and must not change while it is in the list.
  void IndexMeshVertices(CMEMesh& mesh);
  void Dump(CMEDumpContext& dc) const;

 private:
  friend class CMEIndexedVertexLookup;
  static constexpr int kEntryBlockBits = 13;
  static constexpr int kEntryBlock = 1 << kEntryBlockBits;

  CMEIndexedVertex* At(int i) const {
    return &m_blocks[static_cast<size_t>(i) >> kEntryBlockBits][i & (kEntryBlock - 1)];
  }
  CMEIndexedVertex* Append();
  // Closes the gaps left by entries marked with slot -1.
  void CloseGaps();

  std::vector<CMEIndexedVertex*> m_blocks;
  int m_iCount = 0;
  CMEIndexedPairStore* m_pPairs;
  CMEIndexedVertexLookup* m_pLookup;
};
