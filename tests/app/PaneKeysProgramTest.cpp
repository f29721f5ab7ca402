// Keys of the program's accelerator table pressed on the keyboard: the
// ones that move between the views of a document window, and the clipboard
// keys in the text fields of the panes.
#include "DGJointCom.h"
#include "ProgramTestSupport.h"
#include "WNDComPanels.h"
#include "afxext.h"
#include "winhelp.h"

namespace {

void Press(UINT key, bool shift) {
  if (shift) VeskSendKeyInput(VK_SHIFT, TRUE, nullptr);
  VeskSendKeyInput(key, TRUE, nullptr);
  VeskSendKeyInput(key, FALSE, nullptr);
  if (shift) VeskSendKeyInput(VK_SHIFT, FALSE, nullptr);
  VeskPumpMessages();
}

TEST_F(ProgramTest, F6GoesToTheNextViewOfTheDocumentWindowAndShiftF6Back) {
  ASSERT_TRUE(Start({Sample()}));
  CMDIChildWnd* child = Main()->MDIGetActive();
  ASSERT_NE(child, nullptr);
  CSplitterWnd* splitter = CView::GetParentSplitter(child->GetActiveView(), TRUE);
  ASSERT_NE(splitter, nullptr);
  ASSERT_EQ(child->GetActiveView(), splitter->GetPane(0, 0));
  child->GetActiveView()->SetFocus();

  struct Step {
    bool shift;
    int row, col;
  };
  // Along the rows, round from the last view to the first and back again.
  const Step steps[] = {{false, 0, 1}, {false, 1, 0}, {false, 1, 1}, {false, 0, 0},
                        {true, 1, 1},  {true, 1, 0},  {true, 0, 1},  {true, 0, 0}};
  for (const Step& step : steps) {
    Press(VK_F6, step.shift);
    CWnd* expected = splitter->GetPane(step.row, step.col);
    EXPECT_EQ(child->GetActiveView(), expected) << (step.shift ? "Shift+F6" : "F6") << " to " << step.row << ","
                                                << step.col;
    EXPECT_EQ(::GetFocus(), expected->GetSafeHwnd());
  }
}

}  // namespace

namespace {

void Chord(UINT modifier, UINT key) {
  VeskSendKeyInput(modifier, TRUE, nullptr);
  VeskSendKeyInput(key, TRUE, nullptr);
  VeskSendKeyInput(key, FALSE, nullptr);
  VeskSendKeyInput(modifier, FALSE, nullptr);
  VeskPumpMessages();
}

std::string Text(CWnd& field) {
  char text[256] = "";
  field.GetWindowText(text, sizeof text);
  return text;
}

// The clipboard keys of the program's table, typed in a text field of a
// pane, are the field's: the pane's dialog hands them to it before the main
// window's accelerators could take them.
TEST_F(ProgramTest, ClipboardKeysCutCopyAndPasteInAPanesTextField) {
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  CComMode* hub = doc->GetComMode();
  hub->GetEditJointData()->SetEditCommand(0);
  hub->SetComMode(COMMODE_EDITJOINT);
  doc->SetSelJointId(3);
  hub->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  VeskPumpMessages();
  CWnd& name = Main()->m_pDockEditView->m_pJointSel->m_pSub->m_pJointCom->m_edName;
  const std::string joint = Text(name);
  ASSERT_FALSE(joint.empty());
  name.SetFocus();
  ASSERT_EQ(::GetFocus(), name.GetSafeHwnd());

  struct Case {
    const char* keys;
    UINT modifier, key;
    int selFrom, selTo;  // the selection before the keys
    std::string expected;
  };
  const Case cases[] = {
      {"Ctrl+C then Ctrl+V at the end", VK_CONTROL, 'C', 0, -1, joint},
      {"", VK_CONTROL, 'V', -1, -1, joint + joint},
      {"Ctrl+X of everything", VK_CONTROL, 'X', 0, -1, ""},
      {"Shift+Ins", VK_SHIFT, VK_INSERT, 0, -1, joint + joint},
      {"Ctrl+Ins then Shift+Del", VK_CONTROL, VK_INSERT, 0, -1, joint + joint},
      {"", VK_SHIFT, VK_DELETE, 0, -1, ""},
      {"Ctrl+V", VK_CONTROL, 'V', 0, -1, joint + joint},
  };
  for (const Case& c : cases) {
    name.SendMessage(EM_SETSEL, c.selFrom, c.selTo);
    Chord(c.modifier, c.key);
    EXPECT_EQ(Text(name), c.expected) << c.keys;
  }
  EXPECT_EQ(::GetFocus(), name.GetSafeHwnd());

  // F1 there still opens the pane's page of the guide.
  std::vector<std::string> opened;
  VeskSetHelpHook([&](const std::string& url) { opened.push_back(url); });
  VeskSendKeyInput(VK_F1, TRUE, nullptr);
  VeskSendKeyInput(VK_F1, FALSE, nullptr);
  VeskPumpMessages();
  VeskSetHelpHook(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("edit-pane.html"), std::string::npos) << opened[0];
}

}  // namespace
