#include "TextString.h"

#include <charconv>
#include <cstddef>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

const char kEmptyText[1] = {0};

// Smallest multiple of the growth step that holds n bytes, computed without
// overflowing for requests close to INT_MAX.
int RoundUpToStep(int n) {
  const long long llStep = CTextBuffer::kGrowStep;
  const long long llRounded = (static_cast<long long>(n) + llStep - 1) / llStep * llStep;
  return llRounded > INT_MAX ? -1 : static_cast<int>(llRounded);
}

// Lead bytes of a double-byte code page 932 character; the byte after one is
// its second byte, whatever its value (a 0x5C there is not a backslash).
bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// White space as the C locale's formatted scan skips it.
bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Passes over what a formatted scan passes over before the digits: white space
// and one optional sign.
const char* SkipScanPrefix(const char* p, bool& rNegative) {
  while (IsScanSpace(*p)) ++p;
  rNegative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  return p;
}

}  // namespace

void CTextBuffer::SetSize(int n) {
  if (n <= m_iCount) return;
  const int iCapacity = RoundUpToStep(n);
  if (iCapacity < 0) return;
  CArrayBuffer<BYTE>::SetSize(iCapacity);
}

CTextString::CTextString(const char* psz) {
  Assign(psz, -1);
}

CTextString::CTextString(const CTextString& other) : CObjectBase() {
  Assign(other.GetPtr(), other.GetLength());
}

CTextString::CTextString(const char* p, int iLength) {
  Assign(p, iLength);
}

// A null pointer compares as the empty text. Compared in place: name lookups
// compare in loops, and a temporary string would allocate its storage each time.
BOOL CTextString::operator==(const char* psz) const {
  return std::strcmp(GetPtr(), psz != nullptr ? psz : kEmptyText) == 0 ? 1 : 0;
}

BOOL CTextString::operator!=(const char* psz) const {
  return operator==(psz) ? 0 : 1;
}

CTextString& CTextString::operator=(const CTextString& other) {
  if (this != &other) Assign(other.GetPtr(), other.GetLength());
  return *this;
}

CTextString& CTextString::operator=(const char* psz) {
  Assign(psz, -1);
  return *this;
}

void CTextString::Assign(const char* p, int iLength) {
  if (p == nullptr || iLength < -1) {
    m_Buffer.SetSize(1);
    m_Buffer.m_pData[0] = 0;
    return;
  }
  const size_t uLength = iLength == -1 ? std::strlen(p) : static_cast<size_t>(iLength);
  if (uLength >= static_cast<size_t>(INT_MAX)) return;
  const int iNeeded = static_cast<int>(uLength) + 1;
  // The source may lie inside this string's own storage, which a resize frees.
  if (p >= GetPtr() && p < GetPtr() + GetCapacity() && iNeeded > GetCapacity()) {
    const std::string copy(p, uLength);
    Assign(copy.c_str(), static_cast<int>(uLength));
    return;
  }
  m_Buffer.SetSize(iNeeded);
  // Storage is whole 256-byte steps; near INT_MAX no step fits and it stays short.
  if (m_Buffer.m_iCount < iNeeded) return;
  std::memmove(m_Buffer.m_pData, p, uLength);
  m_Buffer.m_pData[uLength] = 0;
}

void CTextString::CopyFrom(const CTextString& other, int /*iLengthFlag*/) {
  if (this != &other) Assign(other.GetPtr(), other.GetLength());
}

void CTextString::Empty() {
  if (m_Buffer.m_iCount > 0) m_Buffer.m_pData[0] = 0;
}

int CTextString::GetLength() const {
  if (m_Buffer.m_iCount == 0) return 0;
  const void* pNul = std::memchr(m_Buffer.m_pData, 0, static_cast<size_t>(m_Buffer.m_iCount));
  if (pNul == nullptr) return m_Buffer.m_iCount;
  return static_cast<int>(static_cast<const BYTE*>(pNul) - m_Buffer.m_pData);
}

const char* CTextString::GetPtr(int iOffset) const {
  if (m_Buffer.m_iCount == 0) return kEmptyText;
  return reinterpret_cast<const char*>(m_Buffer.m_pData) + iOffset;
}

char* CTextString::GetPtr(int iOffset) {
  if (m_Buffer.m_iCount == 0) return const_cast<char*>(kEmptyText);
  return reinterpret_cast<char*>(m_Buffer.m_pData) + iOffset;
}

char CTextString::GetAt(int index) const {
  if (index < 0 || index >= m_Buffer.m_iCount) return 0;
  return static_cast<char>(m_Buffer.m_pData[index]);
}

