// The export command: plug-ins offered from the program's Export folder, the
// target and the options, and the record tree a plug-in receives.
#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "../plugins/QrlFileCheck.h"
#include "../plugins/XSceneCheck.h"
#include "DGExportOption.h"
#include "DGMeshSelectList.h"
#include "ExportCaptureSupport.h"
#include "../shell/FileCommandTestSupport.h"
#include "FileIds.h"
#include "Pose.h"
#include "TempFolder.h"
#include "WNDMotionPreview.h"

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

// The turn of a rotation in degrees, whatever its axis and sign.
double TurnDegrees(float w) { return 2.0 * std::acos(std::min(1.0, std::abs(static_cast<double>(w)))) * 180.0 / M_PI; }

// A quarter of the way to a 54 degree turn about z: the key the tests put at
// an odd frame.
CQuaternion Turn54() { return {0.0f, 0.0f, std::sin(27.0f * static_cast<float>(M_PI) / 180.0f), std::cos(27.0f * static_cast<float>(M_PI) / 180.0f)}; }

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
  // The plug-ins the program ships, in the test's Export folder beside the
  // capture plug-in.
  void InstallShippedPlugins() {
    for (const char* name : {"Exp_Tolvane.so", "QrlExport.so"})
      std::filesystem::copy_file(TestProgramFolder() + "/Export/" + name, dir_ + "/Export/" + name);
  }

  // Answers the file dialogs with the names given, one a dialog, then cancels.
  void AnswerFileDialogsWith(const std::vector<std::string>& answers) {
    answers_.assign(answers.begin(), answers.end());
    VeskSetFileDialogAnswer(&ExportCommandTest::AnswerInTurn, this);
  }
  static int AnswerInTurn(OPENFILENAMEA* ofn, BOOL open, void* context) {
    auto* self = static_cast<ExportCommandTest*>(context);
    self->fileAnswer_.clear();
    if (!self->answers_.empty()) {
      self->fileAnswer_ = self->answers_.front();
      self->answers_.pop_front();
    }
    return AnswerFileDialog(ofn, open, context);
  }

  CapturedExport captured_;
  std::unique_ptr<CaptureInstall> install_;
  std::deque<std::string> answers_;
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
  EXPECT_EQ(arm.offset[0], -1.0f);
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
  EXPECT_EQ(Frames(hand.motions[0]), (std::vector<int>{0}));  // no keys: the rest pose at 0 alone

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
  for (const CapturedMesh* mesh : {&quad, &merged}) {
    EXPECT_EQ(mesh->maxVertexJoint, 2);
    EXPECT_EQ(mesh->maxFaceJoint, 4);
  }
}

// Names that fill their fields without an end are compared as the field
// holds them: materials that differ only past the field are one.
TEST_F(ExportCommandTest, MaterialNamesAreComparedWithinTheirFields) {
  CVeskDoc doc;
  BuildCharacter(doc);
  int n = 0;
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    ME_MATERIAL& material = mesh->GetMaterials()[0]->m_mtMaterial;
    std::memset(material.MNM, 'n', sizeof(material.MNM));
    std::memset(material.TNM, 't', sizeof(material.TNM));
    material.MNM[sizeof(material.MNM) - 1] = static_cast<char>('a' + n);
    material.TNM[sizeof(material.TNM) - 1] = static_cast<char>('a' + n++);
  });
  doc.OnMenuExport();
  ASSERT_EQ(captured_.calls, 1);
  ASSERT_EQ(captured_.materials.size(), 1u);
  EXPECT_EQ(std::string(captured_.materials[0].m_szName), std::string(255, 'n'));
  EXPECT_EQ(std::string(captured_.materials[0].m_szTexture), std::string(255, 't'));
}

