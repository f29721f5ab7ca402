#include "JointContainer.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DumpContext.h"
#include "DumpLine.h"
#include "IdSet.h"
#include "ListWalk.h"
#include "Mesh.h"

CMEJointContainer::CMEJointContainer()
    : m_pJoints(new CMEJointList),
      m_pPoseCache(new CMEJointAbsoluteList),
      m_pMotionData(new CMEMotionFrameDataList),
      m_pWeights(new CMEDLLWeightList),
      m_iMotionId(-1),
      m_iFrame(-1),
      m_iUpdate(1) {}

CMEJointContainer::~CMEJointContainer() {
  CleanUp();
  delete m_pMotionData;
  delete m_pJoints;
  delete m_pPoseCache;
  delete m_pWeights;
}

// ---------------------------------------------------------------------------
// Life

void CMEJointContainer::CleanUp() {
  m_pJoints->RemoveAll();
  m_pPoseCache->RemoveAll();
}

void CMEJointContainer::Init() {
  CleanUp();
  m_pJoints->InitRoot();
  m_pPoseCache->RemoveAll();
}

void CMEJointContainer::Copy(const CMEJointContainer& other) {
  if (&other == this) return;
  CleanUp();
  m_pJoints->Copy(*other.m_pJoints);
  ForEachElement(*other.m_pPoseCache, [&](const ME_JOINTABSOLUTE& r) { m_pPoseCache->AddTail(r); });
  m_pMotionData->RemoveAll();
  ForEachElement(*other.m_pMotionData, [&](const ME_MOTIONFRAMEDATA& d) { m_pMotionData->AddTail(d); });
  m_pWeights->Copy(*other.m_pWeights);
  m_iMotionId = other.m_iMotionId;
  m_iFrame = other.m_iFrame;
  m_iUpdate = other.m_iUpdate;
}

void CMEJointContainer::Dump(CMEDumpContext& dc) const {
  DumpText(dc, "CMEJointContainer:");
  CMEDumpLine()
      .Tag("MID:", m_iMotionId)
      .Tag("FVL:", m_iFrame)
      .Text(m_iUpdate == 1 ? "UPDATE:TRUE " : "UPDATE:FALSE ")
      .Write(dc);
  dc.Indent();
  m_pJoints->Dump(dc);
  m_pPoseCache->Dump(dc);
  m_pMotionData->Dump(dc);
  m_pWeights->Dump(dc);
  dc.Unindent();
}

// ---------------------------------------------------------------------------
// Validation of a skeleton from outside

int CMEJointContainer::ValidateJointTree(CMEMeshList* pMeshes) {
  std::unordered_set<int> ids;
  bool bSound = true;
  ForEachElement(*m_pJoints, [&](const CMEJoint* p) {
    if (p->ID < 0 || !ids.insert(p->ID).second) bSound = false;
  });
  if (!bSound || ids.count(0) == 0) return 0;
  RepairParents();
  RebuildChildLists();
  RepairMotionFrames();
  if (pMeshes != nullptr) ClearUnknownVertexJoints(*pMeshes);
  m_iUpdate = 1;
  return 1;
}

// Every joint but the root ends up with an existing parent, and following
// parents from any joint reaches the root.
void CMEJointContainer::RepairParents() {
  std::unordered_map<int, CMEJoint*> byId;
  ForEachElement(*m_pJoints, [&](CMEJoint* p) { byId.emplace(p->ID, p); });
  ForEachElement(*m_pJoints, [&](CMEJoint* p) {
    if (p->ID == 0 || byId.count(p->m_iParentId) == 0) p->m_iParentId = 0;
  });
  // 0 not met, 1 on the path being followed, 2 known to reach the root.
  std::unordered_map<int, int> state{{0, 2}};
  std::vector<CMEJoint*> path;
  ForEachElement(*m_pJoints, [&](CMEJoint* pStart) {
    path.clear();
    CMEJoint* p = pStart;
    while (state[p->ID] == 0) {
      state[p->ID] = 1;
      path.push_back(p);
      CMEJoint* pParent = byId[p->m_iParentId];
      if (state[pParent->ID] == 1) {
        p->m_iParentId = 0;  // closes a cycle: hang it under the root
        break;
      }
      p = pParent;
    }
    for (CMEJoint* q : path) state[q->ID] = 2;
  });
}

