// The token layer shared by the system's own ASCII formats (document, joint
// and motion files) and by the Metasequoia reader: a buffered token reader
// over a CStdFile, keyword matching, the number forms of the files, and the
// block writer of the joint and motion files.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "ArrayBuffer.h"
#include "QZList.h"
#include "StdFile.h"
#include "TextString.h"
#include "wintypes.h"

// Size a reader's token buffer starts with.
constexpr int METOKEN_BUFFER_SIZE = 2024;
// The longest token any field of the formats can hold (the longest names are
// 255 bytes; a Metasequoia header line of a thumbnail is under 800). A longer
// run is never gathered: the file is damaged, and reading stops there, so a
// file that is one run of gigabytes is refused at once with bounded memory.
constexpr int METOKEN_MAX_LENGTH = 4096;

// How a number token converted (MEParseIntChecked, MEParseFloatChecked).
enum {
  MENUMBER_OK,     // the whole token is the number
  MENUMBER_JUNK,   // a number followed by other bytes; the value is the number's
  MENUMBER_NONE,   // no number at all; the value is 0
  MENUMBER_RANGE,  // nan, infinity, or beyond a 32-bit integer or a float
  MENUMBER_FORM,   // a number no writer gives (no digit before the point); the value is the number's
};

// Blank bits of the tokenizer's skip mask: a blank whose bit is set is skipped
// where a token begins; one whose bit is clear is delivered as a token.
enum {
  METOKEN_SKIP_SPACE = 1,
  METOKEN_SKIP_CR = 2,
  METOKEN_SKIP_LF = 4,
  METOKEN_SKIP_TAB = 8,
  METOKEN_SKIP_ALL = 15,
};

// 1 when the first strlen(keyword) bytes of the token equal the keyword, ASCII
// letters compared without regard to case. A longer token still matches.
BOOL MEMatchKeyword(const char* pszToken, const char* pszKeyword);
// 1 when the token is exactly the keyword (ASCII letters without case).
BOOL MEIsKeyword(const char* pszToken, const char* pszKeyword);
// The runtime's atoi and atof, independent of the process locale: leading
// white space, an optional sign, digits (for atof also a point and an
// exponent); conversion stops at the first other byte; 0 without digits. An
// integer out of range is clamped to the 32-bit range.
int MEAtoI(const char* psz);
float MEAtoF(const char* psz);
// The same over the bytes from p up to pEnd.
int MEParseInt(const char* p, const char* pEnd);
float MEParseFloat(const char* p, const char* pEnd);
// A whole token as a number, telling what else it holds (MENUMBER_*). The
// value is that of MEParseInt or MEParseFloat, except that a number out of
// range gives 0: nan and infinity never leave the readers.
int MEParseIntChecked(const char* p, const char* pEnd, int& riValue);
int MEParseFloatChecked(const char* p, const char* pEnd, float& rfValue);
// The value of a decimal number of at most 15 digits without exponent, the
// form the files write, given its digits as an integer and how many of them
// follow the point: the digits below 2^53 and the power of ten up to 10^22
// are both exact doubles, so their quotient is the correctly rounded value
// (what from_chars and the runtime's strtod give).
inline double MEShortDecimalValue(unsigned long long digits, int iFraction) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return static_cast<double>(digits) / kPowers[iFraction];
}
inline constexpr int ME_SHORT_DECIMAL_DIGITS = 15;

