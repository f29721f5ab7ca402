/*
 * Shows the document in an edit view by drawing it into a fixed square picture and presenting that
 * picture in the window. Work fills the picture with the joint or motion content of the current
 * mode, while DrawFront merely presents what was last drawn, so a change must be drawn before it
 * is shown. Changes come in from the document's callbacks, the matrix controller and the option
 * dialog. Mouse points go the other way: they are mapped from the window into the picture and
 * passed to the current mode's handlers, with m_bIsCapture marking a drag in progress. Drawing and
 * layout wait until OnInitialUpdate has set m_bIsInitialized.
 */
#include "VeskView.h"

#include <algorithm>
#include <atomic>

#include "ComMode.h"
#include "DGRenderOption.h"
#include "FrameMarks.h"
#include "MatrixControllerDll.h"
#include "ProgramHost.h"
#include "RenderDeviceServer.h"
#include "RenderTarget.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "ViewIds.h"

IMPLEMENT_DYNCREATE(CVeskView, CView)

namespace {

// Frames drawn by every edit view of the process, on whichever worker.
std::atomic<long> g_framesDrawn{0};

// Side of the picture in pixels, whatever the size of the window; mouse points are scaled to this
// range too.
constexpr int kTargetSize = 512;
constexpr DWORD kBackground = 0xFF37611E;
// The controller strip: its height, and the room the option button keeps
// at its left.
constexpr int kPaneSize = 32;
constexpr int kLeftMargin = 32;
// The strip holds ten slots right of the option button. A view too narrow
// for eleven full buttons shrinks them all alike (down to a size still
// worth clicking), so none covers or cuts off another.
constexpr int kStripSlots = 11;
constexpr int kSmallestPane = 12;

// A width of 352 or more gives the full 32, 220 gives 20, and anything below 143 gives 12. Under
// 132 the eleven slots of 12 no longer fit.
int ButtonSizeFor(int width) { return std::clamp(width / kStripSlots, kSmallestPane, kPaneSize); }
constexpr float kDegree = 3.14159265f / 180.0f;

enum { MOUSE_LDOWN, MOUSE_MOVE, MOUSE_LUP, MOUSE_RUP };

}  // namespace

CVeskView::CVeskView()
    : m_pMatrixCon(new CMatrixControllerDll),
      m_pRenderTarget(new CRenderTarget),
      m_sizeTarget(kTargetSize, kTargetSize),
      m_bIsInitialized(0),
      m_bIsCapture(0),
      m_hDragCursor(nullptr),
      m_dtOption{},
      m_iUpdateCount(0),
      m_iFrameCount(0),
      m_bZBuffMissReported(0),
      m_pOriginAxis(nullptr),
      m_byST_DragType(0),
      m_iST_DragJointId(-1),
      m_dtST_StartPos{0, 0, 0},
      m_dtST_StartRot{0, 0, 0, 1},
      m_bBD_IsRect(0),
      m_byMV_DragType(0),
      m_iMV_JointId(-1),
      m_iMV_MotionId(-1),
      m_iMV_KeyFrameId(-1),
      m_dtMV_StartPos{0, 0, 0},
      m_dtMV_StartQRot{0, 0, 0, 1},
      m_fMV_StartRot(0.0f),
      m_dtMV_StartSca{1, 1, 1} {
  AddRunState("CVeskView::CVeskView");
  CMatrix4::Identity(m_dtMV_ParentInv);
  m_hDragCursor = LoadCursorA(VeskCurrentModule(), MAKEINTRESOURCEA(IDC_CURSOR_VIEWDRAG));
  // Records which device types can be used, so the option defaults can take them into account.
  // bIsDone stays 0 when there is no server or no type is enabled, and that is reported as an
  // error.
  BOOL enabled[DEVICE_DEVTYPE_NUM] = {0, 0};
  BOOL bIsDone = 0;
  if (CRenderDeviceServer* pServer = GetDeviceServer()) {
    for (BYTE type = 0; type < DEVICE_DEVTYPE_NUM; ++type) {
      enabled[type] = pServer->IsEnableDevice(type) ? 1 : 0;
      bIsDone |= enabled[type];
    }
  }
  CheckError(bIsDone, "CVeskView::CVeskView", "bIsDone");
  m_dtOption.SetViewDefaults(enabled);
  Camera_Init();
  Light_Init();
  InitBoneFrame();
  InitOriginAxisVertex();
  COM_JOINT_Init();
}

