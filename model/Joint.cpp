/*
 * Keeps a skeleton as a list of joints that refer to each other by id, and edits, searches, copies
 * and dumps it. Each link is stored twice, as a parent id in the child and as an entry in the
 * parent's child list, so an edit has to change both sides. Joints are taken from one shared pool;
 * the list and owning arrays hold them, while a view array borrows the list's pointers in id order
 * for a single pass. InitRoot should run before joints are added, because joint 0 is where a joint
 * with an unknown parent is put.
 */
#include "Joint.h"

#include <unordered_set>
#include <vector>

#include "DumpContext.h"
#include "DumpLine.h"
#include "IdAllocation.h"
#include "ListWalk.h"
#include "SortedIndex.h"

namespace {
const char kRootName[] = "Root";
const char kNewJointPrefix[] = "NewJoint_";

// Index of a snapshot element compared as unsigned, as the lookup does.
inline DWORD Unsigned(int i) { return static_cast<DWORD>(i); }
}  // namespace

// ---------------------------------------------------------------------------
// CMEJoint

CMEJoint::CMEJoint() : m_pMotionFrames(new CMEMotionFrameList) { Reset(); }

CMEJoint::~CMEJoint() {
  // Reset empties the motion frame list through m_pMotionFrames, so it has to run before the
  // delete.
  Reset();
  delete m_pMotionFrames;
}

void CMEJoint::Reset() {
  CVector3::Set(OPOS, 0.0f, 0.0f, 0.0f);
  CQuaternion::Identity(ODIR);
  BRG = 0.0f;
  SRG = 0.0f;
  RGS = 0.0f;
  ID = 0;
  UID = 0;
  m_iParentId = 0;
  RTP = ROTTYPE_BALL;
  JTP = JTYPE_BONE;
  m_lstChildIds.RemoveAll();
  // Only the contents go; the list object lives as long as the joint, so a recycled joint keeps
  // using it.
  m_pMotionFrames->RemoveAll();
  m_iReserved = 1;
  JNM.Empty();
}

void CMEJoint::CopyFrom(const CMEJoint& source, int bParent, int bId, int bChildren, int bMotions) {
  // Copying onto itself would clear the child ids below before they were read.
  if (&source == this) return;
  OPOS = source.OPOS;
  ODIR = source.ODIR;
  RGS = source.RGS;
  JTP = source.JTP;
  UID = source.UID;
  BRG = source.BRG;
  SRG = source.SRG;
  JNM = source.JNM;
  RTP = source.RTP;
  if (bParent == 1) m_iParentId = source.m_iParentId;
  if (bId == 1) ID = source.ID;
  if (bChildren == 1) {
    m_lstChildIds.RemoveAll();
    ForEachElement(const_cast<CQZListDWORD&>(source.m_lstChildIds), [&](DWORD id) { m_lstChildIds.AddTail(id); });
  }
  if (bMotions == 1) m_pMotionFrames->Copy(*source.m_pMotionFrames);
}

void CMEJoint::SetRoot() {
  ID = 0;
  JNM = kRootName;
}

void CMEJoint::AddChild(int id) { m_lstChildIds.AddTail(static_cast<DWORD>(id)); }

int CMEJoint::RemoveChild(int id) {
  int bRemoved = 0;
  // Searches again from the head after each removal, so no position is used once its node is gone.
  // Removing 4 from 4, 7, 4 takes two removals, and the third search finds nothing and returns 1.
  for (;;) {
    CQZListDWORD::POSITION pos =
        FindPosition(m_lstChildIds, [&](DWORD child) { return child == static_cast<DWORD>(id); });
    if (pos == nullptr) return bRemoved;
    m_lstChildIds.RemoveNodes(pos, 1);
    bRemoved = 1;
  }
}

void CMEJoint::RemoveAllChildren() { m_lstChildIds.RemoveAll(); }

int CMEJoint::AddMotionFrame(int motionId) { return m_pMotionFrames->AddMotionFrame(motionId); }

void CMEJoint::RemoveMotionFrame(int motionId) { m_pMotionFrames->RemoveMotionFrame(motionId); }

void CMEJoint::CopyMotionFramesTo(CMEMotionFrameList& list) const { list.Copy(*m_pMotionFrames); }