// Corners and coordinates that name nothing of their mesh become 0, a face
// that is neither a triangle nor a quad goes out without corners (and is
// reported), normals are mirrored with the mesh, and each face names its
// material among those of every mesh.
TEST_F(ExportCommandTest, FacesNameOnlyWhatTheirMeshHas) {
  CVeskDoc doc;
  BuildCharacter(doc);
  CMEMesh* quad = nullptr;
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    if (std::string(mesh->m_txMeshName.GetPtr()) == "quad") quad = mesh;
  });
  ASSERT_NE(quad, nullptr);
  std::strcpy(quad->GetMaterials()[0]->m_mtMaterial.MNM, "Other");
  // The triangle has two materials: its material 2 is none, not the quad's.
  CMEMesh* triangle = CMEMeshList::GetAt(doc.GetMeshContainer()->GetMeshList().GetHeadPosition());
  triangle->GetMaterials().SetSize(2);
  triangle->GetMaterials().SetAt(1, formats_test::NewMaterial("Second", 0.5f, 0.5f, 1.0f, nullptr));
  triangle->m_aFaces[0].MAT = 2;
  // The quad weighs joint 7 alone: it hangs under 7's parent, 3, renumbered.
  quad->m_aVertices[1].JIT[1] = 0;
  quad->m_aVertices[1].WEI[1] = 0.0f;
  quad->m_aFaces.SetSize(2);
  ME_FACE& face = quad->m_aFaces[0];
  const int corners[4] = {0, 1, 4, -1}, uvs[4] = {0, 4, 2, -1};
  std::copy(corners, corners + 4, face.UVR);
  std::copy(uvs, uvs + 4, face.UTX);
  face.NOR[0] = 0.6f, face.NOR[1] = 0.0f, face.NOR[2] = 0.8f;
  face.m_byShowNormal = 1;
  quad->m_aFaces[1] = face;
  quad->m_aFaces[1].m_byVertex = 2;
  // Past the quad's one material, and before it.
  const ME_FACE first = face;  // the array moves as it grows
  quad->m_aFaces.SetSize(4);
  quad->m_aFaces[2] = quad->m_aFaces[3] = first;
  quad->m_aFaces[2].MAT = 1;
  quad->m_aFaces[3].MAT = -1;
  for (int i = 0; i < 4; ++i) quad->m_aTexUVs[i].UV[0] = 0.25f * static_cast<float>(i), quad->m_aTexUVs[i].UV[1] = 1.0f;
  // A mesh without coordinates hands on none.
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    if (mesh != quad) mesh->m_aTexUVs.SetSize(0);
  });
  doc.OnMenuExport();
  ASSERT_EQ(captured_.calls, 1);
  ASSERT_EQ(captured_.materials.size(), 3u);
  EXPECT_EQ(captured_.meshes[0].faces[0].m_iMaterial, 0);
  EXPECT_TRUE(captured_.meshes[0].uvs.empty());
  EXPECT_EQ(captured_.meshes[1].uvs, (std::vector<float>{0.0f, 1.0f, 0.25f, 1.0f, 0.5f, 1.0f, 0.75f, 1.0f}));
  ASSERT_EQ(captured_.meshes[1].faces.size(), 4u);
  const EXPORT_FACE& written = captured_.meshes[1].faces[0];
  EXPECT_EQ(written.m_iMaterial, 2);
  EXPECT_EQ(std::vector<int>(written.m_iVertex, written.m_iVertex + 4), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(std::vector<int>(written.m_iTexUV, written.m_iTexUV + 4), (std::vector<int>{0, 0, 2, 0}));
  EXPECT_EQ(std::vector<float>(written.m_fNormal, written.m_fNormal + 3), (std::vector<float>{-0.6f, 0.0f, 0.8f}));
  EXPECT_EQ(written.m_iNormal, 1);
  EXPECT_EQ(captured_.meshes[1].faces[1].m_iVertexNum, 0);
  EXPECT_EQ(captured_.meshes[1].faces[1].m_iMaterial, 2);
  EXPECT_EQ(captured_.meshes[1].faces[2].m_iMaterial, 0);
  EXPECT_EQ(captured_.meshes[1].faces[3].m_iMaterial, 0);
  EXPECT_NE(ReadFile(LogPath("Error.txt")).find("pdtSrc->m_byVertex:FALSE:"), std::string::npos);
  EXPECT_EQ(captured_.meshes[0].parentJoint, -1);
  EXPECT_EQ(captured_.meshes[1].parentJoint, 1);
}

