/*
 * Shows and edits key frames on a grid with a row for each joint and a column for each frame; the
 * row of joint id 0 stands for the keys of all joints at a frame. A press chooses one key or one
 * whole frame and the bounds it may move in, each move rewrites FVAL inside them, and the release
 * reports the result or, if no drag began, opens the weight catalogue. These steps share
 * m_byDragMode, m_iLower, m_iUpper and m_bIsMoved. The undo snapshot is taken at the first real
 * move, so a plain click leaves none. Edits end in Report, which tells the other panes and then
 * redraws this one.
 */
#include "WNDTimeTableKeyFrame.h"

#include <algorithm>

#include "DGWeightCatalog.h"
#include "DTUndo.h"
#include "ListWalk.h"
#include "PaneDoc.h"
#include "PaneWindows.h"
#include "ProgramHost.h"
#include "WNDTimeTableView.h"
#include "WNDWeightView.h"

namespace {

constexpr COLORREF kGridLine = RGB(192, 192, 192);
constexpr COLORREF kMarkerFill = RGB(91, 85, 188);
constexpr COLORREF kMarkerLine = RGB(188, 188, 243);
constexpr COLORREF kMarkerSelFill = RGB(188, 85, 91);
constexpr COLORREF kMarkerSelLine = RGB(243, 188, 188);

// Yields 0 when PaneJoints finds no container.
int JointCount(CVeskDoc* pDoc) {
  CMEJointContainer* pJoints = PaneJoints(pDoc);
  return pJoints ? pJoints->GetJointList().GetSize() : 0;
}

// Nearest marked frame below and above f, as drag bounds.
void MarkedBounds(const CArrayBuffer<int>& marks, int f, int& rLower, int& rUpper) {
  // With marks at 10, 20 and 30 and f = 20 the bounds become 11 and 29. Without a mark on one
  // side, that side stays at 0 or kTTFrameLast. The entry at f itself is not looked at.
  rLower = 0;
  for (int i = f - 1; i >= 0; --i) {
    if (marks.m_pData[i]) {
      rLower = i + 1;
      break;
    }
  }
  rUpper = kTTFrameLast;
  for (int i = f + 1; i < marks.GetSize(); ++i) {
    if (marks.m_pData[i]) {
      rUpper = i - 1;
      break;
    }
  }
}

}  // namespace

// x is the marker's left edge, not its centre; the marker fills the full row height.
void DrawKeyMarker(CDC* pDC, int x, int iTop, BOOL bSelected) {
  const CRect rect(x, iTop, x + kTTMarkerWidth, iTop + kTTRowHeight);
  pDC->FillSolidRect(&rect, bSelected ? kMarkerSelFill : kMarkerFill);
  pDC->Draw3dRect(&rect, bSelected ? kMarkerSelLine : kMarkerLine, bSelected ? kMarkerSelLine : kMarkerLine);
}

// An id or menu frame of -1 means none.
CWNDTimeTableItem_KeyFrame::CWNDTimeTableItem_KeyFrame()
    : m_iDragJointId(-1),
      m_iDragMotionId(-1),
      m_iDragKeyId(-1),
      m_iAllKeyCur(0),
      m_iAllKeyMark(0),
      m_bIsMoved(0),
      m_iLower(0),
      m_iUpper(kTTFrameLast),
      m_byDragMode(TT_DRAG_NONE),
      m_hCursorHand(NULL),
      m_hCursorGrab(NULL),
      m_pView(nullptr),
      m_bIsCreate(0),
      m_pDoc(nullptr),
      m_iMenuFrame(-1),
      m_iMenuKeyId(-1),
      m_bIsCapture(0),
      m_bIsAllKeyMark(0) {}

CWNDTimeTableItem_KeyFrame::~CWNDTimeTableItem_KeyFrame() {}

BOOL CWNDTimeTableItem_KeyFrame::Create(CWNDTimeTableView* pView) {
  AddRunState("CWNDTimeTableItem_KeyFrame::Create");
  // Set before CreateEx, so it is already valid for any handler that runs while the window is
  // being created.
  m_pView = pView;
  m_hCursorHand = LoadCursorA(VeskCurrentModule(), MAKEINTRESOURCE(kTTCursorHand));
  m_hCursorGrab = LoadCursorA(VeskCurrentModule(), MAKEINTRESOURCE(kTTCursorGrab));
  if (!CreateEx(0, PaneWindowClass(TRUE), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN,
                CRect(0, 0, 1, 1), pView, 0))
    return 0;
  // Until this is set, the resize and drawing methods return at once, so messages sent during
  // creation do not reach them. The 1 x 1 window gets its real place from ResizeWnd.
  m_bIsCreate = 1;
  ResizeScrollBar();
  return 1;
}

void CWNDTimeTableItem_KeyFrame::SetActiveDoc(CVeskDoc* pDoc) {
  AddRunState("CWNDTimeTableItem_KeyFrame::SetActiveDoc");
  // Must come before the pointer changes: CancelDrag counts the moves of an unfinished drag on the
  // document they were made in.
  CancelDrag();
  m_pDoc = pDoc;
  DrawWnd();
}

