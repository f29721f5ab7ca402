/*
 * Checks a stdio-style file class and the indenting dump writer that shares its Open and Close
 * calls. Tests that need real files run in a fixture that makes a folder first and gives it up
 * afterwards. The usual path is to open, write, close and then read the raw bytes back, because
 * buffered output is only sure to be on disk after the close. The dump tests also follow the
 * indentation level, which the writer keeps between lines and which decides how many tabs go in
 * front of each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "DumpContext.h"
#include "QZList.h"
#include "StdFile.h"
#include "TempFolder.h"
#include "TextString.h"

namespace {
namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_holder_ = std::make_unique<testsupport::TempFolder>("vesk_stdfile_");
    folder_ = folder_holder_->Path();
  }
  void TearDown() override { folder_holder_.reset(); }

  std::string PathOf(const char* name) const { return (folder_ / name).string(); }

  // Binary mode hands CR and LF bytes to the comparison unchanged. A file that can't be opened
  // reads as an empty string, so a test expecting text fails on the comparison and not on an
  // exception.
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes it, so
  // the bytes are there for the test's next open.
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Owns the folder; folder_ is only a copy of its path and doesn't keep the folder alive.
  std::unique_ptr<testsupport::TempFolder> folder_holder_;
  fs::path folder_;
};

// The two empty classes exist for their names: each gives its tests a suite of their own with the
// same folder handling.
class StdFileOnDisk : public TempFolder {};
class DumpToFile : public TempFolder {};
}  // namespace

// The values for "nothing done" differ by call: transfers and the length give 0, GetChar and
// PutString give -1, Seek gives something other than 0, and Close still gives 1.
TEST(StdFile, WithoutStreamEveryOperationTransfersNothing) {
  CStdFile file;
  char buffer[4] = {};
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Read(buffer, 4), 0);
  EXPECT_EQ(file.Write("abc", 3), 0);
  EXPECT_EQ(file.WriteString(CTextString("abc")), 0);
  EXPECT_EQ(file.GetChar(), -1);
  EXPECT_EQ(file.PutString("abc"), -1);
  EXPECT_EQ(file.GetLength(), 0);
  EXPECT_NE(file.Seek(0, 0), 0);
  file.Rewind();
  EXPECT_EQ(file.Close(), 1);
  EXPECT_FALSE(file.IsOpen());
}

TEST(StdFile, CloseReportsDataTheDeviceRefused) {
  // The device takes the open and the buffered write, then fails the flush.
  CStdFile file;
  ASSERT_EQ(file.Open("/dev/full", "wb"), 1);
  // Three bytes fit in the stream's buffer, so Write counts them as written. The failure shows
  // only in Close, whose result is therefore the one to check for lost data.
  EXPECT_EQ(file.Write("abc", 3), 3);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(StdFileOnDisk, FailedOpenKeepsTheOpenStream) {
  CStdFile file;
  ASSERT_EQ(file.Open(PathOf("kept.bin").c_str(), "wb"), 1);
  EXPECT_EQ(file.Write("ab", 2), 2);
  // One open fails for want of the folder, the other for want of the file. Had either closed the
  // old stream first, "cd" could not follow "ab" in kept.bin.
  EXPECT_EQ(file.Open(PathOf("no_such_folder/x.bin").c_str(), "wb"), 0);
  EXPECT_EQ(file.Open(PathOf("missing.bin").c_str(), "rb"), 0);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Write("cd", 2), 2);
  file.Close();
  EXPECT_EQ(ReadBytes(PathOf("kept.bin")), "abcd");
}

TEST_F(StdFileOnDisk, SuccessfulOpenReplacesTheOpenStream) {
  CStdFile file;
  ASSERT_EQ(file.Open(PathOf("first.bin").c_str(), "wb"), 1);
  file.Write("one", 3);
  ASSERT_EQ(file.Open(PathOf("second.bin").c_str(), "wb"), 1);
  // The first stream was closed, so its buffered bytes reached the disk.
  EXPECT_EQ(ReadBytes(PathOf("first.bin")), "one");
  file.Write("two", 3);
  file.Close();
  EXPECT_EQ(ReadBytes(PathOf("first.bin")), "one");
  EXPECT_EQ(ReadBytes(PathOf("second.bin")), "two");
}

TEST_F(StdFileOnDisk, GetLengthKeepsTheReadPosition) {
  WriteBytes(PathOf("digits.bin"), "0123456789");
  CStdFile file;
  ASSERT_EQ(file.Open(PathOf("digits.bin").c_str(), "rb"), 1);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 3), 3);
  EXPECT_EQ(file.GetLength(), 10);
  EXPECT_EQ(file.Read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "34");
  // Five of the ten bytes are read by now, so a request for eight gets the remaining five and the
  // next one gets 0.
  EXPECT_EQ(file.Read(buffer, 8), 5);
  EXPECT_EQ(file.Read(buffer, 8), 0);
}

TEST_F(StdFileOnDisk, GetCharSeekAndRewind) {
  // The literal is split because a hex escape swallows every hex digit after it: unsplit, the 8
  // and 9 would become part of \xFF.
  WriteBytes(PathOf("bytes.bin"), std::string("A\xFF" "89", 4));
  CStdFile file;
  ASSERT_EQ(file.Open(PathOf("bytes.bin").c_str(), "rb"), 1);
  EXPECT_EQ(file.GetChar(), 'A');
  EXPECT_EQ(file.GetChar(), 0xFF);  // bytes above 127 are not negative
  // The second argument is the origin as in fseek: 0 the start, 1 the current position, 2 the end.
  // Origin 3 is none of these and must be refused.
  EXPECT_EQ(file.Seek(-1, 2), 0);
  EXPECT_EQ(file.GetChar(), '9');
  EXPECT_EQ(file.GetChar(), -1);
  EXPECT_NE(file.Seek(0, 3), 0);
  file.Rewind();
  EXPECT_EQ(file.GetChar(), 'A');
  // Reading 'A' left the position at 1, so one step on skips the 0xFF byte and lands on '8'.
  EXPECT_EQ(file.Seek(1, 1), 0);
  EXPECT_EQ(file.GetChar(), '8');
  EXPECT_EQ(file.Seek(0, 0), 0);
  EXPECT_EQ(file.GetChar(), 'A');
}

TEST_F(StdFileOnDisk, StringsAreWrittenWithoutTheirTerminator) {
  CStdFile file;
  ASSERT_EQ(file.Open(PathOf("text.bin").c_str(), "wb"), 1);
  EXPECT_EQ(file.WriteString(CTextString("")), 0);
  EXPECT_EQ(file.WriteString(CTextString()), 0);
  EXPECT_EQ(file.WriteString(CTextString("abc")), 3);
  // PutString promises only a value that isn't negative, unlike WriteString, which returns the
  // byte count.
  EXPECT_GE(file.PutString("de"), 0);
  EXPECT_GE(file.PutString(""), 0);
  file.Close();
  EXPECT_EQ(ReadBytes(PathOf("text.bin")), "abcde");
}

TEST_F(DumpToFile, DumpLinesCarryOneTabPerLevel) {
  CMEDumpContext dc;
  ASSERT_EQ(dc.Open(PathOf("dump.txt").c_str(), "wb"), 1);
  EXPECT_EQ(dc.WriteLine(CTextString("top\n")), 4);
  for (int i = 0; i < 3; ++i) dc.Indent();
  // The result counts the tabs too: three of them and the five characters of "deep\n" make 8.
  EXPECT_EQ(dc.WriteLine(CTextString("deep\n")), 8);
  dc.Unindent();
  EXPECT_EQ(dc.WriteLine(CTextString("\n")), 3);
  dc.Unindent();
  dc.Unindent();
  dc.Unindent();  // already at 0: stays there
  EXPECT_EQ(dc.GetIndent(), 0);
  EXPECT_EQ(dc.WriteLine(CTextString("back")), 4);  // nothing added to the text
  dc.Close();
  EXPECT_EQ(ReadBytes(PathOf("dump.txt")), "top\n\t\t\tdeep\n\t\t\nback");
}

TEST_F(DumpToFile, DumpIndentationIsHeldAtOneHundred) {
  CMEDumpContext dc;
  ASSERT_EQ(dc.Open(PathOf("deep.txt").c_str(), "wb"), 1);
  // The call past the limit isn't remembered, so a single Unindent goes from 100 straight to 99.
  for (int i = 0; i < 101; ++i) dc.Indent();
  EXPECT_EQ(dc.GetIndent(), 100);
  EXPECT_EQ(dc.WriteLine(CTextString("x")), 101);
  dc.Unindent();
  EXPECT_EQ(dc.GetIndent(), 99);
  dc.Close();
  EXPECT_EQ(ReadBytes(PathOf("deep.txt")), std::string(100, '\t') + "x");
}

TEST(DumpContext, WithoutStreamWritesNothingButKeepsTheLevel) {
  CMEDumpContext dc;
  dc.Indent();
  EXPECT_EQ(dc.WriteLine(CTextString("line\n")), 0);
  EXPECT_EQ(dc.GetIndent(), 1);
}

TEST_F(DumpToFile, DwordListDumpWritesCountAndSignedElements) {
  // A dump opens with a line end at the current level, hence the lone tab before it at level 1.
  // The count line follows at that level and the elements one level deeper. Elements print as
  // signed 32-bit numbers, so 0xFFFFFFFF becomes -1.
  struct Case {
    std::initializer_list<DWORD> values;
    int level;
    const char* expected;
  } cases[] = {
      {{5, 12}, 0, "\nCQZListDWORD:2\n\t5\n\t12\n"},
      {{}, 0, "\nCQZListDWORD:0\n"},
      {{0xFFFFFFFFu, 0x80000000u}, 1, "\t\n\tCQZListDWORD:2\n\t\t-1\n\t\t-2147483648\n"},
  };
  for (const Case& c : cases) {
    CQZListDWORD list;
    for (DWORD v : c.values) list.AddTail(v);
    CMEDumpContext dc;
    // Opening with "wb" empties the file, so the cases can share one path.
    ASSERT_EQ(dc.Open(PathOf("list.txt").c_str(), "wb"), 1);
    for (int i = 0; i < c.level; ++i) dc.Indent();
    DumpDWORDList(dc, list);
    EXPECT_EQ(dc.GetIndent(), c.level);
    dc.Close();
    EXPECT_EQ(ReadBytes(PathOf("list.txt")), c.expected);
  }
}

// Streams on Linux treat text and binary alike, so the CR has to come from the class itself when
// the mode holds a "t".
TEST_F(DumpToFile, TextModeStoresEachLineEndAsCRLF) {
  CMEDumpContext dc;
  ASSERT_EQ(dc.Open(PathOf("report.txt").c_str(), "wt"), 1);
  dc.WriteLine(CTextString("Doc\n"));
  dc.Indent();
  dc.WriteLine(CTextString("\n"));
  dc.Close();
  EXPECT_EQ(ReadBytes(PathOf("report.txt")), "Doc\r\n\t\r\n");
}
