// The animation half of a document's model: the skeleton, the motion
// records, the curve plug-ins and a cache of the pose at the current motion
// and frame.
#pragma once

#include <string>
#include <vector>

#include "ArrayBuffer.h"
#include "Joint.h"
#include "KeyFrame.h"
#include "Motion.h"
#include "ObjectBase.h"
#include "Pose.h"
#include "WeightPlugin.h"

class CMEDumpContext;
class CMEMesh;
class CMEMeshList;

class CMEJointContainer : public CObjectBase {
 public:
  CMEJointContainer();
  ~CMEJointContainer() override;

  CMEJointContainer(const CMEJointContainer&) = delete;
  CMEJointContainer& operator=(const CMEJointContainer&) = delete;

  // --- life ---
  // Removes every joint and cached record; motions and plug-ins stay.
  void CleanUp();
  // The skeleton becomes the lone root.
  void Init();
  // Becomes a whole copy of the other (plug-ins loaded again by file name).
  void Copy(const CMEJointContainer& other);
  void Dump(CMEDumpContext& dc) const;

  // Checks a skeleton that came from outside (a file) before anything poses,
  // skins or weights with it. Refused (result 0, nothing changed): no root,
  // a negative joint id, a joint id used twice. Repaired (result 1): a root
  // that is not its own parent, a parent id that names no joint or closes a
  // cycle (the joint goes under the root), child lists that disagree with the
  // parent ids (rebuilt from them, keeping their order where they agree),
  // missing, surplus or repeated motion frames. With meshes given, vertex
  // joint ids that name no joint are cleared (JIT[0] to 0, so the vertex
  // keeps its rest position; JIT[1] and WEI[1] to 0). Marks the pose cache.
  int ValidateJointTree(CMEMeshList* pMeshes = nullptr);

  // --- joints ---
  // A new joint under the parent with one empty frame per motion; returns its id.
  int AddJoint(int parentId, int id);
  // The same under a parent the caller already holds, with an id the caller
  // knows to be free; returns the new joint. For loaders that add many
  // joints, where looking every parent and id up in the list would make
  // loading quadratic in the joints.
  CMEJoint* AppendJoint(CMEJoint& parent, int id);
  // Removes the joint, with its subtree (bWithChildren 1) or alone with its
  // children moved to its parent (0); ids receives the removed ids. The root
  // is never removed.
  void DeleteJoint(CArrayBuffer<int>& ids, int jointId, int bWithChildren);
  // Refused for the root and for a new parent inside the joint's subtree.
  void ChangeParent(int jointId, int newParentId) { m_pJoints->ChangeParent(jointId, newParentId); }
  CMEJoint* GetJoint(int id) const { return m_pJoints->GetJoint(id); }
  CMEJoint* GetJointByName(const char* pszName) const { return m_pJoints->GetJointByName(pszName); }
  CMEJoint* GetRootJoint() const { return m_pJoints->GetJoint(0); }
  // Full copies in ascending id order.
  void GetJointArray(CMEJointArray& array) const { m_pJoints->GetJointArray(array); }
  // The joints themselves in ascending id order (a non-owning view), for
  // passes that only read the skeleton.
  void GetJointView(CMEJointArray& view) const { m_pJoints->GetJointView(view); }
  void SortJoints();
  CMEJointList& GetJointList() { return *m_pJoints; }
  const CMEJointList& GetJointList() const { return *m_pJoints; }

  // --- motions and key frames ---
  int AddMotion(int id);
  void DeleteMotion(int motionId);
  int DuplicateMotion(int sourceMotionId);
  int GetMotionCount() const { return m_pMotionData->GetSize(); }
  ME_MOTIONFRAMEDATA* GetMotionData(int motionId) const { return m_pMotionData->GetMotionData(motionId); }
  // Largest key frame of the motion over all joints; -1 without keys.
  int GetMotionLength(int motionId) const;
  // Records to export, in ascending id order; the array stays as given when none.
  void GetExportMotions(CArrayBuffer<ME_MOTIONFRAMEDATA>& array) const;
  CMEMotionFrame* GetMotionFrame(int jointId, int motionId) const;
  CMEKeyFrameList* GetKeyFrameList(int jointId, int motionId) const;
  ME_KEYFRAME* GetKeyFrame(int jointId, int motionId, int keyId) const;
  ME_KEYFRAME* GetKeyFrameAtFrame(int jointId, int motionId, int frame) const;
  ME_KEYFRAME* GetNextKeyFrame(int jointId, int motionId, int frame) const;
  // marks[f] = 1 for every frame f below n where a joint has a key of the motion.
  void GetKeyFrameMarks(CArrayBuffer<int>& marks, int motionId, int n) const;
  CMEMotionFrameDataList& GetMotionDataList() { return *m_pMotionData; }
  const CMEMotionFrameDataList& GetMotionDataList() const { return *m_pMotionData; }

  // --- pose and meshes ---
  void SetUpdate() { m_iUpdate = 1; }
  // Recomputes the cached pose when the motion or frame changed or it was marked.
  void UpdatePose(int motionId, int frame);
  // A fresh pose, leaving the cache alone.
  void CalcPose(CMEJointAbsoluteArray& pose, int motionId, int frame) const;
  // The cached pose, brought up to date first.
  void GetJointAbsoluteArray(CMEJointAbsoluteArray& pose);
  // Rest pose without a motion and frame, else skinned with the cache.
  void DeformMesh(CMEMesh& mesh) const;
  // The joint whose frame holds an exported mesh: the used joint without a
  // used ancestor (the root when none or when the root itself is used).
  CMEJoint* GetMeshParentJoint(const CMEMesh& mesh) const;
  CMEJoint* GetMeshListParentJoint(const CMEMeshList& meshes) const;
  int GetMotionId() const { return m_iMotionId; }
  int GetFrame() const { return m_iFrame; }
  int GetUpdate() const { return m_iUpdate; }
  const CMEJointAbsoluteList& GetPoseCache() const { return *m_pPoseCache; }

  // --- curve plug-ins ---
  int AddWeightDll(const char* pszPath) { return m_pWeights->AddWeightDll(pszPath); }
  // GWID of every key from its FNM, after a document has been read; the
  // names of the plug-ins keys named but none of this run's is, each once.
  std::vector<std::string> ResolveWeightDllIds();
  // FNM of every key from its GWID, before a document is written.
  void StoreWeightDllNames();
  CMEDLLWeightList& GetWeightDllList() { return *m_pWeights; }
  const CMEDLLWeightList& GetWeightDllList() const { return *m_pWeights; }

 private:
  // Replaces the joint's motion frames by one empty frame per motion.
  void GiveEmptyMotionFrames(CMEJoint& joint);
  void RepairParents();
  void RebuildChildLists();
  void RepairMotionFrames();
  void ClearUnknownVertexJoints(CMEMeshList& meshes) const;
  template <class F>
  void ForEachKeyList(F f);

  CMEJointList* m_pJoints;
  CMEJointAbsoluteList* m_pPoseCache;
  CMEMotionFrameDataList* m_pMotionData;
  CMEDLLWeightList* m_pWeights;
  int m_iMotionId;  // MID
  int m_iFrame;     // FVL
  int m_iUpdate;    // UPDATE
};
