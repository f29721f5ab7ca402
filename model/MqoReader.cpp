#include "MqoReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>


namespace {

// The least number of bytes that one entry of a chunk takes in a file; a count
// that the rest of the file could not hold is damage, never an allocation.
constexpr long long kMinMaterialLineBytes = 3;  // "" and a line end
constexpr long long kMinVertexLineBytes = 6;    // 0 0 0 and a line end
constexpr long long kMinFaceLineBytes = 5;      // 0 V()
constexpr long long kBinaryVectorBytes = 12;

// Line feed skipped or not, space, carriage return and tab always skipped.
constexpr int kMaskLineFeedToken = METOKEN_SKIP_SPACE | METOKEN_SKIP_CR | METOKEN_SKIP_TAB;

// A colour component: times 255 in single precision, truncated toward zero,
// cut to its low 8 bits.
DWORD ColorByte(float f) {
  const float fScaled = f * 255.0f;
  if (!(std::fabs(fScaled) < 2147483648.0f)) return 0;
  return static_cast<DWORD>(static_cast<int>(fScaled)) & 0xFFu;
}

float LittleEndianFloat(const BYTE* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  float f;
  std::memcpy(&f, &u, sizeof(f));
  return f;
}

int ClampCount(int iCount, long long llBytesLeft, long long llMinBytes) {
  if (iCount < 0) return 0;
  const long long llMost = llBytesLeft / llMinBytes;
  return iCount > llMost ? static_cast<int>(llMost) : iCount;
}

}  // namespace

CMQOFile::CMQOFile() : m_bUtf8(0), m_bIndexed(0), m_bMaterial(0), m_markMaterial{} {}

int CMQOFile::OpenRead(const char* pszPath) {
  m_bIndexed = 0;
  m_aObjects.clear();
  return CMETokenFile::OpenRead(pszPath);
}

int CMQOFile::ReadToken(CArrayBuffer<BYTE>& rBuffer, BOOL bExact) {
  const int iResult = NextMqo();
  DeliverToken(rBuffer, bExact);
  return iResult;
}

int CMQOFile::ReadTokenEx(CArrayBuffer<BYTE>& rBuffer, BOOL bExact, int iMask) {
  const int iResult = NextEx(iMask);
  DeliverToken(rBuffer, bExact);
  return iResult;
}

void CMQOFile::SkipToRunStart() {
  const int iEnd = LastTerminator();
  if (iEnd == '\n') return;
  if (iEnd == '\r') {
    if (GetByte() != '\n') UngetByte();
    return;
  }
  if (iEnd != ' ' && iEnd != '\t') return;
  // Blanks may stand between the size token and the line end.
  for (;;) {
    const int c = GetByte();
    if (c < 0 || c == '\n') return;
    if (c != ' ' && c != '\t' && c != '\r') {
      UngetByte();
      return;
    }
  }
}

int CMQOFile::PassBinaryRun() {
  if (TokFirst() != '[') return 0;
  const int iSize = MEAtoI(Tok() + 1);
  SkipToRunStart();
  SkipRaw(iSize);
  return 1;
}

int CMQOFile::ScanKeyword(int n, const char* pszKeyword) {
  RestartRead();
  int k = 0;
  while (NextMqo()) {
    if (PassBinaryRun() || !MEIsKeyword(Tok(), pszKeyword)) continue;
    if (k == n) return 1;
    ++k;
  }
  return n < 0 ? k : 0;
}

int CMQOFile::SeekKeyword(int n, const char* pszKeyword) {
  if (n < 0) return 0;
  return ScanKeyword(n, pszKeyword);
}

int CMQOFile::CountKeyword(const char* pszKeyword) { return ScanKeyword(-1, pszKeyword); }

void CMQOFile::BuildIndex() {
  m_bMaterial = 0;
  m_aObjects.clear();
  RestartRead();
  while (NextMqo()) {
    if (PassBinaryRun()) continue;
    if (MEIsKeyword(Tok(), "Object")) {
      m_aObjects.push_back(MarkRead());
    } else if (!m_bMaterial && MEIsKeyword(Tok(), "Material")) {
      m_bMaterial = 1;
      m_markMaterial = MarkRead();
    }
  }
  m_bIndexed = 1;
}

