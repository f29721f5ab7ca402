// Key-frame evaluation, the hierarchy pass and skinning, on small skeletons
// whose results can be worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "JointContainer.h"
#include "MeshContainer.h"
#include "ModelTestSupport.h"

using modeltest::Key;

namespace {

constexpr float kTol = 1e-5f;

// Root, joint 1 under it, one motion (id 0).
class PoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_joints.Init();
    m_joints.AddJoint(0, -1);
    m_joints.AddMotion(-1);
  }

  CMEKeyFrameList& Keys(int jointId) { return *m_joints.GetKeyFrameList(jointId, 0); }

  // x of joint 1's evaluated position at the frame.
  float EvalX(int frame) {
    CMEDLLWeightArray plugins;
    m_joints.GetWeightDllList().GetArray(plugins);
    CVector3 pos, scale;
    CQuaternion rot;
    EvalJointAtFrame(*m_joints.GetJoint(1), pos, rot, scale, 0, frame, plugins);
    return pos.x;
  }

  CMEJointContainer m_joints;
};

TEST_F(PoseTest, SingleKeyInterpolatesFromRestThenHolds) {
  Key(Keys(1), 10, 10.0f);
  for (auto [frame, x] : {std::pair{0, 0.0f}, {5, 5.0f}, {10, 10.0f}, {15, 10.0f}}) {
    EXPECT_FLOAT_EQ(EvalX(frame), x) << "frame " << frame;
  }
}

TEST_F(PoseTest, JointWithoutKeysGivesRestValues) {
  CMEDLLWeightArray plugins;
  CVector3 pos, scale;
  CQuaternion rot;
  EXPECT_EQ(EvalJointAtFrame(*m_joints.GetJoint(1), pos, rot, scale, 0, 3, plugins), 0);
  EXPECT_EQ(EvalJointAtFrame(*m_joints.GetJoint(1), pos, rot, scale, 7, 3, plugins), 0);
  EXPECT_EQ(rot.w, 1.0f);
  EXPECT_EQ(scale.y, 1.0f);
}

TEST_F(PoseTest, RepeatWrapsEachCycleFromRest) {
  Key(Keys(1), 0, 0.0f);
  Key(Keys(1), 10, 10.0f);
  Keys(1).SetRepeat(1);
  EXPECT_FLOAT_EQ(EvalX(15), EvalX(5));
  EXPECT_FLOAT_EQ(EvalX(10), 10.0f);  // frame L itself belongs to the first cycle
  EXPECT_FLOAT_EQ(EvalX(20), 0.0f);

  Keys(1).RemoveAll();
  Key(Keys(1), 5, 5.0f);
  Key(Keys(1), 10, 10.0f);
  // From the rest values at 10 towards the key at 5 shifted to 15: u = 0.4.
  EXPECT_FLOAT_EQ(EvalX(12), 2.0f);

  Keys(1).RemoveAll();
  Key(Keys(1), 0, 3.0f);
  EXPECT_FLOAT_EQ(EvalX(7), 3.0f);
}

TEST_F(PoseTest, CurvePluginsShapeTheWayIntoTheirKey) {
  ASSERT_EQ(m_joints.AddWeightDll(modeltest::RealCurvePlugin().c_str()), 1);      // GID 0
  ASSERT_EQ(m_joints.AddWeightDll(modeltest::FakeCurvePlugin("Hostile").c_str()), 1);  // GID 1
  Key(Keys(1), 0, 0.0f);
  ME_KEYFRAME* pEnd = Key(Keys(1), 4, 4.0f);
  struct Case {
    int iGWID;
    int iWType;
    float fX;  // at frame 3, linear parameter 0.75
  };
  const Case cases[] = {
      {0, 1, 2.0f},  // 1 - sqrt(0.25)
      {0, 2, 4.0f * std::sqrt(0.75f)},
      {0, 9, 3.0f},  // unknown curve: linear
      {1, 0, 3.0f},  // NaN: linear
      {1, 1, 6.0f},  // 1.5 kept: the pose overshoots past the key at 4
      {1, 2, 0.0f},  // -0.5 held to 0
      {1, 3, 3.0f},  // -1: linear
      {1, 4, 3.0f},  // infinity: linear
      {1, 5, 3.0f},  // -infinity: linear
      {7, 1, 3.0f},  // no plug-in with that GID: linear
  };
  for (const Case& c : cases) {
    pEnd->GWID = c.iGWID;
    pEnd->WTYPE = c.iWType;
    EXPECT_FLOAT_EQ(EvalX(3), c.fX) << "GWID " << c.iGWID << " curve " << c.iWType;
  }
}

