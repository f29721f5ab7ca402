// The index of vertex positions shared across meshes: one entry per distinct
// position, naming every (mesh, vertex) that lies there, so that an edit made
// on one corner reaches every corner at that point.
#pragma once

#include "ArrayBuffer.h"
#include "Mesh.h"
#include "ObjectBase.h"
#include "ObjectPool.h"
#include "PooledList.h"
#include "QZList.h"

class CMEDumpContext;

// Two positions share an entry when every component of their difference
// lies strictly inside (-kSharedPositionTolerance, kSharedPositionTolerance).
inline constexpr float kSharedPositionTolerance = 0.000001f;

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
  CMEVertexIdList& GetEntries() { return m_lstEntries; }
  const CMEVertexIdList& GetEntries() const { return m_lstEntries; }

  int ID;
  CMEVertexIdList m_lstEntries;  // in the order the vertices were indexed
  float POS[3];                  // position of the vertex that made the entry
};

class CMEIndexedVertexPool : public CObjectPool<CMEIndexedVertex> {
 public:
  static CMEIndexedVertexPool& GetPool();

 protected:
  void ResetObject(CMEIndexedVertex* pEntry) override { pEntry->Clear(); }
};

void ReserveIndexedVertexPool(int n);

// Non-owning table of entries (by ID, or in list order).
class CMEIndexedVertexArray : public CPtrArrayBuffer<CMEIndexedVertex> {
 public:
  CMEIndexedVertexArray() : CPtrArrayBuffer<CMEIndexedVertex>(FALSE) {}
  ~CMEIndexedVertexArray() override {}
};

class CMEIndexedVertexLookup;

class CMEIndexedVertexList : public CMEPooledPtrList<CMEIndexedVertex, CMEIndexedVertexPool> {
 public:
  CMEIndexedVertexList();
  ~CMEIndexedVertexList() override;

  CMEIndexedVertexList(const CMEIndexedVertexList&) = delete;
  CMEIndexedVertexList& operator=(const CMEIndexedVertexList&) = delete;

  void RemoveNodes(POSITION& pos, int n) override;

  // A cleared entry from the pool, appended.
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
  CMEIndexedVertexLookup* m_pLookup;
};
