// The key-frame time table: its geometry, the grid's drags and menu, the
// ruler, the frame field and the key command strip, driven through the
// same input road the user's mouse and keys take.
#include <cmath>

#include "DGWeightCatalog.h"
#include "KeyCommandStrip.h"
#include "ListWalk.h"
#include "PaneDoc.h"
#include "PaneTestSupport.h"
#include "WNDTimeTableKeyFrame.h"
#include "WNDTimeTableNames.h"
#include "WNDTimeTableRuler.h"
#include "WNDTimeTableView.h"

namespace {

class TimeTableTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    view_ = new CWNDTimeTableView;
    ASSERT_TRUE(view_->Create(frame_));
    view_->SetRect(CRect(0, 0, 900, 300));
    doc_->SetSelMotionId(0);
    // Joint 1 holds keys at 10, 15 and 20 of motion 0; joint 3 one at 30.
    SetKeys(1, {10, 15, 20});
    SetKeys(3, {30});
    view_->SetActiveDoc(doc_.get());
    Forward([this](BYTE kind, void* sender) { view_->UpdateDocData(kind, sender); });
    view_->UpdateDocData(PANE_UPD_EDIT, nullptr);
    Pump();
    // Menus are destroyed once tracked: their item states are read while shown.
    VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
      if (request.kind == VESK_MODAL_MESSAGEBOX) boxes_.push_back(request.text ? request.text : "");
      if (request.kind != VESK_MODAL_MENU) return IDOK;
      std::vector<bool> grey;
      for (UINT id : {ID_TT_COPYKEY, ID_TT_PASTEKEY, ID_TT_ADDKEY, ID_TT_DELKEY})
        grey.push_back((GetMenuState(request.menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0);
      greyed_.push_back(grey);
      if (menuAnswers_.empty()) return 0;
      const INT_PTR answer = menuAnswers_.front();
      menuAnswers_.pop_front();
      return answer;
    });
  }
  void TearDown() override {
    Forward(nullptr);
    view_->DestroyWindow();
    delete view_;
    PaneTest::TearDown();
  }

  void SetKeys(int joint, std::initializer_list<int> frames) {
    CMEKeyFrameList* list = Joints().GetKeyFrameList(joint, 0);
    CMEKeyFrameArray none;
    list->SetArray(none);
    for (int f : frames) list->AddKeyFrame(f);
  }
  std::vector<int> Frames(int joint) {
    CMEKeyFrameArray keys;
    Joints().GetKeyFrameList(joint, 0)->GetArray(keys);
    std::vector<int> out;
    for (int i = 0; i < keys.GetSize(); ++i) out.push_back(keys[i].FVAL);
    return out;
  }
  int RowOf(int joint) {
    int row = 0;
    auto& list = Joints().GetJointList();
    for (auto pos = list.GetHeadPosition(); pos; pos = NextPosition(list, pos), ++row)
      if (list.GetAt(pos)->GetId() == joint) return row;
    return -1;
  }
  CWNDTimeTableItem_KeyFrame& Grid() { return *view_->m_pItemKeyFrame; }
  // The grid point of a frame's column in a joint's row.
  CPoint At(int frame, int joint) {
    return CPoint(view_->CalcMemPos(frame) + 2, RowOf(joint) * kTTRowHeight + 8);
  }
  void Press(CPoint p) { VeskSendMouseInput(Grid().GetSafeHwnd(), WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON, 0), Pump(); }
  void Move(CPoint p) { VeskSendMouseInput(Grid().GetSafeHwnd(), WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON, 0), Pump(); }
  void Release(CPoint p) { VeskSendMouseInput(Grid().GetSafeHwnd(), WM_LBUTTONUP, p.x, p.y, 0, 0), Pump(); }

  CWNDTimeTableView* view_ = nullptr;
  // Greyed state of copy, paste, add and delete of each menu shown.
  std::vector<std::vector<bool>> greyed_;
};

TEST_F(TimeTableTest, GeometryFollowsTheScrollPositionAndClampsHits) {
  Grid().SetScrollPos(SB_HORZ, 13);
  EXPECT_EQ(view_->GetDrawMemHead(), 2);
  EXPECT_EQ(view_->GetDrawOffset(), -1);
  EXPECT_EQ(view_->CalcMemPos(5), 17);
  EXPECT_EQ(view_->CalHitFrame(CPoint(17, 0)), 5);
  EXPECT_EQ(view_->CalHitFrame(CPoint(-500, 0)), 0);
  Grid().SetScrollPos(SB_HORZ, kTTScrollWidth);
  EXPECT_EQ(view_->CalHitFrame(CPoint(5000, 0)), kTTFrameLast);
  EXPECT_EQ(view_->CalHitJoint(CPoint(0, -40)), 0);
  EXPECT_EQ(view_->CalHitJoint(CPoint(0, 33)), 2);
}

