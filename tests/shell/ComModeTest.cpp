// The command-mode hub: the mode data's answers per edit command, the order
// and mode of the callbacks, the counting of edits and the repair of stale
// selections.
#include "ShellTestSupport.h"

using ComModeTest = ShellTest;

// Each row is run against the joint or the motion edit data and holds the answers expected for one
// command. Joint BIND turns point selection off and rectangle selection on and starts at mode 2,
// while motion data rejects BIND just as joint data rejects 4.
TEST_F(ComModeTest, EditCommandsAnswerPerTable) {
  struct Case {
    bool joint;
    BYTE command;
    int point, rect;
    BYTE selObMode;  // initial value for the command, 0 with the failed check
    bool fails;
  };
  const Case cases[] = {
      {true, EDCOMMAND_SEL, 1, 0, 1, false},  {true, EDCOMMAND_MOVE, 1, 0, 1, false},
      {true, EDCOMMAND_BIND, 0, 1, 2, false}, {true, EDCOMMAND_VEF, 0, 0, 1, false},
      {true, 4, 0, 0, 0, true},               {false, EDCOMMAND_SEL, 1, 0, 1, false},
      {false, EDCOMMAND_MOVE, 1, 0, 1, false}, {false, EDCOMMAND_BIND, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    // The cast to int makes the trace print a number; a BYTE would be streamed as a character.
    SCOPED_TRACE(::testing::Message() << (c.joint ? "joint " : "motion ") << int(c.command));
    // A fresh hub per row, so the mode 9 stored further down can't reach the next row.
    CComMode hub;
    // Both arms are cast to the base because the conditional operator finds no common type for two
    // different derived pointers.
    CComModeData_Base* data = c.joint ? static_cast<CComModeData_Base*>(hub.GetEditJointData())
                                      : static_cast<CComModeData_Base*>(hub.GetEditMotionData());
    if (c.joint)
      hub.GetEditJointData()->SetEditCommand(c.command);
    else
      hub.GetEditMotionData()->SetEditCommand(c.command);
    // Cleared after the command is set, so the count below covers only the calls that follow.
    boxes_.clear();
    EXPECT_EQ(data->IsEnableSelPoint(), c.point);
    EXPECT_EQ(data->IsEnableSelRect(), c.rect);
    EXPECT_EQ(data->GetSelObMode(), c.selObMode);
    data->SetSelObMode(9);
    EXPECT_EQ(data->GetSelObMode(), c.fails ? 0 : 9);
    // A rejected command reports once per call: the two enable queries, the first read, the write
    // and the second read make 5. The write is dropped too, so the second read gives 0 instead of
    // 9.
    EXPECT_EQ(boxes_.size(), c.fails ? 5u : 0u);
    if (c.fails) {
      // rfind with position 0 matches only at the start of the log, which leaves the text after
      // PARAM1 open.
      EXPECT_EQ(ReadFile(LogPath("Error.txt")).rfind("MESS:EDCOMMAND_:m_byEditCommand\r\nPARAM1:", 0), 0u);
    }
  }
  // Both modes start with MOVE; the base class has no commands at all.
  CComMode hub;
  EXPECT_EQ(hub.GetEditJointData()->GetEditCommand(), EDCOMMAND_MOVE);
  EXPECT_EQ(hub.GetEditMotionData()->GetEditCommand(), EDCOMMAND_MOVE);
  EXPECT_EQ(hub.GetEditJointData()->BD_IsEnableSelVertexAllMeshHide(), 1);
  CComModeData_Base base;
  boxes_.clear();
  EXPECT_EQ(base.IsEnableSelPoint(), 0);
  EXPECT_EQ(boxes_.size(), 1u);
}

namespace {

struct Listener {
  std::vector<std::string>* calls;
  std::string name;
};

// Writes "name:kind", with ":self" added when the sender is the listener's own data pointer, so
// one string shows order, kind and sender.
int RecordCall(void* data, BYTE kind, void* sender) {
  auto* listener = static_cast<Listener*>(data);
  listener->calls->push_back(listener->name + ":" + std::to_string(kind) + (sender == data ? ":self" : ""));
  return 1;
}

}  // namespace

TEST_F(ComModeTest, EveryWindowIsCalledOnceInRegistrationOrderInBothModes) {
  CVeskDoc doc;
  CComMode* hub = doc.GetComMode();
  std::vector<std::string> calls;
  Listener first{&calls, "first"}, second{&calls, "second"};
  hub->AddUpdateCallBackAllWays(&RecordCall, &first, 0);
  hub->AddUpdateCallBackAllWays(&RecordCall, &second, 0);
  // The sender is not skipped: second hears its own notification, in its turn.
  hub->UpdateDocDatas(&second, UPDDOC_DRAG);
  EXPECT_EQ(calls, (std::vector<std::string>{"first:2", "second:2:self"}));
  calls.clear();
  hub->SetComMode(COMMODE_EDITMOTION);
  EXPECT_EQ(calls, (std::vector<std::string>{"first:1", "second:1"}));
}

TEST_F(ComModeTest, CommittedKindsCountUpAndDownAfterUndo) {
  CVeskDoc doc;
  CComMode* hub = doc.GetComMode();
  struct Step {
    int undo;
    BYTE kind;
    int count;
  };
  // The steps share one document, so the counts run on: 0, 0, 1, 2, then 1 after the undone edit.
  // The undone SELECT leaves 1 but clears the flag, so the last EDIT counts up to 2.
  const Step steps[] = {
      {0, UPDDOC_SELECT, 0}, {0, UPDDOC_DRAG, 0}, {0, UPDDOC_EDIT, 1}, {0, 4, 2},
      {1, UPDDOC_EDIT, 1},   {1, UPDDOC_SELECT, 1},  // the undo flag is used up by any kind
      {0, UPDDOC_EDIT, 2},
  };
  for (const Step& s : steps) {
    hub->SetUpdateStateUndo(s.undo);
    hub->UpdateDocDatas(nullptr, s.kind);
    EXPECT_EQ(doc.GetUpdateCount(), s.count);
    EXPECT_EQ(hub->m_bIsUndo, 0);
    EXPECT_EQ(doc.IsModified(), s.count > 0);
  }
}

// A window that notifies again from inside the undo's notification (a
// selection moved off what the undo removed) counts its own notification;
// the undo still counts down once.
TEST_F(ComModeTest, ANotificationFromInsideTheUndosNotificationLeavesTheCountDownToTheUndo) {
  struct Nesting {
    CComMode* hub;
    BYTE nestedKind;
    int depth;
  };
  for (BYTE nestedKind : {UPDDOC_SELECT, UPDDOC_EDIT}) {
    SCOPED_TRACE(static_cast<int>(nestedKind));
    CVeskDoc doc;
    CComMode* hub = doc.GetComMode();
    Nesting nesting{hub, nestedKind, 0};
    hub->AddUpdateCallBackAllWays(
        [](void* data, BYTE kind, void*) -> int {
          auto* n = static_cast<Nesting*>(data);
          // The depth check stops the recursion: a nested EDIT calls this callback again, and
          // without it would notify without end.
          if (kind == UPDDOC_EDIT && n->depth == 0) {
            ++n->depth;
            n->hub->UpdateDocDatas(nullptr, n->nestedKind);
            --n->depth;
          }
          return 1;
        },
        &nesting, 0);
    hub->UpdateDocDatas(nullptr, UPDDOC_EDIT);
    // Read instead of assumed, because a nested EDIT has already added to the count here.
    const int before = doc.GetUpdateCount();
    ASSERT_GT(before, 0);
    hub->SetUpdateStateUndo(1);
    hub->UpdateDocDatas(nullptr, UPDDOC_EDIT);
    // With a nested SELECT the count ends one lower; with a nested EDIT the minus one and plus one
    // cancel, so it equals before.
    EXPECT_EQ(doc.GetUpdateCount(), before - 1 + (nestedKind == UPDDOC_EDIT ? 1 : 0));
    EXPECT_EQ(hub->m_bIsUndo, 0);
  }
}

TEST_F(ComModeTest, StaleSelectionsAreRepairedBeforeTheWindowsHear) {
  CVeskDoc doc;
  PlaceRichDocument(doc);
  CComMode* hub = doc.GetComMode();
  CMEJointContainer* joints = doc.GetJointContainer();
  hub->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  // The first notification finds every selection new.
  EXPECT_EQ(hub->m_bIsSelChangeJoint + hub->m_bIsSelChangeKeyFrame + hub->m_bIsSelChangeMotion +
                hub->m_bIsSelChangeFrameTime,
            4);

  doc.SetSelMotionId(0);
  doc.SetFrameTimeVal(10);
  doc.SetSelJointId(1);
  // A key frame must be selected now, or its fall to -1 later would be no change.
  ASSERT_GE(doc.m_iSelKeyFrameId, 0);
  hub->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  // The first call takes up the new selections; the second finds nothing moved, so the change
  // flags can be seen to drop.
  hub->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  EXPECT_EQ(hub->m_bIsSelChangeFrameTime, 0);

  // The selected motion goes: no motion, hence no key frame either.
  joints->DeleteMotion(0);
  std::vector<int> seen;
  struct Probe {
    CVeskDoc* doc;
    std::vector<int>* seen;
  } probe{&doc, &seen};
  // Registered after the deletion, so seen holds a single notification. It copies the selections
  // inside the callback, which shows they were repaired before the call and not merely by the end
  // of it.
  hub->AddUpdateCallBackAllWays(
      [](void* data, BYTE, void*) {
        auto* p = static_cast<Probe*>(data);
        p->seen->insert(p->seen->end(), {p->doc->m_iSelMotionFrame, p->doc->m_iSelKeyFrameId, p->doc->m_iSelJointId});
        return 1;
      },
      &probe, 0);
  hub->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  // Motion and key frame are -1, while joint 1 still exists and stays selected.
  EXPECT_EQ(seen, (std::vector<int>{-1, -1, 1}));
  EXPECT_EQ(hub->m_bIsSelChangeMotion, 1);
  EXPECT_EQ(hub->m_bIsSelChangeKeyFrame, 1);

  // The selected joint goes: the root is selected.
  CArrayBuffer<int> deleted;
  joints->DeleteJoint(deleted, 1, 1);
  hub->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  EXPECT_EQ(doc.m_iSelJointId, 0);
  EXPECT_EQ(hub->m_bIsSelChangeJoint, 1);
}

TEST_F(ComModeTest, AHubWithoutADocumentReportsAndStops) {
  CComMode hub;
  int calls = 0;
  hub.AddUpdateCallBackAllWays([](void* data, BYTE, void*) { return ++*static_cast<int*>(data); }, &calls, 0);
  hub.UpdateDocDatas(nullptr, UPDDOC_EDIT);
  // The listener is registered but not reached, since the hub stops at the missing document.
  EXPECT_EQ(calls, 0);
  // Compares the whole log, so a second report would fail as well.
  EXPECT_EQ(ReadFile(LogPath("Error.txt")), "MESS1:m_pDOCParent\r\nMESS2:\r\n");
}