CQuaternion Expected(const CVector3& axis, float degrees) {
  CQuaternion q, n;
  CQuaternion::FromAxisAngle(q, axis, degrees * kDegreesToRadians);
  return CQuaternion::Normalize(n, q);
}

void ExpectQuaternion(const CQuaternion& a, const CQuaternion& b) {
  EXPECT_NEAR(a.x, b.x, kTol);
  EXPECT_NEAR(a.y, b.y, kTol);
  EXPECT_NEAR(a.z, b.z, kTol);
  EXPECT_NEAR(a.w, b.w, kTol);
}

TEST_F(PoseTest, AxisJointsTurnAboutTheirHingeRow) {
  CMEJoint& joint = *m_joints.GetJoint(1);
  Key(Keys(1), 0, 0.0f)->ROT = 90.0f;
  Key(Keys(1), 10, 0.0f)->ROT = 90.0f;
  CMEDLLWeightArray plugins;
  CVector3 pos, scale;
  CQuaternion rot;

  joint.RTP = ROTTYPE_AXISY;
  EvalJointAtFrame(joint, pos, rot, scale, 0, 4, plugins);
  ExpectQuaternion(rot, Expected({0.0f, 1.0f, 0.0f}, 90.0f));

  // Rest direction a quarter turn about Z: the rows of the conjugate's
  // matrix are X = (0, -1, 0), Y = (1, 0, 0), Z = (0, 0, 1). A swapped row
  // order would give AxisX the Z row.
  const float s = std::sqrt(0.5f);
  CQuaternion::Set(joint.ODIR, 0.0f, 0.0f, s, s);
  joint.RTP = ROTTYPE_AXISX;
  EvalJointAtFrame(joint, pos, rot, scale, 0, 4, plugins);
  ExpectQuaternion(rot, Expected({0.0f, -1.0f, 0.0f}, 90.0f));
  joint.RTP = ROTTYPE_AXISY;
  EvalJointAtFrame(joint, pos, rot, scale, 0, 4, plugins);
  ExpectQuaternion(rot, Expected({1.0f, 0.0f, 0.0f}, 90.0f));
  joint.RTP = ROTTYPE_AXISZ;
  EvalJointAtFrame(joint, pos, rot, scale, 0, 4, plugins);
  ExpectQuaternion(rot, Expected({0.0f, 0.0f, 1.0f}, 90.0f));
}

void ExpectPoint(const float* p, float x, float y, float z) {
  EXPECT_NEAR(p[0], x, kTol);
  EXPECT_NEAR(p[1], y, kTol);
  EXPECT_NEAR(p[2], z, kTol);
}

