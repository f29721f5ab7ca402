/*
 * Draws an animated character at a limited pace into an offscreen target and copies each frame to
 * a child window. Create must come first: it picks the device, records the document's selection,
 * makes the target and sets m_bIsActive, without which Work and GetRenderRect return 0. Work then
 * times WorkSub, which poses, skins and renders, followed by DrawFront, which copies the picture
 * and writes the rate. Both get their device through GetDevice and draw nothing when it returns
 * null. OnDestroy clears the flag and writes the recorded selection back, so the document must
 * outlive the window.
 */
#include "WNDMotionPreview.h"

#include <cstdio>

#include "ComMode.h"
#include "DeviceBase.h"
#include "GdiWrappers.h"
#include "JointContainer.h"
#include "MarkShapes.h"
#include "MeshContainer.h"
#include "MatrixControllerDll.h"
#include "RenderDeviceServer.h"
#include "RenderTarget.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "WndHelpers.h"
#include "afx_dialog.h"

namespace {

constexpr const char* kWindowClass = "VeskMotionPreview";
constexpr DWORD kBackground = 0xFF37611E;
// Radians in one degree: 20.0f * kDegrees gives about 0.349.
constexpr float kDegrees = 3.14159265358979323846f / 180.0f;

// The first call registers the class and its result is kept in a static, so a failed registration
// is not tried again.
BOOL RegisterPreviewClass() {
  static const BOOL bRegistered = [] {
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0 ? TRUE : FALSE;
  }();
  return bRegistered;
}

}  // namespace

// DEVICE_DEVTYPE_NUM stands for "no device" until Create chooses one, and GetDevice turns it into
// null.
CWNDMotionPreview::CWNDMotionPreview()
    : m_pController(new CMatrixControllerDll),
      m_pRenderTarget(new CRenderTarget),
      m_sizeTarget(512, 512),
      m_bIsActive(0),
      m_pOriginAxis(nullptr),
      m_iSaveSelMotion(-1),
      m_iSaveSelKeyFrame(-1),
      m_iSaveFrameTime(0),
      m_iSaveSelJoint(0),
      m_dtOption{},
      m_pDoc(nullptr),
      m_Limiter(kFrameRate),
      m_byFrameRate(0),
      m_iFrameTime(0),
      m_byDrawDevice(DEVICE_DEVTYPE_NUM),
      m_Joints(FALSE),
      m_bSkippedReported(0),
      m_dwLastFrame(0),
      m_iDrawnFrames(0),
      m_dDrawMilliseconds(0.0),
      m_iDrawnFrameTime(0),
      m_aFrameLog{} {
  AddRunState("CWNDMotionPreview::CWNDMotionPreview");
  Camera_Init();
  Light_Init();
  InitOriginAxisVertex();
}

CWNDMotionPreview::~CWNDMotionPreview() {
  AddRunState("CWNDMotionPreview::~CWNDMotionPreview");
  // The window goes first, while this object can still answer its
  // WM_DESTROY (which gives the document its selection back).
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  Camera_Exit();
  Light_Exit();
  ExitOriginAxisVertex();
  // Deleted after the window is gone, because DefWindowProc passes messages to the controller as
  // long as this pointer is set.
  delete m_pController;
  m_pController = nullptr;
  delete m_pRenderTarget;
  m_pRenderTarget = nullptr;
}

