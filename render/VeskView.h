// The 3D edit view of a document (four per child frame). Each view renders
// the document on demand into its own 512 x 512 target through the device of
// its render options, copies the picture into the largest square of its
// window below the camera controller's strip, and turns mouse input into
// edits through the handlers of the current command mode:
//   VeskView.cpp        core: life, frame, render rect, mouse routing, options
//   VeskViewDraw.cpp    meshes, origin, bone frames, vertex marks, depth pass
//   EditJointMode.cpp   joint editing: dispatch, picking, SEL and MOVE
//   EditJointBind.cpp   joint editing: BIND rubber band and VEF ranges
//   EditMotionMode.cpp  motion editing: dispatch, picking, posed skeleton
//   EditMotionKey.cpp   motion editing: the key-frame drag of MOVE
#pragma once

#include <vector>

#include "Camera.h"
#include "DeviceBase.h"
#include "DibButton.h"
#include "EditGizmo.h"
#include "IntGeometry.h"
#include "MarkShapes.h"
#include "Math3D.h"
#include "RenderOption.h"
#include "ViewGeometry.h"
#include "afx_doc.h"
#include "afxwin.h"

class CMatrixControllerDll;
class CMEJoint;
class CMEJointArray;
class CMEJointAbsoluteArray;
class CMEJointList;
class CMEMesh;
class CRenderDeviceServer;
class CRenderTarget;
class CVeskDoc;
struct ME_KEYFRAME;

// Command id of the render option button.
inline constexpr UINT ID_VIEW_RENDEROPTION = 2026;

class CVeskView : public CView {
  DECLARE_DYNCREATE(CVeskView)
 public:
  CVeskView();
  ~CVeskView() override;

  CVeskDoc* GetDocument() const;

  // --- framework ---
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnCaptureChanged(CWnd* wnd) override;
  void OnRenderOption();

  // --- frame ---
  // 1 drawn, -1 ignored (sent by this view, or not initialised yet).
  int UpdateDocData(void* sender, BYTE kind);
  static int OnUpdateDocData(void* data, BYTE kind, void* sender);
  void Work();
  // The views' frames drawn at the same time on the render workers, each
  // view on its own worker with that worker's devices, the caller waiting
  // for all (VeskViewGroup.cpp); the pictures are not yet in the windows.
  static void WorkTogether(CVeskView* const* ppViews, int count);
  // The hub's call: the view and every view of the document the hub calls
  // after it in this walk are drawn together; a view drawn so only counts
  // the call. 1 drawn, -1 ignored.
  int TakeHubCall(void* sender, BYTE kind);
  int RedrawWithLaterViews(void* sender);
  // Tells the hub of the view's own change, then draws the view again
  // together with the views the hub's walk left for after it.
  void NotifyAndRedraw(BYTE kind);
  void DrawFront(CWnd* pWnd);
  void UpdateCameraCon();
  static void OnChangeMatCon(void* data, DWORD id, DWORD zero);
  // The square the picture is copied into; 0 when not initialised or when
  // the window leaves no room below the controller strip.
  BOOL GetRenderRect(CIntRect& out);
  BOOL CalcOnRenderPoint(CIntPoint& out, const CIntPoint& client);
  void CursorHide(const CIntPoint& client);
  void CursorShow(BOOL bRestore);
  void SizeUpdate();
  // The option button and the controller strip fitted to the view's width.
  void LayOutButtons(int cx);

  BOOL IsDrawMesh() const { return m_dtOption.IsDrawMesh(); }
  BOOL IsDrawJoint() const { return m_dtOption.IsDrawJoint(); }
  BOOL IsDrawWireFrame() const { return m_dtOption.IsDrawWireFrame(); }
  BYTE DrawVertexMode() const { return m_dtOption.m_byDrawVertexMode; }
  BYTE GetRendDevice() const { return m_dtOption.m_byRendDevice; }

  void Camera_Init();
  void Camera_Work();
  // The controller's camera matrices into camera.
  void TakeControllerCamera(CCamera& camera);
  void Camera_Exit();
  void Light_Init();
  void Light_Work();
  void Light_Exit();

  // --- drawing (VeskViewDraw.cpp) ---
  void DrawMesh(CMEMesh* pMesh);
  void DrawOriginAxisVertex();
  void DrawBoneFrame(const CVector3& from, const CVector3& to);
  void DrawMeshVertex_All();
  void DrawMeshVertex_AllSub(CMEMesh* pMesh);
  void DrawMeshVertex_HideVertex(const CZBuffer& zbuffer);
  void DrawMeshVertex_HideVertexSub(CMEMesh* pMesh, const CZBuffer& zbuffer);
  void GetZBuffer(CZBuffer& zbuffer);
  void RenderZBuffer(CZBuffer& zbuffer);
  static BOOL IsZBufferEmpty(const CZBuffer& zbuffer);
  void InitBoneFrame();
  void ExitBoneFrame();
  void InitOriginAxisVertex();
  void ExitOriginAxisVertex();
  // Every visible mesh, then the batched faces drawn.
  void DrawVisibleMeshes();

