// Joint editing in the edit view: the dispatch by edit command, joint
// picking, SEL, the MOVE gizmo drag and the joint drawing the four commands
// share. Drags work from the values saved at the press, so a step depends
// only on the total offset of the mouse.
#include <cmath>

#include "ComMode.h"
#include "DGJointPickList.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "VeskView.h"

namespace {

// Mouse pixels for one world unit of a centre drag: 50 pixels move the joint by 0.25.
constexpr float kPixelsPerUnit = 200.0f;
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

CVector3 WorldAxis(int k) {
  CVector3 e{0.0f, 0.0f, 0.0f};
  (&e.x)[k] = 1.0f;
  return e;
}

// Read afresh on each call, so an event goes to the command set at that moment, even if another
// one was set at the press.
BYTE JointEditCommand(CVeskDoc* pDoc) { return pDoc->GetComMode()->GetEditJointData()->GetEditCommand(); }

}  // namespace

// --- dispatch ---

void CVeskView::COM_JOINT_Init() {
  AddRunState("CVeskView::COM_JOINT_Init");
  COM_JOINT_ST_Init();
  COM_JOINT_SL_Init();
  COM_JOINT_BD_Init();
  COM_JOINT_VF_Init();
}

void CVeskView::COM_JOINT_Draw() {
  AddRunState("CVeskView::COM_JOINT_Draw");
  switch (JointEditCommand(GetDocument())) {
    case EDCOMMAND_SEL: COM_JOINT_SL_Draw(); break;
    case EDCOMMAND_MOVE: COM_JOINT_ST_Draw(); break;
    case EDCOMMAND_BIND: COM_JOINT_BD_Draw(); break;
    case EDCOMMAND_VEF: COM_JOINT_VF_Draw(); break;
    default: break;
  }
}

void CVeskView::COM_JOINT_LButtonDown(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_JOINT_LButtonDown");
  switch (JointEditCommand(GetDocument())) {
    case EDCOMMAND_MOVE: COM_JOINT_ST_LButtonDown(point, client); break;
    case EDCOMMAND_BIND: COM_JOINT_BD_LButtonDown(point, client); break;
    case EDCOMMAND_VEF: COM_JOINT_VF_LButtonDown(point, client); break;
    default: break;
  }
}

void CVeskView::COM_JOINT_MouseMove(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_JOINT_MouseMove");
  switch (JointEditCommand(GetDocument())) {
    case EDCOMMAND_MOVE: COM_JOINT_ST_MouseMove(point, client); break;
    case EDCOMMAND_BIND: COM_JOINT_BD_MouseMove(point, client); break;
    case EDCOMMAND_VEF: COM_JOINT_VF_MouseMove(point, client); break;
    default: break;
  }
}

void CVeskView::COM_JOINT_LButtonUp(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_JOINT_LButtonUp");
  switch (JointEditCommand(GetDocument())) {
    case EDCOMMAND_SEL: COM_JOINT_SL_LButtonUp(point, client); break;
    case EDCOMMAND_MOVE: COM_JOINT_ST_LButtonUp(point, client); break;
    case EDCOMMAND_BIND: COM_JOINT_BD_LButtonUp(point, client); break;
    case EDCOMMAND_VEF: COM_JOINT_VF_LButtonUp(point, client); break;
    default: break;
  }
}

void CVeskView::COM_JOINT_RButtonUp(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_JOINT_RButtonUp");
  switch (JointEditCommand(GetDocument())) {
    case EDCOMMAND_MOVE: COM_JOINT_ST_RButtonUp(point, client); break;
    case EDCOMMAND_BIND: COM_JOINT_BD_RButtonUp(point, client); break;
    case EDCOMMAND_VEF: COM_JOINT_VF_RButtonUp(point, client); break;
    default: break;
  }
}

// --- picking ---

int CVeskView::RunJointPickList(CMEJointList& hits) {
  AddRunState("CVeskView::RunJointPickList");
  // Done before the modal dialog opens, which runs its own message loop and needs the mouse.
  ReleaseDragCapture();
  CMEJointArray candidates;
  hits.GetJointArray(candidates);
  CDGJointList_T002 dialog(candidates, this);
  // Closing the dialog without OK gives -1, the same answer as no hit, so the caller keeps the
  // selection.
  if (dialog.DoModal() != IDOK) return -1;
  return dialog.m_iSelJointId;
}

