#include "ObjectFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "IdSet.h"
#include "Joint.h"
#include "JointContainer.h"
#include "KeyFrame.h"
#include "ListWalk.h"
#include "Mesh.h"
#include "ModelWorkers.h"
#include "Motion.h"

namespace {

// The least bytes one entry of a block takes in a file (its keyword and one
// value); a count the rest of the file could not hold is damage.
constexpr long long kMinVertexEntry = 5;    // Vec and a value
constexpr long long kMinFaceEntry = 6;      // FNum and a value
constexpr long long kMinTexUVEntry = 4;     // UV and a value
constexpr long long kMinMaterialEntry = 9;  // MatName and a value

constexpr int kMaxCorners = 4;

// The entries of a mesh's vertex, face and texture-coordinate sub-blocks,
// written once over a reader R that the token reading and the reading of a
// whole line both provide: R::Key, First, Is, Next, Int, TokInt, TokFloat,
// Floats, PassOver, Shown and Fault behave as the token reader's TokKey,
// TokFirst, ..., MeshFault. Each is called with the current token and
// answers 1, 0 when the file (or the line) ends first, or -1 for damage.
// R::Group(values...) takes a parenthesised group of numbers where the
// current token is followed by one in the form the writers give it, exactly
// as the steps written out beside each call would take it, and answers
// false, nothing taken, for any other form (the token reader always does).
//
// A token is sent to the one keyword its first letter can begin: no keyword
// of an entry begins another, so this is the keyword the token matches if
// any, and the keywords that cannot match are never compared.
constexpr char FoldedFirst(char c) { return static_cast<char>(c | 0x20); }

// After "Joint": the count, then each pair "(", joint id, weight, ")"; a
// count larger than the pairs written meets another token where a pair
// should open.
template <class R, class BAD>
int ReadVertexPairs(R& r, ME_VERTEX& v, BAD badPairs) {
  int iPairs = 0;
  if (!r.Int(iPairs)) return 0;
  if (iPairs < 0) return badPairs();
  for (int k = 0; k < iPairs; ++k) {
    int iJoint;
    float fWeight;
    if (!r.Group(iJoint, fWeight)) {
      if (!r.Next()) return 0;
      if (r.First() != '(') return badPairs();
      if (!r.Int(iJoint) || !r.Next()) return 0;
      fWeight = r.TokFloat();
      if (!r.Next()) return 0;
      if (r.First() != ')') return badPairs();
    }
    if (k < 2) {
      v.JIT[k] = iJoint;
      v.WEI[k] = fWeight;
    }
  }
  return 1;
}

template <class R>
int ReadVertexFields(R& r, ME_VERTEX& v) {
  auto badPairs = [&] { return r.Fault(" 頂点の Joint の数が中身と合いません"); };
  switch (FoldedFirst(r.First())) {
    case 'v':
      if (r.Key("Vec")) return r.Floats(v.POS, 3);
      break;
    case 'l':
      if (r.Key("Lock")) {
        v.Lock = 1;
        return 1;
      }
      break;
    case 'u':
      if (r.Key("UnLock")) {
        v.Lock = 0;
        return 1;
      }
      break;
    case '(':
      // A pair the count did not take stands here on its own: the count
      // disagrees with its pairs. (A control byte folds to this too.)
      if (r.First() == '(') return badPairs();
      break;
    case 'j':
      if (r.Key("Joint")) return ReadVertexPairs(r, v, badPairs);
      break;
    default:
      break;
  }
  r.PassOver();
  return 1;
}
template <class R>
int ReadFaceFields(R& r, ME_FACE& f) {
  int iGoOn = 1;
  // A group read by position must have its parentheses where they belong.
  // (Inlined: a face line passes here ten times.)
  auto bracket = [&](char c) __attribute__((always_inline)) {
    if (!r.Next()) return 0;
    if (!r.Is(c)) r.Fault(std::string(" 面に \"") + c + "\" のあるべきところに \"" + r.Shown() + "\" があります");
    return 1;
  };
  const char cFirst = FoldedFirst(r.First());
  if (cFirst == 'f' && r.Key("FNum")) {
    int iCorners = 0;
    if (!r.Int(iCorners)) return 0;
    if (iCorners < 0 || iCorners > kMaxCorners)
      return r.Fault(" 面の角の数 " + std::to_string(iCorners) + " が 0 から 4 の範囲にありません");
    f.m_byVertex = static_cast<BYTE>(iCorners);
    for (int k = 0; iGoOn && k < iCorners; ++k) {
      if (r.Group(f.UVR[k], f.UTX[k])) continue;
      // "(", vertex index, texture-coordinate index, ")"
      iGoOn = bracket('(') && r.Next();
      f.UVR[k] = r.TokInt();
      iGoOn = iGoOn && r.Next();
      f.UTX[k] = r.TokInt();
      iGoOn = iGoOn && bracket(')');
    }
  } else if (cFirst == 'm' && r.Key("Mat")) {
    if (r.Group(f.MAT)) return 1;
    // "(", material index, ")"
    iGoOn = bracket('(') && r.Next();
    f.MAT = r.TokInt();
    iGoOn = iGoOn && bracket(')');
  } else {
    r.PassOver();
  }
  return iGoOn;
}

template <class R>
int ReadTexUVFields(R& r, ME_TEXUV& uv) {
  if (FoldedFirst(r.First()) == 'u' && r.Key("UV")) return r.Floats(uv.UV, 2);
  r.PassOver();
  return 1;
}

// What a byte is to the reading of a whole line (CLineEntry): the token
// reader's classes, its word bytes parted into the semicolon (a token alone
// where a token begins, inside a word part of it) and the rest, the line
// feed the line's end, and the bytes a line is refused at (a quote, a brace).
enum : unsigned char { KIND_WORD, KIND_SEMICOLON, KIND_ALONE, KIND_BLANK, KIND_END, KIND_REFUSED };
constexpr unsigned char LineKindOf(unsigned char c) {
  const unsigned char cls = METokenClassOf(c);
  if (c == '\n') return KIND_END;
  if (cls == METOKEN_CLASS_QUOTE || c == '{' || c == '}') return KIND_REFUSED;
  if (cls == METOKEN_CLASS_BRACKET) return KIND_ALONE;
  if (cls == METOKEN_CLASS_BLANK) return KIND_BLANK;
  return c == ';' ? KIND_SEMICOLON : KIND_WORD;
}
// A table known when compiling: a line's reading neither loads its address
// nor checks that it was made.
constexpr std::array<unsigned char, 256> kLineKinds = [] {
  std::array<unsigned char, 256> a{};
  for (int c = 0; c < 256; ++c) a[static_cast<size_t>(c)] = LineKindOf(static_cast<unsigned char>(c));
  return a;
}();
inline unsigned char LineKindAt(const char* p) { return kLineKinds[static_cast<unsigned char>(*p)]; }

// The reader of one whole line for the entry grammar above: the line split
// into tokens as the token reader splits them, each number converted as the
// token reader converts it. Wherever the token reader would tell something
// (a note, a fault) or a line holds what this reader does not split (a
// quote, a brace, a second entry), the line is refused and then read token
// by token, which tells it; a line taken whole is thus read exactly as the
// token reading reads it.
// Its steps are inlined into the entry grammar: called, each would reload
// the reader's state from memory, which doubles a line's cost.
// The line ends at its line feed, which no token holds and the scans meet
// as a byte of its own, so that they stop there without a bound check. The
// bytes up to pReadable (at or beyond the line feed) may be loaded a machine
// word at a time by the number conversions, which stop at the line feed.
class CLineEntry {
 public:
  CLineEntry(const char* pBegin, const char* pFeed, const char* pReadable)
      : m_pEnd(pFeed), m_pReadable(pReadable), m_pTok(pBegin), m_pTokEnd(pBegin) {}

  bool Refused() const { return m_bRefused; }

