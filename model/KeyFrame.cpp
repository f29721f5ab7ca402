/*
 * Keeps one joint's keys by frame and finds the two keys that enclose a given frame. New and
 * pasted keys get an unused ID and go through InsertByFrame, which keeps a sorted list sorted;
 * SetArray and Copy take the source's order as it is, so lookups that depend on order sort first
 * or scan the whole list. List and array share one search, SurroundingKeys, which also folds
 * frames of a repeating motion into its cycle. In memory a key refers to its curve plug-in by
 * GWID, in a document by FNM, and two passes over the list translate between them.
 */
#include "KeyFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DumpContext.h"
#include "DumpLine.h"
#include "IdAllocation.h"
#include "ListWalk.h"
#include "TokenStream.h"
#include "WeightPlugin.h"

namespace {
// Frames are ordered as unsigned 32-bit values throughout.
inline DWORD FrameKey(int frame) { return static_cast<DWORD>(frame); }

// The unsigned comparison puts negative frames after all others: -1 counts as 4294967295.
inline bool IsBefore(const ME_KEYFRAME& a, const ME_KEYFRAME& b) { return FrameKey(a.FVAL) < FrameKey(b.FVAL); }

void CopyWhole(ME_KEYFRAME& dest, const ME_KEYFRAME& src) { std::memcpy(&dest, &src, sizeof(ME_KEYFRAME)); }

// FNM = text, always NUL-terminated inside the field and cut between two
// characters: a name ending in half a character is refused when read back.
void SetFileName(ME_KEYFRAME& key, const char* pszText) {
  // Clearing the whole field first leaves no bytes of a longer, earlier name behind the new NUL.
  std::memset(key.FNM, 0, sizeof(key.FNM));
  MECopyName(key.FNM, sizeof(key.FNM), pszText, static_cast<int>(std::strlen(pszText)));
}
}  // namespace

void InitKeyFrame(ME_KEYFRAME& key) {
  std::memset(&key, 0, sizeof(key));
  key.QROT[3] = 1.0f;
  key.SCA[0] = key.SCA[1] = key.SCA[2] = 1.0f;
}

// Since -1 means "keep the source's value", this function cannot set an ID or a frame to -1.
void CopyKeyFrame(ME_KEYFRAME& dest, const ME_KEYFRAME& src, int id, int frame) {
  CopyWhole(dest, src);
  if (id != -1) dest.ID = id;
  if (frame != -1) dest.FVAL = frame;
}

void DumpKeyFrame(CMEDumpContext& dc, const ME_KEYFRAME& key) {
  CMEDumpLine("ME_KEYFRAME: ")
      .Tag("ID:", key.ID)
      .Tag("FVAL:", key.FVAL)
      .Tag("POS:", key.POS, 3)
      .TagFloat("ROT:", key.ROT)
      .Tag("QROT:", key.QROT, 4)
      .Tag("SCA:", key.SCA, 3)
      .Tag("GWID:", key.GWID)
      .Tag("WTYPE:", key.WTYPE)
      .TagText("FNM:", key.FNM)
      .WriteLine(dc);
}

// ---------------------------------------------------------------------------
// CMEKeyFrameArray

int CMEKeyFrameArray::FindFrame(int frame) const {
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i].FVAL == frame) return i;
  }
  return -1;
}

// Signed, unlike the key order: with keys at 5 and -2 the result is 5, although -2 sorts last.
int CMEKeyFrameArray::GetMaxFrame() const {
  int iMax = -1;
  for (int i = 0; i < m_iCount; ++i) iMax = std::max(iMax, m_pData[i].FVAL);
  return m_iCount > 0 ? iMax : -1;
}