TEST_F(TimeTableTest, HorizontalPagesMoveByAHundredPixelsAndStopAtZero) {
  struct {
    int from;
    UINT code;
    int to;
  } cases[] = {{250, SB_PAGERIGHT, 350}, {30, SB_PAGELEFT, 0}, {0, SB_LINELEFT, 0}, {40, SB_LINERIGHT, 41}};
  for (const auto& c : cases) {
    Grid().SetScrollPos(SB_HORZ, c.from);
    Grid().SendMessage(WM_HSCROLL, c.code, 0);
    EXPECT_EQ(Grid().GetScrollPos(SB_HORZ), c.to) << c.from << " code " << c.code;
  }
}

TEST_F(TimeTableTest, AKeyDragsOnlyBetweenItsNeighboursAsOneUndoStep) {
  reports_.clear();
  Press(At(15, 1));
  EXPECT_EQ(doc_->m_iSelJointId, 1);
  Move(At(40, 1));
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 19, 20}));
  Move(At(0, 1));
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 11, 20}));
  Release(At(0, 1));
  EXPECT_EQ(CountKind(PANE_UPD_DRAG), 2);
  EXPECT_EQ(reports_.back().kind, PANE_UPD_EDIT);
  EXPECT_EQ(doc_->m_iSelKeyFrameId, -1);  // no key under the pointer at frame 0
  doc_->OnEditUndo();
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 15, 20}));
}

TEST_F(TimeTableTest, APressAndReleaseWithoutMovingSelectsAndTakesNoSnapshot) {
  // A snapshot of joint 3's key first: a click on joint 1 must leave it the undo step.
  const int key3 = Joints().GetKeyFrameAtFrame(3, 0, 30)->ID;
  doc_->StockKeyFrame(3, 0, key3);
  Joints().GetKeyFrame(3, 0, key3)->POS[0] = 7.0f;
  reports_.clear();
  Press(At(15, 1));
  Release(At(15, 1));
  ASSERT_FALSE(reports_.empty());
  EXPECT_EQ(reports_.back().kind, PANE_UPD_SELECT);
  EXPECT_EQ(CountKind(PANE_UPD_EDIT), 0);
  EXPECT_EQ(doc_->m_iSelKeyFrameId, Joints().GetKeyFrameAtFrame(1, 0, 15)->ID);
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetKeyFrame(3, 0, key3)->POS[0], 0.0f);
}

TEST_F(TimeTableTest, TheAllKeyRowDragsAFrameOfEveryJointWithoutCrossingAMark) {
  SetKeys(3, {15});
  Press(At(15, 0));
  Move(At(28, 0));
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 19, 20}));
  EXPECT_EQ(Frames(3), (std::vector<int>{19}));
  Release(At(28, 0));
  EXPECT_EQ(reports_.back().kind, PANE_UPD_EDIT);
  doc_->OnEditUndo();
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 15, 20}));
  EXPECT_EQ(Frames(3), (std::vector<int>{15}));

  // To the left it stops one frame after the previous mark: on the mark at
  // 10 joint 1's keys would merge.
  Press(At(15, 0));
  Move(At(0, 0));
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 11, 20}));
  EXPECT_EQ(Frames(3), (std::vector<int>{11}));
  Move(At(12, 0));
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 12, 20}));
  Release(At(12, 0));
  EXPECT_EQ(Frames(3), (std::vector<int>{12}));
}

