// Motion editing, MOVE: dragging the selected key frame with the motion
// gizmo. The centre moves the key's position (in its parent's space, so that
// it follows the mouse on screen), a tube turns it, an end sphere scales it.
// The key is named by (joint, motion, key) ids and looked up at every step.
#include <algorithm>
#include <cmath>

#include "ComMode.h"
#include "JointContainer.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "VeskView.h"
#include "afx_app.h"

namespace {

constexpr float kPixelsPerUnit = 200.0f;
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
constexpr float kScalePerPixel = 0.1f;
constexpr float kMaxTurn = 180.0f;

// The inverse is usable only when it is finite and really undoes the
// matrix: the math gives the identity for a singular one (a scale of 0).
BOOL IsTrueInverse(const CMatrix4& m, const CMatrix4& inverse) {
  CMatrix4 product;
  CMatrix4::Multiply(product, m, inverse);
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(inverse.m[i])) return 0;
    const float expected = (i % 5 == 0) ? 1.0f : 0.0f;
    if (std::fabs(product.m[i] - expected) > 1e-3f) return 0;
  }
  return 1;
}

BOOL IsDragType(BYTE type) { return type >= 1 && type <= 7; }

}  // namespace

ME_KEYFRAME* CVeskView::COM_MOTION_MV_GetDragKey() {
  return GetDocument()->GetJointContainer()->GetKeyFrame(m_iMV_JointId, m_iMV_MotionId, m_iMV_KeyFrameId);
}

void CVeskView::COM_MOTION_MV_EndDrag() {
  m_byMV_DragType = 0;
  m_iMV_JointId = -1;
  m_iMV_MotionId = -1;
  m_iMV_KeyFrameId = -1;
}

