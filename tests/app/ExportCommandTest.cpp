// The export command: plug-ins offered from the program's Export folder, the
// target and the options, and the record tree a plug-in receives.
#include "DGExportOption.h"
#include "ExportCaptureSupport.h"
#include "FileCommandTestSupport.h"
#include "FileIds.h"

namespace {

// Joints 0, 3 (under 0) and 7 (under 3); motion 0 "walk" of length 10 with
// keys of joint 3, motion 1 not exported; a triangle bound to 3, a quad whose
// vertex 1 is shared between 7 and 3, both with a material that differs only
// in the case of its name, and a hidden mesh.
void BuildCharacter(CVeskDoc& doc) {
  CMEJointContainer* joints = doc.GetJointContainer();
  joints->AddJoint(0, 3);
  joints->AddJoint(3, 7);
  joints->GetJoint(3)->OPOS = {1.0f, 2.0f, 3.0f};
  joints->GetJoint(7)->OPOS = {1.0f, 5.0f, 3.0f};
  joints->AddMotion(0);
  joints->AddMotion(1);
  std::strcpy(joints->GetMotionData(0)->NAME, "walk");
  joints->GetMotionData(1)->EXPORT = 0;
  CMEKeyFrameList* keys = joints->GetKeyFrameList(3, 0);
  ME_KEYFRAME* first = keys->AddKeyFrame(0);
  CQuaternion::Set(*reinterpret_cast<CQuaternion*>(first->QROT), 0.5f, 0.5f, 0.5f, 0.5f);
  ME_KEYFRAME* last = keys->AddKeyFrame(10);
  last->POS[0] = 4.0f;
  CQuaternion::Set(*reinterpret_cast<CQuaternion*>(last->QROT), 0.5f, 0.5f, 0.5f, 0.5f);

  auto triangle = formats_test::NewTriangle("tri");
  for (int i = 0; i < 3; ++i) triangle->m_aVertices[i].JIT[0] = 3;
  std::strcpy(triangle->GetMaterials()[0]->m_mtMaterial.MNM, "Skin");
  triangle->SetMeshId(0);
  doc.GetMeshContainer()->AddMesh(triangle.release());

  auto quad = std::make_unique<CMEMesh>();
  quad->m_txMeshName = "quad";
  quad->m_aVertices.SetSize(4);
  for (int i = 0; i < 4; ++i) {
    formats_test::SetVertex(quad->m_aVertices[i], static_cast<float>(i), 0.0f, 0.0f);
    quad->m_aVertices[i].JIT[0] = 7;
  }
  quad->m_aVertices[1].JIT[1] = 3;
  quad->m_aVertices[1].WEI[0] = 0.25f;
  quad->m_aVertices[1].WEI[1] = 1.0f;
  quad->m_aTexUVs.SetSize(4);
  quad->m_aFaces.SetSize(1);
  quad->m_aFaces[0].m_byVertex = 4;
  for (int k = 0; k < 4; ++k) quad->m_aFaces[0].UVR[k] = quad->m_aFaces[0].UTX[k] = k;
  quad->GetMaterials().SetSize(1);
  quad->GetMaterials().SetAt(0, formats_test::NewMaterial("SKIN", 0.8f, 0.6f, 5.0f, nullptr));
  quad->SetMeshId(1);
  doc.GetMeshContainer()->AddMesh(quad.release());

  auto hidden = formats_test::NewTriangle("hidden");
  hidden->m_iVisible = 0;
  hidden->SetMeshId(2);
  doc.GetMeshContainer()->AddMesh(hidden.release());
}

std::vector<int> Frames(const std::vector<CapturedKey>& keys) {
  std::vector<int> frames;
  for (const CapturedKey& key : keys) frames.push_back(key.frame);
  return frames;
}

}  // namespace

class ExportCommandTest : public FileCommandTest {
 protected:
  void SetUp() override {
    FileCommandTest::SetUp();
    CDGExportOption::ResetStoredOption();
    install_ = std::make_unique<CaptureInstall>(dir_ + "/Export", &captured_);
    fileAnswer_ = dir_ + "/hero.cap";
  }
  void TearDown() override {
    install_.reset();
    CDGExportOption::ResetStoredOption();
    FileCommandTest::TearDown();
  }
  CapturedExport captured_;
  std::unique_ptr<CaptureInstall> install_;
};

