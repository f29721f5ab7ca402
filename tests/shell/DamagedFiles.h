// Damaged copies of a file for the tests of damaged files: single bytes
// changed at places drawn with a seed, the line each change stands on, and
// the line a message names, so that a test can ask whether the message
// points at the damage.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace damaged_files {

struct Damage {
  std::string what;
  std::string text;
  size_t at = std::string::npos;  // the changed byte, npos for a longer change
  unsigned char by = 0;           // the byte put in
};

inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool IsWordByte(unsigned char c) {
  return !IsBlank(c) && c != '(' && c != ')' && c != '{' && c != '}' && c != '"';
}

// A number as the writers write one: -digits[.digits].
inline bool IsWrittenNumber(const std::string& word) {
  size_t i = word.size() > 0 && word[0] == '-' ? 1 : 0;
  const size_t digits = i;
  while (i < word.size() && IsDigit(word[i])) ++i;
  if (i == digits) return false;
  if (i < word.size() && word[i] == '.') {
    const size_t fraction = ++i;
    while (i < word.size() && IsDigit(word[i])) ++i;
    if (i == fraction) return false;
  }
  return i == word.size();
}

// The change leaves one written number where another stood: a changed digit
// or sign, or a first or last byte of the number turned into a blank, gives a
// file that reads as well-formed as the original.
inline bool ChangesOnlyANumber(const std::string& text, size_t at, unsigned char by) {
  size_t begin = at;
  while (begin > 0 && IsWordByte(static_cast<unsigned char>(text[begin - 1]))) --begin;
  size_t end = at + 1;
  while (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
  const std::string word = text.substr(begin, end - begin);
  if (!IsWrittenNumber(word)) return false;
  if (IsWordByte(by)) {
    std::string changed = word;
    changed[at - begin] = static_cast<char>(by);
    return IsWrittenNumber(changed);
  }
  if (!IsBlank(by)) return false;
  if (at == begin) return IsWrittenNumber(word.substr(1));
  if (at + 1 == end) return IsWrittenNumber(word.substr(0, word.size() - 1));
  return false;
}

// Which bytes stand inside a quoted name.
inline std::vector<bool> QuotedBytes(const std::string& text) {
  std::vector<bool> quoted(text.size(), false);
  bool inside = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      inside = !inside;
      continue;
    }
    quoted[i] = inside;
  }
  return quoted;
}

// Single bytes changed at places drawn with the seed. The bytes put in are
// those a damaged file shows: letters, digits, the format's punctuation,
// blanks and line ends, control bytes and lead bytes of two-byte characters.
// Changes no reader can tell from a sound file are not drawn: another
// well-formed number, another character inside a quoted name.
inline std::vector<Damage> ChangedBytes(const std::string& text, unsigned seed, int count) {
  static const unsigned char kBytes[] = {'a', 'J', 'x', 'Z', '0', '7', '-', '.', 'e', '(', ')', '{', '}', ';', '"',
                                         ' ', '\t', '\n', '\r', 0x00, 0x01, 0x1F, 0x7F, 0x81, 0x9F, 0xB0, 0xE0, 0xFC};
  const std::vector<bool> quoted = QuotedBytes(text);
  std::mt19937 random(seed);
  std::vector<Damage> damages;
  while (static_cast<int>(damages.size()) < count) {
    const size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(random);
    const unsigned char by = kBytes[std::uniform_int_distribution<size_t>(0, sizeof(kBytes) - 1)(random)];
    const unsigned char was = static_cast<unsigned char>(text[at]);
    if (by == was) continue;
    if (ChangesOnlyANumber(text, at, by)) continue;  // another well-formed number
    const bool character = by >= 0x20 && by != 0x7F && by != '"';
    if (quoted[at] && character) continue;  // another character of a name
    char what[64];
    std::snprintf(what, sizeof(what), "byte %zu: 0x%02X -> 0x%02X", at, was, by);
    std::string damaged = text;
    damaged[at] = static_cast<char>(by);
    damages.push_back({what, damaged, at, by});
  }
  return damages;
}

// The 1-based line of the byte at the offset.
inline long long LineOf(const std::string& text, size_t at) {
  long long line = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

inline long long LineCount(const std::string& text) { return LineOf(text, text.size()); }

// The line a message names ("12 行目: ..."), 0 when it names none.
inline long long MessageLine(const std::string& message) {
  const size_t mark = message.find(" 行目: ");
  if (mark == std::string::npos) return 0;
  size_t begin = mark;
  while (begin > 0 && IsDigit(static_cast<unsigned char>(message[begin - 1]))) --begin;
  if (begin == mark) return 0;
  return std::stoll(message.substr(begin, mark - begin));
}

// The lines a single byte's damage stands on: its own, and for a line end
// put in, the line it begins as well (the damaged word may be either side).
inline bool IsDamagedLine(const Damage& damage, long long line) {
  const long long own = LineOf(damage.text, damage.at);
  return line == own || (damage.by == '\n' && line == own + 1);
}

// The rule for counts: a count that disagrees with its entries, or a child
// list (ChildID) that disagrees with the parents, may be told on the line of
// its count when the damage lies inside the count's block (after the count,
// before the block closes; a count on a line without a brace counts the
// block it stands in) and left no word passed over there: an entry the
// damage destroyed without a trace is missed only where the entries end.
inline bool IsCountLineOfDamagedBlock(const Damage& damage, const std::string& message, long long line) {
  const bool count = message.find("の数 ") != std::string::npos && message.find(" が中身と合いません") != std::string::npos;
  if (!count && message.find("(ChildID) が親と合わない") == std::string::npos) return false;
  const std::string& text = damage.text;
  size_t pos = 0;
  for (long long l = 1; l < line; ++l) {
    pos = text.find('\n', pos);
    if (pos == std::string::npos) return false;
    ++pos;
  }
  if (pos > damage.at) return false;
  const size_t lineEnd = text.find('\n', pos);
  const bool opensBlock = text.substr(pos, lineEnd - pos).find('{') != std::string::npos;
  int depth = opensBlock ? 0 : 1;
  bool opened = !opensBlock;
  for (size_t i = pos; i < damage.at; ++i) {
    if (text[i] == '{') {
      ++depth;
      opened = true;
    } else if (text[i] == '}' && --depth == 0 && opened) {
      return false;
    }
  }
  return true;
}

}  // namespace damaged_files
