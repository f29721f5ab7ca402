#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FormatsTestUtil.h"
#include "KeptBlocks.h"
#include "TokenStream.h"

using formats_test::ReadAll;
using formats_test::TempPath;
using formats_test::WriteTemp;

namespace {

std::string BufferText(const CArrayBuffer<BYTE>& buffer) { return reinterpret_cast<const char*>(buffer.GetData()); }

// Every token of the text, with the result of the read that delivered it.
std::vector<std::string> Tokens(const std::string& text) {
  CMETokenFile file;
  EXPECT_EQ(1, file.OpenRead(WriteTemp("tokens.txt", text).c_str()));
  CArrayBuffer<BYTE> buffer;
  buffer.SetSize(METOKEN_BUFFER_SIZE);
  std::vector<std::string> tokens;
  for (int i = 0; i < 1000; ++i) {
    const int more = file.ReadToken(buffer, 0);
    if (!more && BufferText(buffer).empty()) break;
    tokens.push_back(BufferText(buffer));
    if (!more) break;
  }
  return tokens;
}

// A writer's output: the operations run on a file opened with "wb".
template <class FILE_T = CMETextFile, class F>
std::string Written(F write) {
  const std::string path = TempPath("written.txt");
  {
    FILE_T file;
    EXPECT_EQ(1, file.Open(path.c_str(), "wb"));
    write(file);
  }
  return ReadAll(path);
}

// Exposes the number writers of the token layer.
class CNumberWriter : public CMETextFile {
 public:
  void Float(float f) {
    PutFloat(f);
    FlushOut();
  }
  void Int(int i) {
    PutInt(i);
    FlushOut();
  }
  void Quoted(const char* psz) {
    PutQuoted(psz);
    FlushOut();
  }
};

}  // namespace

TEST(TokenStream, SplitsTokensByTheFormatsRules) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"Joint{", {"Joint", "{"}},
      {"Joint {", {"Joint", "{"}},
      {"UV(0.250000 0.750000) ;", {"UV", "(", "0.250000", "0.750000", ")", ";"}},
      {"RotType Ball;", {"RotType", "Ball;"}},
      {"Pos(1.0 2.0 3.0)", {"Pos", "(", "1.0", "2.0", "3.0", ")"}},
      {"(0) 5", {"(", "0", ")", "5"}},
      {"5 ;", {"5", ";"}},
      {"\"a b(c)\" x", {"\"a b(c)\"", "x"}},
      {"\"{;}\"{", {"\"{;}\"", "{"}},
      {"a\r\nb\tc\nd", {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.tokens, Tokens(c.text)) << c.text;
}

TEST(TokenStream, LastTokenWithoutBlankComesWithTheEndOfFile) {
  CMETokenFile file;
  ASSERT_EQ(1, file.OpenRead(WriteTemp("last.txt", "first last").c_str()));
  CArrayBuffer<BYTE> buffer;
  EXPECT_EQ(1, file.ReadToken(buffer, 0));
  EXPECT_EQ("first", BufferText(buffer));
  EXPECT_EQ(0, file.ReadToken(buffer, 0));
  EXPECT_EQ("last", BufferText(buffer));
  EXPECT_EQ(0, file.ReadToken(buffer, 0));
  EXPECT_EQ("", BufferText(buffer));
}

TEST(TokenStream, BufferGrowsToTheLongestTokenAndNeverShrinks) {
  const std::string longToken(METOKEN_MAX_LENGTH, 'x');
  CMETokenFile file;
  ASSERT_EQ(1, file.OpenRead(WriteTemp("long.txt", longToken + " y ").c_str()));
  CArrayBuffer<BYTE> buffer;
  buffer.SetSize(METOKEN_BUFFER_SIZE);
  EXPECT_EQ(1, file.ReadToken(buffer, 0));
  EXPECT_EQ(METOKEN_MAX_LENGTH + 1, buffer.GetSize());
  EXPECT_EQ(longToken, BufferText(buffer));
  EXPECT_EQ(1, file.ReadToken(buffer, 0));
  EXPECT_EQ(METOKEN_MAX_LENGTH + 1, buffer.GetSize());
  EXPECT_EQ("y", BufferText(buffer));
  EXPECT_FALSE(file.IsDamaged());
}