  // The next token of the line; 0 at its end or at a byte it refuses. A
  // word's end is found only when it is needed: most words are numbers,
  // whose conversion finds it.
  [[gnu::always_inline]] int Next() {
    const char* p = TokEnd();
    // Each byte is classed once: the class that ends the blanks chooses
    // what the token is. The writers put one space between tokens.
    if (*p == ' ') ++p;
    unsigned char kind = KindAt(p);
    while (kind == KIND_BLANK) kind = KindAt(++p);
    m_pTok = p;
    if (kind == KIND_WORD) {
      m_pTokEnd = nullptr;
      return 1;
    }
    m_pTokEnd = p + 1;
    if (kind <= KIND_ALONE) return 1;  // a semicolon, a parenthesis
    m_pTokEnd = p;
    return kind == KIND_END ? 0 : Refuse(0);
  }
  // The token is the keyword in any case (as the token reader matches it);
  // one carrying bytes behind it would be noted.
  // The grammar asks for a keyword only on a token that begins with its
  // first letter, so the letters after it are compared.
  template <size_t N>
  [[gnu::always_inline]] bool Key(const char (&szKeyword)[N]) {
    const char* p = m_pReadable - m_pTok >= 8 ? PrefixWord(szKeyword, std::make_index_sequence<N - 1>())
                                               : PrefixAfterFirst(szKeyword, std::make_index_sequence<N - 2>());
    if (p == nullptr) return false;
    if (!EndsWord(p)) return Refuse(1);
    m_pTokEnd = p;
    return true;
  }
  // Whether the writers' end of an entry, " ; " or " ;", alone stands
  // between the current token and the line feed: the line then ends as
  // its steps would end it (the ';' passed over, then nothing).
  [[gnu::always_inline]] bool AtWrittenEnd() {
    const char* p = TokEnd();
    const ptrdiff_t n = m_pEnd - p;
    return ((n == 3 && p[2] == ' ') || n == 2) && p[0] == ' ' && p[1] == ';';
  }
  // Whether the token may be the selecting keyword: it begins with the
  // keyword's first letter. Where it is not the keyword, the entry's grammar
  // finds no other keyword of that letter and the line is refused at it
  // all the same, so the first letter tells what the whole keyword would.
  template <size_t N>
  [[gnu::always_inline]] bool Selects(const char (&szKeyword)[N]) const {
    return Fold(*m_pTok) == Fold(szKeyword[0]);
  }
  // The grammar asks only of a token it was given: at the line's end, or
  // once refused, that is the line feed, which no grammar byte is.
  char First() const { return *m_pTok; }
  // A one-byte token: a parenthesis or a semicolon.
  bool Is(char c) const { return m_pTokEnd == m_pTok + 1 && *m_pTok == c; }
  std::string Shown() const { return std::string(); }
  int Fault(const std::string&) { return Refuse(-1); }
  void PassOver() {
    if (!Is(';')) Refuse(0);
  }
  [[gnu::always_inline]] int Int(int& ri) {
    if (!Next()) return 0;
    ri = TokInt();
    return 1;
  }
  // The written forms, [-]digits[.[digits]] of at most 15 digits (and up to
  // nine digits for an integer), are converted with the arithmetic
  // MEParseFloat and MEParseInt use for them; any other token goes to those
  // functions, and one that is no whole, finite number is refused.
  [[gnu::always_inline]] int TokInt() {
    const char* p = m_pTok;
    const bool bNegative = *p == '-';
    if (bNegative) ++p;
    int iValue = 0;
    int iDigits = 0;
    for (; IsDigit(*p) && iDigits < 9; ++p, ++iDigits) iValue = iValue * 10 + (*p - '0');
    if (iDigits > 0 && EndsWord(p)) {
      m_pTokEnd = p;
      return bNegative ? -iValue : iValue;
    }
    if (MEParseIntChecked(m_pTok, TokEnd(), iValue) != MENUMBER_OK) Refuse(0);
    return iValue;
  }
  [[gnu::always_inline]] float TokFloat() {
    const char* p = m_pTok;
    const bool bNegative = *p == '-';
    if (bNegative) ++p;
    unsigned long long digits;
    int iDigits;
    int iFraction;
    // A point with no digit before it is noted by the token reader.
    const bool bLeadingDigit = IsDigit(*p);
    const char* pAfter = m_pReadable - p >= 16 ? MEScanWrittenDecimal(p, digits, iDigits, iFraction) : nullptr;
    p = pAfter != nullptr ? pAfter : MEScanDecimalDigits(p, m_pEnd, digits, iDigits, iFraction);
    if (bLeadingDigit && iDigits <= ME_SHORT_DECIMAL_DIGITS && EndsWord(p)) {
      m_pTokEnd = p;
      const double dValue = MEShortDecimalValue(digits, iFraction);
      return static_cast<float>(bNegative ? -dValue : dValue);
    }
    float f = 0;
    if (MEParseFloatChecked(m_pTok, TokEnd(), f) != MENUMBER_OK) Refuse(0);
    return f;
  }
  // "(", n numbers, ")"; a group of another form is refused.
  [[gnu::always_inline]] int Floats(float* pfOut, int n) {
    if (WrittenFloats(pfOut, n)) return 1;
    if (!Next()) return 0;
    if (!Is('(')) return Refuse(0);
    for (int i = 0; i < n; ++i) {
      if (!Next()) return 0;
      if (m_pTokEnd != nullptr) return Refuse(0);  // a one-byte token where a number should be
      pfOut[i] = TokFloat();
    }
    if (!Next()) return 0;
    return Is(')') ? 1 : Refuse(0);
  }

  // A group in the written form, from the current token's end: a blank or
  // none, "(", the numbers a blank apart, ")" just after the last, each
  // number in a form TokInt or TokFloat converts at once. Taken as Next,
  // Is, TokInt and TokFloat would take it, ")" then the current token; any
  // other form answers false with the reader where it stood (the values may
  // have been written: the steps the caller then takes write them again).
  template <class... T>
  [[gnu::always_inline]] bool Group(T&... rValues) {
    const char* p = GroupOpened(static_cast<int>(sizeof...(T)));
    if (p == nullptr) return false;
    size_t i = 0;
    if (!(WrittenValue(p, rValues, ++i < sizeof...(T) ? ' ' : ')') && ...)) return false;
    GroupClosed(p);
    return true;
  }