void CMEJoint::Dump(CMEDumpContext& dc) const {
  DumpText(dc, "CMEJoint");
  dc.Indent();
  const float fDir[4] = {ODIR.x, ODIR.y, ODIR.z, ODIR.w};
  const float fPos[3] = {OPOS.x, OPOS.y, OPOS.z};
  CMEDumpLine()
      .Tag("ID:", ID)
      .TagText("JNM:", JNM.GetPtr())
      .Tag("UID:", UID)
      .Tag("RTP:", RTP)
      .Tag("JTP:", JTP)
      .Tag("OPOS:", fPos, 3)
      .Tag("ODIR:", fDir, 4)
      .TagFloat("RGS:", RGS)
      .Write(dc);
  DumpVerEffect(dc);
  m_pMotionFrames->Dump(dc);
  dc.Unindent();
}

void CMEJoint::DumpVerEffect(CMEDumpContext& dc) const {
  CMEDumpLine("VerEffect: ").TagFloat("BRG:", BRG).TagFloat("SRG:", SRG).WriteLine(dc);
}

// ---------------------------------------------------------------------------
// Pool

CMEJointPool& CMEJointPool::GetPool() {
  // Built on first use. The CMEJointArray constructor calls GetPool and ignores the result, so the
  // pool is complete before the array is. Statics are destroyed in reverse order, so a static
  // array can still release its joints at exit.
  static CMEJointPool pool;
  return pool;
}

void ReserveJointPool(int n) { CMEJointPool::GetPool().Reserve(n); }

// ---------------------------------------------------------------------------
// CMEJointArray

CMEJointArray::CMEJointArray(BOOL bOwning) : CPtrArrayBuffer<CMEJoint>(bOwning) { CMEJointPool::GetPool(); }

// Has to happen in this destructor: once the base destructor runs, a virtual DeleteAt call no
// longer reaches the override that gives joints back to the pool.
CMEJointArray::~CMEJointArray() { ReleaseAll(); }

void CMEJointArray::DestroyAt(int index) {
  CMEJoint*& pJoint = m_pData[index];
  if (pJoint == nullptr) return;
  // A view skips this and merely forgets the pointer, since the joint belongs to someone else.
  if (m_bOwning) CMEJointPool::GetPool().Release(pJoint);
  pJoint = nullptr;
}

CMEJoint* CMEJointArray::GetJoint(int id) const {
  const DWORD dwId = Unsigned(id);
  const DWORD dwCount = Unsigned(m_iCount);
  auto matches = [&](DWORD i) { return m_pData[i] != nullptr && Unsigned(m_pData[i]->ID) == dwId; };
  auto searchDown = [&](DWORD from) -> CMEJoint* {
    // Visits from down to 0; testing before the decrement ends the loop without the unsigned index
    // wrapping.
    for (DWORD i = from + 1; i-- > 0;) {
      if (matches(i)) return m_pData[i];
    }
    return nullptr;
  };
  auto searchUp = [&](DWORD from) -> CMEJoint* {
    for (DWORD i = from; i < dwCount; ++i) {
      if (matches(i)) return m_pData[i];
    }
    return nullptr;
  };
  if (m_iCount == 0) return nullptr;
  // Also takes negative ids, which become huge when unsigned. With ids 0, 1, 2, 5, 9, looking up 5
  // starts at index 4 and finds it at index 3.
  if (dwId >= dwCount) return searchDown(dwCount - 1);
  if (matches(dwId)) return m_pData[dwId];
  // With distinct ascending ids from 0, the element at index i has an id of at least i, so a joint
  // can't sit above the index equal to its id. In 0, 2, 3, 5, looking up 2 meets 3 at index 2 and
  // finds 2 one step down. The other direction is tried afterwards for arrays that aren't in that
  // order.
  const bool bBelow = m_pData[dwId] != nullptr && dwId < Unsigned(m_pData[dwId]->ID);
  CMEJoint* pFound = bBelow ? searchDown(dwId) : searchUp(dwId);
  if (pFound == nullptr) pFound = bBelow ? searchUp(dwId) : searchDown(dwId);
  return pFound;
}