BOOL CWNDMotionPreview::Create(CDialog* pParent, CVeskDoc* pDoc, const DT_RENDEROPTION& option) {
  AddRunState("CWNDMotionPreview::Create");
  RegisterPreviewClass();
  const RECT empty{0, 0, 0, 0};
  if (!CreateEx(WS_EX_CLIENTEDGE, kWindowClass, "", WS_CHILD | WS_CLIPCHILDREN, empty, pParent, 0)) return FALSE;
  // Stored before ChooseDevice, which reads the wanted device type from these options.
  m_dtOption = option;
  m_byDrawDevice = ChooseDevice();
  m_pDoc = pDoc;
  if (pDoc != nullptr) {
    // OnDestroy restores these four values. The saved motion is also the one WorkSub plays, so
    // selecting another motion in the document does not change what the preview shows.
    m_iSaveSelMotion = pDoc->m_iSelMotionFrame;
    m_iSaveSelKeyFrame = pDoc->m_iSelKeyFrameId;
    m_iSaveFrameTime = pDoc->m_iFrameTimeVal;
    m_iSaveSelJoint = pDoc->m_iSelJointId;
  }
  if (CRenderDeviceServer* pServer = GetRenderDeviceServer())
    pServer->CreateRenderTarget(m_pRenderTarget, this, m_sizeTarget);

  // No change callback: the preview reads the camera at every frame.
  MATRIX_CONTROLLER_STATE state;
  // Angles are passed in radians: 20 and -45 degrees become about 0.349 and -0.785.
  state.SetInitRotation(20.0f * kDegrees, -45.0f * kDegrees, 0.0f);
  state.SetInitDistance(5.0f);
  state.SetDragScale(0.01f);
  state.SetDistanceSpeed(0.01f);
  state.SetViewMode(MCS_VIEW_PERSPECTIVE);
  state.SetLeftMargin(32);
  // GetRenderRect reads this size back as the top edge of the picture, so the strip and the
  // picture stay in step if it changes.
  state.SetPaneSize(32);
  m_pController->Create(this, state);

  m_FrameRate.Reset();
  m_Limiter.Reset();
  // Set after the target and the controller have been set up, since Work and GetRenderRect use
  // them once the flag is on. A failed CreateEx returns earlier and leaves the preview inactive.
  m_bIsActive = 1;
  ShowWindow(SW_SHOW);
  return TRUE;
}

// Asks for the type in the options first, then tries the types from 0 upwards. Create stores the
// answer, so the choice holds for the life of the window.
BYTE CWNDMotionPreview::ChooseDevice() const {
  CRenderDeviceServer* pServer = GetRenderDeviceServer();
  if (pServer == nullptr) return DEVICE_DEVTYPE_NUM;
  if (pServer->IsEnableDevice(GetRendDevice())) return GetRendDevice();
  for (BYTE type = 0; type < DEVICE_DEVTYPE_NUM; ++type) {
    if (pServer->IsEnableDevice(type)) return type;
  }
  return DEVICE_DEVTYPE_NUM;
}

// Null without a server, without a chosen type, or when the target is not usable on that type. The
// range test comes first so that DEVICE_DEVTYPE_NUM is never passed on as a type.
CDeviceBase* CWNDMotionPreview::GetDevice() const {
  CRenderDeviceServer* pServer = GetRenderDeviceServer();
  if (pServer == nullptr || m_byDrawDevice >= DEVICE_DEVTYPE_NUM) return nullptr;
  if (!m_pRenderTarget->IsUsable(m_byDrawDevice)) return nullptr;
  return pServer->GetDevice(m_byDrawDevice);
}

// Returns 0 both when inactive and when the limiter says it is too early, so it can be called as
// often as the caller likes.
int CWNDMotionPreview::Work() {
  AddRunState("CWNDMotionPreview::Work");
  if (!m_bIsActive) return 0;
  const DWORD now = timeGetTime();
  if (!m_Limiter.Check(now)) return 0;
  m_dwLastFrame = now;
  LARGE_INTEGER start, end, frequency;
  QueryPerformanceCounter(&start);
  WorkSub();
  DrawFront();
  QueryPerformanceCounter(&end);
  QueryPerformanceFrequency(&frequency);
  // Counter ticks become milliseconds: 50,000 ticks at 10,000,000 a second add 5 ms to the running
  // total.
  m_dDrawMilliseconds += 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  if (m_FrameRate.Update(timeGetTime())) {
    const float rate = m_FrameRate.GetRate();
    // The rate is kept in a byte, so it is capped at 255 before the cast, and fractions are
    // dropped: 74.9 shows as 74.
    m_byFrameRate = static_cast<BYTE>(rate >= 255.0f ? 255 : static_cast<int>(rate));
  }
  return 1;
}

