#include "DGMotionPreview.h"


#include "FrameHelpers.h"
#include "JointContainer.h"
#include "PreviewIds.h"
#include "ProgramHost.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "WndHelpers.h"

CDGMotionPreview::CDGMotionPreview(CVeskDoc* pDoc, const DT_RENDEROPTION& option, CWnd* pParent)
    : CDialog(IDD_MOTIONPREVIEW, pParent),
      m_hThread(nullptr),
      m_uThreadId(0),
      m_iThreadInit(0),
      m_pDoc(pDoc),
      m_bIsLayoutReady(0),
      m_pMutex(nullptr),
      m_iClosePhase(0),
      m_dtOption(option),
      m_bFramePending(0),
      m_dwLastFrame(0),
      m_dwFrameInterval(CRateLimiter(CWNDMotionPreview::kFrameRate).GetInterval()),
      m_bInWork(0),
      m_bCloseDeferred(0),
      m_bEnding(0) {
  AddRunState("CDGMotionPreview::CDGMotionPreview");
}

CDGMotionPreview::~CDGMotionPreview() {
  AddRunState("CDGMotionPreview::~CDGMotionPreview");
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  StopPlayer();
  delete m_pMutex;
  m_pMutex = nullptr;
}

BOOL CDGMotionPreview::OnInitDialog() {
  AddRunState("CDGMotionPreview::OnInitDialog");
  CDialog::OnInitDialog();
  SetWindowText("モーションプレビュー");
  int iLength = -1;
  if (m_pDoc != nullptr) iLength = m_pDoc->GetJointContainer()->GetMotionLength(m_pDoc->m_iSelMotionFrame);
  m_dgPanel.Create(this, iLength);
  m_wndPreview.Create(this, m_pDoc, m_dtOption);
  m_bIsLayoutReady = 1;
  CenterWindow(GetHostWindow());
  ResizeChildes();

  m_pMutex = new CMutex(FALSE, "CDGMotionPreview");
  SetStateThreadInit(1);
  m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDGMotionPreview::ThreadProc, this, 0, &m_uThreadId));
  return TRUE;
}

// --- the player ----------------------------------------------------------------

unsigned __stdcall CDGMotionPreview::ThreadProc(void* pParam) {
  CDGMotionPreview* pDialog = static_cast<CDGMotionPreview*>(pParam);
  AddRunState("CDGMotionPreview::ThreadProc");
  const HWND hDialog = pDialog->m_hWnd;
  while (pDialog->IsThreadInit()) {
    if (pDialog->WaitFrameDue()) ::PostMessageA(hDialog, kMsgNextFrame, 0, 0);
  }
  // The last act: after this the player touches nothing of the dialog.
  ::PostMessageA(hDialog, WM_CLOSE, kPlayerClosed, 0);
  _endthreadex(0);
  return 0;
}

// A frame is asked for only when the one before was drawn, so a slow frame
// never fills the queue; then not before the interval has passed since it.
int CDGMotionPreview::WaitFrameDue() {
  std::unique_lock<std::mutex> lock(m_mutexPace);
  m_cvPace.wait(lock, [this] { return !m_bFramePending || !IsThreadInit(); });
  for (;;) {
    if (!IsThreadInit()) return 0;
    const DWORD elapsed = timeGetTime() - m_dwLastFrame;
    if (elapsed >= m_dwFrameInterval) break;
    m_cvPace.wait_for(lock, std::chrono::milliseconds(m_dwFrameInterval - elapsed));
  }
  m_bFramePending = 1;
  return 1;
}

int CDGMotionPreview::IsThreadInit() {
  AddRunState("CDGMotionPreview::IsThreadInit");
  if (m_pMutex == nullptr) return 0;
  m_pMutex->Lock(INFINITE);
  const int flag = m_iThreadInit;
  m_pMutex->Unlock();
  return flag;
}

void CDGMotionPreview::SetStateThreadInit(int flag) {
  AddRunState("CDGMotionPreview::SetStateThreadInit");
  if (m_pMutex == nullptr) return;
  m_pMutex->Lock(INFINITE);
  m_iThreadInit = flag;
  m_pMutex->Unlock();
  if (flag == 0) WakePlayer();
}