void CWNDTimeTableItem_KeyFrame::ResizeWnd() {
  AddRunState("CWNDTimeTableItem_KeyFrame::ResizeWnd");
  if (!m_bIsCreate) return;
  const CRect& rBody = m_pView->m_rcBody;
  // The grid takes what the joint name column leaves: a body ending at 700 with a name column of
  // 100 gives a window 600 wide.
  MoveWindow(m_pView->m_iJNameWidth, kTTTitleHeight, rBody.right - m_pView->m_iJNameWidth, rBody.Height());
}

void CWNDTimeTableItem_KeyFrame::ResizeScrollBar() {
  AddRunState("CWNDTimeTableItem_KeyFrame::ResizeScrollBar");
  if (!m_bIsCreate) return;
  CRect client;
  GetClientRect(&client);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  // The horizontal bar counts pixels, the vertical one below counts joint rows.
  info.nMax = kTTScrollWidth;
  info.nPage = static_cast<UINT>(std::max(0, static_cast<int>(client.Width())));
  SetScrollInfo(SB_HORZ, &info, TRUE);
  // Windows stops a scroll bar at nMax - nPage + 1. With 20 joints and 10 visible rows that is 21
  // - 10 + 1 = 12, so the last joint can be scrolled clear of the bottom edge.
  info.nMax = m_pDoc ? JointCount(m_pDoc) + 1 : 0;
  info.nPage = m_pDoc ? static_cast<UINT>(m_pView->CalDrawJointNum()) : 0;
  SetScrollInfo(SB_VERT, &info, TRUE);
}

// Paints at once through a window DC instead of waiting for WM_PAINT, so a drag shows each step
// without delay.
void CWNDTimeTableItem_KeyFrame::DrawWnd() {
  if (!m_bIsCreate) return;
  CDC* pDC = GetDC();
  DrawFront(pDC);
  ReleaseDC(pDC);
}

void CWNDTimeTableItem_KeyFrame::DrawFront(CDC* pDC) { DrawBack(pDC); }

// Everything is drawn into the memory buffer and copied in one step by Flush at the end, which
// avoids flicker.
void CWNDTimeTableItem_KeyFrame::DrawBack(CDC* pDC) {
  AddRunState("CWNDTimeTableItem_KeyFrame::DrawBack");
  if (!m_bIsCreate) return;
  CRect client;
  GetClientRect(&client);
  CDC* pMem = m_Buffer.Prepare(client.Width(), client.Height());
  if (!pMem) return;
  pMem->FillSolidRect(&client, RGB(255, 255, 255));
  // Set before any row is drawn, because DrawRowCurves and DrawRowMarkers use this width to skip
  // what lies outside the window.
  m_iDrawWidth = client.Width();
  m_iDrawScroll = m_pView->GetScrollH();

  CPen pen(PS_SOLID, 1, kGridLine);
  CPen* pOldPen = pMem->SelectObject(&pen);
  const int iOffset = m_pView->GetDrawOffset();
  const int iColumns = m_pView->CalDrawMemNum();
  for (int i = 0; i < iColumns; ++i) {
    pMem->MoveTo(iOffset + kTTColumnWidth * i, 0);
    pMem->LineTo(iOffset + kTTColumnWidth * i, client.Height());
  }
  const int iRows = m_pView->m_rcBody.Height() / kTTRowHeight;
  for (int j = 0; j < iRows; ++j) {
    pMem->MoveTo(0, kTTRowHeight * j);
    pMem->LineTo(client.Width(), kTTRowHeight * j);
  }
  // The old pen goes back before the local pen is destroyed, since GDI does not delete an object
  // that is still selected.
  pMem->SelectObject(pOldPen);

  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  // Without a document or a selected motion only the empty grid remains.
  if (pJoints && m_pDoc->m_iSelMotionFrame >= 0) {
    const int iMotion = m_pDoc->m_iSelMotionFrame;
    CMEDLLWeightArray plugins;
    pJoints->GetWeightDllList().GetArray(plugins);
    CArrayBuffer<int> marks;
    // The array is indexed by frame, and each nonzero entry gets a marker in the row of joint id
    // 0.
    pJoints->GetKeyFrameMarks(marks, iMotion, kTTFrameCount);
    const int iSkip = m_pView->GetDrawJointHead();
    const int iDrawMax = m_pView->CalDrawJointNum() + 1;
    // Curves first, markers over them, so a marker is never hidden by the
    // next segment's area.
    for (int pass = 0; pass < 2; ++pass) {
      int iRow = 0;
      int iDrawn = 0;
      auto& list = pJoints->GetJointList();
      for (auto pos = list.GetHeadPosition(); pos != nullptr && iDrawn < iDrawMax; pos = NextPosition(list, pos)) {
        CMEJoint* pJoint = list.GetAt(pos);
        // iRow counts the joints passed, iDrawn the rows painted. With iSkip = 3 the fourth joint
        // is the first one drawn and gets iTop = 0.
        if (iRow++ < iSkip) continue;
        const int iTop = kTTRowHeight * iDrawn++;
        if (pJoint->GetId() == 0) {
          // This row has no curves, only the collected marks, so the first pass leaves it out.
          if (pass == 0) continue;
          for (int f = 0; f < marks.GetSize(); ++f) {
            const int x = DrawPos(f);
            // Frames whose marker lies wholly left or right of the window are passed over.
            if (x + kTTMarkerWidth < 0 || x > m_iDrawWidth) continue;
            if (marks.m_pData[f])
              DrawKeyMarker(pMem, x, iTop, m_bIsAllKeyMark == 1 && f == m_iAllKeyMark);
          }
          continue;
        }
        const CMEKeyFrameList* pKeys = pJoints->GetKeyFrameList(pJoint->GetId(), iMotion);
        // The row stays blank, but iDrawn has already advanced, so the joints below keep their
        // places.
        if (!pKeys) continue;
        if (pass == 0)
          DrawRowCurves(pMem, *pKeys, iTop, plugins);
        else
          DrawRowMarkers(pMem, pJoint->GetId(), *pKeys, iTop);
      }
    }
  }
  m_Buffer.Flush(pDC);
}

