// The passes over large meshes shared among threads: every item worked once,
// and the results bit for bit those of one pass over the whole mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <random>
#include <string>
#include <vector>

#include "JointContainer.h"
#include "ModelTestSupport.h"
#include "ModelWorkers.h"

namespace {

TEST(ModelWorkers, PartsCoverTheRangeOnceInLongEnoughPieces) {
  constexpr int kGrain = 100;
  struct Case {
    int count;
    int parts;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2 * kGrain - 1, 1}, Case{2 * kGrain, 2}, Case{3 * kGrain + 7, 3},
                       Case{4 * kGrain + 3, 4}, Case{100 * kGrain + 1, 4}}) {
    SCOPED_TRACE(c.count);
    std::vector<std::atomic<int>> seen(size_t(c.count));
    std::mutex lock;
    std::vector<std::pair<int, int>> parts;
    RunModelParts(c.count, kGrain, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) seen[size_t(i)].fetch_add(1);
      std::lock_guard<std::mutex> guard(lock);
      parts.emplace_back(begin, end);
    });
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(seen[size_t(i)].load(), 1) << i;
    EXPECT_EQ(static_cast<int>(parts.size()), c.parts);
    for (const auto& [begin, end] : parts) {
      if (c.parts > 1) { EXPECT_GE(end - begin, kGrain); }
    }
  }
}

// Items fed over time are taken while the producer goes on: with the
// workers free the producer waits, after its first item, until a worker has
// run it (which no reading after the producer could do); with the workers
// busy it runs first, then the items, then beside(). Every item runs once,
// beside() runs after the feed is closed, and a producer's fault is thrown
// once the items it added are done.
TEST(ModelWorkers, ItemsFedOverTimeRunWhileTheyAreProduced) {
  for (const bool bBusy : {false, true})
  for (const bool bThrows : {false, true}) {
    SCOPED_TRACE(std::string(bBusy ? "workers busy" : "workers free") + (bThrows ? ", producer throws" : ""));
    constexpr int kCount = 30;
    std::vector<std::atomic<int>> runs(kCount);
    std::mutex lock;
    std::condition_variable ran;
    int iRan = 0;
    int iRanBeforeEnd = -1, iRanBeside = -1;
    CModelItemFeed feed;
    bool bThrown = false;
    // The fault is caught where the call is made: a pass's part must not
    // throw.
    auto call = [&] {
      try {
        RunModelFeedBeside(
            feed,
            [&] {
              for (int i = 0; i < kCount; ++i) {
                feed.Add();
                if (i == 0 && !bBusy) {
                  std::unique_lock<std::mutex> guard(lock);
                  ran.wait(guard, [&] { return iRan > 0; });
                }
              }
              std::lock_guard<std::mutex> guard(lock);
              iRanBeforeEnd = iRan;
              if (bThrows) throw std::runtime_error("stop");
            },
            [&](int i) {
              runs[size_t(i)]++;
              std::lock_guard<std::mutex> guard(lock);
              ++iRan;
              ran.notify_all();
            },
            [&] {
              std::lock_guard<std::mutex> guard(lock);
              iRanBeside = iRan;
            });
      } catch (const std::runtime_error&) {
        bThrown = true;
      }
    };
    if (bBusy) {
      RunModelParts(2 * kModelPartGrain, kModelPartGrain, [&](int begin, int) {
        if (begin == 0) call();
      });
    } else {
      call();
    }
    EXPECT_EQ(bThrown, bThrows);
    if (bBusy) {
      EXPECT_EQ(iRanBeforeEnd, 0);
    } else {
      EXPECT_GE(iRanBeforeEnd, 1);
    }
    // beside() is left out when the producer failed; with the workers busy
    // it comes after every item.
    if (bThrows) {
      EXPECT_EQ(iRanBeside, -1);
    } else {
      EXPECT_EQ(iRanBeside >= 0, true);
      if (bBusy) {
        EXPECT_EQ(iRanBeside, kCount);
      }
    }
    EXPECT_EQ(iRan, kCount);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(runs[size_t(i)].load(), 1) << i;
  }
}

// Each part of a pass runs on a thread of its own while there are threads
// for it: every part here waits until all have begun, which parts taken one
// after another on one thread could never do. Many passes one after
// another, so that a worker woken late for one joins a later one.
TEST(ModelWorkers, ThePartsOfAPassRunSideBySide) {
  for (int round = 0; round < 20; ++round) {
    for (int parts = 2; parts <= kModelWorkerCount; ++parts) {
      SCOPED_TRACE(parts);
      std::mutex lock;
      std::condition_variable begun;
      int iBegun = 0;
      RunModelParts(parts * 100, 100, [&](int, int) {
        std::unique_lock<std::mutex> guard(lock);
        ++iBegun;
        begun.notify_all();
        begun.wait(guard, [&] { return iBegun == parts; });
      });
      EXPECT_EQ(iBegun, parts);
    }
  }
}

