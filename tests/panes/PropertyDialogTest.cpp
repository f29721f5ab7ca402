// The joint and motion property dialogs: what they enable for the root and
// without a document, typed values out of range, the update kinds of their
// edits, the Repeat flag, and names held to their field.
#include "PaneTestSupport.h"
#include "DGJointCom.h"
#include "DGJointMove.h"
#include "DGMotion.h"
#include "PaneDoc.h"

class PropertyDialogTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    ASSERT_TRUE(com_.Create(frame_));
    ASSERT_TRUE(move_.Create(frame_));
    ASSERT_TRUE(motion_.Create(frame_));
    ASSERT_TRUE(jointMotion_.Create(frame_));
    move_.SetWindowPos(nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    motion_.SetWindowPos(nullptr, 0, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    jointMotion_.SetWindowPos(nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    for (CWnd* dialog : {(CWnd*)&com_, (CWnd*)&move_, (CWnd*)&motion_, (CWnd*)&jointMotion_})
      dialog->ShowWindow(SW_SHOW);
    Forward([this](BYTE kind, void* sender) {
      com_.UpdateDocData(kind, sender);
      move_.UpdateDocData(kind, sender);
      motion_.UpdateDocData(kind, sender);
      jointMotion_.UpdateDocData(kind, sender);
    });
  }
  void TearDown() override {
    Forward(nullptr);
    for (CWnd* dialog : {(CWnd*)&com_, (CWnd*)&move_, (CWnd*)&motion_, (CWnd*)&jointMotion_}) dialog->DestroyWindow();
    PaneTest::TearDown();
  }
  void Bind() {
    com_.SetActiveDoc(doc_.get());
    move_.SetActiveDoc(doc_.get());
    motion_.SetActiveDoc(doc_.get());
    jointMotion_.SetActiveDoc(doc_.get());
  }
  void SelectJoint(int id) {
    doc_->SetSelJointId(id);
    Notify(UPDDOC_SELECT);
  }
  void SelectMotion(int id) {
    doc_->SetSelMotionId(id);
    Notify(UPDDOC_SELECT);
  }

  CDGJointCom com_;
  CDGJointMove move_;
  CDGMotion motion_;
  CDGJointMotion jointMotion_;
};

TEST_F(PropertyDialogTest, WithoutDocumentEverythingIsOff) {
  Bind();
  com_.SetActiveDoc(nullptr);
  motion_.SetActiveDoc(nullptr);
  EXPECT_EQ(WindowText(com_.m_edName), "");
  EXPECT_EQ(WindowText(com_.m_stId), "-1");
  EXPECT_FALSE(com_.IsWindowEnabled());
  EXPECT_FALSE(com_.m_edName.IsWindowEnabled());
  EXPECT_EQ(WindowText(motion_.m_edName), "---");
  EXPECT_FALSE(motion_.m_edName.IsWindowEnabled());
  EXPECT_FALSE(motion_.m_chExport.IsWindowEnabled());
}

TEST_F(PropertyDialogTest, RootIsShownButNotEditable) {
  Bind();
  SelectMotion(0);
  SelectJoint(0);
  EXPECT_TRUE(com_.IsWindowEnabled());
  EXPECT_EQ(WindowText(com_.m_edName), "Root");
  EXPECT_EQ(WindowText(com_.m_stId), "0");
  for (CWnd* control : {(CWnd*)&com_.m_edName, (CWnd*)&com_.m_edUserId, (CWnd*)&com_.m_cbRotType,
                        (CWnd*)&com_.m_cbJointType})
    EXPECT_FALSE(control->IsWindowEnabled());
  EXPECT_FALSE(move_.IsWindowEnabled());
  const char* shown[7] = {"0.00000", "0.00000", "0.00000", "0.00000", "0.00000", "0.00000", "1.00000"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WindowText(move_.m_edPos[i]), shown[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(WindowText(move_.m_edRot[i]), shown[3 + i]);
  EXPECT_FALSE(jointMotion_.m_chRepeat.IsWindowEnabled());

  SelectJoint(1);
  EXPECT_TRUE(com_.m_edName.IsWindowEnabled());
  EXPECT_TRUE(move_.IsWindowEnabled());
  EXPECT_EQ(WindowText(com_.m_edUserId), "7");
  EXPECT_EQ(com_.m_cbJointType.GetCurSel(), JTYPE_SKIN);
  EXPECT_EQ(com_.m_cbRotType.GetCurSel(), ROTTYPE_AXISZ);
  EXPECT_EQ(WindowText(move_.m_edPos[1]), "10.00000");
  EXPECT_TRUE(jointMotion_.m_chRepeat.IsWindowEnabled());
  EXPECT_TRUE(jointMotion_.m_chRepeat.IsCheck());
  EXPECT_TRUE(boxes_.empty());
}

// Typed into the field and committed with Enter, as the user does.
TEST_F(PropertyDialogTest, OutOfRangeInputRestoresTheLastValue) {
  Bind();
  SelectJoint(1);
  reports_.clear();
  TypeAndEnter(move_.m_edPos[0], "70000");
  EXPECT_EQ(WindowText(move_.m_edPos[0]), "0.00000");
  EXPECT_EQ(Joints().GetJoint(1)->OPOS.x, 0.0f);
  TypeAndEnter(com_.m_edUserId, "70000");
  EXPECT_EQ(WindowText(com_.m_edUserId), "7");
  TypeAndEnter(move_.m_edRot[1], "abc");
  EXPECT_EQ(WindowText(move_.m_edRot[1]), "0.50000");
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(doc_->GetUpdateCount(), 0);

  TypeAndEnter(move_.m_edPos[0], "2.5");
  EXPECT_EQ(Joints().GetJoint(1)->OPOS.x, 2.5f);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].kind, UPDDOC_EDIT);
  EXPECT_EQ(reports_[0].sender, &move_.m_edPos[0]);
}

// Every committed edit is counted by the document; a typed rotation too,
// since it was taken after its undo snapshot like the others.
TEST_F(PropertyDialogTest, CommittedEditsReportKindThree) {
  Bind();
  SelectMotion(0);
  SelectJoint(1);
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<bool()> changed;
  } cases[] = {
      {"position", [&] { TypeAndEnter(move_.m_edPos[2], "4"); }, [&] { return Joints().GetJoint(1)->OPOS.z == 4.0f; }},
      {"rotation", [&] { TypeAndEnter(move_.m_edRot[0], "0.25"); },
       [&] { return Joints().GetJoint(1)->ODIR.x == 0.25f; }},
      {"position reset", [&] { ClickCenter(move_.m_btPosReset); },
       [&] { return Joints().GetJoint(1)->OPOS.y == 0.0f; }},
      {"rotation reset", [&] { ClickCenter(move_.m_btRotReset); },
       [&] { return Joints().GetJoint(1)->ODIR.w == 1.0f; }},
      {"user id", [&] { TypeAndEnter(com_.m_edUserId, "12"); }, [&] { return Joints().GetJoint(1)->UID == 12; }},
      {"joint name", [&] { TypeAndEnter(com_.m_edName, "arm"); }, [&] { return Joints().GetJoint(1)->JNM == "arm"; }},
      {"motion name", [&] { TypeAndEnter(motion_.m_edName, "jump"); },
       [&] { return std::string(Joints().GetMotionData(0)->NAME) == "jump"; }},
      {"export", [&] { ClickCenter(motion_.m_chExport); }, [&] { return Joints().GetMotionData(0)->EXPORT == 0; }},
      {"repeat", [&] { ClickCenter(jointMotion_.m_chRepeat); },
       [&] { return Joints().GetKeyFrameList(1, 0)->m_iRepeat == 0; }},
  };
  int count = 0;
  for (const Case& c : cases) {
    reports_.clear();
    c.act();
    EXPECT_TRUE(c.changed()) << c.what;
    EXPECT_EQ(CountKind(UPDDOC_EDIT), 1) << c.what;
    EXPECT_EQ(CountKind(UPDDOC_DRAG), 0) << c.what;
    EXPECT_EQ(doc_->GetUpdateCount(), ++count) << c.what;
  }
  // The last edit is undone as one step.
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetKeyFrameList(1, 0)->m_iRepeat, 1);
  EXPECT_TRUE(boxes_.empty());
}