CVeskView::~CVeskView() {
  AddRunState("CVeskView::~CVeskView");
  Camera_Exit();
  Light_Exit();
  ExitBoneFrame();
  ExitOriginAxisVertex();
  CMatrixControllerDll* pCon = m_pMatrixCon;
  // The member is cleared before the controller is deleted because DefWindowProc tests it: a
  // message arriving during the deletion then passes the controller by.
  m_pMatrixCon = nullptr;
  delete pCon;
  delete m_pRenderTarget;
}

// The cast is unchecked, so this view must be attached to a CVeskDoc; a null document stays null.
CVeskDoc* CVeskView::GetDocument() const { return static_cast<CVeskDoc*>(m_pDocument); }

CRenderDeviceServer* CVeskView::GetDeviceServer() const {
  return GetRenderDeviceServer();
}

// Null when there is no device server, so callers test the result before using it.
CDeviceBase* CVeskView::GetDevice() const {
  CRenderDeviceServer* pServer = GetDeviceServer();
  return pServer ? pServer->GetDevice(GetRendDevice()) : nullptr;
}

// --- framework ---

BOOL CVeskView::PreCreateWindow(CREATESTRUCTA& cs) {
  AddRunState("CVeskView::PreCreateWindow");
  return CView::PreCreateWindow(cs);
}

void CVeskView::OnInitialUpdate() {
  AddRunState("CVeskView::OnInitialUpdate");
  CView::OnInitialUpdate();
  // A repeated initial update stops here; otherwise the callback would be registered and the
  // button and controller created a second time.
  if (m_bIsInitialized) return;
  CVeskDoc* pDoc = GetDocument();
  if (pDoc) pDoc->GetComMode()->AddUpdateCallBackAllWays(&CVeskView::OnUpdateDocData, this, 0);
  if (CRenderDeviceServer* pServer = GetDeviceServer()) pServer->CreateRenderTarget(m_pRenderTarget, this, m_sizeTarget);

  m_btOption.Create("オプション", WS_CHILD | BS_BITMAP, CRect(0, 0, kLeftMargin, kPaneSize), this,
                    ID_VIEW_RENDEROPTION);
  CDIBSurface picture;
  if (picture.LoadResource(IDB_VIEW_OPTION, VeskCurrentModule())) m_btOption.SetImage(picture, 1, CIntPoint(-1, -1), -1, -1);
  m_btOption.ShowWindow(SW_SHOW);

  MATRIX_CONTROLLER_STATE state;
  // Angles are handed over in radians: 20 degrees becomes about 0.349.
  state.SetInitRotation(20.0f * kDegree, -45.0f * kDegree, 0.0f);
  state.SetInitDistance(5.0f);
  state.SetDragScale(0.01f);
  state.SetDistanceSpeed(0.01f);
  state.SetChangeCallback(this, &CVeskView::OnChangeMatCon, 0);
  state.SetViewMode(0);
  state.SetLeftMargin(kLeftMargin);
  state.SetPaneSize(kPaneSize);
  m_pMatrixCon->Create(this, state);

  // Set once the button and controller exist. Until then the layout, drawing and update methods
  // return at once, so callbacks arriving during the creation above do nothing.
  m_bIsInitialized = 1;
  CRect client;
  GetClientRect(&client);
  LayOutButtons(client.Width());
  // A null sender is not this view, so UpdateDocData does not turn the call away and the first
  // picture is drawn.
  UpdateDocData(nullptr, UPDDOC_EDIT);
}