// No field holds a longer token: it is not gathered, and reading ends there.
// A reader that gives its buffer back between tokens reads on where it
// stood, across the refills of a text longer than several reads: given back
// before the first token, between tokens, twice in a row, and at the end;
// and so does one whose reads are limited, from its start or between tokens
// (the smallest limit a read of 4 KB, a token then cut by many refills).
TEST(TokenStream, ReleasingTheBufferOrLimitingReadsKeepsThePlace) {
  std::string text;
  for (int i = 0; text.size() < 400000; ++i) {
    text += 'w';
    text += std::to_string(i);
    text += i % 7 == 0 ? " {\n" : " ";
  }
  const std::string path = WriteTemp("release.txt", text);
  // limits: the reads' limit set before the token of each place.
  auto read = [&](int every, int times, std::vector<std::pair<size_t, int>> limits = {}) {
    CMETokenFile file;
    EXPECT_EQ(1, file.OpenRead(path.c_str()));
    CArrayBuffer<BYTE> buffer;
    buffer.SetSize(METOKEN_BUFFER_SIZE);
    std::vector<std::string> tokens;
    for (int more = 1; more;) {
      for (auto [at, limit] : limits)
        if (tokens.size() == at) file.LimitReads(limit);
      if (every > 0 && tokens.size() % static_cast<size_t>(every) == 0)
        for (int k = 0; k < times; ++k) file.ReleaseReadBuffer();
      more = file.ReadToken(buffer, 0);
      if (more || !BufferText(buffer).empty()) tokens.push_back(BufferText(buffer));
    }
    file.ReleaseReadBuffer();
    EXPECT_EQ(0, file.ReadToken(buffer, 0));
    return tokens;
  };
  const std::vector<std::string> whole = read(0, 0);
  ASSERT_GT(whole.size(), 40000u);
  EXPECT_EQ("w0", whole.front());
  for (const int every : {97, 5000}) EXPECT_EQ(whole, read(every, every == 97 ? 2 : 1)) << "every " << every;
  EXPECT_EQ(whole, read(0, 0, {{0, 1}})) << "reads of 4 KB from the start";
  EXPECT_EQ(whole, read(0, 0, {{25000, 65536}})) << "reads of 64 KB from a token on";
  EXPECT_EQ(whole, read(3000, 1, {{7, 8192}, {20000, 1 << 20}})) << "reads of 8 KB, then of 256 KB again";
}

// A reader's buffer is as large as its limit (4 KB to 256 KB), as the kept
// blocks it gives back show.
TEST(TokenStream, AReadersBufferIsAsLargeAsItsLimit) {
  const std::string path = WriteTemp("limit.txt", std::string(300000, 'x') + " y ");
  for (const auto& [limit, bytes] : {std::pair{0, 262144}, std::pair{1, 4096}, std::pair{65536, 65536},
                                    std::pair{70000, 70000}, std::pair{1 << 20, 262144}}) {
    SCOPED_TRACE(limit);
    CMETokenFile file;
    if (limit > 0) file.LimitReads(limit);
    ASSERT_EQ(1, file.OpenRead(path.c_str()));
    CArrayBuffer<BYTE> buffer;
    buffer.SetSize(METOKEN_BUFFER_SIZE);
    file.ReadToken(buffer, 0);  // the long word is damage; its bytes are read all the same
    const size_t before = KeptBlockBytes();
    file.ReleaseReadBuffer();
    EXPECT_EQ(KeptBlockBytes() - before, static_cast<size_t>(bytes));
  }
}