// The value of a machine word whose eight bytes are known to be decimal
// digits (the first digit in its lowest byte).
[[gnu::always_inline]] inline unsigned long long MEDigitsValue(unsigned long long v) {
  const unsigned long long d = v - 0x3030303030303030ull;
  unsigned long long x = d * 10 + (d >> 8);  // pairs of digits
  x = (((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<unsigned int>(x);
}

// The value of the eight decimal digits of a machine word, or false when
// any of its bytes is not a digit.
[[gnu::always_inline]] inline bool MEDigitWordValue(unsigned long long v, unsigned long long& rValue) {
  // A byte below '0' borrows (sets its high bit); one above '9' does so
  // after adding 0x46 ('9' + 0x46 = 0x7F).
  if ((((v + 0x4646464646464646ull) | (v - 0x3030303030303030ull)) & 0x8080808080808080ull) != 0) return false;
  rValue = MEDigitsValue(v);
  return true;
}

// How many of a machine word's bytes, from its lowest, are decimal digits
// before the first that is not (8 when all are). As in MEDigitWordValue,
// the lowest byte that is no digit has its high bit set: the digits below
// it neither borrow nor carry into it.
[[gnu::always_inline]] inline int MELeadingDigits(unsigned long long v) {
  const unsigned long long notDigits =
      ((v + 0x4646464646464646ull) | (v - 0x3030303030303030ull)) & 0x8080808080808080ull;
  return notDigits == 0 ? 8 : std::countr_zero(notDigits) / 8;
}

// The value of the first n (1 to 7) bytes of the word, digits: moved to
// its top with zero digits below them.
[[gnu::always_inline]] inline unsigned long long MELeadingDigitsValue(unsigned long long v, int n) {
  const int iShift = 8 * (8 - n);
  return MEDigitsValue((v << iShift) | (0x3030303030303030ull >> (64 - iShift)));
}

// The value of six decimal digits at p (eight bytes readable), or false
// when any of the six is not a digit. Inlined: the readers' numbers pass
// here, and a call costs as much as the arithmetic.
[[gnu::always_inline]] inline bool MESixDigits(const char* p, unsigned long long& rValue) {
  unsigned long long v;
  std::memcpy(&v, p, sizeof(v));
  // The six digits in the high bytes, two zero digits below.
  return MEDigitWordValue((v << 16) | 0x3030ull, rValue);
}

// The digits of digits[.digits] from p on (before pEnd) as one integer,
// with how many there are and how many follow the point; answers the byte
// after them. The integer is exact while there are at most
// ME_SHORT_DECIMAL_DIGITS. The writers' six decimals are taken in one step;
// the same digits one by one give the same integer.
// Inlined: the mesh lines' readers call it for every number.
[[gnu::always_inline]] inline const char* MEScanDecimalDigits(const char* p, const char* pEnd,
                                                              unsigned long long& rDigits, int& riDigits,
                                                              int& riFraction) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  unsigned long long digits = 0;
  int iDigits = 0;
  int iFraction = 0;
  for (; p < pEnd && isDigit(*p); ++p, ++iDigits) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  if (p < pEnd && *p == '.') {
    ++p;
    unsigned long long six;
    if (pEnd - p >= 8 && MESixDigits(p, six) && !isDigit(p[6])) {
      digits = digits * 1000000 + six;
      p += 6;
      iDigits += 6;
      iFraction = 6;
    }
    for (; p < pEnd && isDigit(*p); ++p, ++iDigits, ++iFraction) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  }
  rDigits = digits;
  riDigits = iDigits;
  riFraction = iFraction;
  return p;
}

// One digit, the point and six digits (a weight, a texture coordinate, a
// coordinate under ten: most numbers of a document) fill one machine word:
// taken as a whole, the point moved out and a zero digit put before. True
// with the seven digits' value when the eight bytes at p have that form
// (the byte after them is not looked at).
[[gnu::always_inline]] inline bool MEWrittenUnitDecimal(const char* p, unsigned long long& rDigits) {
  unsigned long long w;
  std::memcpy(&w, p, sizeof(w));
  return ((w >> 8) & 0xFF) == '.' && MEDigitWordValue(((w & 0xFF) << 8) | (w & 0xFFFFFFFFFFFF0000ull) | 0x30ull, rDigits);
}

// The number forms the writers give, one to seven digits and then none or
// six after a point, scanned as MEScanDecimalDigits scans them, with no
// bound checked: sixteen bytes from p on must be readable. Answers the byte
// after the digits, or null for any other form (the caller then scans the
// token with MEScanDecimalDigits).
[[gnu::always_inline]] inline const char* MEScanWrittenDecimal(const char* p, unsigned long long& rDigits,
                                                               int& riDigits, int& riFraction) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (p[1] == '.') {
    if (!MEWrittenUnitDecimal(p, rDigits) || isDigit(p[8])) return nullptr;
    riDigits = 7;
    riFraction = 6;
    return p + 8;
  }
  // Other numbers have more digits before the point, or none after: one by one.
  const char* q = p;
  unsigned int uWhole = 0;
  for (; q - p < 7 && isDigit(*q); ++q) uWhole = uWhole * 10 + static_cast<unsigned>(*q - '0');
  if (q == p || isDigit(*q)) return nullptr;
  if (*q != '.') {
    rDigits = uWhole;
    riDigits = static_cast<int>(q - p);
    riFraction = 0;
    return q;
  }
  unsigned long long six;
  if (!MESixDigits(q + 1, six) || isDigit(q[7])) return nullptr;
  rDigits = uWhole * 1000000ull + six;
  riDigits = static_cast<int>(q - p) + 6;
  riFraction = 6;
  return q + 7;
}
// Copies at most iFieldSize - 1 bytes of the text into a fixed field and
// terminates it. A cut never leaves the lead byte of a code page 932
// double-byte character without its second byte.
void MECopyName(char* pszField, int iFieldSize, const char* pText, int iLength);
// UTF-8 text as code page 932; characters without a code page 932 form
// become '?'.
std::string MEUtf8ToCp932(const char* pText, int iLength);
// The word of a rotation type: Ball, AxisX, AxisY, AxisZ for 0 to 3, the
// empty text for any other value.
const char* MERotTypeWord(BYTE byRotType);
// The text between the quotes of a quoted token: the token without its first
// and last byte (empty for a token shorter than two bytes).
void MEUnquote(const char*& rpText, int& riLength, const char* pszToken, int iTokenLength);

// Token reader over a runtime stream, and the buffered writer of the formats.
// The bytes are read through a private buffer, so the token functions below
// work on bytes in memory; positions are counted from the start of the file.
class CMETokenFile : public CStdFile {
 public:
  CMETokenFile();
  ~CMETokenFile() override;

  // Opens the file for reading ("rb") with the pushback cleared.
  int OpenRead(const char* pszPath);
  virtual void ClearPushBack();
  // Reads the next token into the buffer (grown to fit, never shrunk; with
  // bExact 1 sized to exactly the token and its NUL). 1 when a token was
  // delivered, 0 at the end of the file (the bytes gathered, possibly none,
  // are delivered all the same).
  int ReadToken(CArrayBuffer<BYTE>& rBuffer, BOOL bExact);
  // Rewinds and reads up to the n-th (0-based) token matching the keyword;
  // 1 with the stream just behind it, 0 when the file ends first.
  int SeekKeyword(int n, const CTextString& strKeyword);
  int SeekKeyword(int n, const char* pszKeyword);

  // Bytes taken from the file since it was opened (rewinds and seeks read
  // bytes again); tells how often a reader goes over its file.
  long long GetBytesRead() const { return m_llBytesRead; }

  // What the readers found wrong with the file since it was opened, in the
  // words of the program's messages; empty when nothing. The first fault
  // found is kept. Readers still keep what they could read of a damaged
  // block, so a caller that must not take a damaged file asks here.
  BOOL IsDamaged() const { return !m_strDamage.empty(); }
  const char* GetDamage() const { return m_strDamage.c_str(); }
  // What the readers passed over inside a block they know since the file was
  // opened: a word that is no keyword of its level, a keyword or number
  // with bytes that belong to neither, a control byte in a name, an entry
  // naming what does not exist. Such a file is read (files of other
  // versions may carry words this one does not know), but the user is told:
  // the first place with its line, and how many places there were.
  int GetNoteCount() const { return m_iNotes; }
  // Every fault reported, and the text of the last one (GetDamage keeps the
  // first), for a reader that refuses a part of a file and goes on.
  int GetDamageCount() const { return m_iDamages; }
  const char* GetLastDamage() const { return m_strLastDamage.c_str(); }
  const char* GetNote() const { return m_strNote.c_str(); }

  // What has been reported so far: a reader that reads a part of the file
  // again only to find a place drops the reports of that read, and readers
  // of one file's blocks on several threads hand theirs to the one that
  // tells them.
  struct MEREPORTS {
    std::string strDamage, strNote, strLastDamage;
    int iNotes, iDamages;
    std::vector<long long> aNotePlaces;
  };
  MEREPORTS SaveReports() const {
    return {m_strDamage, m_strNote, m_strLastDamage, m_iNotes, m_iDamages, m_aNotePlaces};
  }
  void RestoreReports(const MEREPORTS& reports) {
    m_strDamage = reports.strDamage;
    m_strNote = reports.strNote;
    m_strLastDamage = reports.strLastDamage;
    m_iNotes = reports.iNotes;
    m_iDamages = reports.iDamages;
    m_aNotePlaces = reports.aNotePlaces;
  }

  // Gives the buffer's memory back while the reader waits; reading goes on
  // where it stands, into a buffer taken again. A reader done with its
  // blocks frees the pages for what is made after them.
  void ReleaseReadBuffer();
  // Reads at most that many bytes at a time from now on (4 KB to 256 KB; 256
  // KB unless limited). A reader whose lines are not shared out among the
  // workers reads less at a time: its buffer stays in the processor's cache
  // from the kernel's copy to the reading of its lines, and takes fewer
  // fresh pages.
  void LimitReads(int iBytes);

  // Length of the file in bytes.
  long long GetFileLength() { return FileLength(); }

  int m_iPushBack;
  BYTE m_byPushBack;


 protected:
  // A place in the stream that reading can return to: the offset of the next
  // byte and the pushback pending there.
  struct MEREADMARK {
    long long llPos;
    int iPushBack;
    BYTE byPushBack;
  };

  // The token rules: a blank of the skip mask is skipped where a token begins
  // (a blank outside the mask is a token of its own); ( ) { } are tokens of
  // their own and end a word, the brace or parenthesis then pending as the
  // next token; with bSemicolonAlone a ';' where a token begins is one too.
  // The token is left in m_strToken; the result is 1, or 0 at the end of the
  // file.
  int GatherToken(int iSkipMask, BOOL bSemicolonAlone);
  // The token of the system's own formats.
  int Next() { return GatherToken(METOKEN_SKIP_ALL, 1); }
  const char* Tok() const { return m_strToken.c_str(); }
  int TokLength() const { return static_cast<int>(m_strToken.size()); }
  BOOL TokIs(const char* pszKeyword) const { return MEMatchKeyword(m_strToken.c_str(), pszKeyword); }
  char TokFirst() const { return m_strToken.empty() ? 0 : m_strToken[0]; }
  // The byte that ended the last word (a blank, a brace or parenthesis), -1
  // when the file ended it or the token was a single-byte token.
  int LastTerminator() const { return m_iTerminator; }
  void DeliverToken(CArrayBuffer<BYTE>& rBuffer, BOOL bExact) const;

  // The next token (all blanks skipped) read as a number where it lies in
  // the buffer, without keeping its text: 1 with the value of a word, -1
  // for a one-byte token (a brace or parenthesis, with bSemicolonAlone a
  // semicolon too), which is then in m_strToken, 0 at the end of the file.
  // The values are those of MEAtoI and MEAtoF of the same token.
  int NextInt(int& riValue, BOOL bSemicolonAlone);
  int NextFloat(float& rfValue, BOOL bSemicolonAlone);
  // The same without reading the value: only the kind of token.
  int NextWord(BOOL bSemicolonAlone);
  // Skips blanks and answers the first byte of the next token without
  // reading it (a pending brace or parenthesis first); -1 at the end.
  int PeekTokenByte();
  // The rest of the current line when it lies whole in the buffer and no
  // token is pending: from the read position up to (without) its line feed.
  // A reader may parse it in place and then move past it with SkipLine.
  BOOL PeekLine(const char*& rpBegin, const char*& rpEnd) const;
  void SkipLine(const char* pEnd);
  // Walks the rest of the file split into tokens as GatherToken splits them
  // (every blank skipped; with bSemicolonAlone a ';' where a token begins is
  // a token of its own, else an ordinary byte), but reads a word only when
  // its first byte is marked in abKeep: then the word is the current token,
  // and onWord() may look at it and move the read position on (past a
  // binary run). Every other byte is only looked at once.
  // mayWant(p, pEnd), when given, looks at a kept word where it lies, from
  // its first byte up to the end of the bytes in view: false passes the word
  // over without reading it. It must answer true whenever onWord could want
  // the word, and where the bytes in view do not tell.
  template <class F>
  void ScanKeptWords(const bool* abKeep, F onWord, BOOL bSemicolonAlone = 0) {
    ScanKeptWords(abKeep, onWord, bSemicolonAlone, [](const BYTE*, const BYTE*) { return true; });
  }
  template <class F, class W>
  void ScanKeptWords(const bool* abKeep, F onWord, BOOL bSemicolonAlone, W mayWant);
  // The same with the stop set the caller gives (its first bytes being
  // word bytes and the quote): stopsNow() answers the set to search with,
  // asked again after each kept word, so that a scan that no longer looks
  // for a word stops at fewer places. A word is passed over unread only
  // where mayWant would answer false.
  template <class F, class W, class S>
  void ScanStops(S stopsNow, F onWord, BOOL bSemicolonAlone, W mayWant);
  // Skips the blanks before the next token and gives the bytes in the
  // buffer from its first byte on, for a reader that parses a line in place
  // and moves past its line feed with SkipLine; 0 when a token is pending or
  // the file has ended. Skipping blanks changes nothing the next token read
  // would deliver.
  BOOL PeekNextBytes(const char*& rpBegin, const char*& rpEnd);
  // The bytes in the buffer from the read position on (reading them first
  // when none are); 0 at the end of the file.
  BOOL PeekBuffer(const char*& rpBegin, const char*& rpEnd) {
    if (GetByte() < 0) return 0;
    UngetByte();
    rpBegin = reinterpret_cast<const char*>(m_pIn + m_iInPos);
    rpEnd = reinterpret_cast<const char*>(m_pIn + m_iInLength);
    return 1;
  }

  // Where a fault of the token just read is placed: where reading stands,
  // or the token's start when a quote in it ran over a line end (a name's
  // quote was lost there; the run may end hundreds of lines later).
  long long FaultPos() const;
  // Where the first place noted at or after llFrom stands, -1 when none: a
  // fault that shows only at the end of an entry or block (a field missing,
  // a brace not closed, a count that disagrees) is placed on the word the
  // reader passed over there, which is the damage that hid what is missing.
  long long PassedOverSince(long long llFrom) const;
  // Where a count that disagrees with its entries (read at llCountPos) is
  // placed: on the first word passed over since the count (a damaged
  // keyword lost or split an entry); else, for a block that closed before
  // its count came (bClosedEarly, the brace just read), on that brace when
  // it shares its line with other bytes (the writers put a closing brace on
  // a line of its own: a byte damaged into a brace); else on the count's own
  // line.
  long long CountFaultPos(long long llCountPos, BOOL bClosedEarly = 0) const;
  // Whether the one-byte token just read stands alone on its line (blanks
  // aside); 1 when its line is not wholly in the read buffer.
  BOOL TokenAloneOnLine() const;
  // Keeps the first fault found (see GetDamage), with the line reading
  // stands on.
  void ReportDamage(const std::string& strWhat);
  // Counts a place passed over and keeps the first (see GetNote).
  void ReportNote(const std::string& strWhat);
  void ReportNoteAt(long long llPos, const std::string& strWhat);
  // The current token is no keyword of its level: noted, unless it is the
  // ';' that ends the formats' entries.
  void PassOver();
  // PassOver for a "{" that opens no group the reader knows: when the file
  // then ends inside the block (the brace took the block's own closing
  // brace), the early end is told at this brace.
  void PassOverBrace();
  // TokIs, noting a token that carries bytes behind the keyword (a glued
  // blank that was damaged, for example).
  BOOL TokKey(const char* pszKeyword);
  // The current token as a number: a number out of range, or no number at
  // all, is damage; a number with other bytes behind it is noted.
  int TokInt();
  float TokFloat();
  int TakeInt(const char* p, const char* pEnd);
  float TakeFloat(const char* p, const char* pEnd);
  // Notes or reports a number token by how it converted (MENUMBER_*).
  void ReportNumber(int iKind, const char* p, const char* pEnd);
  // The text between the quotes of the current token, noting control bytes
  // (which no name of code page 932 holds). A name that ends in the first
  // byte of a two-byte character is damage (bCp932 0: the bytes are UTF-8,
  // whose last byte may lie in that range; a byte that is no part of a
  // UTF-8 character is damage there).
  void TokName(const char*& rpText, int& riLength, BOOL bCp932 = 1);
  void CheckNameBytes(const char* pText, int iLength, BOOL bCp932);
  // A token as it may be shown in a message: cut to a few dozen bytes
  // between characters, bytes that cannot be shown written as \xNN.
  static std::string Shown(const char* p, size_t n);
  // 1-based line of the byte at the offset (counted from the file, the read
  // position kept).
  long long LineAt(long long llPos);
  // Where the first word at the top level that opens a block no format has
  // begins (the header line passed over), -1 when there is none; reading
  // then stands at the end of the file.
  long long StrayBlockWordPos();
  // The file ended inside a block.
  void ReportEarlyEnd();
  // An entry meets the keyword of the next one: its closing brace is lost.
  // Placed on a brace too many before llEntry, else on the first word
  // passed over in the entry (from llEntry on: a brace damaged into a word,
  // a brace too many), else on the line before the keyword's, where the
  // writers put the brace.
  void ReportEntryNotClosed(const std::string& strEntry, long long llEntry = -1);
  // An entry (from llEntry on) closed without a field it must hold: placed
  // on the first word passed over in it (the field's damaged keyword), else
  // where reading stands.
  void ReportMissingField(const std::string& strWhat, long long llEntry);
  // A block that every file of its kind holds is missing: the file ended
  // before it, or its keyword is damaged. Placed on the first word at the
  // top level that opens a block no format has (the damaged keyword), else
  // on the file's last line.
  void ReportMissingBlock(const char* pszBlock);
  // A count the file cannot hold or that disagrees with its entries: the
  // keyword that gave it and the count.
  // A count is placed on its own line (llCountPos, from CountPos when it
  // was read), not where the disagreement showed, unless a word was passed
  // over in its block: that word lost or added the entry.
  // bClosedEarly: the block closed before its count came (see
  // CountFaultPos).
  void ReportBadCount(const char* pszKeyword, long long llCount, long long llCountPos = -1, BOOL bClosedEarly = 0);
  // Where the token just read stands, for a fault found later.
  long long CountPos() const { return FaultPos(); }
  void ReportDamageAt(long long llPos, const std::string& strWhat);
  // 1 when reading has run into the end of the file since the last seek or
  // rewind: a block read since then never closed.
  BOOL HitEnd() const { return m_bHitEnd; }

  // Reads n + 2 tokens, "(", n numbers, ")", and takes the numbers by
  // position; 0 when the file ends first. A group of another form is
  // damage.
  int ReadFloats(float* pfOut, int n);
  // An integer token (TokInt); 0 when the file ends first.
  int ReadInt(int& riOut);
  // Reads up to the closing brace of a "{" just read; 0 at the end.
  int SkipGroup();
  // Reads the "{" that follows the keyword (or count) just read; another
  // token in its place is noted on that keyword's line, where the brace was
  // lost. 0 at the end.
  int NextOpening();
  // The next token of a block that counts its braces: "{" raises the depth
  // and "}" lowers it, neither being delivered. 0 when the block has closed
  // (the depth came back to 0) or the file ended.
  int NextInBlock(int& riDepth, BOOL bSemicolonAlone = 1);
  // The rest of a group whose "{" has been read, up to its closing brace:
  // nested groups are passed over, any other token goes to field(), which
  // answers 0 to stop (the file ended inside it). 1 when the group closed.
  template <class FIELD>
  int ReadGroupBody(FIELD field) {
    while (Next()) {
      if (TokFirst() == '}') return 1;
      if (TokFirst() == '{') {
        PassOverBrace();
        if (!SkipGroup()) return 0;
      } else if (!field()) {
        return 0;
      }
    }
    return 0;
  }
  // The body of one entry of such a block, up to its closing brace: braces
  // are counted into riDepth, any other token goes to field(), which answers
  // 0 when the file ended inside it. 1 when the entry closed, 0 at the end.
  template <class FIELD>
  int ReadEntryBody(int& riDepth, FIELD field) {
    const int iBase = riDepth;
    while (Next()) {
      if (TokFirst() == '{') {
        // A brace inside the entry opens nothing the formats write; the
        // entry closes with the brace that matches its own.
        if (++riDepth > iBase + 1) PassOverBrace();
      } else if (TokFirst() == '}') {
        if (--riDepth > iBase) continue;
        return 1;
      } else if (!field()) {
        return 0;
      }
    }
    return 0;
  }

  // Byte source.
  int GetByte() { return m_iInPos < m_iInLength ? m_pIn[m_iInPos++] : Refill(); }
  // Gives back the byte the last GetByte delivered.
  void UngetByte() {
    if (m_iInPos > 0) --m_iInPos;
  }
  // Back to the start of the file, pushback cleared.
  void RestartRead();
  long long TellRead() const { return m_llInBase + m_iInPos; }
  void SeekRead(long long llPos);
  MEREADMARK MarkRead() const;
  void ReturnTo(const MEREADMARK& mark);
  // Raw bytes (binary runs); the count read.
  long long ReadRaw(void* pDest, long long llCount);
  // Moves forward by that many bytes (never backwards).
  void SkipRaw(long long llCount);
  // Length of the file in bytes.
  long long FileLength();
  long long RemainingBytes();

  // Writing: the text goes to a private buffer that each writer operation
  // flushes into the stream before it returns.
  void Put(const char* psz);
  void PutBytes(const char* p, size_t n) { m_strOut.append(p, n); }
  void PutChar(char c) { m_strOut.push_back(c); }
  // "%d".
  void PutInt(int iValue);
  // "%f" of the float widened to double.
  void PutFloat(float fValue);
  // "(", the n values separated by blanks, ")".
  void PutFloats(const float* pfValues, int n);
  // The name between double quotes, byte for byte; a double quote inside the
  // name (which the readers could not tell from the closing one) is written
  // as a single quote.
  void PutQuoted(const char* pszName);
  // The same for a fixed name field of a record: the name ends at its NUL or
  // at the end of the field.
  void PutQuotedField(const char* pField, size_t iFieldSize);
  void FlushOut();

  std::string m_strToken;

 private:
  int Refill();
  // OpenRead's fresh start: nothing in view or reported.
  void ResetRead();
  // Empties the view at llPos, the stream to be moved there before it is
  // read again.
  void EmptyViewAt(long long llPos);
  // A run longer than METOKEN_MAX_LENGTH: damage, placed at llPos (or where
  // reading stands), and no byte of the file is read again.
  int StopAtLongToken(long long llPos = -1);

  template <class STORE>
  int NextNumberWord(BOOL bSemicolonAlone, STORE store);

  // The bytes in view: the reader's own buffer.
  BYTE* m_pIn;
  BYTE* m_pOwnIn = nullptr;
  int m_iReadMost;  // the buffer's size, the most one read takes
  // The stream does not stand where the bytes in view end (a seek moved
  // only the view): the next read seeks first.
  BOOL m_bStreamStale = 0;
  int m_iInPos;
  int m_iInLength;
  long long m_llInBase;
  long long m_llFileLength;
  long long m_llBytesRead;
  int m_iTerminator;
  BOOL m_bHitEnd;
  // A token longer than METOKEN_MAX_LENGTH ended reading: every later read
  // finds the end of the file.
  BOOL m_bStopped;
  std::string m_strOut;
  std::string m_strDamage;
  std::string m_strNote;
  int m_iNotes;
  std::string m_strLastDamage;
  int m_iDamages;
  // Where the notes stood, in file order (the first kNotePlacesKept).
  std::vector<long long> m_aNotePlaces;
  // Where the token just gathered began, and where the first token whose
  // quote ran over a line end began (-1: none since the file was opened).
  long long m_llTokenStart = 0;
  long long m_llFirstRun = -1;
  long long m_llFirstBrace = -1;
  // The last line counted: faults come in file order, so each count goes on
  // from the one before instead of from the start of the file.
  long long m_llCountedPos = 0;
  long long m_llCountedLine = 1;
};

// The reader of the system's formats with the block writer of the joint and
// motion files, which keeps a nesting depth and indents by tabs.
class CMETextFile : public CMETokenFile {
 public:
  CMETextFile() : m_iDepth(0) {}
  ~CMETextFile() override {}

  // depth tabs.
  void WriteIndent();
  void WriteLineEnd();
  // Indentation, name, " ", with bWithCount 1 the count and " ", then "{ \n";
  // depth + 1.
  void BeginBlock(const CTextString& strName, int iCount, BOOL bWithCount);
  // depth - 1, indentation, "} \n".
  void EndBlock();

  int m_iDepth;

 protected:
  void PutIndent();
  void PutBeginBlock(const char* pszName, int iCount, BOOL bWithCount);
  void PutEndBlock();
};

// Owning array of file records: sizing it to n > 0 gives n newly constructed
// records; sizing it to 0 deletes them.
template <class X>
class CMEFileRecordArray : public CPtrArrayBuffer<X> {
 public:
  CMEFileRecordArray() : CPtrArrayBuffer<X>(1) {}
  ~CMEFileRecordArray() override { this->ReleaseAll(); }

  void SetSize(int n) override {
    CPtrArrayBuffer<X>::SetSize(n);
    for (int i = 0; i < this->m_iCount; ++i)
      if (this->m_pData[i] == nullptr) this->m_pData[i] = new X;
  }

 protected:
  // The first record, in index order, that satisfies the test; null when none.
  template <class PRED>
  X* FindFirst(PRED pred) const {
    for (int i = 0; i < this->m_iCount; ++i)
      if (this->m_pData[i] != nullptr && pred(*this->m_pData[i])) return this->m_pData[i];
    return nullptr;
  }
};

// The byte classes of the token rules, for the scanning template below.
enum { METOKEN_CLASS_WORD, METOKEN_CLASS_BLANK, METOKEN_CLASS_BRACKET, METOKEN_CLASS_QUOTE };
// The class of a byte: blanks part tokens, a bracket is a token of its own,
// a quote begins a quoted name; every other byte belongs to a word.
constexpr unsigned char METokenClassOf(unsigned char c) {
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return METOKEN_CLASS_BLANK;
  if (c == '(' || c == ')' || c == '{' || c == '}') return METOKEN_CLASS_BRACKET;
  return c == '"' ? METOKEN_CLASS_QUOTE : METOKEN_CLASS_WORD;
}
const unsigned char* METokenClasses();

// The bytes a scan stops at, ready for a search of sixteen bytes at once.
// A letter whose two cases both stop takes one comparison (the byte with its
// case bit set against the small letter), so that the document's block scan
// (J, j, M, m and the quote) compares each byte three times, not five.
// A letter's lane may also want a second letter (either case) at a few bytes
// after it: a scan looking for "JointMotion" among many "Joint" words stops
// only where an M follows five bytes on.
struct MESTOPPAIR {
  char cFirst;  // the letter of the lane (both cases stop)
  int iOffset;  // 1 to PAIR_OFFSET_MAX
  char cAt;
};

struct MESTOPBYTES {
  enum { MAX = 8, PAIR_OFFSET_MAX = 7 };
  typedef unsigned char V16 __attribute__((vector_size(16)));
  // Lane i stops at the bytes b with (b | orMask[i]) == wanted[i], each
  // sixteen times; the first iPairLanes lanes only where also the byte c
  // aOffset[i] bytes on has (c | 0x20) == wanted2[i].
  V16 orMask[MAX];
  V16 wanted[MAX];
  V16 wanted2[MAX];
  int aOffset[MAX];
  int iLanes;     // 0: more than MAX lanes, searched byte by byte
  int iPairLanes;
  const bool* abStop;

  explicit MESTOPBYTES(const bool* abStopBytes, const MESTOPPAIR* aPairs = nullptr, int nPairs = 0);
};

// The bytes of the sixteen at p that lane I stops at; a pair lane (I below
// PAIRS) checks its second letter, sixteen bytes loaded at its offset.
template <int PAIRS, size_t I>
[[gnu::always_inline]] inline MESTOPBYTES::V16 MELaneHits(const BYTE* p, const MESTOPBYTES::V16& v,
                                                          const MESTOPBYTES::V16* aOr, const MESTOPBYTES::V16* aWanted,
                                                          [[maybe_unused]] const MESTOPBYTES& stops) {
  typedef MESTOPBYTES::V16 V16;
  const V16 hit = reinterpret_cast<V16>((v | aOr[I]) == aWanted[I]);
  if constexpr (static_cast<int>(I) < PAIRS) {
    V16 at;
    std::memcpy(&at, p + stops.aOffset[I], sizeof(at));
    const V16 kCase = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    return hit & reinterpret_cast<V16>((at | kCase) == stops.wanted2[I]);
  }
  return hit;
}

// The first of the sixteen bytes at p that a lane stops at, 16 when none;
// the lanes in aOr and aWanted (copies the search keeps in registers).
template <int PAIRS = 0, size_t... I>
[[gnu::always_inline]] inline int MEFirstStopIn16(const BYTE* p, const MESTOPBYTES::V16* aOr,
                                                  const MESTOPBYTES::V16* aWanted,
                                                  [[maybe_unused]] const MESTOPBYTES& stops,
                                                  std::index_sequence<I...>) {
  typedef MESTOPBYTES::V16 V16;
  V16 v;
  std::memcpy(&v, p, sizeof(v));
  const V16 hit = (MELaneHits<PAIRS, I>(p, v, aOr, aWanted, stops) | ...);
#if defined(__SSE2__)
  // One bit a byte.
  const unsigned uHits = static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(hit)));
  return uHits == 0 ? 16 : std::countr_zero(uHits);
