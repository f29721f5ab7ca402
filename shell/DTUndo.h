// The document's one undo step: a snapshot of what the last editing gesture
// is about to change, restored once by the undo command.
#pragma once

#include "JointContainer.h"
#include "Mesh.h"
#include "QZList.h"
#include "wintypes.h"

class CMEDumpContext;
class CVeskDoc;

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
  void StockMeshAddWork(const CQZListDWORD& meshIds, CVeskDoc* doc);
  void StockMeshDeleteWork(CMEMesh* mesh, CVeskDoc* doc);
  void StockDeleteWork(CVeskDoc* doc);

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

  // Copies the vertex records of the meshes (all, or only the visible ones)
  // into the lists.
  static void StoreVertices(CVeskDoc* doc, int visibleOnly, CMEVertexList& vertices, CQZListDWORD& meshIds);
  // Copies the stored records back over each listed mesh whose vertex count
  // still matches.
  static void RestoreVertices(CVeskDoc* doc, const CMEVertexList& vertices, const CQZListDWORD& meshIds);

 public:
  CMEJointContainer m_DEL_JointCont;
  CMEVertexList m_DEL_LISTVertex;
  CQZListDWORD m_DEL_LISTMeshId;
  CMEMeshList m_MSD_LISTMesh;
  CQZListDWORD m_MSA_LISTMeshId;
  CMEVertexList m_MEV_LISTVertex;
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
