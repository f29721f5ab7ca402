// The render option dialog, driven the way the user drives it: clicks on
// its buttons and a drag of the light bar, then OK or Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DGRenderOption.h"
#include "RenderIds.h"
#include "windlg.h"

namespace {

// Indexed by device: entry 0 stands for DirectX and entry 1 for OpenGL, so {0, 1} leaves OpenGL as
// the only device that can be chosen.
const BOOL kOnlyOpenGL[2] = {0, 1};
const BOOL kBothDevices[2] = {1, 1};

// Each test fills a record, builds the dialog from it, passes the user's actions to Run and then
// reads the outcome with GetOptionData. Checks on the controls belong inside the action, while the
// dialog is open.
class DGRenderOptionTest : public ::testing::Test {
 protected:
  // Run leaves its hook installed, so it is removed here; otherwise it would answer dialogs opened
  // by later tests.
  void TearDown() override { VeskSetModalHook(nullptr); }

  // Runs the dialog; inside, `act` plays the user and the dialog is closed
  // with `button`.
  INT_PTR Run(CDGRenderOption& dialog, const std::function<void(HWND)>& act, int button) {
    // `act` and `button` are copied because the hook outlives this call. The value it returns
    // becomes the result of DoModal.
    VeskSetModalHook([&, act, button](const VeskModalRequest& r) -> INT_PTR {
      // Any other modal request, such as a message box, is answered with OK without playing the
      // user's actions on it.
      if (r.kind != VESK_MODAL_DIALOG) return IDOK;
      act(r.hwnd);
      return button;
    });
    return dialog.DoModal();
  }