void CWNDTimeTableItem_KeyFrame::DrawRowCurves(CDC* pDC, const CMEKeyFrameList& keys, int iTop,
                                               const CMEDLLWeightArray& plugins) {
  // m_aDrawKeys is a shared scratch array that both row methods refill; its contents are good only
  // within one call. The number of keys comes from the list, not from the array.
  keys.CopyToArray(m_aDrawKeys, FALSE);
  const int iCount = keys.GetSize();
  // Segments wholly outside the window are skipped rather than clipped: a
  // row of a long motion holds hundreds of them and only a few are in view.
  const int iRight = m_iDrawWidth;
  // Each curve runs from the previous key to the current one and uses the current key's weight.
  // Keys at 10 and 25 give a segment 0 to 10 with the first key's curve and 10 to 25 with the
  // second's. This needs the keys in ascending frame order.
  int iPrev = 0;
  for (int i = 0; i < iCount; ++i) {
    const ME_KEYFRAME& key = m_aDrawKeys.m_pData[i];
    const CRect rect(DrawPos(iPrev), iTop, DrawPos(key.FVAL) + kTTMarkerWidth,
                     iTop + kTTRowHeight);
    // Updated before the visibility test, so a skipped segment still gives the next one its
    // starting frame.
    iPrev = key.FVAL;
    if (rect.right < 0 || rect.left > iRight) continue;
    // A key whose GWID matches no plug-in leaves its segment empty.
    if (CMEDLLWeight* pPlugin = plugins.GetWeightDll(key.GWID)) gDrawWeightFunc(pDC, key.WTYPE, rect, pPlugin);
  }
}

void CWNDTimeTableItem_KeyFrame::DrawRowMarkers(CDC* pDC, int iJointId, const CMEKeyFrameList& keys, int iTop) {
  keys.CopyToArray(m_aDrawKeys, FALSE);
  const int iCount = keys.GetSize();
  // A marker is highlighted only if both its joint and its key id are the document's selection.
  const BOOL bJointSelected = iJointId == m_pDoc->m_iSelJointId;
  for (int i = 0; i < iCount; ++i) {
    const ME_KEYFRAME& key = m_aDrawKeys.m_pData[i];
    const int x = DrawPos(key.FVAL);
    if (x + kTTMarkerWidth < 0 || x > m_iDrawWidth) continue;
    DrawKeyMarker(pDC, x, iTop, bJointSelected && key.ID == m_pDoc->m_iSelKeyFrameId);
  }
}

// The test uses the numeric order of the PANE_UPD_ values, so a new kind has to be placed with
// care: a foreign notification from PANE_UPD_EDIT upwards ends a drag. The pane's own reports name
// it as sender and leave its drag running.
int CWNDTimeTableItem_KeyFrame::UpdateDocData(BYTE byKind, void* pSender) {
  AddRunState("CWNDTimeTableItem_KeyFrame::UpdateDocData");
  // Another window's edit (an undo among them) while a drag holds ids: the
  // gesture ends here rather than move a key the user no longer sees.
  if (m_byDragMode != TT_DRAG_NONE && pSender != this && byKind >= PANE_UPD_EDIT) CancelDrag();
  ResizeScrollBar();
  DrawWnd();
  return 1;
}

CMEJoint* CWNDTimeTableItem_KeyFrame::FindJoint(CPoint point) const {
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  if (!pJoints) return nullptr;
  // The hit row is counted down along the list: row 2 ends at the third joint. A negative row or
  // one past the last joint never reaches 0 and gives null.
  int iRow = m_pView->CalHitJoint(point);
  auto& list = pJoints->GetJointList();
  for (auto pos = list.GetHeadPosition(); pos != nullptr; pos = NextPosition(list, pos)) {
    if (iRow-- == 0) return list.GetAt(pos);
  }
  return nullptr;
}

// Looks the key up by its three ids on each call, because a stored pointer could outlive the key.
// Null means the key, or the container, is gone.
ME_KEYFRAME* CWNDTimeTableItem_KeyFrame::GetDragKey() const {
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  return pJoints ? pJoints->GetKeyFrame(m_iDragJointId, m_iDragMotionId, m_iDragKeyId) : nullptr;
}