int CMQOFile::SeekObject(int n) {
  if (!m_bIndexed) BuildIndex();
  if (n < 0 || n >= static_cast<int>(m_aObjects.size())) return 0;
  ReturnTo(m_aObjects[static_cast<size_t>(n)]);
  return 1;
}

int CMQOFile::SeekMaterial() {
  if (!m_bIndexed) BuildIndex();
  if (!m_bMaterial) return 0;
  ReturnTo(m_markMaterial);
  return 1;
}

int CMQOFile::GetObjectCount() {
  if (!m_bIndexed) BuildIndex();
  return static_cast<int>(m_aObjects.size());
}

int CMQOFile::GetMaterialCount() {
  if (!SeekMaterial()) return -1;
  NextMqo();
  const int iCount = MEAtoI(Tok());
  if (iCount > RemainingBytes() / kMinMaterialLineBytes) return -1;
  return iCount;
}

void CMQOFile::DetectCodePage() {
  m_bUtf8 = 0;
  RestartRead();
  // The declaration stands in the header, before the first chunk opens.
  for (int i = 0; i < 64 && NextMqo(); ++i) {
    if (TokFirst() == '{') break;
    if (!MEIsKeyword(Tok(), "CodePage")) continue;
    if (NextMqo() && MEIsKeyword(Tok(), "utf8")) m_bUtf8 = 1;
    break;
  }
}

void CMQOFile::StoreName(char* pszField, int iFieldSize, const char* pText, int iLength) {
  if (m_bUtf8) {
    const std::string strCp932 = MEUtf8ToCp932(pText, iLength);
    MECopyName(pszField, iFieldSize, strCp932.data(), static_cast<int>(strCp932.size()));
    return;
  }
  MECopyName(pszField, iFieldSize, pText, iLength);
}

void CMQOFile::StoreQuoted(char* pszField, int iFieldSize) {
  const char* pText;
  int iLength;
  MEUnquote(pText, iLength, Tok(), TokLength());
  StoreName(pszField, iFieldSize, pText, iLength);
}

int CMQOFile::ReadMqoFloats(float* pfOut, int n) {
  if (!NextMqo()) return 0;  // "("
  for (int i = 0; i < n; ++i) {
    if (!NextMqo()) return 0;
    pfOut[i] = MEAtoF(Tok());
  }
  return NextMqo();  // ")"
}

int CMQOFile::ReadMaterial(CArrayBuffer<MQO_MATERIAL>& rMaterials) {
  const int iCount = GetMaterialCount();
  if (iCount <= 0) {
    rMaterials.SetSize(0);
    return 0;
  }
  DetectCodePage();
  rMaterials.SetSize(iCount);
  if (rMaterials.GetSize() != iCount) return 0;
  SeekMaterial();
  if (!NextMqo() || !NextMqo()) return 1;  // the count and the chunk's "{"
  if (!NextMqo()) return 1;                // first token of the first line
  for (int i = 0; i < iCount; ++i) {
    MQO_MATERIAL& rMaterial = rMaterials[i];
    rMaterial.m_iIndex = i;
    if (!ReadMaterialLine(rMaterial)) break;
  }
  return 1;
}