TEST(ModelWorkers, APassStartedInsideAPartRunsThere) {
  std::atomic<int> inner{0};
  RunModelParts(4000, 1000, [&](int, int) {
    RunModelParts(3000, 1000, [&](int begin, int end) { inner.fetch_add(end - begin); });
  });
  EXPECT_EQ(inner.load(), 4 * 3000);
}

// The rules of one pass over the whole mesh, as the model had them before
// the passes were shared out.
bool HasNormal(const ME_FACE& face, int count) {
  auto valid = [&](int i) { return i >= 0 && i < count; };
  return face.m_byVertex > 2 && valid(face.UVR[0]) && valid(face.UVR[1]) && valid(face.UVR[2]);
}

void OnePassNormals(std::vector<ME_VERTEX>& v, std::vector<ME_FACE>& faces) {
  const int count = static_cast<int>(v.size());
  for (ME_VERTEX& x : v) std::memset(x.NORW, 0, sizeof x.NORW);
  for (ME_FACE& face : faces) {
    if (!HasNormal(face, count)) continue;
    auto at = [&](int k) { return CVector3{v[face.UVR[k]].PW[0], v[face.UVR[k]].PW[1], v[face.UVR[k]].PW[2]}; };
    CVector3 e1, e2, cross, normal;
    const CVector3 p0 = at(0), p1 = at(1), p2 = at(2);
    CVector3::Subtract(e1, p1, p0);
    CVector3::Subtract(e2, p2, p0);
    CVector3::Cross(cross, e1, e2);
    CVector3::Normalize(normal, cross);
    face.NOR[0] = normal.x, face.NOR[1] = normal.y, face.NOR[2] = normal.z;
    for (int k = 0; k < std::min<int>(face.m_byVertex, 4); ++k) {
      if (face.UVR[k] < 0 || face.UVR[k] >= count) continue;
      float* sum = v[face.UVR[k]].NORW;
      sum[0] = sum[0] + normal.x, sum[1] = sum[1] + normal.y, sum[2] = sum[2] + normal.z;
    }
  }
  for (ME_VERTEX& x : v) {
    CVector3 unit;
    CVector3::Normalize(unit, CVector3{x.NORW[0], x.NORW[1], x.NORW[2]});
    x.NORW[0] = unit.x, x.NORW[1] = unit.y, x.NORW[2] = unit.z;
  }
}

void OnePassBox(const std::vector<ME_VERTEX>& v, CVector3& min, CVector3& max) {
  min = max = CVector3{v[0].POS[0], v[0].POS[1], v[0].POS[2]};
  for (const ME_VERTEX& x : v) {
    for (int k = 0; k < 3; ++k) {
      (&min.x)[k] = std::min((&min.x)[k], x.POS[k]);
      (&max.x)[k] = std::max((&max.x)[k], x.POS[k]);
    }
  }
}

bool SameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// A mesh long enough to be shared among every worker, whose faces join
// vertices of different parts (random corners), with faces a damaged file
// leaves (corners out of range, two corners), vertices no face uses, a
// degenerate face, a NaN position and the box's extremes as signed zeros
// that compare equal. Ordered, the faces name their corners in order as an
// import's do, neighbours sharing some (the vertex sums then go block by
// block), save ten faces whose third corner lies anywhere (vertices summed
// from faces far apart).
CMEMesh* LargeMesh(unsigned seed, bool ordered = false) {
  constexpr int kVertices = 4 * kModelPartGrain + 37;
  constexpr int kFaces = 3 * kModelPartGrain + 11;
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> coordinate(0.0f, 10.0f);
  std::uniform_int_distribution<int> corner(0, kVertices - 1);
  CMEMesh* pMesh = new CMEMesh;
  pMesh->m_aVertices.SetSize(kVertices);
  for (int i = 0; i < kVertices; ++i) {
    pMesh->m_aVertices[i] = modeltest::Vertex(i, coordinate(random), coordinate(random), coordinate(random));
  }
  pMesh->m_aVertices[kModelPartGrain + 3].POS[1] = std::numeric_limits<float>::quiet_NaN();
  pMesh->m_aVertices[5].POS[0] = 0.0f;
  pMesh->m_aVertices[3 * kModelPartGrain].POS[0] = -0.0f;
  pMesh->m_aFaces.SetSize(kFaces);
  for (int f = 0; f < kFaces; ++f) {
    ME_FACE face = {};
    face.m_byVertex = static_cast<BYTE>(f % 7 == 0 ? 3 : 4);
    for (int k = 0; k < 4; ++k)
      face.UVR[k] = ordered ? static_cast<int>((4LL * f + k) * kVertices / (4LL * kFaces)) : corner(random);
    if (ordered && f >= 5000 && f < 5010) face.UVR[2] = corner(random);
    if (f % 101 == 0) face.UVR[3] = kVertices;    // a fourth corner out of range
    if (f % 103 == 0) face.UVR[1] = -1;           // no normal at all
    if (f % 107 == 0) face.m_byVertex = 2;        // a line
    if (f % 109 == 0) face.UVR[2] = face.UVR[0];  // degenerate
    pMesh->m_aFaces[f] = face;
  }
  return pMesh;
}

