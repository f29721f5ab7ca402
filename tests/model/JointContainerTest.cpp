// The joint container: motions across joints, joint deletion, the pose
// cache, export helpers, and skeletons that came damaged from outside.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "JointContainer.h"
#include "MeshContainer.h"
#include "ModelTestSupport.h"

using modeltest::Key;

using modeltest::Children;

namespace {

std::vector<int> JointIds(const CMEJointContainer& c) {
  std::vector<int> ids;
  ForEachElement(const_cast<CMEJointList&>(c.GetJointList()), [&](const CMEJoint* p) { ids.push_back(p->ID); });
  return ids;
}

// 0 -> 1 -> 2 -> 3
void Chain(CMEJointContainer& c) {
  c.Init();
  for (int i = 1; i <= 3; ++i) c.AddJoint(i - 1, -1);
}

TEST(JointContainer, StartsEmptyAndInitMakesTheRoot) {
  CMEJointContainer c;
  EXPECT_EQ(c.GetMotionId(), -1);
  EXPECT_EQ(c.GetFrame(), -1);
  EXPECT_EQ(c.GetUpdate(), 1);
  EXPECT_EQ(c.GetJointList().GetSize(), 0);
  c.Init();
  ASSERT_NE(c.GetRootJoint(), nullptr);
  EXPECT_EQ(c.GetRootJoint()->JNM, "Root");
  CMEJointAbsoluteArray pose;
  c.GetJointAbsoluteArray(pose);
  ASSERT_EQ(pose.GetSize(), 1);
  EXPECT_EQ(pose[0].JID, 0);
  EXPECT_EQ(pose[0].ABSCA.x, 1.0f);
  EXPECT_EQ(pose[0].ABTRS.m[15], 1.0f);
}

TEST(JointContainer, MotionsReachEveryJoint) {
  CMEJointContainer c;
  c.Init();
  for (int i = 0; i < 4; ++i) c.AddJoint(0, -1);
  const int m = c.AddMotion(-1);
  EXPECT_STREQ(c.GetMotionData(m)->NAME, "新規");
  ForEachElement(c.GetJointList(), [&](const CMEJoint* p) { EXPECT_NE(p->GetMotionFrames().GetMotionFrame(m), nullptr); });
  EXPECT_EQ(c.AddJoint(2, -1), 5);
  EXPECT_NE(c.GetMotionFrame(5, m), nullptr);  // joints added later get the motion too

  Key(*c.GetKeyFrameList(1, m), 0, 1.0f);
  Key(*c.GetKeyFrameList(2, m), 15, 1.0f);
  Key(*c.GetKeyFrameList(3, m), 40, 1.0f)->GWID = 3;
  Key(*c.GetKeyFrameList(3, m), 3000, 1.0f);
  EXPECT_EQ(c.GetMotionLength(m), 3000);
  CArrayBuffer<int> marks;
  c.GetKeyFrameMarks(marks, m, 3000);
  ASSERT_EQ(marks.GetSize(), 3000);
  EXPECT_EQ(marks[0] + marks[15] + marks[40], 3);
  EXPECT_EQ(marks[1], 0);

  const int d = c.DuplicateMotion(m);
  EXPECT_STREQ(c.GetMotionData(d)->NAME, "新規");
  EXPECT_EQ(c.GetKeyFrameAtFrame(3, d, 40)->GWID, 3);
  EXPECT_EQ(c.GetNextKeyFrame(2, d, 0)->FVAL, 15);
  c.GetMotionData(d)->EXPORT = 0;
  CArrayBuffer<ME_MOTIONFRAMEDATA> exported;
  c.GetExportMotions(exported);
  ASSERT_EQ(exported.GetSize(), 1);
  EXPECT_EQ(exported[0].ID, m);

  c.DeleteMotion(m);
  EXPECT_EQ(c.GetMotionCount(), 1);
  EXPECT_EQ(c.GetMotionFrame(1, m), nullptr);
  EXPECT_EQ(c.GetMotionLength(m), -1);
}

TEST(JointContainer, DeletingAJointAloneOrWithItsSubtree) {
  CMEJointContainer alone;
  Chain(alone);
  CArrayBuffer<int> ids;
  alone.DeleteJoint(ids, 2, 0);
  ASSERT_EQ(ids.GetSize(), 1);
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(JointIds(alone), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(alone.GetJoint(3)->GetParentId(), 1);
  EXPECT_EQ(Children(*alone.GetJoint(1)), (std::vector<int>{3}));

  CMEJointContainer subtree;
  Chain(subtree);
  subtree.DeleteJoint(ids, 2, 1);
  EXPECT_EQ(std::vector<int>(ids.GetData(), ids.GetData() + ids.GetSize()), (std::vector<int>{2, 3}));
  EXPECT_EQ(JointIds(subtree), (std::vector<int>{0, 1}));
  EXPECT_EQ(Children(*subtree.GetJoint(1)), (std::vector<int>{}));

  subtree.DeleteJoint(ids, 0, 1);  // the root stays
  EXPECT_EQ(ids.GetSize(), 0);
  EXPECT_NE(subtree.GetRootJoint(), nullptr);
}

TEST(JointContainer, PoseCacheRecomputesOnlyWhenAsked) {
  CMEJointContainer c;
  c.Init();
  c.AddJoint(0, -1);
  const int m = c.AddMotion(-1);
  ME_KEYFRAME* pKey = Key(*c.GetKeyFrameList(1, m), 0, 1.0f);
  c.UpdatePose(m, 0);
  CMEJointAbsoluteArray pose;
  c.GetJointAbsoluteArray(pose);
  EXPECT_EQ(pose.GetJointAbsolute(1)->POS.x, 1.0f);
  pKey->POS[0] = 2.0f;
  c.UpdatePose(m, 0);  // same motion and frame, not marked: the cache stands
  c.GetJointAbsoluteArray(pose);
  EXPECT_EQ(pose.GetJointAbsolute(1)->POS.x, 1.0f);
  c.SetUpdate();
  c.GetJointAbsoluteArray(pose);
  EXPECT_EQ(pose.GetJointAbsolute(1)->POS.x, 2.0f);

  CMEJointAbsoluteArray fresh;
  pKey->POS[0] = 3.0f;
  c.CalcPose(fresh, m, 0);  // computes without touching the cache
  EXPECT_EQ(fresh.GetJointAbsolute(1)->POS.x, 3.0f);
  c.GetJointAbsoluteArray(pose);
  EXPECT_EQ(pose.GetJointAbsolute(1)->POS.x, 2.0f);
}

TEST(JointContainer, MeshParentJointIsTheTopmostUsedJoint) {
  CMEJointContainer c;
  c.Init();
  for (int i = 1; i <= 6; ++i) c.AddJoint(i == 6 ? 4 : 0, i);
  CMEMesh* pMesh = modeltest::PointMesh(0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  ME_VERTEX* v = pMesh->m_aVertices.GetData();
  v[0].JIT[0] = 6, v[1].JIT[0] = 4;
  v[2].JIT[0] = 0, v[2].WEI[0] = 0.0f;  // weight 0: not used
  EXPECT_EQ(c.GetMeshParentJoint(*pMesh)->ID, 4);
  v[2].WEI[0] = 0.5f;
  EXPECT_EQ(c.GetMeshParentJoint(*pMesh)->ID, 0);
  for (int i = 0; i < 3; ++i) v[i].WEI[0] = 0.0f;
  EXPECT_EQ(c.GetMeshParentJoint(*pMesh)->ID, 0);
  delete pMesh;
}

TEST(JointContainer, CopyCarriesJointsMotionsAndPlugins) {
  CMEJointContainer source;
  Chain(source);
  const int m = source.AddMotion(-1);
  Key(*source.GetKeyFrameList(2, m), 4, 1.0f);
  ASSERT_EQ(source.AddWeightDll(modeltest::RealCurvePlugin().c_str()), 1);
  source.UpdatePose(m, 2);
  CMEJointContainer copy;
  copy.Copy(source);
  EXPECT_EQ(JointIds(copy), JointIds(source));
  EXPECT_EQ(copy.GetKeyFrameList(2, m)->GetSize(), 1);
  EXPECT_EQ(copy.GetMotionId(), m);
  EXPECT_EQ(copy.GetFrame(), 2);
  EXPECT_EQ(copy.GetPoseCache().GetSize(), 4);
  CMEDLLWeightArray plugins;
  copy.GetWeightDllList().GetArray(plugins);
  ASSERT_EQ(plugins.GetSize(), 1);
  EXPECT_FLOAT_EQ(plugins[0]->CalcWeight(1, 0.75f), 0.5f);
}

// A key naming a plug-in this run has not loaded keeps its curve for the next
// save and shapes as a straight line meanwhile; the missing name is given
// once however many keys name it. A key naming none gets the default curve.
TEST(JointContainer, KeysNamingAPluginNotLoadedKeepTheirCurve) {
  CMEJointContainer c;
  c.Init();
  ASSERT_EQ(c.AddWeightDll(modeltest::RealCurvePlugin().c_str()), 1);
  const int m = c.AddMotion(-1);
  CMEKeyFrameList& keys = *c.GetKeyFrameList(0, m);
  for (int frame : {4, 8}) {
    ME_KEYFRAME* pKey = Key(keys, frame, 1.0f);
    std::strcpy(pKey->FNM, "C:\\Weight\\NotHere.DLL");
    pKey->GWID = 3;
    pKey->WTYPE = 2;
  }
  ME_KEYFRAME* pPlain = Key(keys, 12, 1.0f);
  pPlain->GWID = 3;
  pPlain->WTYPE = 2;
  EXPECT_EQ(c.ResolveWeightDllIds(), std::vector<std::string>{"C:\\Weight\\NotHere.DLL"});
  for (int frame : {4, 8}) {
    const ME_KEYFRAME* pKey = keys.GetKeyFrameAtFrame(frame);
    EXPECT_EQ(pKey->GWID, kUnloadedCurvePlugin);
    EXPECT_EQ(pKey->WTYPE, 2);
  }
  EXPECT_EQ(pPlain->GWID, 0);
  EXPECT_EQ(pPlain->WTYPE, 0);
  c.StoreWeightDllNames();
  EXPECT_STREQ(keys.GetKeyFrameAtFrame(4)->FNM, "C:\\Weight\\NotHere.DLL");
  EXPECT_EQ(pPlain->FNM, modeltest::RealCurvePlugin());
  // Shaped as a straight line, not by the loaded plug-in's curve of that number.
  CMEDLLWeightArray plugins;
  c.GetWeightDllList().GetArray(plugins);
  EXPECT_NE(ShapeInterpolation(plugins, 0, 2, 0.25f), 0.25f);
  EXPECT_EQ(ShapeInterpolation(plugins, kUnloadedCurvePlugin, 2, 0.25f), 0.25f);
}

// --- skeletons damaged from outside -----------------------------------------

// A container whose joints are put together without the container's own
// operations, as a file reader might.
struct RawJoint {
  int id;
  int parent;
  std::vector<int> children;
};

void BuildRaw(CMEJointContainer& c, std::initializer_list<RawJoint> joints) {
  c.CleanUp();
  c.AddMotion(-1);
  for (const RawJoint& r : joints) {
    CMEJoint joint;
    joint.ID = r.id;
    joint.m_iParentId = r.parent;
    joint.OPOS = {static_cast<float>(r.id), 1.0f, 0.0f};
    joint.JTP = r.id % 2 == 0 ? JTYPE_BONE : JTYPE_SKIN;
    joint.BRG = 5.0f;
    joint.SRG = 5.0f;
    for (int child : r.children) joint.AddChild(child);
    joint.AddMotionFrame(0);
    Key(joint.GetMotionFrames().GetMotionFrame(0)->GetKeyFrameList(), 2, 1.0f, 0.5f);
    c.GetJointList().AddCopy(joint);
  }
}

// Posing, weighting and skinning must come through any skeleton.
void PoseWeightAndSkin(CMEJointContainer& c) {
  CMEMesh* pMesh = modeltest::PointMesh(0, {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 3, 3}, {0, 2, 0}});
  const int bindings[5][2] = {{1, 0}, {2, 5}, {77, 0}, {3, -4}, {0, 9}};
  for (int i = 0; i < 5; ++i) {
    pMesh->m_aVertices[i].JIT[0] = bindings[i][0];
    pMesh->m_aVertices[i].JIT[1] = bindings[i][1];
    pMesh->m_aVertices[i].WEI[1] = 0.5f;
  }
  CMEMeshContainer meshes;
  meshes.AddMesh(pMesh);
  for (int frame : {0, 1, 5}) {
    c.UpdatePose(0, frame);
    meshes.AutoBindAll(c);
    c.DeformMesh(*pMesh);
  }
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(pMesh->m_aVertices[i].PW[k]));
  }
  CArrayBuffer<int> ids;
  c.GetJointList().GetSubtreeIds(ids, 0);
  c.GetMeshParentJoint(*pMesh);
}