// Reads the attributes of one line, the current token being its first. 1 when
// another line follows (its first token current), 0 when the chunk or the
// file has ended.
int CMQOFile::ReadMaterialLine(MQO_MATERIAL& rMaterial) {
  for (;;) {
    if (TokFirst() == '"') {
      StoreQuoted(rMaterial.m_szName, sizeof(rMaterial.m_szName));
    } else if (MEIsKeyword(Tok(), "col")) {
      float f[4] = {0, 0, 0, 0};
      if (!ReadMqoFloats(f, 4)) return 0;
      rMaterial.m_dwColor = ColorByte(f[3]) << 24 | ColorByte(f[0]) << 16 | ColorByte(f[1]) << 8 | ColorByte(f[2]);
    } else if (MEIsKeyword(Tok(), "dif")) {
      if (!ReadMqoFloats(&rMaterial.m_fDif, 1)) return 0;
    } else if (MEIsKeyword(Tok(), "amb")) {
      if (!ReadMqoFloats(&rMaterial.m_fAmb, 1)) return 0;
    } else if (MEIsKeyword(Tok(), "emi")) {
      if (!ReadMqoFloats(&rMaterial.m_fEmi, 1)) return 0;
    } else if (MEIsKeyword(Tok(), "spc")) {
      if (!ReadMqoFloats(&rMaterial.m_fSpc, 1)) return 0;
    } else if (MEIsKeyword(Tok(), "power")) {
      if (!ReadMqoFloats(&rMaterial.m_fPower, 1)) return 0;
    } else if (MEIsKeyword(Tok(), "tex")) {
      if (!NextMqo() || !NextMqo()) return 0;
      StoreQuoted(rMaterial.m_szTexture, sizeof(rMaterial.m_szTexture));
      rMaterial.m_iTexture = 1;
      if (!NextMqo()) return 0;
    } else if (MEIsKeyword(Tok(), "aplane")) {
      if (!NextMqo() || !NextMqo()) return 0;
      StoreQuoted(rMaterial.m_szAPlane, sizeof(rMaterial.m_szAPlane));
      if (!NextMqo()) return 0;
    } else if (MEIsKeyword(Tok(), "bump")) {
      if (!NextMqo() || !NextMqo() || !NextMqo()) return 0;
    }
    if (TokFirst() == '\n') {
      if (!NextMqo()) return 0;
      return TokFirst() == '}' ? 0 : 1;
    }
    // A line that runs into the chunk's closing brace closes the chunk.
    if (TokFirst() == '}') return 0;
    if (!NextEx(kMaskLineFeedToken)) return 0;
  }
}

int CMQOFile::ReadObject(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions, CArrayBuffer<MQO_FACE>* pFaces,
                         int n) {
  std::memset(&rObject, 0, sizeof(rObject));
  DetectCodePage();
  if (!SeekObject(n)) return 0;
  if (!NextMqo()) return 1;
  StoreQuoted(rObject.m_szName, sizeof(rObject.m_szName));
  int iDepth = 0;
  while (NextInBlock(iDepth, 0)) {
    // Chunks nested in the object (vertexattr and the like) are passed over
    // by their braces; only the object's own keywords count.
    if (iDepth != 1) continue;
    int iGoOn = 1;
    if (MEIsKeyword(Tok(), "visible")) {
      iGoOn = NextMqo();
      rObject.m_iVisible = MEAtoI(Tok());
    } else if (MEIsKeyword(Tok(), "BVertex")) {
      iGoOn = ReadBinaryVertices(rObject, pPositions);
      ++iDepth;  // the chunk's "{" was passed over; its "}" will be counted
    } else if (MEIsKeyword(Tok(), "vertex")) {
      iGoOn = ReadTextVertices(rObject, pPositions);
    } else if (MEIsKeyword(Tok(), "face")) {
      iGoOn = ReadFaces(rObject, pFaces);
    }
    if (!iGoOn) break;
  }
  return 1;
}

int CMQOFile::ReadTextVertices(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions) {
  if (!NextMqo()) return 0;
  const int iCount = ClampCount(MEAtoI(Tok()), RemainingBytes(), kMinVertexLineBytes);
  rObject.m_iVertexNum = iCount;
  if (pPositions != nullptr) pPositions->SetSize(iCount);
  if (!NextMqo()) return 0;  // "{"
  for (int i = 0; i < iCount; ++i) {
    float f[3];
    for (int k = 0; k < 3; ++k) {
      if (!NextMqo()) return 0;
      f[k] = MEAtoF(Tok());
    }
    if (pPositions != nullptr) CVector3::Set((*pPositions)[i], f[0], f[1], f[2]);
  }
  return NextMqo();  // "}"
}