// A typed or reset base pose moves the joint: the weights of the vertices
// bound to it and the pose are worked out again at once, so what the views
// show, what is saved and what is exported agree. The quad's vertex 1 is
// bound to the skin joint 1 (range 2.5): it blends with the root by its
// distance d from the joint's origin, (1 - d/2.5, d/2.5), or (0, 1) beyond.
TEST_F(PropertyDialogTest, BasePoseEditsWeighAndPoseAgain) {
  Bind();
  SelectJoint(1);
  CMEJointAbsoluteArray pose;
  Joints().GetJointAbsoluteArray(pose);  // the pose as the views last drew it
  const ME_VERTEX& v = *Meshes().GetMesh(0)->m_aVertices.FindVertex(1);
  const auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    const CMEJoint* joint = Joints().GetJoint(1);
    const float d = CVector3::Distance(CVector3{v.POS[0], v.POS[1], v.POS[2]}, joint->OPOS);
    const float second = d <= 2.5f ? d / 2.5f : 1.0f;
    EXPECT_EQ(v.JIT[1], 0);
    EXPECT_NEAR(v.WEI[1], second, 1e-6f);
    EXPECT_NEAR(v.WEI[0], 1.0f - second, 1e-6f);
    // The pose at no motion: the joint's origin is its base position (its
    // parent, the root, sits at the origin).
    CMEJointAbsoluteArray now;
    Joints().GetJointAbsoluteArray(now);
    const ME_JOINTABSOLUTE* record = now.GetJointAbsolute(1);
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->ABPOS.x, joint->OPOS.x, 1e-5f);
    EXPECT_NEAR(record->ABPOS.y, joint->OPOS.y, 1e-5f);
    EXPECT_NEAR(record->ABPOS.z, joint->OPOS.z, 1e-5f);
  };
  TypeAndEnter(move_.m_edPos[1], "0.5");  // d = sqrt(1 + 0.25 + 3.0625)
  check("typed y");
  TypeAndEnter(move_.m_edPos[2], "0.25");  // d = sqrt(1 + 0.25)
  check("typed z");
  TypeAndEnter(move_.m_edRot[3], "0.5");
  check("typed w");
  ClickCenter(move_.m_btRotReset);
  check("rotation reset");
  ClickCenter(move_.m_btPosReset);  // d = sqrt(1 + 0.0625)
  check("position reset");
}