TEST(DamagedSkeleton, PosingWeightingAndSkinningNeverFail) {
  const std::initializer_list<RawJoint> trees[] = {
      {{0, 0, {1}}, {1, 0, {2}}, {2, 9, {}}},                // dangling parent
      {{0, 0, {}}, {1, 2, {2}}, {2, 1, {1}}},                // cycle off the root
      {{0, 0, {1, 1}}, {1, 0, {0, 1}}},                      // root and self as children
      {{0, 0, {1}}, {1, 0, {}}, {1, 0, {2}}, {2, 1, {}}},    // duplicated id
      {{1, 2, {2}}, {2, 1, {1}}},                            // no root
      {{0, 0, {5, -3}}, {-3, 0, {}}},                        // negative id, missing child
      {{0, 0, {}}},                                          // the root alone
  };
  for (const auto& tree : trees) {
    CMEJointContainer c;
    BuildRaw(c, tree);
    PoseWeightAndSkin(c);
  }
}

TEST(DamagedSkeleton, ValidationRefusesWhatItCannotMend) {
  const std::initializer_list<RawJoint> refused[] = {
      {{0, 0, {1}}, {1, 0, {}}, {1, 0, {}}},
      {{1, 1, {}}},
      {{0, 0, {}}, {-2, 0, {}}},
  };
  for (const auto& tree : refused) {
    CMEJointContainer c;
    BuildRaw(c, tree);
    const std::vector<int> before = JointIds(c);
    EXPECT_EQ(c.ValidateJointTree(), 0);
    EXPECT_EQ(JointIds(c), before);
  }
}