void CDGMotionPreview::WakePlayer() {
  { std::lock_guard<std::mutex> lock(m_mutexPace); }
  m_cvPace.notify_all();
}

void CDGMotionPreview::FrameDone() {
  {
    std::lock_guard<std::mutex> lock(m_mutexPace);
    m_bFramePending = 0;
    m_dwLastFrame = m_wndPreview.GetLastFrameTime();
  }
  m_cvPace.notify_all();
}

// Never blocks for long: the player waits only on the pace condition, which
// the cleared run flag signals, and never on this thread.
void CDGMotionPreview::StopPlayer() {
  if (m_hThread == nullptr) return;
  SetStateThreadInit(0);
  WaitForSingleObject(m_hThread, INFINITE);
  CloseHandle(m_hThread);
  m_hThread = nullptr;
}

// --- frames on the user-interface thread ------------------------------------------

LRESULT CDGMotionPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgNextFrame) {
    OnNextFrame();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// A frame message that arrives inside a frame (a message box opened while
// drawing runs its own loop) only tells the player to go on.
void CDGMotionPreview::OnNextFrame() {
  if (!m_bInWork) {
    m_bInWork = 1;
    Work();
    m_bInWork = 0;
  }
  FrameDone();
  if (m_bCloseDeferred && !m_bInWork) {
    m_bCloseDeferred = 0;
    PostMessage(WM_CLOSE, kPlayerClosed, 0);
  }
}

void CDGMotionPreview::Work() {
  AddRunState("CDGMotionPreview::Work");
  if (m_wndPreview.Work() != 1) return;
  m_dgPanel.Work();
  m_wndPreview.SetFrameTime(m_dgPanel.GetTime());
}

// --- layout --------------------------------------------------------------------

void CDGMotionPreview::ResizeChildes() {
  AddRunState("CDGMotionPreview::ResizeChildes");
  if (!m_bIsLayoutReady) return;
  CIntPoint client;
  WndGetClientSize(client, m_hWnd);
  const int h = m_dgPanel.GetPanelHeight();
  const int top = client.y - h > 0 ? client.y - h : 0;
  m_dgPanel.MoveWindow(0, top, client.x, h);
  m_wndPreview.MoveWindow(0, 0, client.x, top);
}

void CDGMotionPreview::OnSize(UINT type, int cx, int cy) {
  AddRunState("CDGMotionPreview::OnSize");
  CDialog::OnSize(type, cx, cy);
  ResizeChildes();
}

BOOL CDGMotionPreview::PreTranslateMessage(MSG* pMsg) {
  if (!FilterDialogKeys(this, pMsg)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

// --- closing -------------------------------------------------------------------

void CDGMotionPreview::OnClose() {
  AddRunState("CDGMotionPreview::OnClose");
  const MSG* pMsg = GetCurrentMessage();
  const bool bFromPlayer = pMsg->message == WM_CLOSE && pMsg->wParam == kPlayerClosed;
  if (m_iClosePhase == 0) {
    m_iClosePhase = 1;
    if (m_hThread == nullptr) {
      FinishClose();
      return;
    }
    SetStateThreadInit(0);
    return;
  }
  if (!bFromPlayer) return;
  if (m_bInWork) {
    m_bCloseDeferred = 1;
    return;
  }
  FinishClose();
}

void CDGMotionPreview::FinishClose() {
  AddRunState("CDGMotionPreview::FinishClose");
  StopPlayer();
  m_bIsLayoutReady = 0;
  m_bEnding = 1;
  CDialog::OnClose();
}

void CDGMotionPreview::OnCancel() {
  AddRunState("CDGMotionPreview::OnCancel");
  if (m_bEnding) {
    CDialog::OnCancel();
    return;
  }
  SendMessage(WM_CLOSE, 0, 0);
}

// However the dialog ends (also when it is ended from outside), the player
// is stopped and joined before the windows it asks for frames go away.
void CDGMotionPreview::OnDestroy() {
  AddRunState("CDGMotionPreview::OnDestroy");
  StopPlayer();
  m_bIsLayoutReady = 0;
  CDialog::OnDestroy();
}
