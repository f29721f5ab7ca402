// Motion editing in the edit view: the dispatch by edit command, picking
// joints where the pose of the current motion and frame draws them, SEL, and
// the posed skeleton with the motion gizmo on the selected joint.
#include "ComMode.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "VeskView.h"

namespace {

// The command is read afresh for each event, so a change between press and release sends the
// release to the new command's handler.
BYTE MotionEditCommand(CVeskDoc* pDoc) { return pDoc->GetComMode()->GetEditMotionData()->GetEditCommand(); }

// The orientation the gizmo of a joint is shown and hit with: the pose's
// for a ball joint, the rest direction turned by the pose for an axis joint
// (so its single axis shows the hinge). 0 for an unknown rotation type.
BOOL GizmoOrientation(CQuaternion& out, const CMEJoint& joint, const ME_JOINTABSOLUTE& record) {
  if (joint.RTP == ROTTYPE_BALL) {
    out = record.ABROT;
    return 1;
  }
  // Every type up to ROTTYPE_AXISZ other than the ball counts as a single-axis joint. LButtonDown
  // and MoveJoint use the same comparison, so a new rotation type has to fit this order in all
  // three.
  if (joint.RTP <= ROTTYPE_AXISZ) {
    CQuaternion::Multiply(out, joint.ODIR, record.ABROT);
    return 1;
  }
  // `out` is not written on this path, so the caller must drop the gizmo and not use the
  // orientation.
  return 0;
}

}  // namespace

// The meshes are drawn by the handlers of the single commands, so under a command other than SEL
// and MOVE nothing is drawn here at all.
void CVeskView::COM_MOTION_Draw() {
  AddRunState("CVeskView::COM_MOTION_Draw");
  switch (MotionEditCommand(GetDocument())) {
    case EDCOMMAND_SEL: COM_MOTION_SL_Draw(); break;
    case EDCOMMAND_MOVE: COM_MOTION_MV_Draw(); break;
    default: break;
  }
}

// Only MOVE acts on the press, where it may start a drag; SEL waits for the release.
void CVeskView::COM_MOTION_LButtonDown(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_MOTION_LButtonDown");
  if (MotionEditCommand(GetDocument()) == EDCOMMAND_MOVE) COM_MOTION_MV_LButtonDown(point, client);
}

void CVeskView::COM_MOTION_MouseMove(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_MOTION_MouseMove");
  if (MotionEditCommand(GetDocument()) == EDCOMMAND_MOVE) COM_MOTION_MV_MouseMove(point, client);
}

// For SEL the release does the picking; for MOVE it applies the last mouse position and ends the
// drag.
void CVeskView::COM_MOTION_LButtonUp(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_MOTION_LButtonUp");
  switch (MotionEditCommand(GetDocument())) {
    case EDCOMMAND_SEL: COM_MOTION_SL_LButtonUp(point, client); break;
    case EDCOMMAND_MOVE: COM_MOTION_MV_LButtonUp(point, client); break;
    default: break;
  }
}

// Under MOVE the left button belongs to the drag, so the right one does the picking that SEL does
// with the left.
void CVeskView::COM_MOTION_RButtonUp(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_MOTION_RButtonUp");
  if (MotionEditCommand(GetDocument()) == EDCOMMAND_MOVE) COM_MOTION_MV_RButtonUp(point, client);
}