// Gathers each joint whose mark lies under the point, then answers by count: none gives -1, one
// gives its id at once, several leave the choice to the dialog. The joint with ID 0 is skipped, as
// the drawing gives it no mark.
int CVeskView::COM_JOINT_IsSelectJoint(const CIntPoint& point) {
  AddRunState("CVeskView::COM_JOINT_IsSelectJoint");
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  CMEJointList hits;
  int firstId = -1;
  CJointMarkVertex mark;
  ForEachElement(GetDocument()->GetJointContainer()->GetJointList(), [&](CMEJoint* pJoint) {
    if (pJoint->ID == 0) return;
    if (!mark.IsHitMark(point, m_sizeTarget, pJoint->OPOS, pJoint->ODIR, camera, projection, view)) return;
    if (firstId < 0) firstId = pJoint->ID;
    hits.AddCopy(*pJoint);
  });
  if (hits.GetSize() == 0) return -1;
  if (hits.GetSize() == 1) return firstId;
  return RunJointPickList(hits);
}

BYTE CVeskView::COM_JOINT_IsSelectJointAxis(const CIntPoint& point, CMEJoint* pJoint) {
  AddRunState("CVeskView::COM_JOINT_IsSelectJointAxis");
  if (!pJoint) {
    CheckError(0, "CVeskView::COM_JOINT_IsSelectJointAxis", "pJoint");
    return GIZMO_HIT_NONE;
  }
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  CJointMarkVertex_Joint gizmo;
  return gizmo.IsHit(point, m_sizeTarget, pJoint->OPOS, pJoint->ODIR, camera, projection, view);
}

void CVeskView::COM_JOINT_PickAndSelect(const CIntPoint& point) {
  const int id = COM_JOINT_IsSelectJoint(point);
  if (id <= 0) return;
  CVeskDoc* pDoc = GetDocument();
  pDoc->SetSelJointId(id);
  UpdateDocData(nullptr, UPDDOC_SELECT);
  pDoc->GetComMode()->UpdateDocDatas(this, UPDDOC_SELECT);
}

// --- SEL ---

void CVeskView::COM_JOINT_SL_Init() { AddRunState("CVeskView::COM_JOINT_SL_Init"); }

void CVeskView::COM_JOINT_SL_LButtonUp(const CIntPoint& point, const CIntPoint& client) {
  (void)client;
  AddRunState("CVeskView::COM_JOINT_SL_LButtonUp");
  COM_JOINT_PickAndSelect(point);
}

void CVeskView::COM_JOINT_SL_Draw() {
  AddRunState("CVeskView::COM_JOINT_SL_Draw");
  CDeviceBase* pDevice = GetDevice();
  ForEachElement(GetDocument()->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
    if (pMesh->m_iVisible == 1) DrawMesh(pMesh);
  });
  // Before the flush and the depth clear: the meshes may hide the range.
  COM_JOINT_VF_DrawJointEffect();
  // Draws what is queued while the mesh depths are still in place. Clearing the depth buffer to
  // 1.0, the far end, then lets the joints appear over the meshes.
  pDevice->Draw();
  if (IsDrawJoint()) {
    pDevice->ClearZBuffer(1.0f);
    COM_JOINT_BD_DrawJoint();
  }
}

// --- MOVE ---

void CVeskView::COM_JOINT_ST_Init() {
  AddRunState("CVeskView::COM_JOINT_ST_Init");
  m_byST_DragType = 0;
  m_iST_DragJointId = -1;
}

void CVeskView::COM_JOINT_ST_Draw() {
  AddRunState("CVeskView::COM_JOINT_ST_Draw");
  DrawVisibleMeshes();
  if (IsDrawJoint()) {
    GetDevice()->ClearZBuffer(1.0f);
    COM_JOINT_ST_DrawJoint();
  }
}