// A byte written into the last storage byte would take the place of the only
// NUL that can end the text; the storage grows first so one always follows.
void CTextString::SetAt(int index, char c) {
  if (index < 0) return;
  if (c != 0 && index >= m_Buffer.m_iCount - 1) {
    if (index == INT_MAX) return;
    m_Buffer.SetSize(index + 2);
  }
  if (index >= m_Buffer.m_iCount) return;
  m_Buffer.m_pData[index] = static_cast<BYTE>(c);
}

void CTextString::CopyTo(char* pBuffer, int iBufferSize) const {
  if (pBuffer == nullptr || iBufferSize == 0 || iBufferSize < -1) return;
  int iCopy = GetLength();
  if (iBufferSize != -1 && iCopy > iBufferSize - 1) iCopy = iBufferSize - 1;
  std::memcpy(pBuffer, GetPtr(), static_cast<size_t>(iCopy));
  pBuffer[iCopy] = 0;
}

BOOL CTextString::Compare(const CTextString& other) const {
  const int iLength = GetLength();
  if (iLength != other.GetLength()) return 1;
  return std::memcmp(GetPtr(), other.GetPtr(), static_cast<size_t>(iLength)) == 0 ? 0 : 1;
}

int CTextString::ReverseFind(char c) const {
  const char* pText = GetPtr();
  for (int i = GetLength() - 1; i >= 0; --i) {
    if (pText[i] == c) return i;
  }
  return -1;
}

// The offset is counted from iStart, not from the beginning of the text.
int CTextString::Find(const char* psz, int iStart) const {
  if (psz == nullptr || iStart < 0 || iStart >= GetLength()) return -1;
  const char* pFrom = GetPtr(iStart);
  const char* pHit = std::strstr(pFrom, psz);
  return pHit == nullptr ? -1 : static_cast<int>(pHit - pFrom);
}

BOOL CTextString::IsNumber() const {
  const int iLength = GetLength();
  if (iLength == 0) return 0;
  const char* pText = GetPtr();
  enum { NONE, BLANK, MINUS, POINT, DIGIT } ePrev = NONE;
  int iMinus = -1;
  int iPoint = -1;
  int iFirstDigit = -1;
  for (int i = 0; i < iLength; ++i) {
    const char c = pText[i];
    if (c == ' ') {
      ePrev = BLANK;
    } else if (c == '-') {
      if (iMinus >= 0) return 0;
      iMinus = i;
      ePrev = MINUS;
    } else if (c == '.') {
      if (ePrev != DIGIT || iPoint >= 0) return 0;
      iPoint = i;
      ePrev = POINT;
    } else if (c >= '0' && c <= '9') {
      if (iFirstDigit < 0) {
        iFirstDigit = i;
      } else if (ePrev == BLANK) {
        return 0;
      }
      ePrev = DIGIT;
    } else {
      return 0;
    }
  }
  if (iMinus >= 0 && ((iFirstDigit >= 0 && iFirstDigit < iMinus) || (iPoint >= 0 && iPoint < iMinus))) {
    return 0;
  }
  return 1;
}

// Reads like a "%d" scan (leading white space, optional sign, digits) without
// depending on the C locale; values beyond 32 bits saturate.
int CTextString::ToInt() const {
  bool bNegative = false;
  const char* p = SkipScanPrefix(GetPtr(), bNegative);
  long long llValue = 0;
  bool bAny = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    bAny = true;
    if (llValue <= static_cast<long long>(INT_MAX) + 1) llValue = llValue * 10 + (*p - '0');
  }
  if (!bAny) return 0;
  if (bNegative) llValue = -llValue;
  if (llValue > INT_MAX) return INT_MAX;
  if (llValue < INT_MIN) return INT_MIN;
  return static_cast<int>(llValue);
}

// Reads like a "%f" scan (leading white space, sign, digits, point, exponent,
// inf and nan) with '.' as the decimal point whatever the C locale says.
float CTextString::ToFloat() const {
  bool bNegative = false;
  const char* p = SkipScanPrefix(GetPtr(), bNegative);
  if (*p == '+' || *p == '-') return 0.0f;
  const char* pEnd = p + std::strlen(p);
  float fValue = 0.0f;
  const std::from_chars_result result = std::from_chars(p, pEnd, fValue, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a float: overflow to infinity, underflow
    // toward zero, as the C library's conversion does.
    double dValue = 0.0;
    std::from_chars(p, pEnd, dValue, std::chars_format::general);
    if (std::fabs(dValue) > 3.4028234663852886e38) {
      fValue = HUGE_VALF;
    } else {
      fValue = static_cast<float>(dValue);
    }
  } else if (result.ec != std::errc()) {
    return 0.0f;
  }
  return bNegative ? -fValue : fValue;
}

