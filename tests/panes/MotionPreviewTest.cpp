// The motion preview as the user meets it: opened through the frame's
// command on the sample, playing the walk with the player thread, stopped,
// paused, closed with the close box, and the document as it was afterwards.
#include "JointContainer.h"
#include "PreviewTestSupport.h"
#include "RenderDeviceServer.h"

namespace {

// The frame each frame drawn shows, given the one before, while playing.
int NextFrame(int frame, int length) { return frame < length ? frame + 1 : 0; }

TEST_F(PreviewTest, TheFrameCommandPlaysTheWalkAndLeavesTheDocumentAsItWas) {
  doc_->SetFrameTimeVal(12);
  doc_->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_SELECT);
  const std::string before = MeshBytes();
  bool ran = false;
  scenario_ = [&](CDGMotionPreview& dialog) {
    ran = true;
    char title[64] = "";
    dialog.GetWindowText(title, sizeof(title));
    EXPECT_STREQ(title, kCaption);
    CDGMotionPreview_Panel& panel = dialog.GetPanel();
    EXPECT_EQ(panel.m_ctSlider.GetRangeMin(), 0);
    EXPECT_EQ(panel.m_ctSlider.GetRangeMax(), kWalkLength);
    // Frames 0, 1, ..., 48, 0, 1, ...: watched until the wrap was seen.
    const std::vector<int> seen = WatchFrames(dialog, [](const std::vector<int>& s) {
      return s.size() > 60 && std::find(s.begin(), s.end(), kWalkLength) != s.end();
    });
    ASSERT_GT(seen.size(), 60u);
    EXPECT_EQ(seen[0], 0);
    for (size_t i = 1; i < seen.size(); ++i)
      EXPECT_EQ(seen[i], NextFrame(seen[i - 1], kWalkLength)) << "after frame " << seen[i - 1];
    // The strip shows the frame the next picture will show.
    char number[16] = "";
    ::GetWindowTextA(panel.m_stFrame.m_hWnd, number, sizeof(number));
    EXPECT_EQ(std::atoi(number), dialog.GetRenderWnd().GetFrameTime());
    // The rate is counted every 500 ms and never above the 75 the player
    // asks for (13 ms apart).
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetRenderWnd().GetFrameRate() > 0; }));
    EXPECT_LE(dialog.GetRenderWnd().GetFrameRate(), 77);
    // The window's picture: the background colour where nothing is drawn.
    CIntRect rect;
    ASSERT_TRUE(dialog.GetRenderWnd().GetRenderRect(rect));
    EXPECT_EQ(rect.top, 32);
    HDC dc = ::GetDC(dialog.GetRenderWnd().m_hWnd);
    EXPECT_EQ(GetPixel(dc, rect.right - 3, rect.top + 3), RGB(0x37, 0x61, 0x1E));
    ::ReleaseDC(dialog.GetRenderWnd().m_hWnd, dc);
    // The document is never posed by the preview.
    EXPECT_EQ(MeshBytes(), before);

    Close(dialog);
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd)) << "the first close only stops the player";
    EXPECT_EQ(dialog.GetClosePhase(), 1);
  };
  Main()->SendMessage(WM_COMMAND, ID_BT_MOTIONPREVIEW);
  scenario_ = nullptr;
  EXPECT_TRUE(ran);
  EXPECT_EQ(doc_->m_iFrameTimeVal, 12);
  EXPECT_EQ(doc_->m_iSelMotionFrame, 0);
  EXPECT_EQ(MeshBytes(), before);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PreviewTest, TheSelectionComesBackEvenAKeyAwayFromTheCurrentFrame) {
  CMEJointContainer* joints = doc_->GetJointContainer();
  // A joint with keys in the second motion, and one of its keys that is not
  // at the current frame.
  int jointId = -1, keyId = -1;
  ForEachElement(joints->GetJointList(), [&](CMEJoint* joint) {
    CMEKeyFrameList* keys = joints->GetKeyFrameList(joint->ID, 1);
    if (jointId >= 0 || !keys || keys->GetSize() < 2) return;
    CMEKeyFrameArray array;
    keys->GetArray(array);
    jointId = joint->ID;
    keyId = array[array.GetSize() - 1].ID;
    doc_->SetSelMotionId(1);
    doc_->SetFrameTimeVal(array[0].FVAL);
  });
  ASSERT_GE(jointId, 0);
  doc_->SetSelJointId(jointId);
  doc_->SetSelKeyFrameId(keyId);
  const int frame = doc_->m_iFrameTimeVal;
  ASSERT_NE(joints->GetKeyFrame(jointId, 1, keyId)->FVAL, frame);

  RunPreview([&](CDGMotionPreview& dialog) {
    EXPECT_TRUE(PumpFrames(dialog, 3));
    Close(dialog);
  });
  EXPECT_EQ(doc_->m_iSelMotionFrame, 1);
  EXPECT_EQ(doc_->m_iSelJointId, jointId);
  EXPECT_EQ(doc_->m_iSelKeyFrameId, keyId);
  EXPECT_EQ(doc_->m_iFrameTimeVal, frame);
  // Posed again at its own motion and frame.
  EXPECT_EQ(joints->GetMotionId(), 1);
  EXPECT_EQ(joints->GetFrame(), frame);
}