// A drag whose capture is lost keeps its moves, and the document counts them:
// closing it asks to save. A press that moved nothing changes nothing.
TEST_F(TimeTableTest, ADragWhoseCaptureIsLostKeepsItsMovesAsAnEdit) {
  struct Case {
    const char* name;
    int row;     // 0: the all-key row
    int moveTo;  // the frame the drag reaches; 15 moves nothing
    bool edited;
  };
  const Case cases[] = {
      {"one key moved", 1, 18, true},
      {"every key moved", 0, 18, true},
      {"one key pressed", 1, 15, false},
      {"every key pressed", 0, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetKeys(1, {10, 15, 20});
    doc_->SetModifiedFlag(FALSE);
    Press(At(15, c.row));
    Move(At(c.moveTo, c.row));
    ::SetCapture(view_->GetSafeHwnd());
    ::ReleaseCapture();
    Pump();
    EXPECT_EQ(Grid().m_byDragMode, TT_DRAG_NONE);
    EXPECT_EQ(Frames(1), (std::vector<int>{10, c.moveTo, 20}));
    EXPECT_EQ(doc_->IsModified() != FALSE, c.edited);
    if (c.edited) {
      doc_->OnEditUndo();
      EXPECT_EQ(Frames(1), (std::vector<int>{10, 15, 20}));
    }
  }
}

TEST_F(TimeTableTest, AnUndoDuringADragEndsItCleanly) {
  Press(At(15, 1));
  Move(At(18, 1));
  ASSERT_EQ(Frames(1), (std::vector<int>{10, 18, 20}));
  doc_->OnEditUndo();
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 15, 20}));
  EXPECT_EQ(Grid().m_byDragMode, TT_DRAG_NONE);
  Move(At(12, 1));
  Release(At(12, 1));
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 15, 20}));
  EXPECT_EQ(GetCapture(), HWND(NULL));
}

TEST_F(TimeTableTest, TheContextMenuCopiesAddsAndDeletesKeys) {
  CMainFrame mainFrame;  // holds the key copy buffer
  CMainFrame* saved = gpMainFrame;
  gpMainFrame = &mainFrame;
  // Paste with nothing copied: greyed, and the command itself does nothing.
  menuAnswers_.push_back(0);
  RightClick(Grid().GetSafeHwnd(), At(40, 1).x, At(40, 1).y);
  EXPECT_EQ(greyed_.back(), (std::vector<bool>{true, true, false, true}));
  Grid().OnPasteKeyFrame();
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 15, 20}));

  Joints().GetKeyFrameAtFrame(1, 0, 15)->POS[1] = 3.0f;
  menuAnswers_.push_back(ID_TT_COPYKEY);
  RightClick(Grid().GetSafeHwnd(), At(15, 1).x, At(15, 1).y);
  menuAnswers_.push_back(ID_TT_PASTEKEY);
  RightClick(Grid().GetSafeHwnd(), At(40, 1).x, At(40, 1).y);
  EXPECT_EQ(greyed_[1], (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(greyed_[2], (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 15, 20, 40}));
  EXPECT_EQ(Joints().GetKeyFrameAtFrame(1, 0, 40)->POS[1], 3.0f);

  reports_.clear();
  menuAnswers_.push_back(ID_TT_DELKEY);
  RightClick(Grid().GetSafeHwnd(), At(10, 1).x, At(10, 1).y);
  menuAnswers_.push_back(ID_TT_ADDKEY);
  RightClick(Grid().GetSafeHwnd(), At(50, 1).x, At(50, 1).y);
  EXPECT_EQ(Frames(1), (std::vector<int>{15, 20, 40, 50}));
  EXPECT_EQ(CountKind(PANE_UPD_EDIT), 2);  // each an edit of the document

  // The "AllKey" row greys everything.
  menuAnswers_.push_back(0);
  RightClick(Grid().GetSafeHwnd(), At(15, 0).x, At(15, 0).y);
  EXPECT_EQ(greyed_.back(), (std::vector<bool>{true, true, true, true}));
  gpMainFrame = saved;
}