TEST(TokenStream, ATokenLongerThanAnyFieldEndsReadingAsDamage) {
  CMETokenFile file;
  ASSERT_EQ(1, file.OpenRead(WriteTemp("longer.txt", "a\n" + std::string(METOKEN_MAX_LENGTH + 1, 'x') + " y ").c_str()));
  CArrayBuffer<BYTE> buffer;
  EXPECT_EQ(1, file.ReadToken(buffer, 0));
  EXPECT_EQ(0, file.ReadToken(buffer, 0));
  EXPECT_EQ(0, file.ReadToken(buffer, 0));
  EXPECT_STREQ(file.GetDamage(), "2 行目: 4096 バイトを超える語があります (区切りのない長い並び)");
}

TEST(TokenStream, SeekKeywordCountsCaseInsensitivePrefixMatchesFromTheStart) {
  CMETokenFile file;
  ASSERT_EQ(1, file.OpenRead(WriteTemp("seek.txt", "x \"Mesh\" Joint MESH 1 meshes 2 Mesh 3").c_str()));
  CArrayBuffer<BYTE> buffer;
  EXPECT_EQ(1, file.SeekKeyword(0, CTextString("joint")));
  EXPECT_EQ(1, file.SeekKeyword(1, CTextString("Mesh")));
  file.ReadToken(buffer, 0);
  EXPECT_EQ("2", BufferText(buffer));
  EXPECT_EQ(1, file.SeekKeyword(0, CTextString("Mesh")));
  file.ReadToken(buffer, 0);
  EXPECT_EQ("1", BufferText(buffer));
  EXPECT_EQ(0, file.SeekKeyword(3, CTextString("Mesh")));
  EXPECT_EQ(0, file.SeekKeyword(0, CTextString("Motion")));
}

TEST(TokenStream, KeywordMatchIsACaseInsensitivePrefix) {
  EXPECT_TRUE(MEMatchKeyword("JointNum", "Joint"));
  EXPECT_TRUE(MEMatchKeyword("AxisX;", "AxisX"));
  EXPECT_TRUE(MEMatchKeyword("jointmotion", "JointMotion"));
  EXPECT_FALSE(MEMatchKeyword("Join", "Joint"));
  EXPECT_FALSE(MEMatchKeyword("\"Joint\"", "Joint"));
  EXPECT_TRUE(MEIsKeyword("VERTEX", "vertex"));
  EXPECT_FALSE(MEIsKeyword("vertexattr", "vertex"));
}

TEST(TokenStream, NumbersReadLikeTheRuntimeWhateverTheLocale) {
  struct {
    const char* text;
    int i;
    float f;
  } cases[] = {
      {"42", 42, 42.0f},       {" 42x", 42, 42.0f},      {"-7", -7, -7.0f},          {"abc", 0, 0.0f},
      {"1.5", 1, 1.5f},        {"-1.5e1", -1, -15.0f},   {"+3", 3, 3.0f},            {"0.250000", 0, 0.25f},
      {".5", 0, 0.5f},         {"99999999999", 2147483647, 99999999999.0f},
      {"-99999999999", -2147483647 - 1, -99999999999.0f}, {"1e999", 1, INFINITY},
      {"1e-999", 1, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.i, MEAtoI(c.text)) << c.text;
    EXPECT_EQ(c.f, MEAtoF(c.text)) << c.text;
  }
}

