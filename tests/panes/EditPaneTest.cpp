// The edit pane docked in a frame: exactly one command panel shows per
// (mode, command), the VEF panel swaps its effect dialog by joint type, the
// slider and the range edit convert by truncation, the scrolling host steps
// as the scroll bar and the wheel ask, and the motion MOVE tab switches
// pages.
#include <fstream>

#include "PaneTestSupport.h"
#include "DGComVerEffect.h"
#include "DGJointCom.h"
#include "DGKeyFrameCom.h"
#include "DGMotion.h"
#include "DGVertexList.h"
#include "DockEditView.h"
#include "FrameHelpers.h"
#include "WNDComPanels.h"

class EditPaneTest : public DockedPaneTest<CDockEditView, 260> {
 protected:
  std::vector<CWnd*> Panels() {
    return {pane_->m_pJointSel, pane_->m_pJointPos, pane_->m_pJointBind, pane_->m_pJointVerEffect, pane_->m_pMotSel,
            pane_->m_pMotMove};
  }
  CWND_COM_Joint_VerEffect_Sub& Vef() { return *pane_->m_pJointVerEffect->m_pSub; }
  CDG_COM_Joint_VerEffect_Base& Bone() { return *Vef().m_pEffect[0]; }
  CDG_COM_Joint_VerEffect_Base& Skin() { return *Vef().m_pEffect[1]; }
  void SelectJoint(int id) {
    doc_->SetSelJointId(id);
    Notify(UPDDOC_SELECT);
  }
};

TEST_F(EditPaneTest, ExactlyOnePanelPerModeAndCommand) {
  for (CWnd* panel : Panels()) EXPECT_FALSE(Visible(*panel));
  pane_->SetActiveDoc(doc_.get());
  struct Case {
    BYTE mode, command;
    int panel;  // index into Panels()
  } cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {1, 0, 4}, {1, 1, 5}, {0, 1, 1}};
  for (const Case& c : cases) {
    SetCommand(c.mode, c.command);
    const std::vector<CWnd*> panels = Panels();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Visible(*panels[i]), i == c.panel) << int(c.mode) << int(c.command) << i;
  }
  pane_->SetActiveDoc(nullptr);
  for (CWnd* panel : Panels()) EXPECT_FALSE(Visible(*panel));
  EXPECT_TRUE(boxes_.empty());
}

// Panels lie over the whole client area; the BIND panel gives its vertex
// list everything below the joint dialog.
TEST_F(EditPaneTest, PanelsFillThePaneAndBindStretchesItsList) {
  pane_->SetActiveDoc(doc_.get());
  SetCommand(COMMODE_EDITJOINT, EDCOMMAND_BIND);
  CRect client, panel, com, list;
  pane_->GetClientRect(&client);
  pane_->m_pJointBind->GetWindowRect(&panel);
  EXPECT_EQ(panel.Width(), client.Width());
  EXPECT_EQ(panel.Height(), client.Height());
  CWND_COM_Joint_Bind& bind = *pane_->m_pJointBind;
  bind.m_pJointCom->GetWindowRect(&com);
  bind.m_pVertexList->GetWindowRect(&list);
  CRect inner;
  bind.GetClientRect(&inner);
  EXPECT_EQ(list.top, com.bottom);
  EXPECT_EQ(list.Width(), inner.Width());
  pane_->SetDockedExtent(300);
  frame_->RecalcLayout();
  bind.m_pVertexList->GetWindowRect(&list);
  bind.GetClientRect(&inner);
  EXPECT_EQ(list.Width(), inner.Width());
}