// Child lists follow the parent ids: children that agree keep their order,
// the others are dropped, and joints missing from their parent's list are
// appended in list order.
void CMEJointContainer::RebuildChildLists() {
  std::unordered_map<int, CMEJoint*> byId;
  ForEachElement(*m_pJoints, [&](CMEJoint* p) { byId.emplace(p->ID, p); });
  std::unordered_map<int, std::vector<int>> children;
  // A joint has one parent, so one set tells whether it is in its parent's
  // list yet; searching the lists would make a wide tree from a file quadratic.
  std::unordered_set<int> placed;
  ForEachElement(*m_pJoints, [&](CMEJoint* p) {
    std::vector<int>& kept = children[p->ID];
    ForEachElement(p->m_lstChildIds, [&](DWORD dwChild) {
      const int child = static_cast<int>(dwChild);
      auto it = byId.find(child);
      if (child == 0 || it == byId.end() || it->second->m_iParentId != p->ID) return;
      if (placed.insert(child).second) kept.push_back(child);
    });
  });
  ForEachElement(*m_pJoints, [&](CMEJoint* p) {
    if (p->ID == 0) return;
    if (placed.insert(p->ID).second) children[p->m_iParentId].push_back(p->ID);
  });
  ForEachElement(*m_pJoints, [&](CMEJoint* p) {
    p->RemoveAllChildren();
    for (int child : children[p->ID]) p->AddChild(child);
  });
}

// One motion frame per motion record in every joint, no more. Sets and a
// batch insertion keep a file of very many motions linear.
void CMEJointContainer::RepairMotionFrames() {
  std::vector<int> motionIds;
  CMEIdSet known;
  ForEachElement(*m_pMotionData, [&](const ME_MOTIONFRAMEDATA& d) {
    if (known.Insert(d.ID)) motionIds.push_back(d.ID);
  });
  ForEachElement(*m_pJoints, [&](CMEJoint* pJoint) {
    CMEMotionFrameList& frames = pJoint->GetMotionFrames();
    CMEIdSet seen;
    CMEMotionFrameList::POSITION pos = frames.GetHeadPosition();
    while (pos != nullptr) {
      const int id = CMEMotionFrameList::GetAt(pos)->m_iID;
      if (!known.Contains(id) || !seen.Insert(id)) {
        frames.RemoveNodes(pos, 1);
      } else {
        pos = NextPosition(frames, pos);
      }
    }
    std::vector<CMEMotionFrame*> missing;
    for (int id : motionIds) {
      if (seen.Contains(id)) continue;
      missing.push_back(CMEMotionFramePool::GetPool().Take());
      missing.back()->SetId(id);
    }
    frames.InsertMotionFrames(missing);
  });
}

namespace {

// Clears, in every vertex, the joint ids for which known(id) is false.
template <class Known>
void ClearVertexJointsNotIn(CMEMeshList& meshes, const Known& known) {
  ForEachElement(meshes, [&](CMEMesh* pMesh) {
    ME_VERTEX* v = pMesh->m_aVertices.GetData();
    const int n = pMesh->m_aVertices.GetSize();
    for (int i = 0; i < n; ++i) {
      if (!known(v[i].JIT[0])) v[i].JIT[0] = 0;
      if (!known(v[i].JIT[1])) {
        v[i].JIT[1] = 0;
        v[i].WEI[1] = 0.0f;
      }
    }
  });
}

// Ids up to this many times the joints (or this floor) get a flag each; a
// skeleton with farther ids falls back to a set rather than a table of
// flags as large as its largest id.
constexpr int64_t kDenseIdsPerJoint = 16;
constexpr int64_t kDenseIdFloor = 4096;

}  // namespace

// Every vertex's two joint ids are looked up, hundreds of thousands of
// lookups for a large document: a flag per id when the ids are dense (joint
// ids count up from the root), a flat set otherwise.
void CMEJointContainer::ClearUnknownVertexJoints(CMEMeshList& meshes) const {
  int minId = 0;
  int maxId = 0;
  int64_t count = 0;
  ForEachElement(*m_pJoints, [&](const CMEJoint* p) {
    minId = std::min(minId, p->ID);
    maxId = std::max(maxId, p->ID);
    ++count;
  });
  if (minId >= 0 && maxId < std::max(kDenseIdFloor, count * kDenseIdsPerJoint)) {
    std::vector<unsigned char> flags(static_cast<size_t>(maxId) + 1, 0);
    ForEachElement(*m_pJoints, [&](const CMEJoint* p) { flags[static_cast<size_t>(p->ID)] = 1; });
    ClearVertexJointsNotIn(meshes, [&](int id) {
      return static_cast<unsigned>(id) < flags.size() && flags[static_cast<unsigned>(id)] != 0;
    });
    return;
  }
  CMEIdSet ids;
  ForEachElement(*m_pJoints, [&](const CMEJoint* p) { ids.Insert(p->ID); });
  ClearVertexJointsNotIn(meshes, [&](int id) { return ids.Contains(id); });
}