int CTextString::Append(const char* psz) {
  if (psz == nullptr) return -1;
  const int iLength = GetLength();
  const size_t uAdd = std::strlen(psz);
  if (uAdd >= static_cast<size_t>(INT_MAX - iLength)) return GetLength();
  // Appended in place: dumps and path building append in loops. psz may point
  // into this string's own storage, which growing moves but keeps byte for
  // byte, so such a source is found again by its offset.
  const BYTE* pOld = m_Buffer.m_pData;
  const bool bOwn = pOld != nullptr && reinterpret_cast<const BYTE*>(psz) >= pOld &&
                    reinterpret_cast<const BYTE*>(psz) < pOld + m_Buffer.m_iCount;
  const ptrdiff_t iOffset = bOwn ? reinterpret_cast<const BYTE*>(psz) - pOld : 0;
  m_Buffer.SetSize(iLength + static_cast<int>(uAdd) + 1);
  if (m_Buffer.m_iCount < iLength + static_cast<int>(uAdd) + 1) return iLength;
  const BYTE* pSource = bOwn ? m_Buffer.m_pData + iOffset : reinterpret_cast<const BYTE*>(psz);
  std::memmove(m_Buffer.m_pData + iLength, pSource, uAdd);
  m_Buffer.m_pData[iLength + static_cast<int>(uAdd)] = 0;
  return iLength + static_cast<int>(uAdd);
}

CTextString CTextString::Concat(const char* psz) const {
  CTextString result(*this);
  result.Append(psz);
  return result;
}

CTextString operator+(const CTextString& left, const CTextString& right) {
  return left.Concat(right.GetPtr());
}

CTextString operator+(const CTextString& left, const char* right) {
  return left.Concat(right);
}

CTextString CTextString::Left(int n) const {
  CTextString result;
  GetLeft(result, n);
  return result;
}

void CTextString::GetLeft(CTextString& rOut, int n) const {
  const int iLength = GetLength();
  if (n < 0) n = 0;
  if (n > iLength) n = iLength;
  rOut.Assign(GetPtr(), n);
}

void CTextString::GetRight(CTextString& rOut, int n) const {
  const int iLength = GetLength();
  if (n < 0) n = 0;
  if (n > iLength) n = iLength;
  rOut.Assign(GetPtr(iLength - n), n);
}

char* CTextString::MakeUpper() {
  char* pText = GetPtr();
  for (char* p = pText; *p != 0; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  return pText;
}

char* CTextString::MakeLower() {
  char* pText = GetPtr();
  for (char* p = pText; *p != 0; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
  return pText;
}

// The sign comes before the padding and is not counted in the width. Zero is
// written as the digit 0 in every form. The width is capped at 254, the most
// the formatter ever offered, so no width can make it allocate without bound.
// Widths and decimal counts beyond this make no sensible field; holding them
// keeps the padding arithmetic and the text's size bounded.
static constexpr int kMaxWidth = 254;

int CTextString::FormatInt(int iValue, int iWidth, int iFlags) {
  if (iWidth > kMaxWidth) iWidth = kMaxWidth;
  char digits[16];
  const unsigned int uMagnitude = iValue < 0 ? 0u - static_cast<unsigned int>(iValue) : static_cast<unsigned int>(iValue);
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), uMagnitude);
  const int iDigits = static_cast<int>(result.ptr - digits);

  char out[1 + kMaxWidth + sizeof(digits) + 1];
  int iOut = 0;
  if (iValue < 0) {
    out[iOut++] = '-';
  } else if (iFlags & TSFMT_SIGNBLANK) {
    out[iOut++] = ' ';
  }
  if (!(iFlags & TSFMT_NOPAD)) {
    const char cPad = (iFlags & TSFMT_ZEROPAD) ? '0' : ' ';
    for (int i = iDigits; i < iWidth; ++i) out[iOut++] = cPad;
  }
  std::memcpy(out + iOut, digits, static_cast<size_t>(iDigits));
  iOut += iDigits;
  Assign(out, iOut);
  return iOut;
}

namespace {

// |value| rounded to iDecimals places, half away from zero on the exact binary
// value, as its digits without leading zeros (empty when it rounds to zero);
// rDecimalPoint receives the count of integer digits (zero or negative below
// one, as the C runtime's fcvt reports it).
std::string RoundedDigits(double dMagnitude, int iDecimals, int& rDecimalPoint) {
  // A float widened to double has at most 149 fraction digits, so this
  // expansion is exact and the rounding below sees the true value.
  static constexpr int kExactDecimals = 150;
  char buffer[64 + kExactDecimals];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof(buffer), dMagnitude, std::chars_format::fixed, kExactDecimals);
  const char* pPoint = static_cast<const char*>(std::memchr(buffer, '.', static_cast<size_t>(result.ptr - buffer)));
  std::string digits(static_cast<const char*>(buffer), pPoint);
  const char* pFraction = pPoint + 1;
  for (int i = 0; i < iDecimals; ++i) digits += i < kExactDecimals ? pFraction[i] : '0';
  if (iDecimals < kExactDecimals && pFraction[iDecimals] >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
    }
  }
  const int iTotal = static_cast<int>(digits.size());
  size_t uFirst = digits.find_first_not_of('0');
  if (uFirst == std::string::npos) {
    rDecimalPoint = 0;
    return std::string();
  }
  rDecimalPoint = iTotal - iDecimals - static_cast<int>(uFirst);
  return digits.substr(uFirst);
}

}  // namespace

