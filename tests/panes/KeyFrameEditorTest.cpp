// The key-frame page of the motion MOVE panel, in the edit pane docked in a
// frame: which editors show for which key and joint, the slider gesture and
// its truncation to whole degrees, the resets, typed values as undo steps,
// and editors that change nothing while no key is selected.
#include <fstream>
#include <iterator>

#include "PaneTestSupport.h"
#include "DGKeyFrameCom.h"
#include "DGWeightCatalog.h"
#include "DockEditView.h"
#include "WNDComPanels.h"

class KeyFrameEditorTest : public DockedPaneTest<CDockEditView, 260> {
 protected:
  // Joint 1 of the rich character has keys at frames 0 and 10 of motion 0.
  static constexpr int kJoint = 1;
  static constexpr int kMotion = 0;

  void SetUp() override {
    DockedPaneTest::SetUp();
    pane_->SetActiveDoc(doc_.get());
    SetCommand(COMMODE_EDITMOTION, EDCOMMAND_MOVE);
  }

  CDGKeyFrameCom& Page() { return *pane_->m_pMotMove->m_pSub->m_pKeyFrameCom; }
  CCTKeyFrameCtrlWnd_Axis& AxisZ() { return Page().m_wndAxis[2]; }

  // Selects joint 1's key at the frame (none where it has no key).
  void SelectKeyAt(int frame, BYTE rotType = ROTTYPE_AXISZ) {
    Joints().GetJoint(kJoint)->RTP = rotType;
    doc_->SetSelMotionId(kMotion);
    doc_->SetFrameTimeVal(frame);
    doc_->SetSelJointId(kJoint);
    Notify(UPDDOC_SELECT);
  }
  ME_KEYFRAME& Key(int frame = 10) { return *Joints().GetKeyFrameAtFrame(kJoint, kMotion, frame); }

  // The editors whose own style says they are shown.
  std::vector<CWnd*> ShownEditors() {
    std::vector<CWnd*> shown;
    CDGKeyFrameCom& page = Page();
    for (CWnd* editor : {static_cast<CWnd*>(&page.m_wndMov), static_cast<CWnd*>(&page.m_wndScale),
                         static_cast<CWnd*>(&page.m_wndWeight), static_cast<CWnd*>(&page.m_wndRotate),
                         static_cast<CWnd*>(&page.m_wndAxis[0]), static_cast<CWnd*>(&page.m_wndAxis[1]),
                         static_cast<CWnd*>(&page.m_wndAxis[2])})
      if (Visible(*editor)) shown.push_back(editor);
    return shown;
  }

  // A slider notification as the trackbar sends it, at the given position.
  void Scroll(CCTKeyFrameCtrlWnd_Axis& axis, UINT code, int pos) {
    axis.m_slAngle.SetPos(pos);
    axis.SendMessage(WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(axis.m_slAngle.GetSafeHwnd()));
  }