// ---------------------------------------------------------------------------
// Joints

int CMEJointContainer::AddJoint(int parentId, int id) {
  const int newId = m_pJoints->NewJoint(parentId, id);
  // NewJoint appends, so the new joint is the last one.
  GiveEmptyMotionFrames(*CMEJointList::GetAt(m_pJoints->GetTailPosition()));
  return newId;
}

CMEJoint* CMEJointContainer::AppendJoint(CMEJoint& parent, int id) {
  CMEJoint* pJoint = CMEJointPool::GetPool().Take();
  m_pJoints->AddTail(pJoint);
  pJoint->Reset();
  pJoint->ID = id;
  pJoint->m_iParentId = parent.ID;
  parent.AddChild(id);
  GiveEmptyMotionFrames(*pJoint);
  m_iUpdate = 1;
  return pJoint;
}

void CMEJointContainer::GiveEmptyMotionFrames(CMEJoint& joint) {
  joint.GetMotionFrames().RemoveAll();
  std::vector<CMEMotionFrame*> frames;
  ForEachElement(*m_pMotionData, [&](const ME_MOTIONFRAMEDATA& d) {
    frames.push_back(CMEMotionFramePool::GetPool().Take());
    frames.back()->SetId(d.ID);
  });
  joint.GetMotionFrames().InsertMotionFrames(frames);
}

void CMEJointContainer::DeleteJoint(CArrayBuffer<int>& ids, int jointId, int bWithChildren) {
  CMEJoint* pJoint = m_pJoints->GetJoint(jointId);
  if (pJoint == nullptr || jointId == 0) {
    ids.RemoveAll();
    return;
  }
  if (bWithChildren == 1) {
    m_pJoints->GetSubtreeIds(ids, jointId);
    const int parentId = pJoint->m_iParentId;
    // One pass over the list, so that removing a large subtree (a joint file
    // loaded in place of thousands of joints) stays linear.
    std::unordered_set<int> removed;
    for (int i = 0; i < ids.GetSize(); ++i) removed.insert(ids[i]);
    CMEJointList::POSITION pos = m_pJoints->GetHeadPosition();
    while (pos != nullptr) {
      CMEJoint* p = CMEJointList::GetAt(pos);
      if (removed.count(p->ID) != 0) {
        m_pJoints->RemoveNodes(pos, 1);
        continue;
      }
      std::vector<int> kept;
      bool bChanged = false;
      ForEachElement(p->m_lstChildIds, [&](DWORD dwChild) {
        if (removed.count(static_cast<int>(dwChild)) != 0)
          bChanged = true;
        else
          kept.push_back(static_cast<int>(dwChild));
      });
      if (bChanged) {
        p->RemoveAllChildren();
        for (int child : kept) p->AddChild(child);
      }
      pos = NextPosition(*m_pJoints, pos);
    }
    if (CMEJoint* pParent = m_pJoints->GetJoint(parentId)) pParent->RemoveChild(jointId);
    return;
  }
  ids.SetSize(1);
  ids[0] = jointId;
  CMEJoint* pParent = m_pJoints->GetJoint(pJoint->m_iParentId);
  if (pParent == nullptr || pParent == pJoint) pParent = m_pJoints->GetJoint(0);
  pParent->RemoveChild(jointId);
  ForEachElement(pJoint->m_lstChildIds, [&](DWORD dwChild) {
    if (CMEJoint* pChild = m_pJoints->GetJoint(static_cast<int>(dwChild))) pChild->m_iParentId = pParent->ID;
    pParent->AddChild(static_cast<int>(dwChild));
  });
  // The list ends in ascending id order, as after rebuilding it from an
  // id-ordered snapshot.
  m_pJoints->SortById();
  CMEJointList::POSITION pos = FindPosition(*m_pJoints, [&](const CMEJoint* p) { return p->ID == jointId; });
  if (pos != nullptr) m_pJoints->RemoveNodes(pos, 1);
}

void CMEJointContainer::SortJoints() {
  m_pJoints->SortById();
  m_iUpdate = 1;
}

// ---------------------------------------------------------------------------
// Motions and key frames

int CMEJointContainer::AddMotion(int id) {
  const int newId = m_pMotionData->AddMotionData(id);
  m_pJoints->AddMotionFrameAll(newId);
  return newId;
}

void CMEJointContainer::DeleteMotion(int motionId) {
  m_pMotionData->DeleteMotionData(motionId);
  m_pJoints->RemoveMotionFrameAll(motionId);
}