TEST_F(PoseTest, ChildFollowsItsParentsRotationAndSkinningAgrees) {
  m_joints.GetJoint(1)->OPOS = {0.0f, 1.0f, 0.0f};
  const float s = std::sqrt(0.5f);
  ME_KEYFRAME* pRootKey = Key(Keys(0), 0, 0.0f);
  pRootKey->QROT[2] = s;  // a quarter turn about Z
  pRootKey->QROT[3] = s;

  CMEJointAbsoluteArray pose;
  m_joints.CalcPose(pose, 0, 0);
  ASSERT_EQ(pose.GetSize(), 2);
  const ME_JOINTABSOLUTE& child = *pose.GetJointAbsolute(1);
  ExpectPoint(&child.ABPOS.x, 1.0f, 0.0f, 0.0f);

  CMEMesh* pMesh = modeltest::PointMesh(0, {{0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {5.0f, 0.0f, 0.0f}});
  pMesh->m_aVertices[0].JIT[0] = 1;
  pMesh->m_aVertices[1].JIT[0] = 1;
  CMEJointArray joints;
  m_joints.GetJointArray(joints);
  pose.SkinMesh(*pMesh, joints);
  ExpectPoint(pMesh->m_aVertices[0].PW, 1.0f, 0.0f, 0.0f);  // on the child's origin: its ABPOS
  ExpectPoint(pMesh->m_aVertices[1].PW, 2.0f, 0.0f, 0.0f);
  ExpectPoint(pMesh->m_aVertices[2].PW, 5.0f, 0.0f, 0.0f);  // unbound: rest
  delete pMesh;
}

TEST_F(PoseTest, AJointUnderTwoTurnedAncestorsTakesTheLowerTurnFirst) {
  // Root - 1 at (0, 1, 0), a quarter turn about Z - 2 at (0, 2, 0), a
  // quarter turn about X - 3 at (0, 2, 1). Worked by hand in the program's
  // convention (a key's turn maps (0, 1, 0) to (1, 0, 0) about Z and
  // (0, 0, 1) to (0, 1, 0) about X): joint 2 sits at (0, 1, 0) + (1, 0, 0);
  // joint 3's offset (0, 0, 1) is turned by 2's turn first, to (0, 1, 0),
  // then by 1's, to (1, 0, 0). Taking the turns in the other order puts 3 at
  // (1, 2, 0).
  m_joints.AddJoint(1, 2);
  m_joints.AddJoint(2, 3);
  m_joints.GetJoint(1)->OPOS = {0.0f, 1.0f, 0.0f};
  m_joints.GetJoint(2)->OPOS = {0.0f, 2.0f, 0.0f};
  m_joints.GetJoint(3)->OPOS = {0.0f, 2.0f, 1.0f};
  const float s = std::sqrt(0.5f);
  ME_KEYFRAME* pAboutZ = Key(Keys(1), 0, 0.0f);
  pAboutZ->QROT[2] = s, pAboutZ->QROT[3] = s;
  ME_KEYFRAME* pAboutX = Key(Keys(2), 0, 0.0f);
  pAboutX->QROT[0] = s, pAboutX->QROT[3] = s;

  CMEJointAbsoluteArray pose;
  m_joints.CalcPose(pose, 0, 0);
  ExpectPoint(&pose.GetJointAbsolute(2)->ABPOS.x, 1.0f, 1.0f, 0.0f);
  ExpectPoint(&pose.GetJointAbsolute(3)->ABPOS.x, 2.0f, 1.0f, 0.0f);
  // The joint frame agrees: 3's origin through its TRS lands on its ABPOS.
  ExpectPoint(&pose.GetJointAbsolute(3)->TRS.m[12], 2.0f, 1.0f, 0.0f);

  // A point one further along 3's local Z, bound to 3, and one bound to 2
  // beside it along X (a quarter turn about X leaves it; 1's turn maps
  // (1, 0, 0) to (0, -1, 0)).
  CMEMesh* pMesh = modeltest::PointMesh(0, {{0.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 0.0f}});
  pMesh->m_aVertices[0].JIT[0] = 3;
  pMesh->m_aVertices[1].JIT[0] = 2;
  CMEJointArray joints;
  m_joints.GetJointArray(joints);
  pose.SkinMesh(*pMesh, joints);
  ExpectPoint(pMesh->m_aVertices[0].PW, 3.0f, 1.0f, 0.0f);
  ExpectPoint(pMesh->m_aVertices[1].PW, 1.0f, 0.0f, 0.0f);
  delete pMesh;
}

TEST_F(PoseTest, SkinningBlendsTwoJointsByTheFirstWeight) {
  for (int i = 0; i < 2; ++i) m_joints.AddJoint(0, -1);  // joints 2 and 3
  Key(Keys(0), 0, 0.0f, 0.0f, 8.0f);
  Key(Keys(3), 0, 4.0f);
  CMEJointAbsoluteArray pose;
  m_joints.CalcPose(pose, 0, 0);
  CMEJointArray joints;
  m_joints.GetJointArray(joints);

  CMEMesh* pMesh = modeltest::PointMesh(0, {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f},
                                            {1.0f, 1.0f, 1.0f}});
  ME_VERTEX* v = pMesh->m_aVertices.GetData();
  v[0].JIT[0] = 3, v[0].WEI[0] = 0.25f, v[0].WEI[1] = 0.0f;   // one joint: follows it fully
  v[1].JIT[0] = 3, v[1].WEI[0] = 0.25f, v[1].WEI[1] = 0.75f;  // second joint: the root
  v[2].JIT[0] = 99;                                           // names no joint: rest
  v[3].JIT[0] = 3, v[3].JIT[1] = 99, v[3].WEI[0] = 0.25f;     // second names no joint
  pose.SkinMesh(*pMesh, joints);
  ExpectPoint(v[0].PW, 5.0f, 1.0f, 9.0f);
  ExpectPoint(v[1].PW, 2.0f, 1.0f, 9.0f);
  ExpectPoint(v[2].PW, 1.0f, 1.0f, 1.0f);
  ExpectPoint(v[3].PW, 5.0f, 1.0f, 9.0f);
  delete pMesh;
}

