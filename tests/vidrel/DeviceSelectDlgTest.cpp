// The selection dialog: its lists walk one enumeration top-down, keep what
// they showed when refilled, and OK answers what is selected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DeviceSelectDlg.h"
#include "VidrelTestSupport.h"
#include "resource.h"

namespace {

using namespace vidreltest;
using Texts = std::vector<std::string>;

const D3DFORMAT x8 = D3DFMT_X8R8G8B8, r5 = D3DFMT_R5G6B5;

// Reads the texts in list order. It works on disabled combo boxes as well, which lets the tests
// look at the lower lists while the dialog is in its short form.
Texts Items(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  Texts texts;
  const int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // CB_GETLBTEXT is given no buffer size, so each item with its terminator has to fit into these
    // 128 bytes.
    char text[128] = "";
    SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    texts.push_back(text);
  }
  return texts;
}

std::string Selected(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  const int index = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL answers -1 when nothing is selected, for example in an empty list. That becomes
  // an empty string here.
  if (index < 0) return "";
  char text[128] = "";
  SendMessageA(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(text));
  return text;
}

// Selects an item and tells the dialog, as a choice in the list would.
void Choose(HWND dialog, int id, const std::string& text) {
  HWND combo = GetDlgItem(dialog, id);
  // Starting at -1 searches from the first item, and the whole text must match, not just its
  // beginning.
  const int index = int(SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str())));
  // A failed assertion leaves only this helper. The calling script goes on with the old selection,
  // so later mismatches may follow from this one.
  ASSERT_GE(index, 0) << text;
  SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE by itself, so the notification is sent by hand.
  // SendMessageA returns after the dialog has handled it, so the lists below are already refilled
  // when the next choice is made.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo));
}

// Screen coordinates, which makes the dialog's edges comparable with those of its controls.
RECT WindowRect(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r;
}

// With VESK_SAVE_RENDERS naming a folder, a picture of the dialog for a
// person to look at.
void SavePicture(HWND dialog, const char* name) {
  if (const char* folder = std::getenv("VESK_SAVE_RENDERS")) {
    const std::string path = std::string(folder) + "/" + name + ".png";
    VeskSaveWindowImage(dialog, path.c_str());
  }
}

void Click(HWND button) {
  RECT r;
  GetClientRect(button, &r);
  // Press and release at the centre, in client coordinates. The release is sent without MK_LBUTTON
  // because the button is no longer down by then.
  VeskSendMouseInput(button, WM_LBUTTONDOWN, r.right / 2, r.bottom / 2, MK_LBUTTON, 0);
  VeskSendMouseInput(button, WM_LBUTTONUP, r.right / 2, r.bottom / 2, 0, 0);
}

// A test calls Open once to build the enumeration and then Run for each showing of the dialog. The
// answer lives in the fixture, so it carries over between runs of one test; the handle is declared
// after the Direct3D object and is therefore destroyed before it.
class DeviceSelectDlgTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The hook refers to locals of Run, so it must not outlive that call. Run removes it on a
    // normal return; this also covers a run that was left early.
    VeskSetModalHook(nullptr);
    VeskPumpMessages();
  }
  void Open(std::vector<FakeAdapter> adapters) {
    d3d = std::make_unique<FakeDirect3D>(std::move(adapters));
    handle = Enumerate(d3d.get());
  }
  // Runs the dialog; the script acts on it and names the button to press.
  int Run(std::function<INT_PTR(HWND)> script, const DEVICE_RESULT* current = nullptr, D3DFORMAT format = x8) {
    VeskSetModalHook([&](const VeskModalRequest& r) -> INT_PTR {
      // Other modal requests get 0 and never reach the script, which expects a dialog's window.
      if (r.kind != VESK_MODAL_DIALOG) return 0;
      const INT_PTR button = script(r.hwnd);
      return button;
    });
    CDeviceSelectDlg dialog;
    // The call returns once the script has named its button: 1 for OK, 0 for Cancel. A null
    // current choice means that nothing is preselected.
    const int result = dialog.DoModalSelect(handle.get(), format, &answer, current);
    VeskSetModalHook(nullptr);
    return result;
  }

  std::unique_ptr<FakeDirect3D> d3d;
  std::unique_ptr<CDeviceEnum> handle;
  // Init supplies the version and the size of the record, and the size limits how much OK may
  // write into it.
  DEVICE_RESULT answer = [] {
    DEVICE_RESULT r;
    r.Init();
    return r;
  }();
};