TEST_F(EditPaneTest, EffectDialogFollowsTheJointTypeAndHidesForTheRoot) {
  pane_->SetActiveDoc(doc_.get());
  SetCommand(COMMODE_EDITJOINT, EDCOMMAND_VEF);
  SelectJoint(0);
  EXPECT_FALSE(Visible(Bone()));
  EXPECT_FALSE(Visible(Skin()));
  EXPECT_TRUE(Visible(*Vef().m_pJointCom));
  SelectJoint(1);  // a skin joint, SRG 2.5
  EXPECT_FALSE(Visible(Bone()));
  EXPECT_TRUE(Visible(Skin()));
  EXPECT_EQ(Skin().m_slRange.GetPos(), 2500);
  EXPECT_EQ(WindowText(Skin().m_edRange), "2.50000");
  EXPECT_EQ(WindowText(Skin().m_stTitle), "スキンの範囲");
  // The joint dialog's type combo turns it into a bone joint: the kind-3
  // report swaps the dialogs at once.
  CCTJoint_TypeCmb& type = Vef().m_pJointCom->m_cbJointType;
  type.SetCurSel(JTYPE_BONE);
  Vef().m_pJointCom->SendMessage(WM_COMMAND, MAKEWPARAM(1081, CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(type.GetSafeHwnd()));
  EXPECT_TRUE(Visible(Bone()));
  EXPECT_FALSE(Visible(Skin()));
  SetCommand(COMMODE_EDITMOTION, EDCOMMAND_MOVE);
  EXPECT_FALSE(Bone().IsWindowVisible());  // its panel is hidden
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(EditPaneTest, SliderAndRangeEditConvertByTruncation) {
  pane_->SetActiveDoc(doc_.get());
  SetCommand(COMMODE_EDITJOINT, EDCOMMAND_VEF);
  SelectJoint(2);  // a bone joint, BRG 1.25
  ASSERT_TRUE(Visible(Bone()));
  reports_.clear();
  // A slider gesture: two steps and the end of the track.
  for (int pos : {100, 33}) {
    Bone().m_slRange.SetPos(pos);
    Bone().SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, pos),
                       reinterpret_cast<LPARAM>(Bone().m_slRange.GetSafeHwnd()));
  }
  Bone().SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(Bone().m_slRange.GetSafeHwnd()));
  EXPECT_EQ(CountKind(UPDDOC_DRAG), 2);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  EXPECT_EQ(Joints().GetJoint(2)->BRG, 33 * 0.001f);
  EXPECT_EQ(WindowText(Bone().m_edRange), "0.03300");
  EXPECT_EQ(Bone().m_slRange.GetPos(), 33);  // not moved while it is the sender
  // A refresh from elsewhere truncates 0.0329999998 x 1000 to 32.
  Notify(UPDDOC_SELECT);
  EXPECT_EQ(Bone().m_slRange.GetPos(), 32);
  // Positions and what they come back as, worked out apart from the code:
  // pos x 0.001f rounded to the nearest float, then x 1000 and truncated.
  // Powers of two and whole units come back; 33, 66, 132 and 147 land just
  // below and lose one.
  const std::pair<int, int> trips[] = {{0, 0},       {1, 1},       {33, 32},     {66, 65},
                                       {132, 131},   {147, 146},   {125, 125},   {250, 250},
                                       {1000, 1000}, {1250, 1250}, {10000, 10000}};
  for (auto [pos, back] : trips)
    EXPECT_EQ(CDG_COM_Joint_VerEffect_Base::RangeToSlider(CDG_COM_Joint_VerEffect_Base::SliderToRange(pos)), back)
        << pos;
  // One gesture, one snapshot: undo goes back to before the drag.
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetJoint(2)->BRG, 1.25f);

  // Typed values: out of range puts the last value back; in range moves the slider.
  reports_.clear();
  TypeAndEnter(Bone().m_edRange, "12.5");
  EXPECT_EQ(WindowText(Bone().m_edRange), "1.25000");
  EXPECT_TRUE(reports_.empty());
  TypeAndEnter(Bone().m_edRange, "0.25");
  EXPECT_EQ(Joints().GetJoint(2)->BRG, 0.25f);
  EXPECT_EQ(Bone().m_slRange.GetPos(), 250);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
}

TEST_F(EditPaneTest, ScrollingStepsOnlyByLinesThumbAndWheel) {
  pane_->SetActiveDoc(doc_.get());
  SetCommand(COMMODE_EDITJOINT, EDCOMMAND_MOVE);
  // Much smaller than its content both ways.
  frame_->MoveWindow(0, 0, 600, 200);
  pane_->SetDockedExtent(60);
  frame_->RecalcLayout();
  Pump();
  CWND_COM_Joint_Pos& panel = *pane_->m_pJointPos;
  auto scroll = [&](UINT message, UINT code, int pos = 0) {
    panel.SendMessage(message, MAKEWPARAM(code, pos), 0);
    return std::make_pair(panel.GetScrollPos(SB_HORZ), panel.GetScrollPos(SB_VERT));
  };
  auto contentTop = [&] {
    CRect rect;
    panel.m_pSub->GetWindowRect(&rect);
    panel.ScreenToClient(&rect);
    return rect.top;
  };
  EXPECT_EQ(scroll(WM_VSCROLL, SB_LINEDOWN), std::make_pair(0, 1));
  EXPECT_EQ(contentTop(), -1);
  EXPECT_EQ(scroll(WM_VSCROLL, SB_PAGEDOWN), std::make_pair(0, 1));
  EXPECT_EQ(scroll(WM_VSCROLL, SB_THUMBTRACK, 40), std::make_pair(0, 40));
  EXPECT_EQ(contentTop(), -40);
  EXPECT_EQ(scroll(WM_VSCROLL, SB_LINEUP), std::make_pair(0, 39));
  EXPECT_EQ(scroll(WM_HSCROLL, SB_LINERIGHT), std::make_pair(1, 39));
  EXPECT_EQ(scroll(WM_HSCROLL, SB_PAGELEFT), std::make_pair(1, 39));
  // The wheel, through real input: 32 pixels per notch up, nothing below a notch.
  CRect client;
  panel.GetClientRect(&client);
  VeskSendMouseInput(panel.GetSafeHwnd(), WM_MOUSEWHEEL, 5, 5, 0, 120);
  Pump();
  EXPECT_EQ(panel.GetScrollPos(SB_VERT), 7);
  VeskSendMouseInput(panel.GetSafeHwnd(), WM_MOUSEWHEEL, 5, 5, 0, -60);
  Pump();
  EXPECT_EQ(panel.GetScrollPos(SB_VERT), 7);
  VeskSendMouseInput(panel.GetSafeHwnd(), WM_MOUSEWHEEL, 5, 5, 0, -240);
  Pump();
  EXPECT_EQ(panel.GetScrollPos(SB_VERT), 71);
  EXPECT_EQ(contentTop(), -71);
}