void CWNDMotionPreview::WorkSub() {
  AddRunState("CWNDMotionPreview::WorkSub");
  m_iDrawnFrameTime = m_iFrameTime;
  // The log is a ring of 256 entries: with 300 frames already counted, the next goes to slot 300 %
  // 256 = 44. Log and count advance before the device is tested.
  m_aFrameLog[m_iDrawnFrames % kFrameLogSize] = m_iFrameTime;
  ++m_iDrawnFrames;
  CDeviceBase* pDevice = GetDevice();
  if (pDevice == nullptr) return;

  pDevice->SetRenderTarget(m_pRenderTarget);
  pDevice->m_byRendMode = RENDTYPE_NORMAL;
  // A scene that could not begin draws nothing; the next frame tries again.
  if (!pDevice->BeginScene_Normal()) return;
  pDevice->SetTargetDevice(pDevice);
  pDevice->StartDraw();
  pDevice->ClearRenderTarget(kBackground);
  pDevice->ClearZBuffer(1.0f);
  Camera_Work(pDevice);
  Light_Work(pDevice);
  DrawOriginAxisVertex(pDevice);

  // Emptied for each frame, then handed to every DrawPreviewMesh call and reported once after the
  // scene.
  m_Skipped = PREVIEW_SKIPPED_FACES{};
  if (m_pDoc != nullptr) {
    CMEJointContainer* pJoints = m_pDoc->GetJointContainer();
    pJoints->CalcPose(m_Pose, m_iSaveSelMotion, m_iFrameTime);
    // Skinning only reads the joints: the joints themselves serve.
    pJoints->GetJointView(m_Joints);
    // Sync runs before Skin and before GetSize is read, so the loop follows the document's present
    // mesh list even if meshes came or went since the last frame.
    m_Skins.Sync(m_pDoc->GetMeshContainer()->GetMeshList());
    m_Skins.Skin(m_Pose, m_Joints);
    for (int i = 0; i < m_Skins.GetSize(); ++i) DrawMesh(i);
  }
  pDevice->EndDraw();
  pDevice->EndScene();
  // Out of the scene: the report's message box must not find a scene open.
  ReportSkippedFaces(m_Skipped);
}

// After 300 frames count is 256 and reading starts at slot 44, the oldest entry, wraps past 255
// and ends at slot 43. Up to 256 frames it simply starts at slot 0.
void CWNDMotionPreview::GetFrameLog(CArrayBuffer<int>& out) const {
  const int count = m_iDrawnFrames < kFrameLogSize ? m_iDrawnFrames : kFrameLogSize;
  out.SetSize(count);
  for (int i = 0; i < count; ++i) out[i] = m_aFrameLog[(m_iDrawnFrames - count + i) % kFrameLogSize];
}

void CWNDMotionPreview::DrawMesh(int index) {
  AddRunState("CWNDMotionPreview::DrawMesh");
  CDeviceBase* pDevice = GetDevice();
  if (pDevice == nullptr || index < 0 || index >= m_Skins.GetSize()) return;
  DrawPreviewMesh(*pDevice, m_Skins.GetSource(index), m_Skins.GetPosed(index), m_Skipped);
}

// Once per opening: a character with such faces would otherwise raise the
// same error at every frame.
void CWNDMotionPreview::ReportSkippedFaces(const PREVIEW_SKIPPED_FACES& skipped) {
  if (skipped.iCount == 0 || m_bSkippedReported) return;
  m_bSkippedReported = 1;
  // The constant 0 is a failed condition, so the call reports unconditionally.
  CheckErrorParam(0, "dtFace.m_byVertex", skipped.iFirstCorners, skipped.iCount, -1);
}

void CWNDMotionPreview::DrawFront() {
  AddRunState("CWNDMotionPreview::DrawFront");
  CIntRect rect;
  if (!GetRenderRect(rect) || GetDevice() == nullptr) return;
  // The copy comes before the text, which would otherwise be painted over.
  m_pRenderTarget->Render(this, m_byDrawDevice, rect);

  char text[32];
  std::snprintf(text, sizeof(text), "FPS:%d", static_cast<int>(m_byFrameRate));
  CGdiWindowDC dc(m_hWnd);
  CGdiDCState saved;
  dc.SaveState(saved);
  dc.SetBackgroundMode(TRANSPARENT);
  dc.SetTextColor(RGB(200, 200, 200));
  dc.TextOut(rect.left, rect.top, CTextString(text));
  dc.RestoreState(saved);
}

