#include "JointKeyGrammar.h"

#include <string>

#include "IdSet.h"
#include "KeyFrame.h"

void CMEJointKeyFile::ReportBrokenJointTree(const std::vector<int>& ids, const std::vector<MEJOINTPLACE>& places) {
  long long llPos = -1;
  CMEIdSet seen;
  for (size_t i = 0; i < ids.size() && i < places.size() && llPos < 0; ++i)
    if (ids[i] < 0 || !seen.Insert(ids[i])) llPos = places[i].llId >= 0 ? places[i].llId : places[i].llEntry;
  ReportDamageAt(llPos >= 0 ? llPos : FaultPos(), "ジョイントにルート (番号 0) がないか、番号が負または重複しています");
}

void CMEJointKeyFile::ReportRepairedLinks(const std::vector<MEJOINTPLACE>& places, const std::vector<int>& changes) {
  for (const int iKind : {2, 1}) {
    for (size_t i = 0; i < changes.size() && i < places.size(); ++i) {
      if (changes[i] != iKind) continue;
      const long long llField = iKind == 2 ? places[i].llParent : places[i].llChildren;
      ReportNoteAt(llField >= 0 ? llField : places[i].llEntry,
                   iKind == 2 ? "ジョイントの親 (ParentID) が合わないところを直しました (自分自身、輪、ないジョイント)"
                              : "ジョイントの子の並び (ChildID) が親と合わないところを直しました");
      return;
    }
  }
}

namespace {

// Fields of a key record, in the order they are tested.
enum MEKEYFIELD { MEKEY_REPEAT, MEKEY_ID, MEKEY_VAL, MEKEY_POS, MEKEY_ROT, MEKEY_SCA, MEKEY_AXS, MEKEY_WTYPE, MEKEY_WNAME, MEKEY_NONE };

const char* const kKeyFieldNames[2][MEKEY_NONE] = {
    {"Repeat", "Id", "Val", "Pos", "Rot", "Sca", "Axs", "WType", "WName"},
    {"T_Repeat", "T_Id", "T_Val", "T_Pos", "T_Rot", "T_Sca", "T_Axs", "T_WType", "T_WName"},
};

// The least bytes of one key record in a file: its Id keyword and a value.
constexpr long long kMinKeyEntryBytes = 4;

}  // namespace

