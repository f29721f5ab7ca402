/*
 * Writes motions and per-joint key frames as nested text blocks, and reads them back while
 * checking them for damage. The counted blocks are read in one pattern: take the count, size the
 * array if the rest of the file could hold that many, fill entries in file order, read surplus
 * ones into a spare object, then compare the number found with the count. A callback returning 0
 * ends its block early, and the joint readers hand that 0 up to the level above. The motion table
 * must be read before the joint block, because its ids are what the key lists are checked against.
 */
#include "MotionFile.h"

#include <string>

namespace {

// The least bytes of one entry of each block in a file.
constexpr long long kMinMotionEntryBytes = 8;  // T_Motion
// These sizes cap a count before anything is allocated for it: with 80 bytes left, at most 10
// motions of 8 bytes can follow, so a count of 11 is refused.
constexpr long long kMinJointEntryBytes = 7;   // T_Joint

}  // namespace

CMEVKMMotionData* CMEVKMMotionDataArray::GetMotionData(int id) const {
  return FindFirst([id](const CMEVKMMotionData& motion) { return motion.m_iId == id; });
}

void CMEVKMMotionDataArray::Copy(const CMEVKMMotionDataArray& other) {
  SetSize(other.GetSize());
  // The second bound covers the case that SetSize did not provide the full number of entries.
  for (int i = 0; i < other.GetSize() && i < GetSize(); ++i) {
    m_pData[i]->m_txName = other.GetAt(i)->m_txName;
    m_pData[i]->m_iId = other.GetAt(i)->m_iId;
  }
}

CMEVKMMotionFrame* CMEVKMMotionFrameArray::GetMotionFrame(int motionId) const {
  return FindFirst([motionId](const CMEVKMMotionFrame& frame) { return frame.m_iMotionId == motionId; });
}

// ---------------------------------------------------------------------------

void CMEVKMFile::WriteHeader() {
  // Write does not call this, so a caller that wants the header in the file has to put it out
  // first.
  Put("Motion Object format V00.70 ASCII \n\n");
  FlushOut();
}

int CMEVKMFile::Write(const CMEVKMContent& content) {
  const CMEVKMMotionDataArray& motions = *content.m_pMotionData;
  PutBeginBlock("T_MotionData", motions.GetSize(), 1);
  for (int i = 0; i < motions.GetSize(); ++i) {
    const CMEVKMMotionData& motion = *motions.GetAt(i);
    // A count of -1 stands for a block without one. The readers rely on this: after T_Motion or
    // T_Joint they go straight to the opening brace, while after T_MotionData they expect a
    // number.
    PutBeginBlock("T_Motion", -1, 0);
    PutIndent();
    Put("T_Id ");
    PutInt(motion.m_iId);
    Put(" ;\n");
    PutIndent();
    Put("T_Name ");
    PutQuoted(motion.m_txName.GetPtr());
    Put(" ; \n");
    PutEndBlock();
  }
  PutEndBlock();

  // The same pattern two levels deeper: joints, then the motions of a joint, then the keys of a
  // motion.
  const CMEVKMJointMotionArray& joints = *content.m_pJointMotions;
  PutBeginBlock("T_JointMotion", joints.GetSize(), 1);
  for (int i = 0; i < joints.GetSize(); ++i) {
    const CMEVKMJointMotion& joint = *joints.GetAt(i);
    const CMEVKMMotionFrameArray& frames = *joint.m_pMotionFrames;
    PutBeginBlock("T_Joint", -1, 0);
    PutIndent();
    Put("T_Name ");
    PutQuoted(joint.m_txJointName.GetPtr());
    Put(" \n");
    PutBeginBlock("T_Motiones", frames.GetSize(), 1);
    for (int f = 0; f < frames.GetSize(); ++f) PutMotionFrame(*frames.GetAt(f));
    PutEndBlock();
    PutEndBlock();
    FlushOut();
  }
  PutEndBlock();
  FlushOut();
  return 1;
}