TEST_F(DeviceSelectDlgTest, OpensOnTheFirstEntriesInTheShortForm) {
  FakeAdapter second = TypicalAdapter();
  second.description = "Second Adapter";
  Open({TypicalAdapter(), second});
  std::string title;
  const int result = Run([&](HWND dialog) -> INT_PTR {
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    title = caption;
    EXPECT_EQ(Items(dialog, IDC_ADAPTER_COMBO), (Texts{"Fake Adapter", "Second Adapter"}));
    EXPECT_EQ(Selected(dialog, IDC_ADAPTER_COMBO), "Fake Adapter");
    EXPECT_EQ(Items(dialog, IDC_DEVICETYPE_COMBO), (Texts{"HAL", "REF"}));
    EXPECT_EQ(Selected(dialog, IDC_DEVICETYPE_COMBO), "HAL");
    EXPECT_EQ(Items(dialog, IDC_SCREENMODE_COMBO), (Texts{"Window", "FullScreen"}));
    EXPECT_EQ(Selected(dialog, IDC_SCREENMODE_COMBO), "Window");
    // A window offers only the given display format's modes.
    EXPECT_EQ(Items(dialog, IDC_DISPLAYMODE_COMBO),
              (Texts{"0640 x 0480 D3DFMT_X8R8G8B8", "0800 x 0600 D3DFMT_X8R8G8B8", "1024 x 0768 D3DFMT_X8R8G8B8"}));
    EXPECT_EQ(Selected(dialog, IDC_DISPLAYMODE_COMBO), "0640 x 0480 D3DFMT_X8R8G8B8");
    EXPECT_EQ(Items(dialog, IDC_DEPTHSTENCIL_COMBO),
              (Texts{"D3DFMT_D16", "D3DFMT_D24S8", "D3DFMT_D32", "D3DFMT_UNKNOWN"}));
    EXPECT_EQ(Selected(dialog, IDC_DEPTHSTENCIL_COMBO), "D3DFMT_D16");
    EXPECT_EQ(Items(dialog, IDC_TEXTURE_COMBO),
              (Texts{"D3DFMT_UNKNOWN", "D3DFMT_X8R8G8B8", "D3DFMT_X1R5G5B5", "D3DFMT_R5G6B5"}));
    EXPECT_EQ(Selected(dialog, IDC_TEXTURE_COMBO), "D3DFMT_UNKNOWN");
    // Only one entry, because the typical adapter offers multisampling for full screen alone. The
    // lists below the divider are filled and selected even while they are disabled.
    EXPECT_EQ(Items(dialog, IDC_MULTISAMPLE_COMBO), Texts{"D3DMULTISAMPLE_NONE"});
    // The short form ends at the divider; what lies below is out of reach.
    EXPECT_EQ(WindowRect(dialog).bottom, WindowRect(GetDlgItem(dialog, IDC_DETAILS_DIVIDER)).top);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_MULTISAMPLE_COMBO)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_DEPTHSTENCIL_COMBO)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_TEST_BUTTON)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_DISPLAYMODE_COMBO)));
    return IDCANCEL;
  });
  // The caption was copied inside the script, since the window exists only while the dialog runs.
  EXPECT_EQ(title, "デバイスセレクト");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(answer.dwDeviceType, 0u);  // Cancel writes nothing
  EXPECT_EQ(answer.fVersion, 1.0f);
}

