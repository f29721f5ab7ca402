// The mode panel: its two button groups behave as radio groups over the
// document's hub, the command buttons are relabelled per mode, the BIND
// option pane shows only where it applies and the panel only with a
// document.
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "PaneTestSupport.h"
#include "CheckBox.h"
#include "IntGeometry.h"
#include "WNDModePanel.h"

class ModePanelTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    panel_ = std::make_unique<CWNDModePanel>();
    ASSERT_TRUE(panel_->Create(frame_));
    Forward([this](BYTE kind, void* sender) { panel_->UpdateDocData(kind, sender); });
  }
  void TearDown() override {
    panel_->DestroyWindow();
    panel_.reset();
    PaneTest::TearDown();
  }
  CComMode& Hub() { return *doc_->GetComMode(); }
  // (mode buttons checked, command buttons checked) as bit masks.
  int ModeChecks() { return IsButtonChecked(&panel_->m_btMode[0]) | IsButtonChecked(&panel_->m_btMode[1]) << 1; }
  int CommandChecks() {
    int bits = 0;
    for (int i = 0; i < 4; ++i) bits |= IsButtonChecked(&panel_->m_btCommand[i]) << i;
    return bits;
  }

  std::unique_ptr<CWNDModePanel> panel_;
};

TEST_F(ModePanelTest, HiddenWithoutDocumentAndButtonsDoNothing) {
  EXPECT_FALSE(Visible(*panel_));
  panel_->OnBtMode_Motion();
  panel_->OnBtCom_2();
  EXPECT_EQ(Hub().GetComMode(), COMMODE_EDITJOINT);
  EXPECT_EQ(Hub().GetEditJointData()->GetEditCommand(), 1);
  EXPECT_EQ(panel_->SetActiveDoc(doc_.get()), 1);  // shown: visibility changed
  EXPECT_TRUE(Visible(*panel_));
  EXPECT_EQ(panel_->SetActiveDoc(nullptr), 1);
  EXPECT_FALSE(Visible(*panel_));
}

// Real clicks: an automatic check box toggles itself first; the refresh
// after the handler puts both groups back to what the hub holds.
TEST_F(ModePanelTest, ClicksKeepBothGroupsInStepWithTheHub) {
  panel_->SetActiveDoc(doc_.get());
  EXPECT_EQ(ModeChecks(), 0b01);
  EXPECT_EQ(CommandChecks(), 0b0010);  // joint MOVE at start

  ClickCenter(panel_->m_btCommand[2]);
  EXPECT_EQ(Hub().GetEditJointData()->GetEditCommand(), EDCOMMAND_BIND);
  EXPECT_EQ(CommandChecks(), 0b0100);

  ClickCenter(panel_->m_btCommand[2]);  // the current one again
  EXPECT_EQ(Hub().GetEditJointData()->GetEditCommand(), EDCOMMAND_BIND);
  EXPECT_EQ(CommandChecks(), 0b0100);

  ClickCenter(panel_->m_btMode[0]);  // the current mode again
  EXPECT_EQ(Hub().GetComMode(), COMMODE_EDITJOINT);
  EXPECT_EQ(ModeChecks(), 0b01);

  ClickCenter(panel_->m_btMode[1]);
  EXPECT_EQ(Hub().GetComMode(), COMMODE_EDITMOTION);
  EXPECT_EQ(ModeChecks(), 0b10);
  EXPECT_EQ(CommandChecks(), 0b0010);  // motion MOVE
  ClickCenter(panel_->m_btCommand[0]);
  EXPECT_EQ(Hub().GetEditMotionData()->GetEditCommand(), EDCOMMAND_SEL);
  EXPECT_EQ(CommandChecks(), 0b0001);
  EXPECT_EQ(Hub().GetEditJointData()->GetEditCommand(), EDCOMMAND_BIND);  // kept per mode
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ModePanelTest, CommandButtonsAreRelabelledPerMode) {
  panel_->SetActiveDoc(doc_.get());
  const char* joint[4] = {"ジョイント選択", "ジョイント設置", "頂点割付", "詳細設定"};
  const char* motion[4] = {"ジョイント選択", "ジョイント姿勢", "---", "---"};
  for (int round = 0; round < 2; ++round) {
    SetCommand(COMMODE_EDITMOTION, EDCOMMAND_MOVE);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(WindowText(panel_->m_btCommand[i]), motion[i]);
      EXPECT_EQ(panel_->m_btCommand[i].IsWindowEnabled() != 0, i < 2);
    }
    SetCommand(COMMODE_EDITJOINT, EDCOMMAND_MOVE);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(WindowText(panel_->m_btCommand[i]), joint[i]);
      EXPECT_TRUE(panel_->m_btCommand[i].IsWindowEnabled());
    }
  }
  // Buttons 3 and 4 never act in motion editing.
  SetCommand(COMMODE_EDITMOTION, EDCOMMAND_MOVE);
  panel_->OnBtCom_3();
  EXPECT_EQ(Hub().GetEditMotionData()->GetEditCommand(), EDCOMMAND_MOVE);
  EXPECT_EQ(boxes_.size(), 1u);  // the failed check
}

