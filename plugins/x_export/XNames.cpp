#include "XNames.h"

#include "ExportNameNotice.h"
#include "vesk_text.h"

namespace {

// Bytes the grammar of the text form gives a meaning of its own: white
// space and control characters end a name; braces, brackets, angle brackets,
// parentheses, commas, semicolons and dots are tokens; a quote starts a
// string; "//" and "#" start a comment.
bool IsReservedByte(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return true;
  switch (c) {
    case '"': case '#': case '(': case ')': case ',': case '.': case '/': case ';':
    case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Second bytes of double-byte characters that readers going byte by byte
// take for the end of a name inside the data: the braces of an object or a
// reference (the other reserved bytes lie below the range of second bytes,
// or never stand in data).
bool EndsNameInData(unsigned char c) { return c == '{' || c == '}'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Words of the format's grammar, which a reader takes as keywords whatever
// their case.
bool IsReservedWord(const std::string& name) {
  static const char* const kReserved[] = {"ARRAY",  "BINARY", "BINARY_RESOURCE", "CHAR",   "CSTRING", "DOUBLE",
                                          "DWORD",  "FLOAT",  "SDWORD",          "STRING", "SWORD",   "TEMPLATE",
                                          "UCHAR",  "ULONGLONG", "UNICODE",      "WORD"};
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const char* pszWord : kReserved) {
    if (upper == pszWord) return true;
  }
  return false;
}

}  // namespace

std::string CXNameTable::MakeSafe(const std::string& name) {
  std::string safe;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (vesk::text::IsCp932LeadByte(c)) {
      // A double-byte character stays whole, in the file's code page 932,
      // unless a reader going byte by byte would end the name at its second
      // byte (a lone lead byte at the end is no character at all).
      if (i + 1 < name.size() && !EndsNameInData(static_cast<unsigned char>(name[i + 1]))) {
        safe += name.substr(i, 2);
      } else {
        safe += '_';
      }
      if (i + 1 < name.size()) ++i;
      continue;
    }
    safe += IsReservedByte(c) ? '_' : static_cast<char>(c);
  }
  // A name must not read as a number or as a word of the grammar.
  if (!safe.empty() && (IsDigit(safe[0]) || safe[0] == '-' || IsReservedWord(safe))) safe.insert(safe.begin(), '_');
  return safe;
}

std::string CXNameTable::Take(const std::string& name, bool bRequired) {
  std::string safe = MakeSafe(name);
  if (safe.empty()) {
    if (!bRequired) return safe;
    safe.assign(1, '_');
  }
  std::string unique = safe;
  for (int n = 2; m_taken.count(unique) != 0; ++n) unique = safe + "_" + std::to_string(n);
  m_taken.insert(unique);
  return unique;
}

std::string CXNameTable::Take(const std::string& name, bool bRequired, const char* pszKind) {
  std::string taken = Take(name, bRequired);
  if (taken != name) m_changes.push_back({pszKind, name, taken});
  return taken;
}

std::string CXNameTable::ChangeReport() const {
  if (m_changes.empty()) return std::string();
  std::string report = "名前に.Xファイルで使えない文字があるか、名前が重なっています\n次の名前を変えて出力しました";
  for (const XNameChange& change : m_changes) report += RenamedLine(change.kind.c_str(), change.from, change.to);
  return report;
}