void CMEVKMFile::PutMotionFrame(const CMEVKMMotionFrame& frame) {
  const CMEKeyFrameArray& keys = *frame.m_pKeyFrames;
  PutBeginBlock("T_Motion", -1, 0);
  PutIndent();
  Put("T_Id ");
  PutInt(frame.m_iMotionId);
  Put(" ;\n");
  PutBeginBlock("T_keyFrames", keys.GetSize(), 1);
  // The repeat line stands inside the key block but is not included in its count, which is the
  // number of keys alone.
  if (keys.m_iRepeat == 1) {
    PutIndent();
    Put("T_Repeat ; \n");
  }
  for (int i = 0; i < keys.GetSize(); ++i) {
    PutIndent();
    PutKeyFrame(keys[i], 1);
  }
  PutEndBlock();
  PutEndBlock();
}

// ---------------------------------------------------------------------------

int CMEVKMFile::Read(CMEVKMContent& content) {
  // Order matters: this fills m_MotionIds, which ReadMotionEntry consults during the next call.
  // The joint block is read even if the motion table failed, and in that case the id check is left
  // out.
  ReadMotionData(*content.m_pMotionData);
  ReadJointMotion(*content.m_pJointMotions);
  return 1;
}

// A count of 0 gives 1 here, so the caller still walks the block and notices entries behind it;
// the caller turns the 0 into its own result at the end.
int CMEVKMFile::ReadBlockCount(const char* pszBlock, int& riCount, long long& rllCountPos, long long llMinEntryBytes) {
  // Both blocks are always written: a file without one ended early.
  if (!SeekKeyword(0, pszBlock)) {
    ReportMissingBlock(pszBlock);
    return 0;
  }
  riCount = 0;
  if (!ReadInt(riCount)) {
    ReportEarlyEnd();
    return 0;
  }
  rllCountPos = CountPos();
  // A document without motions writes a motion table of none, which is no
  // damage; a count of none with entries after it is counted against them
  // below, as every other count is.
  if (riCount < 0 || riCount > RemainingBytes() / llMinEntryBytes) {
    ReportBadCount(pszBlock, riCount);
    return 0;
  }
  return 1;
}

int CMEVKMFile::ReadMotionData(CMEVKMMotionDataArray& motions) {
  // Forgets the ids of an earlier read. The flag stays 0 on the early returns below, so a table
  // that could not be read does not make every key list look orphaned.
  m_MotionIds = CMEIdSet();
  m_bMotionIdsRead = 0;
  int iCount;
  long long llCountPos;
  if (!ReadBlockCount("T_MotionData", iCount, llCountPos, kMinMotionEntryBytes)) return 0;
  motions.SetSize(iCount);
  // The array may not have reached the requested size; going on would index past its end.
  if (motions.GetSize() != iCount) return 0;
  CMEVKMMotionData extra;  // entries beyond the count are read into it
  int iNext = 0;
  int iDepth = 0;
  // Ids seen so far in this table, used to find duplicates.
  CMEIdSet taken;
  // Where the previous entry ended, or the count for the first one. Reports about a whole entry
  // use it as their place.
  long long llSince = llCountPos;
  while (NextInBlock(iDepth)) {
    if (!TokKey("T_Motion")) {
      PassOver();
      continue;
    }
    CMEVKMMotionData& motion = iNext < iCount ? *motions.GetAt(iNext) : extra;
    ++iNext;
    const long long llEntry = llSince;
    BOOL bId = 0;
    long long llIdPos = -1;
    const int iClosed = ReadEntryBody(iDepth, [&] {
      // A T_Motion inside an entry means the closing brace of this one is gone. Stopping here
      // keeps the next motion's id and name from overwriting those just read.
      if (MEIsKeyword(Tok(), "T_Motion")) {
        ReportEntryNotClosed("モーション " + std::to_string(motion.m_iId), llEntry);
        return 0;
      }
      if (TokKey("T_Id")) {
        bId = 1;
        const int iGot = ReadInt(motion.m_iId);
        // Remembered so that a bad id is reported at the id itself and not at the end of the
        // entry.
        llIdPos = CountPos();
        return iGot;
      }
      if (!TokKey("T_Name")) {
        PassOver();
        return 1;
      }
      if (!Next()) return 0;
      const char* pText;
      int iLength;
      TokName(pText, iLength);
      motion.m_txName.Assign(pText, iLength);
      return 1;
    });
    if (!iClosed) break;
    llSince = TellRead();
    // A motion without its own id would be taken for another.
    if (!bId) {
      ReportMissingField("T_Motion に T_Id がありません", llEntry);
    } else if (motion.m_iId < 0 || !taken.Insert(motion.m_iId)) {
      // The sign is tested first, so a negative id never enters the set. For ids 1, 2, 1 the third
      // Insert fails and the entry is reported as a duplicate.
      ReportDamageAt(llIdPos, "モーション番号 " + std::to_string(motion.m_iId) +
                                  (motion.m_iId < 0 ? " が負です" : " が二度あります"));
    }
    m_MotionIds.Insert(motion.m_iId);
  }
  m_bMotionIdsRead = 1;
  if (HitEnd()) ReportEarlyEnd();
  // iNext includes the surplus entries: a count of 2 followed by 3 motions ends with iNext at 3.
  // The last argument tells too few entries from too many.
  if (iNext != iCount) ReportBadCount("T_MotionData", iCount, llCountPos, iNext < iCount);
  return iCount > 0;
}

