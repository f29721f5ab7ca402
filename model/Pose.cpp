#include "Pose.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "DumpContext.h"
#include "DumpLine.h"
#include "Joint.h"
#include "KeyFrame.h"
#include "ListWalk.h"
#include "Mesh.h"
#include "ModelWorkers.h"
#include "WeightPlugin.h"

namespace {
void SetRestHierarchy(ME_JOINTABSOLUTE& r) {
  CVector3::Set(r.ABPOS, 0.0f, 0.0f, 0.0f);
  CQuaternion::Identity(r.ABROT);
  CVector3::Set(r.ABSCA, 1.0f, 1.0f, 1.0f);
  CMatrix4::Identity(r.TRS);
  CMatrix4::Identity(r.ABTRS);
}

void SetRestLocal(CVector3& pos, CQuaternion& rot, CVector3& scale) {
  CVector3::Set(pos, 0.0f, 0.0f, 0.0f);
  CQuaternion::Identity(rot);
  CVector3::Set(scale, 1.0f, 1.0f, 1.0f);
}

// Linear parameter of the frame between two keys, before the curve.
float InterpolationParameter(const ME_KEYFRAME& prev, const ME_KEYFRAME& next, int frame,
                             const CMEDLLWeightArray& plugins) {
  const DWORD dwFrame = static_cast<DWORD>(frame);
  const DWORD dwPrev = static_cast<DWORD>(prev.FVAL);
  const DWORD dwNext = static_cast<DWORD>(next.FVAL);
  if (dwPrev == dwNext || dwFrame == dwPrev) return 0.0f;
  if (dwFrame == dwNext) return 1.0f;
  const float u = static_cast<float>(dwFrame - dwPrev) / static_cast<float>(dwNext - dwPrev);
  return ShapeInterpolation(plugins, next.GWID, next.WTYPE, u);
}

bool IsHingeJoint(const CMEJoint& joint) { return joint.RTP >= ROTTYPE_AXISX && joint.RTP <= ROTTYPE_AXISZ; }

// The hinge axis of an axis joint, from its origin rotation.
CVector3 HingeAxis(const CMEJoint& joint) {
  CQuaternion conjugate;
  CQuaternion::Conjugate(conjugate, joint.ODIR);
  CMatrix4 frame;
  CMatrix4::FromQuaternion(frame, conjugate);
  CVector3 axes[3];  // rows 2, 1, 0 (Z, Y, X)
  CMatrix4::GetAxes(axes[0], axes[1], axes[2], frame);
  return axes[3 - joint.RTP];  // AxisX row 0, AxisY row 1, AxisZ row 2
}

// The key's rotation as a quaternion: QROT for a ball joint, the angle about
// the joint's hinge axis (pAxis) otherwise.
void KeyRotation(CQuaternion& out, const ME_KEYFRAME& key, const CVector3* pAxis) {
  if (pAxis == nullptr) {
    CQuaternion::Set(out, key.QROT[0], key.QROT[1], key.QROT[2], key.QROT[3]);
    return;
  }
  CQuaternion::FromAxisAngle(out, *pAxis, key.ROT * kDegreesToRadians);
}

// S x R x T: scale, then the rotation, then the translation.
void LocalFrame(CMatrix4& out, const CVector3& scale, const CQuaternion& rot, const CVector3& translation) {
  CMatrix4 scaling, rotation, translate, sr;
  CQuaternion conjugate;
  CMatrix4::ScalingV(scaling, scale);
  CMatrix4::FromQuaternion(rotation, CQuaternion::Conjugate(conjugate, rot));
  CMatrix4::TranslationV(translate, translation);
  CMatrix4::Multiply(sr, scaling, rotation);
  CMatrix4::Multiply(out, sr, translate);
}

// A parent the tree does not hold (only a damaged tree has one) acts as the
// rest pose at the origin.
const ME_JOINTABSOLUTE& RestParent() {
  static const ME_JOINTABSOLUTE rest = [] {
    ME_JOINTABSOLUTE r;
    std::memset(&r, 0, sizeof(r));
    InitJointAbsolute(r);
    return r;
  }();
  return rest;
}

const CVector3 kOrigin = {0.0f, 0.0f, 0.0f};
}  // namespace

