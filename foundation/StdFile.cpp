/*
 * Reads and writes files in sequence through one owned C runtime stream, and saves whole files by
 * way of a temporary one. The stream pointer is the whole state of the first class: operations
 * test it before use, and Close sets it back to null. A replacement runs from Begin, through
 * writing under the temporary name, to Commit; a non-empty temporary name means there is still a
 * file to remove.
 */
#include "StdFile.h"

#include <climits>

#include "TextString.h"
#include "crtio.h"
#include "winbase.h"

int CStdFile::Open(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return 0;
  FILE* stream = CrtFileOpen(path, mode);
  if (stream == nullptr) return 0;
  Close();
  m_pStream = stream;
  return 1;
}

int CStdFile::Close() {
  if (m_pStream == nullptr) return 1;
  const int iResult = std::fclose(m_pStream);
  m_pStream = nullptr;
  return iResult == 0 ? 1 : 0;
}

int CStdFile::GetLength() {
  if (m_pStream == nullptr) return 0;
  const long saved = std::ftell(m_pStream);
  if (saved < 0 || std::fseek(m_pStream, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(m_pStream);
  // Measuring moves the stream to its end, so the position is put back for a caller in the middle
  // of reading or writing.
  std::fseek(m_pStream, saved, SEEK_SET);
  if (end < 0) return 0;
  return end > INT_MAX ? INT_MAX : static_cast<int>(end);
}

int CStdFile::Read(void* buffer, int count) {
  if (m_pStream == nullptr || buffer == nullptr || count <= 0) return 0;
  return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_pStream));
}

int CStdFile::Write(const void* data, int count) {
  if (m_pStream == nullptr || data == nullptr || count <= 0) return 0;
  return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(count), m_pStream));
}

int CStdFile::WriteString(const CTextString& text) { return Write(text.GetPtr(), text.GetLength()); }

int CStdFile::GetChar() {
  if (m_pStream == nullptr) return -1;
  const int c = std::fgetc(m_pStream);
  return c == EOF ? -1 : c;
}

int CStdFile::PutString(const char* text) {
  if (m_pStream == nullptr || text == nullptr) return -1;
  return std::fputs(text, m_pStream) < 0 ? -1 : 0;
}

int CStdFile::Seek(long offset, int origin) {
  if (m_pStream == nullptr) return -1;
  static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  return std::fseek(m_pStream, offset, kOrigins[origin]) == 0 ? 0 : -1;
}

void CStdFile::Rewind() {
  if (m_pStream == nullptr) return;
  std::rewind(m_pStream);
}

int CStdFileReplacement::Begin(const char* target) {
  // An earlier uncommitted file goes first: its name is about to be overwritten, and without it
  // nothing could remove that file.
  Discard();
  m_target = target ? target : "";
  return CrtCreateReplacement(m_target.c_str(), m_temporary) ? 1 : 0;
}

int CStdFileReplacement::Commit() {
  if (m_temporary.empty()) return 0;
  if (!CrtCommitReplacement(m_temporary.c_str(), m_target.c_str())) {
    Discard();
    return 0;
  }
  // With the name forgotten, the destructor or a later Begin finds nothing to delete in Discard.
  m_temporary.clear();
  return 1;
}

void CStdFileReplacement::Discard() {
  if (m_temporary.empty()) return;
  DeleteFileA(m_temporary.c_str());
  m_temporary.clear();
}