void CWNDTimeTableItem_KeyFrame::CancelDrag() {
  // A drag ended unreleased (its capture lost, another window's edit) keeps
  // the moves it made: they count as an edit, so the document asks to be
  // saved, and the snapshot keeps only what they changed.
  if (m_byDragMode != TT_DRAG_NONE && m_bIsMoved && m_pDoc) m_pDoc->IncUpdateCount();
  m_byDragMode = TT_DRAG_NONE;
  m_bIsMoved = 0;
  m_bIsAllKeyMark = 0;
  m_iDragKeyId = -1;
  if (m_bIsCapture) {
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; OnCaptureChanged then finds
    // the flag off and does not cancel again. The ownership test keeps the pane from releasing a
    // capture that has already passed to another window.
    m_bIsCapture = 0;
    if (GetCapture() == this) ReleaseCapture();
  }
}

// The other panes hear of the change first, then this one refreshes its scroll bars and redraws.
void CWNDTimeTableItem_KeyFrame::Report(BYTE byKind) {
  PaneNotify(m_pDoc, this, byKind);
  UpdateDocData(byKind, this);
}

// The whole picture is painted here, and the 1 returned tells Windows that no further erasing is
// needed.
BOOL CWNDTimeTableItem_KeyFrame::OnEraseBkgnd(CDC* pDC) {
  DrawFront(pDC);
  return 1;
}

void CWNDTimeTableItem_KeyFrame::OnPaint() {
  PAINTSTRUCT paint;
  // BeginPaint sends WM_ERASEBKGND when the background needs erasing, and that handler does the
  // drawing. The pair itself only validates the window; without it WM_PAINT would keep coming.
  BeginPaint(&paint);
  EndPaint(&paint);
}

void CWNDTimeTableItem_KeyFrame::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  ResizeScrollBar();
}

// --- scrolling ---------------------------------------------------------------------

void CWNDTimeTableItem_KeyFrame::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  AddRunState("CWNDTimeTableItem_KeyFrame::OnHScroll");
  const int h = GetScrollPos(SB_HORZ);
  // The furthest position, in pixels. Steps are cut to what is left: with a limit of 500, a page
  // right from 450 adds min(50, 100) and lands on 500.
  const int iLimit = kTTScrollWidth - m_pView->m_rcBody.Width();
  int iNew = h;
  switch (nSBCode) {
    case SB_LINELEFT: if (h > 0) iNew = h - std::min(h, 1); break;
    case SB_LINERIGHT: if (h < iLimit) iNew = h + std::min(iLimit - h, 1); break;
    case SB_PAGELEFT: if (h > 0) iNew = h - std::min(h, 100); break;
    case SB_PAGERIGHT: if (h < iLimit) iNew = h + std::min(iLimit - h, 100); break;
    case SB_THUMBTRACK: iNew = static_cast<int>(nPos); break;
    default: break;
  }
  if (iNew != h) {
    SetScrollPos(SB_HORZ, iNew, TRUE);
    Invalidate();
  }
  // Takes the focus so that the mouse wheel, whose messages go to the focused window, scrolls this
  // grid afterwards.
  SetFocus();
  m_pView->RedrawCtrles(this);
  CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CWNDTimeTableItem_KeyFrame::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  AddRunState("CWNDTimeTableItem_KeyFrame::OnVScroll");
  // With no document there are no rows to scroll, so the bar is put back to 0.
  if (!m_pDoc) {
    SetScrollPos(SB_VERT, 0, TRUE);
    Invalidate();
    CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  // Positions count rows. With 20 joints and 10 visible rows, a page down from 5 gives min(20, 5 +
  // 9) = 14, so one row of the old page stays in view.
  const int v = GetScrollPos(SB_VERT);
  const int iCount = JointCount(m_pDoc);
  int iNew = v;
  switch (nSBCode) {
    case SB_LINEUP: iNew = v - 1; break;
    case SB_LINEDOWN: iNew = v + 1; break;
    case SB_PAGEUP: if (v > 0) iNew = v - 1; break;
    // A page down moves a screenful of rows, stopping at the joint count.
    case SB_PAGEDOWN: if (v < iCount) iNew = std::min(iCount, v + std::max(1, m_pView->CalDrawJointNum() - 1)); break;
    case SB_THUMBTRACK: iNew = static_cast<int>(nPos); break;
    default: break;
  }
  if (iNew != v) {
    SetScrollPos(SB_VERT, iNew, TRUE);
    Invalidate();
  }
  SetFocus();
  m_pView->RedrawCtrles(this);
  CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

// Only the sign of zDelta counts: each wheel message moves one row, however large its value.
BOOL CWNDTimeTableItem_KeyFrame::OnMouseWheel(UINT, short zDelta, CPoint) {
  const int v = GetScrollPos(SB_VERT);
  SetScrollPos(SB_VERT, zDelta > 0 ? v - 1 : v + 1, TRUE);
  Invalidate();
  m_pView->RedrawCtrles(this);
  return 1;
}

// --- mouse -------------------------------------------------------------------------

void CWNDTimeTableItem_KeyFrame::OnLButtonDown(UINT nFlags, CPoint point) {
  // The capture keeps move and release messages coming when the pointer leaves the window during a
  // drag.
  SetCapture();
  MouseLDown(point);
  // Marks a press that began here. OnMouseMove and OnLButtonUp do their drag work only while it is
  // set.
  m_bIsCapture = 1;
  CWnd::OnLButtonDown(nFlags, point);
}

void CWNDTimeTableItem_KeyFrame::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bIsCapture) MouseLMove_Drag(point);
  CWnd::OnMouseMove(nFlags, point);
}

