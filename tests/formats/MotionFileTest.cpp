/*
 * Checks the text form of motion files in both directions: content built in memory is saved and
 * compared as text, and hand-made or altered texts are read back and the result or the reader's
 * report is examined. Save, Load and DamageOf carry the tests between strings and CMEVKMFile,
 * which works on files, so each goes through a temporary one. Motions and joint motions are
 * separate blocks tied by motion id: GetMotionData and GetMotionFrame look entries up by id, while
 * GetAt takes a position. Read can answer 1 for a text that is damaged, so faults are looked for
 * in GetDamage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FormatsTestUtil.h"
#include "MotionFile.h"

using formats_test::DataPath;
using formats_test::ReadAll;
using formats_test::StripCr;
using formats_test::TempPath;
using formats_test::WriteTemp;

namespace {

std::string Save(const CMEVKMContent& content) {
  // The inner block destroys the file object before ReadAll opens the same path, so the text is
  // not read while still open for writing. The next Save reuses the path; callers keep the
  // returned string, not the file.
  const std::string path = TempPath("save.vkm");
  {
    CMEVKMFile file;
    EXPECT_EQ(1, file.Open(path.c_str(), "wt"));
    file.WriteHeader();
    EXPECT_EQ(1, file.Write(content));
  }
  return ReadAll(path);
}

// Returns void because ASSERT_EQ needs it. A failed open leaves only this function: the calling
// test goes on with content as it was. Read must answer 1 even for the empty and cut texts some
// tests pass, so a 1 here does not mean a sound file.
void Load(CMEVKMContent& content, const std::string& text) {
  CMEVKMFile file;
  ASSERT_EQ(1, file.OpenRead(WriteTemp("load.vkm", text).c_str()));
  EXPECT_EQ(1, file.Read(content));
}

// What the reader found wrong with the text (empty when nothing).
std::string DamageOf(const std::string& text) {
  CMEVKMContent content;
  CMEVKMFile file;
  EXPECT_EQ(1, file.OpenRead(WriteTemp("damage.vkm", text).c_str()));
  // The answer is passed over on purpose, since sound and damaged texts both come through here and
  // the report alone tells them apart. It is returned as a string of its own, which outlives the
  // file object.
  file.Read(content);
  return file.GetDamage();
}

void SetDefaultKey(ME_KEYFRAME& key, int id, int frame) {
  // InitKeyFrame goes first so that the id and frame set after it stand.
  InitKeyFrame(key);
  key.ID = id;
  key.FVAL = frame;
}

// One motion with the default name; the root with one repeating key at 0.
void BuildExample(CMEVKMContent& content) {
  // SetSize makes the entries that GetAt then fills in place, so it has to come first at each
  // level. The motion's id and the frame's motion id are left as made; the reading test finds both
  // under id 0.
  content.m_pMotionData->SetSize(1);
  content.m_pMotionData->GetAt(0)->m_txName = "新規";
  content.m_pJointMotions->SetSize(1);
  CMEVKMJointMotion& root = *content.m_pJointMotions->GetAt(0);
  root.m_txJointName = "Root";
  root.m_pMotionFrames->SetSize(1);
  CMEKeyFrameArray& keys = *root.m_pMotionFrames->GetAt(0)->m_pKeyFrames;
  keys.SetSize(1);
  SetDefaultKey(keys[0], 0, 0);
  keys.m_iRepeat = 1;
}

}  // namespace

TEST(MotionFile, WritesTheExampleWithCarriageReturns) {
  CMEVKMContent content;
  BuildExample(content);
  // A comparison of whole texts, so a change in header, spacing, number format or line ends shows
  // here.
  EXPECT_EQ(ReadAll(DataPath("root_motion.vkm")), Save(content));
}

TEST(MotionFile, ReadsTheExampleFromEitherLineEnd) {
  const std::string crlf = ReadAll(DataPath("root_motion.vkm"));
  for (const std::string& text : {crlf, StripCr(crlf)}) {
    CMEVKMContent content;
    Load(content, text);
    ASSERT_EQ(1, content.m_pMotionData->GetSize());
    EXPECT_TRUE(content.m_pMotionData->GetMotionData(0)->m_txName == "新規");
    ASSERT_EQ(1, content.m_pJointMotions->GetSize());
    const CMEVKMJointMotion& root = *content.m_pJointMotions->GetAt(0);
    EXPECT_TRUE(root.m_txJointName == "Root");  // the name line has no semicolon
    const CMEVKMMotionFrame* frame = root.m_pMotionFrames->GetMotionFrame(0);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(1, frame->m_pKeyFrames->m_iRepeat);
    ASSERT_EQ(1, frame->m_pKeyFrames->GetSize());
    EXPECT_EQ(1.0f, (*frame->m_pKeyFrames)[0].SCA[1]);
    EXPECT_EQ(0, (*frame->m_pKeyFrames)[0].GWID);
    // Saving gives carriage returns whichever form was read, so both passes compare with the same
    // text.
    EXPECT_EQ(crlf, Save(content));
  }
}

TEST(MotionFile, RoundTripsSeveralJointsMotionsAndKeys) {
  CMEVKMContent content;
  content.m_pMotionData->SetSize(2);
  // Ids 3 and 7 differ from the positions 0 and 1, so a lookup that took an id for a position
  // would fail below.
  content.m_pMotionData->GetAt(0)->m_iId = 3;
  content.m_pMotionData->GetAt(0)->m_txName = "歩く walk";
  content.m_pMotionData->GetAt(1)->m_iId = 7;
  content.m_pJointMotions->SetSize(2);
  content.m_pJointMotions->GetAt(0)->m_txJointName = "Root";
  CMEVKMJointMotion& arm = *content.m_pJointMotions->GetAt(1);
  // In code page 932 the second bytes of these three characters equal an opening brace, a closing
  // brace and a backslash. A reader that looked at single bytes would take the name for syntax.
  arm.m_txJointName = "ボマソ arm";
  arm.m_pMotionFrames->SetSize(2);
  arm.m_pMotionFrames->GetAt(0)->m_iMotionId = 3;
  arm.m_pMotionFrames->GetAt(1)->m_iMotionId = 7;
  CMEKeyFrameArray& keys = *arm.m_pMotionFrames->GetAt(0)->m_pKeyFrames;
  keys.SetSize(2);
  SetDefaultKey(keys[0], 0, 0);
  SetDefaultKey(keys[1], 1, 25);
  keys[1].ROT = -90.0f;
  keys[1].WTYPE = 1;
  std::strcpy(keys[1].FNM, "Weight\\Exw_Ovandir.so");
  const std::string saved = Save(content);

  CMEVKMContent back;
  Load(back, saved);
  // Equal texts cover each written field at once, but would also agree if the writer dropped a
  // field both times. The checks below therefore look at values directly, among them motion 7,
  // whose empty key list must survive.
  EXPECT_EQ(saved, Save(back));
  const CMEVKMMotionFrame* frame = back.m_pJointMotions->GetAt(1)->m_pMotionFrames->GetMotionFrame(3);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(25, (*frame->m_pKeyFrames)[1].FVAL);
  EXPECT_STREQ("Weight\\Exw_Ovandir.so", (*frame->m_pKeyFrames)[1].FNM);
  EXPECT_EQ(0, back.m_pJointMotions->GetAt(1)->m_pMotionFrames->GetMotionFrame(7)->m_pKeyFrames->GetSize());

  CMEVKMMotionDataArray copy;
  copy.Copy(*back.m_pMotionData);
  ASSERT_EQ(2, copy.GetSize());
  EXPECT_TRUE(copy.GetMotionData(3)->m_txName == "歩く walk");
}

TEST(MotionFile, ReadsTheFormsTheSyntaxAllows) {
  struct {
    const char* name;
    const char* text;
    // Sizes expected after reading, whatever the report says. A count of 1 before two entries
    // keeps one; a count of 2000000000 in a text of a few dozen bytes keeps none.
    int motions;
    int joints;
  } cases[] = {
      {"keywords in any case",
       "t_motiondata 1 { T_MOTION { t_id 2 ; } } T_JOINTMOTION 1 { t_joint { T_NAME \"a\" t_motiones 1 { "
       "T_MOTION { T_ID 2 ; T_KEYFRAMES 1 { T_ID 0 t_val 4 t_wname \"w\" ; } } } } }",
       1, 1},
      {"text after the block is not read", "T_JointMotion 1 { T_Joint { T_Name \"a\" } } T_Joint { T_Name \"b\" }", 0, 1},
      {"missing blocks", "nothing here", 0, 0},
      {"a count of 0", "T_MotionData 0 { T_Motion { T_Id 1 ; } }", 0, 0},
      {"more entries than the count", "T_MotionData 1 { T_Motion { T_Id 1 ; } T_Motion { T_Id 2 ; } }", 1, 0},
      {"a count the file cannot hold", "T_MotionData 2000000000 { }", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMEVKMContent content;
    Load(content, c.text);
    EXPECT_EQ(c.motions, content.m_pMotionData->GetSize());
    EXPECT_EQ(c.joints, content.m_pJointMotions->GetSize());
  }
  // The first case is loaded again because sizes do not show that its mixed-case keywords reached
  // the innermost level: motion 2 must hold one key, with t_val in FVAL and t_wname in FNM.
  CMEVKMContent content;
  Load(content, cases[0].text);
  const CMEKeyFrameArray& keys = *content.m_pJointMotions->GetAt(0)->m_pMotionFrames->GetMotionFrame(2)->m_pKeyFrames;
  ASSERT_EQ(1, keys.GetSize());
  EXPECT_EQ(4, keys[0].FVAL);
  EXPECT_STREQ("w", keys[0].FNM);
}

// The first list counts 3 keys and has one, the second counts 1 and has two. Neither is kept in
// part, yet both motion frames stay and are found by their ids.
TEST(MotionFile, KeyListsThatDisagreeWithTheirCountAreLeftEmpty) {
  CMEVKMContent content;
  Load(content,
       "T_JointMotion 1 { T_Joint { T_Name \"a\" T_Motiones 2 { T_Motion { T_Id 0 ; T_keyFrames 3 { T_Id 0 ; } } "
       "T_Motion { T_Id 1 ; T_keyFrames 1 { T_Id 0 T_Id 1 } } } } }");
  const CMEVKMMotionFrameArray& frames = *content.m_pJointMotions->GetAt(0)->m_pMotionFrames;
  EXPECT_EQ(0, frames.GetMotionFrame(0)->m_pKeyFrames->GetSize());
  EXPECT_EQ(0, frames.GetMotionFrame(1)->m_pKeyFrames->GetSize());
}

TEST(MotionFile, EveryCutOfAFileReadsWithoutFault) {
  const std::string full = ReadAll(DataPath("root_motion.vkm"));
  // Starts with an empty file and goes up in steps of 5 bytes, so cuts fall inside words as well
  // as between them. The whole file has one joint, hence the bound of 1.
  for (size_t length = 0; length < full.size(); length += 5) {
    CMEVKMContent content;
    Load(content, full.substr(0, length));
    EXPECT_LE(content.m_pJointMotions->GetSize(), 1);
  }
}

// A file of no motions, as a document without motions writes it, reads
// without a word; a motion count that disagrees with its entries (0 with one
// entry, 1 with none) is refused, and so is a file without joints, which the
// program never writes (the root is always there).
TEST(MotionFile, AFileWithoutMotionsReadsAndCountsThatDisagreeAreRefused) {
  CMEVKMContent content;
  content.m_pJointMotions->SetSize(1);
  content.m_pJointMotions->GetAt(0)->m_txJointName = "Root";
  const std::string empty = Save(content);
  EXPECT_NE(empty.find("T_MotionData 0 {"), std::string::npos);
  EXPECT_EQ("", DamageOf(empty));
  {
    CMEVKMContent back;
    CMEVKMFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("empty.vkm", empty).c_str()));
    // The two blocks are read one by one here, in file order. The answer 0 for no motions is no
    // fault: nothing is noted, and the joints after it still read.
    EXPECT_EQ(0, file.ReadMotionData(*back.m_pMotionData));
    EXPECT_EQ(1, file.ReadJointMotion(*back.m_pJointMotions));
    EXPECT_EQ(0, back.m_pMotionData->GetSize());
    EXPECT_EQ(0, file.GetNoteCount());
  }
  std::string oneEntry = empty;
  // 16 is the length of the text replaced, up to and including its opening brace. The block's own
  // closing brace stays behind and closes the altered block, so only count and entries disagree.
  oneEntry.replace(oneEntry.find("T_MotionData 0 {"), 16, "T_MotionData 0 { T_Motion { T_Id 0 ; }");
  EXPECT_NE(DamageOf(oneEntry).find("T_MotionData"), std::string::npos);
  std::string noEntry = empty;
  noEntry.replace(noEntry.find("T_MotionData 0 {"), 16, "T_MotionData 1 {");
  EXPECT_NE(DamageOf(noEntry).find("T_MotionData"), std::string::npos);

  // With one motion and one frame for it the file is sound, so the refusal after the joints are
  // removed comes from their absence alone.
  content.m_pJointMotions->GetAt(0)->m_pMotionFrames->SetSize(1);
  content.m_pMotionData->SetSize(1);
  EXPECT_EQ("", DamageOf(Save(content)));
  content.m_pJointMotions->SetSize(0);
  EXPECT_NE(DamageOf(Save(content)).find("T_JointMotion にジョイントがありません"), std::string::npos);
}

TEST(MotionFile, EveryCutOfAFileIsReportedAsDamaged) {
  for (const std::string& full : {ReadAll(DataPath("root_motion.vkm")), StripCr(ReadAll(DataPath("root_motion.vkm")))}) {
    // The whole text must give no report first; otherwise a report on its cuts would prove
    // nothing.
    EXPECT_EQ("", DamageOf(full));
    // A half key line is not taken for a key, nor the file for whole.
    for (size_t length : formats_test::DamagingCuts(full, 100)) EXPECT_NE("", DamageOf(full.substr(0, length))) << length;
  }
}

TEST(MotionFile, CountsAndFramesItCannotHoldAreReported) {
  const std::string motions = "T_MotionData 1 { T_Motion { T_Id 0 ; T_Name \"a\" ; } }\n";
  // Builds a block of one joint with one written motion entry. Only the two counts and the key
  // text vary: joint("1", "1", key + key) counts one key and writes two.
  const auto joint = [](const std::string& motionCount, const std::string& keyCount, const std::string& keys) {
    return "T_JointMotion 1 { T_Joint { T_Name \"Root\" T_Motiones " + motionCount + " { T_Motion { T_Id 0 ; T_keyFrames " +
           keyCount + " { " + keys + " } } } } }\n";
  };
  const std::string key = "T_Id 0 T_Val 5 ; ";
  // Each case departs from the sound text in one place. The report must hold the number itself
  // where that is out of range, or the block's keyword where the count merely disagrees with the
  // entries.
  const struct {
    const char* name;
    std::string text;
    const char* named;  // what the report names; null for a sound file
  } cases[] = {
      {"sound", motions + joint("1", "1", key), nullptr},
      {"the last frame the program handles", motions + joint("1", "1", "T_Id 0 T_Val 65535 ; "), nullptr},
      {"a motion count the file cannot hold", "T_MotionData 2000000000 { }\n" + joint("1", "1", key), "2000000000"},
      {"more motions counted than written", "T_MotionData 3 { T_Motion { T_Id 0 ; } }\n" + joint("1", "1", key), "T_MotionData"},
      {"a negative joint count", motions + "T_JointMotion -3 { }\n", "-3"},
      {"fewer motion frames counted than written", motions + joint("0", "1", key), "T_Motiones"},
      {"a key count the file cannot hold", motions + joint("1", "2147483647", key), "2147483647"},
      {"fewer keys counted than written", motions + joint("1", "1", key + key), "T_keyFrames"},
      {"a frame beyond what the program handles", motions + joint("1", "1", "T_Id 0 T_Val 2000000000 ; "), "2000000000"},
      {"a negative frame", motions + joint("1", "1", "T_Id 0 T_Val -1 ; "), "-1"},
      {"no joint block", motions, "T_JointMotion"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damage = DamageOf(c.text);
    if (c.named == nullptr) {
      EXPECT_EQ("", damage);
    } else {
      EXPECT_NE(damage.find(c.named), std::string::npos) << damage;
    }
  }
}

// Key ids are those a list can give: up to 65535, or up to the count minus
// one in a list of more keys; each once. Long lists are checked through a
// set, short ones by search: both sides of each are tried.
TEST(MotionFile, KeyIdsBeyondWhatAListGivesOrGivenTwiceAreRefused) {
  // Ids run from 0 up, except that the last key takes `last` and the key at `twiceAt` repeats id
  // 0; -1 repeats none. file(70, 69, 66) gives 0 to 65, then 0, 67, 68, 69. `twiceAt` has an
  // effect only between 1 and count - 2.
  const auto file = [](int count, int last, int twiceAt) {
    std::string keys;
    for (int i = 0; i < count; ++i) {
      const int id = i == count - 1 ? last : (i == twiceAt ? 0 : i);
      keys += "T_Id " + std::to_string(id) + " T_Val 1 ;\n";
    }
    return "T_MotionData 1 { T_Motion { T_Id 0 ; } }\nT_JointMotion 1 { T_Joint { T_Name \"Root\" T_Motiones 1 { "
           "T_Motion { T_Id 0 ; T_keyFrames " +
           std::to_string(count) + " {\n" + keys + "} } } } }\n";
  };
  const struct {
    // A list of 3 may use id 65535 but not 65536; a list of 65538 may use 65537, its count minus
    // one, but not 65538. The repeated id is placed in the middle, near the end and on the last
    // key.
    int count, last, twiceAt;
    const char* named;  // null: sound
  } cases[] = {
      {3, 65535, -1, nullptr},
      {3, 65536, -1, "キーフレーム番号 65536"},
      {65538, 65537, -1, nullptr},
      {65538, 65538, -1, "キーフレーム番号 65538"},
      {64, 63, 10, "キーフレーム番号 0 が二度あります"},
      {64, 63, -1, nullptr},
      {70, 69, 66, "キーフレーム番号 0 が二度あります"},
      {70, 0, -1, "キーフレーム番号 0 が二度あります"},
      {70, 69, -1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.last) + " " + std::to_string(c.twiceAt));
    const std::string damage = DamageOf(file(c.count, c.last, c.twiceAt));
    if (c.named == nullptr) {
      EXPECT_EQ("", damage);
    } else {
      EXPECT_NE(damage.find(c.named), std::string::npos) << damage;
    }
  }
}

// A block count of 0 adds nothing and answers 0, whatever follows.
TEST(MotionFile, ABlockCountOfZeroAnswersZero) {
  CMEVKMFile file;
  ASSERT_EQ(1, file.OpenRead(WriteTemp("zero.vkm", "T_MotionData 0 { }\nT_JointMotion 0 { }\n").c_str()));
  CMEVKMMotionDataArray motions;
  EXPECT_EQ(0, file.ReadMotionData(motions));
  EXPECT_EQ(0, motions.GetSize());
  CMEVKMJointMotionArray joints;
  EXPECT_EQ(0, file.ReadJointMotion(joints));
  EXPECT_EQ(0, joints.GetSize());
  // A motion count of 0 without entries is sound, so this report comes from the joint block. Both
  // reads answered 0 all the same: the answer does not tell a refused block from an empty one.
  EXPECT_STRNE("", file.GetDamage());
}