  // Returns void because ASSERT_NE needs it; a missing button ends only this click, and the test
  // goes on.
  static void Click(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    ASSERT_NE(button, nullptr);
    VeskSendMouseInput(button, WM_LBUTTONDOWN, 4, 4, MK_LBUTTON, 0);
    VeskSendMouseInput(button, WM_LBUTTONUP, 4, 4, 0, 0);
    // Pumped before returning, so that a check right after the click sees its effect.
    VeskPumpMessages();
  }
  static BOOL Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
  static BOOL Checked(HWND dialog, int id) {
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
};

TEST_F(DGRenderOptionTest, WithOpenGLAloneDirectXIsOffAndClicksReachTheRecord) {
  DT_RENDEROPTION option;
  option.SetViewDefaults(kOnlyOpenGL);
  ASSERT_EQ(option.m_byRendDevice, DEVICE_DEVTYPE_GL);
  CDGRenderOption dialog(option);
  const INT_PTR result = Run(
      dialog,
      [](HWND h) {
        EXPECT_FALSE(Enabled(h, IDC_RADIO_RENDDEV_DX));
        EXPECT_TRUE(Enabled(h, IDC_RADIO_RENDDEV_GL));
        EXPECT_TRUE(Checked(h, IDC_RADIO_RENDDEV_GL));
        EXPECT_TRUE(Checked(h, IDC_RADIO_RENDVER_ALL));
        EXPECT_TRUE(Checked(h, IDC_CHECK_DRAWMESH));
        EXPECT_FALSE(Checked(h, IDC_CHECK_DRAWWIREFRAME));
        for (int id : {IDC_CHECK_DRAWMESH, IDC_CHECK_DRAWJOINT, IDC_CHECK_DRAWWIREFRAME, IDC_RADIO_RENDVER_ALL,
                       IDC_RADIO_RENDVER_SHOW, IDC_RADIO_RENDVER_NONE}) {
          EXPECT_TRUE(Enabled(h, id)) << id;
        }
        // Two clicks in one radio group: the second must also release the first, so only NONE may
        // stay checked.
        Click(h, IDC_RADIO_RENDVER_SHOW);
        Click(h, IDC_RADIO_RENDVER_NONE);
        Click(h, IDC_CHECK_DRAWMESH);
        Click(h, IDC_CHECK_DRAWWIREFRAME);
        EXPECT_TRUE(Checked(h, IDC_RADIO_RENDVER_NONE));
        EXPECT_FALSE(Checked(h, IDC_RADIO_RENDVER_SHOW));
        EXPECT_FALSE(Checked(h, IDC_RADIO_RENDVER_ALL));
      },
      IDOK);
  ASSERT_EQ(result, IDOK);
  DT_RENDEROPTION out;
  dialog.GetOptionData(out);
  EXPECT_EQ(out.m_byDrawVertexMode, DRAWVERMODE_NONE);
  EXPECT_EQ(out.m_bDrawMesh, 0);
  EXPECT_EQ(out.m_bDrawWireFrame, 1);
  // Never clicked, like the device and the light below, so these must come through with their
  // defaults.
  EXPECT_EQ(out.m_bDrawJoint, 1);
  EXPECT_EQ(out.m_byRendDevice, DEVICE_DEVTYPE_GL);
  EXPECT_EQ(out.m_fLightDiffuse, 1.0f);
}

TEST_F(DGRenderOptionTest, ThePreviewCanChangeOnlyTheDeviceAndTheLight) {
  DT_RENDEROPTION option;
  option.SetPreviewDefaults(kBothDevices);
  // Set apart from the defaults, so the disabled radio group must show the record's value and hand
  // it back unchanged.
  option.m_byDrawVertexMode = DRAWVERMODE_SHOW;
  CDGRenderOption dialog(option);
  Run(
      dialog,
      [](HWND h) {
        for (int id : {IDC_CHECK_DRAWMESH, IDC_CHECK_DRAWJOINT, IDC_CHECK_DRAWWIREFRAME, IDC_RADIO_RENDVER_ALL,
                       IDC_RADIO_RENDVER_SHOW, IDC_RADIO_RENDVER_NONE}) {
          EXPECT_FALSE(Enabled(h, id)) << id;
        }
        EXPECT_TRUE(Checked(h, IDC_RADIO_RENDVER_SHOW));
        EXPECT_TRUE(Enabled(h, IDC_RADIO_RENDDEV_DX));
        EXPECT_TRUE(Checked(h, IDC_RADIO_RENDDEV_DX));
        Click(h, IDC_RADIO_RENDDEV_GL);
        EXPECT_TRUE(Checked(h, IDC_RADIO_RENDDEV_GL));
        EXPECT_FALSE(Checked(h, IDC_RADIO_RENDDEV_DX));
      },
      IDOK);
  DT_RENDEROPTION out;
  dialog.GetOptionData(out);
  EXPECT_EQ(out.m_byRendDevice, DEVICE_DEVTYPE_GL);
  EXPECT_EQ(out.m_byDrawVertexMode, DRAWVERMODE_SHOW);
  EXPECT_EQ(out.m_bEnableDrawMesh, 0);
}

TEST_F(DGRenderOptionTest, CancelLeavesTheOwnersRecordAsItWas) {
  DT_RENDEROPTION option;
  option.SetViewDefaults(kBothDevices);
  DT_RENDEROPTION before = option;
  CDGRenderOption dialog(option);
  const INT_PTR result = Run(
      dialog,
      [](HWND h) {
        Click(h, IDC_RADIO_RENDDEV_GL);
        Click(h, IDC_RADIO_RENDVER_NONE);
        Click(h, IDC_CHECK_DRAWJOINT);
      },
      IDCANCEL);
  EXPECT_EQ(result, IDCANCEL);
  // Compares the whole record, so a change to any field shows, not just to the three clicked ones.
  EXPECT_EQ(std::memcmp(&option, &before, sizeof option), 0);
}

TEST_F(DGRenderOptionTest, TheLightBarDraggedToItsRightEndGivesFullLight) {
  DT_RENDEROPTION option;
  option.SetViewDefaults(kOnlyOpenGL);
  // The view default is already 1.0, which would let the final check pass even if the drag did
  // nothing.
  option.m_fLightDiffuse = 0.25f;
  CDGRenderOption dialog(option);
  Run(
      dialog,
      [&dialog](HWND) {
        CVOQValueCtrlBarFLOAT& bar = dialog.GetLightBar();
        ASSERT_TRUE(IsWindow(bar.m_hWnd));
        EXPECT_EQ(bar.m_fValue, 0.25f);
        RECT client;
        GetClientRect(bar.m_hWnd, &client);
        // Pressed in the middle, then dragged 40 pixels past the right edge: in a bar 200 wide,
        // from 100 to 240. The value must stop at 1.0 and not run beyond it.
        VeskSendMouseInput(bar.m_hWnd, WM_LBUTTONDOWN, client.right / 2, 2, MK_LBUTTON, 0);
        VeskSendMouseInput(bar.m_hWnd, WM_MOUSEMOVE, client.right + 40, 2, MK_LBUTTON, 0);
        VeskSendMouseInput(bar.m_hWnd, WM_LBUTTONUP, client.right + 40, 2, 0, 0);
        VeskPumpMessages();
      },
      IDOK);
  DT_RENDEROPTION out;
  dialog.GetOptionData(out);
  EXPECT_EQ(out.m_fLightDiffuse, 1.0f);
}

}  // namespace