void InitJointAbsolute(ME_JOINTABSOLUTE& record) {
  CVector3::Set(record.POS, 0.0f, 0.0f, 0.0f);
  CQuaternion::Identity(record.ROT);
  CVector3::Set(record.SCA, 1.0f, 1.0f, 1.0f);
  SetRestHierarchy(record);
}

void DumpJointAbsolute(CMEDumpContext& dc, const ME_JOINTABSOLUTE& r) {
  auto v3 = [](const CVector3& v, float* f) { f[0] = v.x, f[1] = v.y, f[2] = v.z; return f; };
  auto q4 = [](const CQuaternion& q, float* f) { f[0] = q.x, f[1] = q.y, f[2] = q.z, f[3] = q.w; return f; };
  float a[3], b[4], c[3];
  CMEDumpLine("ME_JOINTABSOLUTE: ").Tag("JID:", r.JID).WriteLine(dc);
  CMEDumpLine().Tag("POS:", v3(r.POS, a), 3).Tag("ROT:", q4(r.ROT, b), 4).Tag("SCA:", v3(r.SCA, c), 3).WriteLine(dc);
  CMEDumpLine()
      .Tag("ABPOS:", v3(r.ABPOS, a), 3)
      .Tag("ABROT:", q4(r.ABROT, b), 4)
      .Tag("ABSCA:", v3(r.ABSCA, c), 3)
      .WriteLine(dc);
  CMEDumpLine().Tag("TRS:", r.TRS.m, 16).WriteLine(dc);
  CMEDumpLine().Tag("ABTRS:", r.ABTRS.m, 16).WriteLine(dc);
}

// ---------------------------------------------------------------------------
// Key-frame evaluation

float ShapeInterpolation(const CMEDLLWeightArray& plugins, int iGWID, int iWType, float u) {
  const CMEDLLWeight* pPlugin = plugins.GetWeightDll(iGWID);
  const float r = pPlugin != nullptr ? pPlugin->CalcWeight(iWType, u) : -1.0f;
  // -1 is the plug-in's "unknown curve"; NaN, an infinity or a value beyond
  // any overshoot is no answer either. An answer up to kMaxCurveValue is
  // kept: a curve may overshoot past the next key, and Lerp and Slerp carry
  // the pose on beyond it.
  return CurveShare(r, u);
}

int EvalJointAtFrame(const CMEJoint& joint, CVector3& pos, CQuaternion& rot, CVector3& scale, int motionId, int frame,
                     const CMEDLLWeightArray& plugins) {
  const CMEMotionFrame* pFrame = joint.GetMotionFrames().GetMotionFrame(motionId);
  if (pFrame == nullptr || pFrame->GetKeyFrameList().GetSize() == 0) {
    SetRestLocal(pos, rot, scale);
    return 0;
  }
  ME_KEYFRAME prev, next;
  pFrame->GetKeyFrameList().FindSurroundingKeys(frame, prev, next);
  const float t = InterpolationParameter(prev, next, frame, plugins);

  CVector3::Lerp(pos, prev.POS[0], prev.POS[1], prev.POS[2], next.POS[0], next.POS[1], next.POS[2], t);
  CVector3::Lerp(scale, prev.SCA[0], prev.SCA[1], prev.SCA[2], next.SCA[0], next.SCA[1], next.SCA[2], t);
  CQuaternion qa, qb, blended;
  // Both keys turn about the same axis: it is worked out once.
  const bool bHinge = IsHingeJoint(joint);
  const CVector3 axis = bHinge ? HingeAxis(joint) : kOrigin;
  KeyRotation(qa, prev, bHinge ? &axis : nullptr);
  KeyRotation(qb, next, bHinge ? &axis : nullptr);
  CQuaternion::Slerp(blended, qa, qb, t);
  CQuaternion::Normalize(rot, blended);
  return 1;
}