#else
  unsigned long long halves[2];
  std::memcpy(halves, &hit, sizeof(halves));
  if ((halves[0] | halves[1]) == 0) return 16;
  if constexpr (std::endian::native == std::endian::little) {
    // Each half holds its eight bytes in memory order.
    return halves[0] != 0 ? std::countr_zero(halves[0]) / 8 : 8 + std::countr_zero(halves[1]) / 8;
  }
  for (int i = 0; i < 16; ++i)
    if (stops.abStop[p[i]]) return i;
  return 16;
#endif
}

template <int LANES, int PAIRS = 0>
const BYTE* MEFindStopLanes(const BYTE* p, const BYTE* pEnd, const MESTOPBYTES& stops) {
  MESTOPBYTES::V16 aOr[LANES], aWanted[LANES];
  for (int i = 0; i < LANES; ++i) {
    aOr[i] = stops.orMask[i];
    aWanted[i] = stops.wanted[i];
  }
  // A pair lane's second letter must be in view too.
  constexpr int kBlock = 16 + (PAIRS > 0 ? MESTOPBYTES::PAIR_OFFSET_MAX : 0);
  while (pEnd - p >= kBlock) {
    const int i = MEFirstStopIn16<PAIRS>(p, aOr, aWanted, stops, std::make_index_sequence<LANES>());
    if (i < 16) return p + i;
    p += 16;
  }
  while (p < pEnd && !stops.abStop[*p]) ++p;
  return p;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Whether the processor compares thirty-two bytes at once (AVX2).
inline bool MEWideStopScan() {
  static const bool bWide = __builtin_cpu_supports("avx2");
  return bWide;
}

// MEFindStopLanes thirty-two bytes a step, on a processor with AVX2: half
// the steps over a document's mesh lines, which the block scan passes over
// whole. The last bytes go to the sixteen-byte search, which then stands
// where it would have stood by itself, so the result is the same.
template <int LANES, int PAIRS = 0>
__attribute__((target("avx2"))) const BYTE* MEFindStopLanesWide(const BYTE* p, const BYTE* pEnd,
                                                                const MESTOPBYTES& stops) {
  typedef unsigned char V32 __attribute__((vector_size(32)));
  // Each lane's sixteen bytes twice over (the search is called at every
  // stop, so these are loaded, not worked out).
  V32 aOr[LANES], aWanted[LANES], aWanted2[LANES];
  for (int i = 0; i < LANES; ++i) {
    for (int half = 0; half < 2; ++half) {
      std::memcpy(reinterpret_cast<unsigned char*>(&aOr[i]) + 16 * half, &stops.orMask[i], 16);
      std::memcpy(reinterpret_cast<unsigned char*>(&aWanted[i]) + 16 * half, &stops.wanted[i], 16);
      std::memcpy(reinterpret_cast<unsigned char*>(&aWanted2[i]) + 16 * half, &stops.wanted2[i], 16);
    }
  }
  const V32 kCase = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
  constexpr int kBlock = 32 + (PAIRS > 0 ? MESTOPBYTES::PAIR_OFFSET_MAX : 0);
  while (pEnd - p >= kBlock) {
    V32 v;
    std::memcpy(&v, p, sizeof(v));
    V32 hit = {};
#pragma GCC unroll 8
    for (int i = 0; i < LANES; ++i) {
      V32 lane = reinterpret_cast<V32>((v | aOr[i]) == aWanted[i]);
      if (i < PAIRS) {
        V32 at;
        std::memcpy(&at, p + stops.aOffset[i], sizeof(at));
        lane &= reinterpret_cast<V32>((at | kCase) == aWanted2[i]);
      }
      hit |= lane;
    }
    const unsigned uHits = static_cast<unsigned>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(hit)));
    if (uHits != 0) return p + std::countr_zero(uHits);
    p += 32;
  }
  return MEFindStopLanes<LANES, PAIRS>(p, pEnd, stops);
}