namespace {
// The two keys around a frame among count keys sorted by FVAL, at(i) giving
// the i-th; shared by the array and the list so both search alike.
template <class AT>
void SurroundingKeys(int count, int repeat, AT at, int frame, ME_KEYFRAME& prev, ME_KEYFRAME& next) {
  // Without keys both results are the default pose at the asked frame, so the caller has two valid
  // records to work with.
  if (count == 0) {
    InitKeyFrame(prev);
    prev.FVAL = frame;
    CopyWhole(next, prev);
    return;
  }
  const ME_KEYFRAME& first = at(0);
  const ME_KEYFRAME& last = at(count - 1);
  DWORD dwFrame = FrameKey(frame);
  DWORD dwOffset = 0;
  const DWORD dwLength = FrameKey(last.FVAL);
  // The cycle is as long as the last key's frame; the test for 0 also guards the division. With
  // the last key at 30, frame 75 gives offset 60 and frame 15. Frame 30 itself is not folded, so
  // the last key is still reached.
  if (repeat == 1 && dwLength > 0 && dwFrame > dwLength) {
    dwOffset = dwLength * (dwFrame / dwLength);
    dwFrame = dwFrame % dwLength;
  }
  // With keys at 10 and 30 repeating, frame 65 becomes 5 with offset 60: prev is the default pose
  // at 60 and next the first key moved to 70.
  if (dwFrame < FrameKey(first.FVAL)) {
    // Each cycle starts from the rest pose at frame 0 of the cycle.
    InitKeyFrame(prev);
    prev.FVAL = static_cast<int>(dwOffset);
    CopyWhole(next, first);
    next.FVAL = static_cast<int>(FrameKey(next.FVAL) + dwOffset);
    return;
  }
  // At or past the last key both results are that key, so the pose holds there.
  int iPrev = count - 1;
  int iNext = iPrev;
  if (dwFrame < FrameKey(last.FVAL)) {
    while (iPrev > 0 && FrameKey(at(iPrev).FVAL) > dwFrame) --iPrev;
    // The walk back from the end stops at the last key not after the frame. Of several keys on one
    // frame prev is therefore the last, and next lies strictly later.
    iNext = std::min(iPrev + 1, count - 1);
  }
  CopyWhole(prev, at(iPrev));
  CopyWhole(next, at(iNext));
  // The offset goes back on so that both frames can be compared with the frame the caller asked
  // for, not the folded one.
  prev.FVAL = static_cast<int>(FrameKey(prev.FVAL) + dwOffset);
  next.FVAL = static_cast<int>(FrameKey(next.FVAL) + dwOffset);
}
}  // namespace

void CMEKeyFrameArray::FindSurroundingKeys(int frame, ME_KEYFRAME& prev, ME_KEYFRAME& next) const {
  SurroundingKeys(
      m_iCount, m_iRepeat, [this](int i) -> const ME_KEYFRAME& { return m_pData[i]; }, frame, prev, next);
}

// ---------------------------------------------------------------------------
// CMEKeyFrameList

ME_KEYFRAME* CMEKeyFrameList::InsertByFrame(const ME_KEYFRAME& key) {
  // Searching for a strictly later key places the new one behind those already at its frame.
  POSITION pos = FindPosition(*this, [&](const ME_KEYFRAME& k) { return FrameKey(k.FVAL) > FrameKey(key.FVAL); });
  if (pos != nullptr) {
    InsertBefore(pos, key);
  } else {
    AddTail(key);
  }
  // When the frame already held a key, this is that older key and not the one just inserted.
  return GetKeyFrameAtFrame(key.FVAL);
}

ME_KEYFRAME* CMEKeyFrameList::AddKeyFrame(int frame) {
  ME_KEYFRAME key;
  InitKeyFrame(key);
  key.FVAL = frame;
  key.ID = GetNewId();
  return InsertByFrame(key);
}

ME_KEYFRAME* CMEKeyFrameList::PasteKeyFrame(const ME_KEYFRAME& key) {
  ME_KEYFRAME copy;
  // The -1 keeps the source's frame; only the ID changes, as the source may come from this very
  // list.
  CopyKeyFrame(copy, key, GetNewId(), -1);
  return InsertByFrame(copy);
}

void CMEKeyFrameList::SetArray(const CMEKeyFrameArray& array) {
  RemoveAll();
  for (int i = 0; i < array.GetSize(); ++i) AddTail(array[i]);
  m_iRepeat = array.m_iRepeat;
}

void CMEKeyFrameList::Copy(const CMEKeyFrameList& other) {
  // Copying a list onto itself would empty it before it is read.
  if (&other == this) return;
  RemoveAll();
  ForEachElement(const_cast<CMEKeyFrameList&>(other), [&](const ME_KEYFRAME& key) { AddTail(key); });
  m_iRepeat = other.m_iRepeat;
}

void CMEKeyFrameList::DeleteKeyFrame(int id) {
  POSITION pos = FindPosition(*this, [&](const ME_KEYFRAME& k) { return k.ID == id; });
  if (pos != nullptr) RemoveNodes(pos, 1);
}

void CMEKeyFrameList::DeleteKeyFrameAtFrame(int frame) {
  POSITION pos = FindPosition(*this, [&](const ME_KEYFRAME& k) { return k.FVAL == frame; });
  if (pos != nullptr) RemoveNodes(pos, 1);
}

ME_KEYFRAME* CMEKeyFrameList::GetKeyFrame(int id) {
  POSITION pos = FindPosition(*this, [&](const ME_KEYFRAME& k) { return k.ID == id; });
  return pos != nullptr ? &GetAt(pos) : nullptr;
}

ME_KEYFRAME* CMEKeyFrameList::GetKeyFrameAtFrame(int frame) {
  POSITION pos = FindPosition(*this, [&](const ME_KEYFRAME& k) { return k.FVAL == frame; });
  return pos != nullptr ? &GetAt(pos) : nullptr;
}