void CVeskView::COM_JOINT_ST_LButtonDown(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_JOINT_ST_LButtonDown");
  // The old drag state is cleared before any early return, so a press beside the gizmo leaves type
  // 0, and later moves and the release do nothing.
  m_iST_DragJointId = -1;
  m_byST_DragType = 0;
  m_bST_Weighed = 0;
  m_aST_Dependents.clear();
  CVeskDoc* pDoc = GetDocument();
  const int selId = pDoc->m_iSelJointId;
  if (selId <= 0) return;
  CMEJoint* pJoint = pDoc->GetJointContainer()->GetJoint(selId);
  // A joint that is no longer found gives GIZMO_HIT_NONE here, so the branches below read pJoint
  // only when it is not null.
  const BYTE hit = COM_JOINT_IsSelectJointAxis(point, pJoint);
  if (hit == GIZMO_HIT_CENTRE) {
    m_dtST_StartPos = pJoint->OPOS;
  } else if (hit >= GIZMO_HIT_AXISX && hit <= GIZMO_HIT_AXISX + 2) {
    m_dtST_StartRot = pJoint->ODIR;
  } else {
    return;
  }
  // Only a press that starts a drag replaces the snapshot: a press beside
  // the gizmo changes nothing, and the last real edit stays the one to undo.
  pDoc->StockJointData(selId);
  m_iST_DragJointId = pJoint->ID;
  m_byST_DragType = hit;
  CursorHide(client);
}

BOOL CVeskView::COM_JOINT_ST_MoveJoint(const CIntPoint& point, const CIntPoint& client) {
  (void)client;
  AddRunState("CVeskView::COM_JOINT_ST_MoveJoint");
  CVeskDoc* pDoc = GetDocument();
  // Looked up by id at every step: the joint may have gone since the press.
  CMEJoint* pJoint = pDoc->GetJointContainer()->GetJoint(m_iST_DragJointId);
  if (!pJoint) return 0;
  const float dx = static_cast<float>(point.x - m_ptDragStart.x);
  const float dy = static_cast<float>(point.y - m_ptDragStart.y);
  if (m_byST_DragType == 1) {
    CMatrix4 camera, projection, view;
    GetCameraMatrices(camera, projection, view);
    CVector3 zAxis, yAxis, xAxis;
    CMatrix4::GetAxes(zAxis, yAxis, xAxis, camera);
    // Unit axes keep any scale in the camera matrix out of the step.
    CVector3::Normalize(xAxis, xAxis);
    CVector3::Normalize(yAxis, yAxis);
    CVector3 moveX, moveY, pos;
    CVector3::Scale(moveX, xAxis, dx / kPixelsPerUnit);
    CVector3::Scale(moveY, yAxis, dy / kPixelsPerUnit);
    // Both shifts are subtracted, so the joint moves against the camera axes: 100 pixels right and
    // 40 down give start - 0.5 x - 0.2 y. Client y grows downwards.
    CVector3::Subtract(pos, m_dtST_StartPos, moveX);
    CVector3::Subtract(pJoint->OPOS, pos, moveY);
  } else {
    CQuaternion q;
    // Types 2, 3 and 4 become axis 0, 1 and 2. Right and up both add to the angle, one degree for
    // each pixel: dx 30 and dy -10 turn the joint by 40 degrees.
    CQuaternion::FromAxisAngle(q, WorldAxis(m_byST_DragType - GIZMO_HIT_AXISX), (dx - dy) * kRadiansPerDegree);
    // Built on the rotation at the press; using the current ODIR would add the whole offset again
    // with each move.
    CQuaternion::Multiply(pJoint->ODIR, q, m_dtST_StartRot);
  }
  COM_JOINT_ST_UpdateWeights(pJoint);
  return 1;
}