 private:
  [[gnu::always_inline]] bool WrittenFloats(float* pfOut, int n) {
    const char* p = GroupOpened(n);
    if (p == nullptr) return false;
    for (int i = 0; i < n; ++i)
      if (!WrittenValue(p, pfOut[i], i + 1 < n ? ' ' : ')')) return false;
    GroupClosed(p);
    return true;
  }
  // The first byte inside the group that follows the current token, or null.
  // A group of n numbers taken in one step lies within 16 bytes a number of
  // its opening (a written decimal takes at most fifteen and its end), and
  // sixteen bytes from each number's first may be loaded: the group is
  // taken so only with that many bytes readable, checked here once.
  [[gnu::always_inline]] const char* GroupOpened(int n) {
    const char* p = TokEnd();
    if (*p == ' ') ++p;
    return *p == '(' && m_pReadable - p >= 16 * (n + 1) ? p + 1 : nullptr;
  }
  [[gnu::always_inline]] void GroupClosed(const char* pAfter) {
    m_pTok = pAfter - 1;
    m_pTokEnd = pAfter;
  }
  // A number of the group at rp ending just before cEnd: rp then past
  // cEnd. An integer of up to nine digits, as TokInt's first step takes it:
  // one digit alone (a joint id, a material), up to seven from one machine
  // word (a face's corner indices), more digit by digit.
  [[gnu::always_inline]] bool WrittenValue(const char*& rp, int& riValue, char cEnd) const {
    const bool bNegative = *rp == '-';
    const char* p = rp + bNegative;
    if (!IsDigit(*p)) return false;
    const char* q = p + 1;
    int iValue = *p - '0';
    if (IsDigit(*q)) {
      unsigned long long w;
      std::memcpy(&w, p, sizeof(w));
      const int iDigits = MELeadingDigits(w);
      if (iDigits < 8) {
        iValue = static_cast<int>(MELeadingDigitsValue(w, iDigits));
        q = p + iDigits;
      } else {
        for (; IsDigit(*q) && q - p < 9; ++q) iValue = iValue * 10 + (*q - '0');
      }
    }
    if (*q != cEnd) return false;
    riValue = bNegative ? -iValue : iValue;
    rp = q + 1;
    return true;
  }
  // A decimal of the writers' forms (MEScanWrittenDecimal), as TokFloat's
  // first step takes it.
  [[gnu::always_inline]] bool WrittenValue(const char*& rp, float& rfValue, char cEnd) const {
    const bool bNegative = *rp == '-';
    const char* p = rp + bNegative;
    unsigned long long digits;
    double dValue;
    const char* q;
    if (MEWrittenUnitDecimal(p, digits) && p[8] == cEnd) {
      // The commonest form, whose end the group's own byte tells.
      dValue = MEShortDecimalValue(digits, 6);
      q = p + 8;
    } else {
      int iDigits;
      int iFraction;
      q = MEScanWrittenDecimal(p, digits, iDigits, iFraction);
      if (q == nullptr || *q != cEnd) return false;
      dValue = MEShortDecimalValue(digits, iFraction);
    }
    rfValue = static_cast<float>(bNegative ? -dValue : dValue);
    rp = q + 1;
    return true;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  // The keywords are letters, which match in either case when their case
  // bit is set on both sides.
  static char Fold(char c) { return static_cast<char>(c | 0x20); }
  static unsigned char KindAt(const char* p) { return LineKindAt(p); }
  static bool EndsWord(const char* p) { return KindAt(p) > KIND_SEMICOLON; }
  [[gnu::always_inline]] const char* TokEnd() {
    if (m_pTokEnd == nullptr) {
      const char* p = m_pTok;
      while (!EndsWord(p)) ++p;
      m_pTokEnd = p;
    }
    return m_pTokEnd;
  }
  // Past the keyword the token begins with, in any case; null when it does
  // not begin with it. The line feed matches no letter. The bytes are
  // compared one expression each: a loop over them costs a line a third
  // more, and a comparison of the whole keyword as one machine word costs
  // more than it saves, since most keywords tried are not the token's and a
  // first byte that differs ends the comparison at once.
  template <size_t N>
  [[gnu::always_inline]] const char* Prefix(const char (&szKeyword)[N]) const {
    return PrefixOf(szKeyword, std::make_index_sequence<N - 1>());
  }
  template <size_t N, size_t... I>
  [[gnu::always_inline]] const char* PrefixOf(const char (&szKeyword)[N], std::index_sequence<I...>) const {
    return ((Fold(m_pTok[I]) == Fold(szKeyword[I])) && ...) ? m_pTok + (N - 1) : nullptr;
  }
  // The keyword's letters compared at once, the token's first eight bytes
  // loaded with each letter's case bit set (a line feed, or a byte past it,
  // matches no letter).
  template <size_t N, size_t... I>
  [[gnu::always_inline]] const char* PrefixWord(const char (&szKeyword)[N], std::index_sequence<I...>) const {
    static_assert(N - 1 < 8, "the mesh lines' keywords fit in a machine word");
    constexpr unsigned long long kMask = (1ull << (8 * (N - 1))) - 1;
    const unsigned long long wanted = ((static_cast<unsigned long long>(static_cast<unsigned char>(szKeyword[I] | 0x20))
                                        << (8 * I)) |
                                       ...);
    unsigned long long w;
    std::memcpy(&w, m_pTok, sizeof(w));
    return ((w | 0x2020202020202020ull) & kMask) == wanted ? m_pTok + (N - 1) : nullptr;
  }
  template <size_t N, size_t... I>
  [[gnu::always_inline]] const char* PrefixAfterFirst(const char (&szKeyword)[N], std::index_sequence<I...>) const {
    return ((Fold(m_pTok[I + 1]) == Fold(szKeyword[I + 1])) && ...) ? m_pTok + (N - 1) : nullptr;
  }
  [[gnu::always_inline]] int Refuse(int iResult) {
    m_bRefused = true;
    m_pTok = m_pTokEnd = m_pEnd;
    return iResult;
  }

  const char* m_pEnd;  // the line feed
  const char* m_pReadable;
  const char* m_pTok;
  const char* m_pTokEnd;  // null: a word whose end is not yet found
  bool m_bRefused = false;
};

// One entry on the line [pBegin, pFeed), pFeed its line feed and the bytes
// up to pReadable loadable, read by the entry grammar fields into e; false
// when the line is refused, e then holding zeros again.
// e is an element no entry has been read into (the zeros of the array's
// sizing) or the scratch element, whose values nothing keeps: the entry is
// written in place (the grammar only writes its fields, so a fresh page is
// never read first), and a refused line gives e back the zeros the token
// reading then reads the entry into.
template <class ELEMENT, size_t N, class FIELDS>
[[gnu::always_inline]] inline bool ReadEntryLine(const char* pBegin, const char* pFeed, const char* pReadable,
                                                 const char (&szSelect)[N], ELEMENT& e, FIELDS fields) {
  CLineEntry line(pBegin, pFeed, pReadable);
  // A line that begins with no selecting keyword, or holds a second one,
  // is refused (a token of its first letter that is no keyword too: the
  // grammar passes it over, which refuses the line).
  if (!line.Next() || !line.Selects(szSelect)) return false;
  auto refused = [&] {
    e = ELEMENT{};
    return false;
  };
  for (;;) {
    if (fields(line, e) != 1 || line.Refused()) return refused();
    if (line.AtWrittenEnd() || !line.Next()) break;
    if (line.Selects(szSelect)) return refused();
  }
  return line.Refused() ? refused() : true;
}

// Lines taken at once are shared among the model's workers in parts of at
// least this many bytes of text (about a million instructions of reading,
// whatever the kind of line): waking a worker and moving what it wrote to
// the reader's core costs tens of microseconds of processor time, which a
// smaller part does not pay back (512 texture-coordinate lines are 14 KB).
// A view of the reader's buffer (256 KB at most) is then read in two parts.
constexpr long long kLinePartBytes = 128 * 1024;
// The bytes whose line feeds are noted at once.
constexpr long long kLineFeedSpan = 4096;

// The entries from pFirst on whose lines stand whole in [pBegin, pEnd),
// pBegin at the first byte of the first line, each line read by readLine
// (see CMEVKOFile::ReadSubBlock) into its own element: as a reader taking
// one line after another would, blanks before a line passed over, and at most
// iMax lines (1 or more: pFirst is an element). Answers how many lines were taken (those before the first that
// readLine refused) and the line feed of the last one taken.
//
// The lines are found first, then read on the workers, each into its own
// element; a part stops at its first refused line (the others do not wait
// to hear of it: a refused line is rare past the first, which is tried
// alone). Elements from the first refused line on were untouched before
// (every element past the entry being read still holds the zeros of the
// array's sizing) and are given those zeros back, so that the reading from
// there is what one line after another would give.
//
// Only each line's feed is noted, as its offset in the view (rFeeds, the
// caller's, kept from one view to the next): a line begins at the first
// byte after the feed before it that is not a blank of the line (a line
// feed is not). A line of blanks alone holds no entry: it is refused, and
// read from there token by token as any refused line is. The notes take 4
// bytes a line in memory that the next view writes again, so the reading
// takes no fresh pages for them after its first view.
template <class ELEMENT, class LINE>
int ReadLinesInView(const char* pBegin, const char* pEnd, ELEMENT* pFirst, int iMax, LINE readLine,
                    std::vector<uint32_t>& rFeeds, const char*& rpLastFeed) {
  static_assert(std::is_trivially_copyable_v<ELEMENT>, "elements are given their zeros back byte by byte");
  // The next line's feed stops the blanks without a bound checked.
  auto lineAfter = [](const char* pFeed) {
    const char* p = pFeed + 1;
    // The writers indent a mesh line by two tabs.
    if (p[0] == '\t' && p[1] == '\t') p += 2;
    while (LineKindAt(p) == KIND_BLANK) ++p;
    return p;
  };
  // The first line alone first: after a line the buffer cut, reading stands
  // inside a line the token way is reading, and its rest is refused at once.
  const char* pFeed = static_cast<const char*>(std::memchr(pBegin, '\n', static_cast<size_t>(pEnd - pBegin)));
  if (pFeed == nullptr || !readLine(pBegin, pFeed, pEnd, pFirst[0])) return 0;
  // The other feeds, noted a span of the view at a time (a span's bytes
  // bound its feeds) into room that grows only when a view needs more than
  // any before it.
  auto room = [&](size_t uNeeded) {
    if (rFeeds.size() < uNeeded) rFeeds.resize(std::max(uNeeded, 2 * rFeeds.size()));
  };
  room(1);
  rFeeds[0] = static_cast<uint32_t>(pFeed - pBegin);
  int iLines = 1;
  for (const char* p = pFeed + 1; p < pEnd && iLines < iMax;) {
    const char* pSpanEnd = pEnd - p > kLineFeedSpan ? p + kLineFeedSpan : pEnd;
    room(static_cast<size_t>(iLines) + static_cast<size_t>(pSpanEnd - p));
    iLines += MENoteLineFeeds(pBegin, p, pSpanEnd, rFeeds.data() + iLines, iMax - iLines);
    p = pSpanEnd;
  }
  const uint32_t* aFeeds = rFeeds.data();
  std::atomic<int> iRefused{iLines};
  // The lines after the first, numbered from 0 by the parts, as many lines
  // a part as stand in kLinePartBytes of the view on average. Flattened:
  // each line is read inline in its part's loop, which keeps the reading's
  // pointers in registers from one line to the next.
  const long long llViewBytes = std::max<long long>(1, aFeeds[iLines - 1]);
  const int iGrain = static_cast<int>(std::max<long long>(1, (iLines - 1) * kLinePartBytes / llViewBytes));
  RunModelParts(iLines - 1, iGrain, [&](int begin, int end) __attribute__((flatten)) {
    for (int i = begin + 1; i <= end; ++i) {
      if (readLine(lineAfter(pBegin + aFeeds[i - 1]), pBegin + aFeeds[i], pEnd, pFirst[i])) continue;
      for (int seen = iRefused.load(); i < seen && !iRefused.compare_exchange_weak(seen, i);) {
      }
      return;
    }
  });
  const int iTaken = iRefused.load();
  if (iTaken < iLines)
    std::memset(static_cast<void*>(pFirst + iTaken), 0, static_cast<size_t>(iLines - iTaken) * sizeof(ELEMENT));
  if (iTaken > 0) rpLastFeed = pBegin + aFeeds[iTaken - 1];
  return iTaken;
}

}  // namespace

CMEVKOFile::CMEVKOFile() : m_bWholeLines(1), m_bMotionIdsRead(0) { m_Index.bBuilt = 0; }

CMEVKOFile::~CMEVKOFile() {}

int CMEVKOFile::OpenRead(const char* pszPath) {
  ForgetFile();
  return CMETokenFile::OpenRead(pszPath);
}

void CMEVKOFile::ForgetFile() {
  m_Index.bBuilt = 0;
  m_Index.aMeshes.clear();
  m_aMotionIds.clear();
  m_MotionIdSet = CMEIdSet();
  m_bMotionIdsRead = 0;
  m_llWholeLines = 0;
}

void CMEVKOFile::ReleaseBuffers() {
  ReleaseReadBuffer();
  std::vector<uint32_t>().swap(m_aLineFeeds);
}

// ---------------------------------------------------------------------------
// Writing

void CMEVKOFile::WriteHeader() {
  Put("Vesk Object format V00.70 ASCII \n\n");
  FlushOut();
}

void CMEVKOFile::WriteJoint(const CMEJointList& joints) {
  CMEJointArray view(FALSE);
  joints.GetJointView(view);
  Put("Joint {\n");
  Put("\tRootJoint 0 ; \n");
  Put("\tJointNum ");
  PutInt(view.GetSize());
  Put(" ; \n");
  for (int i = 0; i < view.GetSize(); ++i) PutJoint(*view.GetAt(i));
  Put("}\n\n");
  FlushOut();
}

void CMEVKOFile::PutJoint(const CMEJoint& joint) {
  Put("\tJoint ");
  PutInt(joint.ID);
  Put(" {\n\t\tName ");
  PutQuoted(joint.JNM.GetPtr());
  Put(" ; \n\t\tJointType ");
  if (joint.JTP == JTYPE_BONE) Put("Bone ");
  if (joint.JTP == JTYPE_SKIN) Put("Skin ");
  Put("; \n");
  if (joint.JTP == JTYPE_BONE || joint.JTP == JTYPE_SKIN) {
    Put(joint.JTP == JTYPE_BONE ? "\t\tJTYPE_Bone_Range" : "\t\tJTYPE_Skin_Range");
    PutFloats(joint.JTP == JTYPE_BONE ? &joint.BRG : &joint.SRG, 1);
    Put(" ; \n");
  }
  Put("\t\tOriginPos");
  PutFloats(&joint.OPOS.x, 3);
  Put(" ; \n\t\tOriginRot");
  PutFloats(&joint.ODIR.x, 4);
  Put(" ; \n\t\tRotType ");
  Put(MERotTypeWord(joint.RTP));
  Put("; \n\t\tUserID ");
  PutInt(joint.UID);
  Put(" ; \n\t\tParentID ");
  PutInt(joint.m_iParentId);
  Put(" ; \n\t\tChildID ");
  PutInt(joint.m_lstChildIds.GetSize());
  Put(" {\n");
  int k = 0;
  ForEachElement(joint.m_lstChildIds, [&](DWORD dwChild) {
    Put("\t\t\t(");
    PutInt(k++);
    Put(") ");
    PutInt(static_cast<int>(dwChild));
    Put(" ; \n");
  });
  Put("\t\t}\n\t}\n");
}

void CMEVKOFile::WriteMesh(const CMEMesh& mesh) {
  Put("Mesh ");
  PutQuoted(mesh.m_txMeshName.GetPtr());
  Put(" {\n");
  if (mesh.m_iVisible == 0) Put("\tNonVisible\n");

  const CMEVertexArray& vertices = mesh.m_aVertices;
  Put("\tVertexes ");
  PutInt(vertices.GetSize());
  Put(" {\n");
  for (int i = 0; i < vertices.GetSize(); ++i) {
    const ME_VERTEX& v = vertices[i];
    Put("\t\t Vec ");
    PutFloats(v.POS, 3);
    Put(v.Lock == 1 ? " Lock Joint 2 (" : " UnLock Joint 2 (");
    PutInt(v.JIT[0]);
    PutChar(' ');
    PutFloat(v.WEI[0]);
    Put(") (");
    PutInt(v.JIT[1]);
    PutChar(' ');
    PutFloat(v.WEI[1]);
    Put(") ; \n");
  }
  Put("\t}\n");

  const CMETexUVArray& uvs = mesh.m_aTexUVs;
  Put("\tTextureUV ");
  PutInt(uvs.GetSize());
  Put(" {\n");
  for (int i = 0; i < uvs.GetSize(); ++i) {
    Put("\t\tUV");
    PutFloats(uvs[i].UV, 2);
    Put(" ; \n");
  }
  Put("\t}\n");

  const CMEFaceArray& faces = mesh.m_aFaces;
  Put("\tFace ");
  PutInt(faces.GetSize());
  Put(" {\n");
  for (int i = 0; i < faces.GetSize(); ++i) {
    const ME_FACE& f = faces[i];
    Put("\t\t FNum ");
    PutInt(f.m_byVertex);
    PutChar(' ');
    for (int k = 0; k < f.m_byVertex && k < kMaxCorners; ++k) {
      PutChar('(');
      PutInt(f.UVR[k]);
      PutChar(' ');
      PutInt(f.UTX[k]);
      Put(") ");
    }
    Put("Mat(");
    PutInt(f.MAT);
    Put(") ; \n");
  }
  Put("\t}\n");

  const CMEMaterialArray& materials = mesh.GetMaterials();
  Put("\tMaterial ");
  PutInt(materials.GetSize());
  Put(" {\n");
  for (int i = 0; i < materials.GetSize(); ++i) {
    ME_MATERIAL m;
    std::memset(&m, 0, sizeof(m));
    if (materials.GetAt(i) != nullptr) materials.GetAt(i)->GetMaterial(m);
    const float* colours[4] = {m.DEF, m.AMB, m.SPE, m.EMI};
    const char* names[4] = {"Diffuse", "Ambient", "Specular", "Emissive"};
    Put("\t\t MatName ");
    PutQuotedField(m.MNM, sizeof(m.MNM));
    PutChar(' ');
    for (int c = 0; c < 4; ++c) {
      Put(names[c]);
      PutFloats(colours[c], 4);
      PutChar(' ');
    }
    Put("Power");
    PutFloats(&m.POW, 1);
    PutChar(' ');
    if (m.m_byTexture == 1) {
      Put("TexName ");
      PutQuotedField(m.TNM, sizeof(m.TNM));
      PutChar(' ');
    } else {
      Put("TexNone ");
    }
    Put("; \n");
  }
  Put("\t}\n}\n");
  FlushOut();
}

void CMEVKOFile::WriteMotionData(const CMEMotionFrameDataList& motions) {
  CMEMotionFrameDataArray records;
  motions.GetArray(records);
  Put("MotionData ");
  PutInt(motions.GetSize());
  Put(" {\n");
  for (int i = 0; i < records.GetSize(); ++i) {
    const ME_MOTIONFRAMEDATA& r = records[i];
    Put("\tMotion ");
    PutInt(r.ID);
    Put(" {\n\t\tName ");
    PutQuotedField(r.NAME, sizeof(r.NAME));
    Put(r.EXPORT == 1 ? " ; \n\t\tExport ; \n\t}\n" : " ; \n\t\tNoExport ; \n\t}\n");
  }
  Put("}\n");
  FlushOut();
}

void CMEVKOFile::WriteJointMotion(const CMEJointList& joints) {
  CMEJointArray view(FALSE);
  joints.GetJointView(view);
  Put("JointMotion {\n");
  for (int i = 0; i < view.GetSize(); ++i) {
    const CMEJoint& joint = *view.GetAt(i);
    Put("\tJoint ");
    PutInt(joint.ID);
    Put(" {\n");
    ForEachElement(joint.GetMotionFrames(), [&](const CMEMotionFrame* pFrame) { PutMotionFrame(*pFrame); });
    Put("\t}\n");
    if (i % 16 == 15) FlushOut();
  }
  Put("}\n");
  FlushOut();
}

void CMEVKOFile::PutMotionFrame(const CMEMotionFrame& frame) {
  const CMEKeyFrameList& keys = frame.GetKeyFrameList();
  Put("\t\tMotionId ");
  PutInt(frame.GetId());
  Put(" {\n\t\t\tkeyFrames ");
  PutInt(keys.GetSize());
  Put(" {\n");
  if (keys.GetRepeat() == 1) Put("\t\t\t\tRepeat ; \n");
  ForEachElement(keys, [&](const ME_KEYFRAME& k) {
    Put("\t\t\t\t");
    PutKeyFrame(k, 0);
  });
  Put("\t\t\t}\n\t\t}\n");
}

int CMEVKOFile::CheckHeader() {
  for (const char* pszWord : {"Vesk", "Object"}) {
    const int iGot = Next();
    if (iGot && std::strcmp(Tok(), pszWord) == 0) continue;
    if (!iGot && std::strncmp(pszWord, Tok(), static_cast<size_t>(TokLength())) == 0 &&
        TokLength() <= static_cast<int>(std::strlen(pszWord)))
      ReportEarlyEnd();
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Block index

void CMEVKOFile::ScanBlocks(const std::function<void(const MEMESHBLOCK&)>& onBounded) { BuildIndex(&onBounded); }

void CMEVKOFile::BuildIndex(const std::function<void(const MEMESHBLOCK&)>* pOnBounded) {
  m_Index.bJoint = m_Index.bJointMotion = m_Index.bMotionData = 0;
  m_Index.aMeshes.clear();
  RestartRead();
  // Only words beginning like the block keywords are read; the bytes of
  // every other token are passed over where they lie. The stops follow what
  // is still looked for: every J until the Joint block is found (it comes
  // first), then only a J with an M five bytes on (JointMotion, not the
  // vertex lines' many "Joint"), none once JointMotion is found too; every
  // M (Mesh, MotionData) and every quote.
  struct MESTOPSET {
    bool ab[256] = {};
    MESTOPBYTES stops;
    MESTOPSET(const char* pszStops, const MESTOPPAIR* pPair)
        : ab{}, stops((Mark(ab, pszStops), ab), pPair, pPair != nullptr ? 1 : 0) {}
    static void Mark(bool* ab, const char* psz) {
      for (; *psz != 0; ++psz) ab[static_cast<unsigned char>(*psz)] = true;
    }
  };
  static const MESTOPPAIR kJointMotionPair = {'j', 5, 'm'};
  static const MESTOPSET kEveryJ("JjMm\"", nullptr), kJointMotionJ("JjMm\"", &kJointMotionPair), kNoJ("Mm\"", nullptr);
  // A word is read only when it may match a keyword still looked for (the
  // vertex lines' many "Joint" and the faces' "Mat" are passed over where
  // they lie). The keywords are letters, which match in either case when
  // their case bit is set on both sides; with sixteen bytes in view the
  // keyword is compared as two words at once.
  struct MEKEYWORDWORDS {
    unsigned long long aWanted[2] = {}, aMask[2] = {};
    explicit MEKEYWORDWORDS(const char* pszKeyword) {
      for (int i = 0; pszKeyword[i] != 0; ++i) {
        aWanted[i / 8] |= static_cast<unsigned long long>(static_cast<unsigned char>(pszKeyword[i])) << (8 * (i % 8));
        aMask[i / 8] |= 0xFFull << (8 * (i % 8));
      }
    }
  };
  static const MEKEYWORDWORDS kMesh("mesh"), kJoint("joint"), kJointMotion("jointmotion"), kMotionData("motiondata");
  auto mayMatch = [](const BYTE* p, const BYTE* pEnd, const char* pszKeyword, const MEKEYWORDWORDS& words) {
    if (pEnd - p >= 16 && std::endian::native == std::endian::little) {
      unsigned long long a[2];
      std::memcpy(a, p, sizeof(a));
      return ((a[0] | 0x2020202020202020ull) & words.aMask[0]) == words.aWanted[0] &&
             ((a[1] | 0x2020202020202020ull) & words.aMask[1]) == words.aWanted[1];
    }
    for (; *pszKeyword != 0; ++p, ++pszKeyword) {
      if (p == pEnd) return true;  // the rest is not in view
      const int c = (*p >= 'A' && *p <= 'Z') ? *p + ('a' - 'A') : *p;
      if (c != *pszKeyword) return false;
    }
    return true;
  };
  auto mayWant = [&](const BYTE* p, const BYTE* pEnd) {
    return mayMatch(p, pEnd, "mesh", kMesh) || (!m_Index.bJoint && mayMatch(p, pEnd, "joint", kJoint)) ||
           (!m_Index.bJointMotion && mayMatch(p, pEnd, "jointmotion", kJointMotion)) ||
           (!m_Index.bMotionData && mayMatch(p, pEnd, "motiondata", kMotionData));
  };
  ScanStops(
      [&]() -> const MESTOPBYTES& {
        if (!m_Index.bJoint) return kEveryJ.stops;
        return m_Index.bJointMotion ? kNoJ.stops : kJointMotionJ.stops;
      },
      [&] {
        if (TokIs("Mesh")) {
          // The scan never goes back: the block before ends at this keyword
          // for good, and can be read while the scan goes on.
          const MEREADMARK mark = MarkRead();
          if (pOnBounded != nullptr && !m_Index.aMeshes.empty())
            (*pOnBounded)({m_Index.aMeshes.back(), mark.llPos});
          m_Index.aMeshes.push_back(mark);
          return;
        }
        if (!m_Index.bJoint && TokIs("Joint")) {
          m_Index.bJoint = 1;
          m_Index.markJoint = MarkRead();
        }
        if (!m_Index.bJointMotion && TokIs("JointMotion")) {
          m_Index.bJointMotion = 1;
          m_Index.markJointMotion = MarkRead();
        }
        if (!m_Index.bMotionData && TokIs("MotionData")) {
          m_Index.bMotionData = 1;
          m_Index.markMotionData = MarkRead();
        }
      },
      1, mayWant);
  m_Index.bBuilt = 1;
}

int CMEVKOFile::SeekIndexed(BOOL bFound, const MEREADMARK& mark) {
  if (!bFound) return 0;
  ReturnTo(mark);
  return 1;
}

// ---------------------------------------------------------------------------
// Motion records

int CMEVKOFile::ReadMotionData(CMEMotionFrameDataList& motions) {
  if (!m_Index.bBuilt) BuildIndex();
  if (!SeekIndexed(m_Index.bMotionData, m_Index.markMotionData)) return 0;
  int iCount;
  if (!ReadInt(iCount)) return 0;
  const long long llCountPos = CountPos();
  // A block of no motions adds none; Motion entries in it are read all the
  // same, so that a count damaged into 0 is refused like any other count
  // that disagrees with the entries.
  const BOOL bAdd = iCount != 0;
  int iEntries = 0;
  // The ids taken so far, so that a block of very many motions is not
  // searched once per entry.
  CMEIdSet taken;
  ForEachElement(motions, [&](const ME_MOTIONFRAMEDATA& d) { taken.Insert(d.ID); });
  int iDepth = 0;
  while (NextInBlock(iDepth)) {
    if (!TokKey("Motion")) {
      PassOver();
      continue;
    }
    const long long llEntry = CountPos();
    int iId;
    if (!ReadInt(iId)) break;
    ++iEntries;
    ME_MOTIONFRAMEDATA* pRecord = nullptr;
    if (!bAdd) {
      // read and dropped: the count is refused below
    } else if (iId < 0 || !m_MotionIdSet.Insert(iId)) {
      // The motion, its name and every key of it would be gone.
      ReportDamage("モーション番号 " + std::to_string(iId) + (iId < 0 ? " が負です" : " が二度あります"));
    } else {
      m_aMotionIds.push_back(iId);
      // A record the list already holds keeps its place and its values.
      if (taken.Insert(iId)) {
        motions.AddMotionData(iId);
        pRecord = &CMEMotionFrameDataList::GetAt(motions.GetTailPosition());  // appended last
        pRecord->EXPORT = 1;
      }
    }
    // An entry whose id is refused is read all the same and dropped.
    const int iClosed = ReadEntryBody(iDepth, [&] {
      if (MEIsKeyword(Tok(), "Motion")) {
        ReportEntryNotClosed("モーション " + std::to_string(iId), llEntry);
        return 0;
      }
      if (TokKey("Name")) {
        if (!Next()) return 0;
        const char* pText;
        int iLength;
        TokName(pText, iLength);
        if (pRecord != nullptr) {
          std::memset(pRecord->NAME, 0, sizeof(pRecord->NAME));
          MECopyName(pRecord->NAME, sizeof(pRecord->NAME), pText, iLength);
        }
      } else if (TokKey("Export")) {
        if (pRecord != nullptr) pRecord->EXPORT = 1;
      } else if (TokKey("NoExport")) {
        if (pRecord != nullptr) pRecord->EXPORT = 0;
      } else {
        PassOver();
      }
      return 1;
    });
    if (!iClosed) break;
  }
  if (HitEnd()) ReportEarlyEnd();
  if (iEntries != iCount) ReportBadCount("MotionData", iCount, llCountPos, iEntries < iCount);
  m_bMotionIdsRead = 1;
  return bAdd;
}

// ---------------------------------------------------------------------------
// Joints

int CMEVKOFile::ReadJoint(CMEJointList& joints) {
  if (!m_Index.bBuilt) BuildIndex();
  if (!SeekIndexed(m_Index.bJoint, m_Index.markJoint)) {
    ReportDamage("Joint ブロックがありません");
    return 0;
  }
  // The joints are read and checked apart, so that a broken tree adds nothing.
  CMEJointContainer work;
  CMEJointList& read = work.GetJointList();
  std::vector<MEJOINTPLACE> places;
  int iDepth = 0;
  while (NextInBlock(iDepth)) {
    if (TokKey("RootJoint") || TokKey("JointNum")) {
      int iIgnored;
      if (!ReadInt(iIgnored)) break;
    } else if (TokKey("Joint") && !TokIs("JointType")) {
      // (A joint's own JointType field, read here when the entry's keyword
      // was damaged, begins no joint.)
      if (!ReadJointEntry(read, places)) break;
    } else {
      PassOver();
    }
  }
  if (HitEnd()) ReportEarlyEnd();
  const std::vector<std::vector<int>> before = JointLinks(read);
  if (!work.ValidateJointTree()) {
    std::vector<int> ids;
    ForEachElement(read, [&](const CMEJoint* pJoint) { ids.push_back(pJoint->ID); });
    ReportBrokenJointTree(ids, places);
    return 0;
  }
  const std::vector<std::vector<int>> after = JointLinks(read);
  std::vector<int> changes(after.size(), 0);
  for (size_t i = 0; i < after.size() && i < before.size(); ++i)
    changes[i] = after[i][0] != before[i][0] ? 2 : (after[i] != before[i] ? 1 : 0);
  ReportRepairedLinks(places, changes);
  ForEachElement(read, [&](const CMEJoint* pJoint) { joints.AddCopy(*pJoint); });
  return 1;
}

std::vector<std::vector<int>> CMEVKOFile::JointLinks(const CMEJointList& joints) {
  std::vector<std::vector<int>> links;
  ForEachElement(const_cast<CMEJointList&>(joints), [&](const CMEJoint* p) {
    std::vector<int>& joint = links.emplace_back(1, p->m_iParentId);
    ForEachElement(const_cast<CQZListDWORD&>(p->m_lstChildIds), [&](DWORD dwChild) { joint.push_back(static_cast<int>(dwChild)); });
  });
  return links;
}

// One joint entry, the stream standing behind its keyword; 0 when the file
// ends inside it (the joint is then not added).
int CMEVKOFile::ReadJointEntry(CMEJointList& joints, std::vector<MEJOINTPLACE>& places) {
  MEJOINTPLACE place;
  place.llEntry = CountPos();
  CMEJoint joint;
  if (!ReadInt(joint.ID) || !Next()) return 0;
  const MEJOINTFIELDS fields = {nullptr,         &joint.JNM,  &joint.JTP, &joint.BRG,         &joint.SRG,
                                &joint.OPOS.x,   &joint.ODIR.x, &joint.RTP, &joint.UID, &joint.m_iParentId,
                                &joint.m_lstChildIds};
  if (TokFirst() == '{' && !Next()) return 0;
  BOOL bParent = 0;
  while (TokFirst() != '}') {
    int iField;
    // The next entry's keyword: this entry lost its closing brace, and
    // reading on would take the next joint's fields for its own.
    if (MEIsKeyword(Tok(), "Joint")) {
      ReportEntryNotClosed("ジョイント " + std::to_string(joint.ID), place.llEntry);
      return 0;
    }
    const long long llField = CountPos();
    if (TokFirst() == '{') {
      PassOver();
      if (!SkipGroup()) return 0;
      iField = MEJOINT_NONE;
    } else if (!ReadJointField(fields, 0, iField)) {
      return 0;
    }
    if (iField == MEJOINT_NONE) PassOver();
    if (iField == MEJOINT_PARENTID) {
      bParent = 1;
      place.llParent = llField;
    }
    if (iField == MEJOINT_CHILDID) place.llChildren = llField;
    if (!Next()) return 0;
  }
  // Without its parent a joint would hang under the root: its place in the
  // skeleton is lost. (The root's parent is no place of the skeleton.)
  if (!bParent && joint.ID != 0)
    ReportMissingField("ジョイント " + std::to_string(joint.ID) + " の ParentID がありません", place.llEntry);
  joints.AddCopy(joint);
  places.push_back(place);
  return 1;
}

// ---------------------------------------------------------------------------
// Motion frames and key frames

int CMEVKOFile::ReadJointMotion(CMEJointList& joints) {
  if (!m_Index.bBuilt) BuildIndex();
  // The block is the last one a document holds: without it the file ended
  // early.
  if (!SeekIndexed(m_Index.bJointMotion, m_Index.markJointMotion)) {
    ReportMissingBlock("JointMotion");
    return 0;
  }
  const long long llBlock = CountPos();
  if (!Next()) {  // the block's "{"
    ReportEarlyEnd();
    return 1;
  }
  // The first joint with each id, as CMEJointList::GetJoint finds it, without
  // searching the list once per entry.
  std::unordered_map<int, CMEJoint*> byId;
  ForEachElement(joints, [&](CMEJoint* p) { byId.emplace(p->ID, p); });
  CMEIdSet entered;
  ReadGroupBody([&] {
    if (!TokKey("Joint")) {
      PassOver();
      return 1;
    }
    int iId;
    if (!ReadInt(iId) || !Next()) return 0;  // the id and "{"
    auto it = byId.find(iId);
    if (it == byId.end()) {
      ReportNote("ジョイント番号 " + std::to_string(iId) + " のジョイントはありません");
    } else if (!entered.Insert(iId)) {
      ReportNote("ジョイント番号 " + std::to_string(iId) + " のキーフレームが二度あります");
      it = byId.end();
    }
    return ReadJointMotionEntry(it != byId.end() ? it->second : nullptr);
  });
  if (HitEnd()) ReportEarlyEnd();
  // Every joint carries a key list for every motion: a joint without its
  // entry has lost its keys.
  for (const auto& [iId, pJoint] : byId) {
    if (!entered.Contains(iId) && m_bMotionIdsRead && !m_aMotionIds.empty()) {
      ReportMissingField("ジョイント " + std::to_string(iId) + " のキーフレームがありません", llBlock);
      break;
    }
  }
  return 1;
}

// The motion entries of one joint (null: a joint not in the list, read and
// dropped). The frames are made as they are read and inserted together at the
// end, each where AddMotionFrame would have put it, so that a joint with very
// many motions reads in time linear in them, not quadratic.
int CMEVKOFile::ReadJointMotionEntry(CMEJoint* pJoint) {
  const long long llEntry = CountPos();
  CMEIdSet taken;
  if (pJoint != nullptr) ForEachElement(pJoint->GetMotionFrames(), [&](const CMEMotionFrame* p) { taken.Insert(p->m_iID); });
  std::vector<CMEMotionFrame*> added;
  CMEIdSet read;
  const int iClosed = ReadGroupBody([&] {
    if (!TokKey("MotionId")) {
      PassOver();
      return 1;
    }
    int iMotionId;
    if (!ReadInt(iMotionId) || !Next()) return 0;  // the id and "{"
    CMEMotionFrame* pFrame = nullptr;
    if (m_bMotionIdsRead && !m_MotionIdSet.Contains(iMotionId)) {
      ReportNote("モーション番号 " + std::to_string(iMotionId) + " のモーションはありません");
    } else if (!read.Insert(iMotionId) || iMotionId < 0) {
      ReportNote("モーション番号 " + std::to_string(iMotionId) + " のキーフレームが二度あります");
    } else if (pJoint != nullptr && taken.Insert(iMotionId)) {
      pFrame = CMEMotionFramePool::GetPool().Take();
      pFrame->SetId(iMotionId);
      added.push_back(pFrame);
    }
    return ReadMotionEntry(pFrame);
  });
  if (pJoint != nullptr) pJoint->GetMotionFrames().InsertMotionFrames(added);
  if (iClosed && pJoint != nullptr && m_bMotionIdsRead) {
    for (const int iMotionId : m_aMotionIds) {
      if (!read.Contains(iMotionId)) {
        ReportMissingField("ジョイント " + std::to_string(pJoint->ID) + " のモーション " + std::to_string(iMotionId) +
                               " のキーフレームがありません",
                           llEntry);
        break;
      }
    }
  }
  return iClosed;
}

int CMEVKOFile::ReadMotionEntry(CMEMotionFrame* pFrame) {
  const long long llEntry = CountPos();
  BOOL bKeys = 0;
  const int iClosed = ReadGroupBody([&] {
    if (!TokKey("keyFrames")) {
      PassOver();
      return 1;
    }
    // The records replace the frame's key frames only when the list closed
    // with as many records as its count.
    CMEKeyFrameArray keys;
    const int iResult = ReadKeyList(keys, 0);
    if (iResult == 0) return 0;
    bKeys = 1;
    if (iResult == 1 && pFrame != nullptr) pFrame->GetKeyFrameList().SetArray(keys);
    return 1;
  });
  if (iClosed && !bKeys) ReportMissingField("モーションのキーフレームの並び (keyFrames) がありません", llEntry);
  return iClosed;
}

// ---------------------------------------------------------------------------
// Meshes

int CMEVKOFile::GetMeshCount() {
  // The index of this open already counts them (the document asks after
  // reading its motions and joints, which built it).
  if (!m_Index.bBuilt) BuildIndex();
  const int iCount = static_cast<int>(m_Index.aMeshes.size());
  return iCount > 0 ? iCount : -1;
}

int CMEVKOFile::ReadMeshName(CTextString& strName, int n) {
  if (!m_Index.bBuilt) BuildIndex();
  if (n < 0 || n >= static_cast<int>(m_Index.aMeshes.size())) return 0;
  ReturnTo(m_Index.aMeshes[static_cast<size_t>(n)]);
  Next();
  const char* pText;
  int iLength;
  MEUnquote(pText, iLength, Tok(), TokLength());
  strName.Assign(pText, iLength);
  return 1;
}

int CMEVKOFile::ReadMesh(CMEMesh& mesh, int n, int iMeshId) {
  if (!m_Index.bBuilt) BuildIndex();
  const int iMeshes = static_cast<int>(m_Index.aMeshes.size());
  if (n < 0 || n >= iMeshes) return 0;
  // A block ends before the next Mesh token at the latest, so that no byte
  // is read for two meshes.
  const long long llEnd = n + 1 < iMeshes ? m_Index.aMeshes[static_cast<size_t>(n) + 1].llPos : FileLength();
  return ReadMeshAt(mesh, m_Index.aMeshes[static_cast<size_t>(n)], llEnd, iMeshId);
}

std::vector<CMEVKOFile::MEMESHBLOCK> CMEVKOFile::GetMeshBlocks() {
  if (!m_Index.bBuilt) BuildIndex();
  std::vector<MEMESHBLOCK> blocks;
  blocks.reserve(m_Index.aMeshes.size());
  for (size_t n = 0; n < m_Index.aMeshes.size(); ++n)
    blocks.push_back({m_Index.aMeshes[n], n + 1 < m_Index.aMeshes.size() ? m_Index.aMeshes[n + 1].llPos : FileLength()});
  return blocks;
}

int CMEVKOFile::ReadMeshBlock(CMEMesh& mesh, const MEMESHBLOCK& block, int iMeshId) {
  return ReadMeshAt(mesh, block.mark, block.llEnd, iMeshId);
}

int CMEVKOFile::ReadMeshAt(CMEMesh& mesh, const MEREADMARK& mark, long long llEnd, int iMeshId) {
  ReturnTo(mark);
  mesh.m_iVisible = 1;
  const int iGotName = Next();
  const char* pText;
  int iLength;
  TokName(pText, iLength);
  mesh.m_txMeshName.Assign(pText, iLength);
  m_strMeshName.assign(pText, static_cast<size_t>(iLength));
  mesh.SetMeshId(iMeshId);
  int iDepth = 0;
  // The four sub-blocks every mesh is written with, and where the first
  // word passed over stands (a damaged keyword of a missing sub-block).
  static const char* const kSubBlocks[] = {"Vertexes", "Face", "TextureUV", "Material"};
  BOOL abSeen[4] = {};
  long long llPassedOver = -1;
  while (iGotName && NextInBlock(iDepth)) {
    if (TokIs("Mesh")) {
      MeshFault("ブロックが閉じていません");
      return 0;
    }
    int iResult = 1;
    int iBlock = 0;
    while (iBlock < 4 && !TokKey(kSubBlocks[iBlock])) ++iBlock;
    if (iBlock < 4) abSeen[iBlock] = 1;
    if (iBlock == 0) {
      iResult = ReadVertexes(mesh, llEnd);
    } else if (iBlock == 1) {
      iResult = ReadFaces(mesh, llEnd);
    } else if (iBlock == 2) {
      iResult = ReadTexUVs(mesh, llEnd);
    } else if (iBlock == 3) {
      iResult = ReadMaterials(mesh, llEnd);
    } else if (TokKey("NonVisible")) {
      mesh.m_iVisible = 0;
    } else {
      if (llPassedOver < 0) llPassedOver = FaultPos();
      PassOver();
    }
    if (iResult < 0) return 0;
    if (iResult == 0) break;
  }
  if (HitEnd()) {
    ReportEarlyEnd();
  } else {
    // Without one the faces would name vertices, coordinates or materials
    // that are not there; the fault is placed at the word that stands where
    // the sub-block's keyword was, when there is one.
    for (int i = 0; i < 4; ++i) {
      if (!abSeen[i]) {
        MeshFault(std::string(" ") + kSubBlocks[i] + " がありません", llPassedOver);
        return 0;
      }
    }
  }
  return FinishMesh(mesh);
}

int CMEVKOFile::MeshFault(const std::string& strWhat, long long llPos) {
  ReportDamageAt(llPos >= 0 ? llPos : FaultPos(), "メッシュ \"" + m_strMeshName + "\" の" + strWhat);
  return -1;
}

// The token reading as the reader of the entry grammar (see
// ReadVertexFields): the current token, its faults told of the mesh.
class CMEVKOFile::CTokenEntry {
 public:
  explicit CTokenEntry(CMEVKOFile& file) : m_file(file) {}

  int Next() { return m_file.Next(); }
  BOOL Key(const char* pszKeyword) { return m_file.TokKey(pszKeyword); }
  char First() const { return m_file.TokFirst(); }
  bool Is(char c) const { return m_file.TokLength() == 1 && m_file.TokFirst() == c; }
  std::string Shown() const { return m_file.Shown(m_file.Tok(), static_cast<size_t>(m_file.TokLength())); }
  int Fault(const std::string& strWhat) { return m_file.MeshFault(strWhat); }
  void PassOver() { m_file.PassOver(); }
  int Int(int& ri) { return m_file.ReadInt(ri); }
  int TokInt() { return m_file.TokInt(); }
  float TokFloat() { return m_file.TokFloat(); }
  int Floats(float* pfOut, int n) { return m_file.ReadFloats(pfOut, n); }
  template <class... T>
  bool Group(T&...) {
    return false;
  }

 private:
  CMEVKOFile& m_file;
};

int CMEVKOFile::ReadCount(int& riCount, long long llEnd, long long llMinEntryBytes) {
  if (!ReadInt(riCount)) return 0;
  const long long llLeft = llEnd - TellRead();
  if (riCount < 0 || riCount > (llLeft > 0 ? llLeft : 0) / llMinEntryBytes) return -1;
  return 1;
}

// A sub-block of a mesh: its count, checked and used to size the array, then
// the entries up to the closing brace. The selecting keyword moves to the
// next element; readFields reads the values of the current token into the
// element it is given (a scratch element before the first and beyond the
// count) and answers 1, 0 at the end of the file, or -1 for damage.
//
// readLine(pBegin, pFeed, pReadable, element) takes the whole line before
// the line feed pFeed, holding one entry, into the element by the same entry
// grammar readFields runs, or answers false having changed nothing; the
// entry then goes the token way. The bytes up to pReadable, the end of the
// bytes in view, may be loaded with the line.
template <class ARRAY, class ELEMENT, class FIELDS, class LINE>
int CMEVKOFile::ReadSubBlock(ARRAY& array, const char* pszBlock, long long llEnd, long long llMinEntryBytes,
                             const char* pszSelect, FIELDS readFields, LINE readLine) {
  int iCount = 0;
  const int iCountResult = ReadCount(iCount, llEnd, llMinEntryBytes);
  const long long llCountPos = CountPos();
  // The message is made only for a fault: most meshes read clean.
  int iCurrent = -1;
  auto badCount = [&] {
    return MeshFault(std::string(" ") + pszBlock + " の数 " + std::to_string(iCount) + " が中身と合いません",
                     CountFaultPos(llCountPos, TokFirst() == '}' && iCurrent + 1 < iCount));
  };
  if (iCountResult < 0) return badCount();
  if (iCountResult == 0) return 0;
  array.SetSize(iCount);
  if (array.GetSize() != iCount) return badCount();
  ELEMENT scratch{};
  if (!Next()) return 0;
  // The sub-block's own "{" is passed over where the entries begin.
  BOOL bOpening = TokLength() == 1 && TokFirst() == '{';
  while (TokFirst() != '}') {
    if (bOpening) {
      bOpening = 0;
    } else {
      if (TokIs(pszSelect)) ++iCurrent;
      const int iResult = readFields(iCurrent >= 0 && iCurrent < iCount ? array[iCurrent] : scratch, iCurrent);
      if (iResult < 0) return -1;
      if (iResult == 0) return 0;
    }
    const char* pBytes;
    const char* pBytesEnd;
    while (m_bWholeLines && PeekNextBytes(pBytes, pBytesEnd)) {
      const int iNext = iCurrent + 1;
      const char* pLineFeed = nullptr;
      if (iNext >= 0 && iNext < iCount) {
        const int iTaken = ReadLinesInView(pBytes, pBytesEnd, &array[iNext], iCount - iNext, readLine, m_aLineFeeds, pLineFeed);
        if (iTaken == 0) break;
        iCurrent += iTaken;
        m_llWholeLines += iTaken;
      } else {
        // Entries beyond the count: read one by one into the scratch element.
        pLineFeed = static_cast<const char*>(std::memchr(pBytes, '\n', static_cast<size_t>(pBytesEnd - pBytes)));
        if (pLineFeed == nullptr || !readLine(pBytes, pLineFeed, pBytesEnd, scratch)) break;
        iCurrent = iNext;
        ++m_llWholeLines;
      }
      SkipLine(pLineFeed);
    }
    if (!Next()) return 0;
  }
  return iCurrent + 1 == iCount ? 1 : badCount();
}

int CMEVKOFile::ReadVertexes(CMEMesh& mesh, long long llEnd) {
  return ReadSubBlock<CMEVertexArray, ME_VERTEX>(
      mesh.m_aVertices, "Vertexes", llEnd, kMinVertexEntry, "Vec",
      [&](ME_VERTEX& v, int) {
        CTokenEntry tokens(*this);
        return ReadVertexFields(tokens, v);
      },
      [](const char* p, const char* pFeed, const char* pReadable, ME_VERTEX& e) {
        return ReadEntryLine(p, pFeed, pReadable, "Vec", e, [](CLineEntry& r, ME_VERTEX& v) { return ReadVertexFields(r, v); });
      });
}

int CMEVKOFile::ReadFaces(CMEMesh& mesh, long long llEnd) {
  return ReadSubBlock<CMEFaceArray, ME_FACE>(
      mesh.m_aFaces, "Face", llEnd, kMinFaceEntry, "FNum",
      [&](ME_FACE& f, int) {
        CTokenEntry tokens(*this);
        return ReadFaceFields(tokens, f);
      },
      [](const char* p, const char* pFeed, const char* pReadable, ME_FACE& e) {
        return ReadEntryLine(p, pFeed, pReadable, "FNum", e, [](CLineEntry& r, ME_FACE& f) { return ReadFaceFields(r, f); });
      });
}

int CMEVKOFile::ReadTexUVs(CMEMesh& mesh, long long llEnd) {
  return ReadSubBlock<CMETexUVArray, ME_TEXUV>(
      mesh.m_aTexUVs, "TextureUV", llEnd, kMinTexUVEntry, "UV",
      [&](ME_TEXUV& uv, int) {
        CTokenEntry tokens(*this);
        return ReadTexUVFields(tokens, uv);
      },
      [](const char* p, const char* pFeed, const char* pReadable, ME_TEXUV& e) {
        return ReadEntryLine(p, pFeed, pReadable, "UV", e, [](CLineEntry& r, ME_TEXUV& uv) { return ReadTexUVFields(r, uv); });
      });
}

int CMEVKOFile::ReadMaterials(CMEMesh& mesh, long long llEnd) {
  CMEMaterialArray& materials = mesh.GetMaterials();
  ME_MATERIAL scratch{};
  ME_MATERIAL* pMaterial = &scratch;
  return ReadSubBlock<CMEMaterialArray, CMEMaterial*>(
      materials, "Material", llEnd, kMinMaterialEntry, "MatName", [&](CMEMaterial*& rpSlot, int iCurrent) {
        const char* pText;
        int iLength;
        if (TokKey("MatName")) {
          if (!Next()) return 0;
          pMaterial = &scratch;
          if (iCurrent < materials.GetSize()) {
            delete rpSlot;
            rpSlot = new CMEMaterial;
            pMaterial = &rpSlot->m_mtMaterial;
          }
          TokName(pText, iLength);
          if (TokLength() > 2) MECopyName(pMaterial->MNM, sizeof(pMaterial->MNM), pText, iLength);
          return 1;
        }
        if (TokKey("Diffuse")) return ReadFloats(pMaterial->DEF, 4);
        if (TokKey("Ambient")) return ReadFloats(pMaterial->AMB, 4);
        if (TokKey("Specular")) return ReadFloats(pMaterial->SPE, 4);
        if (TokKey("Emissive")) return ReadFloats(pMaterial->EMI, 4);
        if (TokKey("Power")) return ReadFloats(&pMaterial->POW, 1);
        if (TokKey("TexNone")) {
          pMaterial->m_byTexture = 0;
          return 1;
        }
        if (!TokKey("TexName")) {
          PassOver();
          return 1;
        }
        if (!Next()) return 0;
        TokName(pText, iLength);
        if (TokLength() > 2) {
          pMaterial->m_byTexture = 1;
          MECopyName(pMaterial->TNM, sizeof(pMaterial->TNM), pText, iLength);
        }
        return 1;
      },
      [](const char*, const char*, const char*, CMEMaterial*&) { return false; });
}

int CMEVKOFile::FinishMesh(CMEMesh& mesh) {
  CMEVertexArray& vertices = mesh.m_aVertices;
  for (int i = 0; i < vertices.GetSize(); ++i) {
    vertices[i].ID = i;
    vertices[i].MID = mesh.GetMeshId();
    vertices[i].MVI = -1;
  }
  // Slots a cut-off block left empty get a plain material, so that every
  // slot the faces may name holds one.
  CMEMaterialArray& materials = mesh.GetMaterials();
  for (int i = 0; i < materials.GetSize(); ++i)
    if (materials.GetAt(i) == nullptr) materials.SetAt(i, new CMEMaterial);
  const int iVertices = vertices.GetSize();
  const int iTexUVs = mesh.m_aTexUVs.GetSize();
  const int iMaterials = materials.GetSize();
  CMEFaceArray& faces = mesh.m_aFaces;
  for (int i = 0; i < faces.GetSize(); ++i) {
    ME_FACE& f = faces[i];
    f.ID = static_cast<WORD>(i);
    if (f.m_byVertex == 0) continue;
    const char* pszIndex = nullptr;
    int iIndex = 0;
    if (f.m_byVertex > kMaxCorners || f.MAT < 0 || f.MAT >= iMaterials) {
      pszIndex = "材質番号";
      iIndex = f.MAT;
    }
    for (int k = 0; pszIndex == nullptr && k < f.m_byVertex; ++k) {
      if (f.UVR[k] < 0 || f.UVR[k] >= iVertices) {
        pszIndex = "頂点番号";
        iIndex = f.UVR[k];
      } else if (f.UTX[k] < 0 || f.UTX[k] >= iTexUVs) {
        pszIndex = "UV 番号";
        iIndex = f.UTX[k];
      }
    }
    if (pszIndex != nullptr) {
      MeshFault(" 面 " + std::to_string(i) + " の" + pszIndex + " " + std::to_string(iIndex) + " が範囲外です");
      return 0;
    }
  }
  return 1;
}