void CVeskView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  (void)sender, (void)hint, (void)hintObject;
  AddRunState("CVeskView::OnUpdate");
}

// Nothing is drawn here because OnPaint presents the picture itself.
void CVeskView::OnDraw(CDC* dc) {
  (void)dc;
  AddRunState("CVeskView::OnDraw");
}

void CVeskView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  AddRunState("CVeskView::OnActivateView");
  if (activate && gpProgramHost) gpProgramHost->UpdateActiveDoc(GetDocument());
  CView::OnActivateView(activate, activateView, deactiveView);
}

LRESULT CVeskView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pMatrixCon) m_pMatrixCon->Message(message, wParam, lParam);
  return CView::DefWindowProc(message, wParam, lParam);
}

BOOL CVeskView::OnOwnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (nID == ID_VIEW_RENDEROPTION && nCode == CN_COMMAND) {
    // With pHandlerInfo set, the framework is merely asking whether the command has a handler. The
    // answer is TRUE, but the dialog must not open.
    if (pHandlerInfo == nullptr) OnRenderOption();
    return TRUE;
  }
  return CView::OnOwnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Colours the client area that the square picture leaves bare. The result 1 tells Windows that the
// background is done.
BOOL CVeskView::OnEraseBkgnd(CDC* dc) {
  AddRunState("CVeskView::OnEraseBkgnd");
  CRect rect;
  GetClientRect(&rect);
  dc->FillSolidRect(&rect, GetSysColor(COLOR_INACTIVEBORDER));
  return 1;
}

void CVeskView::OnSize(UINT type, int cx, int cy) {
  AddRunState("CVeskView::OnSize");
  CView::OnSize(type, cx, cy);
  // The buttons come first: GetRenderRect reads the strip's height back from the controller, so
  // the picture would otherwise be placed for the old strip.
  LayOutButtons(cx);
  SizeUpdate();
}

void CVeskView::LayOutButtons(int cx) {
  if (!m_bIsInitialized || !::IsWindow(m_btOption.m_hWnd)) return;
  const int size = ButtonSizeFor(cx);
  CRect now;
  m_btOption.GetWindowRect(&now);
  // Resizing a wide view keeps the button at 32, and then neither the button nor the controller is
  // touched.
  if (now.Width() == size && now.Height() == size) return;
  m_btOption.MoveWindow(0, 0, size, size);
  MATRIX_CONTROLLER_STATE state;
  state.SetLeftMargin(size);
  state.SetPaneSize(size);
  m_pMatrixCon->SetState(state);
}

// Presents the existing picture again without redrawing it, since the picture's size does not
// depend on the window's.
void CVeskView::SizeUpdate() {
  AddRunState("CVeskView::SizeUpdate");
  CIntRect rect;
  if (m_bIsInitialized && GetRenderRect(rect)) DrawFront(this);
}

void CVeskView::OnPaint() {
  AddRunState("CVeskView::OnPaint");
  // Constructed even when there is nothing to show: it validates the update region, without which
  // Windows would keep sending paint messages.
  CPaintDC dc(this);
  CIntRect rect;
  if (GetRenderRect(rect)) DrawFront(this);
}

// --- frame ---

int CVeskView::OnUpdateDocData(void* data, BYTE kind, void* sender) {
  AddRunState("CVeskView::OnUpdateDocData");
  auto* pView = static_cast<CVeskView*>(data);
  const int result = pView->TakeHubCall(sender, kind);
  if (result == 1) ++pView->m_iUpdateCount;
  return result;
}