int EvalJointAbsolute(const CMEJoint& joint, ME_JOINTABSOLUTE& record, int motionId, int frame,
                      const CMEDLLWeightArray& plugins) {
  record.JID = joint.ID;
  return EvalJointAtFrame(joint, record.POS, record.ROT, record.SCA, motionId, frame, plugins);
}

void CMEJointArray::EvalPose(CMEJointAbsoluteArray& pose, int motionId, int frame,
                             const CMEDLLWeightArray& plugins) const {
  if (m_iCount == 0) return;
  pose.SetSize(m_iCount);
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i] == nullptr) {
      InitJointAbsolute(pose[i]);
      continue;
    }
    EvalJointAbsolute(*m_pData[i], pose[i], motionId, frame, plugins);
  }
}

// ---------------------------------------------------------------------------
// Hierarchy

void CalcJointAbsolute(ME_JOINTABSOLUTE& r, const CMEJoint& joint, const CMEJointArray& joints,
                       const CMEJointAbsoluteArray& pose) {
  CMatrix4 local;
  if (joint.ID == 0) {
    CVector3::Add(r.ABPOS, joint.OPOS, r.POS);
    r.ABSCA = r.SCA;
    r.ABROT = r.ROT;
    LocalFrame(r.TRS, r.SCA, r.ROT, r.POS);
  } else {
    const ME_JOINTABSOLUTE* pParent = pose.GetJointAbsolute(joint.m_iParentId);
    const CMEJoint* pParentJoint = joints.GetJoint(joint.m_iParentId);
    const ME_JOINTABSOLUTE& parent = pParent != nullptr ? *pParent : RestParent();
    const CVector3& parentOrigin = pParentJoint != nullptr ? pParentJoint->OPOS : kOrigin;
    CVector3 offset, scaled, rotated;
    CVector3::Subtract(offset, joint.OPOS, parentOrigin);
    CVector3::Add(offset, offset, r.POS);
    CVector3::MultiplyComponents(scaled, offset, parent.ABSCA);
    CVector3::RotateByQuaternion(rotated, scaled, parent.ABROT);
    CVector3::Add(r.ABPOS, rotated, parent.ABPOS);
    CVector3::MultiplyComponents(r.ABSCA, parent.ABSCA, r.SCA);
    CQuaternion::Multiply(r.ABROT, r.ROT, parent.ABROT);
    LocalFrame(local, r.SCA, r.ROT, offset);
    CMatrix4::Multiply(r.TRS, local, parent.TRS);
  }
  CVector3 negOrigin;
  CMatrix4 toOrigin;
  CMatrix4::TranslationV(toOrigin, CVector3::Negate(negOrigin, joint.OPOS));
  CMatrix4::Multiply(r.ABTRS, toOrigin, r.TRS);
}

void CMEJointAbsoluteArray::CalcHierarchy(const CMEJointArray& joints) {
  std::vector<char> done(static_cast<size_t>(m_iCount), 0);
  std::vector<const CMEJoint*> pending;
  if (const CMEJoint* pRoot = joints.GetJoint(0)) pending.push_back(pRoot);
  std::vector<int> children;
  while (!pending.empty()) {
    const CMEJoint* pJoint = pending.back();
    pending.pop_back();
    ME_JOINTABSOLUTE* pRecord = GetJointAbsolute(pJoint->ID);
    if (pRecord == nullptr) continue;
    // A damaged tree may reach a joint twice (cycle, repeated child id).
    char& bDone = done[static_cast<size_t>(pRecord - m_pData)];
    if (bDone) continue;
    bDone = 1;
    CalcJointAbsolute(*pRecord, *pJoint, joints, *this);
    // Children in child-list order: pushed reversed, so the first is next.
    children.clear();
    ForEachElement(const_cast<CQZListDWORD&>(pJoint->GetChildIds()),
                   [&](DWORD id) { children.push_back(static_cast<int>(id)); });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (const CMEJoint* pChild = joints.GetJoint(*it)) pending.push_back(pChild);
    }
  }
  // Joints the walk from the root cannot reach keep the rest frame.
  for (int i = 0; i < m_iCount; ++i) {
    if (!done[static_cast<size_t>(i)]) SetRestHierarchy(m_pData[i]);
  }
}