// A mesh whose corners share coordinates goes out with one coordinate per
// vertex: the coordinate of the first corner that names the vertex.
TEST_F(ExportCommandTest, SharedCoordinatesGoOutOnePerVertex) {
  CVeskDoc doc;
  BuildCharacter(doc);
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    if (std::string(mesh->m_txMeshName.GetPtr()) != "quad") return;
    mesh->m_aTexUVs.SetSize(2);
    mesh->m_aTexUVs[0].UV[0] = 0.1f, mesh->m_aTexUVs[0].UV[1] = 0.2f;
    mesh->m_aTexUVs[1].UV[0] = 0.3f, mesh->m_aTexUVs[1].UV[1] = 0.4f;
    mesh->m_aFaces.SetSize(2);
    ME_FACE& first = mesh->m_aFaces[0];
    const int uvs[4] = {0, 1, 1, 0};
    std::copy(uvs, uvs + 4, first.UTX);
    // A later face naming vertices 0 and 3 with the other coordinate.
    mesh->m_aFaces[1] = first;
    mesh->m_aFaces[1].m_byVertex = 3;
    const int later[3] = {3, 0, 2}, laterUVs[3] = {1, 1, 0};
    std::copy(later, later + 3, mesh->m_aFaces[1].UVR);
    std::copy(laterUVs, laterUVs + 3, mesh->m_aFaces[1].UTX);
  });
  doc.OnMenuExport();
  ASSERT_EQ(captured_.calls, 1);
  const CapturedMesh& quad = captured_.meshes[1];
  EXPECT_EQ(quad.uvs, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.3f, 0.4f, 0.1f, 0.2f}));
  ASSERT_EQ(quad.faces.size(), 2u);
  EXPECT_EQ(std::vector<int>(quad.faces[0].m_iTexUV, quad.faces[0].m_iTexUV + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<int>(quad.faces[1].m_iTexUV, quad.faces[1].m_iTexUV + 3), (std::vector<int>{3, 0, 2}));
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

  // Density 1 (step 100): a motion of length 10 is sampled at 0 and at its
  // last frame, never past it (a sample at 100 made the file's animation
  // ten times as long as the motion).
  onDialog_ = [](const VeskModalRequest& request) {
    SetText(request.hwnd, IDC_EXPORT_EDIT_DENSITY, "1");
    SetText(request.hwnd, IDC_EXPORT_EDIT_FRAMESCALE, "1");
    return IDOK;
  };
  doc.OnMenuExport();
  EXPECT_EQ(Frames(captured_.joints[1].motions[0]), (std::vector<int>{0, 10}));

  // Cancelling the options exports nothing.
  captured_ = CapturedExport{};
  onDialog_ = [](const VeskModalRequest&) { return IDCANCEL; };
  doc.OnMenuExport();
  EXPECT_EQ(captured_.calls, 0);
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
  // An untitled document proposes the first plug-in's file type.
  EXPECT_EQ(fileDialogs_[0].initial, "名称未設定.TST");
  EXPECT_EQ(fileDialogs_[0].defExt, "TST");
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
}