// Tests the mark of each posed joint against the point. Returns -1 for no hit, the joint's id for
// one, and the choice from the pick list for several: if the marks of joints 3 and 5 overlap under
// the mouse, the list is run with both.
int CVeskView::COM_MOTION_IsSelectJoint(const CIntPoint& point) {
  AddRunState("CVeskView::COM_MOTION_IsSelectJoint");
  CMEJointContainer* pJoints = GetDocument()->GetJointContainer();
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  CMEJointAbsoluteArray pose;
  pJoints->GetJointAbsoluteArray(pose);
  CMEJointList hits;
  int firstId = -1;
  CJointMarkVertex mark;
  for (int i = 0; i < pose.GetSize(); ++i) {
    const ME_JOINTABSOLUTE& record = pose[i];
    // Joint 0 is the root of the skeleton; it gets no mark in COM_MOTION_MV_DrawJoint either, so
    // it can't be picked.
    if (record.JID == 0) continue;
    CMEJoint* pJoint = pJoints->GetJoint(record.JID);
    if (!pJoint || !mark.IsHitMark(point, m_sizeTarget, record.ABPOS, record.ABROT, camera, projection, view))
      continue;
    if (firstId < 0) firstId = record.JID;
    hits.AddCopy(*pJoint);
  }
  if (hits.GetSize() == 0) return -1;
  if (hits.GetSize() == 1) return firstId;
  return RunJointPickList(hits);
}

// Hits the gizmo in the orientation that COM_MOTION_MV_DrawJoint shows it with, both taking it
// from GizmoOrientation; the two must stay in step or clicks miss what is on screen. The caller
// passes the pose in and can go on using the same one, as the MOVE press does for the parent's
// matrix.
BYTE CVeskView::COM_MOTION_IsSelectJointAbAxis_Val(const CIntPoint& point, int jointId,
                                                   CMEJointAbsoluteArray& pose) {
  AddRunState("CVeskView::COM_MOTION_IsSelectJointAbAxis_Val");
  const ME_JOINTABSOLUTE* pRecord = pose.GetJointAbsolute(jointId);
  const CMEJoint* pJoint = GetDocument()->GetJointContainer()->GetJoint(jointId);
  CQuaternion orientation;
  if (!pRecord || !pJoint || !GizmoOrientation(orientation, *pJoint, *pRecord)) {
    CheckError(0, "CVeskView::COM_MOTION_IsSelectJointAbAxis_Val", "NULL");
    return GIZMO_HIT_NONE;
  }
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  CJointMarkVertex_Motion gizmo;
  return gizmo.IsHit(point, m_sizeTarget, pRecord->ABPOS, orientation, camera, projection, view);
}

void CVeskView::COM_MOTION_PickAndSelect(const CIntPoint& point) {
  const int id = COM_MOTION_IsSelectJoint(point);
  // This covers both a miss (-1) and the root (0): the old selection stays and no update is sent.
  if (id <= 0) return;
  CVeskDoc* pDoc = GetDocument();
  // The selection is stored before the two update calls, so that what they refresh can already
  // read the new joint.
  pDoc->SetSelJointId(id);
  UpdateDocData(nullptr, UPDDOC_SELECT);
  pDoc->GetComMode()->UpdateDocDatas(this, UPDDOC_SELECT);
}

// --- SEL ---

void CVeskView::COM_MOTION_SL_LButtonUp(const CIntPoint& point, const CIntPoint& client) {
  (void)client;
  AddRunState("CVeskView::COM_MOTION_SL_LButtonUp");
  COM_MOTION_PickAndSelect(point);
}

void CVeskView::COM_MOTION_SL_Draw() {
  AddRunState("CVeskView::COM_MOTION_SL_Draw");
  DrawVisibleMeshes();
  if (IsDrawJoint()) {
    // Depth goes back to the far value after the meshes and before the skeleton. Joints inside a
    // body would otherwise fail the depth test against its surface and vanish.
    GetDevice()->ClearZBuffer(1.0f);
    COM_MOTION_SL_DrawJoint();
  }
}

void CVeskView::COM_MOTION_SL_DrawJoint() {
  AddRunState("CVeskView::COM_MOTION_SL_DrawJoint");
  COM_MOTION_MV_DrawJoint();
}

// --- the posed skeleton ---