// The short decimal forms are converted without from_chars; the value must
// be the one from_chars gives, digit counts and roundings of every kind.
TEST(TokenStream, ShortDecimalsReadAsFromCharsReadsThem) {
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int iDigits = 1 + static_cast<int>(random() % 17);
    const int iPoint = static_cast<int>(random() % (iDigits + 1));
    std::string text = random() % 2 ? "-" : "";
    for (int d = 0; d < iDigits; ++d) {
      if (d == iPoint && d > 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    double reference = 0.0;
    const char* pBegin = text.c_str() + (text[0] == '-' ? 1 : 0);
    std::from_chars(pBegin, text.c_str() + text.size(), reference);
    const float expected = static_cast<float>(text[0] == '-' ? -reference : reference);
    const float got = MEAtoF(text.c_str());
    ASSERT_EQ(std::memcmp(&expected, &got, sizeof(float)), 0) << text;
  }
}

// The mesh lines' scan of the written forms against the digit loop over the
// same bytes: where it takes a number it finds the same digits, the same
// counts and the same end; it takes every written form (one to seven digits,
// then nothing or a point and six digits, then a byte that ends the number)
// and no other. Sixteen bytes are readable from every number's start.
TEST(TokenStream, WrittenDecimalsScanAsTheDigitLoopScansThem) {
  auto check = [](const std::string& number, const std::string& after) {
    const std::string bytes = number + after + std::string(16, '\n');
    const char* p = bytes.c_str();
    unsigned long long expectedDigits = 0, digits = 0;
    int expectedCount = 0, expectedFraction = 0, count = -1, fraction = -1;
    const char* pExpected = MEScanDecimalDigits(p, p + bytes.size(), expectedDigits, expectedCount, expectedFraction);
    const char* pGot = MEScanWrittenDecimal(p, digits, count, fraction);
    // The form of what the digit loop took.
    const std::string taken(p, pExpected);
    const size_t point = taken.find('.');
    const size_t whole = point == std::string::npos ? taken.size() : point;
    const bool bWritten = whole >= 1 && whole <= 7 && (point == std::string::npos || taken.size() - point == 7);
    ASSERT_EQ(bWritten, pGot != nullptr) << number << after;
    if (pGot == nullptr) return;
    EXPECT_EQ(pExpected, pGot) << number << after;
    EXPECT_EQ(expectedDigits, digits) << number << after;
    EXPECT_EQ(expectedCount, count) << number << after;
    EXPECT_EQ(expectedFraction, fraction) << number << after;
  };
  const char* const kNumbers[] = {"0",         "7",          "0.000000",   "9.999999",   "1234567.000001",
                                  "12345678",  "1234567",    "12345678.5", "0.00000",    "0.0000000",
                                  "1.",        ".500000",    "",           "00000001.5", "3.14159265358979",
                                  "1.000000e", "0012.500000", "x.500000",   "/.123456",   ":.123456",
                                  "0.12345:",  "9.99999/"};
  const char* const kAfter[] = {")", " ", "\n", ";", "e5", ".", "0", "x", "(", "\t", ".000000"};
  for (const char* number : kNumbers)
    for (const char* after : kAfter) check(number, after);
  std::mt19937 random(13);
  for (int i = 0; i < 200000; ++i) {
    std::string number;
    const int iWhole = static_cast<int>(random() % 10);
    for (int d = 0; d < iWhole; ++d) number += static_cast<char>('0' + random() % 10);
    if (random() % 4 != 0) {
      number += '.';
      const int iFraction = random() % 3 == 0 ? static_cast<int>(random() % 9) : 6;
      for (int d = 0; d < iFraction; ++d) number += static_cast<char>('0' + random() % 10);
    }
    check(number, std::string(1, kAfter[random() % std::size(kAfter)][0]));
  }
}

// The search (wide where the processor allows, and sixteen bytes at a time
// on any) against the plain byte loop, for stop
// sets of one to nine lanes (both cases of a letter make one lane, a letter
// of one case does not fold; five to seven lanes padded with the first),
// every stop at every place of a block and in the tail, and bytes that
// differ from a stop only in the case bit.
TEST(TokenStream, StopByteSearchFindsWhatTheByteLoopFinds) {
  const std::vector<std::string> sets = {
      std::string("\0\"", 2), "\"", "Jj",        "JjMm\"",     "J",         "jM\"",     "JjMmWw\"",
      "Aa\"@`",    "abcdefgh",  "ABCDEFGHI",  "\n\x80\xff", "Zz{[",      "JjMmKkLlNn", "Aabcde"};
  std::mt19937 random(11);
  for (const std::string& set : sets) {
    bool abStop[256] = {};
    for (const char c : set) abStop[static_cast<unsigned char>(c)] = true;
    const MESTOPBYTES stops(abStop);
    // Bytes near the stops: each stop with its case bit flipped, and bytes
    // one away.
    std::string near;
    for (const char c : set) near += {static_cast<char>(c ^ 0x20), static_cast<char>(c + 1), static_cast<char>(c - 1)};
    for (int round = 0; round < 400; ++round) {
      std::string bytes(1 + random() % 70, ' ');
      for (char& b : bytes) {
        const unsigned r = random() % 10;
        b = r == 0 ? set[random() % set.size()] : r < 5 ? near[random() % near.size()] : static_cast<char>(random());
      }
      for (size_t from = 0; from <= bytes.size(); from += 1 + random() % 5) {
        const BYTE* p = reinterpret_cast<const BYTE*>(bytes.data());
        const BYTE* pEnd = p + bytes.size();
        const BYTE* expected = p + from;
        while (expected < pEnd && !abStop[*expected]) ++expected;
        ASSERT_EQ(expected - p, MEFindStopByte(p + from, pEnd, stops) - p) << set << " round " << round;
        ASSERT_EQ(expected - p, MEFindStopByte<false>(p + from, pEnd, stops) - p) << set << " narrow, round " << round;
      }
    }
  }
}

// The leading digits of a machine word, counted and converted at once,
// against the byte loop: every count from none to all eight, the bytes just
// below '0' and above '9', and bytes with the high bit set after the digits.
TEST(TokenStream, LeadingDigitsOfAWordAreWhatTheByteLoopTakes) {
  std::mt19937 random(19);
  const char kNear[] = {'/', ':', ' ', ')', '.', '\n', static_cast<char>(0x80), static_cast<char>(0xB0),
                        static_cast<char>(0xBA), static_cast<char>(0xFF), 0};
  for (int round = 0; round < 20000; ++round) {
    char bytes[8];
    const int iDigits = static_cast<int>(random() % 9);
    for (int i = 0; i < 8; ++i)
      bytes[i] = i < iDigits ? static_cast<char>('0' + random() % 10)
                             : random() % 2 == 0 ? kNear[random() % sizeof(kNear)] : static_cast<char>(random());
    int iExpected = 0;
    unsigned long long expected = 0;
    for (; iExpected < 8 && bytes[iExpected] >= '0' && bytes[iExpected] <= '9'; ++iExpected)
      expected = expected * 10 + static_cast<unsigned>(bytes[iExpected] - '0');
    unsigned long long w;
    std::memcpy(&w, bytes, sizeof(w));
    ASSERT_EQ(iExpected, MELeadingDigits(w)) << "round " << round;
    if (iExpected >= 1 && iExpected <= 7) {
      ASSERT_EQ(expected, MELeadingDigitsValue(w, iExpected)) << "round " << round;
    }
  }
}

// The line feeds noted a step of sixteen or thirty-two bytes at a time
// against the byte loop: feeds at every place of a step and in the tail,
// runs of feeds, bytes one away from a feed, and a limit that stops the
// notes inside a step.
TEST(TokenStream, LineFeedNotesAreWhatTheByteLoopFinds) {
  std::mt19937 random(17);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 140, ' ');
    const unsigned uFeedOdds = 2 + random() % 40;
    for (char& b : bytes) {
      const unsigned r = random() % uFeedOdds;
      b = r == 0 ? '\n' : r == 1 ? '\x0b' : r == 2 ? '\t' : static_cast<char>(random());
    }
    const size_t from = bytes.empty() ? 0 : random() % (bytes.size() + 1);
    std::vector<uint32_t> expected;
    for (size_t i = from; i < bytes.size(); ++i)
      if (bytes[i] == '\n') expected.push_back(static_cast<uint32_t>(i));
    const int iMax = random() % 3 == 0 ? static_cast<int>(random() % (expected.size() + 1)) : 1 << 20;
    if (static_cast<int>(expected.size()) > iMax) expected.resize(static_cast<size_t>(iMax));
    const char* p = bytes.data();
    for (const bool bWide : {true, false}) {
      std::vector<uint32_t> notes(bytes.size() + 1, 0xFFFFFFFFu);
      const int iNoted = bWide ? MENoteLineFeeds(p, p + from, p + bytes.size(), notes.data(), iMax)
                               : MENoteLineFeedsNarrow(p, p + from, p + bytes.size(), notes.data(), iMax);
      ASSERT_EQ(expected.size(), static_cast<size_t>(iNoted)) << "round " << round << (bWide ? "" : ", narrow");
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), notes.begin())) << "round " << round;
      // Nothing is written past the notes.
      EXPECT_EQ(0xFFFFFFFFu, notes[expected.size()]) << "round " << round;
    }
  }
}

