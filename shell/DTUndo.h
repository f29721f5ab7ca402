// The document's one undo step: a snapshot of what the last editing gesture
// is about to change, restored once by the undo command.
#pragma once

#include "JointContainer.h"
#include "LargeBlock.h"
#include "Mesh.h"
#include "QZList.h"
#include "wintypes.h"

#include <vector>

class CMEDumpContext;
class CVeskDoc;

// The vertex records of some meshes as a gesture found them. Taken whole,
// one block a mesh (a record costs its 84 bytes, not a list node each); once
// the gesture has made its change, KeepChanged drops every record it left as
// it was and keeps of a record whose binding or lock alone changed only its
// place, joints, weights and lock (24 bytes), so a large character's undo
// holds what the gesture changed. A gesture that knows beforehand which
// vertices it changes and which fields (the vertex list's lock tick and
// 割り当て) keeps only those fields of those vertices, mesh by mesh: a lock
// costs 8 bytes, a binding 20, and no whole copy is ever made.
class CDTVertexStore {
 public:
  // The fields of some vertices of the mesh follow (KeepLock, KeepBinding),
  // with room made for their number; a mesh is started once per snapshot.
  void StartMesh(const CMEMesh& mesh, int locks, int bindings);
  // The vertex at `index` of the last started mesh, before the change.
  void KeepLock(int index, const ME_VERTEX& vertex);
  void KeepBinding(int index, const ME_VERTEX& vertex);
  // Copies the records of every mesh (only the visible ones when visibleOnly
  // is 1) and appends each mesh's id to meshIds.
  void Store(CVeskDoc* doc, int visibleOnly, CQZListDWORD& meshIds);
  // Compares with the meshes as they are now and keeps what differs; the
  // posed position, its normal and the last window position are worked out
  // again after every edit and an undo, and count for nothing. A mesh that is
  // gone or whose vertex count changed is kept whole. Once per snapshot: a
  // later call keeps what the first kept.
  void KeepChanged(CVeskDoc* doc);
  // For each id of meshIds, the records back into its mesh when the mesh is
  // there with the vertex count it had (else reported and left alone).
  void Restore(CVeskDoc* doc, const CQZListDWORD& meshIds) const;
  void RemoveAll() { std::vector<MeshPart>().swap(m_parts); }
  // Records held: whole ones and patches.
  int GetSize() const;
  // Bytes the held records take (their blocks' sizes).
  size_t GetBytes() const;
  void Dump(CMEDumpContext& dc) const;

 private:
  // What a record whose binding or lock alone changed needs to go back.
  struct Patch {
    int index;
    int JIT[2];
    float WEI[2];
    int Lock;
  };
  static_assert(sizeof(Patch) == 24, "a patch is 24 bytes");
  struct LockPatch {
    int index;
    int Lock;
  };
  struct BindingPatch {
    int index;
    int JIT[2];
    float WEI[2];
  };
  static_assert(sizeof(LockPatch) == 8 && sizeof(BindingPatch) == 20, "a field patch holds its fields alone");
  // A whole character's copy is hundreds of megabytes: its pages come in
  // large units.
  using Records = std::vector<ME_VERTEX, CLargeBlockAllocator<ME_VERTEX>>;
  struct MeshPart {
    int meshId = 0;
    int vertexCount = 0;           // the mesh's count when it was stored
    bool kept = false;             // KeepChanged has dropped what did not change
    Records whole;                 // every record, or once kept those changed beyond binding and lock
    std::vector<int> wholeIndex;   // their places once kept
    std::vector<Patch> patches;    // records whose binding or lock alone changed
    std::vector<LockPatch> locks;  // fields kept before a known change
    std::vector<BindingPatch> bindings;
  };
  std::vector<MeshPart> m_parts;
};

// Snapshot kinds; 10 is not used.
enum {
  UTYPE_NONE = 0,
  UTYPE_KF = 1,
  UTYPE_KA = 2,
  UTYPE_JD = 3,
  UTYPE_JA = 4,
  UTYPE_JST = 5,
  UTYPE_MFD = 6,
  UTYPE_MO = 7,
  UTYPE_MA = 8,
  UTYPE_MEV = 9,
  UTYPE_MSA = 11,
  UTYPE_MSD = 12,
  UTYPE_DEL = 13,
};

class CDTUndo : public CObjectBase {
 public:
  CDTUndo();
  ~CDTUndo() override;

  CDTUndo(const CDTUndo&) = delete;
  CDTUndo& operator=(const CDTUndo&) = delete;

