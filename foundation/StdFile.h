// Owner of one buffered C runtime stream: every file the system reads or
// writes sequentially goes through this class or one derived from it.
#pragma once

#include <cstdio>
#include <string>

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

// The new file of a save that replaces a whole file: made beside the target
// by Begin, written by the caller under GetTemporaryName, and moved over the
// target by Commit, so that the target is always either its old content or
// the complete new one. A symbolic link is saved through to the file it
// names. A replacement that was not committed is removed with the object.
class CStdFileReplacement {
 public:
  CStdFileReplacement() {}
  ~CStdFileReplacement() { Discard(); }
  CStdFileReplacement(const CStdFileReplacement&) = delete;
  CStdFileReplacement& operator=(const CStdFileReplacement&) = delete;

  // 0, and nothing made, when the target may not or cannot be replaced: a
  // write-protected file (whoever runs the program), a folder that takes no
  // new file, something that is not a file.
  int Begin(const char* target);
  // The name to write the new content under while it is being made.
  const char* GetTemporaryName() const { return m_temporary.c_str(); }
  const char* GetTarget() const { return m_target.c_str(); }
  // Gives the new file the target's permissions and puts it in place; 0 when
  // that fails, the new file then removed and the target as it was.
  int Commit();
  // Removes the new file unless it was put in place.
  void Discard();

 private:
  std::string m_target;
  std::string m_temporary;  // empty when there is none to remove
};