TEST_F(PoseTest, RestPoseLeavesEveryVertexInPlace) {
  m_joints.GetJoint(1)->OPOS = {0.0f, 3.0f, 0.0f};
  CMEJointAbsoluteArray pose;
  m_joints.CalcPose(pose, 0, 0);
  CMatrix4 identity;
  CMatrix4::Identity(identity);
  for (int i = 0; i < pose.GetSize(); ++i) EXPECT_EQ(std::memcmp(&pose[i].ABTRS, &identity, sizeof(identity)), 0);
  CMEMesh* pMesh = modeltest::PointMesh(0, {{0.5f, 2.0f, -1.0f}});
  pMesh->m_aVertices[0].JIT[0] = 1;
  CMEJointArray joints;
  m_joints.GetJointArray(joints);
  pose.SkinMesh(*pMesh, joints);
  EXPECT_EQ(std::memcmp(pMesh->m_aVertices[0].PW, pMesh->m_aVertices[0].POS, sizeof(float) * 3), 0);
  delete pMesh;
}

// The container poses from the joints themselves; the result must be the
// one the snapshot of full copies gives, bit for bit.
TEST_F(PoseTest, ContainerPoseEqualsTheSnapshotPath) {
  ASSERT_EQ(m_joints.AddWeightDll(modeltest::RealCurvePlugin().c_str()), 1);
  for (int i = 0; i < 6; ++i) m_joints.AddJoint(i % 3, -1);
  CArrayBuffer<int> ids;
  m_joints.DeleteJoint(ids, 4, 0);  // a gap in the ids
  int n = 0;
  ForEachElement(m_joints.GetJointList(), [&](CMEJoint* p) {
    p->RTP = static_cast<BYTE>(n % 4);
    p->OPOS = {0.1f * n, 1.0f + n, -0.5f * n};
    CMEKeyFrameList& keys = p->GetMotionFrames().GetMotionFrame(0)->GetKeyFrameList();
    for (int k = 0; k < 4; ++k) {
      ME_KEYFRAME* pKey = Key(keys, 7 * k + n, 0.3f * k, -0.2f * n, 0.1f * (k + n));
      pKey->ROT = 15.0f * (k + n);
      pKey->QROT[0] = 0.2f * k;
      pKey->SCA[1] = 1.0f + 0.1f * k;
      pKey->GWID = 0;
      pKey->WTYPE = k % 3;
    }
    keys.SetRepeat(n % 2);
    ++n;
  });
  for (int frame : {0, 3, 11, 40}) {
    CMEJointAbsoluteArray fast, reference;
    m_joints.CalcPose(fast, 0, frame);
    CMEJointArray snapshot;
    m_joints.GetJointArray(snapshot);
    CMEDLLWeightArray plugins;
    m_joints.GetWeightDllList().GetArray(plugins);
    reference.SetSize(snapshot.GetSize());
    snapshot.EvalPose(reference, 0, frame, plugins);
    reference.CalcHierarchy(snapshot);
    ASSERT_EQ(fast.GetSize(), reference.GetSize());
    EXPECT_EQ(std::memcmp(fast.GetData(), reference.GetData(), sizeof(ME_JOINTABSOLUTE) * fast.GetSize()), 0)
        << "frame " << frame;
  }
}

}  // namespace