TEST_F(ExportCommandTest, TheRecordsAreMirroredRenumberedSampledAndMerged) {
  ASSERT_TRUE(install_->IsLoaded());
  CVeskDoc doc;
  BuildCharacter(doc);
  doc.OnMenuExport();
  ASSERT_EQ(captured_.calls, 1);
  EXPECT_EQ(captured_.path, dir_ + "/hero.cap");
  EXPECT_EQ(dialogs_, std::vector<std::string>{"エクスポートオプション"});

  // Ids 0, 3, 7 become 0, 1, 2 everywhere.
  ASSERT_EQ(captured_.joints.size(), 3u);
  const CapturedJoint& arm = captured_.joints[1];
  const CapturedJoint& hand = captured_.joints[2];
  EXPECT_EQ(arm.id, 1);
  EXPECT_EQ(arm.parent, 0);
  EXPECT_EQ(hand.id, 2);
  EXPECT_EQ(hand.parent, 1);
  EXPECT_EQ(captured_.joints[0].children, std::vector<int>{1});
  EXPECT_EQ(arm.children, std::vector<int>{2});
  // Mirror: x negated in origins and offsets.
  EXPECT_EQ(arm.pos[0], -1.0f);
  EXPECT_EQ(arm.pos[1], 2.0f);
  EXPECT_EQ(hand.offset[0], -0.0f);
  EXPECT_EQ(hand.offset[1], 3.0f);

  // One exported motion; length 10 at step 2 ends on the final key.
  ASSERT_EQ(captured_.motions.size(), 1u);
  EXPECT_EQ(captured_.motions[0], (std::pair<int, std::string>{0, "walk"}));
  ASSERT_EQ(arm.motions.size(), 1u);
  EXPECT_EQ(Frames(arm.motions[0]), (std::vector<int>{0, 2, 4, 6, 8, 10}));
  EXPECT_FLOAT_EQ(arm.motions[0].back().pos[0], -4.0f);
  EXPECT_FLOAT_EQ(arm.motions[0][0].rot[0], 0.5f);
  EXPECT_FLOAT_EQ(arm.motions[0][0].rot[1], -0.5f);
  EXPECT_FLOAT_EQ(arm.motions[0][0].rot[2], -0.5f);
  EXPECT_FLOAT_EQ(arm.motions[0][0].rot[3], 0.5f);
  EXPECT_EQ(Frames(hand.motions[0]), (std::vector<int>{0, 1}));

  // Two visible meshes sharing one material (names differ in case only).
  ASSERT_EQ(captured_.meshes.size(), 2u);
  ASSERT_EQ(captured_.materials.size(), 1u);
  EXPECT_EQ(captured_.meshes[0].faces[0].m_iMaterial, 0);
  EXPECT_EQ(captured_.meshes[1].faces[0].m_iMaterial, 0);
  const CapturedMesh& quad = captured_.meshes[1];
  EXPECT_EQ(quad.vertices[0].joints, (std::vector<int>{2, 0}));
  EXPECT_EQ(quad.vertices[0].weights, (std::vector<float>{1.0f, 0.0f}));
  // The shared vertex carries the weights the edit view skins with.
  EXPECT_EQ(quad.vertices[1].joints, (std::vector<int>{2, 1}));
  EXPECT_EQ(quad.vertices[1].weights, (std::vector<float>{0.25f, 0.75f}));
  EXPECT_EQ(quad.vertices[1].pos[0], -1.0f);
  EXPECT_EQ(quad.useJoints, 2);

  // The merged mesh: the quad's indices shifted by the triangle's 3
  // vertices, the triangle's empty fourth corner included.
  const CapturedMesh& merged = captured_.merged;
  ASSERT_EQ(merged.vertices.size(), 7u);
  ASSERT_EQ(merged.faces.size(), 2u);
  EXPECT_EQ(merged.faces[0].m_iVertex[3], 0);
  EXPECT_EQ(merged.faces[1].m_iVertex[0], 3);
  EXPECT_EQ(merged.faces[1].m_iVertex[3], 6);
  EXPECT_EQ(merged.faces[1].m_iTexUV[3], 6);
  EXPECT_EQ(merged.vertices[6].id, 6);
  EXPECT_EQ(merged.vertices[4].joints, (std::vector<int>{2, 1}));
  EXPECT_EQ(merged.uvs.size(), 14u);
}

// The sample goes out whole and without a check failing: one texture
// coordinate per vertex, as the merge of meshes expects.
TEST_F(ExportCommandTest, TheSampleExportsWithATextureCoordinatePerVertex) {
  ASSERT_TRUE(install_->IsLoaded());
  CVeskDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(VESK_TEST_DATA_DIR "/../../samples/figure.vko"));
  doc.OnMenuExport();
  ASSERT_EQ(captured_.calls, 1);
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(captured_.meshes.size(), 1u);
  EXPECT_EQ(captured_.meshes[0].vertices.size(), 816u);
  EXPECT_EQ(captured_.meshes[0].uvs.size(), 2u * 816u);
}

