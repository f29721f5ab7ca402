// Where a material's texture file is found from the name the model holds,
// and the name that finds it again from another folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "TexturePath.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

// An absolute name is never looked for inside the model's folder, even where
// the folder holds what joining the two would name (a folder "C:" is an
// ordinary folder here): the file part beside the model is what it finds.
TEST(TexturePath, AnAbsoluteNameIsNotLookedForInsideTheModelsFolder) {
  testsupport::TempFolder folder("vesk_texture_");
  const std::string base = folder.Path().string();
  WriteFile(folder.Path() / "skin.bmp", "the picture");
  for (const char* name : {"C:\\gone\\skin.bmp", "c:\\gone\\skin.bmp", "\\gone\\skin.bmp", "/gone/skin.bmp"}) {
    SCOPED_TRACE(name);
    // What joining the name to the folder would find instead.
    std::string joined = name;
    std::replace(joined.begin(), joined.end(), '\\', '/');
    const std::filesystem::path wrong = folder.Path() / joined.substr(joined[0] == '/' ? 1 : 0);
    std::filesystem::create_directories(wrong.parent_path());
    WriteFile(wrong, "not the picture");
    CTextString found;
    ASSERT_EQ(FindTexturePath(found, name, base.c_str()), 1);
    EXPECT_EQ(std::string(found.GetPtr()), base + "/skin.bmp");
  }
}

// No name finds nothing; no folder is the current one.
TEST(TexturePath, NoNameFindsNothingAndNoFolderIsTheCurrentOne) {
  testsupport::TempFolder folder("vesk_texture_");
  WriteFile(folder.Path() / "skin.bmp", "the picture");
  char saved[4096] = {};
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  CTextString found;
  EXPECT_EQ(FindTexturePath(found, nullptr, "."), 0);
  EXPECT_EQ(FindTexturePath(found, "", "."), 0);
  EXPECT_EQ(FindTexturePath(found, "skin.bmp", nullptr), 1);
  EXPECT_EQ(FindTexturePath(found, "/gone/skin.bmp", ""), 1);
  EXPECT_EQ(std::string(found.GetPtr()), "./skin.bmp");
  // The same folder, named two ways, needs no new name.
  CTextString rebased;
  EXPECT_EQ(RebaseTextureName(rebased, "skin.bmp", nullptr, folder.Path().c_str(), 256), 0);
  EXPECT_EQ(chdir(saved), 0);
}

// From a folder so deep that the way up does not fit the name's field, the
// name becomes the file's absolute path; a way that fits stays relative.
TEST(TexturePath, ARebasedNameIsRelativeWhereItFitsAndAbsoluteOtherwise) {
  testsupport::TempFolder folder("vesk_texture_");
  WriteFile(folder.Path() / "skin.bmp", "the picture");
  std::filesystem::path deep = folder.Path();
  for (int i = 0; i < 90; ++i) deep /= "d";
  std::filesystem::create_directories(deep);
  const std::string old = folder.Path().string();
  CTextString rebased;
  ASSERT_EQ(RebaseTextureName(rebased, "skin.bmp", old.c_str(), (folder.Path() / "d").c_str(), 256), 1);
  EXPECT_EQ(std::string(rebased.GetPtr()), "../skin.bmp");
  ASSERT_EQ(RebaseTextureName(rebased, "skin.bmp", old.c_str(), deep.c_str(), 256), 1);
  EXPECT_EQ(std::string(rebased.GetPtr()), old + "/skin.bmp");
}
