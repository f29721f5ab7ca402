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
  std::filesystem::create_directories(folder.Path() / "tex");
  WriteFile(folder.Path() / "tex" / "cloth.bmp", "the cloth");
  EXPECT_EQ(FindTexturePath(found, "tex/cloth.bmp", ""), 1);
  EXPECT_EQ(std::string(found.GetPtr()), "./tex/cloth.bmp");
  // A name of one byte is a name.
  WriteFile(folder.Path() / "a", "the picture");
  EXPECT_EQ(FindTexturePath(found, "a", "."), 1);
  EXPECT_EQ(std::string(found.GetPtr()), "./a");
  EXPECT_EQ(FindTexturePath(found, "/gone/skin.bmp", ""), 1);
  EXPECT_EQ(std::string(found.GetPtr()), "./skin.bmp");
  // A name without a file part (a folder's) finds no file in that folder
  // nor beside the model.
  for (const char* name : {"tex/", "tex\\", "gone/"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindTexturePath(found, name, "."), 0);
  }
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

namespace {

// Runs the body with the working folder at the given one.
template <class BODY>
void InFolder(const std::filesystem::path& folder, BODY body) {
  char saved[4096] = {};
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  body();
  EXPECT_EQ(chdir(saved), 0);
}

}  // namespace

// What a document's texture name finds never depends on the working folder:
// a file of that name there is another file, and a folder started from the
// model's own gives the same names as any other.
TEST(TexturePath, TheWorkingFolderTakesNoPart) {
  testsupport::TempFolder folder("vesk_texture_");
  const std::filesystem::path model = folder.Path() / "model", elsewhere = folder.Path() / "elsewhere";
  std::filesystem::create_directories(model / "tex");
  std::filesystem::create_directories(elsewhere / "tex");
  std::filesystem::create_directories(folder.Path() / "a" / "b");
  WriteFile(model / "tex" / "skin.bmp", "the picture");
  WriteFile(elsewhere / "tex" / "cloth.bmp", "another file");
  std::filesystem::create_directories(elsewhere / "Z:" / "gone");
  WriteFile(elsewhere / "Z:" / "gone" / "cloth.bmp", "another file");
  InFolder(elsewhere, [&] {
    CTextString found;
    for (const char* name : {"tex\\cloth.bmp", "tex/cloth.bmp", "Z:\\gone\\cloth.bmp"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(FindTexturePath(found, name, model.c_str()), 0);
    }
  });
  // Started from the model's folder, a Save As two folders away gives the
  // name that finds the file from there.
  for (const std::filesystem::path& start : {model, elsewhere}) {
    SCOPED_TRACE(start.string());
    InFolder(start, [&] {
      CTextString rebased;
      ASSERT_EQ(RebaseTextureName(rebased, "tex\\skin.bmp", model.c_str(), (folder.Path() / "a" / "b").c_str(), 256), 1);
      EXPECT_EQ(std::string(rebased.GetPtr()), "../../model/tex/skin.bmp");
      // A folder kept for later is a whole path, whichever way it was named.
      CTextString whole;
      GetAbsolutePath(whole, "./tex/../tex");
      EXPECT_EQ(std::string(whole.GetPtr()), (start / "tex").string());
    });
  }
}

// A drive's name ("A:\" to "Z:\", either case) is absolute and finds no
// folder here, only its file part beside the model; the bytes just outside
// the range of letters make ordinary relative folder names.
TEST(TexturePath, DriveNamesFromAToZInEitherCaseAreAbsolute) {
  testsupport::TempFolder folder("vesk_texture_");
  WriteFile(folder.Path() / "skin.bmp", "the picture");
  const std::string base = folder.Path().string();
  for (const char* name : {"A:\\gone\\skin.bmp", "a:\\gone\\skin.bmp", "Z:\\gone\\skin.bmp", "z:\\gone\\skin.bmp"}) {
    SCOPED_TRACE(name);
    std::filesystem::create_directories(folder.Path() / std::string(name, 2) / "gone");
    WriteFile(folder.Path() / std::string(name, 2) / "gone" / "skin.bmp", "not the picture");
    CTextString found;
    ASSERT_EQ(FindTexturePath(found, name, base.c_str()), 1);
    EXPECT_EQ(std::string(found.GetPtr()), base + "/skin.bmp");
  }
  for (const char* name : {"@:/in/skin.bmp", "[:/in/skin.bmp", "`:/in/skin.bmp", "{:/in/skin.bmp"}) {
    SCOPED_TRACE(name);
    std::filesystem::create_directories(folder.Path() / std::string(name, 2) / "in");
    WriteFile(folder.Path() / std::string(name, 2) / "in" / "skin.bmp", "beside");
    CTextString found;
    ASSERT_EQ(FindTexturePath(found, name, base.c_str()), 1);
    EXPECT_EQ(std::string(found.GetPtr()), base + "/" + std::string(name, 2) + "/in/skin.bmp");
  }
  // Saved elsewhere, the drive's name becomes the way to the file beside
  // the model.
  std::filesystem::create_directories(folder.Path() / "new");
  CTextString rebased;
  ASSERT_EQ(RebaseTextureName(rebased, "Z:\\gone\\skin.bmp", base.c_str(), (folder.Path() / "new").c_str(), 256), 1);
  EXPECT_EQ(std::string(rebased.GetPtr()), "../skin.bmp");
}

// A file name with search wildcards names no texture, though a pattern would
// find one, and keeps its name through a save elsewhere; wildcards in the
// folders (allowed here) hide nothing.
TEST(TexturePath, WildcardsInTheFileNameFindNothingAndInFoldersAreOrdinaryBytes) {
  testsupport::TempFolder folder("vesk_texture_");
  const std::filesystem::path odd = folder.Path() / "a*b?c";
  std::filesystem::create_directories(odd / "t?x");
  std::filesystem::create_directories(folder.Path() / "new");
  WriteFile(odd / "skin.bmp", "the picture");
  WriteFile(odd / "t?x" / "cloth.bmp", "the cloth");
  CTextString found, rebased;
  for (const char* name : {"*.bmp", "sk?n.bmp", "skin.bm*", "t?x\\*", "gone\\sk*n.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindTexturePath(found, name, odd.c_str()), 0);
    EXPECT_EQ(RebaseTextureName(rebased, name, odd.c_str(), (folder.Path() / "new").c_str(), 256), 0);
  }
  ASSERT_EQ(FindTexturePath(found, "skin.bmp", odd.c_str()), 1);
  EXPECT_EQ(std::string(found.GetPtr()), (odd / "skin.bmp").string());
  ASSERT_EQ(FindTexturePath(found, "t?x\\cloth.bmp", odd.c_str()), 1);
  // A gone folder with wildcards in its name: the file part beside the
  // model is found.
  ASSERT_EQ(FindTexturePath(found, "g?ne\\sk*n\\skin.bmp", odd.c_str()), 1);
  EXPECT_EQ(std::string(found.GetPtr()), (odd / "skin.bmp").string());
  ASSERT_EQ(RebaseTextureName(rebased, "t?x\\cloth.bmp", odd.c_str(), (folder.Path() / "new").c_str(), 256), 1);
  EXPECT_EQ(std::string(rebased.GetPtr()), "../a*b?c/t?x/cloth.bmp");
}

// The longest relative name the field holds (255 bytes of 256) is kept; one
// byte more and the name becomes the file's absolute path.
TEST(TexturePath, ARebasedNameOfTheFieldsLastByteIsKeptAndOneMoreIsAbsolute) {
  testsupport::TempFolder folder("vesk_texture_");
  std::filesystem::path deep = folder.Path();
  for (int i = 0; i < 82; ++i) deep /= "d";
  std::filesystem::create_directories(deep);
  const std::string old = folder.Path().string();
  WriteFile(folder.Path() / "skin1.bmp", "the picture");   // 82 x "../" + 9 bytes = 255
  WriteFile(folder.Path() / "skin12.bmp", "the picture");  // 256
  CTextString rebased;
  ASSERT_EQ(RebaseTextureName(rebased, "skin1.bmp", old.c_str(), deep.c_str(), 256), 1);
  EXPECT_EQ(rebased.GetLength(), 255);
  EXPECT_EQ(std::string(rebased.GetPtr()).substr(246), "skin1.bmp");
  ASSERT_EQ(RebaseTextureName(rebased, "skin12.bmp", old.c_str(), deep.c_str(), 256), 1);
  EXPECT_EQ(std::string(rebased.GetPtr()), old + "/skin12.bmp");
}