void CWNDTimeTableItem_KeyFrame::OnLButtonUp(UINT nFlags, CPoint point) {
  SetFocus();
  // Remembered because the flag must be off before ReleaseCapture. Otherwise OnCaptureChanged
  // would cancel the drag, and MouseLUp would take the release for a plain click.
  const BOOL bWasCaptured = m_bIsCapture;
  if (m_bIsCapture) {
    m_bIsCapture = 0;
    ReleaseCapture();
  }
  // A release whose press was cancelled (a model change during the drag)
  // is no click: it opens no catalogue.
  if (bWasCaptured) MouseLUp(point);
  m_byDragMode = TT_DRAG_NONE;
  CWnd::OnLButtonUp(nFlags, point);
}

void CWNDTimeTableItem_KeyFrame::OnCaptureChanged(CWnd* pWnd) {
  // Capture lost to another window (a modal box): the gesture ends unreleased.
  if (m_bIsCapture && pWnd != this) CancelDrag();
  CWnd::OnCaptureChanged(pWnd);
}

void CWNDTimeTableItem_KeyFrame::OnRButtonUp(UINT nFlags, CPoint point) {
  MouseRUp(point);
  CWnd::OnRButtonUp(nFlags, point);
}

void CWNDTimeTableItem_KeyFrame::MouseRUp(CPoint point) { MouseRUp_KeyFrameCur(point); }

void CWNDTimeTableItem_KeyFrame::MouseLDown(CPoint point) {
  // Starts from no drag; the methods below set a mode only once a key or a marked frame has been
  // hit.
  m_byDragMode = TT_DRAG_NONE;
  _MouseLDown_KeyFrame(point);
}

void CWNDTimeTableItem_KeyFrame::_MouseLDown_KeyFrame(CPoint point) {
  AddRunState("CWNDTimeTableItem_KeyFrame::_MouseLDown_KeyFrame");
  if (!m_pDoc) return;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  const int f = m_pView->CalHitFrame(point);
  CMEJoint* pJoint = FindJoint(point);
  if (!pJoint) {
    // A press below the last joint clears both the joint and the key selection.
    m_pDoc->SetSelJointId(-1);
    m_pDoc->SetSelKeyFrameId(-1);
  } else if (pJoint->GetId() == 0) {
    _MouseLDown_KeyFrame_All(f);
  } else {
    const int iJointId = pJoint->GetId();
    const ME_KEYFRAME* pKey = pJoints->GetKeyFrameAtFrame(iJointId, m_pDoc->m_iSelMotionFrame, f);
    m_pDoc->SetSelJointId(iJointId);
    if (!pKey) {
      // An empty cell selects the joint alone. The drag mode stays TT_DRAG_NONE, so the release
      // goes on to the weight catalogue.
      m_pDoc->SetSelKeyFrameId(-1);
      m_iLower = 0;
      m_iUpper = kTTFrameLast;
    } else {
      // Copied by value, so the steps after the selection change do not depend on a pointer into
      // the key list.
      const ME_KEYFRAME key = *pKey;
      m_pDoc->SetSelKeyFrameId(key.ID);
      CheckError(FindJoint(point) != nullptr, "pJoint", "NULL");
      m_bIsAllKeyMark = 0;
      m_iDragJointId = iJointId;
      _MouseLDown_KeyFrame_One(key);
    }
  }
  Report(PANE_UPD_SELECT);
}

void CWNDTimeTableItem_KeyFrame::_MouseLDown_KeyFrame_All(int f) {
  CArrayBuffer<int> marks;
  PaneJoints(m_pDoc)->GetKeyFrameMarks(marks, m_pDoc->m_iSelMotionFrame, kTTFrameCount);
  if (f >= marks.GetSize() || !marks.m_pData[f]) return;
  // The bounds come from the marks of all joints, so the moved group cannot land on or pass
  // another marked frame and mix with its keys.
  MarkedBounds(marks, f, m_iLower, m_iUpper);
  // m_iAllKeyCur is the frame where the keys are now, m_iAllKeyMark the frame whose marker is
  // highlighted.
  m_iAllKeyCur = m_iAllKeyMark = f;
  m_iDragMotionId = m_pDoc->m_iSelMotionFrame;
  m_bIsAllKeyMark = 1;
  m_bIsMoved = 0;
  m_byDragMode = TT_DRAG_ALL;
  SetCursor(m_hCursorGrab);
}

