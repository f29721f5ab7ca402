// Meshes: materials, the record arrays of one mesh, the mesh itself with its
// normal and bounding-box computations, and the owning list of meshes with its
// id-indexed companion.
#pragma once

#include "ArrayBuffer.h"
#include "IdAllocation.h"
#include "Math3D.h"
#include "MeshRecords.h"
#include "ObjectBase.h"
#include "QZList.h"
#include "TextString.h"
#include "wintypes.h"

class CMEDumpContext;

// One material of a mesh. The texture objects belong to the render layer:
// the model only keeps them (owned, deleted with the material) and never
// looks inside, so it builds and runs without any renderer.
class CMEMaterial : public CObjectBase {
 public:
  CMEMaterial();
  ~CMEMaterial() override;

  CMEMaterial(const CMEMaterial&) = delete;
  CMEMaterial& operator=(const CMEMaterial&) = delete;

  void GetMaterial(ME_MATERIAL& rOut) const { rOut = m_mtMaterial; }
  void SetMaterial(const ME_MATERIAL& material) { m_mtMaterial = material; }
  void Dump(CMEDumpContext& dc) const;

  // The texture pixels (a CPixelImage) and the device texture (a CDXTexture);
  // each setter deletes what it replaces.
  CObjectBase* GetTextureImage() const { return m_pTextureImage; }
  void SetTextureImage(CObjectBase* pImage);
  CObjectBase* GetDXTexture() const { return m_pDXTexture; }
  void SetDXTexture(CObjectBase* pTexture);

  ME_MATERIAL m_mtMaterial;

 private:
  CObjectBase* m_pTextureImage;
  CObjectBase* m_pDXTexture;
};

// Owning array of materials.
class CMEMaterialArray : public CPtrArrayBuffer<CMEMaterial> {
 public:
  CMEMaterialArray() : CPtrArrayBuffer<CMEMaterial>(TRUE) {}
  ~CMEMaterialArray() override {}
  void Dump(CMEDumpContext& dc) const;
};

class CMEFaceArray : public CArrayBuffer<ME_FACE> {
 public:
  ~CMEFaceArray() override {}
  void Dump(CMEDumpContext& dc) const;
};

class CMETexUVArray : public CArrayBuffer<ME_TEXUV> {
 public:
  ~CMETexUVArray() override {}
  void Dump(CMEDumpContext& dc) const;
};

class CMEVertexArray : public CArrayBuffer<ME_VERTEX> {
 public:
  ~CMEVertexArray() override {}

  // The record whose ID is id: the one at index id when it matches, else the
  // first by a search from the start; NULL when none.
  ME_VERTEX* FindVertex(int id);
  // Every JIT[0] and JIT[1] equal to oldId becomes newId; weights stay.
  void ReplaceJointId(int newId, int oldId);
  void Dump(CMEDumpContext& dc) const;
};

class CMEVertexIdList : public CQZList<ME_VERTEXID> {
 public:
  ~CMEVertexIdList() override {}

  // The entries in list order.
  void GetArray(CArrayBuffer<ME_VERTEXID>& array) const;
  void RemoveMeshEntries(int meshId);
  void Dump(CMEDumpContext& dc) const;
};

// Vertex records of several meshes at once, told apart by MID.
class CMEVertexList : public CQZList<ME_VERTEX> {
 public:
  ~CMEVertexList() override {}

  // The records of one mesh in list order; an empty list leaves the array.
  void GetMeshVertices(CMEVertexArray& array, int meshId) const;
  void Dump(CMEDumpContext& dc) const;
};

class CMEMesh;

// Told of each mesh as it is destroyed, so that what another part keeps per
// mesh (the views' index lists) goes with the mesh instead of outliving its
// document. One listener; null for none.
using ME_MESH_DESTROYED_FUNC = void (*)(const CMEMesh* pMesh);
void SetMeshDestroyedListener(ME_MESH_DESTROYED_FUNC pfnListener);

class CMEMesh : public CObjectBase {
 public:
  CMEMesh();
  ~CMEMesh() override;

  CMEMesh(const CMEMesh&) = delete;
  CMEMesh& operator=(const CMEMesh&) = delete;

  // MeshId, and MID of every vertex.
  void SetMeshId(int id);
  int GetMeshId() const { return m_iMeshId; }
  // PW = POS, then normals and bounds.
  void ResetPose();
  // Face and vertex normals from PW.
  void CalcNormals();
  // Box over the rest positions; a mesh without vertices gets an empty box
  // at the origin.
  void CalcBoundingBox();
  // MVI of every vertex that shares its exact position with an earlier one.
  void LinkSamePositionVertices();
  void ReplaceJointId(int newId, int oldId);
  void Dump(CMEDumpContext& dc) const;

  CMEMaterialArray& GetMaterials() { return *m_pMaterials; }
  const CMEMaterialArray& GetMaterials() const { return *m_pMaterials; }

  CTextString m_txMeshName;
  int m_iVisible;
  int m_iMeshId;
  CMEFaceArray m_aFaces;
  CMEVertexArray m_aVertices;
  CMEMaterialArray* m_pMaterials;
  CMETexUVArray m_aTexUVs;
  CTextString m_txFileName;
  // The folder its materials' relative texture names are found from (that of
  // the file it was read from); empty: the document's.
  CTextString m_txTextureFolder;
  CVector3 m_vBoxMin;
  CVector3 m_vBoxMax;
};

class CMEMeshArray;

// The meshes of a container; destroying or erasing a node deletes its mesh.
class CMEMeshList : public CQZList<CMEMesh*> {
 public:
  CMEMeshList() {}
  ~CMEMeshList() override;

  void RemoveNodes(POSITION& pos, int n) override;

  CMEMesh* GetMesh(int meshId) const;
  // 1 when a mesh was found and deleted.
  int DeleteMesh(int meshId);
  // Takes the mesh out without deleting it; the caller owns it.
  CMEMesh* RemoveMesh(int meshId);
  // The smallest unused MeshId. The ids seen are kept between calls and
  // only the meshes appended since are read, so an import that asks for an
  // id before each mesh it appends stays linear; any other change of the
  // list (a removal, an insertion elsewhere) makes the next call read the
  // whole list. A mesh's id is set before it enters the list.
  int GetNewMeshId() const;
  // Appends (MeshId, vertex ID) of every selected vertex; visibleOnly 1 scans
  // only visible meshes. Returns the list's new count.
  int GetSelectedVertices(CMEVertexIdList& out, int visibleOnly) const;
  // The meshes stored at the index of their MeshId.
  void MakeIdTable(CMEMeshArray& table) const;
  void ReplaceJointId(int newId, int oldId);
  void Dump(CMEDumpContext& dc) const;

 private:
  mutable CMEUnusedIdSet m_newIds;      // ids of the meshes up to m_pIdsLast
  mutable const NODE* m_pIdsLast = nullptr;  // last node read into m_newIds
  mutable int m_iIdsCount = -1;          // nodes read into m_newIds; -1: none
};

// Non-owning table of meshes indexed by MeshId.
class CMEMeshArray : public CPtrArrayBuffer<CMEMesh> {
 public:
  CMEMeshArray() : CPtrArrayBuffer<CMEMesh>(FALSE) {}
  ~CMEMeshArray() override {}

  CMEMesh* GetMesh(int meshId) const;
};