  void StockKeyFrame(int jointId, int motionId, int keyFrameId, CVeskDoc* doc);
  void StockKeyFrameAdd(int jointId, int motionId, int keyFrameId, CVeskDoc* doc);
  void StockJointData(int jointId, CVeskDoc* doc);
  void StockJointAdd(int jointId, CVeskDoc* doc);
  void StockJointStructes(CVeskDoc* doc);
  void StockMotionFrameData(int motionId, CVeskDoc* doc);
  void StockMotionFrame(int jointId, int motionId, CVeskDoc* doc);
  void StockMotionFrameAdd(int motionId, CVeskDoc* doc);
  void StockMeshVertex(int visibleOnly, CVeskDoc* doc);
  // A vertex snapshot (kind 9) of only what the gesture names before it
  // changes it: each mesh it changes (StockVertexFieldsOfMesh, with the
  // number of locks and bindings that follow), then each vertex's lock or
  // binding. Undone as StockMeshVertex's snapshot is.
  void StockMeshVertexFields(CVeskDoc* doc);
  void StockVertexFieldsOfMesh(const CMEMesh& mesh, int locks, int bindings);
  void StockVertexLock(int index, const ME_VERTEX& vertex) { m_MEV_LISTVertex.KeepLock(index, vertex); }
  void StockVertexBinding(int index, const ME_VERTEX& vertex) { m_MEV_LISTVertex.KeepBinding(index, vertex); }
  void StockMeshAddWork(const CQZListDWORD& meshIds, CVeskDoc* doc);
  void StockMeshDeleteWork(CMEMesh* mesh, CVeskDoc* doc);
  void StockDeleteWork(CVeskDoc* doc);
  // The gesture after the last vertex snapshot (kinds 9 and 13) is done: the
  // snapshot keeps only the records it changed. Nothing for other kinds, nor
  // a second time. The document calls it for every edit it counts.
  void KeepChangedVertices(CVeskDoc* doc);

  int IsUndo() const { return m_dwLastUpdateType != UTYPE_NONE ? 1 : 0; }
  DWORD GetLastUpdateType() const { return m_dwLastUpdateType; }
  // Restores the snapshot, discards it and reports the restoration to the
  // document's hub as an undone edit.
  int Undo(CVeskDoc* doc);
  // Nothing left to undo (after a save).
  void Discard();
  void CleanUp();
  void Dump(CMEDumpContext& dc);

 private:
  void KF_CleanUp() {}
  void KA_CleanUp() {}
  void JD_CleanUp();
  void JA_CleanUp() {}
  void JST_CleanUp();
  void MFD_CleanUp() {}
  void MO_CleanUp();
  void MA_CleanUp() {}
  void MEV_CleanUp();
  void MSA_CleanUp();
  void MSD_CleanUp();
  void DEL_CleanUp();

  void KF_Undo(CVeskDoc* doc);
  void KA_Undo(CVeskDoc* doc);
  void JD_Undo(CVeskDoc* doc);
  void JA_Undo(CVeskDoc* doc);
  void JST_Undo(CVeskDoc* doc);
  void MFD_Undo(CVeskDoc* doc);
  void MO_Undo(CVeskDoc* doc);
  void MA_Undo(CVeskDoc* doc);
  void MEV_Undo(CVeskDoc* doc);
  void MSA_Undo(CVeskDoc* doc);
  void MSD_Undo(CVeskDoc* doc);
  void DEL_Undo(CVeskDoc* doc);

 public:
  CMEJointContainer m_DEL_JointCont;
  CDTVertexStore m_DEL_LISTVertex;
  CQZListDWORD m_DEL_LISTMeshId;
  CMEMeshList m_MSD_LISTMesh;
  CQZListDWORD m_MSA_LISTMeshId;
  CDTVertexStore m_MEV_LISTVertex;
  CQZListDWORD m_MEV_LISTMeshId;
  int m_bMEV_Visible;
  int m_i_KF_JointId;
  int m_i_KF_MotionId;
  int m_i_KF_KeyFrameId;
  ME_KEYFRAME m_dtKF_KeyFrame;
  int m_i_KA_JointId;
  int m_i_KA_MotionId;
  int m_i_KA_KeyFrameId;
  CMEJoint m_JD_Joint;
  CMEJointContainer m_JST_JointCont;
  int m_i_JA_JointId;
  int m_i_MA_MotionId;
  int m_i_MO_JointId;
  CMEMotionFrame m_MO_MotionFrame;
  ME_MOTIONFRAMEDATA m_dtMFD_MotionFrameData;
  DWORD m_dwLastUpdateType;
};