// Draws and presents this view, returning 1, or -1 if nothing was done. A view that is itself the
// sender is skipped, so a caller that wants this view redrawn passes another sender or null.
// WorkTogether takes an array of views, here an array of one.
int CVeskView::UpdateDocData(void* sender, BYTE kind) {
  (void)kind;
  AddRunState("CVeskView::UpdateDocData");
  if (sender == this || !m_bIsInitialized) return -1;
  CVeskView* pThis = this;
  WorkTogether(&pThis, 1);
  DrawFront(this);
  return 1;
}

void CVeskView::OnChangeMatCon(void* data, DWORD id, DWORD zero) {
  (void)id, (void)zero;
  AddRunState("CVeskView::OnChangeMatCon");
  static_cast<CVeskView*>(data)->UpdateCameraCon();
}

void CVeskView::UpdateCameraCon() {
  AddRunState("CVeskView::UpdateCameraCon");
  if (!m_bIsInitialized) return;
  Camera_Work();
  Light_Work();
  CVeskView* pThis = this;
  WorkTogether(&pThis, 1);
  DrawFront(this);
}

void CVeskView::Camera_Init() {
  AddRunState("CVeskView::Camera_Init");
  // The aspect ratio is 1 because the picture is square. GetRenderRect keeps the shown area square
  // as well, so the image is not distorted.
  m_Camera.SetProState(60.0f, static_cast<float>(kTargetSize) / kTargetSize, 1.0f, 100.0f);
}

void CVeskView::Camera_Work() {
  AddRunState("CVeskView::Camera_Work");
  TakeControllerCamera(m_Camera);
  if (CDeviceBase* pDevice = GetDevice()) pDevice->SetCameraState(&m_Camera);
}

// Takes the matrices for both device types, whichever one draws. Each current matrix is read
// first, so a GetMatrix that writes nothing leads to the old one being stored again.
void CVeskView::TakeControllerCamera(CCamera& camera) {
  // Without a controller the matrices stay as they are (identity at first).
  CMatrix4 matrix;
  camera.GetCameraMatrix(DEVICE_DEVTYPE_DX, matrix);
  m_pMatrixCon->GetMatrix(1, matrix.m);
  camera.SetCameraMatrix(DEVICE_DEVTYPE_DX, matrix.m);
  camera.GetCameraMatrix(DEVICE_DEVTYPE_GL, matrix);
  m_pMatrixCon->GetMatrix(2, matrix.m);
  camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, matrix.m);
}

void CVeskView::Camera_Exit() { AddRunState("CVeskView::Camera_Exit"); }

void CVeskView::Light_Init() { AddRunState("CVeskView::Light_Init"); }

void CVeskView::Light_Work() {
  AddRunState("CVeskView::Light_Work");
  // Taken from the options at every draw, so a value accepted in the dialog shows in the next
  // frame.
  m_Light.SetDiffuseVal(m_dtOption.m_fLightDiffuse);
  if (CDeviceBase* pDevice = GetDevice()) pDevice->SetLight(&m_Light);
}

void CVeskView::Light_Exit() { AddRunState("CVeskView::Light_Exit"); }

