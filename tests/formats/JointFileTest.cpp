/*
 * Checks the reading and writing of joint files by passing joint arrays through text on disk and
 * back. Save and Load each use a fresh CMEVKJFile on a fixed name in the temporary folder, so a
 * later call overwrites the file of an earlier one. The first tests compare with the stored
 * example two_joints.vkj and with a second save of what was read. The later ones feed hand-written
 * or cut text and look at the result of ReadJoints, the array's size, the child links and the
 * damage report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FormatsTestUtil.h"
#include "Joint.h"
#include "JointFile.h"
#include "ListWalk.h"

using formats_test::DataPath;
using formats_test::ReadAll;
using formats_test::StripCr;
using formats_test::TempPath;
using formats_test::WriteTemp;

namespace {

// Saved as the joint command saves: text mode, header, records.
std::string Save(const CMEVKJJointArray& joints) {
  const std::string path = TempPath("save.vkj");
  {
    // The inner block ends the writer's life before ReadAll opens the same path, so the text is
    // not read back beside a live writer.
    CMEVKJFile file;
    EXPECT_EQ(1, file.Open(path.c_str(), "wt"));
    file.WriteHeader();
    file.WriteJoints(joints);
  }
  return ReadAll(path);
}

// Returns what ReadJoints gives, 1 for text taken and 0 for text refused in the cases below. A
// failed open is recorded as a test failure, but the read still goes on.
int Load(CMEVKJJointArray& joints, const std::string& text) {
  CMEVKJFile file;
  EXPECT_EQ(1, file.OpenRead(WriteTemp("load.vkj", text).c_str()));
  return file.ReadJoints(joints);
}

// Ids come in list order, so comparing the result also checks the order of the children.
std::vector<DWORD> Children(const CMEVKJJoint& joint) {
  std::vector<DWORD> ids;
  ForEachElement(joint.m_lstChildIds, [&](DWORD id) { ids.push_back(id); });
  return ids;
}

// The root and one skin joint turning about its X axis.
void BuildTwoJoints(CMEVKJJointArray& joints) {
  // Entry 0 keeps its default id and the child's parent id is not set here; the root's child list
  // is the one link made between the two.
  joints.SetSize(2);
  joints.GetAt(0)->m_txName = "Root";
  joints.GetAt(0)->m_lstChildIds.AddTail(1);
  CMEVKJJoint& child = *joints.GetAt(1);
  child.m_iId = 1;
  child.m_txName = "NewJoint_1";
  child.m_byJointType = JTYPE_SKIN;
  child.m_fSkinRange = 2.5f;
  child.m_vOriginPos.y = 10.0f;
  child.m_byRotType = ROTTYPE_AXISX;
}

}  // namespace

TEST(JointFile, WritesTheExampleWithCarriageReturns) {
  CMEVKJJointArray joints;
  BuildTwoJoints(joints);
  EXPECT_EQ(ReadAll(DataPath("two_joints.vkj")), Save(joints));
}

TEST(JointFile, ReadsTheExampleFromEitherLineEnd) {
  const std::string crlf = ReadAll(DataPath("two_joints.vkj"));
  for (const std::string& text : {crlf, StripCr(crlf)}) {
    CMEVKJJointArray joints;
    ASSERT_EQ(1, Load(joints, text));
    ASSERT_EQ(2, joints.GetSize());
    const CMEVKJJoint* child = joints.GetJoint(1);
    ASSERT_NE(nullptr, child);
    EXPECT_TRUE(child->m_txName == "NewJoint_1");
    EXPECT_EQ(JTYPE_SKIN, child->m_byJointType);
    EXPECT_EQ(2.5f, child->m_fSkinRange);
    EXPECT_EQ(0.0f, child->m_fBoneRange);  // a skin joint stores no bone range
    EXPECT_EQ(ROTTYPE_AXISX, child->m_byRotType);
    EXPECT_EQ(10.0f, child->m_vOriginPos.y);
    EXPECT_EQ(std::vector<DWORD>{1}, Children(*joints.GetRootJoint()));
    EXPECT_TRUE(Children(*child).empty());
    // Both line ends must lead to the same saved bytes, those with carriage returns, whichever
    // form was read.
    EXPECT_EQ(crlf, Save(joints));
  }
}

TEST(JointFile, RoundTripsRotationTypesUserIdsAndNames) {
  CMEVKJJointArray joints;
  joints.SetSize(3);
  joints.GetAt(0)->m_lstChildIds.AddTail(4);
  joints.GetAt(0)->m_lstChildIds.AddTail(2);
  // GetAt takes a position and GetJoint an id. Ids 4 and 2 at positions 1 and 2 keep the two apart
  // and also show that children are not sorted by id.
  CMEVKJJoint& y = *joints.GetAt(1);
  y.m_iId = 4;
  y.m_byRotType = ROTTYPE_AXISY;
  y.m_iUserId = -12;
  y.m_txName = "ボマソ 本";
  y.m_fBoneRange = 0.125f;
  CMEVKJJoint& z = *joints.GetAt(2);
  z.m_iId = 2;
  z.m_byRotType = ROTTYPE_AXISZ;
  z.m_iUserId = 99;
  // Close to unit length: 0.01 + 0.04 + 0.09 + 0.86 = 1.
  CQuaternion::Set(z.m_qOriginRot, 0.1f, 0.2f, 0.3f, 0.927362f);
  const std::string saved = Save(joints);
  CMEVKJJointArray back;
  ASSERT_EQ(1, Load(back, saved));
  EXPECT_EQ(ROTTYPE_AXISY, back.GetJoint(4)->m_byRotType);
  EXPECT_EQ(-12, back.GetJoint(4)->m_iUserId);
  EXPECT_TRUE(back.GetJoint(4)->m_txName == "ボマソ 本");
  EXPECT_EQ(ROTTYPE_AXISZ, back.GetJoint(2)->m_byRotType);
  EXPECT_EQ((std::vector<DWORD>{4, 2}), Children(*back.GetRootJoint()));
  // Covers the fields not compared one by one, such as the quaternion and the bone range: a value
  // lost in reading would change the second text.
  EXPECT_EQ(saved, Save(back));
}

TEST(JointFile, ReadsTheFormsTheSyntaxAllows) {
  // The size of an accepted file follows its declared count, not the records found: count 3 with
  // one record gives 3, count 1 with two gives 1. Refused texts leave the array empty, but so does
  // an accepted count of 0, so both result and size are checked.
  struct {
    const char* name;
    const char* text;
    int result;
    int size;
  } cases[] = {
      {"separate semicolon and lower-case keywords",
       "t_jointes 2 { T_JOINT { t_id 0 ; T_ChildID 1 { (0) 3 ; } } t_joint { T_ID 3 ; T_ROTTYPE AxisZ ; T_PARENTID 0 ; } }", 1, 2},
      {"count 0 without entries", "T_Jointes 0 { T_RootJoint 0 ; }", 1, 0},
      {"no block", "Joint { }", 0, 0},
      {"more records than entries", "T_Jointes 3 { T_Joint { T_Id 0 ; } }", 1, 3},
      {"more entries than records", "T_Jointes 1 { T_Joint { T_Id 0 ; } T_Joint { T_Id 5 ; } }", 1, 1},
      {"no root", "T_Jointes 1 { T_Joint { T_Id 5 ; } }", 0, 0},
      {"an id twice", "T_Jointes 2 { T_Joint { T_Id 0 ; } T_Joint { T_Id 0 ; } }", 0, 0},
      {"a count the file cannot hold", "T_Jointes 99999999 { }", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMEVKJJointArray joints;
    EXPECT_EQ(c.result, Load(joints, c.text));
    EXPECT_EQ(c.size, joints.GetSize());
  }
  // Uses the first case by its position, so that row must stay first.
  CMEVKJJointArray joints;
  Load(joints, cases[0].text);
  EXPECT_EQ(ROTTYPE_AXISZ, joints.GetJoint(3)->m_byRotType);
}

TEST(JointFile, ChildLinksAreRepairedSoTheTreeCanBeWalkedFromTheRoot) {
  // 1 and 2 name each other as children and parents; 3 names a missing parent.
  CMEVKJJointArray joints;
  // The root also lists 1 twice, so a repeated child has to be dropped as well as the loop between
  // 1 and 2.
  ASSERT_EQ(1, Load(joints,
                    "T_Jointes 4 { T_Joint { T_Id 0 ; T_ChildID 2 { (0) 1 ; (1) 1 ; } } "
                    "T_Joint { T_Id 1 ; T_ParentID 2 ; T_ChildID 1 { (0) 2 ; } } "
                    "T_Joint { T_Id 2 ; T_ParentID 1 ; T_ChildID 1 { (0) 1 ; } } "
                    "T_Joint { T_Id 3 ; T_ParentID 8 ; } }"));
  // Walking the child ids from the root meets every record exactly once.
  std::vector<int> seen;
  std::vector<int> stack{0};
  // The limit of 10 ends the walk if a loop such as 1, 2, 1 is left in the links; the comparison
  // below then fails instead of the test hanging.
  while (!stack.empty() && seen.size() < 10) {
    const int id = stack.back();
    stack.pop_back();
    seen.push_back(id);
    for (DWORD child : Children(*joints.GetJoint(id))) stack.push_back(static_cast<int>(child));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), seen);
}

TEST(JointFile, EveryCutOfAFileReadsWithoutFault) {
  const std::string full = ReadAll(DataPath("two_joints.vkj"));
  for (size_t length = 0; length < full.size(); length += 5) {
    CMEVKJJointArray joints;
    // The result is ignored, since a cut may fall before or after the root is complete; what
    // counts is that reading returns and makes no more than the two joints of the whole file.
    Load(joints, full.substr(0, length));
    EXPECT_LE(joints.GetSize(), 2);
  }
}

TEST(JointFile, EveryCutOfAFileIsReportedAsDamaged) {
  const std::string full = ReadAll(DataPath("two_joints.vkj"));
  {
    // The whole file comes first as a control: a reader that called everything damaged would pass
    // the cuts below.
    CMEVKJJointArray joints;
    CMEVKJFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("whole.vkj", full).c_str()));
    EXPECT_EQ(1, file.ReadJoints(joints));
    EXPECT_FALSE(file.IsDamaged()) << file.GetDamage();
  }
  for (size_t length : formats_test::DamagingCuts(full, 100)) {
    SCOPED_TRACE(length);
    CMEVKJJointArray joints;
    CMEVKJFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("cut.vkj", full.substr(0, length)).c_str()));
    file.ReadJoints(joints);
    EXPECT_TRUE(file.IsDamaged());
  }
}

TEST(JointFile, CountsItCannotHoldAreReported) {
  // Holds two records and the brace that closes the block; the opening brace is added after the
  // count. Only a count of 2 agrees with it.
  const std::string entries = "T_Joint { T_Id 0 ; } T_Joint { T_Id 1 ; T_ParentID 0 ; } }";
  const struct {
    const char* count;
    bool damaged;
  } cases[] = {{"2", false}, {"2000000000", true}, {"-3", true}, {"5", true}, {"1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    CMEVKJJointArray joints;
    CMEVKJFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("count.vkj", std::string("T_Jointes ") + c.count + " { " + entries).c_str()));
    file.ReadJoints(joints);
    EXPECT_EQ(c.damaged, file.IsDamaged() != FALSE) << file.GetDamage();
    if (c.damaged) {
      // The message must quote the count as the file writes it, sign included, as in "-3".
      EXPECT_NE(std::string(file.GetDamage()).find(c.count), std::string::npos) << file.GetDamage();
    }
  }
}
