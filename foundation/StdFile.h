// Owner of one buffered C runtime stream: every file the system reads or
// writes sequentially goes through this class or one derived from it.
#pragma once

#include <cstdio>

#include "ObjectBase.h"

class CTextString;

class CStdFile : public CObjectBase {
 public:
  CStdFile() {}
  ~CStdFile() override { Close(); }
  CStdFile(const CStdFile&) = delete;
  CStdFile& operator=(const CStdFile&) = delete;

  // Opens path (code page 932) with a runtime mode such as "wt", "wb" or
  // "rb"; 't' is text mode, whose line ends are CRLF on disk. Only once the
  // new stream is open is the previous one closed: on failure the result is
  // 0 and an open stream stays open and usable.
  int Open(const char* path, const char* mode);
  // 1 when the stream went with everything written (or none was open), 0
  // when the runtime reported an error while flushing or closing it: a
  // writer that must know its file is complete looks at this.
  int Close();

  // Operations without a stream transfer nothing: 0 bytes, -1 for GetChar
  // and PutString, non-zero for Seek.
  int GetLength();
  int Read(void* buffer, int count);
  int Write(const void* data, int count);
  // The string's bytes up to its NUL, without the NUL.
  int WriteString(const CTextString& text);
  // The next byte as 0..255, or -1 at the end.
  int GetChar();
  // Non-negative on success, -1 on failure.
  int PutString(const char* text);
  // origin: 0 start, 1 current position, 2 end. 0 on success.
  int Seek(long offset, int origin);
  // To the start, with the error and end-of-file state cleared.
  void Rewind();

  bool IsOpen() const { return m_pStream != nullptr; }
  // The open stream for readers that scan it themselves, or null.
  FILE* GetStream() const { return m_pStream; }

 private:
  FILE* m_pStream = nullptr;
};