TEST_F(TimeTableTest, TheRulerSetsTheCurrentFrameAndTheFieldRefusesFrameOffTheTable) {
  CWNDTimeTableTitle_KFrame& ruler = *view_->m_pTitleKFrame;
  const HWND hRuler = ruler.GetSafeHwnd();
  // The cursor the ruler sets for the pointer at frame f (no button down).
  auto hoverCursor = [&](int f) {
    VeskSendMouseInput(hRuler, WM_MOUSEMOVE, view_->CalcMemPos(f) + 1, 10, 0, 0);
    SetCursor(LoadCursorA(NULL, IDC_WAIT));
    ::SendMessageA(hRuler, WM_SETCURSOR, reinterpret_cast<WPARAM>(hRuler), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  VeskSendMouseInput(hRuler, WM_LBUTTONDOWN, view_->CalcMemPos(7) + 1, 10, MK_LBUTTON, 0);
  EXPECT_EQ(doc_->m_iFrameTimeVal, 7);  // the press moves the frame at once
  EXPECT_EQ(GetCursor(), ruler.m_hCursorGrab);
  VeskSendMouseInput(hRuler, WM_MOUSEMOVE, view_->CalcMemPos(12) + 1, 10, MK_LBUTTON, 0);
  EXPECT_EQ(doc_->m_iFrameTimeVal, 12);  // the drag follows
  VeskSendMouseInput(hRuler, WM_LBUTTONUP, view_->CalcMemPos(15) + 1, 10, 0, 0);
  Pump();
  EXPECT_EQ(doc_->m_iFrameTimeVal, 15);  // and the release has the last word
  EXPECT_EQ(GetCursor(), LoadCursorA(NULL, IDC_ARROW));
  // Without a press the pointer moves nothing; over the current frame it
  // shows the hand, elsewhere not.
  EXPECT_EQ(hoverCursor(12), LoadCursorA(NULL, IDC_ARROW));
  EXPECT_EQ(doc_->m_iFrameTimeVal, 15);
  EXPECT_EQ(hoverCursor(15), ruler.m_hCursorHand);
  VeskSendMouseInput(hRuler, WM_LBUTTONUP, view_->CalcMemPos(12) + 1, 10, 0, 0);
  EXPECT_EQ(doc_->m_iFrameTimeVal, 15);  // a release without its press
  VeskSendMouseInput(hRuler, WM_LBUTTONDOWN, view_->CalcMemPos(12) + 1, 10, MK_LBUTTON, 0);
  VeskSendMouseInput(hRuler, WM_LBUTTONUP, view_->CalcMemPos(12) + 1, 10, 0, 0);
  Pump();
  EXPECT_EQ(doc_->m_iFrameTimeVal, 12);

  CCTIntEdit& field = view_->m_pTitleJName->m_edFrame;
  EXPECT_EQ(WindowText(field), "12");
  TypeAndEnter(field, "4000");
  EXPECT_EQ(doc_->m_iFrameTimeVal, 12);
  EXPECT_EQ(WindowText(field), "12");
  TypeAndEnter(field, "120");
  EXPECT_EQ(doc_->m_iFrameTimeVal, 120);
}

// The field takes the keyboard from a click of the mouse, although the time
// table takes the focus on the activation.
TEST_F(TimeTableTest, AClickIntoTheFrameFieldTakesTheTyping) {
  ClickAndType(view_->m_pTitleJName->m_edFrame, "37");
  EXPECT_EQ(doc_->m_iFrameTimeVal, 37);
}

TEST_F(TimeTableTest, TheKeyButtonsFollowTheSelectionAndAddOrDeleteAtTheCurrentFrame) {
  CWNDTimeTable_Command& strip = *view_->m_pCommand;
  auto states = [&] {
    return std::vector<bool>{strip.m_btAddKey.IsWindowEnabled() != 0, strip.m_btDelKey.IsWindowEnabled() != 0,
                             strip.m_btKeyWeight.IsWindowEnabled() != 0};
  };
  doc_->SetSelJointId(0);
  Notify(PANE_UPD_SELECT);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
  doc_->SetSelJointId(1);
  doc_->SetFrameTimeVal(15);
  Notify(PANE_UPD_SELECT);
  EXPECT_EQ(states(), (std::vector<bool>{false, true, true}));
  doc_->SetFrameTimeVal(20);
  Notify(PANE_UPD_SELECT);
  EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
  doc_->SetFrameTimeVal(12);
  Notify(PANE_UPD_SELECT);
  EXPECT_EQ(states(), (std::vector<bool>{true, false, true}));

  ClickCenter(strip.m_btAddKey);
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 12, 15, 20}));
  EXPECT_EQ(states(), (std::vector<bool>{false, true, true}));
  ClickCenter(strip.m_btDelKey);
  EXPECT_EQ(Frames(1), (std::vector<int>{10, 15, 20}));
}