void CWNDTimeTableItem_KeyFrame::_MouseLDown_KeyFrame_One(const ME_KEYFRAME& key) {
  CMEKeyFrameList* pList = PaneJoints(m_pDoc)->GetKeyFrameList(m_iDragJointId, m_pDoc->m_iSelMotionFrame);
  if (!pList) return;
  CMEKeyFrameArray keys;
  pList->GetArray(keys);
  const int i = keys.FindFrame(key.FVAL);
  if (i < 0) return;
  // Bounds stop one frame short of each neighbour: with keys at 5 and 12, pressing the second
  // gives 6 to kTTFrameLast, pressing the first 0 to 11. This relies on the array being sorted by
  // frame.
  m_iLower = i == 0 ? 0 : keys.m_pData[i - 1].FVAL + 1;
  m_iUpper = i == keys.GetSize() - 1 ? kTTFrameLast : keys.m_pData[i + 1].FVAL - 1;
  // The motion is fixed here, so later moves go on addressing the motion in which the drag began.
  m_iDragMotionId = m_pDoc->m_iSelMotionFrame;
  m_iDragKeyId = key.ID;
  m_bIsMoved = 0;
  m_byDragMode = TT_DRAG_ONE;
  SetCursor(m_hCursorGrab);
}

// Bounds of 11 and 29 turn a hit at 35 into 29 and one at 3 into 11, so a key can neither share a
// neighbour's frame nor overtake it.
int CWNDTimeTableItem_KeyFrame::ClampDragFrame(CPoint point) const {
  return std::max(std::min(m_pView->CalHitFrame(point), m_iUpper), m_iLower);
}

void CWNDTimeTableItem_KeyFrame::MouseLMove_Drag(CPoint point) {
  if (m_byDragMode == TT_DRAG_ONE) _MouseLMove_DragKeyFrameCur_One(point);
  if (m_byDragMode == TT_DRAG_ALL) _MouseLMove_DragKeyFrameCur_All(point);
}

void CWNDTimeTableItem_KeyFrame::_MouseLMove_DragKeyFrameCur_One(CPoint point) {
  AddRunState("CWNDTimeTableItem_KeyFrame::_MouseLMove_DragKeyFrameCur_One");
  if (!m_pDoc) return;
  ME_KEYFRAME* pKey = GetDragKey();
  if (!pKey) {
    CancelDrag();
    return;
  }
  const int f = ClampDragFrame(point);
  // Mouse movement inside the same frame returns here, before a snapshot is taken or anything is
  // reported.
  if (f == pKey->FVAL) return;
  if (!m_bIsMoved) {
    // Taken once per drag and before FVAL changes, so one undo step leads back to where the drag
    // began, not to the last move.
    m_pDoc->StockKeyFrame(m_iDragJointId, m_iDragMotionId, m_iDragKeyId);
    m_bIsMoved = 1;
    // Looked up again instead of using the pointer obtained before the StockKeyFrame call.
    pKey = GetDragKey();
  }
  pKey->FVAL = f;
  // Comes before Report, so the panes redraw after the document has dealt with the changed key.
  m_pDoc->DoUpdateKeyFrame();
  Report(PANE_UPD_DRAG);
}

void CWNDTimeTableItem_KeyFrame::_MouseLMove_DragKeyFrameCur_All(CPoint point) {
  AddRunState("CWNDTimeTableItem_KeyFrame::_MouseLMove_DragKeyFrameCur_All");
  if (!m_pDoc) return;
  const int f = ClampDragFrame(point);
  if (f == m_iAllKeyCur) return;
  if (!m_bIsMoved) {
    // The move can change keys of many joints, so the one-key StockKeyFrame will not do. As in the
    // single drag, this happens only at the first move.
    m_pDoc->StockDeleteWork();
    m_bIsMoved = 1;
  }
  m_iAllKeyMark = f;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  ForEachElement(pJoints->GetJointList(), [&](CMEJoint* pJoint) {
    CMEKeyFrameList* pList = pJoints->GetKeyFrameList(pJoint->GetId(), m_iDragMotionId);
    if (!pList) return;
    ForEachElement(*pList, [&](ME_KEYFRAME& rKey) {
      // Keys are recognised by the frame they stand on: with m_iAllKeyCur = 20 and f = 23, each
      // key at 20 goes to 23. The drag bounds keep f off other marked frames, so no foreign key
      // joins the group.
      if (rKey.FVAL == m_iAllKeyCur) rKey.FVAL = f;
    });
  });
  m_pDoc->DoUpdateKeyFrame();
  // Updated only after the loop, which still compares against the old frame. The next move then
  // finds the keys at their new place.
  m_iAllKeyCur = f;
  Report(PANE_UPD_DRAG);
}

// A release without a drag counts as a click on a curve and opens the weight catalogue.
void CWNDTimeTableItem_KeyFrame::MouseLUp(CPoint point) {
  if (m_byDragMode == TT_DRAG_ONE)
    _MouseLUp_DragKeyFrameCur_One(point);
  else if (m_byDragMode == TT_DRAG_ALL)
    _MouseLUp_DragKeyFrameCur_All();
  else
    _MouseLUp_KeyFrameWeight(point);
  m_byDragMode = TT_DRAG_NONE;
}

