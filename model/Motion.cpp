/*
 * Stores motion records and the key-frame sets that match them by motion id, and moves both
 * between lists, id-ordered arrays and text dumps. Frames come from one program-wide pool and go
 * back to it on release, so lists and arrays hand each other pooled copies and not shared
 * pointers. Adding a frame places it by ascending id, while copying a list or loading it from an
 * array keeps the order of the source. Lookups by id walk the container and give null when nothing
 * matches.
 */
#include "Motion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DumpContext.h"
#include "DumpLine.h"
#include "IdAllocation.h"
#include "ListWalk.h"
#include "SortedIndex.h"

namespace {
const char kNewMotionName[] = "新規";
}  // namespace

void DumpMotionFrameData(CMEDumpContext& dc, const ME_MOTIONFRAMEDATA& data) {
  // One byte longer than the field, so that a name filling all 128 bytes still ends in a NUL when
  // it is printed.
  char szName[kMotionNameSize + 1];
  std::memcpy(szName, data.NAME, kMotionNameSize);
  szName[kMotionNameSize] = '\0';
  CMEDumpLine("ME_MOTIONFRAMEDATA: ")
      .Tag("ID:", data.ID)
      .Text(data.EXPORT == 1 ? "EXPORT" : "")
      .Text(" ")
      .TagText("NAME:", szName)
      .WriteLine(dc);
}

// ---------------------------------------------------------------------------
// CMEMotionFrameDataList

int CMEMotionFrameDataList::AddMotionData(int id) {
  // Any negative id asks for a free one, whereas CMEMotionFrameList::AddMotionFrame does so for -1
  // alone. An id of 0 or more is taken as it is, without a search for a record that already has
  // it.
  if (id < 0) id = SmallestUnusedListId(*this, [](const ME_MOTIONFRAMEDATA& d) { return d.ID; });
  ME_MOTIONFRAMEDATA data;
  // Clears the whole struct, including the 3 padding bytes after EXPORT (128 + 4 + 1 of 136 are
  // used), and leaves NULs behind the name.
  std::memset(&data, 0, sizeof(data));
  data.ID = id;
  data.EXPORT = 1;
  std::memcpy(data.NAME, kNewMotionName, sizeof(kNewMotionName));
  AddTail(data);
  return id;
}

void CMEMotionFrameDataList::DeleteMotionData(int id) {
  // An unknown id leaves the list as it was.
  POSITION pos = FindPosition(*this, [&](const ME_MOTIONFRAMEDATA& d) { return d.ID == id; });
  if (pos != nullptr) RemoveNodes(pos, 1);
}

ME_MOTIONFRAMEDATA* CMEMotionFrameDataList::GetMotionData(int id) {
  POSITION pos = FindPosition(*this, [&](const ME_MOTIONFRAMEDATA& d) { return d.ID == id; });
  // Points into the list itself: writes through it change the stored record, and it must not be
  // used once that record is deleted.
  return pos != nullptr ? &GetAt(pos) : nullptr;
}

void CMEMotionFrameDataList::GetArray(CArrayBuffer<ME_MOTIONFRAMEDATA>& array) const {
  // Sorts pointers to the records, so the list keeps its own order and only the array is in id
  // order.
  std::vector<const ME_MOTIONFRAMEDATA*> sorted = SortedById(*this, [](const ME_MOTIONFRAMEDATA& d) { return d.ID; });
  array.SetSize(static_cast<int>(sorted.size()));
  for (size_t i = 0; i < sorted.size(); ++i) array.SetAt(static_cast<int>(i), sorted[i]);
}

void CMEMotionFrameDataList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEMotionFrameDataList", m_iCount);
  if (m_iCount == 0) return;
  dc.Indent();
  // The cast only satisfies ForEachElement's parameter; the callback takes each record as const.
  ForEachElement(const_cast<CMEMotionFrameDataList&>(*this),
                 [&](const ME_MOTIONFRAMEDATA& d) { DumpMotionFrameData(dc, d); });
  dc.Unindent();
}

// ---------------------------------------------------------------------------
// CMEMotionFrame

void CMEMotionFrame::Reset() {
  m_lstKeyFrames.RemoveAll();
  // A frame comes back from the pool for a new motion or joint; a Repeat flag
  // left from its last use would make that motion repeat unasked.
  m_lstKeyFrames.SetRepeat(0);
  m_iID = 0;
}