TEST(ModelWorkers, LargeMeshRestPoseEqualsOnePass) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    CMEMesh* pMesh = LargeMesh(seed, seed == 3u);
    std::vector<ME_VERTEX> v(pMesh->m_aVertices.GetData(), pMesh->m_aVertices.GetData() + pMesh->m_aVertices.GetSize());
    std::vector<ME_FACE> faces(pMesh->m_aFaces.GetData(), pMesh->m_aFaces.GetData() + pMesh->m_aFaces.GetSize());
    for (ME_VERTEX& x : v) std::memcpy(x.PW, x.POS, sizeof x.PW);
    OnePassNormals(v, faces);
    CVector3 min, max;
    OnePassBox(v, min, max);
    pMesh->ResetPose();
    for (size_t i = 0; i < v.size(); ++i) {
      const ME_VERTEX& x = pMesh->m_aVertices[static_cast<int>(i)];
      ASSERT_TRUE(SameBits(x.PW, v[i].PW, sizeof x.PW)) << i;
      ASSERT_TRUE(SameBits(x.NORW, v[i].NORW, sizeof x.NORW)) << i;
    }
    for (size_t f = 0; f < faces.size(); ++f) {
      ASSERT_TRUE(SameBits(pMesh->m_aFaces[static_cast<int>(f)].NOR, faces[f].NOR, sizeof faces[f].NOR)) << f;
    }
    EXPECT_TRUE(SameBits(&pMesh->m_vBoxMin, &min, sizeof min));
    EXPECT_TRUE(SameBits(&pMesh->m_vBoxMax, &max, sizeof max));
    // The +0 comes first, the -0 in a later part: one pass keeps the first.
    EXPECT_EQ(min.x, 0.0f);
    EXPECT_FALSE(std::signbit(pMesh->m_vBoxMin.x));
    delete pMesh;
  }
}

TEST(ModelWorkers, ABoxFromANaNFirstVertexStaysNaNAsInOnePass) {
  CMEMesh* pMesh = LargeMesh(3);
  pMesh->m_aVertices[0].POS[2] = std::numeric_limits<float>::quiet_NaN();
  std::vector<ME_VERTEX> v(pMesh->m_aVertices.GetData(), pMesh->m_aVertices.GetData() + pMesh->m_aVertices.GetSize());
  CVector3 min, max;
  OnePassBox(v, min, max);
  pMesh->CalcBoundingBox();
  EXPECT_TRUE(std::isnan(pMesh->m_vBoxMin.z));
  EXPECT_TRUE(SameBits(&pMesh->m_vBoxMin, &min, sizeof min));
  EXPECT_TRUE(SameBits(&pMesh->m_vBoxMax, &max, sizeof max));
  delete pMesh;
}

