// MFC's file search class over FindFirstFileA/FindNextFileA: the same name
// order and the same matching rules.
#pragma once

#include <string>

#include "winbase.h"

class VESK_PLATFORM_API CFileFind {
 public:
  CFileFind();
  virtual ~CFileFind();
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // Starts a search (NULL: "*.*" in the current folder). TRUE when at least
  // one entry matches; the first entry is then read by FindNextFile.
  BOOL FindFile(LPCTSTR name = NULL, DWORD unused = 0);
  // Steps to the next entry; FALSE when the entry it stepped to is the last
  // one (that entry is still valid), as in MFC's loop
  //   for (BOOL more = f.FindFile(p); more;) { more = f.FindNextFile(); ... }
  BOOL FindNextFile();
  void Close();

  // The texts stay valid until the next FindNextFile, FindFile or Close.
  LPCTSTR GetFileName() const;
  // Folder of the pattern joined with the entry's name; a pattern without a
  // folder is taken in the current folder.
  LPCTSTR GetFilePath() const;
  // The file name without its extension.
  LPCTSTR GetFileTitle() const;
  // The folder of the pattern as the search uses it.
  LPCTSTR GetRoot() const;
  ULONGLONG GetLength() const;
  BOOL GetLastWriteTime(FILETIME* time) const;

  BOOL MatchesMask(DWORD mask) const;
  BOOL IsDots() const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }

 private:
  HANDLE m_hFind = NULL;
  // The entry FindNextFile hands out next, and the one it handed out.
  WIN32_FIND_DATAA m_next{};
  WIN32_FIND_DATAA m_found{};
  bool m_hasNext = false;
  bool m_hasFound = false;
  std::string m_root;
  char m_separator = '/';
  mutable std::string m_path;
  mutable std::string m_title;
};