// With a strip of 32 and a client area of 400 x 300 the result is (0, 32, 400, 300). On a return
// of 0 the rectangle is left untouched.
int CWNDMotionPreview::GetRenderRect(CIntRect& out) {
  if (!m_bIsActive) return 0;
  MATRIX_CONTROLLER_STATE state;
  m_pController->GetState(state);
  CIntPoint client;
  WndGetClientSize(client, m_hWnd);
  out = CIntRect(0, state.GetPaneSize(), client.x, client.y);
  return 1;
}

void CWNDMotionPreview::Camera_Init() {
  AddRunState("CWNDMotionPreview::Camera_Init");
  // The aspect ratio is written out for the 512 x 512 target; a change to m_sizeTarget has to be
  // matched here.
  m_Camera.SetProState(60.0f, 512.0f / 512.0f, 1.0f, 100.0f);
}

// The controller's kind 1 is the Direct3D camera, kind 2 the OpenGL one;
// without a controller the camera keeps what it had.
void CWNDMotionPreview::Camera_Work(CDeviceBase* pDevice) {
  AddRunState("CWNDMotionPreview::Camera_Work");
  CMatrix4 dx, gl;
  m_Camera.GetCameraMatrix(DEVICE_DEVTYPE_DX, dx);
  m_Camera.GetCameraMatrix(DEVICE_DEVTYPE_GL, gl);
  m_pController->GetMatrix(1, dx.m);
  m_pController->GetMatrix(2, gl.m);
  m_Camera.SetCameraMatrix(DEVICE_DEVTYPE_DX, dx.m);
  m_Camera.SetCameraMatrix(DEVICE_DEVTYPE_GL, gl.m);
  pDevice->SetCameraState(&m_Camera);
}

void CWNDMotionPreview::Camera_Exit() { AddRunState("CWNDMotionPreview::Camera_Exit"); }

void CWNDMotionPreview::Light_Init() { AddRunState("CWNDMotionPreview::Light_Init"); }

void CWNDMotionPreview::Light_Work(CDeviceBase* pDevice) {
  AddRunState("CWNDMotionPreview::Light_Work");
  pDevice->SetLight(&m_Light);
}

void CWNDMotionPreview::Light_Exit() { AddRunState("CWNDMotionPreview::Light_Exit"); }

void CWNDMotionPreview::InitOriginAxisVertex() {
  AddRunState("CWNDMotionPreview::InitOriginAxisVertex");
  if (m_pOriginAxis == nullptr) m_pOriginAxis = new COriginAxisVertex;
}

void CWNDMotionPreview::DrawOriginAxisVertex(CDeviceBase* pDevice) {
  AddRunState("CWNDMotionPreview::DrawOriginAxisVertex");
  if (m_pOriginAxis != nullptr) pDevice->AddDrawVertex(DEVPT_LINE, *m_pOriginAxis, nullptr);
}

void CWNDMotionPreview::ExitOriginAxisVertex() {
  AddRunState("CWNDMotionPreview::ExitOriginAxisVertex");
  delete m_pOriginAxis;
  // Cleared so that a later draw skips the axes and a second exit deletes nothing.
  m_pOriginAxis = nullptr;
}

// The selection goes back in an order in which each step keeps what the
// one before restored: the joint (whose setter picks the key at the current
// frame) before the key frame, the frame last so that the document is
// posed at its own frame again.
void CWNDMotionPreview::OnDestroy() {
  AddRunState("CWNDMotionPreview::OnDestroy");
  // Cleared before the document is touched, so a Work call reached through the notifications below
  // draws no frame.
  m_bIsActive = 0;
  if (m_pDoc != nullptr) {
    m_pDoc->SetSelMotionId(m_iSaveSelMotion);
    m_pDoc->SetSelJointId(m_iSaveSelJoint);
    m_pDoc->SetSelKeyFrameId(m_iSaveSelKeyFrame);
    m_pDoc->SetFrameTimeVal(m_iSaveFrameTime);
    // Sent once all four values are back, so listeners do not see a half-restored selection.
    m_pDoc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  }
  CWnd::OnDestroy();
}

LRESULT CWNDMotionPreview::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The controller sees the message before the base class does, and the base class still handles
  // it. The test covers the time after the destructor has cleared the pointer.
  if (m_pController != nullptr) m_pController->Message(message, wParam, lParam);
  return CWnd::DefWindowProc(message, wParam, lParam);
}