// Weights and skinning of a large mesh against each vertex weighed and
// posed alone (a mesh of one vertex is never shared out).
TEST(ModelWorkers, LargeMeshWeightsAndSkinningEqualEachVertexAlone) {
  CMEJointContainer joints;
  joints.Init();
  joints.AddJoint(0, 1);
  joints.AddJoint(1, 2);
  joints.AddJoint(1, 3);
  joints.AddJoint(2, 4);
  joints.AddMotion(-1);
  joints.GetJoint(1)->OPOS = {5.0f, 5.0f, 5.0f};
  joints.GetJoint(1)->BRG = 4.0f;
  joints.GetJoint(2)->OPOS = {8.0f, 5.0f, 5.0f};
  joints.GetJoint(2)->BRG = 3.0f;
  joints.GetJoint(3)->OPOS = {2.0f, 5.0f, 5.0f};
  joints.GetJoint(3)->JTP = JTYPE_SKIN;
  joints.GetJoint(3)->SRG = 3.0f;
  joints.GetJoint(4)->OPOS = {8.0f, 9.0f, 5.0f};
  joints.GetJoint(4)->BRG = 2.0f;
  modeltest::Key(*joints.GetKeyFrameList(2, 0), 0, 1.0f, -2.0f, 0.5f)->ROT = 30.0f;
  modeltest::Key(*joints.GetKeyFrameList(3, 0), 0, 0.0f, 1.0f, 0.0f);
  CMEJointAbsoluteArray pose;
  joints.CalcPose(pose, 0, 0);
  CMEJointArray view(FALSE);
  joints.GetJointView(view);

  CMEMesh* pMesh = LargeMesh(4);
  const int count = pMesh->m_aVertices.GetSize();
  for (int i = 0; i < count; ++i) {
    ME_VERTEX& v = pMesh->m_aVertices[i];
    v.JIT[0] = i % 6;  // 5: no such joint
    v.JIT[1] = -7;
  }
  view.AutoBindWeights(*pMesh, -1);
  pose.SkinMesh(*pMesh, view);
  for (int i = 0; i < count; ++i) {
    const ME_VERTEX& v = pMesh->m_aVertices[i];
    CMEMesh* pAlone = modeltest::PointMesh(0, {{v.POS[0], v.POS[1], v.POS[2]}});
    ME_VERTEX& a = pAlone->m_aVertices[0];
    a.JIT[0] = i % 6;
    a.JIT[1] = -7;
    view.AutoBindWeights(*pAlone, -1);
    pose.SkinMesh(*pAlone, view);
    ASSERT_EQ(v.JIT[1], a.JIT[1]) << i;
    ASSERT_TRUE(SameBits(v.WEI, a.WEI, sizeof v.WEI)) << i;
    ASSERT_TRUE(SameBits(v.PW, a.PW, sizeof v.PW)) << i;
    delete pAlone;
  }
  delete pMesh;
}

}  // namespace

// Weighing given vertices only: each given vertex as a pass over the whole
// mesh weighs it, every other vertex untouched, indices outside the mesh
// ignored; a joint of no known kind leaves its vertices as they were.
TEST(ModelWorkers, GivenVerticesAreWeighedAsTheWholePassWeighsThemAndNoOthers) {
  CMEJointContainer joints;
  joints.Init();
  joints.AddJoint(0, 1);
  joints.AddJoint(1, 2);
  joints.AddJoint(1, 3);
  joints.GetJoint(1)->OPOS = {5.0f, 5.0f, 5.0f};
  joints.GetJoint(1)->BRG = 4.0f;
  joints.GetJoint(2)->OPOS = {8.0f, 5.0f, 5.0f};
  joints.GetJoint(2)->BRG = 3.0f;
  joints.GetJoint(3)->OPOS = {2.0f, 5.0f, 5.0f};
  joints.GetJoint(3)->JTP = 7;
  CMEJointArray view(FALSE);
  joints.GetJointView(view);
  auto fresh = [] {
    CMEMesh* pMesh = LargeMesh(5);
    for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
      ME_VERTEX& v = pMesh->m_aVertices[i];
      v.JIT[0] = (i + 1) % 4;  // the first vertex bound
      v.JIT[1] = -7;
      v.WEI[0] = v.WEI[1] = 9.0f;
    }
    return pMesh;
  };
  CMEMesh* pWhole = fresh();
  CMEMesh* pGiven = fresh();
  const int count = pWhole->m_aVertices.GetSize();
  view.AutoBindWeights(*pWhole, -1);
  std::vector<int> indices{-1, count};
  for (int i = 0; i < count; i += 2) indices.push_back(i);
  indices.push_back(count - 1);
  view.AutoBindVertices(*pGiven, indices.data(), static_cast<int>(indices.size()));
  for (int i = 0; i < count; ++i) {
    const ME_VERTEX& v = pGiven->m_aVertices[i];
    const ME_VERTEX& w = pWhole->m_aVertices[i];
    const bool given = i % 2 == 0 || i == count - 1;
    ASSERT_EQ(v.JIT[1], given ? w.JIT[1] : -7) << i;
    ASSERT_EQ(v.WEI[0], given ? w.WEI[0] : 9.0f) << i;
    ASSERT_EQ(v.WEI[1], given ? w.WEI[1] : 9.0f) << i;
    if (v.JIT[0] == 3 || v.JIT[0] == 0) { ASSERT_EQ(w.WEI[0], 9.0f) << i; }
  }
  delete pWhole;
  delete pGiven;
}
