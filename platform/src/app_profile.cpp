// The application's profile file: an INI text of "[section]" lines and
// "entry=value" lines (code page 932, CRLF), read and written whole on each
// call as GetPrivateProfileString and WritePrivateProfileString do.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "afx_app.h"
#include "crtio.h"
#include "files_path.h"

namespace {

// Turns each profile call into an edit of a whole file: the text is loaded as a vector of lines,
// FindSection narrows it to one section's index range, EntryOf matches lines inside that range,
// and a writer changes the vector and puts all of it back. Nothing is cached between calls.
// Readers and writers call InitAppNames first, because it fills in m_pszProfileName when the
// application has set none. The recent-file list at the end is stored through the same calls.
std::vector<std::string> ReadLines(LPCSTR path) {
  std::vector<std::string> lines;
  std::FILE* file = path ? CrtFileOpen(path, "rb") : nullptr;
  // A file that cannot be opened reads as an empty profile, so getters fall back to their defaults
  // and a writer starts a new file.
  if (!file) return lines;
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  // Keeps a last line that has no newline: "a=1\nb=2" gives two lines.
  if (!line.empty()) lines.push_back(line);
  std::fclose(file);
  return lines;
}

bool WriteLines(LPCSTR path, const std::vector<std::string>& lines) {
  std::FILE* file = path ? CrtFileOpen(path, "wb") : nullptr;
  if (!file) return false;
  for (const std::string& line : lines) std::fprintf(file, "%s\r\n", line.c_str());
  // fclose flushes the buffer, so a write that fails only at that point still gives false.
  return std::fclose(file) == 0;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool IsSection(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  // The size test keeps a lone "[" or "]" from passing as both ends; "[]" counts as a section with
  // an empty name.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  if (name) *name = t.substr(1, t.size() - 2);
  return true;
}

// The line range of a section's entries: [first, end).
bool FindSection(const std::vector<std::string>& lines, LPCSTR section, size_t* first, size_t* end) {
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsSection(lines[i], &name) || !vesk::files::EqualsIgnoreAsciiCase(name, section)) continue;
    *first = i + 1;
    // For the lines "[A]", "x=1", "[B]", section A gives first 1 and end 2. The header is then at
    // first - 1, which WriteProfileString relies on.
    size_t j = i + 1;
    while (j < lines.size() && !IsSection(lines[j], nullptr)) ++j;
    *end = j;
    return true;
  }
  // first and end are not set here, so a caller must test the result before using them.
  return false;
}

// Splits at the first '=', so a value may hold more of them: "p = a=b" gives "a=b".
bool EntryOf(const std::string& line, LPCSTR entry, std::string* value) {
  size_t eq = line.find('=');
  if (eq == std::string::npos || !vesk::files::EqualsIgnoreAsciiCase(Trim(line.substr(0, eq)), entry)) return false;
  if (value) *value = Trim(line.substr(eq + 1));
  return true;
}

}  // namespace

std::string CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
  InitAppNames();
  std::vector<std::string> lines = ReadLines(m_pszProfileName);
  size_t first, end;
  std::string value;
  if (section && entry && FindSection(lines, section, &first, &end))
    for (size_t i = first; i < end; ++i)
      if (EntryOf(lines[i], entry, &value)) return value;
  return defaultValue ? defaultValue : "";
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
  std::string value = GetProfileString(section, entry, NULL);
  // A missing entry and an empty one both give the default. Text that is no number does not: "abc"
  // gives 0, and "12px" gives 12.
  if (value.empty()) return defaultValue;
  return static_cast<UINT>(std::strtol(value.c_str(), nullptr, 10));
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
  return WriteProfileString(section, entry, std::to_string(value).c_str());
}

// A NULL value removes the entry, a NULL entry the whole section.
BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
  InitAppNames();
  if (!section) return FALSE;
  std::vector<std::string> lines = ReadLines(m_pszProfileName);
  size_t first, end;
  bool found = FindSection(lines, section, &first, &end);
  if (!entry) {
    if (found) lines.erase(lines.begin() + (first - 1), lines.begin() + end);
    return WriteLines(m_pszProfileName, lines);
  }
  std::string line = std::string(entry) + "=" + (value ? value : "");
  if (!found) {
    // The entry cannot exist without its section, so there is nothing to remove and the file is
    // not rewritten.
    if (!value) return TRUE;
    lines.push_back(std::string("[").append(section).append("]"));
    lines.push_back(line);
    return WriteLines(m_pszProfileName, lines);
  }
  for (size_t i = first; i < end; ++i) {
    if (!EntryOf(lines[i], entry, nullptr)) continue;
    if (value)
      lines[i] = line;
    else
      lines.erase(lines.begin() + i);
    return WriteLines(m_pszProfileName, lines);
  }
  if (value) {
    // After the section's last entry, before any blank lines that end it.
    size_t at = end;
    while (at > first && Trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + at, line);
  }
  return WriteLines(m_pszProfileName, lines);
}

// A count of 0 makes no list, and a larger one than 16 is cut to 16. A second call replaces the
// list without saving the first.
void CWinApp::LoadStdProfileSettings(UINT maxMRU) {
  InitAppNames();
  if (maxMRU == 0) return;
  if (maxMRU > 16) maxMRU = 16;
  delete m_pRecentFileList;
  m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FIRST, "Recent File List", "File%d", (int)maxMRU);
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}