void CMEMotionFrame::Copy(const CMEMotionFrame& source) {
  // Without this test, Reset would empty the source before its keys are read.
  if (&source == this) return;
  Reset();
  m_lstKeyFrames.Copy(source.m_lstKeyFrames);
  m_iID = source.m_iID;
}

void CMEMotionFrame::CopyFrom(const CMEMotionFrame& source, int bCopyId) {
  // There is no Reset in this method, since that would zero the id, which has to survive unless
  // bCopyId is exactly 1.
  if (&source == this) return;
  m_lstKeyFrames.Copy(source.m_lstKeyFrames);
  if (bCopyId == 1) m_iID = source.m_iID;
}

void CMEMotionFrame::Dump(CMEDumpContext& dc) const {
  DumpText(dc, "CMEMotionFrame");
  dc.Indent();
  CMEDumpLine().Tag("ID:", m_iID).WriteLine(dc);
  m_lstKeyFrames.Dump(dc);
  dc.Unindent();
}

// ---------------------------------------------------------------------------
// Pool

CMEMotionFramePool& CMEMotionFramePool::GetPool() {
  // Built on the first call, so the pool is ready even for objects constructed during static
  // initialization.
  static CMEMotionFramePool pool;
  return pool;
}

void ReserveMotionFramePool(int n) { CMEMotionFramePool::GetPool().Reserve(n); }

// ---------------------------------------------------------------------------
// CMEMotionFrameArray

CMEMotionFrameArray::CMEMotionFrameArray() : CPtrArrayBuffer<CMEMotionFrame>(TRUE) {
  // Touching the pool here makes it finish construction before this array does. A static array is
  // therefore destroyed first, and its destructor still has a pool to give frames back to.
  CMEMotionFramePool::GetPool();
}

// Releasing has to happen in this class's destructor: a virtual DeleteAt call made from here still
// reaches DestroyAt, but from the base destructor it no longer would.
CMEMotionFrameArray::~CMEMotionFrameArray() { ReleaseAll(); }

void CMEMotionFrameArray::DestroyAt(int index) {
  // A reference to the slot, so that setting it to null below clears the array's own entry and a
  // second call for the same index does nothing. The index is not checked, and the array does not
  // shrink.
  CMEMotionFrame*& pFrame = m_pData[index];
  if (pFrame == nullptr) return;
  CMEMotionFramePool::GetPool().Release(pFrame);
  pFrame = nullptr;
}

