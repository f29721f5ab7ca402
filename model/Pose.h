// Turning a skeleton and a motion into a pose, and a pose into a deformed
// mesh: key frames are interpolated per joint, a pass over the tree (parents
// first) accumulates absolute values and matrices, and the matrices move every
// vertex, blended between at most two joints.
#pragma once

#include "ArrayBuffer.h"
#include "Math3D.h"
#include "QZList.h"

class CMEDumpContext;
class CMEDLLWeightArray;
class CMEJoint;
class CMEJointArray;
class CMEMesh;

// Degrees to radians for key-frame and joint axis angles.
inline constexpr float kDegreesToRadians = static_cast<float>(3.14159265358979323846 / 180.0);

struct ME_JOINTABSOLUTE {
  int JID;             // the joint
  CVector3 POS;        // local position offset from the key frames
  CQuaternion ROT;     // local rotation from the key frames
  CVector3 SCA;        // local scale from the key frames
  CVector3 ABPOS;      // absolute position of the joint's origin
  CQuaternion ABROT;   // absolute rotation
  CVector3 ABSCA;      // absolute scale
  CMatrix4 TRS;        // the joint's frame: local S, R, T, then the parent's TRS
  CMatrix4 ABTRS;      // skinning matrix: moves a rest-pose point with the joint
};
static_assert(sizeof(ME_JOINTABSOLUTE) == 212, "ME_JOINTABSOLUTE layout");

// Rest values for everything but JID.
void InitJointAbsolute(ME_JOINTABSOLUTE& record);
// Five lines: JID, local values, absolute values, TRS, ABTRS.
void DumpJointAbsolute(CMEDumpContext& dc, const ME_JOINTABSOLUTE& record);

class CMEJointAbsoluteArray : public CArrayBuffer<ME_JOINTABSOLUTE> {
 public:
  ~CMEJointAbsoluteArray() override {}

  // The element at index id when its JID matches, else the first with it.
  ME_JOINTABSOLUTE* GetJointAbsolute(int id);
  const ME_JOINTABSOLUTE* GetJointAbsolute(int id) const;
  // Fills the absolute values and matrices of every record from its local
  // values, walking the tree from the root, parents before children.
  void CalcHierarchy(const CMEJointArray& joints);
  // Every vertex's PW from its POS, JIT and WEI, then the mesh's normals.
  void SkinMesh(CMEMesh& mesh, const CMEJointArray& joints) const;
};

// The pose cache of the joint container.
class CMEJointAbsoluteList : public CQZList<ME_JOINTABSOLUTE> {
 public:
  ~CMEJointAbsoluteList() override {}

  void InitElement(ME_JOINTABSOLUTE& element, BOOL bNew) override;
  void SetArray(const CMEJointAbsoluteArray& array);
  void GetArray(CMEJointAbsoluteArray& array) const;
  void Dump(CMEDumpContext& dc) const;
};

// Skinning in the form the preview and the views call it.
inline void SkinMesh(const CMEJointAbsoluteArray& pose, CMEMesh& mesh, const CMEJointArray& joints) {
  pose.SkinMesh(mesh, joints);
}

// The interpolation parameter that a key's curve makes of the linear one:
// u itself when the plug-in is missing or answers -1, NaN, an infinity or
// more than kMaxCurveValue; a negative answer gives 0.
float ShapeInterpolation(const CMEDLLWeightArray& plugins, int iGWID, int iWType, float u);

// Local position, rotation and scale of a joint at (motion, frame). 1 when
// the joint has key frames in the motion, else 0 with the rest values.
int EvalJointAtFrame(const CMEJoint& joint, CVector3& pos, CQuaternion& rot, CVector3& scale, int motionId, int frame,
                     const CMEDLLWeightArray& plugins);
// JID, then EvalJointAtFrame into POS, ROT and SCA.
int EvalJointAbsolute(const CMEJoint& joint, ME_JOINTABSOLUTE& record, int motionId, int frame,
                      const CMEDLLWeightArray& plugins);
// The per-joint step of the hierarchy pass.
void CalcJointAbsolute(ME_JOINTABSOLUTE& record, const CMEJoint& joint, const CMEJointArray& joints,
                       const CMEJointAbsoluteArray& pose);
