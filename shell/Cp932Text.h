// Case-insensitive comparison of code page 932 names. A byte-wise fold would
// turn the second byte of a two-byte character (0x40-0xFC, which includes
// 'a'-'z') into another character, so only single-byte letters are folded.
#pragma once

namespace vesk_cp932 {

inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

inline unsigned char FoldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// Upper-cases the single-byte letters of text in place.
inline void MakeUpper(char* text) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0; ++p) {
    if (IsLeadByte(*p)) {
      if (p[1] == 0) break;
      ++p;
      continue;
    }
    *p = FoldUpper(*p);
  }
}

// 1 when both texts are equal ignoring the case of single-byte letters.
inline int EqualNoCase(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  while (*p != 0 && *q != 0) {
    if (IsLeadByte(*p)) {
      if (*p != *q || p[1] != q[1]) return 0;
      if (p[1] == 0) return 1;
      p += 2;
      q += 2;
      continue;
    }
    if (FoldUpper(*p) != FoldUpper(*q)) return 0;
    ++p;
    ++q;
  }
  return *p == *q ? 1 : 0;
}

}  // namespace vesk_cp932