void CVeskView::COM_MOTION_MV_DrawJointSub(CMEJoint* pJoint, CMEJoint* pParent, CMEJointArray& joints,
                                           CMEJointAbsoluteArray& pose) {
  // A null parent marks a joint directly under the root: it gets no bone, but its children are
  // still walked.
  if (pParent) {
    const ME_JOINTABSOLUTE* pRecord = pose.GetJointAbsolute(pJoint->ID);
    const ME_JOINTABSOLUTE* pParentRecord = pose.GetJointAbsolute(pParent->ID);
    // A parent without a pose record is reported, while a joint without one just loses its bone.
    // The walk goes on to the children in both cases.
    if (!pParentRecord) {
      CheckErrorParam(0, "pdtParent", pParent->ID, -1, -1);
    } else if (pRecord) {
      DrawBoneFrame(pParentRecord->ABPOS, pRecord->ABPOS);
    }
  }
  ForEachElement(pJoint->GetChildIds(), [&](DWORD childId) {
    CMEJoint* pChild = joints.GetJoint(static_cast<int>(childId));
    // The second test stops a joint listed as its own child from recursing for ever. Longer loops
    // are not caught, so the child links must form a tree.
    if (pChild && pChild != pJoint) COM_MOTION_MV_DrawJointSub(pChild, pJoint, joints, pose);
  });
}

// Works in two passes: the bones come from walking the child links down from the root, the marks
// and the gizmo from running through the pose array.
void CVeskView::COM_MOTION_MV_DrawJoint() {
  AddRunState("CVeskView::COM_MOTION_MV_DrawJoint");
  CVeskDoc* pDoc = GetDocument();
  CMEJointContainer* pJoints = pDoc->GetJointContainer();
  CDeviceBase* pDevice = GetDevice();
  if (!pDevice) return;
  // The joints are only read while the frame is drawn: a view of them does
  // what a snapshot would, without copying the skeleton four times a step.
  CMEJointArray joints(FALSE);
  pJoints->GetJointView(joints);
  CMEJointAbsoluteArray pose;
  pJoints->GetJointAbsoluteArray(pose);
  CMEJoint* pRoot = joints.GetJoint(0);
  // Without joint 0 there is nowhere to start the walk, and the marks are left out as well.
  if (!pRoot) return;
  ForEachElement(pRoot->GetChildIds(), [&](DWORD childId) {
    CMEJoint* pChild = joints.GetJoint(static_cast<int>(childId));
    if (pChild && pChild != pRoot) COM_MOTION_MV_DrawJointSub(pChild, nullptr, joints, pose);
  });
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  CJointMarkVertex mark;
  CJointMarkVertex_Motion gizmo;
  for (int i = 0; i < pose.GetSize(); ++i) {
    const ME_JOINTABSOLUTE& record = pose[i];
    if (record.JID == 0) continue;
    // The selected joint gets the gizmo in place of its mark, not on top of it.
    if (record.JID != pDoc->m_iSelJointId) {
      mark.Calc(record.ABPOS, record.ABROT, camera);
      pDevice->AddDrawVertex(DEVPT_LINE, mark, nullptr);
      continue;
    }
    const CMEJoint* pJoint = joints.GetJoint(record.JID);
    CQuaternion orientation;
    // A selected joint of unknown rotation type is drawn with neither mark nor gizmo.
    if (!pJoint || !GizmoOrientation(orientation, *pJoint, record)) continue;
    const BYTE rtp = pJoint->RTP;
    // The three flags choose the axes shown, in the order X, Y, Z: a ball joint gives 1, 1, 1 and
    // a ROTTYPE_AXISY joint 0, 1, 0.
    gizmo.Calc(record.ABPOS, orientation, camera, rtp == ROTTYPE_BALL || rtp == ROTTYPE_AXISX,
               rtp == ROTTYPE_BALL || rtp == ROTTYPE_AXISY, rtp == ROTTYPE_BALL || rtp == ROTTYPE_AXISZ);
    pDevice->AddDrawVertex(DEVPT_TRI, gizmo, nullptr);
  }
}