// The first step of a drag runs the document's full joint update and, for a centre drag, lists the
// vertices whose binding depends on the joint. Later steps rebind just those listed, in place of
// another full update. An axis drag leaves the list empty, so its later steps rebind no vertex.
void CVeskView::COM_JOINT_ST_UpdateWeights(CMEJoint* pJoint) {
  CVeskDoc* pDoc = GetDocument();
  if (!m_bST_Weighed) {
    pDoc->DoUpdateJoint(pJoint->ID);
    m_bST_Weighed = 1;
    m_aST_Dependents.clear();
    if (m_byST_DragType != GIZMO_HIT_CENTRE) return;
    const int jointId = pJoint->ID, parentId = pJoint->m_iParentId;
    ForEachElement(pDoc->GetMeshContainer()->GetMeshList(), [&](CMEMesh* pMesh) {
      // Holds a plain mesh pointer and vertex indices across mouse moves, so meshes must not be
      // removed nor vertices reordered while the drag lasts.
      ST_DEPENDENTS dependents{pMesh, {}};
      const ME_VERTEX* pVertices = pMesh->m_aVertices.GetData();
      for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
        const int bound = pVertices[i].JIT[0];
        // Only the first entry of JIT counts. With joint 5 under parent 2, vertices bound to 5 or
        // 2 are taken and one bound to 7 is not; 0 is left out even when the parent's id is 0.
        if (bound != 0 && (bound == jointId || bound == parentId)) dependents.indices.push_back(i);
      }
      if (!dependents.indices.empty()) m_aST_Dependents.push_back(std::move(dependents));
    });
    return;
  }
  CMEJointContainer* pJoints = pDoc->GetJointContainer();
  pJoints->SortJoints();
  CMEJointArray joints(FALSE);
  pJoints->GetJointView(joints);
  for (const ST_DEPENDENTS& dependents : m_aST_Dependents)
    joints.AutoBindVertices(*dependents.pMesh, dependents.indices.data(), static_cast<int>(dependents.indices.size()));
}

void CVeskView::COM_JOINT_ST_MouseMove(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_JOINT_ST_MouseMove");
  if (m_byST_DragType < 1 || m_byST_DragType > 4) return;
  if (!COM_JOINT_ST_MoveJoint(point, client)) {
    // The joint has gone: type 0 makes later moves and the release return early, so the cursor
    // must come back here.
    m_byST_DragType = 0;
    CursorShow(0);
    return;
  }
  NotifyAndRedraw(UPDDOC_DRAG);
}

void CVeskView::COM_JOINT_ST_LButtonUp(const CIntPoint& point, const CIntPoint& client) {
  AddRunState("CVeskView::COM_JOINT_ST_LButtonUp");
  if (m_byST_DragType < 1 || m_byST_DragType > 4) return;
  // The release applies its own point as a last step, so the end pose does not depend on the last
  // move event, and a click without moves still gets the first step's full update.
  const BOOL bMoved = COM_JOINT_ST_MoveJoint(point, client);
  CursorShow(1);
  if (!bMoved) return;
  NotifyAndRedraw(UPDDOC_EDIT);
}

void CVeskView::COM_JOINT_ST_RButtonUp(const CIntPoint& point, const CIntPoint& client) {
  (void)client;
  AddRunState("CVeskView::COM_JOINT_ST_RButtonUp");
  COM_JOINT_PickAndSelect(point);
}

// --- the shared joint drawing ---

void CVeskView::COM_JOINT_DrawJointSubShared(CMEJoint* pJoint, CMEJoint* pParent,
                                             void (CVeskView::*pfnDrawJointSub)(CMEJoint*, CMEJoint*)) {
  // Draws the bone to pParent and then walks the children through the passed member function,
  // which calls back into this one, so the tree is drawn depth first. A null pParent marks a child
  // of the root.
  CMEJointContainer* pJoints = GetDocument()->GetJointContainer();
  if (pParent) DrawBoneFrame(pParent->OPOS, pJoint->OPOS);
  ForEachElement(pJoint->GetChildIds(), [&](DWORD childId) {
    CMEJoint* pChild = pJoints->GetJoint(static_cast<int>(childId));
    // An id without a joint is skipped, and so is a joint listed as its own child. Longer loops in
    // the child ids would recurse without end, so the ids must form a tree.
    if (pChild && pChild != pJoint) (this->*pfnDrawJointSub)(pChild, pJoint);
  });
}

