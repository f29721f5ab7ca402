// Both export plug-ins save over their targets as the program's own saves
// do: a write-protected target is refused with a message naming it, a kept
// target keeps its permissions, and a link is saved through.
#include <sys/stat.h>

#include <filesystem>
#include <iterator>

#include "ExportFixture.h"
#include "PluginTestSupport.h"

using namespace plugintest;

namespace {

// One triangle on the root joint, one motion.
FxCharacter SmallCharacter() {
  FxCharacter c;
  FxMaterial body;
  body.name = "body";
  c.materials = {body};
  FxMesh tri;
  tri.name = "tri";
  tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tri.uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  tri.faces = {{{0, 1, 2}, {}, 0}};
  c.meshes = {tri};
  FxJoint root(0, -1, "Root");
  root.keys[0] = {FxKey{0}};
  c.joints = {root};
  c.motions = {{0, "walk"}};
  return c;
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class ExportTargetTest : public ::testing::TestWithParam<const char*> {
 protected:
  int Export(const std::string& target) {
    CExportRecords records(SmallCharacter());
    return RunExport(GetParam(), records.Data(), target);
  }
  TempFolder m_folder;
};

TEST_P(ExportTargetTest, AWriteProtectedTargetIsRefusedWithItsNameEvenForTheAdministrator) {
  const std::string target = m_folder / "locked.out";
  WriteAll(target, "old");
  chmod(target.c_str(), 0444);
  CModalAnswers answers;
  EXPECT_EQ(Export(target), 0);
  ASSERT_EQ(answers.messages.size(), 1u);
  EXPECT_NE(answers.messages[0].text.find(target), std::string::npos);
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(ModeOf(target), 0444u);
  EXPECT_EQ(m_folder.Files(), std::vector<std::string>{"locked.out"});
}

TEST_P(ExportTargetTest, AReplacedTargetKeepsItsPermissionsAndALinkStaysALink) {
  std::filesystem::create_directories(m_folder.Path() / "real");
  const std::string real = m_folder / "real/kept.out";
  WriteAll(real, "old");
  chmod(real.c_str(), 0600);
  const std::string link = m_folder / "link.out";
  std::filesystem::create_symlink(real, link);
  // A name an earlier save used, planted as a link to another file.
  WriteAll(m_folder / "victim.txt", "keep");
  std::filesystem::create_symlink(m_folder / "victim.txt", real + ".vesktmp");
  CModalAnswers answers;
  EXPECT_EQ(Export(link), 1);
  EXPECT_TRUE(answers.messages.empty());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(ReadAll(real), "old");
  EXPECT_EQ(ModeOf(real), 0600u);
  EXPECT_EQ(ReadAll(m_folder / "victim.txt"), "keep");
  // Nothing else was made beside the real file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path() / "real"), {}), 2);
}

INSTANTIATE_TEST_SUITE_P(BothPlugins, ExportTargetTest, ::testing::Values(kQrlPlugin, kXPlugin));

}  // namespace