// Draws one frame into the render target without presenting it. A missing document or device, or a
// scene that cannot begin, ends the method early and the frame is not counted.
void CVeskView::Work() {
  AddRunState("CVeskView::Work");
  if (!m_bIsInitialized || !GetDocument()) return;
  CZBuffer zbuffer;
  // Depth values are fetched before this frame's scene begins, and just for the mode that uses
  // them; DrawMeshVertex_HideVertex receives them after the content is drawn.
  if (DrawVertexMode() == DRAWVERMODE_SHOW) GetZBuffer(zbuffer);
  CDeviceBase* pDevice = GetDevice();
  if (!pDevice) return;
  pDevice->SetRenderTarget(m_pRenderTarget);
  Camera_Work();
  Light_Work();
  pDevice->m_byRendMode = RENDTYPE_NORMAL;
  if (!pDevice->BeginScene_Normal()) return;
  NoteFrameMark("begun");
  pDevice->SetTargetDevice(pDevice);
  pDevice->StartDraw();
  pDevice->ClearRenderTarget(kBackground);
  pDevice->ClearZBuffer(1.0f);
  pDevice->ClearStencil(0);
  pDevice->SetCameraState(&m_Camera);
  DrawOriginAxisVertex();
  DrawFrameContent();
  switch (DrawVertexMode()) {
    case DRAWVERMODE_ALL: DrawMeshVertex_All(); break;
    case DRAWVERMODE_SHOW: DrawMeshVertex_HideVertex(zbuffer); break;
    case DRAWVERMODE_NONE: break;
    default:
      CheckErrorParam(0, "DT_RENDEROPTION::DRAWVERMODE_:m_dtOption.m_byDrawVertexMode", DrawVertexMode(),
                                  -1, -1);
  }
  NoteFrameMark("drawn");
  pDevice->EndDraw();
  pDevice->EndScene();
  NoteFrameMark("ended");
  ++m_iFrameCount;
  // Views may draw on different workers, so the shared count is atomic. Relaxed order is enough
  // because no other data depends on it.
  g_framesDrawn.fetch_add(1, std::memory_order_relaxed);
}

long CVeskView::GetFramesDrawn() { return g_framesDrawn.load(std::memory_order_relaxed); }

// Requires a document: Work has checked for one before calling.
void CVeskView::DrawFrameContent() {
  const BYTE mode = GetDocument()->GetComMode()->GetComMode();
  switch (mode) {
    case COMMODE_EDITJOINT: COM_JOINT_Draw(); break;
    case COMMODE_EDITMOTION: COM_MOTION_Draw(); break;
    default: CheckErrorParam(0, "CComMode::COMMODE_:pComMode->GetComMode()", mode, -1, -1);
  }
}

void CVeskView::DrawFront(CWnd* pWnd) {
  AddRunState("CVeskView::DrawFront");
  CIntRect rect;
  if (!m_bIsInitialized || !GetRenderRect(rect)) return;
  m_pRenderTarget->Render(pWnd, GetRendDevice(), rect);
}

// Finds the largest square below the controller strip, centred in the space left. With a strip of
// 32, a window of 800 by 632 gives edge 600, left 100, top 32; one of 400 by 632 gives edge 400,
// left 0, top 32 + 100 = 132. On 0 `out` is left unchanged.
BOOL CVeskView::GetRenderRect(CIntRect& out) {
  if (!m_bIsInitialized || !::IsWindow(m_hWnd)) return 0;
  CRect window;
  GetWindowRect(&window);
  const int w = window.Width(), h = window.Height();
  MATRIX_CONTROLLER_STATE state;
  state.iPaneSize = 0;
  m_pMatrixCon->GetState(state);
  const int p = m_pMatrixCon->IsLoaded() ? state.GetPaneSize() : 0;
  int edge, left, top;
  if (w > h - p) {
    edge = h - p;
    left = (w - edge) / 2;
    top = p;
  } else {
    edge = w;
    left = 0;
    top = p + (h - p - w) / 2;
  }
  // A window no taller than the strip leaves no square: nothing to show and
  // no point to map into it.
  if (edge <= 0) return 0;
  out = CIntRect(left, top, left + edge, top + edge);
  return 1;
}

// Maps a client point into the picture. Points outside the square are first moved to its border,
// so a drag that leaves it continues along the edge. With an edge of 600, an offset of 300 becomes
// 256 and the far border becomes 512, so results run from 0 to 512 inclusive. GetRenderRect
// guarantees a positive edge for the division.
BOOL CVeskView::CalcOnRenderPoint(CIntPoint& out, const CIntPoint& client) {
  CIntRect rect;
  if (!GetRenderRect(rect)) return 0;
  const int edge = rect.Width();
  const int x = std::min(std::max(client.x, rect.left), rect.right) - rect.left;
  const int y = std::min(std::max(client.y, rect.top), rect.bottom) - rect.top;
  out = CIntPoint(x * m_sizeTarget.x / edge, y * m_sizeTarget.y / edge);
  return 1;
}