template <int LANES, int PAIRS = 0, bool WIDE = true>
inline const BYTE* MEFindStopLanesBest(const BYTE* p, const BYTE* pEnd, const MESTOPBYTES& stops) {
  return WIDE && MEWideStopScan() ? MEFindStopLanesWide<LANES, PAIRS>(p, pEnd, stops)
                                  : MEFindStopLanes<LANES, PAIRS>(p, pEnd, stops);
}
#else
template <int LANES, int PAIRS = 0, bool WIDE = true>
inline const BYTE* MEFindStopLanesBest(const BYTE* p, const BYTE* pEnd, const MESTOPBYTES& stops) {
  return MEFindStopLanes<LANES, PAIRS>(p, pEnd, stops);
}
#endif

[[gnu::always_inline]] inline void MENoteFeedBits(unsigned uBits, const char* p, const char* pBase, uint32_t* pOut,
                                                  int& riNoted, int iMax) {
  for (; uBits != 0 && riNoted < iMax; uBits &= uBits - 1)
    pOut[riNoted++] = static_cast<uint32_t>(p - pBase) + static_cast<uint32_t>(std::countr_zero(uBits));
}
inline int MENoteLineFeedsNarrow(const char* pBase, const char* p, const char* pEnd, uint32_t* pOut, int iMax) {
  int iNoted = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  for (; pEnd - p >= 16 && iNoted < iMax; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    MENoteFeedBits(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed))), p, pBase, pOut, iNoted, iMax);
  }
