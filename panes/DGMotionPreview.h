// The modal "モーションプレビュー" dialog: the render window above, the
// control strip below, and the player thread that keeps the pace.
//
// Threads: the player only paces. It sleeps until the next frame is due
// (13 ms after the last one drawn, and not before that one was drawn) and
// posts "next frame" to the dialog; the user-interface thread poses, skins,
// draws and moves the slider. No window, device or model is touched by the
// player. Its run flag is read and written under the named mutex
// "CDGMotionPreview"; the wait is on a condition that a frame drawn and the
// close both signal, so closing never waits for more than the player's
// last step.
#pragma once

#include <condition_variable>
#include <mutex>

#include "DGMotionPreviewPanel.h"
#include "RenderOption.h"
#include "WNDMotionPreview.h"
#include "afx_dialog.h"
#include "afxmt.h"

class CVeskDoc;

class CDGMotionPreview : public CDialog {
 public:
  // Asks the dialog for one frame (posted by the player).
  static constexpr UINT kMsgNextFrame = WM_APP + 0x112;
  // The WM_CLOSE the player posts as its last act carries this in wParam,
  // so that the dialog tells it from the user's requests.
  static constexpr WPARAM kPlayerClosed = 0x50524556;

  CDGMotionPreview(CVeskDoc* pDoc, const DT_RENDEROPTION& option, CWnd* pParent = nullptr);
  ~CDGMotionPreview() override;

  BOOL OnInitDialog() override;
  // The first request stops the player; the dialog ends when the player's
  // own close arrives. Other requests in between are ignored.
  void OnClose() override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Enter does nothing; Cancel (the close box's default) is a close request.
  void OnOK() override {}
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int IsThreadInit();
  void SetStateThreadInit(int flag);
  static unsigned __stdcall ThreadProc(void* pDialog);
  // One frame on the user-interface thread.
  void Work();
  void ResizeChildes();

  CWNDMotionPreview& GetRenderWnd() { return m_wndPreview; }
  CDGMotionPreview_Panel& GetPanel() { return m_dgPanel; }
  HANDLE GetThreadHandle() const { return m_hThread; }
  int GetClosePhase() const { return m_iClosePhase; }

 private:
  // Player side: 1 when a frame is to be asked for, 0 when the run flag
  // went to 0 while waiting.
  int WaitFrameDue();
  // User-interface side.
  void OnNextFrame();
  void FrameDone();
  void WakePlayer();
  void FinishClose();
  void StopPlayer();

  HANDLE m_hThread;
  unsigned m_uThreadId;
  int m_iThreadInit;
  CWNDMotionPreview m_wndPreview;
  CDGMotionPreview_Panel m_dgPanel;
  CVeskDoc* m_pDoc;
  int m_bIsLayoutReady;
  CMutex* m_pMutex;
  int m_iClosePhase;
  DT_RENDEROPTION m_dtOption;

  // The pace, shared with the player under m_mutexPace.
  std::mutex m_mutexPace;
  std::condition_variable m_cvPace;
  int m_bFramePending;
  DWORD m_dwLastFrame;
  DWORD m_dwFrameInterval;

  // User-interface thread only.
  int m_bInWork;
  int m_bCloseDeferred;
  int m_bEnding;
};
