// The file commands in the running program: a character made from files
// through the frame's commands, saved, opened again and exported through a
// test plug-in and the program's own plug-ins; textures found by the
// fallback rule; what the views kept of a closed document's meshes goes with it.
#include "DGExportOption.h"
#include "DGImportOption.h"
#include "ExportCaptureSupport.h"
#include "FileDialogAnswers.h"
#include "MqoReader.h"
#include "ProgramTestSupport.h"
#include "VertexServerMesh.h"

class FileCommandProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::filesystem::create_directory(dir_ + "/Export");
    VeskSetFileDialogAnswer(&FileAnswers::Answer, &answers_);
    CDGExportOption::ResetStoredOption();
    CDGInportOption_MQO::ResetStoredValues();
    dialogAnswer_ = IDOK;
  }
  void TearDown() override {
    ProgramTest::TearDown();
    CDGExportOption::ResetStoredOption();
    CDGInportOption_MQO::ResetStoredValues();
  }
  // What the mesh pane's add command does with the path the user chose.
  void ImportThroughThePane(CVeskDoc* doc, const std::string& path) {
    if (doc->LoadMesh(path.c_str())) doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  }
  void Command(UINT id) {
    Main()->SendMessage(WM_COMMAND, id);
    VeskPumpMessages();
  }
  FileAnswers answers_;
};

TEST_F(FileCommandProgramTest, ACharacterIsBuiltFromFilesSavedOpenedAgainAndExported) {
  // The skeleton and motions come from the sample document.
  const std::string vkj = dir_ + "/figure.vkj", vkm = dir_ + "/figure.vkm";
  {
    CVeskDoc sample;
    ASSERT_TRUE(sample.OnOpenDocument(Sample().c_str()));
    ASSERT_EQ(sample.SaveVkj(vkj.c_str()), 1);
    ASSERT_EQ(sample.SaveVkm(vkm.c_str()), 1);
  }
  CapturedExport captured;
  CaptureInstall capture(dir_ + "/Export", &captured);
  for (const char* plugin : {"QrlExport.so", "Exp_Tolvane.so"})
    std::filesystem::copy_file(TestProgramFolder() + "/Export/" + plugin, dir_ + "/Export/" + plugin);

  ASSERT_TRUE(Start());
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  ImportThroughThePane(doc, std::string(VESK_SAMPLES_DIR) + "/figure.mqo");
  ASSERT_EQ(doc->GetMeshContainer()->GetMeshList().GetSize(), 1);
  EXPECT_TRUE(doc->IsModified());

  answers_.paths = {vkj};
  Command(ID_MENU_JOINTOPEN);
  EXPECT_EQ(doc->GetJointContainer()->GetJointList().GetSize(), 18);
  answers_.paths = {vkm};
  Command(ID_MENU_MOTIONOPEN_ADD);
  EXPECT_EQ(doc->GetJointContainer()->GetMotionCount(), 2);
  EXPECT_EQ(doc->GetJointContainer()->GetMotionLength(0), 48);

  const std::string saved = dir_ + "/made.vko";
  answers_.paths = {saved};
  Command(ID_FILE_SAVE);
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_FALSE(doc->IsModified());
  Command(ID_FILE_CLOSE);
  ASSERT_TRUE(Docs().empty());

  CVeskDoc* reopened = static_cast<CVeskDoc*>(theApp.OpenDocumentFile(saved.c_str()));
  VeskPumpMessages();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetJointContainer()->GetJointList().GetSize(), 18);
  EXPECT_EQ(reopened->GetJointContainer()->GetMotionCount(), 2);
  ASSERT_EQ(reopened->GetMeshContainer()->GetMeshList().GetSize(), 1);

  answers_.paths = {dir_ + "/made.cap"};
  Command(ID_MENU_EXPORT);
  ASSERT_EQ(captured.calls, 1);
  EXPECT_EQ(captured.joints.size(), 18u);
  EXPECT_EQ(captured.motions.size(), 2u);
  ASSERT_EQ(captured.meshes.size(), 1u);
  EXPECT_EQ(captured.meshes[0].vertices.size(), reopened->GetMeshContainer()->GetMeshList().GetMesh(0)->m_aVertices.GetSize() * 1u);
  // The walk is 48 frames long: at step 2 the last key is frame 48.
  EXPECT_EQ(captured.joints[1].motions[0].back().frame, 48);

  for (const char* target : {"made.x", "made.qrl"}) {
    SCOPED_TRACE(target);
    boxes_.clear();
    answers_.paths = {dir_ + "/" + target};
    Command(ID_MENU_EXPORT);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + target));
    EXPECT_GT(std::filesystem::exists(dir_ + "/" + target) ? std::filesystem::file_size(dir_ + "/" + target) : 0u, 100u);
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0]);
  }
}

// What the views keep of a document's meshes (their index lists) goes when
// the document is closed, not after enough other meshes have been drawn.
TEST_F(FileCommandProgramTest, ClosingADocumentLetsGoOfWhatItsViewsKeptOfItsMeshes) {
  const int before = GetMeshIndexCacheSize();
  ASSERT_TRUE(Start({Sample()}));
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  const int meshes = doc->GetMeshContainer()->GetMeshList().GetSize();
  ASSERT_GT(meshes, 0);
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) static_cast<CVeskView*>(doc->GetNextView(pos))->UpdateDocData(nullptr, 1);
  EXPECT_EQ(GetMeshIndexCacheSize(), before + meshes);
  Command(ID_FILE_CLOSE);
  ASSERT_TRUE(Docs().empty());
  EXPECT_EQ(GetMeshIndexCacheSize(), before);
}

TEST_F(FileCommandProgramTest, TexturesAreFoundByTheirFileNameInTheModelsFolder) {
  std::filesystem::create_directory(dir_ + "/model");
  WriteSmallBmp(dir_ + "/model/skin.bmp");
  const std::string mqo =
      "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 2 {\n"
      "\t\"skin\" col(1 1 1 1) dif(1) tex(\"C:\\\\tex\\\\SKIN.BMP\")\n"
      "\t\"gone\" col(1 1 1 1) dif(1) tex(\"gone*.bmp\")\n}\n"
      "Object \"o\" {\n\tvisible 15\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
      "\tface 2 {\n\t\t3 V(0 1 2) M(0)\n\t\t3 V(0 2 1) M(1)\n\t}\n}\nEof\n";
  std::ofstream(dir_ + "/model/m.mqo", std::ios::binary) << mqo;
  ASSERT_TRUE(Start());
  CVeskDoc* doc = ActiveDoc();
  ImportThroughThePane(doc, dir_ + "/model/m.mqo");
  CMEMesh* mesh = doc->GetMeshContainer()->GetMeshList().GetMesh(0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetMaterials().GetSize(), 2);
  EXPECT_EQ(mesh->GetMaterials()[0]->m_mtMaterial.m_byTexture, 1);
  EXPECT_NE(mesh->GetMaterials()[0]->GetTextureImage(), nullptr);
  // A name with a search pattern names no file: the material keeps the name
  // for the next save and is drawn without a picture.
  EXPECT_EQ(mesh->GetMaterials()[1]->m_mtMaterial.m_byTexture, 1);
  EXPECT_STREQ(mesh->GetMaterials()[1]->m_mtMaterial.TNM, "gone*.bmp");
  EXPECT_EQ(mesh->GetMaterials()[1]->GetTextureImage(), nullptr);
}