TEST_F(EditPaneTest, MotionMovePanelStartsOnKeyFramesAndSwitchesPages) {
  pane_->SetActiveDoc(doc_.get());
  SetCommand(COMMODE_EDITMOTION, EDCOMMAND_MOVE);
  CCTTB_COM_Mot_Move_Sub& tab = *pane_->m_pMotMove->m_pSub;
  EXPECT_TRUE(Visible(*tab.m_pKeyFrameCom));
  EXPECT_FALSE(Visible(*tab.m_pMotion));
  CRect before;
  tab.GetWindowRect(&before);
  ClickTab(tab, 1);
  EXPECT_FALSE(Visible(*tab.m_pKeyFrameCom));
  for (CWnd* dialog : {(CWnd*)tab.m_pMotion, (CWnd*)tab.m_pJointCom, (CWnd*)tab.m_pJointMotion})
    EXPECT_TRUE(Visible(*dialog));
  CRect motion, joint;
  tab.m_pMotion->GetWindowRect(&motion);
  tab.m_pJointCom->GetWindowRect(&joint);
  EXPECT_EQ(joint.top, motion.bottom);
  // The tab keeps its size when the pane changes.
  pane_->SetDockedExtent(400);
  frame_->RecalcLayout();
  CRect after;
  tab.GetWindowRect(&after);
  EXPECT_EQ(after.Size(), before.Size());
}

// Real input on the slider: a drag of the thumb and a click in the channel
// are each one gesture with one undo snapshot, drag steps of kind 2 and a
// committed end of kind 3.
TEST_F(EditPaneTest, SliderGesturesThroughRealInput) {
  pane_->SetActiveDoc(doc_.get());
  SetCommand(COMMODE_EDITJOINT, EDCOMMAND_VEF);
  Joints().GetJoint(2)->BRG = 0.0f;
  SelectJoint(2);
  CSliderCtrl& slider = Bone().m_slRange;
  ASSERT_TRUE(slider.IsWindowVisible());
  ASSERT_EQ(slider.GetPos(), 0);
  CRect rect;
  slider.GetClientRect(&rect);
  const int y = rect.Height() / 2;
  reports_.clear();
  HWND hwnd = slider.GetSafeHwnd();
  VeskSendMouseInput(hwnd, WM_LBUTTONDOWN, 3, y, MK_LBUTTON, 0);
  for (int x = 10; x <= rect.Width() / 2; x += 10) VeskSendMouseInput(hwnd, WM_MOUSEMOVE, x, y, MK_LBUTTON, 0);
  VeskSendMouseInput(hwnd, WM_LBUTTONUP, rect.Width() / 2, y, 0, 0);
  Pump();
  const float dragged = Joints().GetJoint(2)->BRG;
  EXPECT_GT(dragged, 0.0f);
  EXPECT_GE(CountKind(UPDDOC_DRAG), 1);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  EXPECT_EQ(reports_.back().kind, UPDDOC_EDIT);
  EXPECT_EQ(WindowText(Bone().m_edRange).substr(0, 3), std::to_string(dragged).substr(0, 3));
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetJoint(2)->BRG, 0.0f);

  // A click in the channel far right of the thumb.
  reports_.clear();
  Click(hwnd, rect.Width() - 3, y);
  EXPECT_GT(Joints().GetJoint(2)->BRG, 0.0f);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetJoint(2)->BRG, 0.0f);
  EXPECT_EQ(CDG_COM_Joint_VerEffect_BoneJoint::s_bIsDrag, 0);
}

