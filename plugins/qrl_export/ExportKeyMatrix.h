// The matrix both export formats store for one key of one joint.
#pragma once

#include <cstring>

#include "ExportRecords.h"
#include "Math3D.h"

// S x R x T, row by row: the key's scale, the rotation of its conjugated
// quaternion (the row-vector form of the key's rotation; the matrix math
// makes the quaternion unit first, so element 15 is 1 and the translation
// row is the translation itself; only the zero quaternion gives a zero
// matrix), and the translation by the joint's place in its parent plus the
// key's position. The same frame the posing computes for the joint.
inline void ExportKeyMatrix(float* pMatrix, const EXPORT_KEYFRAME& key, const EXPORT_JOINT& joint) {
  CMatrix4 scaling, rotation, translation, sr, result;
  const CQuaternion conjugate{-key.m_fRot[0], -key.m_fRot[1], -key.m_fRot[2], key.m_fRot[3]};
  CMatrix4::Scaling(scaling, key.m_fScale[0], key.m_fScale[1], key.m_fScale[2]);
  CMatrix4::FromQuaternion(rotation, conjugate);
  CMatrix4::Translation(translation, key.m_fPos[0] + joint.m_fOffset[0], key.m_fPos[1] + joint.m_fOffset[1],
                        key.m_fPos[2] + joint.m_fOffset[2]);
  CMatrix4::Multiply(sr, scaling, rotation);
  CMatrix4::Multiply(result, sr, translation);
  std::memcpy(pMatrix, result.m, sizeof(result.m));
}