  std::string ErrorLog() {
    std::ifstream in(dir_ + "/Log/Error.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(KeyFrameEditorTest, OneRotationEditorShowsForTheJointsRotationType) {
  struct Case {
    BYTE rotType;
    int frame;
    const char* shownRotation;  // the one rotation editor expected, none without a key
  } cases[] = {
      {ROTTYPE_BALL, 10, "rotate"}, {ROTTYPE_AXISX, 10, "axis 0"}, {ROTTYPE_AXISY, 10, "axis 1"},
      {ROTTYPE_AXISZ, 0, "axis 2"}, {ROTTYPE_BALL, 5, nullptr},    {ROTTYPE_AXISY, 10, "axis 1"},
  };
  for (const Case& c : cases) {
    SelectKeyAt(c.frame, c.rotType);
    CDGKeyFrameCom& page = Page();
    const std::vector<CWnd*> shown = ShownEditors();
    if (!c.shownRotation) {
      EXPECT_TRUE(shown.empty()) << c.frame;
      EXPECT_EQ(WindowText(page.m_stFrameVal), "-1");
      continue;
    }
    CWnd* rotation = std::string(c.shownRotation) == "rotate" ? static_cast<CWnd*>(&page.m_wndRotate)
                                                               : &page.m_wndAxis[c.shownRotation[5] - '0'];
    const std::vector<CWnd*> expected = {&page.m_wndMov, &page.m_wndScale, &page.m_wndWeight, rotation};
    EXPECT_EQ(shown, expected) << c.shownRotation;
    EXPECT_TRUE(page.m_wndMov.IsWindowVisible());
    EXPECT_EQ(WindowText(page.m_stFrameVal), std::to_string(c.frame));
  }
  // Joint editing and the motion SEL command hide the page with its panel.
  SelectKeyAt(10);
  for (BYTE mode : {COMMODE_EDITJOINT, COMMODE_EDITMOTION}) {
    SetCommand(mode, EDCOMMAND_SEL);
    EXPECT_FALSE(Page().m_wndMov.IsWindowVisible());
    Page().UpdateDocData(UPDDOC_SELECT, nullptr);  // the page's own rule as well
    EXPECT_TRUE(ShownEditors().empty());
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(KeyFrameEditorTest, EditorsShowTheKeysValues) {
  Key().POS[0] = 1.5f;
  Key().QROT[3] = 0.5f;
  Key().SCA[2] = 2.0f;
  SelectKeyAt(10, ROTTYPE_BALL);
  CDGKeyFrameCom& page = Page();
  EXPECT_EQ(WindowText(page.m_wndMov.m_edValue[0]), "1.50000");
  EXPECT_EQ(WindowText(page.m_wndRotate.m_edValue[3]), "0.50000");
  EXPECT_EQ(WindowText(page.m_wndScale.m_edValue[2]), "2.00000");
  EXPECT_EQ(WindowText(page.m_wndScale.m_stTitle), "スケール");
  SelectKeyAt(10);  // ROT 45
  EXPECT_EQ(AxisZ().m_slAngle.GetPos(), 4500);
  EXPECT_EQ(WindowText(AxisZ().m_edAngle), "45.00000");
  EXPECT_TRUE(AxisZ().m_slAngle.IsWindowEnabled());
  // Two gizmo drags turn a key past what may be typed: shown as it is, not
  // as the previous key's value.
  Key().ROT = 400.0f;
  Notify(UPDDOC_EDIT);
  EXPECT_EQ(WindowText(AxisZ().m_edAngle), "400.00000");
  EXPECT_EQ(Key().ROT, 400.0f);
  // The editors laid out from their layouts keep inside their window.
  CRect editor, button;
  page.m_wndMov.GetClientRect(&editor);
  page.m_wndMov.m_btReset[2].GetWindowRect(&button);
  page.m_wndMov.ScreenToClient(&button);
  EXPECT_GT(button.left, editor.Width() / 2);
  EXPECT_LE(button.right, editor.right);
  EXPECT_LE(button.bottom, editor.bottom);
}

// A drag of the thumb with real mouse input: one snapshot before the first
// step (undo goes back to where the gesture began), kind 2 per step, kind 3
// once at the end, whole degrees only.
TEST_F(KeyFrameEditorTest, SliderGestureTakesOneSnapshotAndReportsStepsThenTheEnd) {
  SelectKeyAt(10);
  CSliderCtrl& slider = AxisZ().m_slAngle;
  ASSERT_TRUE(slider.IsWindowVisible());
  CRect rect;
  slider.GetClientRect(&rect);
  const int y = rect.Height() / 2;
  const int from = rect.Width() / 2 + 2;  // the thumb sits at 45 of -180 ... 180
  reports_.clear();
  HWND hwnd = slider.GetSafeHwnd();
  VeskSendMouseInput(hwnd, WM_LBUTTONDOWN, from, y, MK_LBUTTON, 0);
  for (int x = from + 3; x < rect.Width() - 2; x += 3) VeskSendMouseInput(hwnd, WM_MOUSEMOVE, x, y, MK_LBUTTON, 0);
  VeskSendMouseInput(hwnd, WM_LBUTTONUP, rect.Width() - 3, y, 0, 0);
  Pump();
  const float dragged = Key().ROT;
  EXPECT_GT(dragged, 45.0f);
  EXPECT_EQ(dragged, static_cast<float>(static_cast<int>(dragged)));
  EXPECT_GE(CountKind(UPDDOC_DRAG), 2);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  ASSERT_FALSE(reports_.empty());
  EXPECT_EQ(reports_.back().kind, UPDDOC_EDIT);
  EXPECT_EQ(reports_.back().sender, &slider);
  EXPECT_EQ(CCTKeyFrameCtrlWnd_Axis::s_bIsDrag, 0);
  EXPECT_EQ(WindowText(AxisZ().m_edAngle), std::to_string(static_cast<int>(dragged)) + ".00000");
  doc_->OnEditUndo();
  EXPECT_EQ(Key().ROT, 45.0f);
  // An end with no step before it that still moves the angle is undoable too.
  Scroll(AxisZ(), TB_ENDTRACK, -9000);
  EXPECT_EQ(Key().ROT, -90.0f);
  doc_->OnEditUndo();
  EXPECT_EQ(Key().ROT, 45.0f);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(KeyFrameEditorTest, SliderSetsWholeDegreesTruncatedTowardZero) {
  SelectKeyAt(10);
  struct Case {
    int pos;
    float rot;
  } cases[] = {{12345, 123.0f}, {-150, -1.0f}, {99, 0.0f}, {-99, 0.0f}, {18000, 180.0f}, {-17999, -179.0f}};
  for (const Case& c : cases) {
    Scroll(AxisZ(), TB_THUMBTRACK, c.pos);
    EXPECT_EQ(Key().ROT, c.rot) << c.pos;
    Scroll(AxisZ(), TB_ENDTRACK, c.pos);
    EXPECT_EQ(Key().ROT, c.rot) << c.pos;
    // Refreshed by another sender, the slider shows the stored whole degrees.
    Notify(UPDDOC_SELECT);
    EXPECT_EQ(AxisZ().m_slAngle.GetPos(), static_cast<int>(c.rot) * 100) << c.pos;
  }
}

TEST_F(KeyFrameEditorTest, ResetButtonsPutTheirComponentBackAsOneUndoStep) {
  struct Case {
    BYTE rotType;
    CCTKeyFrameCtrlWndBase* (*editor)(CDGKeyFrameCom&);
    CButton* (*button)(CDGKeyFrameCom&);
    float* (*field)(ME_KEYFRAME&);
    float reset;
  } cases[] = {
      {ROTTYPE_BALL, [](CDGKeyFrameCom& p) -> CCTKeyFrameCtrlWndBase* { return &p.m_wndMov; },
       [](CDGKeyFrameCom& p) { return &p.m_wndMov.m_btReset[1]; }, [](ME_KEYFRAME& k) { return &k.POS[1]; }, 0.0f},
      {ROTTYPE_BALL, [](CDGKeyFrameCom& p) -> CCTKeyFrameCtrlWndBase* { return &p.m_wndScale; },
       [](CDGKeyFrameCom& p) { return &p.m_wndScale.m_btReset[2]; }, [](ME_KEYFRAME& k) { return &k.SCA[2]; }, 1.0f},
      {ROTTYPE_BALL, [](CDGKeyFrameCom& p) -> CCTKeyFrameCtrlWndBase* { return &p.m_wndRotate; },
       [](CDGKeyFrameCom& p) { return &p.m_wndRotate.m_btReset[0]; }, [](ME_KEYFRAME& k) { return &k.QROT[0]; },
       0.0f},
      {ROTTYPE_BALL, [](CDGKeyFrameCom& p) -> CCTKeyFrameCtrlWndBase* { return &p.m_wndRotate; },
       [](CDGKeyFrameCom& p) { return &p.m_wndRotate.m_btReset[3]; }, [](ME_KEYFRAME& k) { return &k.QROT[3]; },
       1.0f},
      {ROTTYPE_AXISY, [](CDGKeyFrameCom& p) -> CCTKeyFrameCtrlWndBase* { return &p.m_wndAxis[1]; },
       [](CDGKeyFrameCom& p) { return &p.m_wndAxis[1].m_btReset; }, [](ME_KEYFRAME& k) { return &k.ROT; }, 0.0f},
  };
  for (const Case& c : cases) {
    *c.field(Key()) = 7.0f;
    SelectKeyAt(10, c.rotType);
    CButton& button = *c.button(Page());
    ASSERT_TRUE(button.IsWindowVisible());
    reports_.clear();
    ClickCenter(button);
    EXPECT_EQ(*c.field(Key()), c.reset);
    ASSERT_EQ(CountKind(UPDDOC_EDIT), 1);
    EXPECT_EQ(reports_.back().sender, &button);
    doc_->OnEditUndo();
    EXPECT_EQ(*c.field(Key()), 7.0f);
    *c.field(Key()) = c.reset;
  }
  EXPECT_TRUE(boxes_.empty());
}

// Typed values through the keyboard: each one its own undo step; the
// quaternion is stored as typed; an angle outside -359 ... 359 gives the
// previous value back and changes nothing.
TEST_F(KeyFrameEditorTest, TypedValuesAreOneUndoStepEach) {
  SelectKeyAt(10, ROTTYPE_BALL);
  CCTKeyFrameCtrlWnd_Rotate& rotate = Page().m_wndRotate;
  reports_.clear();
  TypeAndEnter(rotate.m_edValue[0], "0.5");
  TypeAndEnter(rotate.m_edValue[1], "0.75");
  EXPECT_EQ(Key().QROT[0], 0.5f);
  EXPECT_EQ(Key().QROT[1], 0.75f);
  EXPECT_EQ(Key().QROT[3], 1.0f);  // not normalised
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 2);
  doc_->OnEditUndo();
  EXPECT_EQ(Key().QROT[0], 0.5f);
  EXPECT_EQ(Key().QROT[1], 0.0f);

  SelectKeyAt(10);
  CCTFloatEdit& angle = AxisZ().m_edAngle;
  reports_.clear();
  TypeAndEnter(angle, "-30");
  EXPECT_EQ(Key().ROT, -30.0f);
  EXPECT_EQ(AxisZ().m_slAngle.GetPos(), -3000);
  TypeAndEnter(angle, "400");
  EXPECT_EQ(WindowText(angle), "-30.00000");
  EXPECT_EQ(Key().ROT, -30.0f);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  doc_->OnEditUndo();
  EXPECT_EQ(Key().ROT, 45.0f);
  EXPECT_TRUE(boxes_.empty());
}

// With the selected key gone every handler leaves the model and the one
// undo step alone; the reset reports the missing key.
TEST_F(KeyFrameEditorTest, WithoutAKeyNothingChangesAndNoSnapshotIsTaken) {
  SelectKeyAt(10, ROTTYPE_BALL);
  TypeAndEnter(Page().m_wndMov.m_edValue[0], "3");
  ASSERT_EQ(Key().POS[0], 3.0f);
  SelectKeyAt(5, ROTTYPE_BALL);
  ASSERT_EQ(doc_->m_iSelKeyFrameId, -1);
  reports_.clear();
  CDGKeyFrameCom& page = Page();
  page.m_wndMov.m_edValue[0].SetWindowText("9");
  page.m_wndMov.SendMessage(WM_CHANGERANGE, CCTKeyFrameCtrlWndRows::FieldId(0), 0);
  page.m_wndAxis[2].SendMessage(WM_CHANGERANGE, CCTKeyFrameCtrlWnd_Axis::kFieldId, 0);
  Scroll(page.m_wndAxis[2], TB_THUMBTRACK, 5000);
  Scroll(page.m_wndAxis[2], TB_ENDTRACK, 5000);
  EXPECT_EQ(CCTKeyFrameCtrlWnd_Axis::s_bIsDrag, 0);
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(boxes_.empty());
  page.m_wndScale.SendMessage(WM_COMMAND, MAKEWPARAM(kKeyCtrlResetFirstId, BN_CLICKED),
                              reinterpret_cast<LPARAM>(page.m_wndScale.m_btReset[0].GetSafeHwnd()));
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_NE(ErrorLog().find("pdtKeyFrame"), std::string::npos);
  EXPECT_TRUE(reports_.empty());
  // The typed value is still the step undo takes back.
  doc_->OnEditUndo();
  EXPECT_EQ(Key().POS[0], 0.0f);
  EXPECT_EQ(Key().ROT, 45.0f);
}

// The catalogue edits the selected key's own curve.
TEST_F(KeyFrameEditorTest, CatalogueChoiceGoesToTheSelectedKey) {
  SelectKeyAt(10);
  VeskSetModalHook([this](const VeskModalRequest& request) -> INT_PTR {
    if (request.kind == VESK_MODAL_MESSAGEBOX) boxes_.push_back(request.text ? request.text : "");
    if (request.kind != VESK_MODAL_DIALOG) return IDOK;
    auto* catalog = static_cast<CDGWeightCatalog*>(CWnd::FromHandlePermanent(request.hwnd));
    catalog->m_iSelWeightId = 3;
    catalog->m_iSelWeightType = 1;
    return IDOK;
  });
  reports_.clear();
  ClickCenter(Page().m_wndWeight.m_btCatalog);
  EXPECT_EQ(Key(10).GWID, 3);
  EXPECT_EQ(Key(10).WTYPE, 1);
  EXPECT_EQ(Key(0).WTYPE, 0);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  EXPECT_EQ(Page().m_wndWeight.m_View.m_iWeightType, 1);
  doc_->OnEditUndo();
  EXPECT_EQ(Key(10).WTYPE, 2);
  EXPECT_TRUE(boxes_.empty());
}