int CMQOFile::ReadBinaryVertices(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions) {
  if (!NextMqo()) return 0;  // the chunk's count
  do {
    if (!NextMqo()) return 0;
  } while (!MEIsKeyword(Tok(), "Vector"));
  if (!NextMqo()) return 0;
  const int iWritten = MEAtoI(Tok());
  if (!NextMqo()) return 0;  // the size token, [bytes]
  SkipToRunStart();
  const int iCount = ClampCount(iWritten, RemainingBytes(), kBinaryVectorBytes);
  rObject.m_iVertexNum = iCount;
  if (pPositions == nullptr) {
    SkipRaw(static_cast<long long>(iCount) * kBinaryVectorBytes);
    return 1;
  }
  pPositions->SetSize(iCount);
  BYTE aVector[kBinaryVectorBytes];
  for (int i = 0; i < iCount; ++i) {
    if (ReadRaw(aVector, kBinaryVectorBytes) != kBinaryVectorBytes) return 0;
    CVector3::Set((*pPositions)[i], LittleEndianFloat(aVector), LittleEndianFloat(aVector + 4),
                  LittleEndianFloat(aVector + 8));
  }
  return 1;
}

int CMQOFile::ReadFaces(MQO_OBJECT& rObject, CArrayBuffer<MQO_FACE>* pFaces) {
  if (!NextMqo()) return 0;
  const int iCount = ClampCount(MEAtoI(Tok()), RemainingBytes(), kMinFaceLineBytes);
  rObject.m_iFaceNum = iCount;
  if (pFaces != nullptr) pFaces->SetSize(iCount);
  if (!NextMqo()) return 0;  // "{"
  if (!NextMqo()) return 0;  // the first face's corner count
  for (int i = 0; i < iCount; ++i) {
    MQO_FACE* pFace = pFaces != nullptr ? &(*pFaces)[i] : nullptr;
    if (!ReadFace(rObject, pFace)) return 0;
  }
  return 1;  // the current token, the chunk's "}", is dropped
}

// One face line by position: corner count, V(...), optionally M(...) and
// UV(...); further attributes are passed over by their parentheses. The
// corner count is current on entry; the token after the line is current on
// return.
int CMQOFile::ReadFace(MQO_OBJECT& rObject, MQO_FACE* pFace) {
  MQO_FACE work;
  std::memset(&work, 0, sizeof(work));
  MQO_FACE& rFace = pFace != nullptr ? *pFace : work;
  rFace.m_iMaterial = -1;
  const int iCorners = MEAtoI(Tok());
  rObject.m_iCornerNum = static_cast<int>(static_cast<uint32_t>(rObject.m_iCornerNum) + static_cast<uint32_t>(iCorners));
  rFace.m_dwVertexNum = static_cast<DWORD>(iCorners);
  if (!NextMqo() || !NextMqo()) return 0;  // V and "("
  for (int k = 0; k < iCorners; ++k) {
    if (!NextMqo()) return 0;
    if (k < 4) rFace.V[k] = MEAtoI(Tok());
  }
  if (!NextMqo() || !NextMqo()) return 0;  // ")", then the next attribute
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(TokFirst());
    const BOOL bWord = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!bWord) return 1;  // the next face's corner count, or the chunk's "}"
    if (MEIsKeyword(Tok(), "M")) {
      if (!NextMqo() || !NextMqo()) return 0;
      rFace.m_iMaterial = MEAtoI(Tok());
      if (!NextMqo() || !NextMqo()) return 0;  // ")", then the next attribute
    } else if (MEIsKeyword(Tok(), "UV")) {
      if (!NextMqo()) return 0;
      for (int k = 0; k < iCorners; ++k) {
        float f[2];
        for (int j = 0; j < 2; ++j) {
          if (!NextMqo()) return 0;
          f[j] = MEAtoF(Tok());
        }
        if (k < 4) {
          rFace.UV[k][0] = f[0];
          rFace.UV[k][1] = f[1];
        }
      }
      if (!NextMqo() || !NextMqo()) return 0;
    } else {
      if (!NextMqo()) return 0;
      if (TokFirst() != '(') continue;
      do {
        if (!NextMqo()) return 0;
      } while (TokFirst() != ')');
      if (!NextMqo()) return 0;
    }
  }
}
