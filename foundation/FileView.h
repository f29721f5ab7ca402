// A read-only view of a whole file in memory: the file's pages are read where
// they lie, with no copy into a buffer of the reader's. Only a regular file of
// at least one byte is viewed; anything else (a pipe, an empty file, a file
// the system will not map) is read through the stream instead, and the
// caller tells the two apart by Map's result alone.
//
// A file cut short while it is viewed (another program truncating it) would
// make the view's pages past the new end fault when touched. The view's pages
// from the faulting one on are then replaced by pages of zero bytes, so the
// reader sees blanks up to the length it was given, and the view records
// that it was cut: a reader asks WasCut once it is done and refuses what it
// read from a file that changed under it.
#pragma once

#include <cstdio>

#include "winbase.h"

class CFileView {
 public:
  CFileView() {}
  ~CFileView() { Unmap(); }
  CFileView(const CFileView&) = delete;
  CFileView& operator=(const CFileView&) = delete;

  // Views the whole file open in the stream; 0 when it is no regular file,
  // is empty, or cannot be mapped (the stream is as it was either way).
  int Map(FILE* pStream);
  void Unmap();

  bool IsMapped() const { return m_pData != nullptr; }
  const BYTE* GetData() const { return m_pData; }
  long long GetSize() const { return m_llSize; }
  // Whether pages of the view had to be replaced since it was mapped (and
  // until the next Map): the file shrank while it was read.
  bool WasCut() const;

 private:
  const BYTE* m_pData = nullptr;
  long long m_llSize = 0;
  long long m_llMapped = 0;  // the size rounded up to whole pages
  int m_iSlot = -1;          // the view's place in the fault handler's table
  bool m_bCut = false;
};
