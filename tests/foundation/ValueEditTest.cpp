// The value edits: the commit table, one notification per real change,
// values set by the program, limits that keep two-byte characters whole,
// and the in-place label editor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ValueEdit.h"

namespace {

constexpr UINT kFieldParam = 7;

// The owner of the fields: records what they tell it.
class OwnerWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHANGERANGE) notices.push_back({wParam, lParam});
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) ++textChanges;
    if (message == WM_KEYUP) keyUps.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  struct Notice {
    WPARAM w;
    LPARAM l;
  };
  std::vector<Notice> notices;
  std::vector<Notice> keyUps;
  int textChanges = 0;
};

class ValueEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, NULL, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), NULL, 0));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 40, 110, 60), &owner, 2));
  }
  void TearDown() override {
    owner.DestroyWindow();
    VeskPumpMessages();
  }

  template <class Edit>
  void Place(Edit& edit) {
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(10, 10, 110, 30), &owner, 1));
    edit.SetNotify(&owner, WM_CHANGERANGE, kFieldParam);
  }
  // What the user's typing leaves: the text and the control's modified flag.
  static void Type(CEdit& edit, const char* text) {
    edit.SetWindowText(text);
    edit.SetModify(TRUE);
  }
  static void PressEnter(CEdit& edit) { edit.SendMessage(WM_KEYUP, 13, 0xC0000001); }
  static std::string Text(const CWnd& wnd) {
    char buffer[256] = "";
    wnd.GetWindowText(buffer, sizeof buffer);
    return buffer;
  }

  OwnerWnd owner;
  CEdit other;
};

struct CommitCase {
  const char* typed;
  int clamp;
  const char* shown;
  size_t notices;
};

TEST_F(ValueEditTest, IntegerCommitTable) {
  // Range 5 to 100, last value 40.
  const CommitCase cases[] = {
      {"150", 1, "100", 1}, {"150", 0, "40", 0}, {"-3", 1, "5", 1},    {"12.7", 1, "12", 1}, {"60", 0, "60", 1},
      {"abc", 0, "40", 0},  {"abc", 1, "5", 1},  {"", 0, "40", 0},     {"1-2", 1, "5", 1},
      {"nan", 1, "5", 1},   {"inf", 0, "40", 0}, {"1e400", 1, "5", 1},
      {"99999999999999999999999999999999999999999999999999", 1, "100", 1},
  };
  for (const CommitCase& c : cases) {
    SCOPED_TRACE(c.typed);
    CCTIntEdit edit;
    Place(edit);
    edit.SetRange(5, 100);
    edit.m_bClamp = c.clamp;
    edit.SetValue(40, 1);
    owner.notices.clear();
    Type(edit, c.typed);
    PressEnter(edit);
    EXPECT_EQ(Text(edit), c.shown);
    ASSERT_EQ(owner.notices.size(), c.notices);
    if (c.notices) {
      EXPECT_EQ(owner.notices[0].w, kFieldParam);
      EXPECT_EQ(owner.notices[0].l, 0);
    }
    edit.DestroyWindow();
  }
}

TEST_F(ValueEditTest, FloatCommitTable) {
  // Range -1 to 1, last value 0.5.
  const CommitCase cases[] = {
      {"abc", 1, "-1.00000", 1}, {"abc", 0, "0.50000", 0}, {"2", 1, "1.00000", 1},
      {"-7", 1, "-1.00000", 1},  {"0.25", 0, "0.25", 1},   {"", 1, "-1.00000", 1},
  };
  for (const CommitCase& c : cases) {
    SCOPED_TRACE(c.typed);
    CCTFloatEdit edit;
    Place(edit);
    edit.SetRange(-1.0f, 1.0f);
    edit.m_bClamp = c.clamp;
    edit.SetValue(0.5f, 1);
    owner.notices.clear();
    Type(edit, c.typed);
    PressEnter(edit);
    EXPECT_EQ(Text(edit), c.shown);
    EXPECT_EQ(owner.notices.size(), c.notices);
    edit.DestroyWindow();
  }
}

