// Automatic weights: the second joint and the blend chosen from the joints'
// kinds and influence ranges.
#include <gtest/gtest.h>

#include <cmath>

#include "JointContainer.h"
#include "ModelTestSupport.h"

namespace {

// One vertex and what the binding must leave in it: the id in JIT[1] and both weights, which add
// up to 1 in each case below.
struct WeightCase {
  const char* pszName;
  CVector3 pos;
  int iExpectedSecond;
  float fExpectedWei0;
  float fExpectedWei1;
};

// Root 0 -> J (id 1, origin (0,0,0)) -> children K (id 2, origin (2,0,0))
// and L (id 300, origin (-2,0,0)). Vertices are bound to J.
class AutoWeightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_joints.Init();
    // The parent's id comes first, then the new joint's own, so a parent is added before its
    // children.
    m_joints.AddJoint(0, 1);
    m_joints.AddJoint(1, 2);
    // 300 does not fit in a byte, so an id narrowed on its way into JIT would fail the tie test
    // below.
    m_joints.AddJoint(1, 300);
    J().OPOS = {0.0f, 0.0f, 0.0f};
    K().OPOS = {2.0f, 0.0f, 0.0f};
    L().OPOS = {-2.0f, 0.0f, 0.0f};
  }

  CMEJoint& J() { return *m_joints.GetJoint(1); }
  CMEJoint& K() { return *m_joints.GetJoint(2); }
  CMEJoint& L() { return *m_joints.GetJoint(300); }

  void Check(std::initializer_list<WeightCase> cases, int iBoundTo = 1) {
    for (const WeightCase& c : cases) {
      CMEMesh* pMesh = modeltest::PointMesh(0, {c.pos});
      ME_VERTEX& v = pMesh->m_aVertices[0];
      v.JIT[0] = iBoundTo;
      v.JIT[1] = -7;  // whatever was there before
      CMEJointArray joints;
      m_joints.GetJointArray(joints);
      // -1 sets no filter: the vertex is handled whichever joint it is bound to.
      joints.AutoBindWeights(*pMesh, -1);
      SCOPED_TRACE(c.pszName);
      EXPECT_EQ(v.JIT[0], iBoundTo);
      EXPECT_EQ(v.JIT[1], c.iExpectedSecond);
      EXPECT_NEAR(v.WEI[0], c.fExpectedWei0, 1e-6f);
      EXPECT_NEAR(v.WEI[1], c.fExpectedWei1, 1e-6f);
      delete pMesh;
    }
  }

  CMEJointContainer m_joints;
};

TEST_F(AutoWeightTest, SkinJointBlendsWithItsParentByDistance) {
  J().JTP = JTYPE_SKIN;
  J().SRG = 2.0f;
  // The parent's share is distance / SRG, held at 1: 0.5 / 2 gives 0.25, while 3 / 2 gives 1.
  Check({{"inside the range", {0.5f, 0.0f, 0.0f}, 0, 0.75f, 0.25f},
         {"beyond the range", {3.0f, 0.0f, 0.0f}, 0, 0.0f, 1.0f}});
  J().SRG = 0.0f;
  Check({{"no range, on the origin", {0.0f, 0.0f, 0.0f}, 0, 1.0f, 0.0f},
         {"no range, off the origin", {0.1f, 0.0f, 0.0f}, 0, 0.0f, 1.0f}});
}

TEST_F(AutoWeightTest, BoneJointTakesTheNearestEndInRange) {
  J().BRG = 1.0f;
  K().BRG = 2.0f;
  // A bone keeps (distance / range + 1) / 2, running from one half near the end to 1 at its range:
  // 0.5 / 1 gives 0.75, and 0.4 from K with range 2 gives 0.6. In the last case K lies exactly its
  // range of 2 away and is not chosen either.
  Check({{"near its own origin: the parent", {0.5f, 0.0f, 0.0f}, 0, 0.75f, 0.25f},
         {"near the child's origin: the child", {1.6f, 0.0f, 0.0f}, 2, 0.6f, 0.4f},
         {"on its own origin: no candidate there", {0.0f, 0.0f, 0.0f}, 0, 1.0f, 0.0f}});
  // At 0.9 from J and 1.1 from K both qualify; the nearer, J's parent, wins.
  Check({{"nearer end wins", {0.9f, 0.0f, 0.0f}, 0, (0.9f + 1.0f) * 0.5f, 1.0f - (0.9f + 1.0f) * 0.5f}});
}

TEST_F(AutoWeightTest, EqualChildDistancesKeepTheEarlierChild) {
  K().BRG = 5.0f;
  L().BRG = 5.0f;
  // Both children are sqrt(4 + 1) = 2.236 away, so the vertex keeps (0.447 + 1) / 2 = 0.724.
  Check({{"ties go to the first child", {0.0f, 1.0f, 0.0f}, 2, (std::sqrt(5.0f) / 5.0f + 1.0f) * 0.5f,
          1.0f - (std::sqrt(5.0f) / 5.0f + 1.0f) * 0.5f}});
  K().BRG = 0.0f;
  Check({{"a child without range is no candidate: id 300 is chosen", {0.0f, 1.0f, 0.0f}, 300,
          (std::sqrt(5.0f) / 5.0f + 1.0f) * 0.5f, 1.0f - (std::sqrt(5.0f) / 5.0f + 1.0f) * 0.5f}});
}

TEST_F(AutoWeightTest, LeafBoneOffersOnlyItsParent) {
  K().BRG = 1.0f;
  // K's parent is 1, so the 0 expected out of range means no second joint; in the cases bound to
  // J, parent and none are both 0.
  Check({{"close to its origin", {2.2f, 0.0f, 0.0f}, 1, 0.6f, 0.4f},
         {"out of range", {3.5f, 0.0f, 0.0f}, 0, 1.0f, 0.0f}},
        2);
}

TEST_F(AutoWeightTest, FilterAndUnboundVerticesAreLeftAlone) {
  J().JTP = JTYPE_SKIN;
  J().SRG = 2.0f;
  CMEMesh* pMesh = modeltest::PointMesh(0, {{0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}});
  ME_VERTEX* v = pMesh->m_aVertices.GetData();
  v[0].JIT[0] = 1;
  v[1].JIT[0] = 0;   // unbound
  v[2].JIT[0] = 42;  // names no joint
  // Marker values that a vertex passed over must still hold afterwards.
  for (int i = 0; i < 3; ++i) v[i].JIT[1] = 9, v[i].WEI[1] = 0.5f;
  CMEJointArray joints;
  m_joints.GetJointArray(joints);
  // No vertex is bound to 5, so this run must change nothing; the next, unfiltered, changes only
  // v[0].
  joints.AutoBindWeights(*pMesh, 5);
  EXPECT_EQ(v[0].JIT[1], 9);  // bound to 1, filtered out
  joints.AutoBindWeights(*pMesh, -1);
  EXPECT_EQ(v[0].JIT[1], 0);
  EXPECT_EQ(v[1].JIT[1], 9);
  EXPECT_EQ(v[2].JIT[1], 9);
  EXPECT_EQ(v[2].WEI[1], 0.5f);
  delete pMesh;
}

}  // namespace