// The model may hold what nobody may type (a joint file's user id of
// 70000): the field shows it as it is.
TEST_F(PropertyDialogTest, ValuesBeyondTheFieldsRangeAreShownAsTheyAre) {
  Bind();
  SelectJoint(1);
  ASSERT_EQ(WindowText(com_.m_edUserId), "7");
  Joints().GetJoint(1)->UID = 70000;
  Notify(UPDDOC_EDIT);
  EXPECT_EQ(WindowText(com_.m_edUserId), "70000");
  EXPECT_EQ(Joints().GetJoint(1)->UID, 70000);
}

TEST_F(PropertyDialogTest, RepeatChangesOnlyItsOwnKeyList) {
  Bind();
  SelectMotion(2);
  SelectJoint(2);
  ASSERT_TRUE(jointMotion_.m_chRepeat.IsWindowEnabled());
  EXPECT_FALSE(jointMotion_.m_chRepeat.IsCheck());
  ClickCenter(jointMotion_.m_chRepeat);
  for (int joint : {0, 1, 2, 3})
    for (int motion : {0, 2}) {
      const bool target = joint == 2 && motion == 2;
      const int was = joint == 1 && motion == 0;  // the fixture's one repeating list
      EXPECT_EQ(Joints().GetKeyFrameList(joint, motion)->m_iRepeat, target ? 1 : was) << joint << "," << motion;
    }
}

TEST_F(PropertyDialogTest, TypeComboChangesTheJointType) {
  Bind();
  SelectJoint(2);
  EXPECT_EQ(com_.m_cbJointType.GetCurSel(), JTYPE_BONE);
  reports_.clear();
  com_.m_cbJointType.SetCurSel(JTYPE_SKIN);
  com_.SendMessage(WM_COMMAND, MAKEWPARAM(1081, CBN_SELCHANGE), reinterpret_cast<LPARAM>(com_.m_cbJointType.GetSafeHwnd()));
  EXPECT_EQ(Joints().GetJoint(2)->JTP, JTYPE_SKIN);
  EXPECT_EQ(CountKind(UPDDOC_EDIT), 1);
  doc_->OnEditUndo();
  EXPECT_EQ(Joints().GetJoint(2)->JTP, JTYPE_BONE);
  EXPECT_EQ(com_.m_cbJointType.GetCurSel(), JTYPE_BONE);
}

// Names are held to 127 bytes and never cut inside a two-byte character:
// the motion record holds 128 bytes with its NUL.
TEST_F(PropertyDialogTest, NamesFitTheirFieldWholeCharacters) {
  Bind();
  SelectMotion(0);
  std::string name(126, 'a');
  name += "あ";  // two bytes in code page 932, the second would be the 128th
  motion_.m_edName.SetWindowText(name.c_str());
  motion_.m_edName.SetModify(TRUE);
  motion_.SendMessage(WM_CHANGERANGE, 0, 0);
  EXPECT_EQ(std::string(Joints().GetMotionData(0)->NAME), std::string(126, 'a'));
  EXPECT_EQ(PaneNameLength(name.c_str()), 126);
  char field[8];
  PaneCopyName(field, sizeof field, "abcdefあ");
  EXPECT_STREQ(field, "abcdef");
}
