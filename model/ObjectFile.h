// The document file (.vko): the joint hierarchy, every mesh, the motion
// records and every joint's key frames, as ASCII tokens. Written with line
// feeds ("wb"); read from either line end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IdSet.h"
#include "TextString.h"
#include "JointKeyGrammar.h"

class CMEJoint;
class CMEJointList;
class CMEKeyFrameArray;
class CMEMesh;
class CMEMotionFrame;
class CMEMotionFrameDataList;

class CMEVKOFile : public CMEJointKeyFile {
 public:
  CMEVKOFile();
  ~CMEVKOFile() override;

  // Opens for reading; forgets where the blocks of a previous file were.
  int OpenRead(const char* pszPath);

  void WriteHeader();
  // Just after opening: 1 when the file begins with the header's first two
  // words ("Vesk Object"); 0 when it does not, and 0 with an early end
  // reported when the file ends within them (a document cut in its header).
  int CheckHeader();
  void WriteJoint(const CMEJointList& joints);
  void WriteMesh(const CMEMesh& mesh);
  void WriteMotionData(const CMEMotionFrameDataList& motions);
  void WriteJointMotion(const CMEJointList& joints);

  // Readers add to what they are given. Each finds its block as the first
  // token that matches its keyword; 0 when there is none. A block the end of
  // the file cuts off, a missing Joint or JointMotion block (the last one a
  // document holds), a broken joint tree, a key list whose count disagrees
  // with its records and a frame outside 0..MEKEY_FRAME_LAST are reported as
  // damage (GetDamage), besides what each reader does with them.
  // Adds the motion records (0 also when the block's count is 0). An entry
  // whose id is negative or already taken is passed over.
  int ReadMotionData(CMEMotionFrameDataList& motions);
  // Appends the joints. The tree is checked first (the joint container's
  // check): without a root, with a negative or repeated id nothing is added
  // and the result is 0; parent and child links that disagree are repaired.
  int ReadJoint(CMEJointList& joints);
  // Gives the listed joints their motion frames and key frames. Entries of
  // joints not in the list and repeated motion ids are passed over; a key
  // list whose count disagrees with its entries is dropped.
  int ReadJointMotion(CMEJointList& joints);
  // Number of tokens matching "Mesh", -1 when there is none.
  int GetMeshCount();
  int ReadMeshName(CTextString& strName, int n);
  // Fills a new, empty mesh from the n-th Mesh block. 0 when there is none,
  // or when the block is damaged: a count that disagrees with its entries or
  // that the file could not hold, a face of more than four corners, a corner,
  // texture coordinate or material index outside its array. A block cut off
  // by the end of the file keeps what it read (1). Every fault and an early
  // end are reported (GetDamage).
  int ReadMesh(CMEMesh& mesh, int n, int iMeshId);
  // Where a Mesh block stands: its keyword's place, and the end no byte of
  // it may lie beyond (the next Mesh keyword's place, or the file's end).
  struct MEMESHBLOCK {
    MEREADMARK mark;
    long long llEnd;
  };
  // Every Mesh block in file order, from the block index.
  std::vector<MEMESHBLOCK> GetMeshBlocks();
  // Builds the block index, handing each Mesh block to onBounded on this
  // thread as soon as the next Mesh keyword bounds it, in file order; the
  // last block, which the file's end bounds, is not handed (GetMeshBlocks
  // gives every block once the scan is done). A run too long for any field
  // ends the scan with damage (GetDamage) wherever it stands, after blocks
  // before it were handed: a caller refuses the file then, whatever those
  // blocks hold, as one reader refuses it before any mesh.
  void ScanBlocks(const std::function<void(const MEMESHBLOCK&)>& onBounded);
  // ReadMesh for a block the index of another reader of the same file
  // found: the same mesh and the same reports.
  int ReadMeshBlock(CMEMesh& mesh, const MEMESHBLOCK& block, int iMeshId);

  // A vertex, texture-coordinate or face line that holds one entry and
  // nothing the token reading would tell of is read whole (the default), by
  // the same entry grammar; any other line is read token by token. Both give
  // the same mesh: turned off, every line is read token by token, the
  // reference the whole lines are checked against.
  void ReadWholeLines(BOOL bOn) { m_bWholeLines = bOn; }
  // The entries read whole since the file was opened.
  long long GetWholeLineCount() const { return m_llWholeLines; }
  // Gives back the memory of the reading's buffers (the bytes in view and
  // the notes of their lines) while the reader waits: a reader done with
  // its blocks frees the pages for what is made after them. Reading goes on
  // where it stands, into buffers taken again.
  void ReleaseBuffers();

 private:
  // Where the blocks stand, found in one pass over the file so that reading
  // a document is linear in its size.
  struct MEVKOINDEX {
    BOOL bBuilt;
    BOOL bJoint;
    BOOL bJointMotion;
    BOOL bMotionData;
    MEREADMARK markJoint;
    MEREADMARK markJointMotion;
    MEREADMARK markMotionData;
    std::vector<MEREADMARK> aMeshes;
  };

  void BuildIndex(const std::function<void(const MEMESHBLOCK&)>* pOnBounded = nullptr);
  // OpenRead's part: nothing known of the file.
  void ForgetFile();
  // ReadMesh from a Mesh keyword's place, up to llEnd.
  int ReadMeshAt(CMEMesh& mesh, const MEREADMARK& mark, long long llEnd, int iMeshId);

  // Stands just behind the indexed keyword; 0 when the file has none.
  int SeekIndexed(BOOL bFound, const MEREADMARK& mark);

  void PutJoint(const CMEJoint& joint);
  void PutMotionFrame(const CMEMotionFrame& frame);

  int ReadJointEntry(CMEJointList& joints, std::vector<MEJOINTPLACE>& places);
  int ReadJointMotionEntry(CMEJoint* pJoint);
  int ReadMotionEntry(CMEMotionFrame* pFrame);

  class CTokenEntry;

  // Sub-blocks of a mesh: 1 read, 0 the file ended, -1 damaged.
  int ReadVertexes(CMEMesh& mesh, long long llEnd);
  int ReadFaces(CMEMesh& mesh, long long llEnd);
  int ReadTexUVs(CMEMesh& mesh, long long llEnd);
  int ReadMaterials(CMEMesh& mesh, long long llEnd);
  template <class ARRAY, class ELEMENT, class FIELDS, class LINE>
  int ReadSubBlock(ARRAY& array, const char* pszBlock, long long llEnd, long long llMinEntryBytes,
                   const char* pszSelect, FIELDS readFields, LINE readLine);
  // The count of a sub-block, checked against the bytes before llEnd.
  int ReadCount(int& riCount, long long llEnd, long long llMinEntryBytes);
  // Closes a mesh that the end of the file cut off, then checks every index.
  int FinishMesh(CMEMesh& mesh);
  // Reports a fault of the mesh being read, named after it; -1.
  int MeshFault(const std::string& strWhat, long long llPos = -1);

  // Each joint's parent and children in list order, to tell what the tree
  // check repaired.
  static std::vector<std::vector<int>> JointLinks(const CMEJointList& joints);

  MEVKOINDEX m_Index;
  std::string m_strMeshName;
  BOOL m_bWholeLines;
  long long m_llWholeLines = 0;
  // Where the lines of the bytes in view end, noted before the model's
  // workers read them: kept from one view and one block to the next.
  std::vector<uint32_t> m_aLineFeeds;
  // The motion ids ReadMotionData took, in file order: every joint's key
  // lists are checked against them.
  std::vector<int> m_aMotionIds;
  CMEIdSet m_MotionIdSet;
  BOOL m_bMotionIdsRead;
};
