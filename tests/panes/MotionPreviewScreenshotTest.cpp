// Not a test: remakes the picture of the preview in docs/ when run by hand
// under an X server (it is disabled otherwise), from the build folder:
//   VESK_SHOT=../docs/preview-walk.png xvfb-run -a -s "-screen 0 1600x1000x24"
//     sh -c 'openbox & sleep 1; QT_QPA_PLATFORM=xcb bin/panes_tests
//       --gtest_also_run_disabled_tests --gtest_filter=PreviewTest.DISABLED_Screenshot'
#include <cstdlib>
#include <string>

#include "MatrixControllerDll.h"
#include "PreviewTestSupport.h"

namespace {

TEST_F(PreviewTest, DISABLED_Screenshot) {
  const char* shot = std::getenv("VESK_SHOT");
  ASSERT_NE(shot, nullptr);
  scenario_ = [&](CDGMotionPreview& dialog) {
    // The whole sample (1.7 units tall) in the picture, seen from the front
    // left and a little above as the preview starts, turned on its middle:
    // the framing of the edit view's pictures.
    MATRIX_CONTROLLER_STATE state;
    state.SetInitRotation(20.0f * 3.14159265f / 180.0f, -45.0f * 3.14159265f / 180.0f, 0.0f);
    state.SetInitDistance(2.3f);
    dialog.GetRenderWnd().GetController()->SetState(state);
    dialog.GetRenderWnd().GetController()->ResetPos();
    // After the reset, which puts the pivot back on the floor.
    MATRIX_CONTROLLER_STATE middle;
    middle.vPivot[1] = 0.9f;
    middle.dwCamFlags |= MCS_CAM_PIVOT;
    dialog.GetRenderWnd().GetController()->SetState(middle);
    EXPECT_TRUE(PumpUntil([&] {
      return dialog.GetRenderWnd().GetFrameRate() > 0 && dialog.GetRenderWnd().GetDrawnFrameTime() == 20;
    }));
    // The preview window alone, cut from what the X server shows.
    CRect window;
    dialog.GetWindowRect(&window);
    const std::string command = "import -window root -crop " + std::to_string(window.Width()) + "x" +
                                std::to_string(window.Height()) + "+" + std::to_string(window.left) + "+" +
                                std::to_string(window.top) + " +repage " + shot;
    EXPECT_EQ(std::system(command.c_str()), 0);
    Close(dialog);
  };
  Main()->SendMessage(WM_COMMAND, ID_BT_MOTIONPREVIEW);
}

}  // namespace
