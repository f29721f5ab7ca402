// A document saved into another folder keeps its textures: in the running
// program, a character imported with textures is saved with Save As, closed
// and opened again from its new place, and every texture that was found is
// found again; what was never found keeps its name.

#include "DGImportOption.h"
#include "FileDialogAnswers.h"
#include "FileSizeLimit.h"
#include "ProgramTestSupport.h"

namespace {

const char kNotFound[] = "テクスチャピクチャーが見つかりません";

}  // namespace

class SaveAsTexturesProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    VeskSetFileDialogAnswer(&FileAnswers::Answer, &answers_);
    CDGInportOption_MQO::ResetStoredValues();
    dialogAnswer_ = IDOK;
    // The model's folder: a texture under a relative name with a Windows
    // separator, one whose folder is gone but whose file lies beside the
    // model, one under an absolute name elsewhere, and one found nowhere.
    std::filesystem::create_directories(dir_ + "/old/tex");
    std::filesystem::create_directories(dir_ + "/shared");
    std::filesystem::create_directories(dir_ + "/new/deep");
    WriteSmallBmp(dir_ + "/old/tex/skin.bmp");
    WriteSmallBmp(dir_ + "/old/flat.bmp");
    WriteSmallBmp(dir_ + "/shared/abs.bmp");
    absolute_ = dir_ + "/shared/abs.bmp";
    const std::string mqo = "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 4 {\n"
                            "\t\"skin\" col(1 1 1 1) dif(1) tex(\"tex\\skin.bmp\")\n"
                            "\t\"flat\" col(1 1 1 1) dif(1) tex(\"C:\\素材\\flat.bmp\")\n"
                            "\t\"abs\" col(1 1 1 1) dif(1) tex(\"" + absolute_ + "\")\n"
                            "\t\"gone\" col(1 1 1 1) dif(1) tex(\"gone.bmp\")\n}\n"
                            "Object \"o\" {\n\tvisible 15\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
                            "\tface 4 {\n\t\t3 V(0 1 2) M(0)\n\t\t3 V(0 2 1) M(1)\n\t\t3 V(1 0 2) M(2)\n"
                            "\t\t3 V(1 2 0) M(3)\n\t}\n}\nEof\n";
    std::ofstream(dir_ + "/old/m.mqo", std::ios::binary) << mqo;
  }
  void TearDown() override {
    ProgramTest::TearDown();
    CDGInportOption_MQO::ResetStoredValues();
  }
  void Command(UINT id) {
    Main()->SendMessage(WM_COMMAND, id);
    VeskPumpMessages();
  }
  void SaveAs(const std::string& path) {
    answers_.paths = {path};
    Command(ID_FILE_SAVE_AS);
  }
  // The active document's texture names, and whether each has its picture.
  std::vector<std::pair<std::string, bool>> Textures() {
    std::vector<std::pair<std::string, bool>> textures;
    CMEMesh* mesh = ActiveDoc()->GetMeshContainer()->GetMeshList().GetMesh(0);
    if (!mesh) return textures;
    for (int i = 0; i < mesh->GetMaterials().GetSize(); ++i) {
      CMEMaterial* material = mesh->GetMaterials()[i];
      textures.emplace_back(material->m_mtMaterial.TNM, material->GetTextureImage() != nullptr);
    }
    return textures;
  }
  // Closes the document and opens the file again; the texture messages it gave.
  std::vector<std::string> Reopen(const std::string& path) {
    Command(ID_FILE_CLOSE);
    EXPECT_TRUE(Docs().empty());
    boxes_.clear();
    EXPECT_NE(theApp.OpenDocumentFile(path.c_str()), nullptr);
    VeskPumpMessages();
    return boxes_;
  }

  FileAnswers answers_;
  std::string absolute_;
};

