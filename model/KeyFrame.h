// Key frames: the record that fixes a joint's position, rotation and scale at
// one frame of one motion, the list that owns the keys of one joint in one
// motion, and its array form used for evaluation, undo and files.
#pragma once

#include <string>
#include <vector>

#include "ArrayBuffer.h"
#include "QZList.h"
#include "wintypes.h"

class CMEDumpContext;
class CMEDLLWeightArray;

// Longest plug-in file name a key can carry (plus the NUL).
inline constexpr int kKeyFrameFileNameSize = 128;

// GWID of a key whose curve plug-in is not loaded in this run: the key is
// shaped as a straight line meanwhile and keeps WTYPE and FNM, so that a save
// writes its curve back as it was read and a run with the plug-in shows it.
inline constexpr int kUnloadedCurvePlugin = -1;

struct ME_KEYFRAME {
  int ID;          // key number, unique within its list
  int FVAL;        // frame; compared as unsigned 32-bit values
  float POS[3];    // position offset
  float ROT;       // rotation angle in degrees (axis joints)
  float QROT[4];   // rotation quaternion x, y, z, w (ball joints)
  float SCA[3];    // scale
  int GWID;        // GID of the curve plug-in that shapes the way into this key
  int WTYPE;       // curve number within that plug-in
  char FNM[kKeyFrameFileNameSize];  // the plug-in's file, filled before saving
};
static_assert(sizeof(ME_KEYFRAME) == 188, "ME_KEYFRAME layout");

// The default key: all zero, identity rotation, unit scale.
void InitKeyFrame(ME_KEYFRAME& key);
// Copies every field; ID and FVAL are replaced where the given values are not -1.
void CopyKeyFrame(ME_KEYFRAME& dest, const ME_KEYFRAME& src, int id, int frame);
// One "ME_KEYFRAME: " line.
void DumpKeyFrame(CMEDumpContext& dc, const ME_KEYFRAME& key);

// Sorted copy of a key list with its Repeat flag.
class CMEKeyFrameArray : public CArrayBuffer<ME_KEYFRAME> {
 public:
  CMEKeyFrameArray() : m_iRepeat(0) {}
  ~CMEKeyFrameArray() override {}

  // Index of the first record at the frame, -1 when none.
  int FindFrame(int frame) const;
  // Largest FVAL compared as signed values, -1 for an empty array.
  int GetMaxFrame() const;
  // The two keys around a frame, whole records (FVALs shifted into the
  // repeat cycle of the frame). The array must be sorted by FVAL.
  void FindSurroundingKeys(int frame, ME_KEYFRAME& prev, ME_KEYFRAME& next) const;

  int m_iRepeat;
};

class CMEKeyFrameList : public CQZList<ME_KEYFRAME> {
 public:
  CMEKeyFrameList() : m_iRepeat(0) {}
  ~CMEKeyFrameList() override {}

  // Inserts a default key at the frame (after any key already there); returns
  // the first key at that frame.
  ME_KEYFRAME* AddKeyFrame(int frame);
  // Inserts a copy of the record with a new ID at its FVAL; returns the first
  // key at that frame.
  ME_KEYFRAME* PasteKeyFrame(const ME_KEYFRAME& key);
  // Replaces the keys by the array's, in array order, and takes its Repeat.
  void SetArray(const CMEKeyFrameArray& array);
  void Copy(const CMEKeyFrameList& other);
  void DeleteKeyFrame(int id);
  void DeleteKeyFrameAtFrame(int frame);
  ME_KEYFRAME* GetKeyFrame(int id);
  ME_KEYFRAME* GetKeyFrameAtFrame(int frame);
  // The key with the smallest FVAL greater than the frame.
  ME_KEYFRAME* GetNextKeyFrame(int frame);
  // Largest FVAL, -1 for an empty list.
  int GetMaxFrame() const;
  int GetNewId() const;
  // Stable sort by FVAL into the array, with the Repeat flag; an empty list
  // leaves the array untouched.
  void GetArray(CMEKeyFrameArray& array) const;
  // As the sorted array's FindSurroundingKeys, without making the array.
  void FindSurroundingKeys(int frame, ME_KEYFRAME& prev, ME_KEYFRAME& next) const;
  // List order; bExact 0 only grows the array.
  void CopyToArray(CMEKeyFrameArray& array, BOOL bExact) const;
  // GWID from FNM after a document has been read; FNM from GWID before one
  // is written. A key naming a plug-in that is not loaded gets
  // kUnloadedCurvePlugin, and its name is added to pMissing (each name once).
  void ResolveWeightDllIds(const CMEDLLWeightArray& plugins, std::vector<std::string>* pMissing = nullptr);
  void StoreWeightDllNames(const CMEDLLWeightArray& plugins);
  void Dump(CMEDumpContext& dc) const;

  int GetRepeat() const { return m_iRepeat; }
  void SetRepeat(int iRepeat) { m_iRepeat = iRepeat; }

  int m_iRepeat;

 private:
  ME_KEYFRAME* InsertByFrame(const ME_KEYFRAME& key);
};