// Real clicks on the details button, through the input road a user's click
// takes.
TEST_F(DeviceSelectDlgTest, TheDetailsButtonGrowsTheDialogAndOpensTheDetailedPart) {
  Open({TypicalAdapter()});
  Run([&](HWND dialog) -> INT_PTR {
    HWND details = GetDlgItem(dialog, IDC_DETAILS_CHECK);
    HWND samples = GetDlgItem(dialog, IDC_MULTISAMPLE_COMBO);
    // Measured before the first click, as the reference for both directions: growing keeps the top
    // edge, and the second click has to restore this bottom edge exactly.
    const RECT brief = WindowRect(dialog);
    SavePicture(dialog, "device_select_short");
    Click(details);
    EXPECT_EQ(SendMessageA(details, BM_GETCHECK, 0, 0), BST_CHECKED);
    const RECT full = WindowRect(dialog);
    EXPECT_EQ(full.top, brief.top);
    EXPECT_GE(full.bottom, WindowRect(samples).bottom);
    EXPECT_TRUE(IsWindowEnabled(samples));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_DEPTHSTENCIL_COMBO)));
    SavePicture(dialog, "device_select_full");
    Click(details);
    EXPECT_EQ(WindowRect(dialog).bottom, brief.bottom);
    EXPECT_FALSE(IsWindowEnabled(samples));
    return IDCANCEL;
  });
}

// The screen mode is switched with the keyboard, as a user would.
TEST_F(DeviceSelectDlgTest, FullScreenOffersEveryFormatAndKeepsTheModeShown) {
  Open({TypicalAdapter()});
  Run([&](HWND dialog) -> INT_PTR {
    Choose(dialog, IDC_DISPLAYMODE_COMBO, "0800 x 0600 D3DFMT_X8R8G8B8");
    // Key input goes to the window with the focus. One step down leads from Window to FullScreen,
    // and the combo box itself notifies the dialog, unlike the message that Choose sends.
    SetFocus(GetDlgItem(dialog, IDC_SCREENMODE_COMBO));
    VeskSendKeyInput(VK_DOWN, TRUE, nullptr);
    VeskSendKeyInput(VK_DOWN, FALSE, nullptr);
    EXPECT_EQ(Selected(dialog, IDC_SCREENMODE_COMBO), "FullScreen");
    EXPECT_EQ(Items(dialog, IDC_DISPLAYMODE_COMBO).size(), 6u);
    // Index 3 is the first 16-bit mode: the three modes of the desktop's format come first, then
    // the three of R5G6B5.
    EXPECT_EQ(Items(dialog, IDC_DISPLAYMODE_COMBO)[3], "0640 x 0480 D3DFMT_R5G6B5");
    // The selection is kept by value, not reset to the first entry, though the list has grown from
    // three modes to six.
    EXPECT_EQ(Selected(dialog, IDC_DISPLAYMODE_COMBO), "0800 x 0600 D3DFMT_X8R8G8B8");
    // Full screen has its own sample list.
    EXPECT_EQ(Items(dialog, IDC_MULTISAMPLE_COMBO),
              (Texts{"D3DMULTISAMPLE_4_SAMPLES", "D3DMULTISAMPLE_2_SAMPLES", "D3DMULTISAMPLE_NONE"}));
    return IDCANCEL;
  });
}