void CWNDTimeTableItem_KeyFrame::_MouseLUp_DragKeyFrameCur_One(CPoint point) {
  AddRunState("CWNDTimeTableItem_KeyFrame::_MouseLUp_DragKeyFrameCur_One");
  if (!m_pDoc) return;
  const ME_KEYFRAME* pKey = PaneJoints(m_pDoc)->GetKeyFrameAtFrame(m_pDoc->m_iSelJointId, m_pDoc->m_iSelMotionFrame,
                                                                   m_pView->CalHitFrame(point));
  m_pDoc->SetSelKeyFrameId(pKey ? pKey->ID : -1);
  // A press and release without a move is reported as a selection, not as an edit.
  const BYTE byKind = m_bIsMoved ? PANE_UPD_EDIT : PANE_UPD_SELECT;
  // Cleared before Report, so a CancelDrag set off by the notification finds no moves left to
  // count.
  m_bIsMoved = 0;
  m_iDragKeyId = -1;
  SetCursor(LoadCursorA(NULL, IDC_ARROW));
  Report(byKind);
}

void CWNDTimeTableItem_KeyFrame::_MouseLUp_DragKeyFrameCur_All() {
  AddRunState("CWNDTimeTableItem_KeyFrame::_MouseLUp_DragKeyFrameCur_All");
  if (!m_pDoc) return;
  // Switched off before Report, whose redraw then shows the marker in its normal colours.
  m_bIsAllKeyMark = 0;
  const BYTE byKind = m_bIsMoved ? PANE_UPD_EDIT : PANE_UPD_SELECT;
  m_bIsMoved = 0;
  SetCursor(LoadCursorA(NULL, IDC_ARROW));
  Report(byKind);
}

void CWNDTimeTableItem_KeyFrame::_MouseLUp_KeyFrameWeight(CPoint point) {
  AddRunState("CWNDTimeTableItem_KeyFrame::_MouseLUp_KeyFrameWeight");
  if (!m_pDoc) return;
  const int f = m_pView->CalHitFrame(point);
  CMEJoint* pJoint = FindJoint(point);
  if (!pJoint) return;
  const int iJointId = pJoint->GetId();
  m_pDoc->SetSelJointId(iJointId);
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  const int iMotion = m_pDoc->m_iSelMotionFrame;
  // A curve belongs to the key at its right end, as in DrawRowCurves: with keys at 10 and 25, a
  // click at 17 is meant for the key at 25.
  const ME_KEYFRAME* pKey = pJoints->GetNextKeyFrame(iJointId, iMotion, f);
  if (!pKey) return;
  // The id is kept because the pointer is not used once the dialog has run.
  const int iKeyId = pKey->ID;
  CDGWeightCatalog catalog(pJoints->GetWeightDllList(), this);
  catalog.SetWeightType(pKey->GWID, pKey->WTYPE);
  if (catalog.DoModal() != IDOK) return;
  // The dialog ran the message loop: the key is looked up again.
  if (!pJoints->GetKeyFrame(iJointId, iMotion, iKeyId)) return;
  // The snapshot has to hold the old weight, so it comes before the two assignments, and the key
  // is fetched afresh after it.
  m_pDoc->StockKeyFrame(iJointId, iMotion, iKeyId);
  ME_KEYFRAME* pEdit = pJoints->GetKeyFrame(iJointId, iMotion, iKeyId);
  pEdit->GWID = catalog.m_iSelWeightId;
  pEdit->WTYPE = catalog.m_iSelWeightType;
  Report(PANE_UPD_EDIT);
}

// --- context menu ------------------------------------------------------------------

void CWNDTimeTableItem_KeyFrame::MouseRUp_KeyFrameCur(CPoint point) {
  AddRunState("CWNDTimeTableItem_KeyFrame::MouseRUp_KeyFrameCur");
  if (!m_pDoc) return;
  CMEJointContainer* pJoints = PaneJoints(m_pDoc);
  const int f = m_pView->CalHitFrame(point);
  CMEJoint* pJoint = FindJoint(point);
  const int iJointId = pJoint ? pJoint->GetId() : -1;
  m_pDoc->SetSelJointId(iJointId);
  const ME_KEYFRAME* pKey = pJoints->GetKeyFrameAtFrame(iJointId, m_pDoc->m_iSelMotionFrame, f);
  m_pDoc->SetSelKeyFrameId(pKey ? pKey->ID : -1);
  // Reported before the menu opens, so the panes already show the clicked cell as selected while
  // the user chooses.
  Report(PANE_UPD_SELECT);

  CMenu menu;
  menu.CreatePopupMenu();
  // All four commands start grayed. A cell with a key enables copy and delete, an empty one add
  // and, if a key has been copied, paste.
  UINT uCopy = MF_GRAYED, uPaste = MF_GRAYED, uAdd = MF_GRAYED, uDel = MF_GRAYED;
  // The test iJointId > 0 shuts out both a click beside the joints (-1) and the collective row of
  // joint id 0.
  if (m_pDoc->m_iSelMotionFrame >= 0 && iJointId > 0) {
    if (pKey) {
      uCopy = uDel = MF_ENABLED;
      // A menu command arrives without the click position, so the key id, or the frame for an
      // empty cell, is kept for OnCommand's handlers.
      m_iMenuKeyId = pKey->ID;
    } else {
      uAdd = MF_ENABLED;
      if (gpProgramHost && gpProgramHost->IsEnableCpKeyFrame()) uPaste = MF_ENABLED;
      m_iMenuFrame = f;
    }
  }
  menu.AppendMenu(MF_STRING | uCopy, ID_TT_COPYKEY, "コピー");
  menu.AppendMenu(MF_STRING | uPaste, ID_TT_PASTEKEY, "貼り付け");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | uAdd, ID_TT_ADDKEY, "追加");
  menu.AppendMenu(MF_STRING | uDel, ID_TT_DELKEY, "削除");
  CPoint screen = point;
  // TrackPopupMenu expects screen coordinates, while the mouse message gave client ones.
  ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