TEST_F(ExportCommandTest, TheOptionsDialogSetsDensityFrameScaleAndFaceFlip) {
  CVeskDoc doc;
  BuildCharacter(doc);
  onDialog_ = [](const VeskModalRequest& request) {
    SetText(request.hwnd, IDC_EXPORT_EDIT_DENSITY, "34");  // step 100 / 34 = 2
    SetText(request.hwnd, IDC_EXPORT_EDIT_FRAMESCALE, "2.5");
    Check(request.hwnd, IDC_EXPORT_CHECK_FACEFLIP, true);
    Check(request.hwnd, IDC_EXPORT_CHECK_MIRROR, false);
    SavePicture(request.hwnd, "export_option");
    return IDOK;
  };
  doc.OnMenuExport();
  ASSERT_EQ(captured_.calls, 1);
  // Sample frames 0, 2, ..., 10 at step 2, scaled by 2.5 and truncated.
  EXPECT_EQ(Frames(captured_.joints[1].motions[0]), (std::vector<int>{0, 5, 10, 15, 20, 25}));
  EXPECT_EQ(captured_.joints[1].pos[0], 1.0f);
  const EXPORT_FACE& triangle = captured_.meshes[0].faces[0];
  EXPECT_EQ((std::vector<int>{triangle.m_iVertex[0], triangle.m_iVertex[1], triangle.m_iVertex[2]}),
            (std::vector<int>{0, 2, 1}));
  const EXPORT_FACE& quad = captured_.meshes[1].faces[0];
  EXPECT_EQ((std::vector<int>{quad.m_iVertex[0], quad.m_iVertex[1], quad.m_iVertex[2], quad.m_iVertex[3]}),
            (std::vector<int>{0, 3, 2, 1}));
  // The choices carry over to the next export.
  EXPECT_EQ(CDGExportOption::GetStoredOption().m_iDensity, 34);
  EXPECT_EQ(CDGExportOption::GetStoredOption().m_bFaceFlip, 1);

  // Density 1 (step 100): a motion of length 10 gives keys 0 and 100 scaled.
  onDialog_ = [](const VeskModalRequest& request) {
    SetText(request.hwnd, IDC_EXPORT_EDIT_DENSITY, "1");
    SetText(request.hwnd, IDC_EXPORT_EDIT_FRAMESCALE, "1");
    return IDOK;
  };
  doc.OnMenuExport();
  EXPECT_EQ(Frames(captured_.joints[1].motions[0]), (std::vector<int>{0, 100}));
}

TEST_F(ExportCommandTest, OnlyWorkingPluginsOfTheProgramsFolderAreOfferedInNameOrder) {
  std::filesystem::copy_file(FakeExportPlugin("good"), dir_ + "/Export/A_good.so");
  std::filesystem::copy_file(FakeExportPlugin("old_interface"), dir_ + "/Export/B_old.so");
  std::filesystem::copy_file(FakeExportPlugin("no_export"), dir_ + "/Export/C_none.so");
  WriteText(dir_ + "/Export/D_text.so", "not a library");
  CVeskDoc doc;
  BuildCharacter(doc);
  fileAnswer_.clear();
  doc.OnMenuExport();
  ASSERT_EQ(fileDialogs_.size(), 1u);
  EXPECT_FALSE(fileDialogs_[0].open);
  EXPECT_EQ(fileDialogs_[0].initial, "名称未設定.X");
  EXPECT_EQ(fileDialogs_[0].defExt, "X");
  EXPECT_EQ(fileDialogs_[0].filter, (std::vector<std::string>{"Test file(*.TST)", "*.TST", "Capture test file(*.CAP)",
                                                               "*.CAP"}));
  EXPECT_EQ(captured_.calls, 0);

  // The extension picks the plug-in whatever its case; the next export
  // starts from this target.
  fileAnswer_ = dir_ + "/again.Cap";
  doc.OnMenuExport();
  EXPECT_EQ(captured_.calls, 1);
  doc.OnMenuExport();
  EXPECT_EQ(fileDialogs_.back().initial, dir_ + "/again.Cap");
  EXPECT_EQ(fileDialogs_.back().defExt, "Cap");
}

TEST_F(ExportCommandTest, WithoutAVisibleMeshNothingIsExported) {
  CVeskDoc doc;
  doc.OnMenuExport();
  EXPECT_EQ(boxes_, std::vector<std::string>{"出力するメッシュが1つ以上必要です"});
  EXPECT_EQ(captured_.calls, 0);
  EXPECT_TRUE(dialogs_.empty());
}

TEST_F(ExportCommandTest, AClickOnTheMirrorBoxTurnsTheMirrorOff) {
  CVeskDoc doc;
  BuildCharacter(doc);
  onDialog_ = [](const VeskModalRequest& request) {
    HWND box = ::GetDlgItem(request.hwnd, IDC_EXPORT_CHECK_MIRROR);
    RECT r;
    ::GetClientRect(box, &r);
    VeskSendMouseInput(box, WM_LBUTTONDOWN, 4, r.bottom / 2, MK_LBUTTON, 0);
    VeskSendMouseInput(box, WM_LBUTTONUP, 4, r.bottom / 2, 0, 0);
    VeskPumpMessages();
    return IDOK;
  };
  doc.OnMenuExport();
  ASSERT_EQ(captured_.calls, 1);
  EXPECT_EQ(CDGExportOption::GetStoredOption().m_bMirror, 0);
  EXPECT_EQ(captured_.joints[1].pos[0], 1.0f);
}
