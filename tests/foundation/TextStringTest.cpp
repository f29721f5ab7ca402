/*
 * Pins down the behaviour of the text class that callers can come to depend on: how storage grows,
 * what null and missing storage mean, how numbers are read and formatted, and how paths are split.
 * Most tests build a string, call one operation and compare the text and its length. Several pass
 * a string a pointer into its own storage, where growing or overwriting the block could destroy
 * the source. Tables of cases carry the formatting and path rules, so a changed rule shows up as a
 * failing row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "TempFolder.h"
#include "TextString.h"

namespace {

// Uses the stored length and not the first NUL, so a wrong length fails the comparison even where
// the characters look right.
std::string Text(const CTextString& s) {
  return std::string(s.GetPtr(), static_cast<size_t>(s.GetLength()));
}

std::string Repeat(char c, int n) {
  return std::string(static_cast<size_t>(n), c);
}

}  // namespace

TEST(TextString, StorageGrowsInStepsOf256AndNeverShrinks) {
  CTextString s("");
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetCapacity(), 256);
  // Capacity includes the NUL: 255 characters fill 256 bytes exactly, 256 need 257 and so take
  // 512, and 600 need 601 and take 768.
  s = Repeat('a', 255).c_str();
  EXPECT_EQ(s.GetCapacity(), 256);
  s = Repeat('a', 256).c_str();
  EXPECT_EQ(s.GetCapacity(), 512);
  s = Repeat('b', 600).c_str();
  s = "abc";
  EXPECT_EQ(s.GetCapacity(), 768);
  EXPECT_EQ(Text(s), "abc");

  // The cast names the pointer constructor. Null gives the empty text but still takes a first
  // block of 256, unlike the default constructor, which takes none.
  CTextString fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(fromNull.GetLength(), 0);
  EXPECT_EQ(fromNull.GetCapacity(), 256);
}

TEST(TextString, StringWithoutStorageIsTheEmptyText) {
  CTextString s;
  EXPECT_EQ(s.GetCapacity(), 0);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_STREQ(s.GetPtr(), "");
  EXPECT_EQ(s.Compare(CTextString()), 0);
  EXPECT_TRUE(s == nullptr);
  EXPECT_TRUE(s == "");
  EXPECT_FALSE(s != nullptr);
  EXPECT_EQ(s.Find("a", 0), -1);
  EXPECT_EQ(s.ReverseFind('a'), -1);
  EXPECT_EQ(s.GetAt(0), 0);
  // A call that finds no directory or extension returns 0 and leaves the output alone, so callers
  // must look at the result before using the text.
  CTextString out("keep");
  EXPECT_EQ(s.GetDirectory(out), 0);
  EXPECT_EQ(s.GetExtension(out), 0);
  EXPECT_EQ(Text(out), "keep");
  char buffer[4] = {'x', 'x', 'x', 'x'};
  s.CopyTo(buffer, 4);
  EXPECT_EQ(buffer[0], 0);
  s.Empty();
  EXPECT_EQ(s.GetCapacity(), 0);
}

TEST(TextString, AssignCopiesExactlyTheGivenBytes) {
  CTextString s;
  s.Assign("abcdef", 3);
  EXPECT_EQ(Text(s), "abc");
  // A null source empties the text whatever length comes with it.
  s.Assign(nullptr, 5);
  EXPECT_EQ(Text(s), "");
  // A length of -1 means up to the terminating NUL.
  s.SetText("xy", -1);
  EXPECT_EQ(Text(s), "xy");
  CTextString copy(s);
  copy.CopyFrom(CTextString("long text"), -1);
  EXPECT_EQ(Text(copy), "long text");
  EXPECT_EQ(Text(s), "xy");
  CTextString part("abcdef", 2);
  EXPECT_EQ(Text(part), "ab");
}

TEST(TextString, AssignAndAppendFromOwnText) {
  CTextString s(Repeat('q', 250).c_str());
  // 500 characters don't fit in 256 bytes, so the block is replaced while the source still points
  // into the old one. The old bytes must stay readable until they are copied.
  EXPECT_EQ(s.Append(s.GetPtr()), 500);
  EXPECT_EQ(Text(s), Repeat('q', 500));
  // Source and target overlap here, three bytes apart in the same block.
  s.Assign(s.GetPtr(3), 4);
  EXPECT_EQ(Text(s), "qqqq");
  EXPECT_EQ(s.Append(nullptr), -1);
  EXPECT_EQ(Text(s), "qqqq");
  // Without growth the source and the appended bytes share one block.
  s.SetAt(0, 'a');
  // The first appended byte lands on the NUL that ends the source. The length must therefore be
  // taken before copying; a loop looking for the NUL as it goes would miss it. Four characters
  // plus three make 7.
  EXPECT_EQ(s.Append(s.GetPtr(1)), 7);
  EXPECT_EQ(Text(s), "aqqqqqq");
}

TEST(TextString, CopyToCutsToTheBuffer) {
  CTextString s("abcdef");
  char small[4];
  // The size counts the NUL, so four bytes hold three characters. With -1 there is no limit and
  // the buffer must be large enough for the whole text.
  s.CopyTo(small, 4);
  EXPECT_STREQ(small, "abc");
  char whole[16];
  s.CopyTo(whole, -1);
  EXPECT_STREQ(whole, "abcdef");
}

TEST(TextString, FindReturnsOffsetFromStart) {
  CTextString s("abcabc");
  EXPECT_EQ(s.Find("c", 1), 1);
  // The offset counts from the start position: the "c" at index 5 is 2 past index 3. Callers must
  // add the start back to get an index. ReverseFind gives the plain index.
  EXPECT_EQ(s.Find("c", 3), 2);
  EXPECT_EQ(s.Find("ab", 0), 0);
  EXPECT_EQ(s.Find("x", 0), -1);
  EXPECT_EQ(s.Find("a", 6), -1);
  EXPECT_EQ(s.Find(nullptr, 0), -1);
  EXPECT_EQ(s.ReverseFind('b'), 4);
}

TEST(TextString, LeftRightNeverReachPastTheText) {
  CTextString s("abc");
  CTextString out;
  s.GetRight(out, 10);
  EXPECT_EQ(Text(out), "abc");
  s.GetRight(out, 2);
  EXPECT_EQ(Text(out), "bc");
  s.GetLeft(out, 2);
  EXPECT_EQ(Text(out), "ab");
  // Negative counts give an empty text and counts past the end give the whole text.
  s.GetLeft(out, -1);
  EXPECT_EQ(Text(out), "");
  s.GetRight(out, -1);
  EXPECT_EQ(Text(out), "");
  EXPECT_EQ(Text(s.Left(10)), "abc");
  EXPECT_EQ(Text(s.Left(1)), "a");
}

TEST(TextString, SetAtKeepsATerminatingNul) {
  CTextString s(Repeat('a', 255).c_str());
  ASSERT_EQ(s.GetCapacity(), 256);
  // Index 255 holds the NUL of a full block. Overwriting it makes the text 256 long, so the block
  // must grow to make room for a new NUL.
  s.SetAt(255, 'z');
  EXPECT_EQ(s.GetLength(), 256);
  EXPECT_EQ(s.GetCapacity(), 512);
  EXPECT_EQ(s.GetPtr()[256], 0);
  // Writing 0 inside the text cuts it there, and the length follows.
  s.SetAt(3, 0);
  EXPECT_EQ(Text(s), "aaa");
  EXPECT_EQ(s.GetAt(1), 'a');
  EXPECT_EQ(s.GetAt(-1), 0);
  EXPECT_EQ(s.GetAt(9999), 0);
}

TEST(TextString, BuildingAndCaseConversion) {
  CTextString s("Ab");
  // Concat and + build new strings; s itself stays "Ab".
  EXPECT_EQ(Text(s.Concat("cd")), "Abcd");
  EXPECT_EQ(Text(s), "Ab");
  EXPECT_EQ(Text(s + "x"), "Abx");
  EXPECT_EQ(Text(s + CTextString("y")), "Aby");
  CTextString mixed("aZ1_q");
  EXPECT_STREQ(mixed.MakeUpper(), "AZ1_Q");
  EXPECT_STREQ(mixed.MakeLower(), "az1_q");
}

TEST(TextString, ComparisonIsByteForByte) {
  CTextString s("abc");
  EXPECT_TRUE(s == "abc");
  EXPECT_FALSE(s == "abcd");
  EXPECT_TRUE(s != "ab");
  // "abc" sorts before "abd", yet the result is 1: it tells only that the texts differ and can't
  // be used for sorting.
  EXPECT_EQ(s.Compare(CTextString("abd")), 1);
  CPathString path;
  path = "dir\\file";
  CTextString name;
  path.GetFileName(name);
  EXPECT_EQ(Text(name), "file");
}

TEST(TextString, IsNumberFollowsTheEditFieldRules) {
  struct Case {
    const char* text;
    BOOL number;
  };
  // Spaces may stand only at the ends, a minus only in front, and a dot needs a digit before it.
  // Blanks alone or a lone minus also pass, so a true result doesn't promise that there is a digit
  // to read.
  const Case cases[] = {
      {"12.5", 1}, {"-3", 1},  {"5.", 1},    {" 12 ", 1},  {"   ", 1}, {"-", 1},   {"0", 1},
      {"", 0},     {".5", 0},  {"-.5", 0},   {"1 2", 0},   {"1-2", 0}, {"1.2.3", 0},
      {"1e5", 0},  {"+1", 0},  {"--1", 0},   {"3-", 0},    {"1.-", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CTextString(c.text).IsNumber(), c.number) << '"' << c.text << '"';
}

TEST(TextString, ToIntAndToFloatReadTheLeadingNumber) {
  EXPECT_EQ(CTextString("abc").ToInt(), 0);
  EXPECT_EQ(CTextString(" 42x").ToInt(), 42);
  EXPECT_EQ(CTextString("\t-17").ToInt(), -17);
  EXPECT_EQ(CTextString("+8").ToInt(), 8);
  // Integers out of range stop at the nearest limit, while 1e40 as a float becomes infinity.
  EXPECT_EQ(CTextString("99999999999").ToInt(), INT_MAX);
  EXPECT_EQ(CTextString("-99999999999").ToInt(), INT_MIN);
  EXPECT_EQ(CTextString().ToInt(), 0);

  EXPECT_EQ(CTextString("abc").ToFloat(), 0.0f);
  EXPECT_EQ(CTextString("-1.5e1").ToFloat(), -15.0f);
  EXPECT_EQ(CTextString(" 2.25 rest").ToFloat(), 2.25f);
  EXPECT_EQ(CTextString("5.").ToFloat(), 5.0f);
  EXPECT_EQ(CTextString("+0.5").ToFloat(), 0.5f);
  EXPECT_EQ(CTextString(".").ToFloat(), 0.0f);
  EXPECT_TRUE(std::isinf(CTextString("1e40").ToFloat()));
  EXPECT_EQ(CTextString("0.1").ToFloat(), 0.1f);
}

TEST(TextString, FormatIntPadsAfterTheSign) {
  struct Case {
    int value;
    int width;
    int flags;
    std::string text;
  };
  // The width counts digits without the sign: -42 at width 5 has five places after the minus. The
  // fill goes between sign and digits, a width smaller than the number cuts nothing, and a huge
  // one is held to 254, which gives 253 zeros and the 7.
  const Case cases[] = {
      {42, 5, 0, "   42"},
      {-42, 5, 4, "-00042"},
      {-42, 5, 0, "-   42"},
      {0, 10, 1, "0"},
      {123, 2, 0, "123"},
      {5, 3, 9, " 5"},
      {0, 3, 4, "000"},
      {INT_MIN, 10, 1, "-2147483648"},
      {INT_MAX, 0, 0, "2147483647"},
      {7, 100000, 4, Repeat('0', 253) + "7"},
  };
  for (const Case& c : cases) {
    CTextString s;
    EXPECT_EQ(s.FormatInt(c.value, c.width, c.flags), static_cast<int>(c.text.size()));
    EXPECT_EQ(Text(s), c.text) << c.value << " width " << c.width << " flags " << c.flags;
  }
}

TEST(TextString, FormatFloatRoundsHalfAwayFromZeroOnTheExactValue) {
  struct Case {
    float value;
    int width;
    int decimals;
    int flags;
    const char* text;
  };
  // The width counts digits but neither the sign nor the dot, so 1.5 at width 10 is 11 characters
  // long. 0.125 and 2.5 are exact in binary and, as true halves, round away from zero to 0.13 and
  // 3. 1.005f is stored slightly below 1.005 and gives 1.00. With flags 1, a value that merely
  // rounds to zero shrinks to "0" and keeps its minus, while a true zero of either sign is written
  // out to ten digits.
  const Case cases[] = {
      {1.5f, 10, 5, 0, "    1.50000"},
      {1.5f, 10, 5, 5, "1.500000000"},
      {0.05f, 10, 5, 1, "0.05000"},
      {2.0f, 10, 0, 1, "2"},
      {-0.25f, 10, 5, 1, "-0.25000"},
      {123.456789f, 10, 5, 1, "123.45679"},
      {0.000001f, 10, 5, 1, "0"},
      {-0.000001f, 10, 5, 1, "-0"},
      {0.0f, 10, 5, 1, "0.000000000"},
      {-0.0f, 10, 5, 1, "0.000000000"},
      {0.125f, 10, 2, 1, "0.13"},
      {-0.125f, 10, 2, 1, "-0.13"},
      {2.5f, 10, 0, 1, "3"},
      {0.5f, 10, 0, 1, "1"},
      {1.005f, 10, 2, 1, "1.00"},
      {9.999996f, 10, 5, 1, "10.00000"},
      {1.5f, 10, 5, 9, " 1.50000"},
      {-1.5f, 10, 5, 4, "-00001.50000"},
      {1234567.0f, 3, 1, 0, "1234567.0"},
  };
  for (const Case& c : cases) {
    CTextString s;
    s.FormatFloat(c.value, c.width, c.decimals, c.flags);
    EXPECT_EQ(Text(s), c.text) << c.value << " (" << c.width << ", " << c.decimals << ", " << c.flags << ")";
  }
}

TEST(TextString, FormatFloatOfInfinityAndNanIsDefined) {
  CTextString s;
  s.FormatFloat(std::numeric_limits<float>::infinity(), 10, 5, 1);
  EXPECT_EQ(Text(s), "inf");
  s.FormatFloat(-std::numeric_limits<float>::infinity(), 10, 5, 1);
  EXPECT_EQ(Text(s), "-inf");
  // NaN comes out as the same text as zero, so the output alone can't tell the two apart.
  s.FormatFloat(std::numeric_limits<float>::quiet_NaN(), 10, 5, 1);
  EXPECT_EQ(Text(s), "0.000000000");
  // The largest float is written out in full, 39 digits before the dot, so the formatting needs
  // room for far more than the width asked.
  s.FormatFloat(3.4028235e38f, 10, 5, 1);
  EXPECT_EQ(Text(s), "340282346638528859811704183484516925440.00000");
}

// A width or decimal count from an unchecked caller cannot overflow the
// padding arithmetic or ask for gigabytes: both are held to 254.
TEST(TextString, FormatFloatHoldsHugeWidthsAndDecimals) {
  CTextString s;
  s.FormatFloat(1.5f, INT_MAX, 1, 4);
  // 254 digits and the dot make 255 characters.
  EXPECT_EQ(Text(s).size(), 255u);
  EXPECT_EQ(Text(s).substr(Text(s).size() - 3), "1.5");
  s.FormatFloat(0.0f, INT_MAX, 0, 1);
  EXPECT_EQ(Text(s), "0." + std::string(253, '0'));
  // Here the decimals are held to 254: the 25 and 252 zeros.
  s.FormatFloat(0.25f, 0, INT_MAX, 1);
  EXPECT_EQ(Text(s), "0.25" + std::string(252, '0'));
}

namespace {

// Switches the C library to German number conventions (decimal comma), as the
// user-interface toolkit does for a German user. The locale is built into a
// temporary folder when the machine has none installed.
bool UseGermanNumbers() {
  // Systems spell the name of the same installed locale differently, so each spelling is tried
  // before one is built.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) return true;
  }
  // The process's own folder: another test process may be building the same
  // locale at this moment.
  static const testsupport::TempFolder locales("vesk_locales_");
  const std::filesystem::path& folder = locales.Path();
  std::error_code error;
  const std::filesystem::path locale = folder / "de_DE.UTF-8";
  // The error_code form returns false on a failed check where the other form would throw.
  if (!std::filesystem::exists(locale, error)) {
    const std::string command = "localedef -i de_DE -f UTF-8 '" + locale.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
  }
  // glibc looks for locales in the folder LOCPATH names, so it must be set before setlocale. It
  // stays set for the rest of the process, so the folder has to last as long, which the static
  // object sees to.
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

}  // namespace

TEST(TextString, NumbersIgnoreTheCLocale) {
  if (!UseGermanNumbers()) GTEST_SKIP() << "no German locale can be made on this machine";
  char probe[16];
  // Shows that the decimal comma is in force. Without this check the test could pass under the C
  // locale and prove nothing.
  std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale really uses a decimal comma";
  CTextString s;
  s.FormatFloat(1.5f, 10, 5, 1);
  const std::string formatted = Text(s);
  const float parsed = CTextString("1.5").ToFloat();
  const BOOL number = CTextString("2.5").IsNumber();
  // The results are gathered under the German locale and compared after switching back, so that
  // later tests in the same process run with the usual decimal point.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(formatted, "1.50000");
  EXPECT_EQ(parsed, 1.5f);
  EXPECT_EQ(number, 1);
}

TEST(TextString, PathPartsSplitAtEitherSeparator) {
  struct Case {
    const char* path;
    BOOL hasDirectory;
    const char* directory;
    const char* fileName;
    const char* title;
    BOOL hasExtension;
    const char* extension;
  };
  // Only a dot after the last separator starts an extension, so "my.dir\\model" has none. For
  // "\\root.txt" the directory is found but empty, so the return value and not the text tells
  // whether there was a separator.
  const Case cases[] = {
      {"C:\\data\\model.vko", 1, "C:\\data", "model.vko", "model", 1, "vko"},
      {"model", 0, "", "model", "model", 0, ""},
      {"C:/data/model.vko", 1, "C:/data", "model.vko", "model", 1, "vko"},
      {"C:\\mixed/dir\\a.b.c", 1, "C:\\mixed/dir", "a.b.c", "a.b", 1, "c"},
      {"C:\\my.dir\\model", 1, "C:\\my.dir", "model", "model", 0, ""},
      {"\\root.txt", 1, "", "root.txt", "root", 1, "txt"},
      {"dir\\", 1, "dir", "", "", 0, ""},
      {"", 0, "", "", "", 0, ""},
  };
  for (const Case& c : cases) {
    const CTextString path(c.path);
    // The marker text shows whether a call that returns 0 has written to its output.
    CTextString directory("untouched");
    CTextString fileName;
    CTextString title;
    CTextString extension("untouched");
    EXPECT_EQ(path.GetDirectory(directory), c.hasDirectory) << c.path;
    EXPECT_EQ(Text(directory), c.hasDirectory ? c.directory : "untouched") << c.path;
    EXPECT_EQ(path.GetFileName(fileName), 1);
    EXPECT_EQ(Text(fileName), c.fileName) << c.path;
    EXPECT_EQ(path.GetFileTitle(title), 1);
    EXPECT_EQ(Text(title), c.title) << c.path;
    EXPECT_EQ(path.GetExtension(extension), c.hasExtension) << c.path;
    EXPECT_EQ(Text(extension), c.hasExtension ? c.extension : "untouched") << c.path;
  }
}

TEST(TextString, PathsNeverSplitInsideADoubleByteCharacter) {
  // In code page 932 both characters end in the byte of a backslash.
  ASSERT_EQ(std::string("表"), "\x95\x5C");
  // These checks stop the test if the literals were stored in another encoding: without a 0x5C
  // byte in the characters, the rest would show nothing.
  ASSERT_EQ(std::string("ソ"), "\x83\x5C");
  // A search for the plain byte would take the second half of 表 for the last separator and leave
  // ".mqo" as the file name. The split has to step over both bytes of such a character together.
  const CTextString path("C:\\ソフト\\表.mqo");
  CTextString part;
  ASSERT_EQ(path.GetDirectory(part), 1);
  EXPECT_EQ(Text(part), "C:\\ソフト");
  path.GetFileName(part);
  EXPECT_EQ(Text(part), "表.mqo");
  path.GetFileTitle(part);
  EXPECT_EQ(Text(part), "表");
  ASSERT_EQ(path.GetExtension(part), 1);
  EXPECT_EQ(Text(part), "mqo");

  const CTextString bare("表");
  CTextString out("untouched");
  // There is no separator here, so the 0x5C byte must not make one: the call returns 0, and the
  // file name is the whole text.
  EXPECT_EQ(bare.GetDirectory(out), 0);
  bare.GetFileName(out);
  EXPECT_EQ(Text(out), "表");
}