int CMEVKMFile::ReadJointMotion(CMEVKMJointMotionArray& joints) {
  int iCount;
  long long llCountPos;
  if (!ReadBlockCount("T_JointMotion", iCount, llCountPos, kMinJointEntryBytes)) return 0;
  joints.SetSize(iCount);
  if (joints.GetSize() != iCount) return 0;
  if (!NextOpening()) {
    // The array is already sized but its joints are blank at this point; the reported damage, not
    // the result of 1, tells the caller so.
    ReportEarlyEnd();
    return 1;
  }
  int iNext = 0;
  long long llSince = llCountPos;
  ReadGroupBody([&] {
    if (!TokKey("T_Joint")) {
      PassOver();
      return 1;
    }
    // Built anew for each entry, so a surplus joint does not start with the name or frames of the
    // one before it.
    CMEVKMJointMotion extra;
    CMEVKMJointMotion& joint = iNext < iCount ? *joints.GetAt(iNext) : extra;
    ++iNext;
    const int iGoOn = ReadJointEntry(joint, llSince);
    llSince = TellRead();
    return iGoOn;
  });
  if (HitEnd()) ReportEarlyEnd();
  if (iNext != iCount) ReportBadCount("T_JointMotion", iCount, llCountPos, iNext < iCount);
  // Every file the program writes holds the root joint.
  if (iNext == 0) ReportDamageAt(llCountPos, "T_JointMotion にジョイントがありません");
  return iCount > 0;
}

// A T_Joint entry, the stream standing behind its keyword; 0 at the end.
int CMEVKMFile::ReadJointEntry(CMEVKMJointMotion& joint, long long llSince) {
  const long long llEntry = llSince;
  if (!NextOpening()) return 0;
  BOOL bName = 0;
  BOOL bMotions = 0;
  const int iClosed = ReadGroupBody([&] {
    // As in the motion table, a nested T_Joint shows that the closing brace is missing, and
    // reading stops before the next joint's data is merged into this one.
    if (MEIsKeyword(Tok(), "T_Joint")) {
      ReportEntryNotClosed("ジョイント \"" + std::string(joint.m_txJointName.GetPtr()) + "\"", llEntry);
      return 0;
    }
    if (TokKey("T_Motiones")) {
      bMotions = 1;
      return ReadMotionList(*joint.m_pMotionFrames);
    }
    if (!TokKey("T_Name")) {
      PassOver();
      return 1;
    }
    bName = 1;
    if (!Next()) return 0;
    const char* pText;
    int iLength;
    TokName(pText, iLength);
    joint.m_txJointName.Assign(pText, iLength);
    return 1;
  });
  // An entry without its name or its motions would lose that joint's keys.
  if (iClosed && (!bName || !bMotions))
    ReportMissingField(std::string("T_Joint に ") + (bName ? "T_Motiones" : "T_Name") + " がありません", llEntry);
  // A missing field is reported but does not stop the block: a joint that closed properly still
  // gives 1, and the next one is read.
  return iClosed;
}