// An extension names a file type in the dialog's pattern and is compared with
// the chosen file's: one that would change a pattern or a path, or none at
// all, leaves its plug-in out.
TEST_F(ExportCommandTest, APlugInWhoseExtensionWouldChangeAPatternOrAPathIsNotOffered) {
  struct Case {
    const char* extension;
    bool offered;
  };
  const Case cases[] = {{"|", false},  {"*", false},   {"?", false}, {".", false}, {"/", false},  {"\\", false},
                        {";", false},  {" ", false},   {"", false},  {"A-B", true}, {"x", true}, {"a_1", true},
                        {"Q|R", false}, {"QR;", false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string plugin = dir_ + "/Export/N" + std::to_string(i) + ".so";
    std::filesystem::copy_file(FakeExportPlugin("named"), plugin);
    WriteText(plugin + ".ext", cases[i].extension);
  }
  CVeskDoc doc;
  BuildCharacter(doc);
  fileAnswer_.clear();
  doc.OnMenuExport();
  ASSERT_EQ(fileDialogs_.size(), 1u);
  const std::vector<std::string>& filter = fileDialogs_[0].filter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::string entry = std::string("Named(*.") + c.extension + ")";
    EXPECT_EQ(std::count(filter.begin(), filter.end(), entry), c.offered ? 1 : 0);
  }
  EXPECT_EQ(std::count(filter.begin(), filter.end(), std::string("Capture test file(*.CAP)")), 1);
  EXPECT_EQ(filter.size(), 2u * 4u);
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

TEST_F(ExportCommandTest, EveryKeysOwnFrameIsSampledBesideTheGrid) {
  CVeskDoc doc;
  BuildCharacter(doc);
  // A 54 degree key at frame 5 of the hand, between the step's samples 4 and 6.
  CMEKeyFrameList* keys = doc.GetJointContainer()->GetKeyFrameList(7, 0);
  keys->AddKeyFrame(0);
  ME_KEYFRAME* odd = keys->AddKeyFrame(5);
  const CQuaternion turn = Turn54();
  CQuaternion::Set(*reinterpret_cast<CQuaternion*>(odd->QROT), turn.x, turn.y, turn.z, turn.w);
  doc.OnMenuExport();
  ASSERT_EQ(captured_.calls, 1);
  // Every joint with keys is sampled at the same frames: the grid, the last
  // frame and every key of the motion (the root has none and rests).
  EXPECT_EQ(Frames(captured_.joints[0].motions[0]), (std::vector<int>{0}));
  for (const CapturedJoint& joint : {captured_.joints[1], captured_.joints[2]}) {
    SCOPED_TRACE(joint.id);
    ASSERT_EQ(joint.motions.size(), 1u);
    EXPECT_EQ(Frames(joint.motions[0]), (std::vector<int>{0, 2, 4, 5, 6, 8, 10}));
  }
  const CapturedKey& key = captured_.joints[2].motions[0][3];
  EXPECT_NEAR(TurnDegrees(key.rot[3]), 54.0, 1e-3);
  EXPECT_FLOAT_EQ(key.rot[2], -turn.z);  // mirrored
}

TEST_F(ExportCommandTest, TheDialogProposesAPluginsFileAndANameNoPluginWritesAsksAgain) {
  CVeskDoc doc;
  BuildCharacter(doc);
  const std::string own = dir_ + "/hero.vko";
  WriteText(own, "document");
  doc.SetPathName(own.c_str(), FALSE);
  // The document's own file is answered first, as a user accepting the old
  // proposal would (and the dialog's overwrite question with yes); then the
  // proposal of the second dialog.
  boxAnswer_ = IDYES;
  AnswerFileDialogsWith({own, dir_ + "/hero.CAP"});
  doc.OnMenuExport();
  ASSERT_EQ(fileDialogs_.size(), 2u) << ::testing::PrintToString(boxes_);
  EXPECT_EQ(fileDialogs_[0].initial, "hero.CAP");
  EXPECT_EQ(fileDialogs_[0].defExt, "CAP");
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back(), "この拡張子で出力できるプラグインがありません\n出力できるファイル: *.CAP");
  EXPECT_EQ(CountBoxes(boxes_.back()), 1);
  EXPECT_EQ(fileDialogs_[1].initial, dir_ + "/hero.CAP");
  EXPECT_EQ(captured_.calls, 1);
  EXPECT_EQ(captured_.path, dir_ + "/hero.CAP");
  EXPECT_EQ(testsupport::ReadAll(own), "document");

  // Cancelling the dialog that comes again ends the command quietly, and the
  // refused name is not proposed next time.
  captured_ = CapturedExport();
  boxes_.clear();
  AnswerFileDialogsWith({dir_ + "/other.txt"});
  doc.OnMenuExport();
  EXPECT_EQ(CountBoxes("この拡張子で出力できるプラグインがありません\n出力できるファイル: *.CAP"), 1);
  EXPECT_EQ(fileDialogs_.back().initial, dir_ + "/other.CAP");
  EXPECT_EQ(captured_.calls, 0);
  doc.OnMenuExport();
  EXPECT_EQ(fileDialogs_.back().initial, dir_ + "/hero.CAP");
}