// Each refilled list keeps its value when the new list offers it, else
// falls to its first entry, and the lists below follow.
TEST_F(DeviceSelectDlgTest, RefilledListsKeepTheirValueOrTakeTheFirst) {
  Open({TypicalAdapter()});
  Run([&](HWND dialog) -> INT_PTR {
    // Has to come first: a window lists only the x8 modes, so the R5G6B5 modes chosen below would
    // not be found.
    Choose(dialog, IDC_SCREENMODE_COMBO, "FullScreen");
    const struct {
      const char* depth;
      const char* texture;
      const char* mode;
      const char* depthAfter;
      Texts texturesAfter;
      const char* textureAfter;
    } cases[] = {
        {"D3DFMT_D16", "D3DFMT_X8R8G8B8", "0640 x 0480 D3DFMT_R5G6B5", "D3DFMT_D16",
         {"D3DFMT_UNKNOWN", "D3DFMT_X8R8G8B8", "D3DFMT_X1R5G5B5", "D3DFMT_R5G6B5"}, "D3DFMT_X8R8G8B8"},
        {"D3DFMT_D24S8", "D3DFMT_X8R8G8B8", "0800 x 0600 D3DFMT_R5G6B5", "D3DFMT_D15S1",
         {"D3DFMT_UNKNOWN", "D3DFMT_X1R5G5B5", "D3DFMT_R5G6B5"}, "D3DFMT_UNKNOWN"},
    };
    // In the first case D16 is offered for both formats and pairs with an x8 texture, so both
    // values stay. In the second, 16-bit modes have no D24S8, so depth falls to D15S1; its
    // textures lack x8, so the texture falls to D3DFMT_UNKNOWN in turn.
    for (const auto& c : cases) {
      // Returns to a common starting mode, then sets depth before texture. The other order would
      // let the depth choice refill the texture list and possibly replace the texture.
      Choose(dialog, IDC_DISPLAYMODE_COMBO, "0640 x 0480 D3DFMT_X8R8G8B8");
      Choose(dialog, IDC_DEPTHSTENCIL_COMBO, c.depth);
      Choose(dialog, IDC_TEXTURE_COMBO, c.texture);
      Choose(dialog, IDC_DISPLAYMODE_COMBO, c.mode);
      EXPECT_EQ(Selected(dialog, IDC_DEPTHSTENCIL_COMBO), c.depthAfter) << c.depth;
      EXPECT_EQ(Items(dialog, IDC_TEXTURE_COMBO), c.texturesAfter) << c.depth;
      EXPECT_EQ(Selected(dialog, IDC_TEXTURE_COMBO), c.textureAfter) << c.depth;
    }
    return IDCANCEL;
  });
}

TEST_F(DeviceSelectDlgTest, OkAnswersTheSelectionsForTheAnswersSize) {
  Open({TypicalAdapter()});
  auto script = [&](HWND dialog) -> INT_PTR {
    // The choices go from the top list down, because each one refills those below it. D15S1, for
    // instance, can be found only after a 16-bit mode is chosen.
    Choose(dialog, IDC_DEVICETYPE_COMBO, "REF");
    Choose(dialog, IDC_SCREENMODE_COMBO, "FullScreen");
    Choose(dialog, IDC_DISPLAYMODE_COMBO, "0800 x 0600 D3DFMT_R5G6B5");
    Choose(dialog, IDC_DEPTHSTENCIL_COMBO, "D3DFMT_D15S1");
    Choose(dialog, IDC_TEXTURE_COMBO, "D3DFMT_X1R5G5B5");
    Choose(dialog, IDC_MULTISAMPLE_COMBO, "D3DMULTISAMPLE_2_SAMPLES");
    return IDOK;
  };
  ASSERT_EQ(Run(script), 1);
  EXPECT_EQ(answer.fVersion, 1.0f);
  EXPECT_EQ(answer.dwSize, 64u);
  EXPECT_EQ(answer.dwAdapter, 0u);
  EXPECT_EQ(answer.dwDeviceType, DWORD(D3DDEVTYPE_REF));
  // 0x20 is software vertex processing, the behaviour the enumeration stored with the REF's modes;
  // the dialog has no list for it.
  EXPECT_EQ(answer.dwBehavior, 0x20u);
  EXPECT_EQ(answer.dwDisplayFormat, DWORD(r5));
  EXPECT_EQ(answer.dwBackBufferFormat, DWORD(r5));
  EXPECT_EQ(answer.dwWidth, 800u);
  EXPECT_EQ(answer.dwHeight, 600u);
  EXPECT_EQ(answer.dwDepthFormat, DWORD(D3DFMT_D15S1));
  EXPECT_EQ(answer.dwTextureFormat, DWORD(D3DFMT_X1R5G5B5));
  // The selected name is answered as its sample count, not as its position in the list.
  EXPECT_EQ(answer.dwMultiSample, 2u);
  EXPECT_EQ(answer.dwWindowed, 0u);
  // The dialog leaves the stencil and automatic-depth words to the caller.
  EXPECT_EQ(answer.dwHasStencil, 0u);
  EXPECT_EQ(answer.dwAutoDepthStencil, 0u);

  // A smaller answer record gets only its own bytes.
  answer.Init();
  // With 24 bytes the behaviour still fits but the depth format at offset 28 does not, so the
  // marker set below must survive an otherwise identical run.
  answer.dwSize = 24;
  answer.dwDepthFormat = 0xABCD;
  ASSERT_EQ(Run(script), 1);
  EXPECT_EQ(answer.dwBehavior, 0x20u);
  EXPECT_EQ(answer.dwDepthFormat, 0xABCDu);
  EXPECT_EQ(answer.dwSize, 24u);
}

