#include "XNames.h"

#include "vesk_text.h"

namespace {

bool IsNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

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
    if (IsNameChar(c)) {
      safe += static_cast<char>(c);
      continue;
    }
    // One '_' per character, so a double-byte character is one mark.
    if (vesk::text::IsCp932LeadByte(c) && i + 1 < name.size()) ++i;
    safe += '_';
  }
  if (!safe.empty() && (IsDigit(safe[0]) || IsReservedWord(safe))) safe.insert(safe.begin(), '_');
  return safe;
}

std::string CXNameTable::Take(const std::string& name, bool bRequired) {
  std::string safe = MakeSafe(name);
  if (safe.empty()) {
    if (!bRequired) return safe;
    safe = "_";
  }
  std::string unique = safe;
  for (int n = 2; m_taken.count(unique) != 0; ++n) unique = safe + "_" + std::to_string(n);
  m_taken.insert(unique);
  return unique;
}
