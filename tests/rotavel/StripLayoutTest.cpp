// The strip's layout along its host, the preset buttons and how often each
// call tells the host of a change.
#include <algorithm>

#include "RotavelFixture.h"
#include "windlg.h"

namespace rotavel_test {
namespace {

// Left edges of the controls in the strip, from the right end leftwards.
struct SlotCase {
  int iId;
  // Slot 0 is at the right end. Slots 4 and 5 hold no control listed here, which leaves a gap
  // between the distance pane and the perspective button.
  int iSlot;
};
const SlotCase kSlots[] = {{kResetButton, 0},       {kPanPane, 1}, {kRotationPane, 2}, {kDistancePane, 3},
                           {kPerspectiveButton, 6}, {kTopButton, 7}, {kFrontButton, 8}, {kLeftButton, 9}};

// Sends margin, pane size and button bits in one record. The button bits need their flag set by
// hand, also when the bits are 0, or hiding all buttons would not be applied.
void SetLayout(const RotavelEntries& lib, HVIEWCONTROLLER h, int iMargin, int iPane, DWORD dwButtons) {
  MATRIX_CONTROLLER_STATE s;
  s.SetLeftMargin(iMargin);
  s.SetPaneSize(iPane);
  s.dwButtonBits = dwButtons;
  s.dwWndFlags |= MCS_WND_BUTTONS;
  lib.SetState(h, &s);
}

// Every control S x S at y 0, slot i at strip width - (i + 1) S.
void ExpectSlots(HWND strip, int iStripWidth, int iPane) {
  for (const SlotCase& c : kSlots) {
    SCOPED_TRACE(c.iId);
    RECT r;
    GetWindowRect(GetDlgItem(strip, c.iId), &r);
    // Screen coordinates are turned into the strip's own, where a control past the left end has a
    // negative x.
    MapWindowPoints(NULL, strip, reinterpret_cast<POINT*>(&r), 2);
    // For a strip of 368 and panes of 32, slot 0 starts at 336 and slot 9 at 48.
    EXPECT_EQ(r.left, iStripWidth - (c.iSlot + 1) * iPane);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, iPane);
    EXPECT_EQ(r.bottom - r.top, iPane);
  }
}

TEST_F(RotavelTest, StripRunsFromTheMarginToTheHostsRightEdge) {
  HVIEWCONTROLLER h = MakeController();
  SetLayout(lib, h, 32, 32, 0x0F);
  HWND strip = lib.GetConWnd(h);
  const RECT r = RectInParent(strip);
  EXPECT_EQ(r.left, 32);
  EXPECT_EQ(r.top, 0);
  // The host is 400 wide, less the margin of 32.
  EXPECT_EQ(r.right - r.left, 368);
  EXPECT_EQ(r.bottom - r.top, 32);
  ExpectSlots(strip, 368, 32);
}

TEST_F(RotavelTest, NarrowHostsCutControlsOffOnTheLeft) {
  const struct {
    int iHostWidth;
    // The strip is the host's width less the margin, but never below 0: 200 - 32 = 168, 60 - 32 =
    // 28, and 20 - 32 gives 0. Controls keep their distance from the right end, so at 168 slot 6
    // starts at -56, wholly out of view.
    int iStripWidth;
  } cases[] = {{200, 168}, {60, 28}, {20, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iHostWidth);
    HVIEWCONTROLLER h = MakeController(MakeHost(c.iHostWidth, 100));
    SetLayout(lib, h, 32, 32, 0x0F);
    HWND strip = lib.GetConWnd(h);
    const RECT r = RectInParent(strip);
    EXPECT_EQ(r.left, 32);
    EXPECT_EQ(r.right - r.left, c.iStripWidth);
    ExpectSlots(strip, c.iStripWidth, 32);
  }
}

TEST_F(RotavelTest, HiddenButtonsKeepTheirSlots) {
  HVIEWCONTROLLER h = MakeController();
  SetLayout(lib, h, 32, 32, 0x05);  // top and front
  HWND strip = lib.GetConWnd(h);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(strip, kTopButton)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(strip, kFrontButton)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(strip, kLeftButton)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(strip, kPerspectiveButton)));
  // With no bits set the four preset buttons go, while the reset button and the three panes stay,
  // since no bit governs them. The slots are checked again afterwards because hidden windows keep
  // their rectangles.
  SetLayout(lib, h, 32, 32, 0);
  for (int id : {kTopButton, kFrontButton, kLeftButton, kPerspectiveButton})
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(strip, id))) << id;
  for (int id : {kResetButton, kDistancePane, kRotationPane, kPanPane})
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(strip, id))) << id;
  ExpectSlots(strip, 368, 32);
}