// A key deletion and an all-key drag snapshot the joints and every vertex;
// once done (a drag at its release or when its capture is lost) they keep
// no vertex, although the pose they changed moved the posed positions, and
// the undo gives back keys and vertices. One whose key list is missing
// changes nothing and keeps no vertex either.
TEST_F(TimeTableTest, KeyDeletionsAndAllKeyDragsKeepNoVertexOnceDone) {
  CWNDTimeTable_Command& strip = *view_->m_pCommand;
  struct Case {
    const char* name;
    std::function<void()> gesture;
    std::vector<int> frames;  // joint 3's keys after it
  };
  const Case cases[] = {
      {"the grid's delete",
       [&] {
         menuAnswers_.push_back(ID_TT_DELKEY);
         RightClick(Grid().GetSafeHwnd(), At(15, 3).x, At(15, 3).y);
       },
       {10, 20}},
      {"the strip's delete", [&] { ClickCenter(strip.m_btDelKey); }, {10, 20}},
      {"an all-key drag released",
       [&] {
         Press(At(15, 0));
         Move(At(18, 0));
         Move(At(17, 0));
         Release(At(17, 0));
       },
       {10, 17, 20}},
      {"an all-key drag whose capture is lost",
       [&] {
         Press(At(15, 0));
         Move(At(18, 0));
         ::SetCapture(view_->GetSafeHwnd());
         ::ReleaseCapture();
         Pump();
       },
       {10, 18, 20}},
  };
  // The quad's last vertex wholly on bone 3, with the weights every restore
  // of the skeleton gives: the key at 15 moves it at frame 15.
  Meshes().GetMesh(0)->m_aVertices[3].JIT[0] = 3;
  doc_->DoUpdateJoint(-1);
  ASSERT_EQ(Meshes().GetMesh(0)->m_aVertices[3].WEI[0], 1.0f);
  doc_->GetComMode()->SetComMode(COMMODE_EDITMOTION);
  doc_->SetSelJointId(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetKeys(3, {10, 15, 20});
    Joints().GetKeyFrameAtFrame(3, 0, 15)->POS[1] = 2.0f;
    doc_->SetFrameTimeVal(15);
    Notify(PANE_UPD_SELECT);
    const std::vector<ME_VERTEX> before = VertexRecords(*doc_);
    c.gesture();
    EXPECT_EQ(Frames(3), c.frames);
    EXPECT_NE(VertexRecords(*doc_)[3].PW[1], before[3].PW[1]);  // posed anew
    const CDTUndo& undo = *doc_->GetDTUndo();
    ASSERT_EQ(undo.GetLastUpdateType(), static_cast<DWORD>(UTYPE_DEL));
    EXPECT_EQ(undo.m_DEL_LISTVertex.GetSize(), 0);
    EXPECT_EQ(undo.m_DEL_LISTVertex.GetBytes(), 0u);
    EXPECT_EQ(undo.m_DEL_JointCont.GetJointList().GetSize(), Joints().GetJointList().GetSize());
    doc_->OnEditUndo();
    EXPECT_EQ(Frames(3), (std::vector<int>{10, 15, 20}));
    EXPECT_TRUE(SameRestoredFields(VertexRecords(*doc_), before));
    EXPECT_EQ(VertexRecords(*doc_)[3].PW[1], before[3].PW[1]);
    EXPECT_EQ(GetCapture(), HWND(NULL));
  }
  EXPECT_TRUE(boxes_.empty());

  // Without a motion there is no key list: the deletions report it and
  // change nothing.
  doc_->SetSelMotionId(-1);
  for (const std::function<void()>& deletion :
       std::vector<std::function<void()>>{[&] { strip.OnDelKey(); }, [&] { Grid().OnDelKeyFrame(); }}) {
    const std::vector<ME_VERTEX> before = VertexRecords(*doc_);
    boxes_.clear();
    deletion();
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(doc_->GetDTUndo()->GetLastUpdateType(), static_cast<DWORD>(UTYPE_DEL));
    EXPECT_EQ(doc_->GetDTUndo()->m_DEL_LISTVertex.GetBytes(), 0u);
    doc_->OnEditUndo();
    EXPECT_TRUE(SameRestoredFields(VertexRecords(*doc_), before));
  }
}

TEST_F(TimeTableTest, TheNameColumnSelectsTheJointOfItsRowAndIgnoresClicksBelow) {
  CWNDTimeTableItem_JName& names = *view_->m_pItemJName;
  Click(names.GetSafeHwnd(), 20, RowOf(3) * kTTRowHeight + 4);
  EXPECT_EQ(doc_->m_iSelJointId, 3);
  Click(names.GetSafeHwnd(), 20, 10 * kTTRowHeight + 4);
  EXPECT_EQ(doc_->m_iSelJointId, 3);
}

}  // namespace