TEST_F(PreviewTest, StopShowsFrameZeroPausedAndThePlayStateCarriesOverOpenings) {
  // Open 1: playing; stop.
  RunPreview([&](CDGMotionPreview& dialog) {
    CDGMotionPreview_Panel& panel = dialog.GetPanel();
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetRenderWnd().GetDrawnFrameTime() >= 3; }));
    Click(panel.m_btStop.m_hWnd);
    EXPECT_EQ(GetPreviewPlayState(), 0);
    EXPECT_EQ(panel.m_ctSlider.GetPos(), 0);
    // One frame still shows the old time; from then on frame 0, while the
    // frames go on being drawn.
    EXPECT_TRUE(PumpFrames(dialog, 2));
    const std::vector<int> seen = WatchFrames(dialog, [](const std::vector<int>& s) { return s.size() >= 5; });
    for (int frame : seen) EXPECT_EQ(frame, 0);
    Close(dialog);
  });
  EXPECT_EQ(GetPreviewPlayState(), 0);

  // Open 2: paused from the start; play goes on from frame 0.
  RunPreview([&](CDGMotionPreview& dialog) {
    CDGMotionPreview_Panel& panel = dialog.GetPanel();
    EXPECT_TRUE(PumpFrames(dialog, 4));
    EXPECT_EQ(dialog.GetRenderWnd().GetDrawnFrameTime(), 0);
    const int before = dialog.GetRenderWnd().GetDrawnFrames();
    Click(panel.m_btPlay.m_hWnd);
    EXPECT_EQ(GetPreviewPlayState(), 1);
    const std::vector<int> seen = WatchFrames(
        dialog, [](const std::vector<int>& s) { return std::find(s.begin(), s.end(), 3) != s.end(); }, before);
    // The frame drawn at the click shows 0 or 1; from there one by one.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_LE(seen.front(), 1);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] + 1);
    Close(dialog);
  });
  // Closed while playing: the next opening plays.
  EXPECT_EQ(GetPreviewPlayState(), 1);
}

TEST_F(PreviewTest, EnterAndEscapeReachTheStripAndNeitherClosesThePreview) {
  RunPreview([&](CDGMotionPreview& dialog) {
    ::SetFocus(dialog.GetPanel().m_ctSlider.m_hWnd);
    for (UINT key : {UINT(VK_ESCAPE), UINT(VK_RETURN)}) {
      VeskSendKeyInput(key, TRUE, nullptr);
      VeskSendKeyInput(key, FALSE, nullptr);
    }
    EXPECT_TRUE(PumpFrames(dialog, 3));
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
    EXPECT_EQ(dialog.GetClosePhase(), 0);
    Close(dialog);
  });
}

TEST_F(PreviewTest, AMotionWithoutKeysStaysAtFrameZero) {
  const int motion = doc_->GetJointContainer()->AddMotion(-1);
  doc_->SetSelMotionId(motion);
  RunPreview([&](CDGMotionPreview& dialog) {
    CDGMotionPreview_Panel& panel = dialog.GetPanel();
    EXPECT_EQ(panel.m_ctSlider.GetRangeMin(), 0);
    EXPECT_EQ(panel.m_ctSlider.GetRangeMax(), -1);
    const std::vector<int> seen = WatchFrames(dialog, [](const std::vector<int>& s) { return s.size() >= 6; });
    for (int frame : seen) EXPECT_EQ(frame, 0);
    EXPECT_EQ(panel.m_ctSlider.GetPos(), 0);
    Close(dialog);
  });
}

TEST_F(PreviewTest, AMissingDeviceFallsBackToOneThatExistsAndWithoutAnyNothingIsDrawn) {
  CRenderDeviceServer* server = Main()->GetRenderDeviceServer();
  const BYTE first = server->IsEnableDevice(DEVICE_DEVTYPE_DX) ? DEVICE_DEVTYPE_DX : DEVICE_DEVTYPE_GL;
  DT_RENDEROPTION option = Main()->m_dtPreviewOption;
  option.m_byRendDevice = 7;
  RunPreview(option, [&](CDGMotionPreview& dialog) {
    EXPECT_EQ(dialog.GetRenderWnd().GetDrawDevice(), first);
    EXPECT_TRUE(PumpFrames(dialog, 3));
    Close(dialog);
  });

  // A server without devices: the frames go on, nothing is drawn.
  CRenderDeviceServer empty;
  Main()->m_pRenderDeviceServer = &empty;
  RunPreview(Main()->m_dtPreviewOption, [&](CDGMotionPreview& dialog) {
    EXPECT_EQ(dialog.GetRenderWnd().GetDrawDevice(), DEVICE_DEVTYPE_NUM);
    EXPECT_TRUE(PumpFrames(dialog, 3));
    CIntRect rect;
    ASSERT_TRUE(dialog.GetRenderWnd().GetRenderRect(rect));
    HDC dc = ::GetDC(dialog.GetRenderWnd().m_hWnd);
    EXPECT_NE(GetPixel(dc, rect.right - 3, rect.top + 3), RGB(0x37, 0x61, 0x1E));
    ::ReleaseDC(dialog.GetRenderWnd().m_hWnd, dc);
    Close(dialog);
  });
  Main()->m_pRenderDeviceServer = server;
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