namespace {

// What the editor shows of a joint in a motion at a frame.
struct EditorPose {
  CVector3 pos;
  CQuaternion rot;
};

EditorPose PoseAt(CVeskDoc& doc, int jointId, int motionId, int frame) {
  CMEDLLWeightArray plugins;
  doc.GetJointContainer()->GetWeightDllList().GetArray(plugins);
  EditorPose pose{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  CVector3 scale{1.0f, 1.0f, 1.0f};
  EvalJointAtFrame(*doc.GetJointContainer()->GetJoint(jointId), pose.pos, pose.rot, scale, motionId, frame, plugins);
  return pose;
}

const aiNodeAnim* Channel(const aiAnimation* animation, const std::string& node) {
  for (unsigned c = 0; c < animation->mNumChannels; ++c) {
    if (node == animation->mChannels[c]->mNodeName.C_Str()) return animation->mChannels[c];
  }
  return nullptr;
}

}  // namespace

// A joint without keys rests at frame 0 alone in both shipped formats, whatever
// the motion's length and the frame scale: never a key past the motion's end,
// never a key the scale left behind the other joints'.
TEST_F(ExportCommandTest, AJointWithoutKeysGetsOneRestKeyAtFrameZeroInBothFormats) {
  InstallShippedPlugins();
  CVeskDoc doc;
  BuildCharacter(doc);  // joint 3 keyed at 0 and 10; the root and joint 7 without keys
  CMEJointContainer* joints = doc.GetJointContainer();
  onDialog_ = [](const VeskModalRequest& request) {
    if (std::string(request.caption) == "エクスポートオプション")
      SetText(request.hwnd, IDC_EXPORT_EDIT_FRAMESCALE, "2");
    return IDOK;
  };
  struct Case {
    const char* name;
    std::vector<int> keyed;  // the frames of joint 3's keys
  };
  for (const Case& c : {Case{"scale2", {0, 10}}, Case{"length0", {0}}}) {
    SCOPED_TRACE(c.name);
    if (c.keyed.size() == 1) joints->GetKeyFrameList(3, 0)->DeleteKeyFrameAtFrame(10);
    ASSERT_EQ(joints->GetMotionLength(0), c.keyed.back());
    std::vector<int> scaled;
    for (int f = 0; f <= c.keyed.back(); f += 2) scaled.push_back(2 * f);
    const std::string stem = dir_ + "/" + c.name;
    captured_ = CapturedExport{};
    AnswerFileDialogsWith({stem + ".cap", stem + ".x", stem + ".qrl"});
    for (int i = 0; i < 3; ++i) doc.OnMenuExport();
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);

    // The records.
    ASSERT_EQ(captured_.calls, 1);
    for (const CapturedJoint& joint : captured_.joints) {
      SCOPED_TRACE(joint.id);
      ASSERT_EQ(joint.motions.size(), 1u);
      EXPECT_EQ(Frames(joint.motions[0]), joint.id == 1 ? scaled : std::vector<int>{0});
    }
    const CapturedKey& rest = captured_.joints[2].motions[0][0];
    EXPECT_EQ((std::vector<float>(rest.pos, rest.pos + 3)), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ((std::vector<float>(rest.rot, rest.rot + 4)), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ((std::vector<float>(rest.scale, rest.scale + 3)), (std::vector<float>{1, 1, 1}));

    // .X through assimp.
    Assimp::Importer importer;
    const aiScene* scene = plugintest::LoadX(importer, stem + ".x");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->mNumAnimations, 1u);
    for (int id : {0, 3, 7}) {
      SCOPED_TRACE(id);
      const aiNodeAnim* channel = Channel(scene->mAnimations[0], joints->GetJoint(id)->JNM.GetPtr());
      ASSERT_NE(channel, nullptr);
      std::vector<int> times;
      for (unsigned k = 0; k < channel->mNumRotationKeys; ++k)
        times.push_back(static_cast<int>(channel->mRotationKeys[k].mTime));
      EXPECT_EQ(times, id == 3 ? scaled : std::vector<int>{0});
    }

    // QRL through the format's reader: the motion lasts as long as its keys.
    const plugintest::QrlFileRead qrl = plugintest::ReadQrl(testsupport::ReadAll(stem + ".qrl"));
    ASSERT_EQ(qrl.motions.size(), 1u);
    EXPECT_EQ(qrl.motions[0].length, scaled.back());
    ASSERT_EQ(qrl.motions[0].tracks.size(), 3u);
    for (size_t t = 0; t < 3; ++t) {
      SCOPED_TRACE(t);
      std::vector<int> frames;
      for (const auto& key : qrl.motions[0].tracks[t].keys) frames.push_back(key.frame);
      EXPECT_EQ(frames, t == 1 ? scaled : std::vector<int>{0});
    }
  }
}

TEST_F(ExportCommandTest, TheSampleReadsBackInAssimpWithTheNamesKeysTimingAndOpacityTheEditorShows) {
  InstallShippedPlugins();
  CVeskDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(VESK_TEST_DATA_DIR "/../../samples/figure.vko"));
  AnswerFileDialogsWith({dir_ + "/figure.x"});
  doc.OnMenuExport();
  EXPECT_TRUE(boxes_.empty()) << ReadFile(LogPath("Error.txt"));
  Assimp::Importer importer;
  const aiScene* scene = plugintest::LoadX(importer, dir_ + "/figure.x");
  ASSERT_NE(scene, nullptr);
  plugintest::CheckXScene(scene);