// Bones come first, by walking the tree from the root; the marks follow from the flat joint list,
// so a joint that no child list names still gets its mark.
void CVeskView::COM_JOINT_DrawJointShared(void (CVeskView::*pfnDrawJointSub)(CMEJoint*, CMEJoint*)) {
  CVeskDoc* pDoc = GetDocument();
  CMEJointContainer* pJoints = pDoc->GetJointContainer();
  CDeviceBase* pDevice = GetDevice();
  CMEJoint* pRoot = pJoints->GetRootJoint();
  if (!pRoot || !pDevice) return;
  // No bone joins the root to its children.
  ForEachElement(pRoot->GetChildIds(), [&](DWORD childId) {
    CMEJoint* pChild = pJoints->GetJoint(static_cast<int>(childId));
    if (pChild && pChild != pRoot) (this->*pfnDrawJointSub)(pChild, nullptr);
  });
  CMatrix4 camera, projection, view;
  GetCameraMatrices(camera, projection, view);
  CJointMarkVertex mark;
  CJointMarkVertex_Joint gizmo;
  ForEachElement(pJoints->GetJointList(), [&](CMEJoint* pJoint) {
    if (pJoint->ID == 0) return;
    if (pJoint->ID != pDoc->m_iSelJointId) {
      mark.Calc(pJoint->OPOS, pJoint->ODIR, camera);
      pDevice->AddDrawVertex(DEVPT_LINE, mark, nullptr);
      return;
    }
    // Relies on ROTTYPE_AXISZ being the largest valid type. A larger value is reported, and the
    // selected joint then gets neither gizmo nor mark.
    if (pJoint->RTP > ROTTYPE_AXISZ) {
      CheckErrorParam(0, "CMEJoint::ROTTYPE_AXIS_:pJoint->GetRotType()", pJoint->RTP, -1, -1);
      return;
    }
    const BYTE rtp = pJoint->RTP;
    // A ball joint shows the cones of all three axes, a joint of one axis only those of its own,
    // and any other type none; the tubes are drawn in each case.
    gizmo.Calc(pJoint->OPOS, pJoint->ODIR, camera, rtp == ROTTYPE_BALL || rtp == ROTTYPE_AXISX,
               rtp == ROTTYPE_BALL || rtp == ROTTYPE_AXISY, rtp == ROTTYPE_BALL || rtp == ROTTYPE_AXISZ);
    pDevice->AddDrawVertex(DEVPT_TRI, gizmo, nullptr);
  });
}

// Passes its own address so that the recursion comes back through this variant and each level
// records its own run state. The BIND and VEF pairs work the same way.
void CVeskView::COM_JOINT_ST_DrawJointSub(CMEJoint* pJoint, CMEJoint* pParent) {
  AddRunState("CVeskView::COM_JOINT_ST_DrawJointSub");
  COM_JOINT_DrawJointSubShared(pJoint, pParent, &CVeskView::COM_JOINT_ST_DrawJointSub);
}

void CVeskView::COM_JOINT_ST_DrawJoint() {
  AddRunState("CVeskView::COM_JOINT_ST_DrawJoint");
  COM_JOINT_DrawJointShared(&CVeskView::COM_JOINT_ST_DrawJointSub);
}

void CVeskView::COM_JOINT_BD_DrawJointSub(CMEJoint* pJoint, CMEJoint* pParent) {
  AddRunState("CVeskView::COM_JOINT_BD_DrawJointSub");
  COM_JOINT_DrawJointSubShared(pJoint, pParent, &CVeskView::COM_JOINT_BD_DrawJointSub);
}

void CVeskView::COM_JOINT_BD_DrawJoint() {
  AddRunState("CVeskView::COM_JOINT_BD_DrawJoint");
  COM_JOINT_DrawJointShared(&CVeskView::COM_JOINT_BD_DrawJointSub);
}

void CVeskView::COM_JOINT_VF_DrawJointSub(CMEJoint* pJoint, CMEJoint* pParent) {
  AddRunState("CVeskView::COM_JOINT_VF_DrawJointSub");
  COM_JOINT_DrawJointSubShared(pJoint, pParent, &CVeskView::COM_JOINT_VF_DrawJointSub);
}

void CVeskView::COM_JOINT_VF_DrawJoint() {
  AddRunState("CVeskView::COM_JOINT_VF_DrawJoint");
  COM_JOINT_DrawJointShared(&CVeskView::COM_JOINT_VF_DrawJointSub);
}
