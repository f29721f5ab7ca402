// Automatic weights: a vertex's first joint comes from the user's binding;
// this pass chooses its second joint and the blend from the joints' kinds and
// influence ranges.
#include "Joint.h"
#include "ListWalk.h"
#include "Mesh.h"
#include "ModelWorkers.h"

namespace {
// A skin joint blends all its vertices with its parent by distance from its
// origin.
void BindToSkinJoint(ME_VERTEX& v, const CMEJoint& joint, const CVector3& pos) {
  const float d = CVector3::Distance(pos, joint.OPOS);
  v.JIT[1] = joint.m_iParentId;
  if (d <= joint.SRG) {
    if (joint.SRG == 0.0f) {
      // No range at all: the vertex on the origin stays wholly with the joint.
      v.WEI[0] = 1.0f;
      v.WEI[1] = 0.0f;
      return;
    }
    v.WEI[0] = 1.0f - d / joint.SRG;
    v.WEI[1] = d / joint.SRG;
  } else {
    v.WEI[0] = 0.0f;
    v.WEI[1] = 1.0f;
  }
}

// A bone joint blends vertices near either end with the neighbour at that end:
// its parent at its own origin, a child at the child's origin. The nearest
// end inside its range wins; ties keep the earlier candidate.
void BindToBoneJoint(ME_VERTEX& v, const CMEJoint& joint, const CVector3& pos, const CMEJointArray& joints) {
  float fBest = -1.0f;
  int iChosen = 0;
  const CMEJoint* pChosen = nullptr;
  if (joint.BRG > 0.0f) {
    const float d = CVector3::Distance(joint.OPOS, pos);
    if (0.0f < d && d < joint.BRG) {
      fBest = d;
      iChosen = joint.m_iParentId;
    }
  }
  ForEachElement(const_cast<CQZListDWORD&>(joint.GetChildIds()), [&](DWORD childId) {
    const CMEJoint* pChild = joints.GetJoint(static_cast<int>(childId));
    if (pChild == nullptr) return;
    const float d = CVector3::Distance(pChild->OPOS, pos);
    if (0.0f < d && d < pChild->BRG && (fBest < 0.0f || d < fBest)) {
      fBest = d;
      iChosen = pChild->ID;
      pChosen = pChild;
    }
  });
  if (!(fBest > 0.0f)) {
    v.JIT[1] = 0;
    v.WEI[0] = 1.0f;
    v.WEI[1] = 0.0f;
    return;
  }
  const float fRange = (iChosen == joint.m_iParentId || pChosen == nullptr) ? joint.BRG : pChosen->BRG;
  float r = fBest / fRange;
  if (r < 0.0f) r = 0.0f;
  if (r > 1.0f) r = 1.0f;
  v.JIT[1] = iChosen;
  v.WEI[0] = (r + 1.0f) * 0.5f;
  v.WEI[1] = 1.0f - v.WEI[0];
}
}  // namespace

namespace {
void BindVertex(ME_VERTEX& v, const CMEJointArray& joints) {
  const CMEJoint* pJoint = joints.GetJoint(v.JIT[0]);
  if (pJoint == nullptr) return;  // bound to a joint the skeleton does not hold
  const CVector3 pos = {v.POS[0], v.POS[1], v.POS[2]};
  if (pJoint->JTP == JTYPE_SKIN) {
    BindToSkinJoint(v, *pJoint, pos);
  } else if (pJoint->JTP == JTYPE_BONE) {
    BindToBoneJoint(v, *pJoint, pos, joints);
  }
}
}  // namespace

void CMEJointArray::AutoBindWeights(CMEMesh& mesh, int filterId) const {
  ME_VERTEX* pVertices = mesh.m_aVertices.GetData();
  // Each vertex is weighed on its own from the joints, which the pass only
  // reads: the parts give what one pass gives.
  RunModelParts(mesh.m_aVertices.GetSize(), kModelPartGrain, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      ME_VERTEX& v = pVertices[i];
      if (v.JIT[0] == 0 || (filterId != -1 && v.JIT[0] != filterId)) continue;
      BindVertex(v, *this);
    }
  });
}

void CMEJointArray::AutoBindVertices(CMEMesh& mesh, const int* pIndices, int count) const {
  ME_VERTEX* pVertices = mesh.m_aVertices.GetData();
  const int iVertices = mesh.m_aVertices.GetSize();
  RunModelParts(count, kModelPartGrain, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      if (pIndices[i] < 0 || pIndices[i] >= iVertices) continue;
      ME_VERTEX& v = pVertices[pIndices[i]];
      if (v.JIT[0] != 0) BindVertex(v, *this);
    }
  });
}
