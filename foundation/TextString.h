#pragma once

#include "ArrayBuffer.h"
#include "ObjectBase.h"
#include "wintypes.h"

// Byte storage of a string: grows in steps of 256 bytes and never shrinks, so
// the many short appends of dumps and path building rarely reallocate.
class CTextBuffer : public CArrayBuffer<BYTE> {
 public:
  static constexpr int kGrowStep = 256;

  CTextBuffer() {}
  ~CTextBuffer() override { ReleaseAll(); }

  // Makes room for n bytes: nothing when the capacity already suffices,
  // otherwise the smallest multiple of 256 that holds n, old bytes kept and
  // the rest zero.
  void SetSize(int n) override;
};

// Flags of FormatInt and FormatFloat.
enum {
  TSFMT_NOPAD = 1,      // no leading padding
  TSFMT_ZEROPAD = 4,    // pad with '0'; FormatFloat also fills trailing zeros
  TSFMT_SIGNBLANK = 8,  // a blank where a negative value has its '-'
};

// The system's NUL-terminated string of code page 932 bytes. The text ends at
// the first NUL of the storage; the length is always found by scanning. A
// string without storage is the empty text in every operation.
class CTextString : public CObjectBase {
 public:
  CTextString() {}
  CTextString(const char* psz);
  CTextString(const CTextString& other);
  CTextString(const char* p, int iLength);
  ~CTextString() override {}

  virtual BOOL operator==(const char* psz) const;
  virtual CTextString& operator=(const CTextString& other);
  virtual CTextString& operator=(const char* psz);
  virtual BOOL operator!=(const char* psz) const;

  // Copies exactly iLength bytes (or up to the NUL for -1) and a NUL; a null
  // pointer gives the empty text.
  void Assign(const char* p, int iLength = -1);
  void SetText(const char* p, int iLength = -1) { Assign(p, iLength); }
  void CopyFrom(const CTextString& other, int iLengthFlag = -1);
  void Reserve(int iSize) { m_Buffer.SetSize(iSize); }
  void Empty();

  int GetLength() const;
  int GetCapacity() const { return m_Buffer.m_iCount; }
  const char* GetPtr(int iOffset = 0) const;
  char* GetPtr(int iOffset = 0);
  operator const char*() const { return GetPtr(); }
  char GetAt(int index) const;
  void SetAt(int index, char c);
  void CopyTo(char* pBuffer, int iBufferSize) const;
  BOOL Compare(const CTextString& other) const;
  int ReverseFind(char c) const;
  int Find(const char* psz, int iStart = 0) const;
  BOOL IsNumber() const;
  int ToInt() const;
  float ToFloat() const;

  int Append(const char* psz);
  CTextString Concat(const char* psz) const;
  CTextString Left(int n) const;
  void GetLeft(CTextString& rOut, int n) const;
  void GetRight(CTextString& rOut, int n) const;
  char* MakeUpper();
  char* MakeLower();
  int FormatInt(int iValue, int iWidth, int iFlags);
  void FormatFloat(float fValue, int iWidth, int iDecimals, int iFlags);

  // Paths: '/' and '\' both separate (a '\' that is the second byte of a
  // double-byte character does not); the extension is what follows the last
  // '.' after the last separator.
  BOOL GetDirectory(CTextString& rOut) const;
  BOOL GetFileName(CTextString& rOut) const;
  BOOL GetFileTitle(CTextString& rOut) const;
  BOOL GetExtension(CTextString& rOut) const;

 private:
  void ScanPath(int& rLastSeparator, int& rExtensionDot) const;

  CTextBuffer m_Buffer;
};

CTextString operator+(const CTextString& left, const CTextString& right);
CTextString operator+(const CTextString& left, const char* right);

// A file or folder path held by another class; a string in every respect.
class CPathString : public CTextString {
 public:
  using CTextString::CTextString;
  CPathString() {}
  CPathString(const CPathString& other) : CTextString(other) {}
  CPathString& operator=(const CPathString& other) {
    CTextString::operator=(other);
    return *this;
  }
  using CTextString::operator=;
  CPathString& operator=(const char* psz) override {
    CTextString::operator=(psz);
    return *this;
  }
};