namespace {

bool IsControlParent(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

RECT WindowRect(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r;
}

// Every field, list and button of a panel that Tab should reach (shown,
// enabled, a tab stop) in reading order: the dialogs and panels that hold
// them from the top down (then from the left), each dialog's own controls
// in the dialog's order.
void TabStops(HWND parent, std::vector<HWND>& out) {
  std::vector<HWND> holders;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
    if (IsControlParent(child)) holders.push_back(child);
    else if (GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) out.push_back(child);
  }
  std::stable_sort(holders.begin(), holders.end(), [](HWND a, HWND b) {
    const RECT ra = WindowRect(a), rb = WindowRect(b);
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  for (HWND holder : holders) TabStops(holder, out);
}

std::string Describe(HWND hwnd) {
  char name[32] = "", text[64] = "";
  GetClassNameA(hwnd, name, sizeof name);
  GetWindowTextA(hwnd, text, sizeof text);
  return std::string(name) + " " + std::to_string(GetDlgCtrlID(hwnd)) + " '" + text + "'";
}

}  // namespace

// Tab from the panel's first field reaches every field and button of every
// dialog the panel stacks, the dialogs from the top down, and comes round to
// the first; Shift+Tab goes back the same way.
TEST_F(EditPaneTest, TabReachesEveryFieldOfAPanelInReadingOrder) {
  pane_->SetActiveDoc(doc_.get());
  SelectJoint(3);
  struct Case {
    const char* panel;
    BYTE mode, command;
    int page;  // of the motion MOVE tab, or -1
  };
  const Case cases[] = {{"joint position", COMMODE_EDITJOINT, 1, -1},
                        {"joint effect", COMMODE_EDITJOINT, 3, -1},
                        {"motion key frames", COMMODE_EDITMOTION, EDCOMMAND_MOVE, 0},
                        {"motion pages", COMMODE_EDITMOTION, EDCOMMAND_MOVE, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    SetCommand(c.mode, c.command);
    if (c.mode == COMMODE_EDITMOTION) {
      doc_->SetSelMotionId(0);
      doc_->SetFrameTimeVal(10);
      SelectJoint(1);  // a key at frame 10 of motion 0: the editors take input
    }
    if (c.page >= 0) ClickTab(*pane_->m_pMotMove->m_pSub, c.page);
    CWnd* panel = Panels()[c.mode == COMMODE_EDITJOINT ? (c.command == 1 ? 1 : 3) : 5];
    ASSERT_TRUE(Visible(*panel));
    std::vector<HWND> expected;
    TabStops(panel->GetSafeHwnd(), expected);
    ASSERT_GE(expected.size(), 4u);
    ::SetFocus(expected[0]);
    std::vector<std::string> reached{Describe(::GetFocus())};
    for (size_t i = 0; i < expected.size(); ++i) {
      DeviceKey(VK_TAB, "\t");
      Pump();
      reached.push_back(Describe(::GetFocus()));
    }
    std::vector<std::string> wanted;
    for (HWND h : expected) wanted.push_back(Describe(h));
    wanted.push_back(wanted.front());
    EXPECT_EQ(reached, wanted);
    // Shift+Tab from every stop, the buttons and check boxes too (a Qt
    // button would move Qt's own focus), goes back through the same ring.
    std::vector<std::string> back{Describe(::GetFocus())};
    for (size_t i = 0; i < expected.size(); ++i) {
      VeskSendDeviceKeyInput(VK_SHIFT, TRUE, nullptr);
      DeviceKey(VK_TAB, "\t");
      VeskSendDeviceKeyInput(VK_SHIFT, FALSE, nullptr);
      Pump();
      back.push_back(Describe(::GetFocus()));
    }
    EXPECT_EQ(back, std::vector<std::string>(wanted.rbegin(), wanted.rend()));
  }
}

// A combo box reached with Tab shows that it has the keyboard: its picture
// differs from the one it shows without.
TEST_F(EditPaneTest, AComboBoxReachedWithTabShowsItsFocus) {
  pane_->SetActiveDoc(doc_.get());
  SetCommand(COMMODE_EDITJOINT, 0);
  SelectJoint(3);
  CDGJointCom& com = *pane_->m_pJointSel->m_pSub->m_pJointCom;
  auto picture = [&](CWnd& wnd) {
    const std::string path = ::testing::TempDir() + "/vesk_combo_focus.png";
    EXPECT_TRUE(VeskSaveWindowImage(wnd.GetSafeHwnd(), path.c_str()));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  com.m_edName.SetFocus();
  Pump();
  const std::string without = picture(com.m_cbJointType);
  DeviceKey(VK_TAB, "\t");
  Pump();
  ASSERT_EQ(::GetFocus(), com.m_cbJointType.GetSafeHwnd());
  EXPECT_NE(picture(com.m_cbJointType), without);
}
