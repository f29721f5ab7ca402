/*
 * Walks the files that match a pattern, staying one entry ahead of the caller, on top of the Win32
 * find functions. FindFile opens the search and reads the first entry into m_next; FindNextFile
 * moves that to m_found and fetches the following one. The getters for an entry read m_found, so
 * they give empty results until FindNextFile has run once. Close ends the search and resets the
 * flags and the root; FindFile and the destructor both go through it.
 */
#include <cstring>

#include "afx_filefind.h"
#include "files_path.h"
#include "textcodec.h"

namespace {

// The last separator of a code page 932 path, stepping over two-byte
// characters whose second byte is 0x5C; npos when there is none.
size_t LastSeparator(std::string_view path) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (vesk::text::IsCp932LeadByte(c) && i + 1 < path.size())
      ++i;
    else if (c == '/' || c == '\\')
      last = i;
  }
  return last;
}

}  // namespace

CFileFind::CFileFind() = default;

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  if (m_hFind && m_hFind != INVALID_HANDLE_VALUE) FindClose(m_hFind);
  m_hFind = NULL;
  m_hasNext = m_hasFound = false;
  m_root.clear();
}

BOOL CFileFind::FindFile(LPCTSTR name, DWORD) {
  Close();
  std::string pattern = name ? name : "*.*";
  m_hFind = FindFirstFileA(pattern.c_str(), &m_next);
  if (m_hFind == INVALID_HANDLE_VALUE) {
    m_hFind = NULL;
    return FALSE;
  }
  m_hasNext = true;
  // MFC hands out full paths: a pattern without a folder is taken in the
  // current folder.
  size_t separator = LastSeparator(pattern);
  if (separator != std::string::npos) {
    m_separator = pattern[separator];
    m_root = pattern.substr(0, separator == 0 ? 1 : separator);
  } else {
    char folder[4096];
    DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    m_separator = '/';
    m_root = (length > 0 && length < sizeof folder) ? folder : ".";
  }
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (!m_hasNext) return FALSE;
  m_found = m_next;
  m_hasFound = true;
  // FALSE after a successful move means that m_found holds the last entry, not that there is none:
  // the caller must still use it before leaving its loop.
  m_hasNext = ::FindNextFileA(m_hFind, &m_next) != FALSE;
  return m_hasNext ? TRUE : FALSE;
}

LPCTSTR CFileFind::GetFileName() const { return m_hasFound ? m_found.cFileName : ""; }

LPCTSTR CFileFind::GetFilePath() const {
  if (!m_hasFound) return "";
  m_path = m_root;
  if (m_path.empty() || (m_path.back() != '/' && m_path.back() != '\\')) m_path += m_separator;
  m_path += m_found.cFileName;
  return m_path.c_str();
}

LPCTSTR CFileFind::GetFileTitle() const {
  // A name such as "a.tar.gz" becomes "a.tar". Calls share this buffer, so a returned pointer
  // lasts until the next one.
  m_title = GetFileName();
  size_t dot = m_title.rfind('.');
  if (dot != std::string::npos) m_title.resize(dot);
  return m_title.c_str();
}

LPCTSTR CFileFind::GetRoot() const { return m_root.c_str(); }

ULONGLONG CFileFind::GetLength() const {
  return m_hasFound ? (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const {
  if (!m_hasFound || !time) return FALSE;
  *time = m_found.ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD mask) const { return m_hasFound && (m_found.dwFileAttributes & mask) != 0; }

BOOL CFileFind::IsDots() const {
  return m_hasFound && IsDirectory() && (!std::strcmp(m_found.cFileName, ".") || !std::strcmp(m_found.cFileName, ".."));
}