CMEMotionFrame* CMEMotionFrameArray::GetMotionFrame(int motionId) const {
  for (int i = 0; i < m_iCount; ++i) {
    // Slots emptied by DestroyAt are null and are passed over.
    if (m_pData[i] != nullptr && m_pData[i]->m_iID == motionId) return m_pData[i];
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// CMEMotionFrameList

int CMEMotionFrameList::AddMotionFrame(int motionId) {
  CMEMotionFrame* pFrame = CMEMotionFramePool::GetPool().Take();
  if (motionId == -1) motionId = SmallestUnusedListId(*this, [](const CMEMotionFrame* p) { return p->m_iID; });
  pFrame->m_iID = motionId;
  const DWORD dwId = static_cast<DWORD>(motionId);
  // Ids are compared as unsigned, so a negative one sorts behind the others. Stopping at the first
  // larger id puts equals after those present: with 1, 4, 7 in the list, a new 5 goes before 7 and
  // a new 4 goes between 4 and 7.
  POSITION pos = FindPosition(*this, [&](const CMEMotionFrame* p) { return static_cast<DWORD>(p->m_iID) > dwId; });
  if (pos != nullptr) {
    InsertBefore(pos, pFrame);
  } else {
    AddTail(pFrame);
  }
  return motionId;
}

void CMEMotionFrameList::InsertMotionFrames(const std::vector<CMEMotionFrame*>& frames) {
  // AddMotionFrame puts a frame before the first one whose id is larger. A
  // new frame therefore lands in the gap before the first frame of the
  // present list whose id is larger than its own, which the running maximum
  // of the ids finds by binary search; new frames sharing a gap stand in
  // ascending id order, equal ids in the order given.
  std::vector<POSITION> positions;
  // Holds the largest id up to each node, which is ascending even when the list is not. For ids 3,
  // 9, 5 it is 3, 9, 9: a new 6 gets gap 1 and goes before the 9, and a new 9 gets gap 3 and goes
  // to the tail.
  std::vector<DWORD> runningMax;
  positions.reserve(static_cast<size_t>(m_iCount));
  runningMax.reserve(static_cast<size_t>(m_iCount));
  DWORD dwMax = 0;
  for (POSITION pos = GetHeadPosition(); pos != nullptr; pos = NextPosition(*this, pos)) {
    dwMax = std::max(dwMax, static_cast<DWORD>(GetAt(pos)->m_iID));
    positions.push_back(pos);
    runningMax.push_back(dwMax);
  }
  struct Placed {
    // Index into positions of the node to insert before; equal to its size when the frame belongs
    // at the tail.
    size_t gap;
    DWORD dwId;
    CMEMotionFrame* pFrame;
  };
  std::vector<Placed> placed;
  placed.reserve(frames.size());
  for (CMEMotionFrame* pFrame : frames) {
    if (pFrame == nullptr) continue;
    const DWORD dwId = static_cast<DWORD>(pFrame->m_iID);
    // The upper bound, not the lower, matches AddMotionFrame's strict comparison: an equal id is
    // passed, so the new frame lands behind it.
    const size_t gap = static_cast<size_t>(std::upper_bound(runningMax.begin(), runningMax.end(), dwId) -
                                           runningMax.begin());
    placed.push_back({gap, dwId, pFrame});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.gap != b.gap ? a.gap < b.gap : a.dwId < b.dwId;
  });
  // Frames that share a gap are inserted before the same old node one after another, so they end
  // up in their sorted order.
  for (const Placed& p : placed) {
    if (p.gap < positions.size()) {
      InsertBefore(positions[p.gap], p.pFrame);
    } else {
      AddTail(p.pFrame);
    }
  }
}

void CMEMotionFrameList::RemoveMotionFrame(int motionId) {
  POSITION pos = FindPosition(*this, [&](const CMEMotionFrame* p) { return p->m_iID == motionId; });
  // The list owns its frames, so a pointer obtained earlier for this motion must not be used after
  // the removal.
  if (pos != nullptr) RemoveNodes(pos, 1);
}

CMEMotionFrame* CMEMotionFrameList::GetMotionFrame(int motionId) const {
  POSITION pos = FindPosition(*this, [&](const CMEMotionFrame* p) { return p->m_iID == motionId; });
  return pos != nullptr ? GetAt(pos) : nullptr;
}

void CMEMotionFrameList::Copy(const CMEMotionFrameList& other) {
  if (&other == this) return;
  RemoveAll();
  CMEMotionFramePool& pool = CMEMotionFramePool::GetPool();
  ForEachElement(const_cast<CMEMotionFrameList&>(other), [&](const CMEMotionFrame* pSource) {
    CMEMotionFrame* pCopy = pool.Take();
    // The id is copied along with the keys, and appending keeps the source's order, so no placing
    // by id is needed.
    pCopy->Copy(*pSource);
    AddTail(pCopy);
  });
}

void CMEMotionFrameList::GetMotionFrameArray(CMEMotionFrameArray& array) const {
  std::vector<CMEMotionFrame* const*> sorted = SortedById(*this, [](const CMEMotionFrame* p) { return p->m_iID; });
  array.SetSize(static_cast<int>(sorted.size()));
  CMEMotionFramePool& pool = CMEMotionFramePool::GetPool();
  for (size_t i = 0; i < sorted.size(); ++i) {
    // The array receives frames of its own, so later changes to the list do not show in the
    // snapshot; the array gives them back to the pool.
    CMEMotionFrame* pCopy = pool.Take();
    pCopy->Copy(**sorted[i]);
    array.SetAt(static_cast<int>(i), pCopy);
  }
}

void CMEMotionFrameList::SetMotionFrameArray(const CMEMotionFrameArray& array) {
  RemoveAll();
  CMEMotionFramePool& pool = CMEMotionFramePool::GetPool();
  for (int i = 0; i < array.GetSize(); ++i) {
    if (array[i] == nullptr) continue;
    CMEMotionFrame* pCopy = pool.Take();
    pCopy->Copy(*array[i]);
    // Appended in array order without sorting. An array filled by GetMotionFrameArray is already
    // ascending; another one leaves the list in whatever order it had.
    AddTail(pCopy);
  }
}

void CMEMotionFrameList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEMotionFrameList", m_iCount);
  if (m_iCount == 0) return;
  dc.Indent();
  ForEachElement(const_cast<CMEMotionFrameList&>(*this), [&](const CMEMotionFrame* p) { p->Dump(dc); });
  dc.Unindent();
}