#endif
  for (; p < pEnd && iNoted < iMax; ++p)
    if (*p == '\n') pOut[iNoted++] = static_cast<uint32_t>(p - pBase);
  return iNoted;
}
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"))) inline int MENoteLineFeedsWide(const char* pBase, const char* p, const char* pEnd,
                                                                uint32_t* pOut, int iMax) {
  const __m256i feed = _mm256_set1_epi8('\n');
  // Sixty-four bytes a step while the notes have room for all their feeds.
  uint32_t* pNote = pOut;
  for (; pEnd - p >= 64 && pOut + iMax - pNote >= 64; p += 64) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    unsigned long long bits = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, feed))) |
                              static_cast<unsigned long long>(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, feed)))) << 32;
    const uint32_t uAt = static_cast<uint32_t>(p - pBase);
    for (; bits != 0; bits &= bits - 1) *pNote++ = uAt + static_cast<uint32_t>(std::countr_zero(bits));
  }
  int iNoted = static_cast<int>(pNote - pOut);
  for (; pEnd - p >= 32 && iNoted < iMax; p += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    MENoteFeedBits(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, feed))), p, pBase, pOut, iNoted, iMax);
  }
  return iNoted + MENoteLineFeedsNarrow(pBase, p, pEnd, pOut + iNoted, iMax - iNoted);
}
#endif
// The line feeds in [p, pEnd), at most iMax of them, noted in order in
// pOut as their offsets from pBase; answers how many. Sixteen bytes a step
// (thirty-two or sixty-four with AVX2), each step's feeds taken from one
// bit mask: a document's mesh lines are found at a few instructions a line.
inline int MENoteLineFeeds(const char* pBase, const char* p, const char* pEnd, uint32_t* pOut, int iMax) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (MEWideStopScan()) return MENoteLineFeedsWide(pBase, p, pEnd, pOut, iMax);
#endif
  return MENoteLineFeedsNarrow(pBase, p, pEnd, pOut, iMax);
}

