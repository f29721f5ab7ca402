#include "MeshContainer.h"

#include "DumpContext.h"
#include "DumpLine.h"
#include "JointContainer.h"
#include "ListWalk.h"

CMEMeshContainer::CMEMeshContainer()
    : m_pMeshList(new CMEMeshList), m_pIndexedVertexList(new CMEIndexedVertexList) {}

CMEMeshContainer::~CMEMeshContainer() {
  RemoveAll();
  delete m_pIndexedVertexList;
  delete m_pMeshList;
}

void CMEMeshContainer::AddMesh(CMEMesh* pMesh) {
  if (pMesh == nullptr) return;
  pMesh->LinkSamePositionVertices();
  // A mesh apart from the others (the parts of an imported character) is
  // indexed by appending its entries, with what its plan learns from the
  // mesh alone in a grid of the mesh's size; searching the whole index's
  // grid instead would wait for memory at every position, more the larger
  // the character.
  if (!m_pIndexedVertexList->LiesApart(*pMesh)) {
    AddLinkedMesh(pMesh);
    return;
  }
  CMEMeshIndexPlan plan;
  plan.Prepare(*pMesh);
  AddLinkedMesh(pMesh, &plan);
}

void CMEMeshContainer::AddLinkedMesh(CMEMesh* pMesh, const CMEMeshIndexPlan* pPlan) {
  if (pMesh == nullptr) return;
  m_pMeshList->AddTail(pMesh);
  m_pIndexedVertexList->IndexMeshVertices(*pMesh, pPlan);
}

int CMEMeshContainer::DeleteMesh(int meshId) {
  m_pIndexedVertexList->RemoveMeshEntries(meshId);
  return m_pMeshList->DeleteMesh(meshId);
}

CMEMesh* CMEMeshContainer::RemoveMesh(int meshId) {
  CMEMesh* pMesh = m_pMeshList->RemoveMesh(meshId);
  if (pMesh != nullptr) m_pIndexedVertexList->RemoveMeshEntries(meshId);
  return pMesh;
}

void CMEMeshContainer::RemoveAll() {
  m_pMeshList->RemoveAll();
  m_pIndexedVertexList->RemoveAll();
}

int CMEMeshContainer::GetVisibleMeshCount() const {
  int iCount = 0;
  ForEachElement(*m_pMeshList, [&](const CMEMesh* p) { iCount += p->m_iVisible != 0; });
  return iCount;
}

void CMEMeshContainer::AutoBindAll(const CMEJointContainer& joints) {
  // The pass reads the skeleton only: a view of the joints serves where a
  // snapshot of full copies would copy every key of every motion for nothing.
  CMEJointArray view(FALSE);
  joints.GetJointView(view);
  ForEachElement(*m_pMeshList, [&](CMEMesh* p) { view.AutoBindWeights(*p, -1); });
}

void CMEMeshContainer::Dump(CMEDumpContext& dc) const {
  DumpText(dc, "CMEMeshContainer");
  dc.Indent();
  m_pMeshList->Dump(dc);
  m_pIndexedVertexList->Dump(dc);
  dc.Unindent();
}