BOOL CWNDTimeTableItem_KeyFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_TT_ADDKEY: OnAddKeyFrame(); return 1;
    case ID_TT_DELKEY: OnDelKeyFrame(); return 1;
    case ID_TT_COPYKEY: OnCopyKeyFrame(); return 1;
    case ID_TT_PASTEKEY: OnPasteKeyFrame(); return 1;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

// Relies on the selection the right click made in the document. A missing list is reported and
// still returned as null, so each caller has to test for it.
CMEKeyFrameList* CWNDTimeTableItem_KeyFrame::GetMenuKeyList() {
  CMEKeyFrameList* pList = PaneJoints(m_pDoc)->GetKeyFrameList(m_pDoc->m_iSelJointId, m_pDoc->m_iSelMotionFrame);
  CheckErrorParam(pList != nullptr, "pLISTKeyFrame", m_pDoc->m_iSelJointId, m_pDoc->m_iSelMotionFrame, -1);
  return pList;
}

void CWNDTimeTableItem_KeyFrame::OnAddKeyFrame() {
  AddRunState("CWNDTimeTableItem_KeyFrame::OnAddKeyFrame");
  if (!m_pDoc) return;
  CMEKeyFrameList* pList = GetMenuKeyList();
  if (!pList) return;
  // The key is added before the undo step is recorded, the reverse of the other edits, because
  // StockKeyFrameAdd needs the id of the new key.
  const int iKeyId = pList->AddKeyFrame(m_iMenuFrame)->ID;
  m_pDoc->SetSelKeyFrameId(iKeyId);
  m_pDoc->StockKeyFrameAdd(m_pDoc->m_iSelJointId, m_pDoc->m_iSelMotionFrame, iKeyId);
  m_pDoc->DoUpdateKeyFrame();
  Report(PANE_UPD_EDIT);
}

void CWNDTimeTableItem_KeyFrame::OnDelKeyFrame() {
  AddRunState("CWNDTimeTableItem_KeyFrame::OnDelKeyFrame");
  if (!m_pDoc) return;
  // Taken while the key still exists; after DeleteKeyFrame there would be nothing left to restore
  // it from.
  m_pDoc->StockDeleteWork();
  CMEKeyFrameList* pList = GetMenuKeyList();
  if (!pList) {
    // Nothing changed and nothing is counted: the snapshot keeps no vertex.
    m_pDoc->GetDTUndo()->KeepChangedVertices(m_pDoc);
    return;
  }
  pList->DeleteKeyFrame(m_iMenuKeyId);
  m_pDoc->DoUpdateKeyFrame();
  Report(PANE_UPD_EDIT);
}

void CWNDTimeTableItem_KeyFrame::OnCopyKeyFrame() {
  AddRunState("CWNDTimeTableItem_KeyFrame::OnCopyKeyFrame");
  if (!m_pDoc || !gpProgramHost) return;
  const ME_KEYFRAME* pKey =
      PaneJoints(m_pDoc)->GetKeyFrame(m_pDoc->m_iSelJointId, m_pDoc->m_iSelMotionFrame, m_pDoc->m_iSelKeyFrameId);
  // Copying leaves the document as it is, so there is no snapshot and no report.
  if (pKey) gpProgramHost->SetCpKeyFrame(*pKey);
}

void CWNDTimeTableItem_KeyFrame::OnPasteKeyFrame() {
  AddRunState("CWNDTimeTableItem_KeyFrame::OnPasteKeyFrame");
  // Nothing copied yet: nothing to paste (a stale default key is never made).
  if (!m_pDoc || !gpProgramHost || !gpProgramHost->IsEnableCpKeyFrame()) return;
  CMEKeyFrameList* pList = GetMenuKeyList();
  if (!pList) return;
  ME_KEYFRAME key;
  gpProgramHost->GetCpKeyFrame(key);
  // The copy still carries the frame it was taken from; the clicked frame replaces it before the
  // key goes in.
  key.FVAL = m_iMenuFrame;
  // The id is read from the key that PasteKeyFrame returns, not from the copy, and the undo record
  // is made for that id.
  const int iKeyId = pList->PasteKeyFrame(key)->ID;
  m_pDoc->StockKeyFrameAdd(m_pDoc->m_iSelJointId, m_pDoc->m_iSelMotionFrame, iKeyId);
  m_pDoc->DoUpdateKeyFrame();
  Report(PANE_UPD_EDIT);
}