TEST_F(DeviceSelectDlgTest, EmptyListsAnswerZero) {
  FakeAdapter dead = TypicalAdapter();
  dead.desktopFails = true;
  Open({dead});
  // The adapter is listed, but it has no devices, so every list that depends on one stays empty.
  // OK still returns 1 and answers zeros for them instead of refusing.
  ASSERT_EQ(Run([&](HWND dialog) -> INT_PTR {
              EXPECT_TRUE(Items(dialog, IDC_DEVICETYPE_COMBO).empty());
              EXPECT_TRUE(Items(dialog, IDC_DISPLAYMODE_COMBO).empty());
              EXPECT_TRUE(Items(dialog, IDC_TEXTURE_COMBO).empty());
              return IDOK;
            }),
            1);
  EXPECT_EQ(answer.dwDeviceType, 0u);
  EXPECT_EQ(answer.dwWidth, 0u);
  EXPECT_EQ(answer.dwDisplayFormat, 0u);
  EXPECT_EQ(answer.dwBehavior, 0u);
  EXPECT_EQ(answer.dwDepthFormat, 0u);
  EXPECT_EQ(answer.dwTextureFormat, 0u);
  // The screen mode does not depend on a device: Window is still selected and is answered as 1.
  EXPECT_EQ(answer.dwWindowed, 1u);
}