TEST_F(ValueEditTest, FloatFieldsTakeOnlyFiniteNumbersWhateverTheirRange) {
  const std::string fifty(50, '9');
  struct Case {
    float fMin, fMax;
    int clamp;
    std::string typed;
    const char* shown;
  };
  const float kInf = HUGE_VALF;
  const Case cases[] = {
      {-1.0f, 1.0f, 1, "nan", "-1.00000"},      {-1.0f, 1.0f, 1, "inf", "-1.00000"},
      {-1.0f, 1.0f, 1, "-inf", "-1.00000"},     {-1.0f, 1.0f, 1, "1e400", "-1.00000"},
      {-1.0f, 1.0f, 1, fifty, "1.00000"},       {-1.0f, 1.0f, 1, "-" + fifty, "-1.00000"},
      // A field without bounds still refuses what reads as an infinity.
      {-kInf, kInf, 0, fifty, "0.50000"},       {-kInf, kInf, 0, "-" + fifty, "0.50000"},
      {-kInf, kInf, 0, "nan", "0.50000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + (c.fMax == kInf ? " unbounded" : ""));
    CCTFloatEdit edit;
    Place(edit);
    edit.SetRange(c.fMin, c.fMax);
    edit.m_bClamp = c.clamp;
    edit.SetValue(0.5f, 1);
    owner.notices.clear();
    Type(edit, c.typed.c_str());
    PressEnter(edit);
    EXPECT_EQ(Text(edit), c.shown);
    EXPECT_TRUE(std::isfinite(edit.GetValue()));
    EXPECT_EQ(owner.notices.size(), c.clamp ? 1u : 0u);
    edit.DestroyWindow();
  }
}

TEST_F(ValueEditTest, RealKeysCommitOnEnterAndReportOnceThenLeavingSendsNothing) {
  CCTIntEdit edit;
  Place(edit);
  edit.SetRange(0, 100);
  edit.m_bClamp = 1;
  edit.SetFocus();
  ASSERT_TRUE(edit.HasFocus());
  for (const char* key : {"1", "5", "0"}) {
    VeskSendKeyInput(key[0], TRUE, key);
    VeskSendKeyInput(key[0], FALSE, nullptr);
  }
  EXPECT_TRUE(edit.GetModify());
  VeskSendKeyInput(VK_RETURN, TRUE, "\r");
  VeskSendKeyInput(VK_RETURN, FALSE, nullptr);
  EXPECT_EQ(Text(edit), "100");
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_EQ(owner.notices[0].w, kFieldParam);

  // A second Enter and leaving the field: the value has not changed again.
  VeskSendKeyInput(VK_RETURN, TRUE, "\r");
  VeskSendKeyInput(VK_RETURN, FALSE, nullptr);
  other.SetFocus();
  VeskPumpMessages();
  EXPECT_FALSE(edit.HasFocus());
  EXPECT_EQ(owner.notices.size(), 1u);
}

TEST_F(ValueEditTest, LeavingAfterAChangeReportsThroughTheNotifyPath) {
  CCTFloatEdit edit;
  Place(edit);
  edit.SetRange(-1.0f, 1.0f);
  edit.SetFocus();
  Type(edit, "0.75");
  other.SetFocus();
  VeskPumpMessages();
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_FLOAT_EQ(edit.GetValue(), 0.75f);
}

TEST_F(ValueEditTest, ValuesSetByTheProgramAreNeverReportedAsUserChanges) {
  CCTIntEdit number;
  Place(number);
  number.SetRange(0, 100);
  CCTFloatEdit real;
  Place(real);
  real.SetRange(-1.0f, 1.0f);
  CCTTextEdit text;
  Place(text);

  number.SetValue(30, 0);
  real.SetValue(0.5f, 0);
  text.SetText("name");
  for (CCTValueEdit* edit : {static_cast<CCTValueEdit*>(&number), static_cast<CCTValueEdit*>(&real),
                             static_cast<CCTValueEdit*>(&text)}) {
    edit->SetFocus();
    PressEnter(*edit);
    other.SetFocus();
  }
  VeskPumpMessages();
  EXPECT_TRUE(owner.notices.empty());
  EXPECT_EQ(number.GetValue(), 30);
  EXPECT_EQ(Text(real), "0.50000");

  // The same value again rewrites nothing; force does.
  owner.textChanges = 0;
  real.SetValue(0.5f, 0);
  number.SetValue(30, 0);
  EXPECT_EQ(owner.textChanges, 0);
  number.SetValue(30, 1);
  EXPECT_EQ(owner.textChanges, 1);
}

// The model may hold more than a user may type (two gizmo drags turn a key
// to 400 degrees, a joint file carries a user id of 70000): the program's
// values are shown as they are, and only what is typed is checked.
TEST_F(ValueEditTest, ValuesSetByTheProgramOutsideTheRangeAreShownAsTheyAre) {
  CCTIntEdit number;
  Place(number);
  number.SetRange(0, 65535);
  CCTFloatEdit real;
  Place(real);
  real.SetRange(-359.0f, 359.0f);
  number.SetValue(7, 0);
  real.SetValue(12.0f, 0);

  number.SetValue(70000, 0);
  real.SetValue(400.0f, 0);
  EXPECT_EQ(Text(number), "70000");
  EXPECT_EQ(Text(real), "400.00000");
  EXPECT_EQ(number.GetValue(), 70000);
  EXPECT_TRUE(owner.notices.empty());

  // Typed values still are checked: a rejected one brings back what the
  // program showed, and nothing is reported.
  Type(number, "80000");
  PressEnter(number);
  Type(real, "500");
  PressEnter(real);
  EXPECT_EQ(Text(number), "70000");
  EXPECT_EQ(Text(real), "400.00000");
  EXPECT_TRUE(owner.notices.empty());
}

TEST_F(ValueEditTest, TextLimitCutsAtWholeCharacters) {
  CCTTextEdit edit;
  Place(edit);
  edit.SetMaxLength(4);
  edit.SetText("abcdef");
  EXPECT_EQ(Text(edit), "abcd");

  // "aあい" is 1 + 2 + 2 bytes: a limit of 4 must not keep half of "い".
  edit.SetText("aあい");
  EXPECT_EQ(Text(edit), "aあ");
  // A typed text over the limit is cut on Enter and reported once.
  owner.notices.clear();
  Type(edit, "xyzあい");
  PressEnter(edit);
  EXPECT_EQ(Text(edit), "xyz");
  EXPECT_EQ(owner.notices.size(), 1u);
  // A lower limit cuts what is shown at once.
  edit.SetMaxLength(2);
  EXPECT_EQ(Text(edit), "xy");
  CTextString read;
  edit.GetText(read);
  EXPECT_STREQ(read.GetPtr(), "xy");
}

TEST_F(ValueEditTest, InPlaceEditWantsAllKeysAndHandsEnterAndEscapeToItsParent) {
  CInPlaceEdit edit;
  Place(edit);
  EXPECT_TRUE(edit.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS);
  edit.SendMessage(WM_KEYUP, 27, 0xC0010003);
  edit.SendMessage(WM_KEYUP, 'A', 0xC0010001);
  Type(edit, "new");
  edit.SendMessage(WM_KEYUP, 13, 0xC0010001);
  ASSERT_EQ(owner.keyUps.size(), 2u);
  EXPECT_EQ(owner.keyUps[0].w, 27u);
  EXPECT_EQ(owner.keyUps[0].l, static_cast<LPARAM>(0xC001) << 16 | 3);
  EXPECT_EQ(owner.keyUps[1].w, 13u);
  // Its own commit ran before the parent heard the key.
  EXPECT_EQ(owner.notices.size(), 1u);
}

}  // namespace
