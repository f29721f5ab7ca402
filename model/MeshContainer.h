// The document's whole skin: the list of meshes and, beside it, the index of
// vertex positions shared across meshes.
#pragma once

#include "Mesh.h"
#include "ObjectBase.h"
#include "SharedPositionIndex.h"

class CMEDumpContext;
class CMEJointContainer;

class CMEMeshContainer : public CObjectBase {
 public:
  CMEMeshContainer();
  ~CMEMeshContainer() override;

  CMEMeshContainer(const CMEMeshContainer&) = delete;
  CMEMeshContainer& operator=(const CMEMeshContainer&) = delete;

  // Links the mesh's same-position vertices, takes ownership and indexes it.
  void AddMesh(CMEMesh* pMesh);
  // AddMesh for a mesh whose vertices at one position are linked already
  // (LinkSamePositionVertices), as a document's reading links them, with
  // the plan for indexing it when there is one (made for the mesh as it is).
  void AddLinkedMesh(CMEMesh* pMesh, const CMEMeshIndexPlan* pPlan = nullptr);
  // 1 when the mesh was found and deleted.
  int DeleteMesh(int meshId);
  // Takes the mesh out (the caller owns it); NULL for an unknown id.
  CMEMesh* RemoveMesh(int meshId);
  void RemoveAll();
  int GetNewMeshId() const { return m_pMeshList->GetNewMeshId(); }
  // Vertices bound to oldId are bound to newId (0 after a joint is deleted).
  void ReplaceJointId(int newId, int oldId) { m_pMeshList->ReplaceJointId(newId, oldId); }
  void MakeIndexedVertexTable(CMEIndexedVertexArray& table, int mode) const {
    m_pIndexedVertexList->MakeTable(table, mode);
  }
  int GetVisibleMeshCount() const;
  // Weights every mesh automatically for all joints of the container.
  void AutoBindAll(const CMEJointContainer& joints);
  void Dump(CMEDumpContext& dc) const;

  CMEMeshList& GetMeshList() { return *m_pMeshList; }
  const CMEMeshList& GetMeshList() const { return *m_pMeshList; }
  CMEIndexedVertexList& GetIndexedVertexList() { return *m_pIndexedVertexList; }
  const CMEIndexedVertexList& GetIndexedVertexList() const { return *m_pIndexedVertexList; }

 private:
  CMEMeshList* m_pMeshList;
  CMEIndexedVertexList* m_pIndexedVertexList;
};