  CMEJointContainer* joints = doc.GetJointContainer();
  CMEJointArray all(FALSE);
  joints->GetJointView(all);
  for (int i = 0; i < all.GetSize(); ++i)
    EXPECT_NE(plugintest::FindNode(scene->mRootNode, all[i]->JNM.GetPtr()), nullptr) << all[i]->JNM.GetPtr();

  CArrayBuffer<ME_MOTIONFRAMEDATA> motions;
  joints->GetExportMotions(motions);
  ASSERT_EQ(scene->mNumAnimations, static_cast<unsigned>(motions.GetSize()));
  for (int m = 0; m < motions.GetSize(); ++m) {
    const aiAnimation* animation = scene->mAnimations[m];
    SCOPED_TRACE(animation->mName.C_Str());
    EXPECT_STREQ(animation->mName.C_Str(), motions[m].NAME);
    EXPECT_EQ(animation->mTicksPerSecond, static_cast<double>(CWNDMotionPreview::kFrameRate));
    const int length = joints->GetMotionLength(motions[m].ID);
    for (int i = 0; i < all.GetSize(); ++i) {
      const CMEKeyFrameList* keys = joints->GetKeyFrameList(all[i]->ID, motions[m].ID);
      if (!keys || keys->GetSize() == 0) continue;
      const aiNodeAnim* channel = Channel(animation, all[i]->JNM.GetPtr());
      ASSERT_NE(channel, nullptr);
      EXPECT_EQ(channel->mRotationKeys[channel->mNumRotationKeys - 1].mTime, static_cast<double>(length));
      // Every key reaches the reader at its frame with the turn the editor shows.
      ForEachElement(const_cast<CMEKeyFrameList&>(*keys), [&](const ME_KEYFRAME& key) {
        const aiQuatKey* found = nullptr;
        for (unsigned k = 0; k < channel->mNumRotationKeys; ++k)
          if (channel->mRotationKeys[k].mTime == key.FVAL) found = &channel->mRotationKeys[k];
        ASSERT_NE(found, nullptr) << "frame " << key.FVAL;
        EXPECT_NEAR(TurnDegrees(found->mValue.w), TurnDegrees(PoseAt(doc, all[i]->ID, motions[m].ID, key.FVAL).rot.w),
                    0.01);
      });
    }
  }

