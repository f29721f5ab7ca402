// Keys of the program's accelerator table that move between the panes of
// a document window, pressed on the keyboard.
#include "ProgramTestSupport.h"
#include "afxext.h"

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