TEST_F(SaveAsTexturesProgramTest, TexturesFoundBeforeASaveAsIntoAnotherFolderAreFoundAfterIt) {
  ASSERT_TRUE(Start());
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  if (doc->LoadMesh((dir_ + "/old/m.mqo").c_str())) doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  EXPECT_EQ(boxes_, std::vector<std::string>{"gone.bmp\n" + std::string(kNotFound)});
  const std::vector<std::pair<std::string, bool>> imported = {
      {"tex\\skin.bmp", true}, {"C:\\素材\\flat.bmp", true}, {absolute_, true}, {"gone.bmp", false}};
  ASSERT_EQ(Textures(), imported);

  // An imported mesh's names belong to the model's folder: saved elsewhere,
  // each found texture gets a name relative to the document; the absolute
  // name already finds its file and the lost one stays as written.
  SaveAs(dir_ + "/new/deep/doc.vko");
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/new/deep/doc.vko"));
  const std::vector<std::pair<std::string, bool>> moved = {
      {"../../old/tex/skin.bmp", true}, {"../../old/flat.bmp", true}, {absolute_, true}, {"gone.bmp", false}};
  EXPECT_EQ(Textures(), moved);
  EXPECT_EQ(Reopen(dir_ + "/new/deep/doc.vko"), std::vector<std::string>{"gone.bmp\n" + std::string(kNotFound)});
  EXPECT_EQ(Textures(), moved);

  // A save that fails keeps the names the document had: refused at once, or
  // on a disk that fills up while the file is written.
  boxes_.clear();
  SaveAs(dir_ + "/missing/doc.vko");
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Textures(), moved);
  std::filesystem::create_directories(dir_ + "/full");
  testsupport::WithFileSizeLimit(64, [&] { SaveAs(dir_ + "/full/doc.vko"); });
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(Textures(), moved);

  // Saved from the opened file back beside the model: the shortest names.
  SaveAs(dir_ + "/old/doc.vko");
  const std::vector<std::pair<std::string, bool>> home = {
      {"tex/skin.bmp", true}, {"flat.bmp", true}, {absolute_, true}, {"gone.bmp", false}};
  EXPECT_EQ(Textures(), home);
  EXPECT_EQ(Reopen(dir_ + "/old/doc.vko"), std::vector<std::string>{"gone.bmp\n" + std::string(kNotFound)});
  EXPECT_EQ(Textures(), home);

  // Saved again in the same folder, under the same name and another: nothing
  // changes.
  Command(ID_FILE_SAVE);
  SaveAs(dir_ + "/old/copy.vko");
  EXPECT_EQ(Textures(), home);
  EXPECT_EQ(Reopen(dir_ + "/old/copy.vko"), std::vector<std::string>{"gone.bmp\n" + std::string(kNotFound)});
  EXPECT_EQ(Textures(), home);
}

// Textures not found are told once for the import and once for the open, in
// one message naming each file once, however many materials and meshes use
// it; a texture that is found is not named.
TEST_F(SaveAsTexturesProgramTest, MissingTexturesAreToldInOneMessageEachNameOnce) {
  const std::string mqo = "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 4 {\n"
                          "\t\"a\" col(1 1 1 1) dif(1) tex(\"gone.bmp\")\n"
                          "\t\"b\" col(1 1 1 1) dif(1) tex(\"lost.bmp\")\n"
                          "\t\"c\" col(1 1 1 1) dif(1) tex(\"gone.bmp\")\n"
                          "\t\"d\" col(1 1 1 1) dif(1) tex(\"tex\\skin.bmp\")\n}\n"
                          "Object \"o\" {\n\tvisible 15\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
                          "\tface 4 {\n\t\t3 V(0 1 2) M(0)\n\t\t3 V(0 2 1) M(1)\n\t\t3 V(1 0 2) M(2)\n"
                          "\t\t3 V(1 2 0) M(3)\n\t}\n}\nEof\n";
  std::ofstream(dir_ + "/old/shared.mqo", std::ios::binary) << mqo;
  const std::vector<std::string> told = {"gone.bmp\nlost.bmp\n" + std::string(kNotFound)};
  ASSERT_TRUE(Start());
  CVeskDoc* doc = ActiveDoc();
  ASSERT_NE(doc, nullptr);
  boxes_.clear();
  ASSERT_EQ(doc->LoadMesh((dir_ + "/old/shared.mqo").c_str()), 1);
  EXPECT_EQ(boxes_, told);
  // A second import into the same document: the same names, told again once.
  boxes_.clear();
  ASSERT_EQ(doc->LoadMesh((dir_ + "/old/shared.mqo").c_str()), 1);
  EXPECT_EQ(boxes_, told);
  doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  SaveAs(dir_ + "/old/shared.vko");
  EXPECT_EQ(Reopen(dir_ + "/old/shared.vko"), told);
}