  // Materials as the document stores them, opacity included.
  std::multiset<float> stored, read;
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    if (!mesh->m_iVisible) return;
    for (int i = 0; i < mesh->GetMaterials().GetSize(); ++i) stored.insert(mesh->GetMaterials()[i]->m_mtMaterial.DEF[3]);
  });
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    aiColor4D diffuse;
    scene->mMaterials[i]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    read.insert(diffuse.a);
  }
  EXPECT_EQ(std::set<float>(read.begin(), read.end()), std::set<float>(stored.begin(), stored.end()));
}

TEST_F(ExportCommandTest, AnImportedCharacterReadsBackWithItsJapaneseNamesKeysTimingAndOpacity) {
  InstallShippedPlugins();
  // Three objects and two materials with Japanese names, made opaque with a
  // diffuse factor that is not 1.
  const std::string mqo =
      "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 2 {\n"
      "\t\"肌\" col(1.000 0.800 0.600 1.000) dif(0.800)\n"
      "\t\"服\" col(0.200 0.200 0.800 1.000) dif(1.000)\n}\n"
      "Object \"胴体\" {\n\tvisible 15\n\tvertex 4 {\n\t\t0 0 0\n\t\t100 0 0\n\t\t100 100 0\n\t\t0 100 0\n\t}\n"
      "\tface 1 {\n\t\t4 V(0 1 2 3) M(1)\n\t}\n}\n"
      "Object \"頭\" {\n\tvisible 15\n\tvertex 3 {\n\t\t0 100 0\n\t\t100 100 0\n\t\t50 150 0\n\t}\n"
      "\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n"
      "Object \"右腕\" {\n\tvisible 15\n\tvertex 3 {\n\t\t100 80 0\n\t\t150 80 0\n\t\t100 60 0\n\t}\n"
      "\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\nEof\n";
  WriteText(dir_ + "/hero.mqo", mqo);
  onDialog_ = [](const VeskModalRequest& request) -> INT_PTR {
    if (std::string(request.caption) == "メッシュリスト") {
      HWND list = ::GetDlgItem(request.hwnd, IDC_LIST_MESHSELECT);
      for (int i = 0; i < 3; ++i) SetListCheck(list, i, true);
    }
    return IDOK;
  };
  CVeskDoc doc;
  ASSERT_EQ(doc.LoadMesh((dir_ + "/hero.mqo").c_str()), 1);
  ASSERT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 3);
  EXPECT_EQ(boxes_, std::vector<std::string>{"複数のオブジェクトが存在します"});
  boxes_.clear();

  // Joints: 腰 under the root, 右腕 and a name too long for QRL's field
  // under it; each weighs one mesh.
  CMEJointContainer* joints = doc.GetJointContainer();
  const std::string longName = "とても長い名前のジョイント";  // 26 bytes
  joints->AddJoint(0, 1);
  joints->AddJoint(1, 2);
  joints->AddJoint(1, 3);
  joints->GetJoint(1)->SetName("腰");
  joints->GetJoint(2)->SetName("右腕");
  joints->GetJoint(3)->SetName(longName.c_str());
  joints->GetJoint(2)->OPOS = {2.0f, 1.6f, 0.0f};
  int meshIndex = 0;
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    for (int v = 0; v < mesh->m_aVertices.GetSize(); ++v) mesh->m_aVertices[v].JIT[0] = meshIndex + 1;
    ++meshIndex;
  });
  joints->AddMotion(0);
  std::strcpy(joints->GetMotionData(0)->NAME, "歩く");
  CMEKeyFrameList* keys = joints->GetKeyFrameList(2, 0);
  keys->AddKeyFrame(0);
  const CQuaternion turn = Turn54();
  ME_KEYFRAME* odd = keys->AddKeyFrame(15);
  CQuaternion::Set(*reinterpret_cast<CQuaternion*>(odd->QROT), turn.x, turn.y, turn.z, turn.w);
  ME_KEYFRAME* last = keys->AddKeyFrame(31);
  last->POS[1] = 1.0f;

  AnswerFileDialogsWith({dir_ + "/hero.x", dir_ + "/hero.qrl"});
  doc.OnMenuExport();
  EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
  doc.OnMenuExport();

  // .X through assimp.
  Assimp::Importer importer;
  const aiScene* scene = plugintest::LoadX(importer, dir_ + "/hero.x");
  ASSERT_NE(scene, nullptr);
  plugintest::CheckXScene(scene);
  for (const std::string name : {"腰", "右腕"}) EXPECT_NE(plugintest::FindNode(scene->mRootNode, name), nullptr) << name;
  EXPECT_NE(plugintest::FindNode(scene->mRootNode, longName), nullptr);
  ASSERT_EQ(scene->mNumAnimations, 1u);
  const aiAnimation* walk = scene->mAnimations[0];
  EXPECT_STREQ(walk->mName.C_Str(), "歩く");
  EXPECT_EQ(walk->mTicksPerSecond, static_cast<double>(CWNDMotionPreview::kFrameRate));
  const aiNodeAnim* arm = Channel(walk, "右腕");
  ASSERT_NE(arm, nullptr);
  std::vector<double> times;
  for (unsigned k = 0; k < arm->mNumRotationKeys; ++k) times.push_back(arm->mRotationKeys[k].mTime);
  EXPECT_EQ(times, (std::vector<double>{0, 2, 4, 6, 8, 10, 12, 14, 15, 16, 18, 20, 22, 24, 26, 28, 30, 31}));
  EXPECT_NEAR(TurnDegrees(arm->mRotationKeys[8].mValue.w), 54.0, 0.01);
  EXPECT_NEAR(arm->mPositionKeys[17].mValue.y, 1.6f + 1.0f, 1e-4f);  // the joint's place and the key's move
  std::map<std::string, aiColor4D> materials;
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    aiString name;
    aiColor4D diffuse;
    scene->mMaterials[i]->Get(AI_MATKEY_NAME, name);
    scene->mMaterials[i]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    materials[name.C_Str()] = diffuse;
  }
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_FLOAT_EQ(materials["肌"].r, 0.8f);
  EXPECT_FLOAT_EQ(materials["肌"].a, 1.0f);
  EXPECT_FLOAT_EQ(materials["服"].a, 1.0f);

  // QRL through the format's reader: the long name cut between characters,
  // with one message naming it.
  const plugintest::QrlFileRead qrl = plugintest::ReadQrl(testsupport::ReadAll(dir_ + "/hero.qrl"));
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_.at(0).find("ジョイント: " + longName), std::string::npos);
  std::vector<std::string> names;
  for (const auto& joint : qrl.joints) names.push_back(joint.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Root", "腰", "右腕", "とても長い名前のジョ"}));
  for (const auto& material : qrl.materials) EXPECT_EQ(material.color[3], 255);
  ASSERT_EQ(qrl.motions.size(), 1u);
  EXPECT_EQ(qrl.motions[0].name, "歩く");
  EXPECT_EQ(qrl.motions[0].length, 31);
  std::vector<int> frames;
  for (const auto& key : qrl.motions[0].tracks.at(2).keys) frames.push_back(key.frame);
  EXPECT_EQ(frames, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 15, 16, 18, 20, 22, 24, 26, 28, 30, 31}));
}