void CVeskView::COM_MOTION_MV_LButtonDown(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_MOTION_MV_LButtonDown");
  COM_MOTION_MV_EndDrag();
  CVeskDoc* pDoc = GetDocument();
  CMEJointContainer* pJoints = pDoc->GetJointContainer();
  const int jointId = pDoc->m_iSelJointId, motionId = pDoc->m_iSelMotionFrame, keyId = pDoc->m_iSelKeyFrameId;
  ME_KEYFRAME* pKey = pJoints->GetKeyFrame(jointId, motionId, keyId);
  if (jointId == 0) return;
  if (!pKey) {
    // The mouse is let go first: a message box must not open under a capture.
    ReleaseDragCapture();
    AfxMessageBox("キーを選択してください。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CMEJoint* pJoint = pJoints->GetJoint(jointId);
  if (!pJoint) return;
  CMEJointAbsoluteArray pose;
  pJoints->GetJointAbsoluteArray(pose);
  const BYTE hit = COM_MOTION_IsSelectJointAbAxis_Val(point, jointId, pose);
  // The pose may have been recomputed: the key is taken again by its ids.
  pKey = pJoints->GetKeyFrame(jointId, motionId, keyId);
  if (!pKey || !IsDragType(hit)) return;
  if (hit == GIZMO_HIT_CENTRE) {
    // The key's position lives in its parent's space; a parent without a
    // pose, or one flattened to nothing (scale 0), has no such space to
    // move in, and the drag is refused rather than filling the key with
    // infinities.
    const ME_JOINTABSOLUTE* pParent = pose.GetJointAbsolute(pJoint->GetParentId());
    if (!pParent) return;
    CMatrix4::Inverse(m_dtMV_ParentInv, pParent->TRS);
    if (!IsTrueInverse(pParent->TRS, m_dtMV_ParentInv)) return;
    m_dtMV_StartPos = CVector3{pKey->POS[0], pKey->POS[1], pKey->POS[2]};
  } else if (hit <= GIZMO_HIT_AXISX + 2) {
    if (pJoint->RTP == ROTTYPE_BALL) {
      m_dtMV_StartQRot = CQuaternion{pKey->QROT[0], pKey->QROT[1], pKey->QROT[2], pKey->QROT[3]};
    } else if (pJoint->RTP <= ROTTYPE_AXISZ) {
      m_fMV_StartRot = pKey->ROT;
    }
  } else {
    m_dtMV_StartSca = CVector3{pKey->SCA[0], pKey->SCA[1], pKey->SCA[2]};
  }
  // Only a press that starts a drag replaces the snapshot: a press beside
  // the gizmo, or a refused drag, changes nothing, and the last real edit
  // stays the one to undo.
  pDoc->StockKeyFrame(jointId, motionId, keyId);
  m_byMV_DragType = hit;
  m_iMV_JointId = jointId;
  m_iMV_MotionId = motionId;
  m_iMV_KeyFrameId = keyId;
  CursorHide(client);
}

BOOL CVeskView::COM_MOTION_MV_MoveJoint(const CIntPoint& point, const CIntPoint& client) {
  (void)client;
  AddRunState("CVeskView::COM_MOTION_MV_MoveJoint");
  CVeskDoc* pDoc = GetDocument();
  ME_KEYFRAME* pKey = COM_MOTION_MV_GetDragKey();
  const CMEJoint* pJoint = pDoc->GetJointContainer()->GetJoint(m_iMV_JointId);
  if (!pKey || !pJoint) return 0;
  const int dx = point.x - m_ptDragStart.x;
  const int dy = point.y - m_ptDragStart.y;
  if (m_byMV_DragType == GIZMO_HIT_CENTRE) {
    CMatrix4 camera, projection, view, m;
    GetCameraMatrices(camera, projection, view);
    CMatrix4::Multiply(m, camera, m_dtMV_ParentInv);
    CVector3 zAxis, yAxis, xAxis;
    CMatrix4::GetAxes(zAxis, yAxis, xAxis, m);
    CVector3::Normalize(xAxis, xAxis);
    CVector3::Normalize(yAxis, yAxis);
    for (int k = 0; k < 3; ++k) {
      pKey->POS[k] = (&m_dtMV_StartPos.x)[k] - dx / kPixelsPerUnit * (&xAxis.x)[k] -
                     dy / kPixelsPerUnit * (&yAxis.x)[k];
    }
  } else if (m_byMV_DragType <= GIZMO_HIT_AXISX + 2) {
    const float angle = std::clamp(static_cast<float>(dx - dy), -kMaxTurn, kMaxTurn);
    if (pJoint->RTP == ROTTYPE_BALL) {
      CVector3 axis{0.0f, 0.0f, 0.0f};
      (&axis.x)[m_byMV_DragType - GIZMO_HIT_AXISX] = 1.0f;
      CQuaternion q, result;
      CQuaternion::FromAxisAngle(q, axis, angle * kRadiansPerDegree);
      CQuaternion::Multiply(result, q, m_dtMV_StartQRot);
      pKey->QROT[0] = result.x;
      pKey->QROT[1] = result.y;
      pKey->QROT[2] = result.z;
      pKey->QROT[3] = result.w;
    } else if (pJoint->RTP <= ROTTYPE_AXISZ) {
      pKey->ROT = m_fMV_StartRot + angle;
    }
  } else {
    const int k = m_byMV_DragType - GIZMO_HIT_ENDX;
    pKey->SCA[k] = (&m_dtMV_StartSca.x)[k] + static_cast<float>(dx - dy) * kScalePerPixel;
  }
  pDoc->DoUpdateKeyFrame();
  return 1;
}

void CVeskView::COM_MOTION_MV_MouseMove(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_MOTION_MV_MouseMove");
  if (!IsDragType(m_byMV_DragType)) return;
  if (!COM_MOTION_MV_MoveJoint(point, client)) {
    // The key (or its joint) was deleted under the drag: the drag ends.
    COM_MOTION_MV_EndDrag();
    CursorShow(0);
    return;
  }
  NotifyAndRedraw(UPDDOC_DRAG);
}

void CVeskView::COM_MOTION_MV_LButtonUp(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_MOTION_MV_LButtonUp");
  if (!IsDragType(m_byMV_DragType)) return;
  const BOOL bMoved = COM_MOTION_MV_MoveJoint(point, client);
  CursorShow(1);
  COM_MOTION_MV_EndDrag();
  if (!bMoved) return;
  NotifyAndRedraw(UPDDOC_EDIT);
}

void CVeskView::COM_MOTION_MV_RButtonUp(const CIntPoint& point, const CIntPoint& client) {
  (void)client;
  AddRunState("CVeskView::COM_MOTION_MV_RButtonUp");
  COM_MOTION_PickAndSelect(point);
}

void CVeskView::COM_MOTION_MV_Draw() {
  AddRunState("CVeskView::COM_MOTION_MV_Draw");
  DrawVisibleMeshes();
  if (IsDrawJoint()) {
    GetDevice()->ClearZBuffer(1.0f);
    COM_MOTION_MV_DrawJoint();
  }
}