int CMEVKMFile::ReadMotionList(CMEVKMMotionFrameArray& frames) {
  int iCount = 0;
  if (!ReadInt(iCount)) return 0;
  const long long llCountPos = CountPos();
  // Keeps the number as the file has it for the comparison at the end, since iCount may be
  // replaced by 0 below.
  const int iWritten = iCount;
  // An impossible count does not end the read, unlike in ReadBlockCount. With 0 frames the entries
  // all go to the spare, which keeps the reader in step with the enclosing joint. A count of -1
  // before 2 motions still differs from iNext and is reported.
  if (iCount < 0 || iCount > RemainingBytes() / kMinMotionEntryBytes) iCount = 0;
  frames.SetSize(iCount);
  if (!NextOpening()) return 0;
  int iNext = 0;
  long long llSince = llCountPos;
  const int iClosed = ReadGroupBody([&] {
    if (!TokKey("T_Motion")) {
      PassOver();
      return 1;
    }
    CMEVKMMotionFrame extra;
    // Bounded by the array's real size, so frames that SetSize did not provide are never indexed.
    CMEVKMMotionFrame& frame = iNext < frames.GetSize() ? *frames.GetAt(iNext) : extra;
    ++iNext;
    const int iGoOn = ReadMotionEntry(frame, llSince);
    llSince = TellRead();
    return iGoOn;
  });
  // Compared only when the list closed; a list cut off by the end of the file is reported as an
  // early end by ReadJointMotion instead.
  if (iClosed && iNext != iWritten) ReportBadCount("T_Motiones", iWritten, llCountPos, iNext < iWritten);
  return iClosed;
}

int CMEVKMFile::ReadMotionEntry(CMEVKMMotionFrame& frame, long long llSince) {
  const long long llEntry = llSince;
  if (!NextOpening()) return 0;
  BOOL bId = 0;
  BOOL bKeys = 0;
  long long llIdPos = -1;
  const int iClosed = ReadGroupBody([&] {
    if (TokKey("T_Id")) {
      bId = 1;
      const int iGot = ReadInt(frame.m_iMotionId);
      llIdPos = CountPos();
      return iGot;
    }
    if (TokKey("T_keyFrames")) {
      bKeys = 1;
      // Only a 0 from ReadKeyList stops the entry; any other result lets the reader go on to what
      // follows the key list.
      return ReadKeyList(*frame.m_pKeyFrames, 1) == 0 ? 0 : 1;
    }
    PassOver();
    return 1;
  });
  if (iClosed && (!bId || !bKeys))
    ReportMissingField(std::string("T_Motion に ") + (bId ? "T_keyFrames" : "T_Id") + " がありません", llEntry);
  // An unknown motion is a note and not damage: with a table of ids 0 and 1, keys for motion 5 are
  // kept and mentioned. Without a table that was read there is nothing to compare with, so the
  // test is skipped.
  if (iClosed && bId && m_bMotionIdsRead && !m_MotionIds.Contains(frame.m_iMotionId))
    ReportNoteAt(llIdPos, "モーション番号 " + std::to_string(frame.m_iMotionId) + " のモーションはありません");
  return iClosed;
}
