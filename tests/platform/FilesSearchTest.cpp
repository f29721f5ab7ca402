// File search, folders and the program's path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "afx_filefind.h"
#include "winbase.h"

namespace fs = std::filesystem;

namespace {

// Exercises the Win32-style file calls and MFC's CFileFind against a real folder, using
// std::filesystem to prepare the files and to cross-check many of the results. Each fixture test
// gets its own randomly named folder under the temp directory, which TearDown deletes with all its
// contents. Files are created from UTF-8 names, while the paths and results passed through the A
// functions are code page 932 bytes, so the tests also cover the conversion between the two.
// Search runs a whole find sequence and returns the names in the order delivered, which lets the
// tests compare order as well as content.
class FilesSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("vesk-files-" + std::to_string(std::random_device{}()));
    // Creates m_folder itself on the way to "sub", so the files below have somewhere to go.
    fs::create_directories(m_folder / "sub");
    // Created out of name order, so that directory order cannot pass for
    // sorting.
    for (const char8_t* name : {u8"b.so", u8"表.so", u8"A.so", u8"c.DLL", u8"readme.txt", u8"😀.so"})
      std::ofstream(m_folder / fs::path(name)) << "x";
  }
  void TearDown() override { fs::remove_all(m_folder); }

  std::string Folder() const { return m_folder.string(); }

  // An empty result means the first call failed, and the last error is then still there for the
  // caller. Otherwise FindFirstFileA has already filled in the first entry, hence the do loop that
  // stores before it advances.
  std::vector<std::string> Search(const std::string& pattern) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    // Read before FindClose, since a later call may change the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    return names;
  }

  fs::path m_folder;
};

using Names = std::vector<std::string>;

TEST_F(FilesSearchTest, ReturnsMatchingNamesSortedWithoutRegardToCase) {
  // "表" is code page 932 here; the name that has no code page 932 form is
  // left out.
  EXPECT_EQ(Search(Folder() + "/*.so"), (Names{"A.so", "b.so", "表.so"}));
  EXPECT_EQ(Search(Folder() + "\\*.SO"), (Names{"A.so", "b.so", "表.so"}));
  // "表" is two bytes in code page 932 (0x95 0x5C), so "?" has to match a character, not a byte, to
  // find it.
  EXPECT_EQ(Search(Folder() + "/?.so"), (Names{"A.so", "b.so", "表.so"}));
  EXPECT_EQ(Search(Folder() + "/read*"), (Names{"readme.txt"}));
  // The second byte of "表" equals a backslash. Splitting the path at the last such byte would
  // leave ".so" as the name to look for.
  EXPECT_EQ(Search(Folder() + "/表.so"), (Names{"表.so"}));
}

TEST_F(FilesSearchTest, DllPatternFindsTheSystemsSharedObjects) {
  // The mapping goes one way: "*.DLL" also finds .so files, while "*.so" in the test above does
  // not return c.DLL.
  EXPECT_EQ(Search(Folder() + "\\*.DLL"), (Names{"A.so", "b.so", "c.DLL", "表.so"}));
}

TEST_F(FilesSearchTest, StarDotStarListsEverythingWithTheDots) {
  // "sub" has no dot, yet "*.*" must match it as Windows does.
  EXPECT_EQ(Search(Folder() + "/*.*"), (Names{".", "..", "A.so", "b.so", "c.DLL", "readme.txt", "sub", "表.so"}));
}

