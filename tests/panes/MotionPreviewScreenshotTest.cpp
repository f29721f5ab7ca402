// Not a test: remakes the picture of the preview in docs/ when run by hand
// under an X server (it is disabled otherwise), from the build folder:
//   VESK_SHOT=../docs/preview-walk.png xvfb-run -a -s "-screen 0 1600x1000x24"
//     sh -c 'openbox & sleep 1; QT_QPA_PLATFORM=xcb bin/panes_tests
//       --gtest_also_run_disabled_tests --gtest_filter=PreviewTest.DISABLED_Screenshot'
#include <cstdlib>

#include "MatrixControllerDll.h"
#include "PreviewTestSupport.h"

namespace {

TEST_F(PreviewTest, DISABLED_Screenshot) {
  const char* shot = std::getenv("VESK_SHOT");
  ASSERT_NE(shot, nullptr);
  scenario_ = [&](CDGMotionPreview& dialog) {
    // Placed for the sample as it was stored when the picture was taken,
    // about 180 units tall (the preview clips at 100): 80 out, turned on the
    // upper body. The sample now stands 1.7 units tall, inside the start view.
    MATRIX_CONTROLLER_STATE state;
    state.SetInitDistance(80.0f);
    state.vPivot[1] = 100.0f;
    state.dwCamFlags |= MCS_CAM_PIVOT;
    dialog.GetRenderWnd().GetController()->SetState(state);
    dialog.GetRenderWnd().GetController()->ResetPos();
    EXPECT_TRUE(PumpUntil([&] {
      return dialog.GetRenderWnd().GetFrameRate() > 0 && dialog.GetRenderWnd().GetDrawnFrameTime() == 20;
    }));
    const std::string command = std::string("import -window root ") + shot;
    EXPECT_EQ(std::system(command.c_str()), 0);
    Close(dialog);
  };
  Main()->SendMessage(WM_COMMAND, ID_BT_MOTIONPREVIEW);
}

}  // namespace
