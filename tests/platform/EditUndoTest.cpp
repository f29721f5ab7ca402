// A field's own undo as a program drives it: EM_UNDO with nothing to undo
// changes nothing and says so; typing is undone; emptying the history
// (what a value field does once it hands its value on) keeps the text and
// the selection, its direction too, so Shift and an arrow go on from where
// the user's selection ended.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "HostWindowClass.h"
#include "windlg.h"
#include "windows.h"

namespace {

class EditUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlainHostClass("VeskEditUndoHost");
    host_ = CreateWindowExA(0, "VeskEditUndoHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 120,
                            nullptr, nullptr, nullptr, nullptr);
    edit_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 22, host_,
                            reinterpret_cast<HMENU>(100), nullptr, nullptr);
    VeskPumpMessages();
    SetFocus(edit_);
  }
  void TearDown() override {
    DestroyWindow(host_);
    VeskPumpMessages();
  }

  static void Key(UINT vk, const char* text = nullptr) {
    VeskSendDeviceKeyInput(vk, TRUE, text);
    VeskSendDeviceKeyInput(vk, FALSE, nullptr);
  }
  static void Type(const char* text) {
    for (const char* c = text; *c; ++c) {
      char one[2] = {*c, 0};
      Key(static_cast<UINT>(*c - 'a' + 'A'), one);
    }
    VeskPumpMessages();
  }
  static void ShiftKey(UINT vk, int times) {
    VeskSendDeviceKeyInput(VK_SHIFT, TRUE, nullptr);
    for (int i = 0; i < times; ++i) Key(vk);
    VeskSendDeviceKeyInput(VK_SHIFT, FALSE, nullptr);
    VeskPumpMessages();
  }
  std::string Text() const {
    char text[64] = "";
    GetWindowTextA(edit_, text, sizeof text);
    return text;
  }
  std::pair<DWORD, DWORD> Selection() const {
    DWORD start = 0, end = 0;
    SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  LRESULT Send(UINT msg) const { return SendMessageA(edit_, msg, 0, 0); }

  HWND host_ = nullptr, edit_ = nullptr;
};

TEST_F(EditUndoTest, NothingToUndoChangesNothingAndTypingIsUndone) {
  SetWindowTextA(edit_, "12");
  EXPECT_FALSE(Send(EM_CANUNDO));
  EXPECT_FALSE(Send(EM_UNDO));
  EXPECT_EQ(Text(), "12");
  Key(VK_END);
  Type("ab");
  EXPECT_EQ(Text(), "12ab");
  EXPECT_TRUE(Send(EM_CANUNDO));
  EXPECT_TRUE(Send(EM_UNDO));
  EXPECT_EQ(Text(), "12");
}

// A selection made leftwards (its caret at its start) stays leftwards once
// the history is emptied: one more Shift+Left takes one more character in;
// one made rightwards stays rightwards: Shift+Right takes the next in.
TEST_F(EditUndoTest, EmptyingTheHistoryKeepsTheTextAndTheSelectionWithItsDirection) {
  Type("abcde");
  ShiftKey(VK_LEFT, 2);
  ASSERT_EQ(Selection(), std::make_pair(DWORD{3}, DWORD{5}));
  ASSERT_TRUE(Send(EM_CANUNDO));
  Send(EM_EMPTYUNDOBUFFER);
  EXPECT_FALSE(Send(EM_CANUNDO));
  EXPECT_FALSE(Send(EM_UNDO));
  EXPECT_EQ(Text(), "abcde");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{3}, DWORD{5}));
  ShiftKey(VK_LEFT, 1);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{5}));

  Key(VK_HOME);
  Type("x");
  ShiftKey(VK_RIGHT, 2);
  ASSERT_EQ(Selection(), std::make_pair(DWORD{1}, DWORD{3}));
  Send(EM_EMPTYUNDOBUFFER);
  EXPECT_FALSE(Send(EM_CANUNDO));
  EXPECT_EQ(Text(), "xabcde");
  ShiftKey(VK_RIGHT, 1);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{1}, DWORD{4}));

  // Without a selection the caret stays where it was.
  Key(VK_END);
  Key(VK_LEFT);
  Type("y");
  Send(EM_EMPTYUNDOBUFFER);
  EXPECT_EQ(Text(), "xabcdye");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{6}, DWORD{6}));
}

}  // namespace