int CMEJointKeyFile::ReadKeyList(CMEKeyFrameArray& keys, BOOL bMotionFile) {
  const char* const* names = kKeyFieldNames[bMotionFile ? 1 : 0];
  if (!Next()) return 0;
  const int iCount = TokInt();
  const long long llCountPos = CountPos();
  const BOOL bSound = iCount >= 0 && iCount <= RemainingBytes() / kMinKeyEntryBytes;
  keys.SetSize(bSound ? iCount : 0);
  ME_KEYFRAME dummy{};
  int iCurrent = -1;
  // A frame outside what the program can handle, or a key id no list can
  // give, was met (and reported where it stands).
  BOOL bFault = 0;
  // Keys are deleted and selected by id: an id must be one the list could
  // have given (MEKEY_ID_LAST, or below the count for a list larger than
  // that) and given once. Short lists are searched, long ones kept in a set.
  const int iIdLast = iCount - 1 > MEKEY_ID_LAST ? iCount - 1 : MEKEY_ID_LAST;
  constexpr int kSearchedIds = 64;
  CMEIdSet ids;
  auto checkId = [&](int iId) {
    if (bFault) return;
    BOOL bTwice = 0;
    if (iCurrent < kSearchedIds) {
      for (int i = 0; i < iCurrent && i < keys.GetSize(); ++i) bTwice |= keys[i].ID == iId;
    } else {
      if (iCurrent == kSearchedIds)
        for (int i = 0; i < iCurrent; ++i) ids.Insert(keys[i].ID);
      bTwice = !ids.Insert(iId);
    }
    if (iId < 0 || iId > iIdLast) {
      ReportDamage("キーフレーム番号 " + std::to_string(iId) + " が扱える範囲 (0 から " + std::to_string(iIdLast) +
                   ") にありません");
      bFault = 1;
    } else if (bTwice) {
      ReportDamage("キーフレーム番号 " + std::to_string(iId) + " が二度あります");
      bFault = 1;
    }
  };
  // The list's "{", then the records.
  if (!Next()) return 0;
  if (TokFirst() == '{' && !Next()) return 0;
  while (TokFirst() != '}') {
    int field = MEKEY_REPEAT;
    while (field < MEKEY_NONE && !TokKey(names[field])) ++field;
    if (field == MEKEY_ID) ++iCurrent;
    ME_KEYFRAME& k = (iCurrent >= 0 && iCurrent < keys.GetSize()) ? keys[iCurrent] : dummy;
    int iGoOn = 1;
    switch (field) {
      case MEKEY_REPEAT:
        keys.m_iRepeat = 1;
        iGoOn = Next();
        break;
      case MEKEY_ID:
        iGoOn = ReadInt(k.ID);
        if (iGoOn && iCurrent < keys.GetSize()) checkId(k.ID);
        break;
      case MEKEY_VAL:
        iGoOn = ReadInt(k.FVAL);
        if (iGoOn && (k.FVAL < 0 || k.FVAL > MEKEY_FRAME_LAST) && !bFault) {
          ReportDamage("フレーム番号 " + std::to_string(k.FVAL) + " が扱える範囲 (0 から " +
                       std::to_string(MEKEY_FRAME_LAST) + ") を超えています");
          bFault = 1;
        }
        break;
      case MEKEY_POS: iGoOn = ReadFloats(k.POS, 3); break;
      case MEKEY_ROT: iGoOn = ReadFloats(k.QROT, 4); break;
      case MEKEY_SCA: iGoOn = ReadFloats(k.SCA, 3); break;
      case MEKEY_AXS: iGoOn = ReadFloats(&k.ROT, 1); break;
      case MEKEY_WTYPE: iGoOn = ReadInt(k.WTYPE); break;
      case MEKEY_WNAME: {
        iGoOn = Next();
        const char* pText;
        int iLength;
        TokName(pText, iLength);
        MECopyName(k.FNM, sizeof(k.FNM), pText, iLength);
        break;
      }
      default:
        if (TokFirst() == '{') {
          PassOver();
          iGoOn = SkipGroup();
        } else {
          PassOver();
        }
        break;
    }
    if (!iGoOn || !Next()) return 0;
  }
  if (!bFault) {
    if (bSound && iCurrent + 1 == iCount) return 1;
    ReportBadCount(bMotionFile ? "T_keyFrames" : "keyFrames", iCount, llCountPos, bSound && iCurrent + 1 < iCount);
  }
  keys.SetSize(0);
  return -1;
}

namespace {

const char* const kJointFieldNames[2][MEJOINT_NONE] = {
    {"Id", "Name", "JointType", "JTYPE_Bone_Range", "JTYPE_Skin_Range", "OriginPos", "OriginRot", "RotType",
     "UserID", "ParentID", "ChildID"},
    {"T_Id", "T_Name", "T_JointType", "T_JTYPE_Bone_Range", "T_JTYPE_Skin_Range", "T_OriginPos", "T_OriginRot",
     "T_RotType", "T_UserID", "T_ParentID", "T_ChildID"},
};

}  // namespace