TEST_F(FilesSearchTest, FailuresGiveWindowsErrors) {
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA((Folder() + "/*.xyz").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing folder is told apart from a folder without matches by the error code alone, as both
  // return INVALID_HANDLE_VALUE.
  EXPECT_EQ(FindFirstFileA((Folder() + "/none/*.so").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(FindNextFileA(reinterpret_cast<HANDLE>(0x1234), &data));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FilesSearchTest, FileFindWalksLikeMfc) {
  CFileFind finder;
  std::vector<std::string> paths;
  std::vector<bool> dirs;
  // MFC's loop: the last FindNextFile returns FALSE and its entry is valid.
  for (BOOL more = finder.FindFile((Folder() + "\\*.*").c_str()); more;) {
    more = finder.FindNextFile();
    // Skipping here is fine because `more` was already updated; it tells whether another entry
    // follows the current one.
    if (finder.IsDots()) continue;
    paths.push_back(finder.GetFilePath());
    dirs.push_back(finder.IsDirectory());
  }
  const std::string root = Folder() + "\\";
  EXPECT_EQ(paths, (Names{root + "A.so", root + "b.so", root + "c.DLL", root + "readme.txt", root + "sub",
                          root + "表.so"}));
  EXPECT_EQ(dirs, (std::vector<bool>{false, false, false, false, true, false}));
  // The finder still stands on its last entry, "表.so", after the loop. The title drops the
  // extension, and the length is the single "x" written by SetUp.
  EXPECT_STREQ(finder.GetFileTitle(), "表");
  EXPECT_EQ(finder.GetLength(), 1u);
  EXPECT_FALSE(finder.FindFile((Folder() + "/*.xyz").c_str()));
  EXPECT_FALSE(finder.FindNextFile());
}

TEST_F(FilesSearchTest, FoldersAreCreatedRemovedAndEntered) {
  // Both characters end in the byte 0x5C, so code that takes every such byte for a separator would
  // see the wrong folders.
  std::string japanese = Folder() + "/\x83\x5C\x95\x5C";  // "ソ表"
  EXPECT_TRUE(CreateDirectoryA(japanese.c_str(), NULL));
  EXPECT_TRUE(fs::is_directory(m_folder / fs::path(u8"ソ表")));
  EXPECT_FALSE(CreateDirectoryA(japanese.c_str(), NULL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA((Folder() + "/no/such").c_str(), NULL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA(japanese.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA((Folder() + "/b.so").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA((Folder() + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(DeleteFileA(japanese.c_str()));  // never a folder

  // The current directory belongs to the whole process. It is put back before the results are
  // checked and before the folder is removed.
  const fs::path before = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectoryA(japanese.c_str()));
  char buffer[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
  std::string current(buffer, length);
  // Too small a buffer gives the size needed, NUL included.
  DWORD needed = GetCurrentDirectoryA(3, buffer);
  fs::current_path(before);
  // The reported directory has its symbolic links resolved, so the temp path is made canonical
  // before comparing.
  EXPECT_EQ(current, fs::canonical(m_folder).string() + "/\x83\x5C\x95\x5C");
  EXPECT_EQ(needed, length + 1);

  EXPECT_TRUE(RemoveDirectoryA(japanese.c_str()));
  EXPECT_TRUE(DeleteFileA((Folder() + "/b.so").c_str()));
  EXPECT_FALSE(fs::exists(m_folder / "b.so"));
}

TEST_F(FilesSearchTest, FilesAreMovedAndReplaceOnlyWhenAsked) {
  const std::string from = Folder() + "/b.so";
  const std::string japanese = Folder() + "\\\x95\x5C.so";  // "表.so" after a backslash separator
  EXPECT_FALSE(MoveFileExA(from.c_str(), japanese.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Even with the replace flag, a file may not take the place of a folder.
  EXPECT_FALSE(MoveFileExA(from.c_str(), (Folder() + "/sub").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The source now differs from the "x" in the target, so reading "new" afterwards proves that the
  // content was replaced.
  std::ofstream(m_folder / "b.so") << "new";
  ASSERT_TRUE(MoveFileExA(from.c_str(), japanese.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(fs::exists(m_folder / "b.so"));
  std::ifstream moved(m_folder / fs::path(u8"表.so"));
  std::string content;
  moved >> content;
  EXPECT_EQ(content, "new");
  EXPECT_FALSE(MoveFileExA((Folder() + "/none").c_str(), (Folder() + "/other").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ProgramFileName, IsTheRunningProgramAndFollowsWindowsTruncation) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::string(path, length), fs::canonical("/proc/self/exe").string());
  char shortBuffer[5];
  // With 5 bytes, 4 characters and a NUL fit: "/usr/bin/x" would give "/usr". The return value is
  // the buffer size, not the length of the text.
  EXPECT_EQ(GetModuleFileNameA(NULL, shortBuffer, sizeof shortBuffer), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(shortBuffer), std::string(path, 4));
}

}  // namespace
