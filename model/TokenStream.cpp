#include "TokenStream.h"

#include "KeptBlocks.h"
#include "vesk_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Bytes read from the stream at a time: the first read takes the least,
// and each later one as much as the file has given so far, up to the most.
// A small file, or one refused in its first line, costs one small read; a
// large one is read in runs long enough for its lines to be taken many at
// once.
constexpr int kInReadFirst = 1 << 16;
constexpr int kInBufferSize = 1 << 18;
// The writers hand their text to the stream in pieces of about this size.
constexpr size_t kOutFlushSize = 1 << 16;

inline int BlankBit(int c) {
  switch (c) {
    case ' ': return METOKEN_SKIP_SPACE;
    case '\r': return METOKEN_SKIP_CR;
    case '\n': return METOKEN_SKIP_LF;
    default: return METOKEN_SKIP_TAB;
  }
}

inline int FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The runtime's isspace in the C locale.
inline BOOL IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline BOOL IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Well-formed UTF-8: no stray continuation byte, no sequence cut short, no
// overlong form, no surrogate, nothing beyond U+10FFFF.
BOOL IsUtf8(const char* pText, int iLength) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pText);
  for (int i = 0; i < iLength;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int n;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return 0;
    }
    if (iLength - i < n || p[i + 1] < lo || p[i + 1] > hi) return 0;
    for (int k = 2; k < n; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return 0;
    i += n;
  }
  return 1;
}

}  // namespace

BOOL MEMatchKeyword(const char* pszToken, const char* pszKeyword) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(pszToken);
  const unsigned char* k = reinterpret_cast<const unsigned char*>(pszKeyword);
  for (; *k != 0; ++t, ++k)
    if (FoldAscii(*t) != FoldAscii(*k)) return 0;
  return 1;
}

BOOL MEIsKeyword(const char* pszToken, const char* pszKeyword) {
  return MEMatchKeyword(pszToken, pszKeyword) && std::strlen(pszToken) == std::strlen(pszKeyword);
}