// Width counts digits only (neither the point nor the sign). Exactly zero and
// NaN show as 0 with W-1 fraction zeros; infinity shows as inf.
void CTextString::FormatFloat(float fValue, int iWidth, int iDecimals, int iFlags) {
  if (iWidth > kMaxWidth) iWidth = kMaxWidth;
  if (iDecimals < 0) iDecimals = 0;
  if (iDecimals > kMaxWidth) iDecimals = kMaxWidth;
  const char cPad = (iFlags & TSFMT_ZEROPAD) ? '0' : ' ';
  std::string out;
  const bool bNegative = fValue < 0.0f;
  if (bNegative) {
    out += '-';
  } else if (iFlags & TSFMT_SIGNBLANK) {
    out += ' ';
  }
  if (std::isinf(fValue)) {
    out += "inf";
    Assign(out.c_str(), static_cast<int>(out.size()));
    return;
  }

  std::string digits;
  int k = 1;
  int n = 0;
  if (fValue == 0.0f || std::isnan(fValue)) {
    n = iWidth > 0 ? iWidth : 0;
    digits.assign(static_cast<size_t>(n), '0');
  } else {
    digits = RoundedDigits(std::fabs(static_cast<double>(fValue)), iDecimals, k);
    n = static_cast<int>(digits.size());
    if (k < 0) {
      digits.insert(0, static_cast<size_t>(-k), '0');
      k = 0;
    }
  }

  if (!(iFlags & TSFMT_NOPAD)) {
    const int iPad = iWidth - iDecimals - (k > 1 ? k : 1);
    if (iPad > 0) out.append(static_cast<size_t>(iPad), cPad);
  }
  if (k == 0 || n == 0) {
    out += '0';
  } else {
    out.append(digits, 0, static_cast<size_t>(k));
  }
  if (n - k > 0) {
    out += '.';
    out.append(digits, static_cast<size_t>(k), std::string::npos);
  }
  if ((iFlags & TSFMT_ZEROPAD) && static_cast<long long>(out.size()) < static_cast<long long>(iWidth) + 1) {
    out.append(static_cast<size_t>(iWidth + 1) - out.size(), cPad);
  }
  Assign(out.c_str(), static_cast<int>(out.size()));
}

// Scans forward so that the second byte of a double-byte character is never
// taken for a separator or a dot; a dot counts only after the last separator.
void CTextString::ScanPath(int& rLastSeparator, int& rExtensionDot) const {
  const char* pText = GetPtr();
  const int iLength = GetLength();
  rLastSeparator = -1;
  rExtensionDot = -1;
  for (int i = 0; i < iLength; ++i) {
    if (IsLeadByte(static_cast<unsigned char>(pText[i]))) {
      ++i;
    } else if (IsSeparator(pText[i])) {
      rLastSeparator = i;
      rExtensionDot = -1;
    } else if (pText[i] == '.') {
      rExtensionDot = i;
    }
  }
}

BOOL CTextString::GetDirectory(CTextString& rOut) const {
  int iSeparator, iDot;
  ScanPath(iSeparator, iDot);
  if (iSeparator < 0) return 0;
  GetLeft(rOut, iSeparator);
  return 1;
}

BOOL CTextString::GetFileName(CTextString& rOut) const {
  int iSeparator, iDot;
  ScanPath(iSeparator, iDot);
  GetRight(rOut, GetLength() - iSeparator - 1);
  return 1;
}

BOOL CTextString::GetFileTitle(CTextString& rOut) const {
  int iSeparator, iDot;
  ScanPath(iSeparator, iDot);
  const int iEnd = iDot >= 0 ? iDot : GetLength();
  rOut.Assign(GetPtr(iSeparator + 1), iEnd - iSeparator - 1);
  return 1;
}

BOOL CTextString::GetExtension(CTextString& rOut) const {
  int iSeparator, iDot;
  ScanPath(iSeparator, iDot);
  if (iDot < 0) return 0;
  GetRight(rOut, GetLength() - iDot - 1);
  return 1;
}
