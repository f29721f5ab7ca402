// The grammar the document, joint and motion files share: the joint fields,
// the key lists and their records, read over the token layer and written by
// its primitives.
#pragma once

#include <vector>

#include "QZList.h"
#include "TextString.h"
#include "TokenStream.h"
#include "wintypes.h"

class CMEKeyFrameArray;
struct ME_KEYFRAME;

// Where the joint fields of the document and joint files are read to; a null
// pointer leaves that field out.
struct MEJOINTFIELDS {
  int* piId;  // the joint file's T_Id; the document gives the id elsewhere
  CTextString* pName;
  BYTE* pbyJointType;
  float* pfBoneRange;
  float* pfSkinRange;
  float* pfOriginPos;  // x, y, z
  float* pfOriginRot;  // x, y, z, w
  BYTE* pbyRotType;
  int* piUserId;
  int* piParentId;
  CQZListDWORD* pChildIds;
};

// Where a joint entry of the document or joint file gave its links (file
// offsets, -1 for a field the entry lacks), for a note about links the tree
// check repaired.
struct MEJOINTPLACE {
  long long llEntry = -1;
  long long llId = -1;  // the joint file's T_Id; the document gives the id on the entry's line
  long long llParent = -1;
  long long llChildren = -1;
};

// The joint fields in the order they are tested.
enum MEJOINTFIELD {
  MEJOINT_ID,
  MEJOINT_NAME,
  MEJOINT_JOINTTYPE,
  MEJOINT_BONERANGE,
  MEJOINT_SKINRANGE,
  MEJOINT_ORIGINPOS,
  MEJOINT_ORIGINROT,
  MEJOINT_ROTTYPE,
  MEJOINT_USERID,
  MEJOINT_PARENTID,
  MEJOINT_CHILDID,
  MEJOINT_NONE,
};

// The last frame a key may stand at in a file. The editor's time table ends
// at frame 2999; files from elsewhere may hold keys beyond it, up to the
// highest frame the export plug-ins' formats can hold. A larger frame would
// make every export and playback walk through billions of frames.
constexpr int MEKEY_FRAME_LAST = 65535;

// The highest key id a file may give. A new key takes the smallest id its
// list does not hold, so an id never exceeds the most keys the list held at
// once; with one key per frame that is MEKEY_FRAME_LAST + 1 keys. A list of
// more keys than that may use ids up to its count minus one.
constexpr int MEKEY_ID_LAST = MEKEY_FRAME_LAST;

// A token file that reads and writes the joint and key-frame grammar; the
// document, joint and motion files are such files.
class CMEJointKeyFile : public CMETextFile {
 public:
  CMEJointKeyFile() {}
  ~CMEJointKeyFile() override {}

 protected:
  // The joints read have no root (id 0), or an id that is negative or taken
  // twice: told at the id of the first entry (ids and places in file order)
  // whose id is negative or given before, else where reading stands.
  void ReportBrokenJointTree(const std::vector<int>& ids, const std::vector<MEJOINTPLACE>& places);
  // The tree check repaired links; changes holds per joint entry (file
  // order) 0, 1 when its child list changed, 2 when its parent did. Told
  // once, on the first joint whose parent changed, at its parent field (a
  // parent that is the joint itself, closes a cycle or names no joint),
  // else on the first whose child list changed, at that list.
  void ReportRepairedLinks(const std::vector<MEJOINTPLACE>& places, const std::vector<int>& changes);
  // A key list of the document or motion file, the stream standing behind
  // its keyword: the count, then the key fields ("Id", "Val", "Pos", "Rot",
  // "Sca", "Axs", "WType", "WName", "Repeat"; the motion file writes them
  // with bMotionFile's "T_" in front) up to the closing brace. 1 when the
  // list closed with as many records as its count; -1 when it closed with
  // another number of records, a count the file could not hold or a frame
  // outside 0..MEKEY_FRAME_LAST (the array is then emptied and the fault
  // reported); 0 when the file ended first (the array keeps what was read).
  int ReadKeyList(CMEKeyFrameArray& keys, BOOL bMotionFile);
  // Reads the values of the joint field the current token names (the joint
  // file writes its keywords with "T_" in front); riField tells which field
  // it was, MEJOINT_NONE for none. A ChildID field is read up to and with
  // its closing brace. 0 when the file ends.
  int ReadJointField(const MEJOINTFIELDS& fields, BOOL bJointFile, int& riField);
  // A key record on one line, ended by " ; \n"; the motion file writes its
  // keywords with "T_" in front.
  void PutKeyFrame(const ME_KEYFRAME& key, BOOL bMotionFile);
};
