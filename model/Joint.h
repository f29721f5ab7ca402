// Joints: the skeleton's nodes with their rest placement, kind, influence
// ranges, rotation type, place in the tree and key frames per motion. Joint
// objects are recycled through one program-wide pool.
#pragma once

#include "ArrayBuffer.h"
#include "Math3D.h"
#include "Motion.h"
#include "PooledList.h"
#include "ObjectBase.h"
#include "ObjectPool.h"
#include "QZList.h"
#include "TextString.h"
#include "wintypes.h"

class CMEDumpContext;
class CMEDLLWeightArray;
class CMEJointAbsoluteArray;
class CMEMesh;

// Rotation types (RTP).
enum {
  ROTTYPE_BALL = 0,
  ROTTYPE_AXISX = 1,
  ROTTYPE_AXISY = 2,
  ROTTYPE_AXISZ = 3,
};

// Joint types (JTP).
enum {
  JTYPE_BONE = 0,
  JTYPE_SKIN = 1,
};

class CMEJoint : public CObjectBase {
 public:
  CMEJoint();
  ~CMEJoint() override;

  CMEJoint(const CMEJoint&) = delete;
  CMEJoint& operator=(const CMEJoint&) = delete;

  void Reset();
  // Always copies OPOS, ODIR, RGS, JTP, UID, BRG, SRG, the name and RTP; the
  // parent id, ID, child ids and motion frames only where their flag is 1.
  void CopyFrom(const CMEJoint& source, int bParent, int bId, int bChildren, int bMotions);
  void Copy(const CMEJoint& source) { CopyFrom(source, 1, 1, 1, 1); }

  void GetName(CTextString& rOut) const { rOut = JNM; }
  void SetName(const char* pszName) { JNM = pszName; }
  void SetRoot();
  void AddChild(int id);
  // Removes every occurrence; 1 when one was removed.
  int RemoveChild(int id);
  void RemoveAllChildren();
  int AddMotionFrame(int motionId);
  void RemoveMotionFrame(int motionId);
  void CopyMotionFramesTo(CMEMotionFrameList& list) const;
  void Dump(CMEDumpContext& dc) const;
  void DumpVerEffect(CMEDumpContext& dc) const;

  int GetId() const { return ID; }
  int GetParentId() const { return m_iParentId; }
  void SetParentId(int id) { m_iParentId = id; }
  CQZListDWORD& GetChildIds() { return m_lstChildIds; }
  const CQZListDWORD& GetChildIds() const { return m_lstChildIds; }
  CMEMotionFrameList& GetMotionFrames() { return *m_pMotionFrames; }
  const CMEMotionFrameList& GetMotionFrames() const { return *m_pMotionFrames; }

  CVector3 OPOS;        // origin position in model coordinates
  CQuaternion ODIR;     // rest orientation
  float BRG;            // bone range
  float SRG;            // skin range
  float RGS;            // kept, copied and dumped; nothing reads it
  int ID;               // 0 is the root
  int UID;              // user id
  BYTE RTP;             // rotation type, ROTTYPE_
  BYTE JTP;             // joint type, JTYPE_
  int m_iParentId;      // the root is its own parent
  CQZListDWORD m_lstChildIds;  // in the order they were attached
  CTextString JNM;      // name
  CMEMotionFrameList* m_pMotionFrames;  // one frame per motion, by motion id
  int m_iReserved;      // 1 after Reset; passed through the joint file only
};

class CMEJointPool : public CObjectPool<CMEJoint> {
 public:
  static CMEJointPool& GetPool();

 protected:
  void ResetObject(CMEJoint* pJoint) override { pJoint->Reset(); }
};

void ReserveJointPool(int n);

// Snapshot of joints in ascending id order. An owning snapshot (the normal
// kind) holds pooled full copies and gives them back to the pool; a view
// (constructed with FALSE) only points at joints that live elsewhere, for
// the passes that read the skeleton without keeping it.
class CMEJointArray : public CPtrArrayBuffer<CMEJoint> {
 public:
  explicit CMEJointArray(BOOL bOwning = TRUE);
  ~CMEJointArray() override;

  void DestroyAt(int index);
  void DeleteAt(int index) override { DestroyAt(index); }

  // Lookup by id, trying the element whose index is the id first.
  CMEJoint* GetJoint(int id) const;
  // Becomes pooled full copies of the other's elements.
  void Copy(const CMEJointArray& other);

  // Evaluates every joint at (motion, frame) into the pose array (one record
  // per element, same order).
  void EvalPose(CMEJointAbsoluteArray& pose, int motionId, int frame, const CMEDLLWeightArray& plugins) const;
  // Chooses the second joint and the weights of the mesh's bound vertices;
  // filterId -1 takes every vertex, another id only the vertices bound to it.
  void AutoBindWeights(CMEMesh& mesh, int filterId) const;
  // The same for the vertices at the given indices of the mesh only.
  void AutoBindVertices(CMEMesh& mesh, const int* pIndices, int count) const;
};

// The skeleton of a joint container; it owns its joints through the pool.
class CMEJointList : public CMEPooledPtrList<CMEJoint, CMEJointPool> {
 public:
  ~CMEJointList() override {}

  void RemoveAll();
  void InitRoot();
  // A pooled joint under the parent; id -1 chooses the smallest unused one.
  // Returns the new id.
  int NewJoint(int parentId, int id);
  void AddCopy(const CMEJoint& joint);
  void Copy(const CMEJointList& other);
  CMEJoint* GetJoint(int id) const;
  CMEJoint* GetJointByName(const char* pszName) const;
  int GetMaxId() const;
  void ChangeParent(int jointId, int newParentId);
  // The joint and its descendants, depth first in child order.
  void GetSubtreeIds(CArrayBuffer<int>& ids, int jointId) const;
  void AddMotionFrameAll(int motionId);
  void RemoveMotionFrameAll(int motionId);
  // Pooled full copies in ascending id order.
  void GetJointArray(CMEJointArray& array) const;
  // The joints themselves in ascending id order, in a view array.
  void GetJointView(CMEJointArray& view) const;
  void SetJointArray(const CMEJointArray& array);
  void SortById();
  void Dump(CMEDumpContext& dc) const;
};