void CMEJointArray::Copy(const CMEJointArray& other) {
  if (&other == this) return;
  // Empties the array under its old owning flag. Setting the flag first would make a former view
  // release joints it never owned.
  RemoveAll();
  m_bOwning = TRUE;
  SetSize(other.m_iCount);
  CMEJointPool& pool = CMEJointPool::GetPool();
  for (int i = 0; i < other.m_iCount; ++i) {
    if (other.m_pData[i] == nullptr) continue;
    CMEJoint* pCopy = pool.Take();
    pCopy->Copy(*other.m_pData[i]);
    m_pData[i] = pCopy;
  }
}

// ---------------------------------------------------------------------------
// CMEJointList

void CMEJointList::RemoveAll() { CQZList<CMEJoint*>::RemoveAll(); }

void CMEJointList::InitRoot() {
  RemoveAll();
  CMEJoint* pRoot = CMEJointPool::GetPool().Take();
  AddTail(pRoot);
  // Reset leaves the parent id at 0 and SetRoot sets the id to 0, which makes the root its own
  // parent, though it is in no child list.
  pRoot->Reset();
  pRoot->SetRoot();
}

int CMEJointList::NewJoint(int parentId, int id) {
  // Any other id is taken as given, so the caller has to pass one that is not in use.
  if (id == -1) id = SmallestUnusedListId(*this, [](const CMEJoint* p) { return p->ID; });
  // Looked up before the new joint is appended: NewJoint(7, 7) with no joint 7 yet finds no parent
  // and goes under the root, not under itself.
  CMEJoint* pParent = GetJoint(parentId);
  CMEJoint* pJoint = CMEJointPool::GetPool().Take();
  AddTail(pJoint);
  pJoint->Reset();
  pJoint->ID = id;
  CTextString txNumber;
  txNumber.FormatInt(id, 10, TSFMT_NOPAD);
  pJoint->JNM = CTextString(kNewJointPrefix) + txNumber;
  // A parent that does not exist would leave the joint outside the tree; it
  // goes under the root instead.
  if (pParent == nullptr) {
    parentId = 0;
    pParent = GetJoint(0);
  }
  if (pParent != nullptr) pParent->AddChild(id);
  pJoint->m_iParentId = parentId;
  return id;
}

// Copies id, parent id and child ids unchanged and touches no other joint. Because links are ids
// rather than pointers, copying a whole list this way keeps its tree intact.
void CMEJointList::AddCopy(const CMEJoint& joint) {
  CMEJoint* pCopy = CMEJointPool::GetPool().Take();
  pCopy->Copy(joint);
  AddTail(pCopy);
}

void CMEJointList::Copy(const CMEJointList& other) {
  if (&other == this) return;
  RemoveAll();
  ForEachElement(const_cast<CMEJointList&>(other), [&](const CMEJoint* p) { AddCopy(*p); });
}

CMEJoint* CMEJointList::GetJoint(int id) const {
  POSITION pos = FindPosition(*this, [&](const CMEJoint* p) { return p->ID == id; });
  return pos != nullptr ? GetAt(pos) : nullptr;
}

CMEJoint* CMEJointList::GetJointByName(const char* pszName) const {
  POSITION pos = FindPosition(*this, [&](const CMEJoint* p) { return p->JNM == pszName; });
  return pos != nullptr ? GetAt(pos) : nullptr;
}

// Gives 0 both for an empty list and for one holding just the root.
int CMEJointList::GetMaxId() const {
  int iMax = 0;
  ForEachElement(const_cast<CMEJointList&>(*this), [&](const CMEJoint* p) { iMax = std::max(iMax, p->ID); });
  return iMax;
}

void CMEJointList::ChangeParent(int jointId, int newParentId) {
  CMEJoint* pJoint = GetJoint(jointId);
  CMEJoint* pNewParent = GetJoint(newParentId);
  if (pJoint == nullptr || pNewParent == nullptr || jointId == 0) return;
  // A parent inside the joint's own subtree would close a cycle.
  CArrayBuffer<int> subtree;
  GetSubtreeIds(subtree, jointId);
  // The subtree includes the joint itself, so this also refuses making a joint its own parent.
  for (int i = 0; i < subtree.GetSize(); ++i) {
    if (subtree[i] == newParentId) return;
  }
  CMEJoint* pOldParent = GetJoint(pJoint->m_iParentId);
  pJoint->m_iParentId = newParentId;
  // Must come before AddChild. If old and new parent are the same, removing afterwards would strip
  // the fresh entry too; in this order the joint just moves to the end of its siblings.
  if (pOldParent != nullptr) pOldParent->RemoveChild(jointId);
  pNewParent->AddChild(jointId);
}