ME_JOINTABSOLUTE* CMEJointAbsoluteArray::GetJointAbsolute(int id) {
  return const_cast<ME_JOINTABSOLUTE*>(static_cast<const CMEJointAbsoluteArray*>(this)->GetJointAbsolute(id));
}

const ME_JOINTABSOLUTE* CMEJointAbsoluteArray::GetJointAbsolute(int id) const {
  if (static_cast<DWORD>(id) < static_cast<DWORD>(m_iCount) && m_pData[id].JID == id) return &m_pData[id];
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pData[i].JID == id) return &m_pData[i];
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Skinning

void CMEJointAbsoluteArray::SkinMesh(CMEMesh& mesh, const CMEJointArray& /*joints*/) const {
  ME_VERTEX* pVertices = mesh.m_aVertices.GetData();
  // Each vertex is posed on its own: the parts give what one pass gives.
  RunModelParts(mesh.m_aVertices.GetSize(), kModelPartGrain, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      ME_VERTEX& v = pVertices[i];
      const CVector3 rest = {v.POS[0], v.POS[1], v.POS[2]};
      const ME_JOINTABSOLUTE* pFirst = v.JIT[0] != 0 ? GetJointAbsolute(v.JIT[0]) : nullptr;
      // Unbound, or bound to a joint the pose does not hold: the rest position.
      if (pFirst == nullptr) {
        std::memcpy(v.PW, v.POS, sizeof(v.PW));
        continue;
      }
      CVector3 s;
      CMatrix4::TransformPoint(s, pFirst->ABTRS, rest);
      // The second joint may be the root (id 0); a non-zero WEI[1] marks it.
      const ME_JOINTABSOLUTE* pSecond =
          (v.JIT[1] != 0 || v.WEI[1] != 0.0f) ? GetJointAbsolute(v.JIT[1]) : nullptr;
      if (pSecond != nullptr) {
        CVector3 p, blended;
        CMatrix4::TransformPoint(p, pSecond->ABTRS, rest);
        CVector3::Lerp(blended, s.x, s.y, s.z, p.x, p.y, p.z, 1.0f - v.WEI[0]);
        s = blended;
      }
      v.PW[0] = s.x;
      v.PW[1] = s.y;
      v.PW[2] = s.z;
    }
  });
  mesh.CalcNormals();
}

// ---------------------------------------------------------------------------
// CMEJointAbsoluteList

void CMEJointAbsoluteList::InitElement(ME_JOINTABSOLUTE& element, BOOL /*bNew*/) { InitJointAbsolute(element); }

void CMEJointAbsoluteList::SetArray(const CMEJointAbsoluteArray& array) {
  RemoveAll();
  for (int i = 0; i < array.GetSize(); ++i) AddTail(array[i]);
}

void CMEJointAbsoluteList::GetArray(CMEJointAbsoluteArray& array) const { CopyToArray(array, 1); }

void CMEJointAbsoluteList::Dump(CMEDumpContext& dc) const {
  CTextString txCount;
  txCount.FormatInt(m_iCount, 10, TSFMT_NOPAD);
  CMEDumpLine("CMEJointAbsoluteList:").Text(txCount).WriteLine(dc);
  if (m_iCount == 0) return;
  dc.Indent();
  ForEachElement(const_cast<CMEJointAbsoluteList&>(*this),
                 [&](const ME_JOINTABSOLUTE& r) { DumpJointAbsolute(dc, r); });
  dc.Unindent();
}