int MEParseInt(const char* p, const char* pEnd) {
  while (p < pEnd && IsCSpace(*p)) ++p;
  bool bNegative = false;
  if (p < pEnd && (*p == '-' || *p == '+')) bNegative = (*p++ == '-');
  long long llValue = 0;
  for (; p < pEnd && *p >= '0' && *p <= '9'; ++p) {
    llValue = llValue * 10 + (*p - '0');
    if (llValue > (1LL << 32)) llValue = 1LL << 32;  // saturates; clamped below
  }
  if (bNegative) llValue = -llValue;
  if (llValue > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (llValue < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(llValue);
}

namespace {

// The largest decimal exponent of a double.
constexpr int kMaxDecimalExponent = 308;

// Decimal numbers of at most 15 digits without exponent are converted
// exactly (MEShortDecimalValue). false for any other form.
bool ParseShortDecimal(const char* p, const char* pEnd, double& rValue) {
  unsigned long long digits;
  int iDigits;
  int iFraction;
  p = MEScanDecimalDigits(p, pEnd, digits, iDigits, iFraction);
  if (iDigits == 0 || iDigits > ME_SHORT_DECIMAL_DIGITS) return false;
  if (p < pEnd && (*p == 'e' || *p == 'E')) return false;
  rValue = MEShortDecimalValue(digits, iFraction);
  return true;
}

// Whether the exponent from p on (an 'e' or 'E', a sign, digits, up to
// pEnd) is positive and beyond every double: the number overflowed,
// whatever its digits.
bool ExponentOverflows(const char* p, const char* pEnd) {
  if (p >= pEnd || (*p != 'e' && *p != 'E')) return false;
  ++p;
  if (p < pEnd && (*p == '-' || *p == '+')) {
    if (*p++ == '-') return false;
  }
  int iExponent = 0;
  for (; p < pEnd && *p >= '0' && *p <= '9'; ++p) {
    iExponent = iExponent * 10 + (*p - '0');
    if (iExponent > kMaxDecimalExponent) return true;
  }
  return false;
}

}  // namespace

float MEParseFloat(const char* p, const char* pEnd) {
  while (p < pEnd && IsCSpace(*p)) ++p;
  bool bNegative = false;
  if (p < pEnd && (*p == '-' || *p == '+')) bNegative = (*p++ == '-');
  if (p < pEnd && (*p == '-' || *p == '+')) return 0.0f;
  double dValue = 0.0;
  if (ParseShortDecimal(p, pEnd, dValue)) return static_cast<float>(bNegative ? -dValue : dValue);
  const std::from_chars_result r = std::from_chars(p, pEnd, dValue, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero, as the runtime's atof does.
    const char* pExp = p;
    while (pExp < r.ptr && *pExp != 'e' && *pExp != 'E') ++pExp;
    const bool bTiny = pExp + 1 < r.ptr && pExp[1] == '-';
    dValue = bTiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (r.ec != std::errc()) {
    dValue = 0.0;
  }
  return static_cast<float>(bNegative ? -dValue : dValue);
}

int MEParseIntChecked(const char* p, const char* pEnd, int& riValue) {
  const char* q = p;
  bool bNegative = false;
  if (q < pEnd && (*q == '-' || *q == '+')) bNegative = (*q++ == '-');
  const char* pDigits = q;
  long long llValue = 0;
  for (; q < pEnd && *q >= '0' && *q <= '9'; ++q) {
    llValue = llValue * 10 + (*q - '0');
    if (llValue > (1LL << 32)) llValue = 1LL << 32;  // saturates; out of range below
  }
  if (q == pDigits) {
    riValue = 0;
    return MENUMBER_NONE;
  }
  if (bNegative) llValue = -llValue;
  if (llValue > std::numeric_limits<int>::max() || llValue < std::numeric_limits<int>::min()) {
    riValue = 0;
    return MENUMBER_RANGE;
  }
  riValue = static_cast<int>(llValue);
  return q == pEnd ? MENUMBER_OK : MENUMBER_JUNK;
}

int MEParseFloatChecked(const char* p, const char* pEnd, float& rfValue) {
  const char* q = p;
  bool bNegative = false;
  if (q < pEnd && (*q == '-' || *q == '+')) bNegative = (*q++ == '-');
  unsigned long long digits;
  int iDigits;
  int iFraction;
  const char* pAfter = MEScanDecimalDigits(q, pEnd, digits, iDigits, iFraction);
  if (iDigits == 0) {
    // nan, inf and infinity are no numbers of the formats, whatever the
    // runtime makes of them.
    rfValue = 0.0f;
    double dIgnored;
    const std::from_chars_result r = std::from_chars(q, pEnd, dIgnored, std::chars_format::general);
    return r.ec == std::errc() ? MENUMBER_RANGE : MENUMBER_NONE;
  }
  // Every writer puts a digit before the point; ".5" is what is left of a
  // number whose first digit was lost.
  const int iWhole = q < pEnd && *q == '.' ? MENUMBER_FORM : MENUMBER_OK;
  if (iDigits <= ME_SHORT_DECIMAL_DIGITS && (pAfter == pEnd || (*pAfter != 'e' && *pAfter != 'E'))) {
    const double dValue = MEShortDecimalValue(digits, iFraction);
    rfValue = static_cast<float>(bNegative ? -dValue : dValue);
    return pAfter == pEnd ? iWhole : MENUMBER_JUNK;
  }
  double dValue = 0.0;
  const std::from_chars_result r = std::from_chars(q, pEnd, dValue, std::chars_format::general);
  if (r.ec == std::errc() && ExponentOverflows(pAfter, r.ptr)) {
    // 0.0e8089 is zero, but no writer gives such an exponent: the digits
    // of a number that overflowed, as 1e400 is.
    rfValue = 0.0f;
    return MENUMBER_RANGE;
  }
  if (r.ec == std::errc::result_out_of_range) {
    // Too small a number is 0; too large one is out of range.
    const char* pExp = q;
    while (pExp < r.ptr && *pExp != 'e' && *pExp != 'E') ++pExp;
    if (!(pExp + 1 < r.ptr && pExp[1] == '-')) {
      rfValue = 0.0f;
      return MENUMBER_RANGE;
    }
    dValue = 0.0;
  } else if (r.ec != std::errc()) {
    rfValue = 0.0f;
    return MENUMBER_NONE;
  }
  const float fValue = static_cast<float>(bNegative ? -dValue : dValue);
  if (!std::isfinite(fValue)) {
    rfValue = 0.0f;
    return MENUMBER_RANGE;
  }
  rfValue = fValue;
  return r.ptr == pEnd ? iWhole : MENUMBER_JUNK;
}

int MEAtoI(const char* psz) { return MEParseInt(psz, psz + std::strlen(psz)); }

float MEAtoF(const char* psz) { return MEParseFloat(psz, psz + std::strlen(psz)); }

void MECopyName(char* pszField, int iFieldSize, const char* pText, int iLength) {
  if (iFieldSize <= 0) return;
  int n = iLength < iFieldSize - 1 ? iLength : iFieldSize - 1;
  if (n < iLength) {
    // Walk the characters so that a cut falls between two of them.
    int i = 0;
    while (i < n) {
      const int iStep = IsCp932LeadByte(static_cast<unsigned char>(pText[i])) ? 2 : 1;
      if (i + iStep > n) break;
      i += iStep;
    }
    n = i;
  }
  if (n > 0) std::memcpy(pszField, pText, static_cast<size_t>(n));
  pszField[n] = 0;
}

std::string MEUtf8ToCp932(const char* pText, int iLength) {
  if (iLength <= 0) return std::string();
  return vesk::text::Utf8ToCp932Lossy(std::string_view(pText, static_cast<size_t>(iLength)));
}

const char* MERotTypeWord(BYTE byRotType) {
  static const char* const kWords[4] = {"Ball", "AxisX", "AxisY", "AxisZ"};
  return byRotType < 4 ? kWords[byRotType] : "";
}

void MEUnquote(const char*& rpText, int& riLength, const char* pszToken, int iTokenLength) {
  rpText = pszToken + (iTokenLength > 0 ? 1 : 0);
  riLength = iTokenLength >= 2 ? iTokenLength - 2 : 0;
}

// ---------------------------------------------------------------------------

CMETokenFile::CMETokenFile()
    : m_iPushBack(0),
      m_byPushBack(0),
      m_pIn(nullptr),
      m_iInPos(0),
      m_iInLength(0),
      m_llInBase(0),
      m_llFileLength(-1),
      m_llBytesRead(0),
      m_iTerminator(-1),
      m_bHitEnd(0),
      m_bStopped(0),
      m_iNotes(0),
      m_iDamages(0) {
  m_iReadMost = kInBufferSize;
}

CMETokenFile::~CMETokenFile() {
  FlushOut();
  KeepBlock(m_pOwnIn, static_cast<size_t>(m_iReadMost));
}

int CMETokenFile::OpenRead(const char* pszPath) {
  m_iPushBack = 0;
  ClearPushBack();
  if (!Open(pszPath, "rb")) return 0;
  ResetRead();
  return 1;
}

void CMETokenFile::EmptyViewAt(long long llPos) {
  m_pIn = m_pOwnIn;
  m_iInPos = m_iInLength = 0;
  m_llInBase = llPos;
  m_bStreamStale = 1;
}

void CMETokenFile::ResetRead() {
  m_pIn = m_pOwnIn;
  m_bStreamStale = 0;
  m_iInPos = m_iInLength = 0;
  m_llInBase = 0;
  m_llFileLength = -1;
  m_llBytesRead = 0;
  m_bHitEnd = 0;
  m_bStopped = 0;
  m_strDamage.clear();
  m_strNote.clear();
  m_iNotes = 0;
  m_strLastDamage.clear();
  m_iDamages = 0;
  m_llCountedPos = 0;
  m_llCountedLine = 1;
  m_aNotePlaces.clear();
  m_llTokenStart = 0;
  m_llFirstRun = -1;
  m_llFirstBrace = -1;
}

long long CMETokenFile::LineAt(long long llPos) {
  FILE* pStream = GetStream();
  if (pStream == nullptr) return 0;
  const long lSaved = std::ftell(pStream);
  if (llPos < m_llCountedPos) {
    m_llCountedPos = 0;
    m_llCountedLine = 1;
  }
  if (lSaved < 0 || std::fseek(pStream, static_cast<long>(m_llCountedPos), SEEK_SET) != 0) return 0;
  long long llLine = m_llCountedLine;
  long long llDone = m_llCountedPos;
  char aChunk[1 << 14];
  while (llDone < llPos) {
    const size_t iWant = static_cast<size_t>(llPos - llDone < static_cast<long long>(sizeof(aChunk)) ? llPos - llDone
                                                                                                  : sizeof(aChunk));
    const size_t iGot = std::fread(aChunk, 1, iWant, pStream);
    if (iGot == 0) break;
    for (size_t i = 0; i < iGot; ++i) llLine += aChunk[i] == '\n';
    llDone += static_cast<long long>(iGot);
  }
  std::clearerr(pStream);
  std::fseek(pStream, lSaved, SEEK_SET);
  m_llCountedPos = llDone;
  m_llCountedLine = llLine;
  return llLine;
}

namespace {

std::string AtLine(long long llLine) { return std::to_string(llLine) + " 行目: "; }

}  // namespace

void CMETokenFile::ReportDamage(const std::string& strWhat) { ReportDamageAt(FaultPos(), strWhat); }

namespace {

// The most note places kept: a file with more places is told by its first
// anyway, and later faults fall back to their own places. Kept sorted, so
// that placing a fault costs a search, however many faults a file holds.
constexpr size_t kNotePlacesKept = 4096;

}  // namespace

void CMETokenFile::ReportDamageAt(long long llPos, const std::string& strWhat) {
  ++m_iDamages;
  m_strLastDamage = AtLine(LineAt(llPos)) + strWhat;
  if (m_strDamage.empty()) m_strDamage = m_strLastDamage;
}

void CMETokenFile::ReportNote(const std::string& strWhat) { ReportNoteAt(FaultPos(), strWhat); }

void CMETokenFile::ReportNoteAt(long long llPos, const std::string& strWhat) {
  if (m_aNotePlaces.size() < kNotePlacesKept)
    m_aNotePlaces.insert(std::upper_bound(m_aNotePlaces.begin(), m_aNotePlaces.end(), llPos), llPos);
  if (m_iNotes++ > 0) return;
  m_strNote = AtLine(LineAt(llPos)) + strWhat;
}

long long CMETokenFile::FaultPos() const {
  if (m_strToken.find('\n') != std::string::npos && m_strToken.find('"') != std::string::npos) return m_llTokenStart;
  // A line feed that ended the token belongs to the token's line.
  const long long llPos = TellRead() - (m_iTerminator == '\n' ? 1 : 0);
  return llPos > 0 ? llPos : 0;
}

long long CMETokenFile::PassedOverSince(long long llFrom) const {
  const auto it = std::lower_bound(m_aNotePlaces.begin(), m_aNotePlaces.end(), llFrom);
  return it != m_aNotePlaces.end() ? *it : -1;
}

long long CMETokenFile::CountFaultPos(long long llCountPos, BOOL bClosedEarly) const {
  const long long llPassed = PassedOverSince(llCountPos);
  if (llPassed >= 0) return llPassed;
  return bClosedEarly && !TokenAloneOnLine() ? FaultPos() : llCountPos;
}

BOOL CMETokenFile::TokenAloneOnLine() const {
  const long long llAt = m_llTokenStart - m_llInBase;
  if (TokLength() != 1 || llAt < 0 || llAt >= m_iInLength || m_pIn[llAt] != static_cast<BYTE>(TokFirst())) return 1;
  auto blank = [](BYTE b) { return b == ' ' || b == '\t' || b == '\r'; };
  for (long long i = llAt - 1; i >= 0 && m_pIn[i] != '\n'; --i)
    if (!blank(m_pIn[i])) return 0;
  for (long long i = llAt + 1; i < m_iInLength && m_pIn[i] != '\n'; ++i)
    if (!blank(m_pIn[i])) return 0;
  return 1;
}

std::string CMETokenFile::Shown(const char* p, size_t n) {
  constexpr size_t kShown = 40;
  std::string out;
  size_t i = 0;
  for (; i < n && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (IsCp932LeadByte(c) && i + 1 < n && static_cast<unsigned char>(p[i + 1]) >= 0x40 &&
        static_cast<unsigned char>(p[i + 1]) != 0x7F) {
      out.push_back(p[i]);
      out.push_back(p[++i]);
    } else if (c < 0x20 || c == 0x7F || c >= 0x80) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (i < n) out += "...";
  return out;
}

void CMETokenFile::PassOverBrace() {
  if (m_llFirstBrace < 0) m_llFirstBrace = FaultPos();
  PassOver();
}

void CMETokenFile::PassOver() {
  if (TokLength() == 1 && TokFirst() == ';') return;
  ReportNote(std::string("\"").append(Shown(Tok(), m_strToken.size())).append("\" を読み飛ばしました"));
}

BOOL CMETokenFile::TokKey(const char* pszKeyword) {
  if (!TokIs(pszKeyword)) return 0;
  if (m_strToken.size() > std::strlen(pszKeyword))
    ReportNote(std::string("\"").append(Shown(Tok(), m_strToken.size())).append("\" を ") + pszKeyword + " として読みました");
  return 1;
}

void CMETokenFile::ReportNumber(int iKind, const char* p, const char* pEnd) {
  if (iKind == MENUMBER_OK) return;
  const std::string strShown = std::string("\"").append(Shown(p, static_cast<size_t>(pEnd - p))).append("\"");
  if (iKind == MENUMBER_JUNK)
    ReportNote("数値 " + strShown + " の後ろを読み飛ばしました");
  else if (iKind == MENUMBER_FORM)
    ReportNote("数値 " + strShown + " に小数点の前の桁がありません");
  else if (iKind == MENUMBER_RANGE)
    ReportDamage("数値 " + strShown + " が扱える範囲を超えています (nan、無限大、桁あふれ)");
  else
    ReportDamage("数値のあるべきところに " + strShown + " があります");
}

int CMETokenFile::TakeInt(const char* p, const char* pEnd) {
  int iValue;
  ReportNumber(MEParseIntChecked(p, pEnd, iValue), p, pEnd);
  return iValue;
}

float CMETokenFile::TakeFloat(const char* p, const char* pEnd) {
  float fValue;
  ReportNumber(MEParseFloatChecked(p, pEnd, fValue), p, pEnd);
  return fValue;
}

int CMETokenFile::TokInt() { return TakeInt(m_strToken.data(), m_strToken.data() + m_strToken.size()); }

float CMETokenFile::TokFloat() { return TakeFloat(m_strToken.data(), m_strToken.data() + m_strToken.size()); }

void CMETokenFile::TokName(const char*& rpText, int& riLength, BOOL bCp932) {
  MEUnquote(rpText, riLength, Tok(), TokLength());
  if (TokFirst() != '"' || TokLength() < 2 || m_strToken.back() != '"') {
    ReportNote("名前のあるべきところに \"" + Shown(Tok(), m_strToken.size()) + "\" があります");
    return;
  }
  CheckNameBytes(rpText, riLength, bCp932);
}

void CMETokenFile::CheckNameBytes(const char* pText, int iLength, BOOL bCp932) {
  // A byte that is no part of a UTF-8 character would be turned into '?'
  // and the name (a texture's file name among them) silently changed.
  if (!bCp932 && !IsUtf8(pText, iLength)) {
    ReportDamage("名前 \"" + Shown(pText, static_cast<size_t>(iLength)) + "\" に UTF-8 の文字にならないバイトがあります");
    return;
  }
  auto isControl = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
  for (int i = 0; i < iLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(pText[i]);
    if (isControl(c)) {
      ReportNote("名前 \"" + Shown(pText, static_cast<size_t>(iLength)) + "\" に制御文字があります");
      return;
    }
    if (!bCp932 || !IsCp932LeadByte(c)) continue;
    // The first byte of a two-byte character must have its second: a name
    // cut after it would be kept and written back half a character long.
    if (i + 1 == iLength) {
      ReportDamage("名前 \"" + Shown(pText, static_cast<size_t>(iLength)) +
                   "\" が 2 バイト文字の 1 バイト目で終わっています");
      return;
    }
    if (isControl(static_cast<unsigned char>(pText[i + 1]))) {
      ReportNote("名前 \"" + Shown(pText, static_cast<size_t>(iLength)) + "\" に制御文字があります");
      return;
    }
    ++i;
  }
}

void CMETokenFile::ReportEntryNotClosed(const std::string& strEntry, long long llEntry) {
  // A brace too many before the entry took an earlier entry's closing
  // brace: the entries after it are each one brace off.
  long long llPassed = m_llFirstBrace >= 0 && m_llFirstBrace < llEntry ? m_llFirstBrace : -1;
  if (llPassed < 0 && llEntry >= 0) llPassed = PassedOverSince(llEntry);
  long long llBefore = -1;
  if (llPassed < 0) {
    // The writers put an entry's closing brace on the line before the next
    // entry's keyword: the line end that ends that line.
    for (long long i = m_llTokenStart - m_llInBase - 1; i >= 0 && i < m_iInLength && llBefore < 0; --i)
      if (m_pIn[i] == '\n') llBefore = m_llInBase + i;
  }
  const long long llKeyword = FaultPos();
  const std::string strKeyword = Shown(Tok(), m_strToken.size());
  // A keyword that opens no entry (its id or brace does not follow) is a
  // field's keyword cut by a damaged byte: the damage is on its own line.
  if (llPassed < 0 && llBefore >= 0) {
    const int c = PeekTokenByte();
    if (c == '{' || (c >= '0' && c <= '9')) llPassed = llBefore;
  }
  ReportDamageAt(llPassed >= 0 ? llPassed : llKeyword,
                 strEntry + " のブロックが閉じないまま次の \"" + strKeyword + "\" が始まっています");
}

void CMETokenFile::ReportMissingField(const std::string& strWhat, long long llEntry) {
  const long long llPassed = PassedOverSince(llEntry);
  ReportDamageAt(llPassed >= 0 ? llPassed : FaultPos(), strWhat);
}

void CMETokenFile::ReportEarlyEnd() {
  // A name whose quote was lost runs on to the end of the file: the file
  // ends early where the quote was lost.
  // So does a block whose closing brace a brace too many took.
  const long long llCause = m_llFirstRun >= 0 ? m_llFirstRun : m_llFirstBrace;
  ReportDamageAt(llCause >= 0 ? llCause : FaultPos(), "ファイルが途中で終わっています");
}

namespace {

// The blocks the system's own formats hold at their top level.
bool IsBlockKeyword(const std::string& strWord) {
  static const char* const kBlocks[] = {"Joint",     "Mesh",         "MotionData",   "JointMotion",
                                        "T_Jointes", "T_MotionData", "T_JointMotion"};
  for (const char* pszBlock : kBlocks)
    if (MEIsKeyword(strWord.c_str(), pszBlock)) return true;
  return false;
}

}  // namespace

long long CMETokenFile::StrayBlockWordPos() {
  const MEREPORTS reports = SaveReports();
  RestartRead();
  // The header line names the format and opens no block.
  for (int c = GetByte(); c >= 0 && c != '\n'; c = GetByte()) {
  }
  long long llFound = -1;
  long long llHead = -1;  // the first word since the last block closed
  std::string strHead;
  int iDepth = 0;
  while (llFound < 0 && Next()) {
    const BOOL bOne = TokLength() == 1;
    if (bOne && TokFirst() == '{') {
      if (iDepth++ == 0 && llHead >= 0 && !IsBlockKeyword(strHead)) llFound = llHead;
    } else if (bOne && TokFirst() == '}') {
      if (iDepth > 0 && --iDepth == 0) llHead = -1;
    } else if (iDepth == 0 && llHead < 0 && !(bOne && TokFirst() == ';')) {
      llHead = m_llTokenStart;
      strHead = m_strToken;
    }
  }
  RestoreReports(reports);
  // Reading stands at the end, as the search for the block left it.
  ClearPushBack();
  SeekRead(FileLength());
  m_bHitEnd = 1;
  return llFound;
}

void CMETokenFile::ReportMissingBlock(const char* pszBlock) {
  // A name whose quote was lost may have swallowed the block's keyword.
  long long llStray = StrayBlockWordPos();
  if (llStray < 0) llStray = m_llFirstRun;
  ReportDamageAt(llStray >= 0 ? llStray : FileLength(),
                 std::string(pszBlock) + " ブロックがありません (ファイルが途中で終わっています)");
}

void CMETokenFile::ReportBadCount(const char* pszKeyword, long long llCount, long long llCountPos, BOOL bClosedEarly) {
  ReportDamageAt(llCountPos >= 0 ? CountFaultPos(llCountPos, bClosedEarly) : FaultPos(),
                 std::string(pszKeyword) + " の数 " + std::to_string(llCount) + " が中身と合いません");
}

void CMETokenFile::ClearPushBack() { m_iPushBack = 0; }

int CMETokenFile::Refill() {
  if (m_bStopped) {
    m_iInPos = m_iInLength;
    m_bHitEnd = 1;
    return -1;
  }
  const long long llNext = m_llInBase + m_iInLength;
  if (m_bStreamStale) {
    // A seek moved only the view: the stream follows it there.
    if (!IsOpen()) {
      m_iInPos = m_iInLength = 0;
      m_llInBase = llNext;
      m_bHitEnd = 1;
      return -1;
    }
    Seek(static_cast<long>(llNext), 0);
    m_bStreamStale = 0;
  }
  if (m_pOwnIn == nullptr) {
    // The buffer of a reader before (the import's, the open's before) is
    // taken again: its pages are written already, where fresh ones would
    // be cleared by the system first.
    m_pOwnIn = static_cast<BYTE*>(TakeKeptBlock(static_cast<size_t>(m_iReadMost)));
    if (m_pOwnIn == nullptr) return -1;
  }
  m_pIn = m_pOwnIn;
  m_llInBase = llNext;
  m_iInPos = 0;
  const long long llWant = std::clamp<long long>(m_llBytesRead, std::min(kInReadFirst, m_iReadMost), m_iReadMost);
  const int iRead = Read(m_pIn, static_cast<int>(llWant));
  m_iInLength = iRead > 0 ? iRead : 0;
  m_llBytesRead += m_iInLength;
  if (m_iInLength == 0) {
    m_bHitEnd = 1;
    return -1;
  }
  return m_pIn[m_iInPos++];
}

void CMETokenFile::LimitReads(int iBytes) {
  ReleaseReadBuffer();
  m_iReadMost = std::clamp(iBytes, 4096, kInBufferSize);
}

void CMETokenFile::ReleaseReadBuffer() {
  if (m_pOwnIn == nullptr) return;
  const long long llPos = TellRead();
  KeepBlock(m_pOwnIn, static_cast<size_t>(m_iReadMost));
  m_pOwnIn = nullptr;
  // Nothing is in view any more: the next byte comes from the stream, from
  // where reading stands.
  EmptyViewAt(llPos);
}

void CMETokenFile::RestartRead() {
  if (IsOpen()) Rewind();
  EmptyViewAt(0);
  m_bStreamStale = !IsOpen();
  // The stream may have been opened anew without OpenRead.
  m_llFileLength = -1;
  m_bHitEnd = 0;
  ClearPushBack();
}

void CMETokenFile::SeekRead(long long llPos) {
  if (m_bStopped) {
    // Reading stopped at a run too long for any field: no byte is read
    // again, whichever way a reader returns to an earlier place.
    m_iInPos = m_iInLength;
    m_bHitEnd = 1;
    return;
  }
  m_bHitEnd = 0;
  if (llPos >= m_llInBase && llPos <= m_llInBase + m_iInLength) {
    m_iInPos = static_cast<int>(llPos - m_llInBase);
    return;
  }
  // The stream moves when it is next read.
  EmptyViewAt(llPos);
}

CMETokenFile::MEREADMARK CMETokenFile::MarkRead() const {
  MEREADMARK mark;
  mark.llPos = TellRead();
  mark.iPushBack = m_iPushBack;
  mark.byPushBack = m_byPushBack;
  return mark;
}

void CMETokenFile::ReturnTo(const MEREADMARK& mark) {
  SeekRead(mark.llPos);
  m_iPushBack = mark.iPushBack;
  m_byPushBack = mark.byPushBack;
}

long long CMETokenFile::ReadRaw(void* pDest, long long llCount) {
  BYTE* pOut = static_cast<BYTE*>(pDest);
  long long llDone = 0;
  while (llDone < llCount) {
    if (m_iInPos >= m_iInLength) {
      const int c = Refill();
      if (c < 0) break;
      --m_iInPos;  // Refill delivered the byte; take it with the block below
    }
    long long llTake = m_iInLength - m_iInPos;
    if (llTake > llCount - llDone) llTake = llCount - llDone;
    std::memcpy(pOut + llDone, m_pIn + m_iInPos, static_cast<size_t>(llTake));
    m_iInPos += static_cast<int>(llTake);
    llDone += llTake;
  }
  return llDone;
}

void CMETokenFile::SkipRaw(long long llCount) {
  if (llCount <= 0) return;
  const long long llLength = FileLength();
  long long llTarget = TellRead() + llCount;
  if (llTarget > llLength) llTarget = llLength;
  SeekRead(llTarget);
}

long long CMETokenFile::FileLength() {
  if (m_llFileLength < 0) m_llFileLength = GetLength();
  return m_llFileLength;
}

long long CMETokenFile::RemainingBytes() {
  const long long llLeft = FileLength() - TellRead();
  return llLeft > 0 ? llLeft : 0;
}

namespace {

// Byte classes of the tokenizer.
constexpr int CLASS_WORD = METOKEN_CLASS_WORD;
constexpr int CLASS_BLANK = METOKEN_CLASS_BLANK;
constexpr int CLASS_BRACKET = METOKEN_CLASS_BRACKET;
constexpr int CLASS_QUOTE = METOKEN_CLASS_QUOTE;

struct METOKENCLASSES {
  unsigned char aClass[256];
  METOKENCLASSES() {
    for (int c = 0; c < 256; ++c) aClass[c] = METokenClassOf(static_cast<unsigned char>(c));
  }
};

const METOKENCLASSES kClasses;

}  // namespace

const unsigned char* METokenClasses() { return kClasses.aClass; }

MESTOPBYTES::MESTOPBYTES(const bool* abStopBytes, const MESTOPPAIR* aPairs, int nPairs)
    : orMask{}, wanted{}, wanted2{}, aOffset{}, iLanes(0), iPairLanes(0), abStop(abStopBytes) {
  int n = 0;
  for (int c = 0; c < 256; ++c) {
    if (!abStop[c]) continue;
    // A letter whose other case stops too is the lane of its small letter
    // (any two stop bytes that differ only in the case bit make one lane).
    const bool bBothCases = abStop[c ^ 0x20];
    if (bBothCases && (c & 0x20) == 0) continue;
    if (n == MAX) {
      iLanes = 0;
      return;
    }
    for (int k = 0; k < 16; ++k) {
      orMask[n][k] = bBothCases ? 0x20 : 0;
      wanted[n][k] = static_cast<unsigned char>(c);
    }
    ++n;
  }
  // A pair's lane moves to the front, its second letter beside it; a pair
  // whose letter has no lane of both cases, or whose offset is out of
  // range, is left out (its letter stops wherever it stands).
  for (int k = 0; k < nPairs; ++k) {
    const MESTOPPAIR& pair = aPairs[k];
    const unsigned char cLane = static_cast<unsigned char>(pair.cFirst | 0x20);
    if (pair.iOffset < 1 || pair.iOffset > PAIR_OFFSET_MAX) continue;
    for (int i = iPairLanes; i < n; ++i) {
      if (orMask[i][0] != 0x20 || wanted[i][0] != cLane) continue;
      std::swap(orMask[i], orMask[iPairLanes]);
      std::swap(wanted[i], wanted[iPairLanes]);
      for (int b = 0; b < 16; ++b) wanted2[iPairLanes][b] = static_cast<unsigned char>(pair.cAt | 0x20);
      aOffset[iPairLanes] = pair.iOffset;
      ++iPairLanes;
      break;
    }
  }
  // Unused lanes repeat the last (a search of five to seven lanes makes
  // eight comparisons; the last is a pair's lane only when all are).
  for (int i = n; i < MAX; ++i) {
    orMask[i] = orMask[n - 1 >= 0 ? n - 1 : 0];
    wanted[i] = wanted[n - 1 >= 0 ? n - 1 : 0];
  }
  iLanes = n;
}

int CMETokenFile::StopAtLongToken(long long llPos) {
  // No field holds such a run: the rest of the file is not read.
  ReportDamageAt(llPos >= 0 ? llPos : FaultPos(), std::to_string(METOKEN_MAX_LENGTH) + " バイトを超える語があります (区切りのない長い並び)");
  m_strToken.resize(METOKEN_MAX_LENGTH);
  m_iPushBack = 0;
  m_bStopped = 1;
  m_iInPos = m_iInLength;
  m_bHitEnd = 1;
  return 0;
}

int CMETokenFile::GatherToken(int iSkipMask, BOOL bSemicolonAlone) {
  m_strToken.clear();
  m_iTerminator = -1;
  if (m_bStopped) return 0;
  if (m_iPushBack == 1) {
    m_iPushBack = 0;
    m_strToken.push_back(static_cast<char>(m_byPushBack));
    m_llTokenStart = TellRead() - 1;
    return 1;
  }
  for (;;) {
    const int c = GetByte();
    m_llTokenStart = TellRead() - 1;
    if (c < 0) {
      m_llTokenStart = TellRead();
      return 0;
    }
    const unsigned char cls = kClasses.aClass[c];
    if (cls == CLASS_BLANK) {
      if (iSkipMask & BlankBit(c)) continue;
      m_strToken.push_back(static_cast<char>(c));
      return 1;
    }
    if (cls == CLASS_BRACKET || (bSemicolonAlone && c == ';')) {
      m_strToken.push_back(static_cast<char>(c));
      return 1;
    }
    break;
  }
  // A word: the bytes are taken from the buffer in runs. Inside double
  // quotes every byte but the closing quote is part of the word.
  int p = m_iInPos - 1;
  BOOL bQuoted = 0;
  BOOL bHadQuote = 0;
  // A quote that ran over a line end: no name of the formats holds one, so
  // the quote was lost where this word began.
  auto noteRun = [&] {
    if (bHadQuote && m_llFirstRun < 0 && m_strToken.find('\n') != std::string::npos) m_llFirstRun = m_llTokenStart;
  };
  for (;;) {
    const int iRunStart = p;
    while (p < m_iInLength) {
      const BYTE b = m_pIn[p];
      if (bQuoted) {
        ++p;
        if (b == '"') bQuoted = 0;
        continue;
      }
      const unsigned char cls = kClasses.aClass[b];
      if (cls == CLASS_WORD) {
        ++p;
        continue;
      }
      if (cls == CLASS_QUOTE) {
        bQuoted = 1;
        bHadQuote = 1;
        ++p;
        continue;
      }
      // A blank ends the word and belongs to no token; a bracket ends it and
      // is the next token.
      m_strToken.append(reinterpret_cast<const char*>(m_pIn + iRunStart), static_cast<size_t>(p - iRunStart));
      m_iInPos = p + 1;
      m_iTerminator = b;
      noteRun();
      if (m_strToken.size() > static_cast<size_t>(METOKEN_MAX_LENGTH)) return StopAtLongToken();
      if (cls == CLASS_BRACKET) {
        m_iPushBack = 1;
        m_byPushBack = b;
      }
      return 1;
    }
    m_strToken.append(reinterpret_cast<const char*>(m_pIn + iRunStart), static_cast<size_t>(p - iRunStart));
    m_iInPos = p;
    noteRun();
    if (m_strToken.size() > static_cast<size_t>(METOKEN_MAX_LENGTH)) return StopAtLongToken();
    // The word goes on where Refill delivered its next byte, the first of
    // the buffer read afresh.
    if (Refill() < 0) return 0;
    p = m_iInPos - 1;
  }
}

template <class STORE>
int CMETokenFile::NextNumberWord(BOOL bSemicolonAlone, STORE store) {
  if (m_iPushBack == 0) {
    // Blanks before the word.
    for (;;) {
      if (m_iInPos >= m_iInLength) {
        if (Refill() < 0) {
          m_strToken.clear();
          m_iTerminator = -1;
          return 0;
        }
        --m_iInPos;  // Refill delivered the byte; look at it below
      }
      if (kClasses.aClass[m_pIn[m_iInPos]] != CLASS_BLANK) break;
      ++m_iInPos;
    }
    const BYTE first = m_pIn[m_iInPos];
    if (kClasses.aClass[first] == CLASS_WORD && !(bSemicolonAlone && first == ';')) {
      // The common case: a word that ends inside the buffer, parsed where it
      // lies. Quotes, words running past the buffer and words too long for
      // any field take the general way, which stops at the last wherever the
      // buffer happens to end.
      int p = m_iInPos;
      while (p < m_iInLength && kClasses.aClass[m_pIn[p]] == CLASS_WORD) ++p;
      if (p < m_iInLength && kClasses.aClass[m_pIn[p]] != CLASS_QUOTE && p - m_iInPos <= METOKEN_MAX_LENGTH) {
        const BYTE b = m_pIn[p];
        m_iTerminator = -1;  // a fault of the word is placed at its start
        store(reinterpret_cast<const char*>(m_pIn + m_iInPos), reinterpret_cast<const char*>(m_pIn + p));
        m_strToken.clear();
        m_iInPos = p + 1;
        m_iTerminator = b;
        if (kClasses.aClass[b] == CLASS_BRACKET) {
          m_iPushBack = 1;
          m_byPushBack = b;
        }
        return 1;
      }
    }
  }
  if (!GatherToken(METOKEN_SKIP_ALL, bSemicolonAlone)) return 0;
  const char c = TokFirst();
  if (TokLength() == 1 && (c == '(' || c == ')' || c == '{' || c == '}' || (bSemicolonAlone && c == ';'))) return -1;
  store(m_strToken.data(), m_strToken.data() + m_strToken.size());
  return 1;
}

int CMETokenFile::PeekTokenByte() {
  if (m_iPushBack == 1) return m_byPushBack;
  for (;;) {
    if (m_iInPos >= m_iInLength) {
      if (Refill() < 0) return -1;
      --m_iInPos;  // Refill delivered the byte; it stays unread
    }
    const BYTE b = m_pIn[m_iInPos];
    if (kClasses.aClass[b] != CLASS_BLANK) return b;
    ++m_iInPos;
  }
}

BOOL CMETokenFile::PeekLine(const char*& rpBegin, const char*& rpEnd) const {
  if (m_iPushBack == 1 || m_iInPos >= m_iInLength) return 0;
  const void* pLineFeed = std::memchr(m_pIn + m_iInPos, '\n', static_cast<size_t>(m_iInLength - m_iInPos));
  if (pLineFeed == nullptr) return 0;
  rpBegin = reinterpret_cast<const char*>(m_pIn + m_iInPos);
  rpEnd = static_cast<const char*>(pLineFeed);
  return 1;
}

BOOL CMETokenFile::PeekNextBytes(const char*& rpBegin, const char*& rpEnd) {
  if (m_iPushBack == 1 || PeekTokenByte() < 0) return 0;
  rpBegin = reinterpret_cast<const char*>(m_pIn + m_iInPos);
  rpEnd = reinterpret_cast<const char*>(m_pIn + m_iInLength);
  return 1;
}

void CMETokenFile::SkipLine(const char* pEnd) {
  m_iInPos = static_cast<int>(reinterpret_cast<const BYTE*>(pEnd) - m_pIn) + 1;
  m_strToken.clear();
  m_iTerminator = '\n';
}

int CMETokenFile::NextInt(int& riValue, BOOL bSemicolonAlone) {
  return NextNumberWord(bSemicolonAlone, [&](const char* p, const char* pEnd) { riValue = TakeInt(p, pEnd); });
}

int CMETokenFile::NextFloat(float& rfValue, BOOL bSemicolonAlone) {
  return NextNumberWord(bSemicolonAlone, [&](const char* p, const char* pEnd) { rfValue = TakeFloat(p, pEnd); });
}

int CMETokenFile::NextWord(BOOL bSemicolonAlone) {
  return NextNumberWord(bSemicolonAlone, [](const char*, const char*) {});
}

void CMETokenFile::DeliverToken(CArrayBuffer<BYTE>& rBuffer, BOOL bExact) const {
  const int iNeed = TokLength() + 1;
  if (bExact == 1 ? rBuffer.GetSize() != iNeed : rBuffer.GetSize() < iNeed) rBuffer.SetSize(iNeed);
  if (rBuffer.GetSize() < iNeed) return;  // the allocator refused
  std::memcpy(rBuffer.GetData(), m_strToken.data(), static_cast<size_t>(iNeed - 1));
  rBuffer[iNeed - 1] = 0;
}

int CMETokenFile::ReadToken(CArrayBuffer<BYTE>& rBuffer, BOOL bExact) {
  const int iResult = Next();
  DeliverToken(rBuffer, bExact);
  return iResult;
}

int CMETokenFile::SeekKeyword(int n, const char* pszKeyword) {
  RestartRead();
  int k = 0;
  while (Next()) {
    if (!TokIs(pszKeyword)) continue;
    if (k == n) return 1;
    ++k;
  }
  return 0;
}

int CMETokenFile::SeekKeyword(int n, const CTextString& strKeyword) { return SeekKeyword(n, strKeyword.GetPtr()); }

int CMETokenFile::ReadFloats(float* pfOut, int n) {
  // The group is read by position; one of another form (a parenthesis
  // damaged, a number missing or added) would take the wrong tokens.
  // Placed on the group's own line: a group cut short meets the next
  // line's first word.
  long long llOpen = -1;
  auto misshapen = [&] {
    ReportDamageAt(llOpen >= 0 ? llOpen : FaultPos(), "\"(\" と \")\" の間に数値が " + std::to_string(n) +
                                                          " 個ありません (\"" + Shown(Tok(), m_strToken.size()) + "\")");
  };
  if (!Next()) return 0;  // "("
  llOpen = FaultPos();
  BOOL bShaped = TokLength() == 1 && TokFirst() == '(';
  if (!bShaped) misshapen();
  for (int i = 0; i < n; ++i) {
    const int iGot = NextFloat(pfOut[i], 1);
    if (iGot == 0) return 0;
    if (iGot < 0 && bShaped) {
      misshapen();
      bShaped = 0;
    }
  }
  if (!Next()) return 0;  // ")"
  if (bShaped && !(TokLength() == 1 && TokFirst() == ')')) misshapen();
  return 1;
}

int CMETokenFile::ReadInt(int& riOut) {
  if (!Next()) return 0;
  riOut = TokInt();
  return 1;
}

int CMETokenFile::SkipGroup() {
  int iDepth = 1;
  while (Next()) {
    if (TokFirst() == '{') ++iDepth;
    if (TokFirst() == '}' && --iDepth == 0) return 1;
  }
  return 0;
}

int CMETokenFile::NextOpening() {
  const long long llKeyword = CountPos();
  if (!Next()) return 0;
  if (TokLength() != 1 || TokFirst() != '{')
    ReportNoteAt(llKeyword, "\"{\" のあるべきところに \"" + Shown(Tok(), m_strToken.size()) + "\" があります");
  return 1;
}

int CMETokenFile::NextInBlock(int& riDepth, BOOL bSemicolonAlone) {
  while (GatherToken(METOKEN_SKIP_ALL, bSemicolonAlone)) {
    if (TokFirst() == '{') {
      // Inside the block every group a reader knows opens after its own
      // keyword, which the reader reads: this brace opens nothing known,
      // and a block that then never closes is told here.
      if (riDepth++ > 0 && m_llFirstBrace < 0) m_llFirstBrace = FaultPos();
    } else if (TokFirst() == '}') {
      if (--riDepth <= 0) return 0;
    } else {
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------

void CMETokenFile::Put(const char* psz) {
  m_strOut.append(psz);
  if (m_strOut.size() >= kOutFlushSize) FlushOut();
}

void CMETokenFile::PutInt(int iValue) {
  char sz[16];
  const std::to_chars_result r = std::to_chars(sz, sz + sizeof(sz), iValue);
  m_strOut.append(sz, r.ptr);
}

void CMETokenFile::PutFloat(float fValue) {
  // No reader takes nan or infinity: a value that became one is written as
  // the nearest number a file can hold.
  if (!std::isfinite(fValue))
    fValue = std::isnan(fValue) ? 0.0f : std::copysign(std::numeric_limits<float>::max(), fValue);
  char sz[64];
  const std::to_chars_result r =
      std::to_chars(sz, sz + sizeof(sz), static_cast<double>(fValue), std::chars_format::fixed, 6);
  m_strOut.append(sz, r.ptr);
}

void CMETokenFile::PutFloats(const float* pfValues, int n) {
  PutChar('(');
  for (int i = 0; i < n; ++i) {
    if (i > 0) PutChar(' ');
    PutFloat(pfValues[i]);
  }
  PutChar(')');
}

void CMETokenFile::PutQuoted(const char* pszName) { PutQuotedField(pszName, static_cast<size_t>(-1)); }

void CMETokenFile::PutQuotedField(const char* pField, size_t iFieldSize) {
  m_strOut.push_back('"');
  for (size_t i = 0; i < iFieldSize && pField[i] != 0; ++i) m_strOut.push_back(pField[i] == '"' ? '\'' : pField[i]);
  m_strOut.push_back('"');
}

void CMETokenFile::FlushOut() {
  if (m_strOut.empty()) return;
  Write(m_strOut.data(), static_cast<int>(m_strOut.size()));
  m_strOut.clear();
}

// ---------------------------------------------------------------------------

void CMETextFile::PutIndent() {
  for (int i = 0; i < m_iDepth; ++i) PutChar('\t');
}

void CMETextFile::PutBeginBlock(const char* pszName, int iCount, BOOL bWithCount) {
  PutIndent();
  Put(pszName);
  PutChar(' ');
  if (bWithCount == 1) {
    PutInt(iCount);
    PutChar(' ');
  }
  Put("{ \n");
  ++m_iDepth;
}

void CMETextFile::PutEndBlock() {
  --m_iDepth;
  PutIndent();
  Put("} \n");
}

void CMETextFile::WriteIndent() {
  PutIndent();
  FlushOut();
}

void CMETextFile::WriteLineEnd() {
  PutChar('\n');
  FlushOut();
}

void CMETextFile::BeginBlock(const CTextString& strName, int iCount, BOOL bWithCount) {
  PutBeginBlock(strName.GetPtr(), iCount, bWithCount);
  FlushOut();
}

void CMETextFile::EndBlock() {
  PutEndBlock();
  FlushOut();
}