// An unknown jointId gives an empty array.
void CMEJointList::GetSubtreeIds(CArrayBuffer<int>& ids, int jointId) const {
  CMEJointArray view(FALSE);
  GetJointView(view);
  std::vector<int> order;
  std::vector<int> pending{jointId};
  std::unordered_set<const CMEJoint*> visited;
  while (!pending.empty()) {
    const int id = pending.back();
    pending.pop_back();
    const CMEJoint* pJoint = view.GetJoint(id);
    if (pJoint == nullptr) continue;
    // A damaged tree may name a joint twice or loop back; each joint counts once.
    if (!visited.insert(pJoint).second) continue;
    order.push_back(id);
    std::vector<int> children;
    ForEachElement(const_cast<CQZListDWORD&>(pJoint->m_lstChildIds),
                   [&](DWORD child) { children.push_back(static_cast<int>(child)); });
    // Pushed in reverse so that the first child is popped first. If 1 has children 2 and 3, and 2
    // has child 4, the result is 1, 2, 4, 3.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  ids.SetSize(static_cast<int>(order.size()));
  for (size_t i = 0; i < order.size(); ++i) ids[static_cast<int>(i)] = order[i];
}

void CMEJointList::AddMotionFrameAll(int motionId) {
  ForEachElement(*this, [&](CMEJoint* p) { p->AddMotionFrame(motionId); });
}

void CMEJointList::RemoveMotionFrameAll(int motionId) {
  ForEachElement(*this, [&](CMEJoint* p) { p->RemoveMotionFrame(motionId); });
}

void CMEJointList::GetJointView(CMEJointArray& view) const {
  std::vector<CMEJoint* const*> sorted = SortedById(*this, [](const CMEJoint* p) { return p->ID; });
  // Done before the owning flag is cleared, so that an array which owned its joints can still
  // return them to the pool. The new pointers hold only while the list keeps those joints.
  view.RemoveAll();
  view.m_bOwning = FALSE;
  view.SetSize(static_cast<int>(sorted.size()));
  for (size_t i = 0; i < sorted.size(); ++i) view.SetAt(static_cast<int>(i), *sorted[i]);
}

void CMEJointList::GetJointArray(CMEJointArray& array) const {
  CMEJointArray view(FALSE);
  GetJointView(view);
  array.Copy(view);
}

void CMEJointList::SetJointArray(const CMEJointArray& array) {
  // The list is emptied before the array is read, so the array must hold its own copies and not be
  // a view of this list.
  RemoveAll();
  for (int i = 0; i < array.GetSize(); ++i) {
    if (array[i] != nullptr) AddCopy(*array[i]);
  }
}

void CMEJointList::SortById() {
  // Putting the same joints back in id order gives what copying them into a
  // snapshot and back would give, without copying every key of every motion
  // twice (this runs on every joint update, drags included).
  std::vector<CMEJoint* const*> sorted = SortedById(*this, [](const CMEJoint* p) { return p->ID; });
  // The sorted entries point at the list's own slots, so the joints are gathered before any slot
  // is overwritten. For ids 3, 0, 1, writing directly would put 0 in the first slot, and the last
  // write would read that slot back, losing joint 3.
  std::vector<CMEJoint*> joints;
  joints.reserve(sorted.size());
  for (CMEJoint* const* pp : sorted) joints.push_back(*pp);
  size_t i = 0;
  ForEachElement(*this, [&](CMEJoint*& p) { p = joints[i++]; });
}

void CMEJointList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEJointList", m_iCount);
  if (m_iCount == 0) return;
  dc.Indent();
  ForEachElement(const_cast<CMEJointList&>(*this), [&](const CMEJoint* p) { p->Dump(dc); });
  dc.Unindent();
}