int CMEJointContainer::DuplicateMotion(int sourceMotionId) {
  const int newId = AddMotion(-1);
  const ME_MOTIONFRAMEDATA* pSource = m_pMotionData->GetMotionData(sourceMotionId);
  ME_MOTIONFRAMEDATA* pNew = m_pMotionData->GetMotionData(newId);
  if (pSource != nullptr && pNew != nullptr) {
    *pNew = *pSource;
    pNew->ID = newId;
  }
  ForEachElement(*m_pJoints, [&](CMEJoint* pJoint) {
    CMEMotionFrameArray frames;
    pJoint->GetMotionFrames().GetMotionFrameArray(frames);
    CMEMotionFrame* pFrom = frames.GetMotionFrame(sourceMotionId);
    CMEMotionFrame* pTo = frames.GetMotionFrame(newId);
    if (pFrom != nullptr && pTo != nullptr) pTo->CopyFrom(*pFrom, 0);
    pJoint->GetMotionFrames().SetMotionFrameArray(frames);
  });
  return newId;
}

int CMEJointContainer::GetMotionLength(int motionId) const {
  int iLength = -1;
  ForEachElement(*m_pJoints, [&](const CMEJoint* p) {
    const CMEMotionFrame* pFrame = p->GetMotionFrames().GetMotionFrame(motionId);
    if (pFrame != nullptr) iLength = std::max(iLength, pFrame->GetKeyFrameList().GetMaxFrame());
  });
  return iLength;
}

void CMEJointContainer::GetExportMotions(CArrayBuffer<ME_MOTIONFRAMEDATA>& array) const {
  CArrayBuffer<ME_MOTIONFRAMEDATA> all;
  m_pMotionData->GetArray(all);
  int iCount = 0;
  for (int i = 0; i < all.GetSize(); ++i) iCount += all[i].EXPORT != 0;
  if (iCount == 0) return;
  array.SetSize(iCount);
  int j = 0;
  for (int i = 0; i < all.GetSize(); ++i) {
    if (all[i].EXPORT != 0) array.SetAt(j++, &all[i]);
  }
}

CMEMotionFrame* CMEJointContainer::GetMotionFrame(int jointId, int motionId) const {
  const CMEJoint* pJoint = m_pJoints->GetJoint(jointId);
  return pJoint != nullptr ? pJoint->GetMotionFrames().GetMotionFrame(motionId) : nullptr;
}

CMEKeyFrameList* CMEJointContainer::GetKeyFrameList(int jointId, int motionId) const {
  CMEMotionFrame* pFrame = GetMotionFrame(jointId, motionId);
  return pFrame != nullptr ? &pFrame->GetKeyFrameList() : nullptr;
}

ME_KEYFRAME* CMEJointContainer::GetKeyFrame(int jointId, int motionId, int keyId) const {
  CMEKeyFrameList* pKeys = GetKeyFrameList(jointId, motionId);
  return pKeys != nullptr ? pKeys->GetKeyFrame(keyId) : nullptr;
}

ME_KEYFRAME* CMEJointContainer::GetKeyFrameAtFrame(int jointId, int motionId, int frame) const {
  CMEKeyFrameList* pKeys = GetKeyFrameList(jointId, motionId);
  return pKeys != nullptr ? pKeys->GetKeyFrameAtFrame(frame) : nullptr;
}

ME_KEYFRAME* CMEJointContainer::GetNextKeyFrame(int jointId, int motionId, int frame) const {
  CMEKeyFrameList* pKeys = GetKeyFrameList(jointId, motionId);
  return pKeys != nullptr ? pKeys->GetNextKeyFrame(frame) : nullptr;
}

void CMEJointContainer::GetKeyFrameMarks(CArrayBuffer<int>& marks, int motionId, int n) const {
  marks.SetSize(n);
  const DWORD dwLimit = static_cast<DWORD>(marks.GetSize());
  for (auto pos = m_pJoints->GetHeadPosition(); pos != nullptr; pos = NextPosition(*m_pJoints, pos)) {
    CMEMotionFrameList& frames = CMEJointList::GetAt(pos)->GetMotionFrames();
    if (frames.GetSize() == 0) return;
    ForEachElement(frames, [&](CMEMotionFrame* pFrame) {
      if (pFrame->m_iID != motionId) return;
      ForEachElement(pFrame->GetKeyFrameList(), [&](const ME_KEYFRAME& key) {
        if (static_cast<DWORD>(key.FVAL) < dwLimit) marks[key.FVAL] = 1;
      });
    });
  }
}

// ---------------------------------------------------------------------------
// Pose and meshes