// Each command button reaches its own mode's handler of the same number;
// the motion mode's third and fourth report their own name and change nothing.
TEST_F(ModePanelTest, EachCommandButtonSetsItsOwnCommand) {
  panel_->SetActiveDoc(doc_.get());
  void (CWNDModePanel::*const buttons[4])() = {&CWNDModePanel::OnBtCom_0, &CWNDModePanel::OnBtCom_1,
                                                &CWNDModePanel::OnBtCom_2, &CWNDModePanel::OnBtCom_3};
  auto readLog = [this](const char* name) {
    std::ifstream in(dir_ + "/Log/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (int k = 0; k < 4; ++k) {
    SetCommand(COMMODE_EDITJOINT, k == 1 ? EDCOMMAND_SEL : EDCOMMAND_MOVE);
    std::invoke(buttons[k], panel_.get());
    EXPECT_EQ(Hub().GetEditJointData()->GetEditCommand(), k) << "joint button " << k;
    EXPECT_EQ(CommandChecks(), 1 << k) << "joint button " << k;
    trace_->OutputRunState("OUTPUT");
    EXPECT_NE(readLog("RunState.txt")
                  .find("RunCnt:1 CWNDModePanel::Mode_Joint_Bt_" + std::to_string(k) +
                        "\r\nRunCnt:1 CWNDModePanel::OnBtCom\r\n"),
              std::string::npos)
        << "joint button " << k;
  }
  for (int k = 0; k < 2; ++k) {
    SetCommand(COMMODE_EDITMOTION, k == 1 ? EDCOMMAND_SEL : EDCOMMAND_MOVE);
    std::invoke(buttons[k], panel_.get());
    EXPECT_EQ(Hub().GetEditMotionData()->GetEditCommand(), k) << "motion button " << k;
    trace_->OutputRunState("OUTPUT");
    EXPECT_NE(readLog("RunState.txt")
                  .find("RunCnt:1 CWNDModePanel::Mode_Motion_Bt_" + std::to_string(k) +
                        "\r\nRunCnt:1 CWNDModePanel::OnBtCom\r\n"),
              std::string::npos)
        << "motion button " << k;
  }
  EXPECT_TRUE(boxes_.empty());
  for (int k = 2; k < 4; ++k) {
    SetCommand(COMMODE_EDITMOTION, EDCOMMAND_MOVE);
    std::invoke(buttons[k], panel_.get());
    EXPECT_EQ(Hub().GetEditMotionData()->GetEditCommand(), EDCOMMAND_MOVE);
    const std::string name = "CWNDModePanel::Mode_Motion_Bt_" + std::to_string(k);
    const std::string error = readLog("Error.txt");
    EXPECT_EQ(error.rfind("MESS1:" + name, 0), 0u) << error;
    const std::string report = readLog("RunState.txt");
    EXPECT_EQ(report.rfind("STATE:Error\r\nRunCnt:1 " + name + "\r\nRunCnt:1 CWNDModePanel::OnBtCom\r\n", 0), 0u)
        << report;
  }
  EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(ModePanelTest, BindOptionPaneShowsOnlyInJointBindAndKeepsItsState) {
  panel_->SetActiveDoc(doc_.get());
  CWNDModePanel_Option_Joint_BindVertex& option = panel_->m_wndOptionBind;
  struct Case {
    BYTE mode, command;
    bool shown;
  } cases[] = {{0, 0, false}, {0, 1, false}, {0, 2, true}, {0, 3, false}, {1, 0, false}, {1, 1, false}};
  for (const Case& c : cases) {
    SetCommand(c.mode, c.command);
    EXPECT_EQ(Visible(option), c.shown) << int(c.mode) << "," << int(c.command);
  }
  SetCommand(COMMODE_EDITJOINT, EDCOMMAND_BIND);
  EXPECT_TRUE(IsButtonChecked(&option.m_chAllMeshHide));  // the hub starts with 1
  reports_.clear();
  ClickCenter(option.m_chAllMeshHide);
  EXPECT_EQ(Hub().GetEditJointData()->BD_IsEnableSelVertexAllMeshHide(), 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].kind, UPDDOC_SELECT);
  SetCommand(COMMODE_EDITMOTION, EDCOMMAND_MOVE);
  SetCommand(COMMODE_EDITJOINT, EDCOMMAND_BIND);
  EXPECT_FALSE(IsButtonChecked(&option.m_chAllMeshHide));
}

TEST_F(ModePanelTest, LayoutFollowsItsTables) {
  CRect client;
  panel_->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 248);
  EXPECT_EQ(client.Height(), 184);
  CRect rect;
  panel_->m_btCommand[3].GetWindowRect(&rect);
  panel_->ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(80, 84, 244, 100));
  // The option's check box: record (0, 18, 48, 12) of a 48 x 48 design in
  // the 240 x 56 pane, its whole width; 56/48 rounds down in single
  // precision, so 18 maps to 20, not 21.
  panel_->m_wndOptionBind.m_chAllMeshHide.GetWindowRect(&rect);
  panel_->m_wndOptionBind.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(0, 20, 240, 34));
  CIntRect mapped;
  MapRectBetweenFrames(mapped, CIntRect(0, 0, 168, 56), CIntRect(2, 18, 46, 30), CIntRect(0, 0, 48, 48));
  EXPECT_EQ(mapped.top, 20);
}