TEST(DamagedSkeleton, ValidationMendsParentsChildrenAndFrames) {
  CMEJointContainer c;
  BuildRaw(c, {{0, 4, {1, 7, 1, 0}}, {1, 0, {2}}, {2, 3, {3}}, {3, 2, {2}}, {4, 11, {}}});
  c.GetMotionDataList().AddMotionData(-1);  // joints lack this motion's frame
  ForEachElement(c.GetJointList(), [](CMEJoint* p) { p->GetMotionFrames().AddMotionFrame(0); });  // repeated frame
  CMEMeshList meshes;
  meshes.AddTail(modeltest::PointMesh(0, {{0, 0, 0}, {0, 0, 0}}));
  ME_VERTEX* v = CMEMeshList::GetAt(meshes.GetHeadPosition())->m_aVertices.GetData();
  v[0].JIT[0] = 9, v[0].JIT[1] = 3;
  v[1].JIT[0] = 2, v[1].JIT[1] = 8, v[1].WEI[1] = 0.5f;

  ASSERT_EQ(c.ValidateJointTree(&meshes), 1);
  EXPECT_EQ(c.GetJoint(0)->GetParentId(), 0);
  EXPECT_EQ(c.GetJoint(4)->GetParentId(), 0);  // dangling: under the root
  // The cycle 2 -> 3 -> 2, followed from 2, is cut where it closes: 3 goes
  // under the root and keeps 2 below it.
  EXPECT_EQ(c.GetJoint(3)->GetParentId(), 0);
  EXPECT_EQ(c.GetJoint(2)->GetParentId(), 3);
  CArrayBuffer<int> reachable;
  c.GetJointList().GetSubtreeIds(reachable, 0);
  EXPECT_EQ(reachable.GetSize(), 5);
  EXPECT_EQ(Children(*c.GetJoint(0)), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(Children(*c.GetJoint(1)), (std::vector<int>{}));
  EXPECT_EQ(Children(*c.GetJoint(3)), (std::vector<int>{2}));
  EXPECT_EQ(Children(*c.GetJoint(2)), (std::vector<int>{}));
  ForEachElement(c.GetJointList(), [](const CMEJoint* p) { EXPECT_EQ(p->GetMotionFrames().GetSize(), 2); });
  EXPECT_EQ(v[0].JIT[0], 0);
  EXPECT_EQ(v[0].JIT[1], 3);
  EXPECT_EQ(v[1].JIT[1], 0);
  EXPECT_EQ(v[1].WEI[1], 0.0f);
}

// Vertex joint ids that name no joint are cleared whatever the skeleton's
// ids look like: counting up from the root, or far apart and huge.
TEST(DamagedSkeleton, ValidationClearsVertexJointIdsThatNameNoJoint) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    std::initializer_list<RawJoint> skeleton;
    std::vector<int> kept;
    std::vector<int> cleared;
  };
  const Case cases[] = {
      // ids close together: the largest joint id and the one past it
      {{{0, 0, {}}, {1, 0, {}}, {2, 1, {}}, {5, 0, {}}}, {0, 1, 2, 5}, {3, 4, 6, 7, -1, 256, 4096, kMax, kMin}},
      // a joint id far above the joint count, and ids beside it
      {{{0, 0, {}}, {4095, 0, {}}}, {0, 4095}, {1, 4094, 4096, -4095, kMax}},
      {{{0, 0, {}}, {4096, 0, {}}}, {0, 4096}, {1, 4095, 4097, -4096, kMax}},
      {{{0, 0, {}}, {7, 0, {}}, {kMax - 1, 7, {}}, {kMax, 0, {}}},
       {0, 7, kMax - 1, kMax},
       {8, kMax - 2, -1, kMin, kMin + 1, -kMax}},
  };
  for (const Case& c : cases) {
    CMEJointContainer joints;
    BuildRaw(joints, c.skeleton);
    std::vector<int> probes = c.kept;
    probes.insert(probes.end(), c.cleared.begin(), c.cleared.end());
    // Half the probes in a second mesh, so every mesh is looked at.
    CMEMeshList meshes;
    const size_t half = probes.size() / 2;
    for (const size_t n : {half, probes.size() - half}) {
      CMEMesh* pMesh = modeltest::PointMesh(meshes.GetSize(), {});
      pMesh->m_aVertices.SetSize(static_cast<int>(n));
      meshes.AddTail(pMesh);
    }
    std::vector<ME_VERTEX*> vertices;
    ForEachElement(meshes, [&](CMEMesh* pMesh) {
      for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) vertices.push_back(&pMesh->m_aVertices[i]);
    });
    for (size_t i = 0; i < probes.size(); ++i) {
      // The other slot holds the root, so each slot is seen cleared alone.
      ME_VERTEX& v = *vertices[i];
      v.JIT[0] = probes[i], v.JIT[1] = 0, v.WEI[0] = 0.75f, v.WEI[1] = 0.25f;
    }
    ASSERT_EQ(joints.ValidateJointTree(&meshes), 1);
    for (size_t i = 0; i < probes.size(); ++i) {
      const bool bKept = i < c.kept.size();
      SCOPED_TRACE(testing::Message() << "JIT[0] " << probes[i]);
      EXPECT_EQ(vertices[i]->JIT[0], bKept ? probes[i] : 0);
      EXPECT_EQ(vertices[i]->JIT[1], 0);
      EXPECT_EQ(vertices[i]->WEI[1], 0.25f);  // a known secondary keeps its weight
    }

    // The secondary id, with its weight, the primary left as it stands.
    for (size_t i = 0; i < probes.size(); ++i) {
      ME_VERTEX& v = *vertices[i];
      v.JIT[0] = c.kept.back(), v.JIT[1] = probes[i], v.WEI[0] = 0.75f, v.WEI[1] = 0.25f;
    }
    ASSERT_EQ(joints.ValidateJointTree(&meshes), 1);
    for (size_t i = 0; i < probes.size(); ++i) {
      const bool bKept = i < c.kept.size();
      SCOPED_TRACE(testing::Message() << "JIT[1] " << probes[i]);
      EXPECT_EQ(vertices[i]->JIT[0], c.kept.back());
      EXPECT_EQ(vertices[i]->JIT[1], bKept ? probes[i] : 0);
      EXPECT_EQ(vertices[i]->WEI[1], bKept ? 0.25f : 0.0f);
      EXPECT_EQ(vertices[i]->WEI[0], 0.75f);
    }
  }
}

TEST(DamagedSkeleton, RootAloneSkinsEveryVertexInPlace) {
  CMEJointContainer c;
  c.Init();
  c.AddMotion(-1);
  CMEMesh* pMesh = modeltest::PointMesh(0, {{1, 2, 3}});
  pMesh->m_aVertices[0].JIT[0] = 4;
  c.UpdatePose(0, 10);
  c.DeformMesh(*pMesh);
  EXPECT_EQ(pMesh->m_aVertices[0].PW[2], 3.0f);
  delete pMesh;
}

}  // namespace