  // --- joint editing (EditJointMode.cpp, EditJointBind.cpp) ---
  void COM_JOINT_Init();
  void COM_JOINT_Draw();
  void COM_JOINT_MouseMove(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_LButtonDown(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_LButtonUp(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_RButtonUp(const CIntPoint& point, const CIntPoint& client);
  int COM_JOINT_IsSelectJoint(const CIntPoint& point);
  BYTE COM_JOINT_IsSelectJointAxis(const CIntPoint& point, CMEJoint* pJoint);
  // The selection step of SEL and of the right button: pick, select, tell.
  void COM_JOINT_PickAndSelect(const CIntPoint& point);

  void COM_JOINT_SL_Init();
  void COM_JOINT_SL_Draw();
  void COM_JOINT_SL_LButtonUp(const CIntPoint& point, const CIntPoint& client);

  void COM_JOINT_ST_Init();
  void COM_JOINT_ST_Draw();
  void COM_JOINT_ST_LButtonDown(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_ST_MouseMove(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_ST_LButtonUp(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_ST_RButtonUp(const CIntPoint& point, const CIntPoint& client);
  BOOL COM_JOINT_ST_MoveJoint(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_ST_UpdateWeights(CMEJoint* pJoint);
  void COM_JOINT_ST_DrawJoint();
  void COM_JOINT_ST_DrawJointSub(CMEJoint* pJoint, CMEJoint* pParent);
  // The joint drawing the four commands share: the bones through the given
  // command's DrawJointSub, then the marks and the selected joint's gizmo.
  void COM_JOINT_DrawJointShared(void (CVeskView::*pfnDrawJointSub)(CMEJoint*, CMEJoint*));
  // A subtree's bones: the bone from the parent (when one is given), then
  // the children's subtrees through the same DrawJointSub.
  void COM_JOINT_DrawJointSubShared(CMEJoint* pJoint, CMEJoint* pParent,
                                    void (CVeskView::*pfnDrawJointSub)(CMEJoint*, CMEJoint*));

  void COM_JOINT_BD_Init();
  void COM_JOINT_BD_Draw();
  void COM_JOINT_BD_LButtonDown(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_BD_LButtonDown_All(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_BD_LButtonDown_Show(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_BD_MouseMove(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_BD_LButtonUp(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_BD_RButtonUp(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_BD_DrawJoint();
  void COM_JOINT_BD_DrawJointSub(CMEJoint* pJoint, CMEJoint* pParent);

  void COM_JOINT_VF_Init();
  void COM_JOINT_VF_Draw();
  // The left button does nothing in VEF.
  void COM_JOINT_VF_LButtonDown(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_VF_MouseMove(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_VF_LButtonUp(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_VF_RButtonUp(const CIntPoint& point, const CIntPoint& client);
  void COM_JOINT_VF_DrawJoint();
  void COM_JOINT_VF_DrawJointSub(CMEJoint* pJoint, CMEJoint* pParent);
  void COM_JOINT_VF_DrawJointEffect();
  void COM_JOINT_VF_CreateBoneJointVertex(CMark3DVertex& array, const CVector3& centre, float radius);
  void COM_JOINT_VF_CreateSkinJointVertex(CMark3DVertex& array, const CVector3& centre, float radius);

  // --- motion editing (EditMotionMode.cpp, EditMotionKey.cpp) ---
  void COM_MOTION_Draw();
  void COM_MOTION_MouseMove(const CIntPoint& point, const CIntPoint& client);
  void COM_MOTION_LButtonDown(const CIntPoint& point, const CIntPoint& client);
  void COM_MOTION_LButtonUp(const CIntPoint& point, const CIntPoint& client);
  void COM_MOTION_RButtonUp(const CIntPoint& point, const CIntPoint& client);
  int COM_MOTION_IsSelectJoint(const CIntPoint& point);
  BYTE COM_MOTION_IsSelectJointAbAxis_Val(const CIntPoint& point, int jointId, CMEJointAbsoluteArray& pose);
  void COM_MOTION_PickAndSelect(const CIntPoint& point);

  void COM_MOTION_SL_Draw();
  void COM_MOTION_SL_LButtonUp(const CIntPoint& point, const CIntPoint& client);
  void COM_MOTION_SL_DrawJoint();

  void COM_MOTION_MV_Draw();
  void COM_MOTION_MV_LButtonDown(const CIntPoint& point, const CIntPoint& client);
  void COM_MOTION_MV_MouseMove(const CIntPoint& point, const CIntPoint& client);
  void COM_MOTION_MV_LButtonUp(const CIntPoint& point, const CIntPoint& client);
  void COM_MOTION_MV_RButtonUp(const CIntPoint& point, const CIntPoint& client);
  BOOL COM_MOTION_MV_MoveJoint(const CIntPoint& point, const CIntPoint& client);
  void COM_MOTION_MV_DrawJoint();
  void COM_MOTION_MV_DrawJointSub(CMEJoint* pJoint, CMEJoint* pParent, CMEJointArray& joints,
                                  CMEJointAbsoluteArray& pose);
  // The dragged key, looked up by its ids afresh; null when it is gone.
  ME_KEYFRAME* COM_MOTION_MV_GetDragKey();
  void COM_MOTION_MV_EndDrag();

  // --- helpers of the edit modes ---
  CDeviceBase* GetDevice() const;
  void GetCameraMatrices(CMatrix4& camera, CMatrix4& projection, CMatrix4& view) const;
  // The same of another camera, for this view's device.
  void GetCameraMatrices(const CCamera& source, CMatrix4& camera, CMatrix4& projection, CMatrix4& view) const;
  // The camera's matrices with the target's size, for placing marks.
  VIEW_PROJECTION GetViewProjection() const;
  // The placement the view's next frame draws with: the camera as its
  // controller stands now, without touching the view's own camera.
  VIEW_PROJECTION GetNextViewProjection();
  // A camera's matrices with the target's size.
  VIEW_PROJECTION PlacementOf(const CCamera& camera) const;
  // Queues the mesh's marks placed ahead for this frame; 0 when there are
  // none (none placed, or placed for another camera or joint).
  BOOL QueueMarksAhead(CDeviceBase& device, const CMEMesh* pMesh);
  // Opens the pick list over several joints; the chosen id or -1.
  int RunJointPickList(CMEJointList& hits);
  // The press hit nothing or was refused: no drag of any mode is running.
  void ClearDragState();
  // Lets the mouse go before a message or a modal list is shown; the
  // release that follows is then ignored.
  void ReleaseDragCapture();

  // Camera and light.
  CCamera m_Camera;
  CLight m_Light;
  CMatrixControllerDll* m_pMatrixCon;
  CRenderTarget* m_pRenderTarget;
  CIntPoint m_sizeTarget;
  BOOL m_bIsInitialized;
  // The current left-button gesture, in render-target pixels.
  CIntPoint m_ptDragStart;
  CIntPoint m_ptDragNow;
  CIntPoint m_ptPressScreen;
  BOOL m_bIsCapture;
  CIntPoint m_ptCursorSave;
  HCURSOR m_hDragCursor;
  CDIBButton m_btOption;
  DT_RENDEROPTION m_dtOption;

  // Times the view was redrawn by a notification it did not send.
  int m_iUpdateCount;
  // Frames rendered (Work calls that drew), for tests and the benchmark.
  int m_iFrameCount;
  // Frames rendered by every edit view of the process so far.
  static long GetFramesDrawn();
  // A depth pass that gave no raster has been reported; cleared by the next
  // pass that gives one, so each failure is told once, not per vertex.
  BOOL m_bZBuffMissReported;

  // Drawing.
  COriginAxisVertex* m_pOriginAxis;
  // The render worker that draws the view (-1 before its first frame), the
  // order of its first call from the hub (0 before it), and the marks of a
  // frame drawn with other views' (VeskViewGroup.cpp).
  int m_iWorkerSlot = -1;
  int m_iCallOrder = 0;
  BOOL m_bDrawnAhead = 0;
  BOOL m_bJoinWalk = 0;
  BOOL m_bDrawnAfterWalk = 0;
  // The centres of the view's vertex marks, placed on a share thread of its
  // own while the view draws its faces and wire frame (WorkTogether); null
  // when the view places its marks itself.
  std::shared_ptr<VERTEX_MARKS_AHEAD> m_pMarksAhead;

  // MOVE of joint editing.
  BYTE m_byST_DragType;
  int m_iST_DragJointId;
  // The drag's first step weighs every vertex, as any joint change does; a
  // vertex's weights follow the places of its own joint and that joint's
  // children, so the later steps of the same drag (nothing else changes in
  // between) weigh again only the vertices bound to the moved joint or to
  // its parent, found at the first step, per mesh; a turn changes no weight.
  struct ST_DEPENDENTS {
    CMEMesh* pMesh;
    std::vector<int> indices;
  };
  BOOL m_bST_Weighed = 0;
  std::vector<ST_DEPENDENTS> m_aST_Dependents;
  CVector3 m_dtST_StartPos;
  CQuaternion m_dtST_StartRot;

  // BIND.
  BOOL m_bBD_IsRect;

  // MOVE of motion editing: the key is named by its ids, never kept as a
  // pointer, as the key lists may change between two mouse messages.
  BYTE m_byMV_DragType;
  int m_iMV_JointId;
  int m_iMV_MotionId;
  int m_iMV_KeyFrameId;
  CVector3 m_dtMV_StartPos;
  CQuaternion m_dtMV_StartQRot;
  float m_fMV_StartRot;
  CVector3 m_dtMV_StartSca;
  CMatrix4 m_dtMV_ParentInv;

 private:
  void RouteMouse(int which, const CIntPoint& point, const CIntPoint& client);
  CRenderDeviceServer* GetDeviceServer() const;
  void DrawFrameContent();
};