// The first byte from p on (before pEnd) that is a stop byte, or pEnd. A
// pair lane's byte is passed over where its second letter is not at its
// offset, except in the last bytes before pEnd (16 and the largest offset),
// where every stop byte stops the search: the caller looks there itself.
// WIDE false keeps to the sixteen-byte search on any processor, so both
// searches can be held to the byte loop on one machine.
template <bool WIDE = true>
inline const BYTE* MEFindStopByte(const BYTE* p, const BYTE* pEnd, const MESTOPBYTES& stops) {
  if (stops.iPairLanes == 1) {
    switch (stops.iLanes) {
      case 1: return MEFindStopLanesBest<1, 1, WIDE>(p, pEnd, stops);
      case 2: return MEFindStopLanesBest<2, 1, WIDE>(p, pEnd, stops);
      case 3: return MEFindStopLanesBest<3, 1, WIDE>(p, pEnd, stops);
      case 4: return MEFindStopLanesBest<4, 1, WIDE>(p, pEnd, stops);
      default: break;
    }
  }
  // As many comparisons a block as there are lanes, unrolled (a set of more
  // pair lanes stops at each of their first bytes).
  switch (stops.iLanes) {
    case 1: return MEFindStopLanesBest<1, 0, WIDE>(p, pEnd, stops);
    case 2: return MEFindStopLanesBest<2, 0, WIDE>(p, pEnd, stops);
    case 3: return MEFindStopLanesBest<3, 0, WIDE>(p, pEnd, stops);
    case 4: return MEFindStopLanesBest<4, 0, WIDE>(p, pEnd, stops);
    case 5:
    case 6:
    case 7:
    case 8: return MEFindStopLanes<MESTOPBYTES::MAX>(p, pEnd, stops);
    default: break;
  }
  while (p < pEnd && !stops.abStop[*p]) ++p;
  return p;
}