// The pictures are stretched once, to the buttons' template size; a new pane
// size resizes the buttons only.
TEST_F(RotavelTest, ButtonPicturesKeepTheSizeTheyWereMadeAt) {
  HVIEWCONTROLLER h = MakeController();
  auto pictureWidth = [&](int id) {
    auto picture = reinterpret_cast<HBITMAP>(SendMessageA(Control(h, id), BM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    // The -1 stands for a button without a picture, so that it cannot pass for a real width.
    return picture != NULL && GetObjectA(picture, sizeof(info), &info) ? info.bmWidth : -1;
  };
  const int made = pictureWidth(kResetButton);
  EXPECT_GT(made, 0);
  // 30 is the default pane size. A different width shows that the picture was not made to fit the
  // pane.
  EXPECT_NE(made, 30);
  for (int id : {kPerspectiveButton, kTopButton, kFrontButton, kLeftButton}) EXPECT_EQ(pictureWidth(id), made) << id;
  SetLayout(lib, h, 0, 48, 0x0F);
  RECT r;
  GetClientRect(Control(h, kResetButton), &r);
  EXPECT_EQ(r.right, 48);
  EXPECT_EQ(pictureWidth(kResetButton), made);
}

// A strip made smaller than the buttons' pictures draws them again at the
// buttons' size, and growing back never makes them larger than they were
// made. The drag panes scale their pictures by averaging: shrunk to a few
// pixels, the distance arrow's one-pixel stem still shows as a line.
TEST_F(RotavelTest, SmallButtonsAndPanesShowTheirWholePictures) {
  HVIEWCONTROLLER h = MakeController();
  auto pictureWidth = [&](int id) {
    auto picture = reinterpret_cast<HBITMAP>(SendMessageA(Control(h, id), BM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    return picture != NULL && GetObjectA(picture, sizeof(info), &info) ? info.bmWidth : -1;
  };
  const int made = pictureWidth(kResetButton);
  // The first case below is only a shrink if the pictures were made wider than 13.
  ASSERT_GT(made, 13);
  const struct {
    int iPane, iPicture;
  } cases[] = {{13, 13}, {made - 1, made - 1}, {made, made}, {48, made}};
  for (const auto& c : cases) {
    SetLayout(lib, h, 0, c.iPane, 0x0F);
    RECT r;
    GetClientRect(Control(h, kResetButton), &r);
    ASSERT_EQ(r.right, c.iPane);
    for (int id : {kResetButton, kPerspectiveButton, kTopButton, kFrontButton, kLeftButton})
      EXPECT_EQ(pictureWidth(id), c.iPicture) << "pane " << c.iPane << ", button " << id;
  }

  SetLayout(lib, h, 0, 13, 0x0F);
  HWND pane = Control(h, kDistancePane);
  RECT client;
  GetClientRect(pane, &client);
  const int w = client.right, ht = client.bottom;
  ASSERT_GT(w, 4);
  ASSERT_LT(w, 16);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down, so row y starts y * w pixels into the buffer. At
  // 32 bits per pixel the rows have no padding.
  info.bmiHeader.biHeight = -ht;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(NULL);
  HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  ASSERT_NE(target, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  // Sending the erase message with the test's own device context makes the pane draw its picture
  // into the bitmap, where the pixels can be read.
  SendMessageA(pane, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  // The longest run of bluish pixels down one column: the arrow's stem.
  int longest = 0;
  for (int x = 0; x < w; ++x) {
    int run = 0;
    for (int y = 0; y < ht; ++y) {
      const BYTE* p = static_cast<const BYTE*>(bits) + (static_cast<size_t>(y) * w + x) * 4;  // B, G, R
      // A pixel counts when it is darker than near-white and its blue exceeds its red by at least
      // 20. White sums to 765 and fails the first test; a neutral grey has equal channels and
      // fails the second.
      const bool ink = p[0] + p[1] + p[2] < 560 && p[0] - p[2] >= 20;
      // Any gap starts the count again, so a stem broken into dots does not pass as a line.
      run = ink ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  // The bitmap has to be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  // The run must cover at least half the height: at 13 rows, 7 pixels pass (14 >= 13) and 6 do
  // not.
  EXPECT_GE(longest * 2, ht) << "pane " << w << " x " << ht;
}

TEST_F(RotavelTest, HostResizeLaysTheStripOutAgainSilently) {
  HVIEWCONTROLLER h = MakeController();
  SetLayout(lib, h, 32, 32, 0x0F);
  ChangeCounter counter;
  Count(h, counter);
  MoveWindow(hwndHost, 60, 40, 500, 300, TRUE);
  // The test host hands its messages to the default procedure only, so the size message is passed
  // on by hand, as a host program has to do.
  EXPECT_EQ(lib.Message(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 300)), 1);
  EXPECT_EQ(lib.Message(h, WM_PAINT, 0, 0), 1);
  HWND strip = lib.GetConWnd(h);
  EXPECT_EQ(RectInParent(strip).right, 500);
  // The new strip is 500 - 32 = 468 wide, and the slots move with its right end.
  ExpectSlots(strip, 468, 32);
  EXPECT_EQ(counter.iCalls, 0);
}

TEST_F(RotavelTest, EachCallTellsTheHostAsOftenAsItChangesTheCamera) {
  HVIEWCONTROLLER h = MakeController();
  ChangeCounter counter;
  Count(h, counter);
  EXPECT_EQ(counter.iCalls, 0);  // setting the callback tells nothing

  struct Case {
    const char* pszName;
    // The lambdas capture nothing and so convert to plain function pointers. Each fills a fresh
    // record with just the fields its case is about.
    void (*set)(MATRIX_CONTROLLER_STATE&);
    int iCalls;
  };
  // The calls add up per field: a view mode tells the host twice; buttons, pivot, margin and pane
  // size once each; initial values and tuning not at all. The last case gives 2 + 1 + 1 + 1 = 5.
  const Case cases[] = {
      {"view mode", [](MATRIX_CONTROLLER_STATE& s) { s.SetViewMode(2); }, 2},
      {"buttons", [](MATRIX_CONTROLLER_STATE& s) { s.dwButtonBits = 3, s.dwWndFlags |= MCS_WND_BUTTONS; }, 1},
      {"pivot", [](MATRIX_CONTROLLER_STATE& s) { s.vPivot[1] = 2.0f, s.dwCamFlags |= MCS_CAM_PIVOT; }, 1},
      {"margin", [](MATRIX_CONTROLLER_STATE& s) { s.SetLeftMargin(10); }, 1},
      {"pane size", [](MATRIX_CONTROLLER_STATE& s) { s.SetPaneSize(24); }, 1},
      {"initial values", [](MATRIX_CONTROLLER_STATE& s) { s.SetInitDistance(3.0f), s.SetInitRotation(1, 2, 3); }, 0},
      {"tuning",
       [](MATRIX_CONTROLLER_STATE& s) {
         s.SetDistanceSpeed(2.0f), s.SetDragScale(0.2f);
         s.fDistanceMin = 0.5f, s.dwCamFlags |= MCS_CAM_DISTANCEMIN;
       },
       0},
      {"everything at once",
       [](MATRIX_CONTROLLER_STATE& s) {
         s.SetViewMode(0), s.SetLeftMargin(0), s.SetPaneSize(30);
         s.dwButtonBits = 0x0F, s.dwWndFlags |= MCS_WND_BUTTONS;
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    MATRIX_CONTROLLER_STATE s;
    c.set(s);
    // The cases share one controller and one counter, so each is judged by the increase alone.
    const int before = counter.iCalls;
    lib.SetState(h, &s);
    EXPECT_EQ(counter.iCalls - before, c.iCalls);
  }
  int before = counter.iCalls;
  lib.ResetPos(h);
  EXPECT_EQ(counter.iCalls - before, 4);
  before = counter.iCalls;
  MATRIX_CONTROLLER_STATE out;
  lib.GetState(h, &out);
  float matrix[16];
  lib.GetMatrix(h, 1, matrix);
  lib.Message(h, WM_SIZE, 0, 0);
  EXPECT_EQ(counter.iCalls, before);
  EXPECT_EQ(counter.dwLastId, 77u);
  EXPECT_EQ(counter.dwLastZero, 0u);
}

TEST_F(RotavelTest, ANewCallbackHearsOfTheFieldsSetWithIt) {
  HVIEWCONTROLLER h = MakeController();
  ChangeCounter counter;
  MATRIX_CONTROLLER_STATE s;
  s.SetChangeCallback(&counter, &ChangeCounter::OnChange, 3);
  s.SetViewMode(1);
  lib.SetState(h, &s);
  // Both calls come from the view mode. They reach the new callback because it is installed before
  // the other fields of the same record are applied.
  EXPECT_EQ(counter.iCalls, 2);

  MATRIX_CONTROLLER_STATE off;
  // The same order in reverse: the callback is removed first, so the view mode in this record is
  // no longer reported to it.
  off.SetChangeCallback(nullptr, nullptr, 0);
  off.SetViewMode(0);
  lib.SetState(h, &off);
  EXPECT_EQ(counter.iCalls, 2);
}

// The preset button of the active preset is the one pressed in, also after a
// click on it (which on its own would toggle it out).
TEST_F(RotavelTest, PresetButtonsShowTheActivePreset) {
  HVIEWCONTROLLER h = MakeController();
  HWND strip = lib.GetConWnd(h);
  auto checked = [&](int id) { return SendMessageA(GetDlgItem(strip, id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  auto click = [&](int id) {
    HWND button = GetDlgItem(strip, id);
    VeskSendMouseInput(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON, 0);
    VeskSendMouseInput(button, WM_LBUTTONUP, 5, 5, 0, 0);
  };
  MATRIX_CONTROLLER_STATE s;
  s.SetViewMode(2);
  lib.SetState(h, &s);
  EXPECT_TRUE(checked(kFrontButton));
  EXPECT_FALSE(checked(kPerspectiveButton));

  ChangeCounter counter;
  Count(h, counter);
  click(kFrontButton);
  EXPECT_TRUE(checked(kFrontButton));
  // Clicking the preset that is already active still counts as a view mode change, with its two
  // calls.
  EXPECT_EQ(counter.iCalls, 2);
  EXPECT_EQ(State(h).byViewMode, 2);

  click(kTopButton);
  EXPECT_TRUE(checked(kTopButton));
  EXPECT_FALSE(checked(kFrontButton));
  EXPECT_EQ(State(h).byViewMode, 1);
  EXPECT_EQ(counter.iCalls, 4);

  // A preset no button stands for: none pressed in, no camera moved.
  const CMatrix4 top = Matrix(h, 0);
  s.SetViewMode(7);
  lib.SetState(h, &s);
  for (int id : {kPerspectiveButton, kTopButton, kFrontButton, kLeftButton}) EXPECT_FALSE(checked(id)) << id;
  // An unknown preset is stored and reported with the usual two calls, although no camera moves.
  EXPECT_EQ(counter.iCalls, 6);
  EXPECT_EQ(State(h).byViewMode, 7);
  click(kTopButton);
  const CMatrix4 topAgain = Matrix(h, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(topAgain.m[i], top.m[i]) << i;
}

TEST_F(RotavelTest, RotationPaneShowsOnlyInPerspective) {
  HVIEWCONTROLLER h = MakeController();
  HWND rotation = Control(h, kRotationPane);
  const struct {
    BYTE byPreset;
    bool bVisible;
  } steps[] = {{1, false}, {0, true}, {2, false}, {7, false}, {0, true}, {7, true}, {3, false}};
  for (const auto& step : steps) {
    MATRIX_CONTROLLER_STATE s;
    s.SetViewMode(step.byPreset);
    lib.SetState(h, &s);
    EXPECT_EQ(IsWindowVisible(rotation) != FALSE, step.bVisible) << static_cast<int>(step.byPreset);
  }
}

TEST_F(RotavelTest, ResetButtonResetsEverything) {
  HVIEWCONTROLLER h = MakeCamera(0, CVector3{0.2f, 0.4f, 0.0f}, 5.0f);
  ChangeCounter counter;
  Count(h, counter);
  const CMatrix4 home = Matrix(h, 2);
  Drag(Control(h, kDistancePane), {{0, 4}});
  Drag(Control(h, kPanPane), {{3, -2}});
  EXPECT_NE(Matrix(h, 2).m[14], home.m[14]);
  // The drags have reported their own changes, so the count restarts to leave only those of the
  // reset button.
  counter.iCalls = 0;
  HWND reset = Control(h, kResetButton);
  VeskSendMouseInput(reset, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON, 0);
  VeskSendMouseInput(reset, WM_LBUTTONUP, 5, 5, 0, 0);
  EXPECT_EQ(counter.iCalls, 4);
  const CMatrix4 again = Matrix(h, 2);
  // All elements are back, which includes the pivot moved by the pan as well as the distance.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(again.m[i], home.m[i]) << i;
}

TEST_F(RotavelTest, EnterAndEscapeLeaveTheStripAlone) {
  HVIEWCONTROLLER h = MakeController();
  ChangeCounter counter;
  Count(h, counter);
  HWND strip = lib.GetConWnd(h);
  // The keys go to the focused window, so a button of the strip takes the focus first. In Win32
  // dialog handling Enter and Escape turn into OK and Cancel commands, and neither may close the
  // strip or change a camera.
  SetFocus(GetDlgItem(strip, kTopButton));
  for (UINT key : {VK_RETURN, VK_ESCAPE}) {
    VeskSendKeyInput(key, TRUE, NULL);
    VeskSendKeyInput(key, FALSE, NULL);
  }
  // Messages the keys may have posted are handled before the checks, so that a late effect is not
  // missed.
  VeskPumpMessages();
  EXPECT_TRUE(IsWindow(strip));
  EXPECT_TRUE(IsWindowVisible(strip));
  EXPECT_EQ(counter.iCalls, 0);
}

}  // namespace
}  // namespace rotavel_test