// A pair lane (a letter in either case with a second letter some bytes on)
// against the plain byte loop: the search never passes a stop byte whose
// pair, if it has one, stands there (or lies beyond the bytes); it ends on a
// stop byte or at the end; and far enough from the end it ends exactly on
// the first such stop, passing over the pair letters without their second.
TEST(TokenStream, PairLanesPassOverOnlyLettersWithoutTheirSecond) {
  struct Set {
    const char* bytes;
    MESTOPPAIR pair;
  };
  // A pair at offset 0 or beyond the largest is left out: its letter stops
  // wherever it stands.
  const Set sets[] = {{"JjMm\"", {'j', 5, 'm'}}, {"Jj", {'J', 1, 'o'}}, {"JjMmAaBb", {'m', 7, 'x'}},
                      {"jM", {'m', 3, 'q'}},      {"Jj", {'j', 0, 'x'}},  {"Jj", {'j', 8, 'x'}}};
  std::mt19937 random(17);
  for (const Set& set : sets) {
    bool abStop[256] = {};
    for (const char* c = set.bytes; *c != 0; ++c) abStop[static_cast<unsigned char>(*c)] = true;
    const MESTOPBYTES stops(abStop, &set.pair, 1);
    const std::string letters = std::string(set.bytes) + "oOxXqQ \n(" + static_cast<char>(set.pair.cAt) +
                                static_cast<char>(set.pair.cAt ^ 0x20) + static_cast<char>(set.pair.cAt ^ 0x40);
    for (int round = 0; round < 2000; ++round) {
      std::string bytes(1 + random() % 90, ' ');
      for (char& b : bytes) b = random() % 4 == 0 ? letters[random() % letters.size()] : static_cast<char>('a' + random() % 3);
      const size_t n = bytes.size();
      const bool bPairKept = set.pair.iOffset >= 1 && set.pair.iOffset <= MESTOPBYTES::PAIR_OFFSET_MAX;
      auto isPairLetter = [&](size_t i) {
        return bPairKept && (bytes[i] | 0x20) == (set.pair.cFirst | 0x20) &&
               abStop[static_cast<unsigned char>(bytes[i] ^ 0x20)];
      };
      auto strict = [&](size_t i) {
        if (!abStop[static_cast<unsigned char>(bytes[i])]) return false;
        if (!isPairLetter(i)) return true;
        const size_t at = i + static_cast<size_t>(set.pair.iOffset);
        return at >= n || (bytes[at] | 0x20) == (set.pair.cAt | 0x20);
      };
      for (size_t from = 0; from <= n; from += 1 + random() % 7) {
        const BYTE* p = reinterpret_cast<const BYTE*>(bytes.data());
        size_t first = from;
        while (first < n && !strict(first)) ++first;
        for (const bool bWide : {true, false}) {
          const BYTE* pGot =
              bWide ? MEFindStopByte(p + from, p + n, stops) : MEFindStopByte<false>(p + from, p + n, stops);
          const size_t got = static_cast<size_t>(pGot - p);
          ASSERT_LE(got, first) << set.bytes << " " << bytes << " from " << from << " wide " << bWide;
          ASSERT_TRUE(got == n || abStop[static_cast<unsigned char>(bytes[got])]) << bytes << " from " << from;
          if (first + 16 + MESTOPBYTES::PAIR_OFFSET_MAX <= n) {
            ASSERT_EQ(first, got) << bytes << " from " << from << " wide " << bWide;
          }
        }
      }
    }
  }
}