int CMEJointKeyFile::ReadJointField(const MEJOINTFIELDS& fields, BOOL bJointFile, int& riField) {
  const char* const* names = kJointFieldNames[bJointFile ? 1 : 0];
  int field = fields.piId != nullptr ? MEJOINT_ID : MEJOINT_NAME;
  while (field < MEJOINT_NONE && !TokKey(names[field])) ++field;
  riField = field;
  switch (field) {
    case MEJOINT_ID: return ReadInt(*fields.piId);
    case MEJOINT_NAME: {
      if (!Next()) return 0;
      const char* pText;
      int iLength;
      TokName(pText, iLength);
      fields.pName->Assign(pText, iLength);
      return 1;
    }
    case MEJOINT_JOINTTYPE:
      if (!Next()) return 0;
      *fields.pbyJointType = MEMatchKeyword(Tok(), "Skin") ? 1 : 0;
      // A type the program does not know is written as nothing: the ';' is
      // then read as the word.
      if (!MEIsKeyword(Tok(), "Skin") && !MEIsKeyword(Tok(), "Bone") && !MEIsKeyword(Tok(), ";")) PassOver();
      return 1;
    case MEJOINT_BONERANGE: return ReadFloats(fields.pfBoneRange, 1);
    case MEJOINT_SKINRANGE: return ReadFloats(fields.pfSkinRange, 1);
    case MEJOINT_ORIGINPOS: return ReadFloats(fields.pfOriginPos, 3);
    case MEJOINT_ORIGINROT: return ReadFloats(fields.pfOriginRot, 4);
    case MEJOINT_ROTTYPE:
      // The word may carry its semicolon (AxisX;).
      if (!Next()) return 0;
      *fields.pbyRotType = MEMatchKeyword(Tok(), "AxisX")   ? 1
                           : MEMatchKeyword(Tok(), "AxisY") ? 2
                           : MEMatchKeyword(Tok(), "AxisZ") ? 3
                                                            : 0;
      {
        // The word as written, with its semicolon glued or apart.
        std::string strWord = m_strToken;
        if (!strWord.empty() && strWord.back() == ';') strWord.pop_back();
        if (!MEIsKeyword(strWord.c_str(), "Ball") && !MEIsKeyword(strWord.c_str(), "AxisX") &&
            !MEIsKeyword(strWord.c_str(), "AxisY") && !MEIsKeyword(strWord.c_str(), "AxisZ") && !strWord.empty())
          PassOver();
      }
      return 1;
    case MEJOINT_USERID: return ReadInt(*fields.piUserId);
    case MEJOINT_PARENTID: return ReadInt(*fields.piParentId);
    case MEJOINT_CHILDID: {
      // The count, "{", per child "(", position, ")", id, ";", then "}". The
      // ids are read up to the group's own closing brace, whatever the count
      // says: a count read as written could run on through every joint after
      // it. The list only repeats what the parent ids say, and the tree check
      // rebuilds it from them, so a count that disagrees is no reason to drop
      // the joint.
      int iCount;
      if (!ReadInt(iCount)) return 0;
      fields.pChildIds->RemoveAll();
      if (!Next()) return 0;
      if (TokFirst() != '{') {
        // No group follows: a brace or parenthesis read here belongs to the
        // entry, so it is given back.
        if (TokLength() == 1 && (TokFirst() == '}' || TokFirst() == '(' || TokFirst() == ')')) {
          m_iPushBack = 1;
          m_byPushBack = static_cast<BYTE>(TokFirst());
        } else {
          PassOver();  // the list's brace damaged into a word
        }
        return 1;
      }
      // A token out of the written order is noted where it stands, so that
      // a damaged child is told on its own line, not only as a list the tree
      // check repaired.
      enum { OPEN, POSITION, CLOSE, ID, END } expect = OPEN;
      long long llOpen = -1;
      for (;;) {
        if (!Next()) return 0;
        const char c = TokLength() == 1 ? TokFirst() : 0;
        if (c == '}') {
          // A "(" with nothing behind it: the list's brace was damaged into
          // it, and the list ran on to the entry's brace.
          if (expect == POSITION) ReportNoteAt(llOpen, "\"(\" を読み飛ばしました");
          return 1;
        }
        if (c == '(') llOpen = CountPos();
        if (c == '{') {
          PassOver();
          if (!SkipGroup()) return 0;
          expect = OPEN;
        } else if (c == '(' || c == ')' || c == ';') {
          if (expect != (c == '(' ? OPEN : c == ')' ? CLOSE : END)) PassOver();
          expect = c == '(' ? POSITION : c == ')' ? ID : OPEN;
        } else if (expect == POSITION) {
          expect = CLOSE;  // the position only repeats the child's order
        } else if (expect == ID) {
          fields.pChildIds->AddTail(static_cast<DWORD>(TokInt()));
          expect = END;
        } else {
          PassOver();
        }
      }
    }
    default: return 1;
  }
}

void CMEJointKeyFile::PutKeyFrame(const ME_KEYFRAME& key, BOOL bMotionFile) {
  const char* const* names = kKeyFieldNames[bMotionFile ? 1 : 0];
  Put(names[MEKEY_ID]);
  PutChar(' ');
  PutInt(key.ID);
  PutChar(' ');
  Put(names[MEKEY_VAL]);
  PutChar(' ');
  PutInt(key.FVAL);
  PutChar(' ');
  Put(names[MEKEY_POS]);
  PutFloats(key.POS, 3);
  PutChar(' ');
  Put(names[MEKEY_ROT]);
  PutFloats(key.QROT, 4);
  PutChar(' ');
  Put(names[MEKEY_AXS]);
  PutFloats(&key.ROT, 1);
  PutChar(' ');
  Put(names[MEKEY_SCA]);
  PutFloats(key.SCA, 3);
  PutChar(' ');
  Put(names[MEKEY_WTYPE]);
  PutChar(' ');
  PutInt(key.WTYPE);
  PutChar(' ');
  Put(names[MEKEY_WNAME]);
  PutChar(' ');
  PutQuotedField(key.FNM, sizeof(key.FNM));
  Put(" ; \n");
}
