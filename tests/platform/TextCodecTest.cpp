// Code page 932 <-> Unicode conversions that every text-taking platform
// call goes through.
#include <gtest/gtest.h>

#include <string>

#include "vesk_text.h"

using namespace vesk::text;

namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

struct RoundTrip {
  const char* name;
  std::string cp932;
  std::string utf8;
};

// Characters whose second byte is 0x5C ('\'), half-width kana (one byte
// each), and ASCII bytes that some code pages map to yen and overline.
const RoundTrip kRoundTrips[] = {
    {"so", "\x83\x5C", Utf8(u8"ソ")},
    {"hyou", "\x95\x5C", Utf8(u8"表")},
    {"nou", "\x94\x5C", Utf8(u8"能")},
    {"backslash and tilde", "\\~", "\\~"},
    {"half-width kana", "\xB1\xDF\xA1", Utf8(u8"ｱﾟ｡")},
    {"mixed", "C:\\\x83\x5C\x95\x5C\\\xB6\xC5.txt", Utf8(u8"C:\\ソ表\\ｶﾅ.txt")},
    {"motion", "\x83\x82\x81\x5B\x83\x56\x83\x87\x83\x93", Utf8(u8"モーション")},
};

TEST(TextCodec, RoundTripsThroughUtf8AndUtf16) {
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(Cp932ToUtf8Strict(c.cp932), c.utf8);
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
    EXPECT_EQ(Utf16ToCp932(Cp932ToUtf16(c.cp932)), c.cp932);
  }
}

TEST(TextCodec, SourceLiteralsAreCodePage932) {
  // The tests are system code: their literals are what the program holds.
  EXPECT_EQ(std::string("ソ表"), "\x83\x5C\x95\x5C");
  EXPECT_EQ(Cp932ToUtf16("ｱ"), u"ｱ");
}

TEST(TextCodec, InvalidCodePage932BytesAreReplacedOrRefused) {
  struct Case {
    const char* name;
    std::string cp932;
    std::string lossy;
  };
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  const Case cases[] = {
      {"single byte not in the code page", "A\x80" "B", "A" + bad + "B"},
      {"lead byte at the end", "A\x83", "A" + bad},
      {"lead byte before a byte that cannot follow it", "\x83 x", bad + " x"},
      // Both bytes of an unmapped pair go, so a 0x5C second byte never
      // turns into a separator.
      {"unmapped pair", "\x85\x5C" "a", bad + "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.lossy);
    EXPECT_FALSE(Cp932ToUtf8Strict(c.cp932).has_value());
  }
}

TEST(TextCodec, UnicodeWithoutCodePage932FormIsRefusedOrDefaulted) {
  const std::string emoji = Utf8(u8"a😀b");
  EXPECT_FALSE(Utf8ToCp932(emoji).has_value());
  EXPECT_EQ(Utf8ToCp932Lossy(emoji), "a?b");
  // A character of three UTF-8 bytes without a form (Hangul) is one '?' too,
  // not one a byte.
  const std::string hangul = Utf8(u8"a한b");
  EXPECT_FALSE(Utf8ToCp932(hangul).has_value());
  EXPECT_EQ(Utf8ToCp932Lossy(hangul), "a?b");
  EXPECT_EQ(Utf8ToCp932Lossy("x\xC3(y"), "x?(y");  // broken UTF-8: one '?' per bad sequence
  EXPECT_FALSE(Utf16ToCp932(u"\xD800").has_value());  // unpaired surrogate
}

}  // namespace