ME_KEYFRAME* CMEKeyFrameList::GetNextKeyFrame(int frame) {
  // The whole list is scanned because SetArray may have left it out of frame order; among equal
  // frames the first in the list wins.
  ME_KEYFRAME* pBest = nullptr;
  ForEachElement(*this, [&](ME_KEYFRAME& k) {
    if (FrameKey(k.FVAL) <= FrameKey(frame)) return;
    if (pBest == nullptr || FrameKey(k.FVAL) < FrameKey(pBest->FVAL)) pBest = &k;
  });
  return pBest;
}

int CMEKeyFrameList::GetMaxFrame() const {
  int iMax = -1;
  ForEachElement(const_cast<CMEKeyFrameList&>(*this), [&](const ME_KEYFRAME& k) { iMax = std::max(iMax, k.FVAL); });
  return iMax;
}

int CMEKeyFrameList::GetNewId() const {
  return SmallestUnusedListId(*this, [](const ME_KEYFRAME& k) { return k.ID; });
}

void CMEKeyFrameList::GetArray(CMEKeyFrameArray& array) const {
  if (m_iCount == 0) return;
  // An exact size matters here: records left over from a longer, earlier use would otherwise be
  // sorted in among the keys.
  CopyToArray(array, 1);
  ME_KEYFRAME* pBegin = array.GetData();
  ME_KEYFRAME* pEnd = pBegin + array.GetSize();
  // Keys are inserted in frame order, so the sort is usually already done.
  if (!std::is_sorted(pBegin, pEnd, IsBefore)) std::stable_sort(pBegin, pEnd, IsBefore);
}

void CMEKeyFrameList::FindSurroundingKeys(int frame, ME_KEYFRAME& prev, ME_KEYFRAME& next) const {
  // Posing asks this of every joint for every frame drawn: the keys are put
  // in frame order by pointer, so no record is copied but the two returned.
  thread_local std::vector<const ME_KEYFRAME*> order;
  // The vector keeps its capacity between calls, one per thread, so repeated calls rarely
  // allocate. Its pointers are good for this call only and are dropped here before the next use.
  order.clear();
  ForEachElement(const_cast<CMEKeyFrameList&>(*this), [&](const ME_KEYFRAME& k) { order.push_back(&k); });
  auto before = [](const ME_KEYFRAME* a, const ME_KEYFRAME* b) { return IsBefore(*a, *b); };
  // The sort must be stable, as in GetArray: keys on the same frame stay in list order, and that
  // order decides which of them becomes prev.
  if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
  SurroundingKeys(
      static_cast<int>(order.size()), m_iRepeat, [&](int i) -> const ME_KEYFRAME& { return *order[i]; }, frame,
      prev, next);
}

void CMEKeyFrameList::CopyToArray(CMEKeyFrameArray& array, BOOL bExact) const {
  CQZList<ME_KEYFRAME>::CopyToArray(array, bExact);
  array.m_iRepeat = m_iRepeat;
}

void CMEKeyFrameList::ResolveWeightDllIds(const CMEDLLWeightArray& plugins, std::vector<std::string>* pMissing) {
  ForEachElement(*this, [&](ME_KEYFRAME& key) {
    CMEDLLWeight* pPlugin = plugins.FindForKeyFile(key.FNM);
    if (pPlugin != nullptr) {
      key.GWID = pPlugin->GetGID();
    } else if (key.FNM[0] != '\0') {
      // Turning the key into the default curve would lose the user's curve
      // at the next save, on a machine that merely lacks the plug-in.
      key.GWID = kUnloadedCurvePlugin;
      // The length is bounded by the field, so a name filling it without a NUL is not read past
      // its end.
      const std::string name(key.FNM, strnlen(key.FNM, sizeof(key.FNM)));
      if (pMissing != nullptr && std::find(pMissing->begin(), pMissing->end(), name) == pMissing->end())
        pMissing->push_back(name);
    } else {
      // No name means no plug-in: curve 0 of GID 0 replaces whatever numbers were read.
      key.GWID = 0;
      key.WTYPE = 0;
    }
  });
}

void CMEKeyFrameList::StoreWeightDllNames(const CMEDLLWeightArray& plugins) {
  ForEachElement(*this, [&](ME_KEYFRAME& key) {
    // Such a key still holds the name it was read with; looking up the marker value instead could
    // overwrite the only record of its plug-in.
    if (key.GWID == kUnloadedCurvePlugin) return;
    CMEDLLWeight* pPlugin = plugins.GetWeightDll(key.GWID);
    CTextString txName;
    // One byte less than the field leaves room for the NUL.
    if (pPlugin != nullptr) pPlugin->GetKeyFileName(txName, kKeyFrameFileNameSize - 1);
    SetFileName(key, txName.GetPtr());
  });
}

void CMEKeyFrameList::Dump(CMEDumpContext& dc) const {
  DumpListHeader(dc, "CMEKeyFrameList", m_iCount);
  dc.Indent();
  ForEachElement(const_cast<CMEKeyFrameList&>(*this), [&](const ME_KEYFRAME& key) { DumpKeyFrame(dc, key); });
  dc.Unindent();
}