TEST(TokenStream, FloatsAreWrittenWithSixDecimalsAndReadBack) {
  struct {
    float value;
    const char* text;
  } cases[] = {
      {1.0f, "1.000000"},          {-0.5f, "-0.500000"},          {1234567.0f, "1234567.000000"},
      {0.0000004f, "0.000000"},    {-0.0000001f, "-0.000000"},    {0.8f, "0.800000"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, Written<CNumberWriter>([&](CNumberWriter& f) { f.Float(c.value); }));
  // The runtime's "%f" in the C locale is the reference for every magnitude.
  const float values[] = {3.0e38f, -1.17549435e-38f, 0.1f, 2.5e-7f, 123456.789f, 16777217.0f, 0.0000005f};
  for (float v : values) {
    char expected[80];
    std::snprintf(expected, sizeof(expected), "%f", static_cast<double>(v));
    EXPECT_EQ(expected, Written<CNumberWriter>([&](CNumberWriter& f) { f.Float(v); }));
  }
  const float back = MEAtoF("-0.000000");
  EXPECT_EQ(0.0f, back);
  EXPECT_TRUE(std::signbit(back));
}

TEST(TokenStream, IntegersAndQuotedNamesAreWrittenLiterally) {
  EXPECT_EQ("-2147483648", Written<CNumberWriter>([](CNumberWriter& f) { f.Int(-2147483647 - 1); }));
  EXPECT_EQ("0", Written<CNumberWriter>([](CNumberWriter& f) { f.Int(0); }));
  // A double quote in a name would end the quoted token early on reading.
  EXPECT_EQ("\"a b'c\"", Written<CNumberWriter>([](CNumberWriter& f) { f.Quoted("a b\"c"); }));
  EXPECT_EQ("\"ジョイント{}\"", Written<CNumberWriter>([](CNumberWriter& f) { f.Quoted("ジョイント{}"); }));
}

TEST(TokenStream, BlockWriterIndentsByDepth) {
  const std::string text = Written([](CMETextFile& f) {
    f.m_iDepth = 2;
    f.BeginBlock(CTextString("T_Motion"), -1, 0);
    f.BeginBlock(CTextString("T_Jointes"), 3, 1);
    f.WriteIndent();
    f.WriteLineEnd();
    f.EndBlock();
    f.EndBlock();
    EXPECT_EQ(2, f.m_iDepth);
  });
  EXPECT_EQ("\t\tT_Motion { \n\t\t\tT_Jointes 3 { \n\t\t\t\t\n\t\t\t} \n\t\t} \n", text);
}

TEST(TokenStream, NamesAreCutBetweenCharacters) {
  char field[6];
  const char* sjis = "ab\x83\x41\x83\x42";  // a b and two double-byte characters
  MECopyName(field, sizeof(field), sjis, 6);
  EXPECT_STREQ("ab\x83\x41", field);
  MECopyName(field, sizeof(field), "abcdefgh", 8);
  EXPECT_STREQ("abcde", field);
  MECopyName(field, sizeof(field), "", 0);
  EXPECT_STREQ("", field);
}

TEST(TokenStream, OpenReadFailsForAMissingFile) {
  CMETokenFile file;
  EXPECT_EQ(0, file.OpenRead(TempPath("no_such_file.txt").c_str()));
}