// Swaps in the drag cursor and remembers the pointer's screen position, which CursorShow(1)
// restores.
void CVeskView::CursorHide(const CIntPoint& client) {
  AddRunState("CVeskView::CursorHide");
  POINT screen{client.x, client.y};
  if (::IsWindow(m_hWnd)) ClientToScreen(&screen);
  m_ptCursorSave = CIntPoint(screen.x, screen.y);
  if (m_hDragCursor) SetCursor(m_hDragCursor);
}

void CVeskView::CursorShow(BOOL bRestore) {
  AddRunState("CVeskView::CursorShow");
  if (bRestore) SetCursorPos(m_ptCursorSave.x, m_ptCursorSave.y);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

// --- mouse ---

void CVeskView::RouteMouse(int which, const CIntPoint& point, const CIntPoint& client) {
  CVeskDoc* pDoc = GetDocument();
  if (!pDoc) return;
  const BYTE mode = pDoc->GetComMode()->GetComMode();
  if (mode == COMMODE_EDITJOINT) {
    switch (which) {
      case MOUSE_LDOWN: COM_JOINT_LButtonDown(point, client); break;
      case MOUSE_MOVE: COM_JOINT_MouseMove(point, client); break;
      case MOUSE_LUP: COM_JOINT_LButtonUp(point, client); break;
      default: COM_JOINT_RButtonUp(point, client); break;
    }
  } else if (mode == COMMODE_EDITMOTION) {
    switch (which) {
      case MOUSE_LDOWN: COM_MOTION_LButtonDown(point, client); break;
      case MOUSE_MOVE: COM_MOTION_MouseMove(point, client); break;
      case MOUSE_LUP: COM_MOTION_LButtonUp(point, client); break;
      default: COM_MOTION_RButtonUp(point, client); break;
    }
  } else {
    CheckErrorParam(0, "CComMode::COMMODE_:pComMode->GetComMode()", mode, -1, -1);
  }
}

void CVeskView::OnLButtonDown(UINT flags, CPoint point) {
  AddRunState("CVeskView::OnLButtonDown");
  CIntPoint render;
  if (CalcOnRenderPoint(render, CIntPoint(point.x, point.y))) {
    // Capture keeps the moves and the release coming when the pointer leaves the window. A press
    // beside the square starts here too, since its point is moved to the border.
    SetCapture();
    m_ptDragStart = render;
    m_ptDragNow = render;
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    m_ptPressScreen = CIntPoint(screen.x, screen.y);
    // The flag is up before the handler runs: a handler that must show a
    // message lets the capture go first, and then the release is ignored.
    m_bIsCapture = 1;
    RouteMouse(MOUSE_LDOWN, render, CIntPoint(point.x, point.y));
  }
  CView::OnLButtonDown(flags, point);
}

void CVeskView::OnMouseMove(UINT flags, CPoint point) {
  NoteFrameMark("move");
  CIntPoint render;
  if (m_bIsCapture && CalcOnRenderPoint(render, CIntPoint(point.x, point.y))) {
    m_ptDragNow = render;
    RouteMouse(MOUSE_MOVE, render, CIntPoint(point.x, point.y));
  }
  CView::OnMouseMove(flags, point);
}

void CVeskView::OnLButtonUp(UINT flags, CPoint point) {
  AddRunState("CVeskView::OnLButtonUp");
  if (m_bIsCapture) {
    // Cleared before ReleaseCapture, which sends the capture change at once: with the flag still
    // up, OnCaptureChanged would treat a normal release as an interrupted drag and clear the state
    // the handler below needs.
    m_bIsCapture = 0;
    ReleaseCapture();
    // The last point of the drag stands in when the release cannot be mapped, for example because
    // the window has become too small.
    CIntPoint render = m_ptDragNow;
    CalcOnRenderPoint(render, CIntPoint(point.x, point.y));
    m_ptDragNow = render;
    RouteMouse(MOUSE_LUP, render, CIntPoint(point.x, point.y));
    ClearDragState();
  }
  CView::OnLButtonUp(flags, point);
}

void CVeskView::OnRButtonUp(UINT flags, CPoint point) {
  AddRunState("CVeskView::OnRButtonUp");
  CIntPoint render;
  // No right-button selection in the middle of a left-button drag.
  if (!m_bIsCapture && CalcOnRenderPoint(render, CIntPoint(point.x, point.y)))
    RouteMouse(MOUSE_RUP, render, CIntPoint(point.x, point.y));
  CView::OnRButtonUp(flags, point);
}

void CVeskView::OnCaptureChanged(CWnd* wnd) {
  AddRunState("CVeskView::OnCaptureChanged");
  if (m_bIsCapture) {
    // Another window took the mouse in the middle of a drag: the drag ends
    // where its last step left the model (the press took the undo snapshot)
    // and is reported as the edit it made.
    m_bIsCapture = 0;
    // Must be read before ClearDragState resets these fields. A press that started no drag is then
    // dropped without reporting an edit.
    const BOOL bWasDragging = m_byST_DragType != 0 || m_byMV_DragType != 0 || m_bBD_IsRect;
    ClearDragState();
    if (bWasDragging) {
      CursorShow(0);
      if (CVeskDoc* pDoc = GetDocument()) pDoc->GetComMode()->UpdateDocDatas(this, UPDDOC_EDIT);
      // UpdateDocData turns away a call whose sender is this view, so a null sender is passed to
      // redraw it.
      UpdateDocData(nullptr, UPDDOC_EDIT);
    }
  }
  CView::OnCaptureChanged(wnd);
}

// Ends the capture in the middle of a handler, lowering the flag first as OnLButtonUp does. The
// drag fields are left as they are.
void CVeskView::ReleaseDragCapture() {
  if (!m_bIsCapture) return;
  m_bIsCapture = 0;
  ReleaseCapture();
}

// Type 0 means no drag and id -1 means nothing picked. The starting positions, rotations and scale
// keep their old values.
void CVeskView::ClearDragState() {
  m_byST_DragType = 0;
  m_bST_Weighed = 0;
  m_aST_Dependents.clear();
  m_iST_DragJointId = -1;
  m_bBD_IsRect = 0;
  m_byMV_DragType = 0;
  m_iMV_JointId = -1;
  m_iMV_MotionId = -1;
  m_iMV_KeyFrameId = -1;
}

void CVeskView::OnRenderOption() {
  AddRunState("CVeskView::OnRenderOption");
  // The dialog opens with the light's present strength; the other options change only if it is
  // closed with OK.
  m_dtOption.m_fLightDiffuse = m_Light.GetDiffuseVal();
  CDGRenderOption dialog(m_dtOption, this);
  if (dialog.DoModal() == IDOK) {
    dialog.GetOptionData(m_dtOption);
    UpdateDocData(nullptr, UPDDOC_SELECT);
  }
}

// --- helpers of the edit modes ---

void CVeskView::GetCameraMatrices(CMatrix4& camera, CMatrix4& projection, CMatrix4& view) const {
  GetCameraMatrices(m_Camera, camera, projection, view);
}

// Reads all three matrices for the device type in use, so DX and GL forms are not mixed. The
// source can be a camera other than the view's own.
void CVeskView::GetCameraMatrices(const CCamera& source, CMatrix4& camera, CMatrix4& projection,
                                  CMatrix4& view) const {
  source.GetCameraMatrix(GetRendDevice(), camera);
  source.GetProjMatrix(GetRendDevice(), projection.m);
  source.GetViewMatrix(GetRendDevice(), view.m);
}