template <class F, class W>
void CMETokenFile::ScanKeptWords(const bool* abKeep, F onWord, BOOL bSemicolonAlone, W mayWant) {
  const unsigned char* aClass = METokenClasses();
  // The bytes worth stopping at: the first bytes of kept words, and quotes.
  bool abStop[256];
  for (int c = 0; c < 256; ++c) abStop[c] = abKeep[c] && aClass[c] == METOKEN_CLASS_WORD;
  abStop[static_cast<unsigned char>('"')] = true;
  const MESTOPBYTES stops(abStop);
  ScanStops([&]() -> const MESTOPBYTES& { return stops; }, onWord, bSemicolonAlone, mayWant);
}

template <class F, class W, class S>
void CMETokenFile::ScanStops(S stopsNow, F onWord, BOOL bSemicolonAlone, W mayWant) {
  const unsigned char* aClass = METokenClasses();
  // Whether a token may begin just after the byte before p, the bytes from
  // pStart on being in view: after a blank or a bracket, or after a ';'
  // that was a token of its own (which it was when a token could begin at
  // it). bBefore answers for the byte before pStart.
  auto startsAfter = [&](const BYTE* pStart, const BYTE* p, BOOL bBefore) -> BOOL {
    ptrdiff_t i = p - pStart;
    if (bSemicolonAlone) {
      while (i > 0 && pStart[i - 1] == ';') --i;
    }
    if (i == 0) return bBefore;
    const unsigned char cls = aClass[pStart[i - 1]];
    return cls == METOKEN_CLASS_BLANK || cls == METOKEN_CLASS_BRACKET;
  };
  const MESTOPBYTES* pStops = &stopsNow();
  m_iPushBack = 0;  // a pending brace or parenthesis only ends a word
  // Whether a word may start at the first byte looked at next (after a
  // refill, a kept word or a skipped run the byte before it is not in view).
  BOOL bWordMayStart = 1;
  BOOL bQuoted = 0;
  // Words too long for any field are found here too, wherever they stand,
  // so that a file holding one is refused before its blocks are read, as
  // the token reader would refuse it: llWordStart is where the word that
  // reading stands in began at the latest (after the last blank or bracket
  // outside quotes found), and the bytes before llSearched hold no break
  // after it. Only the last break before a place is looked for, backwards,
  // so a byte is seldom looked at twice. With bSemicolonAlone a ';' counts
  // as a break too: a word is then never taken for longer than it is.
  long long llWordStart = TellRead();
  long long llSearched = llWordStart;
  auto offsetOf = [&](const BYTE* q) { return m_llInBase + (q - m_pIn); };
  auto isBreak = [&](BYTE b) {
    const unsigned char cls = aClass[b];
    return cls == METOKEN_CLASS_BLANK || cls == METOKEN_CLASS_BRACKET || (bSemicolonAlone && b == ';');
  };
  // The bytes from llSearched up to q (outside quotes) searched for the
  // last break; 0 when the word has grown too long.
  auto searchTo = [&](const BYTE* q) -> BOOL {
    const BYTE* pFrom = m_pIn + (llSearched > m_llInBase ? llSearched - m_llInBase : 0);
    for (const BYTE* b = q; b > pFrom; --b) {
      if (isBreak(b[-1])) {
        llWordStart = offsetOf(b);
        break;
      }
    }
    llSearched = offsetOf(q);
    return llSearched - llWordStart <= METOKEN_MAX_LENGTH;
  };
  for (;;) {
    if (m_iInPos >= m_iInLength) {
      if (Refill() < 0) return;
      --m_iInPos;
    }
    const BYTE* const pStart = m_pIn + m_iInPos;
    const BYTE* p = pStart;
    const BYTE* const pEnd = m_pIn + m_iInLength;
    BOOL bKept = 0;
    BOOL bLong = 0;
    while (p < pEnd) {
      if (bQuoted) {
        const void* pQuote = std::memchr(p, '"', static_cast<size_t>(pEnd - p));
        p = pQuote == nullptr ? pEnd : static_cast<const BYTE*>(pQuote) + 1;
        // Quoted bytes belong to the word, blanks among them too.
        llSearched = offsetOf(p);
        if (llSearched - llWordStart > METOKEN_MAX_LENGTH) {
          bLong = 1;
          break;
        }
        if (pQuote == nullptr) break;
        bQuoted = 0;
        continue;
      }
      // The search stops where the word would grow too long, unless a break
      // stands before.
      const long long llLimit = llWordStart + METOKEN_MAX_LENGTH + 1 - m_llInBase;
      const BYTE* pLimit = llLimit < m_iInLength ? m_pIn + (llLimit > p - m_pIn ? llLimit : p - m_pIn) : pEnd;
      p = MEFindStopByte(p, pLimit, *pStops);
      if (p == pLimit && pLimit < pEnd) {
        if (!searchTo(p)) {
          bLong = 1;
          break;
        }
        continue;
      }
      if (p == pEnd) break;
      if (*p == '"') {
        if (!searchTo(p)) {
          bLong = 1;
          break;
        }
        bQuoted = 1;
        ++p;
        llSearched = offsetOf(p);
        continue;
      }
      // A kept byte begins a word only where a token may begin.
      if (startsAfter(pStart, p, bWordMayStart) && mayWant(p, pEnd)) {
        bKept = 1;
        break;
      }
      ++p;
    }
    if (bLong) {
      StopAtLongToken(llWordStart);
      return;
    }
    if (!bKept && !bQuoted && !searchTo(p)) {
      StopAtLongToken(llWordStart);
      return;
    }
    if (p > pStart) bWordMayStart = startsAfter(pStart, p, bWordMayStart);
    m_iInPos = static_cast<int>(p - m_pIn);
    if (!bKept) continue;
    // The word is read by the token reader itself, which knows quotes and
    // words that run past the buffer (and stops at one too long).
    if (!GatherToken(METOKEN_SKIP_ALL, bSemicolonAlone)) return;
    onWord();
    pStops = &stopsNow();
    m_iPushBack = 0;
    bWordMayStart = 1;
    llWordStart = llSearched = TellRead();
  }
}
