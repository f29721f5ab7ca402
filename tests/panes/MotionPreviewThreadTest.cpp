// The preview's two threads: the player only paces and asks for frames, the
// user-interface thread draws them; closing stops and joins the player
// however the close requests come, also from inside a frame.
#include "PreviewTestSupport.h"

namespace {

// A face the preview cannot draw: five corners.
void AddFiveCornerFace(CVeskDoc* doc) {
  CMEMesh* mesh = CMEMeshList::GetAt(doc->GetMeshContainer()->GetMeshList().GetHeadPosition());
  const int count = mesh->m_aFaces.GetSize();
  mesh->m_aFaces.SetSize(count + 1);
  mesh->m_aFaces[count] = mesh->m_aFaces[0];
  mesh->m_aFaces[count].m_byVertex = 5;
}

TEST_F(PreviewTest, TwoCloseRequestsEndThePreviewOnceThePlayerHasStopped) {
  HANDLE player = nullptr;
  const INT_PTR result = RunPreview([&](CDGMotionPreview& dialog) {
    EXPECT_TRUE(PumpFrames(dialog, 2));
    player = dialog.GetThreadHandle();
    ASSERT_NE(player, nullptr);
    Close(dialog);
    Close(dialog);
    // Nothing pumped in between: the second came before the player's own.
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
    EXPECT_EQ(dialog.GetClosePhase(), 1);
  });
  EXPECT_EQ(result, IDCANCEL);
  // Joined and its handle closed.
  EXPECT_EQ(WaitForSingleObject(player, 0), WAIT_FAILED);
}

TEST_F(PreviewTest, CloseRequestsWhileAFrameIsDrawnWaitForTheFrameToEnd) {
  AddFiveCornerFace(doc_);
  CDGMotionPreview* open = nullptr;
  scenario_ = [&](CDGMotionPreview& dialog) { open = &dialog; };
  int inFrame = 0;
  // The report of the face comes from inside the frame; while its box is
  // open the user closes the preview twice and the player's own close
  // arrives too.
  onBox_ = [&] {
    ASSERT_NE(open, nullptr);
    ++inFrame;
    Close(*open);
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(open->GetThreadHandle(), 0) == WAIT_OBJECT_0; }));
    VeskPumpMessages();
    Close(*open);
    EXPECT_TRUE(::IsWindow(open->m_hWnd)) << "the frame is still being drawn";
  };
  CDGMotionPreview dialog(doc_, Main()->m_dtPreviewOption, Main());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  onBox_ = nullptr;
  scenario_ = nullptr;
  EXPECT_EQ(inFrame, 1);
  EXPECT_EQ(dialog.GetThreadHandle(), nullptr);
}

TEST_F(PreviewTest, FacesThatCannotBeDrawnAreReportedOncePerOpening) {
  AddFiveCornerFace(doc_);
  for (int opening = 1; opening <= 2; ++opening) {
    RunPreview([&](CDGMotionPreview& dialog) {
      EXPECT_TRUE(PumpFrames(dialog, 10));
      Close(dialog);
    });
    EXPECT_EQ(boxes_.size(), static_cast<size_t>(opening));
  }
  const std::string errors = ReadFile(dir_ + "/Log/Error.txt");
  EXPECT_NE(errors.find("dtFace.m_byVertex"), std::string::npos);
}

TEST_F(PreviewTest, EndedFromOutsideThePlayerIsStillJoined) {
  // The dialog hook answers with Cancel: the platform ends the dialog
  // itself when the preview does not.
  HANDLE player = nullptr;
  VeskSetModalHook([&](const VeskModalRequest& request) -> INT_PTR {
    if (request.kind != VESK_MODAL_DIALOG) return IDOK;
    auto* dialog = dynamic_cast<CDGMotionPreview*>(CWnd::FromHandlePermanent(request.hwnd));
    if (dialog && !player) player = dialog->GetThreadHandle();
    return IDCANCEL;
  });
  CDGMotionPreview dialog(doc_, Main()->m_dtPreviewOption, Main());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(WaitForSingleObject(player, 0), WAIT_FAILED);
}

TEST_F(PreviewTest, AHundredOpeningsAndClosingsLeaveNoPlayerBehind) {
  for (int i = 0; i < 100; ++i) {
    HANDLE player = nullptr;
    const INT_PTR result = RunPreview([&](CDGMotionPreview& dialog) {
      player = dialog.GetThreadHandle();
      EXPECT_TRUE(PumpFrames(dialog, 1));
      Close(dialog);
    });
    ASSERT_EQ(result, IDCANCEL) << "opening " << i;
    ASSERT_EQ(WaitForSingleObject(player, 0), WAIT_FAILED) << "opening " << i;
  }
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