void CMEJointContainer::UpdatePose(int motionId, int frame) {
  if (m_iUpdate == 0 && frame == m_iFrame && motionId == m_iMotionId) return;
  m_iMotionId = motionId;
  m_iFrame = frame;
  m_iUpdate = 0;
  if (motionId >= 0 || frame >= 0 || m_pJoints->GetSize() > 0) {
    CMEJointAbsoluteArray pose;
    CalcPose(pose, motionId, frame);
    m_pPoseCache->SetArray(pose);
  } else {
    m_pPoseCache->RemoveAll();
  }
}

void CMEJointContainer::CalcPose(CMEJointAbsoluteArray& pose, int motionId, int frame) const {
  // Evaluation only reads the joints, so it works on the list's own joints
  // in id order rather than on pooled copies of them; the result is the same.
  pose.SetSize(m_pJoints->GetSize());
  CMEJointArray view(FALSE);
  m_pJoints->GetJointView(view);
  CMEDLLWeightArray plugins;
  m_pWeights->GetArray(plugins);
  view.EvalPose(pose, motionId, frame, plugins);
  pose.CalcHierarchy(view);
}

void CMEJointContainer::GetJointAbsoluteArray(CMEJointAbsoluteArray& pose) {
  UpdatePose(m_iMotionId, m_iFrame);
  m_pPoseCache->GetArray(pose);
}

void CMEJointContainer::DeformMesh(CMEMesh& mesh) const {
  if (m_iMotionId < 0 && m_iFrame < 0) {
    mesh.ResetPose();
    return;
  }
  CMEJointAbsoluteArray pose;
  m_pPoseCache->GetArray(pose);
  // Skinning reads only the pose records; the joints' view would be sorted
  // for every mesh and never looked at.
  const CMEJointArray noJoints(FALSE);
  pose.SkinMesh(mesh, noJoints);
}

CMEJoint* CMEJointContainer::GetMeshParentJoint(const CMEMesh& mesh) const {
  std::unordered_set<int> used;
  for (int i = 0; i < mesh.m_aVertices.GetSize(); ++i) {
    const ME_VERTEX& v = mesh.m_aVertices[i];
    for (int j = 0; j < 2; ++j) {
      if (v.WEI[j] > 0.0f) used.insert(v.JIT[j]);
    }
  }
  CMEJoint* pRoot = GetRootJoint();
  if (used.count(0) != 0) return pRoot;
  CMEJointArray view(FALSE);
  m_pJoints->GetJointView(view);
  for (int i = 0; i < view.GetSize(); ++i) {
    CMEJoint* pStart = view[i];
    if (used.count(pStart->ID) == 0) continue;
    // Walk towards the root; a used ancestor disqualifies the start. The walk
    // is bounded so that a damaged tree cannot loop.
    const CMEJoint* p = pStart;
    bool bReachedRoot = false;
    for (int steps = 0; p != nullptr && steps <= view.GetSize(); ++steps) {
      if (p->ID == 0) {
        bReachedRoot = true;
        break;
      }
      if (p != pStart && used.count(p->ID) != 0) break;
      p = view.GetJoint(p->m_iParentId);
    }
    if (bReachedRoot) return pStart;
  }
  return pRoot;
}

CMEJoint* CMEJointContainer::GetMeshListParentJoint(const CMEMeshList& meshes) const {
  if (meshes.GetSize() == 0) return GetRootJoint();
  return GetMeshParentJoint(*CMEMeshList::GetAt(meshes.GetHeadPosition()));
}

// ---------------------------------------------------------------------------
// Curve plug-ins of the key frames

template <class F>
void CMEJointContainer::ForEachKeyList(F f) {
  for (auto pos = m_pJoints->GetHeadPosition(); pos != nullptr; pos = NextPosition(*m_pJoints, pos)) {
    CMEMotionFrameList& frames = CMEJointList::GetAt(pos)->GetMotionFrames();
    if (frames.GetSize() == 0) return;
    ForEachElement(frames, [&](CMEMotionFrame* pFrame) { f(pFrame->GetKeyFrameList()); });
  }
}

std::vector<std::string> CMEJointContainer::ResolveWeightDllIds() {
  CMEDLLWeightArray plugins;
  m_pWeights->GetArray(plugins);
  std::vector<std::string> missing;
  ForEachKeyList([&](CMEKeyFrameList& keys) { keys.ResolveWeightDllIds(plugins, &missing); });
  return missing;
}

void CMEJointContainer::StoreWeightDllNames() {
  CMEDLLWeightArray plugins;
  m_pWeights->GetArray(plugins);
  ForEachKeyList([&](CMEKeyFrameList& keys) { keys.StoreWeightDllNames(plugins); });
}