// The current choice is applied from the adapter down, each list filled from
// the one above first; values a list lacks fall to its first entry.
TEST_F(DeviceSelectDlgTest, TheCurrentChoiceIsPreselectedTopDown) {
  FakeAdapter halOnly = TypicalAdapter();
  halOnly.description = "HAL only";
  // The typical adapter holds the HAL first and the REF second. Cutting to one device keeps the
  // HAL here, and erasing the first keeps the REF below, so the device list shows which adapter it
  // was filled from.
  halOnly.devices.resize(1);
  FakeAdapter refOnly = TypicalAdapter();
  refOnly.description = "REF only";
  refOnly.devices.erase(refOnly.devices.begin());
  Open({halOnly, refOnly});
  auto choice = [](DWORD adapter, D3DDEVTYPE type, DWORD windowed, DWORD width, DWORD height, D3DFORMAT format,
                   D3DFORMAT depth, D3DFORMAT texture) {
    DEVICE_RESULT r;
    r.Init();
    r.dwAdapter = adapter;
    r.dwDeviceType = type;
    r.dwWindowed = windowed;
    r.dwWidth = width;
    r.dwHeight = height;
    r.dwDisplayFormat = r.dwBackBufferFormat = format;
    r.dwDepthFormat = depth;
    r.dwTextureFormat = texture;
    // The same for every case: two samples are on offer in full screen, but a window has only
    // NONE, so the windowed case has to fall back.
    r.dwMultiSample = 2;
    return r;
  };
  // The second case asks for a HAL on the adapter that has only a REF. That one value falls to the
  // first entry, while mode, depth and texture are still applied below it. In the last case
  // adapter 7 and the 333 x 333 mode do not exist, and each list shows its first entry.
  const struct {
    const char* what;
    DEVICE_RESULT current;
    Texts shown;  // adapter, device, screen, mode, depth, texture, samples
  } cases[] = {
      {"all found", choice(1, D3DDEVTYPE_REF, 0, 800, 600, r5, D3DFMT_D15S1, D3DFMT_X1R5G5B5),
       {"REF only", "REF", "FullScreen", "0800 x 0600 D3DFMT_R5G6B5", "D3DFMT_D15S1", "D3DFMT_X1R5G5B5",
        "D3DMULTISAMPLE_2_SAMPLES"}},
      {"the device the adapter has", choice(1, D3DDEVTYPE_HAL, 0, 640, 480, x8, D3DFMT_D24S8, x8),
       {"REF only", "REF", "FullScreen", "0640 x 0480 D3DFMT_X8R8G8B8", "D3DFMT_D24S8", "D3DFMT_X8R8G8B8",
        "D3DMULTISAMPLE_2_SAMPLES"}},
      {"nothing found", choice(7, D3DDEVTYPE_SW, 1, 333, 333, r5, D3DFMT_D24X4S4, D3DFMT_A8R8G8B8),
       {"HAL only", "HAL", "Window", "0640 x 0480 D3DFMT_X8R8G8B8", "D3DFMT_D16", "D3DFMT_UNKNOWN",
        "D3DMULTISAMPLE_NONE"}},
  };
  // In the order of the expected texts, so that position i of both belongs to the same list.
  const int ids[] = {IDC_ADAPTER_COMBO,      IDC_DEVICETYPE_COMBO, IDC_SCREENMODE_COMBO, IDC_DISPLAYMODE_COMBO,
                     IDC_DEPTHSTENCIL_COMBO, IDC_TEXTURE_COMBO,    IDC_MULTISAMPLE_COMBO};
  for (const auto& c : cases) {
    Run(
        [&](HWND dialog) -> INT_PTR {
          Texts shown;
          for (int id : ids) shown.push_back(Selected(dialog, id));
          EXPECT_EQ(shown, c.shown) << c.what;
          return IDCANCEL;
        },
        &c.current);
  }
}

// Each lookup knows only its own kind of value: 22 is the colour format X8R8G8B8 and has no depth
// name, and 28, the alpha-only A8, has no colour name. Unknown sample types such as 1 and 17 get
// the same D3DFMT_UNKNOWN text as unknown formats.
TEST(DeviceSelectNames, FormatsAndSampleTypesByTheirNames) {
  const struct {
    const char* (*name)(DWORD);
    DWORD value;
    const char* expected;
  } cases[] = {
      {GetColorFormatName, 20, "D3DFMT_R8G8B8"},        {GetColorFormatName, 30, "D3DFMT_X4R4G4B4"},
      {GetColorFormatName, 28, "D3DFMT_UNKNOWN"},       {GetColorFormatName, 0, "D3DFMT_UNKNOWN"},
      {GetDepthFormatName, 70, "D3DFMT_D16_LOCKABLE"},  {GetDepthFormatName, 79, "D3DFMT_D24X4S4"},
      {GetDepthFormatName, 22, "D3DFMT_UNKNOWN"},       {GetMultiSampleName, 0, "D3DMULTISAMPLE_NONE"},
      {GetMultiSampleName, 16, "D3DMULTISAMPLE_16_SAMPLES"}, {GetMultiSampleName, 1, "D3DFMT_UNKNOWN"},
      {GetMultiSampleName, 17, "D3DFMT_UNKNOWN"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.name(c.value), c.expected) << c.value;
}

}  // namespace
