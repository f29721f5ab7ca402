#include "MqoReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <type_traits>

#include "vesk_text.h"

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

// Words of the format that this reader passes over with their values: files
// hold them, so they are no sign of damage. Any other word inside a chunk
// the reader knows is noted.
bool IsOneOf(const char* p, const char* pEnd, const std::string_view* pWords, size_t iWords) {
  const size_t n = static_cast<size_t>(pEnd - p);
  for (size_t k = 0; k < iWords; ++k) {
    const std::string_view word = pWords[k];
    if (word.size() != n) continue;
    size_t i = 0;
    while (i < n && (p[i] | 0x20) == (word[i] | 0x20)) ++i;
    if (i == n) return true;
  }
  return false;
}

bool IsOneOf(const char* p, const char* pEnd, std::initializer_list<std::string_view> words) {
  return IsOneOf(p, pEnd, words.begin(), words.size());
}

template <size_t N>
bool IsOneOf(const char* p, const char* pEnd, const std::string_view (&words)[N]) {
  return IsOneOf(p, pEnd, words, N);
}

bool IsKnownMaterialWord(const char* pszToken) {
  return IsOneOf(pszToken, pszToken + std::strlen(pszToken),
                 {"shader", "vcol", "dbls", "col", "dif", "amb", "emi", "spc", "power", "reflect", "refract", "tex",
                  "aplane", "bump", "proj_type", "proj_pos", "proj_scale", "proj_angle", "uid", "amb_col",
                  "emi_col", "spc_col"});
}

constexpr std::string_view kObjectWords[] = {
    "uid",    "depth",       "folding",    "scale",       "rotation",      "translation", "patch",      "patchtri",
    "patchsmoothtri", "patchmeshinterp", "patchuvinterp", "segment", "visible", "locking", "shading", "facet",
    "normal_weight", "color", "color_type", "mirror", "mirror_axis", "mirror_dis", "lathe", "lathe_axis",
    "lathe_seg", "vertex", "BVertex", "vertexattr", "face", "edge"};

bool IsKnownObjectWord(const char* pszToken) { return IsOneOf(pszToken, pszToken + std::strlen(pszToken), kObjectWords); }

// The token from p to pEnd is the keyword (ASCII letters without case).
bool WordIs(const char* p, const char* pEnd, std::string_view keyword) {
  if (static_cast<size_t>(pEnd - p) != keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if ((p[i] | 0x20) != (keyword[i] | 0x20)) return false;
  }
  return true;
}

bool IsTopLevelWord(const char* pszToken) {
  return IsOneOf(pszToken, pszToken + std::strlen(pszToken),
                 {"Object", "Eof", "Material", "Scene", "BackImage", "IncludeXml", "Blob", "Thumbnail", "TrialNoise",
                  "MaterialEx2"});
}

bool IsKnownFaceWord(const char* p, const char* pEnd) { return IsOneOf(p, pEnd, {"V", "M", "UV", "COL", "CRS", "UID", "N"}); }

// The visible value Metasequoia writes for a shown object.
constexpr int kMqoVisible = 15;

float LittleEndianFloat(const BYTE* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  float f;
  std::memcpy(&f, &u, sizeof(f));
  return f;
}

}  // namespace

CMQOFile::CMQOFile()
    : m_bUtf8(0), m_bIndexed(0), m_bMaterial(0), m_markMaterial{}, m_llCachedBytes(0), m_iFaceToFind(-1), m_llFaceFound(-1) {}

int CMQOFile::OpenRead(const char* pszPath) {
  m_bIndexed = 0;
  m_aObjects.clear();
  m_cache.clear();
  m_toldUnkept.clear();
  m_llCachedBytes = 0;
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
  m_bUtf8 = 0;
  m_aObjects.clear();
  m_cache.clear();
  m_toldUnkept.clear();
  m_llCachedBytes = 0;
  RestartRead();
  auto indexToken = [this] {
    if (PassBinaryRun()) return;
    if (MEIsKeyword(Tok(), "Object")) {
      m_aObjects.push_back(MarkRead());
    } else if (!m_bMaterial && MEIsKeyword(Tok(), "Material")) {
      m_bMaterial = 1;
      m_markMaterial = MarkRead();
    }
  };
  // A file whose lines end in carriage returns alone reads as one line: its
  // materials would run together and its binary runs start elsewhere.
  const char* pHead;
  const char* pHeadEnd;
  if (PeekBuffer(pHead, pHeadEnd)) {
    const size_t iBytes = static_cast<size_t>(pHeadEnd - pHead);
    if (std::memchr(pHead, '\r', iBytes) != nullptr && std::memchr(pHead, '\n', iBytes) == nullptr)
      ReportDamage("行の終わりが CR (復帰) だけです。CR+LF か LF で行の終わるファイルを読み込めます");
  }
  // The code page is declared in the header, before the first chunk opens;
  // looking for it here, once per file, spares every later read a rewind.
  for (int i = 0; i < 64; ++i) {
    if (!NextMqo()) {
      m_bIndexed = 1;
      return;
    }
    if (TokFirst() == '{') break;
    if (MEIsKeyword(Tok(), "CodePage")) {
      if (!NextMqo()) break;
      if (MEIsKeyword(Tok(), "utf8")) m_bUtf8 = 1;
      indexToken();
      break;
    }
    indexToken();
  }
  // The rest is walked without copying words that cannot be a keyword of the
  // index or a binary run.
  static const struct KeepTable {
    bool ab[256] = {};
    KeepTable() {
      for (const char c : {'[', 'O', 'o', 'M', 'm'}) ab[static_cast<unsigned char>(c)] = true;
    }
  } kKeep;
  ScanKeptWords(kKeep.ab, indexToken);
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
  const int iCount = TokInt();
  if (iCount < 0 || iCount > RemainingBytes() / kMinMaterialLineBytes) {
    ReportBadCount("Material", iCount);
    return -1;
  }
  return iCount;
}

namespace {
// A name of a UTF-8 file as a message in code page 932 shows it: each
// character code page 932 cannot hold is written as <U+XXXX> (a byte that
// is no part of a UTF-8 character as \xNN) and gathered into unheld.
std::string MarkedUtf8Name(std::string_view utf8, std::string& unheld) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    std::optional<std::string> held;
    if (length != 0 && i + length <= utf8.size()) held = vesk::text::Utf8ToCp932(utf8.substr(i, length));
    char mark[16];
    if (held) {
      out += *held;
    } else if (length == 0 || i + length > utf8.size()) {
      std::snprintf(mark, sizeof(mark), "\\x%02X", c);
      out += mark;
      unheld += mark;
      length = 1;
    } else {
      unsigned int code = c & (0x7F >> length);
      for (size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      std::snprintf(mark, sizeof(mark), "<U+%04X>", code);
      out += mark;
      unheld += mark;
    }
    i += length;
  }
  return out;
}
}  // namespace

BOOL CMQOFile::StoreName(char* pszField, int iFieldSize, const char* pText, int iLength) {
  if (m_bUtf8) {
    const std::string strCp932 = MEUtf8ToCp932(pText, iLength);
    MECopyName(pszField, iFieldSize, strCp932.data(), static_cast<int>(strCp932.size()));
    m_strUnheld.clear();
    m_strMarkedName = MarkedUtf8Name(std::string_view(pText, iLength > 0 ? static_cast<size_t>(iLength) : 0), m_strUnheld);
    return m_strUnheld.empty();
  }
  MECopyName(pszField, iFieldSize, pText, iLength);
  return 1;
}

BOOL CMQOFile::StoreQuoted(char* pszField, int iFieldSize) {
  const char* pText;
  int iLength;
  TokName(pText, iLength, !m_bUtf8);
  return StoreName(pszField, iFieldSize, pText, iLength);
}

std::string CMQOFile::ShownWord(const char* p, size_t n) const {
  if (!m_bUtf8) return Shown(p, n);
  std::string unheld;
  const std::string marked = MarkedUtf8Name(std::string_view(p, n), unheld);
  return Shown(marked.data(), marked.size());
}

void CMQOFile::NoteUnheldName(const char* pszKind, const char* pszOutcome) {
  ReportNote(std::string(pszKind) + " \"" + Shown(m_strMarkedName.data(), m_strMarkedName.size()) +
             "\" にこのシステムで扱えない文字 " + m_strUnheld + " があるため、" + pszOutcome);
}

int CMQOFile::ReadMqoFloats(float* pfOut, int n) {
  if (!NextMqo()) return 0;  // "("
  BOOL bShaped = TokLength() == 1 && TokFirst() == '(';
  for (int i = 0; bShaped && i < n; ++i) {
    const int iGot = NextFloat(pfOut[i], 0);
    if (iGot == 0) return 0;
    if (iGot < 0) bShaped = 0;
  }
  if (bShaped) {
    if (!NextMqo()) return 0;  // ")"
    bShaped = TokLength() == 1 && TokFirst() == ')';
  }
  if (!bShaped) PassOver();
  return 1;
}

int CMQOFile::ReadMaterial(CArrayBuffer<MQO_MATERIAL>& rMaterials) {
  const int iCount = GetMaterialCount();
  if (iCount <= 0) {
    rMaterials.SetSize(0);
    return 0;
  }
  rMaterials.SetSize(iCount);
  if (rMaterials.GetSize() != iCount) return 0;
  SeekMaterial();
  int iRead = 0;
  // The count, the chunk's "{", then the first token of the first line.
  if (NextMqo() && NextMqo() && NextMqo()) {
    while (iRead < iCount && TokFirst() != '}') {
      MQO_MATERIAL& rMaterial = rMaterials[iRead];
      rMaterial.m_iIndex = iRead++;
      if (!ReadMaterialLine(rMaterial)) break;
    }
  }
  // A chunk closed or cut off before its count holds only the materials it
  // has: the others are not in the file, and faces that name them are
  // refused by the import as faces naming a missing material, instead of
  // being drawn in a material made of nothing.
  if (iRead < iCount) rMaterials.SetSize(iRead);
  return 1;
}

// Reads the attributes of one line, the current token being its first. 1 when
// another line follows (its first token current), 0 when the chunk or the
// file has ended.
int CMQOFile::ReadMaterialLine(MQO_MATERIAL& rMaterial) {
  for (;;) {
    if (TokFirst() == '"') {
      if (!StoreQuoted(rMaterial.m_szName, sizeof(rMaterial.m_szName)))
        NoteUnheldName("材質名", (std::string("\"").append(rMaterial.m_szName) + "\" として読みました").c_str());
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
      rMaterial.m_iTexture = 1;
      // A name with a character this system cannot hold names no file here:
      // the material is read without its texture, and the user is told.
      if (!StoreQuoted(rMaterial.m_szTexture, sizeof(rMaterial.m_szTexture))) {
        std::memset(rMaterial.m_szTexture, 0, sizeof(rMaterial.m_szTexture));
        rMaterial.m_iTexture = 0;
        NoteUnheldName("テクスチャ名", "材質はテクスチャなしで読みました");
      }
      if (!NextMqo()) return 0;
    } else if (MEIsKeyword(Tok(), "aplane")) {
      if (!NextMqo() || !NextMqo()) return 0;
      if (!StoreQuoted(rMaterial.m_szAPlane, sizeof(rMaterial.m_szAPlane))) {
        std::memset(rMaterial.m_szAPlane, 0, sizeof(rMaterial.m_szAPlane));
        NoteUnheldName("透明度マップ名", "材質は透明度マップなしで読みました");
      }
      if (!NextMqo()) return 0;
    } else if (MEIsKeyword(Tok(), "bump")) {
      if (!NextMqo() || !NextMqo() || !NextMqo()) return 0;
    } else if (TokFirst() != '\n' && TokFirst() != '}' && !(TokLength() == 1 && TokFirst() == ')')) {
      // Attributes this reader does not use are passed over with their
      // values; a word the format does not have is noted.
      if (!IsKnownMaterialWord(Tok())) PassOver();
      if (PeekTokenByte() == '(') {
        NextMqo();
        do {
          if (!NextMqo()) return 0;
        } while (TokFirst() != ')' && TokFirst() != '}' && TokFirst() != '{');
        if (TokFirst() != ')') PassOver();
      }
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

namespace {

// Objects read whole for the header pass wait for the import's second read
// while their arrays take no more than the file's own bytes (256 MB for a
// smaller file). An object is read so only when its arrays cannot pass that,
// however its lines are written (a vertex line of 6 bytes or more gives 12
// bytes, a face line of 5 or more gives 56); what it keeps is what its arrays
// really take, about half its text's bytes for a file as Metasequoia writes
// it. Such a file has every object kept, so reading all of them costs one
// parse each whatever the file's size: a fixed budget would have the objects
// beyond it parsed twice, a share that grows with the file.
constexpr long long kCacheBudgetBytes = 256LL << 20;
constexpr long long kArrayBytesPerChunkByte = 12;

template <class T>
void SwapArrays(CArrayBuffer<T>& a, CArrayBuffer<T>& b) {
  std::swap(a.m_iCount, b.m_iCount);
  std::swap(a.m_pData, b.m_pData);
}

}  // namespace

int CMQOFile::ReadObject(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions, CArrayBuffer<MQO_FACE>* pFaces,
                         int n) {
  std::memset(&rObject, 0, sizeof(rObject));
  m_strObjectFault.clear();
  if (GetObjectCount() <= n || n < 0) return 0;
  const BOOL bHeaderOnly = pPositions == nullptr && pFaces == nullptr;
  // The import lists every object by its header, then reads the chosen ones
  // whole: the header pass reads each object whole once and keeps it, so the
  // second read hands the arrays over instead of parsing the chunk again.
  auto it = m_cache.find(n);
  if (it != m_cache.end()) {
    MQOCACHEDOBJECT& cached = *it->second;
    rObject = cached.header;
    m_strObjectFault = cached.fault;
    const int iResult = cached.iResult;
    if (bHeaderOnly) return iResult;
    if (pPositions != nullptr) SwapArrays(*pPositions, cached.positions);
    if (pFaces != nullptr) SwapArrays(*pFaces, cached.faces);
    m_llCachedBytes -= cached.llBytes;
    m_cache.erase(it);
    return iResult;
  }
  // An object kept from the header pass is handed over without a seek: a
  // seek empties the read buffer, and a model of many small objects would
  // pay a system call for each.
  if (!SeekObject(n)) return 0;
  const bool bTold = m_toldUnkept.count(n) != 0;
  if (bHeaderOnly && !bTold) {
    const long long llChunk = static_cast<size_t>(n) + 1 < m_aObjects.size()
                                  ? m_aObjects[static_cast<size_t>(n) + 1].llPos - m_aObjects[static_cast<size_t>(n)].llPos
                                  : FileLength() - m_aObjects[static_cast<size_t>(n)].llPos;
    if (m_llCachedBytes + llChunk * kArrayBytesPerChunkByte <= std::max(kCacheBudgetBytes, FileLength())) {
      auto cached = std::make_unique<MQOCACHEDOBJECT>();
      cached->iResult = ReadObjectHere(cached->header, &cached->positions, &cached->faces);
      cached->fault = m_strObjectFault;
      cached->llBytes = static_cast<long long>(cached->positions.GetSize()) * static_cast<long long>(sizeof(CVector3)) +
                        static_cast<long long>(cached->faces.GetSize()) * static_cast<long long>(sizeof(MQO_FACE));
      rObject = cached->header;
      const int iResult = cached->iResult;
      m_llCachedBytes += cached->llBytes;
      m_cache.emplace(n, std::move(cached));
      return iResult;
    }
    // Too large to keep: read whole all the same, values and all, so that
    // the header, the result and what is told are the ones the read with
    // arrays gives; every later read of it then tells nothing again (a
    // place passed over is counted once, not once a parse).
    m_toldUnkept.insert(n);
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faces;
    return ReadObjectHere(rObject, &positions, &faces);
  }
  if (!bTold) return ReadObjectHere(rObject, pPositions, pFaces);
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  const MEREPORTS reports = SaveReports();
  const int iResult = ReadObjectHere(rObject, bHeaderOnly ? &positions : pPositions, bHeaderOnly ? &faces : pFaces);
  RestoreReports(reports);
  return iResult;
}

long long CMQOFile::GetFaceLine(int n, int k) {
  if (k < 0 || !SeekObject(n)) return 0;
  // The chunk is read again up to the face without its values; whatever
  // that read notes was told already.
  const MEREPORTS reports = SaveReports();
  MQO_OBJECT object;
  m_iFaceToFind = k;
  m_llFaceFound = -1;
  ReadObjectChunk(object, nullptr, nullptr);
  m_iFaceToFind = -1;
  RestoreReports(reports);
  return m_llFaceFound >= 0 ? LineAt(m_llFaceFound) : 0;
}

std::string CMQOFile::FindStrayWord() {
  const MEREPORTS reports = SaveReports();
  RestartRead();
  std::string strFound;
  int iDepth = 0;
  while (strFound.empty() && PeekTokenByte() >= 0) {
    const long long llStart = TellRead();
    if (!NextMqo() && TokLength() == 0) break;
    const char c = TokFirst();
    if (TokLength() == 1 && (c == '{' || c == '}')) {
      iDepth += c == '{' ? 1 : (iDepth > 0 ? -1 : 0);
    } else if (m_strToken.find_first_of("\r\n") != std::string::npos) {  // only a quote takes a line end in
      strFound = std::to_string(LineAt(llStart)) + " 行目: \"" + ShownWord(Tok(), m_strToken.find_first_of("\r\n")) +
                 "\" の引用符が行の中で閉じていません";
    } else if (iDepth == 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && !IsTopLevelWord(Tok()) &&
               !IsOneOf(Tok(), Tok() + TokLength(), {"Metasequoia", "Document", "Format", "Text", "Ver", "CodePage", "utf8"})) {
      strFound = std::to_string(LineAt(llStart)) + " 行目: \"" + ShownWord(Tok(), m_strToken.size()) + "\" を読み飛ばしました";
    }
  }
  RestoreReports(reports);
  return strFound;
}

std::string CMQOFile::DescribeMissingChunk(const char* pszWhat) {
  const long long llLength = GetLength();
  const long long llLine = LineAt(llLength > 0 ? llLength - 1 : 0);
  return std::to_string(llLine) + " 行目: ファイルの終わりまでに" + pszWhat + "がありません";
}

int CMQOFile::ReadObjectHere(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions, CArrayBuffer<MQO_FACE>* pFaces) {
  const int iDamages = GetDamageCount();
  const int iResult = ReadObjectChunk(rObject, pPositions, pFaces);
  m_strObjectFault = GetDamageCount() != iDamages ? GetLastDamage() : "";
  if (iResult && m_strObjectFault.empty()) return 1;
  // Counts that disagree with what the chunk holds, or values no object can
  // hold: nothing of the object is delivered but its name and visibility, so
  // the importer can name it.
  rObject.m_iVertexNum = rObject.m_iFaceNum = rObject.m_iCornerNum = 0;
  if (pPositions != nullptr) pPositions->SetSize(0);
  if (pFaces != nullptr) pFaces->SetSize(0);
  return 0;
}

int CMQOFile::ReadObjectChunk(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions, CArrayBuffer<MQO_FACE>* pFaces) {
  // The arrays hold this object's data only, even when it has no chunk to fill them.
  if (pPositions != nullptr) pPositions->SetSize(0);
  if (pFaces != nullptr) pFaces->SetSize(0);
  PeekTokenByte();
  const long long llNamePos = TellRead();
  const int iGotName = NextMqo();
  if (TokLength() == 0) {  // the file ends behind the keyword
    ReportEarlyEnd();
    return 0;
  }
  if (m_strToken.find_first_of("\r\n") == std::string::npos) {
    if (!StoreQuoted(rObject.m_szName, sizeof(rObject.m_szName)))
      NoteUnheldName("オブジェクト名", ("\"" + std::string(rObject.m_szName) + "\" として読みました").c_str());
  } else {
    const char* pText;
    int iLength;
    MEUnquote(pText, iLength, Tok(), TokLength());
    StoreName(rObject.m_szName, sizeof(rObject.m_szName), pText, iLength);
  }
  // A name stands on the line of its keyword. One that runs across a line
  // end lost its closing quote and swallowed the chunks behind it: the
  // object is refused under the part of its name on its own line.
  const size_t iLineEnd = m_strToken.find_first_of("\r\n");
  if (TokFirst() == '"' && iLineEnd != std::string::npos) {
    size_t iEnd = iLineEnd;
    while (iEnd > 1 && (m_strToken[iEnd - 1] == ' ' || m_strToken[iEnd - 1] == '\t' || m_strToken[iEnd - 1] == '{')) --iEnd;
    std::memset(rObject.m_szName, 0, sizeof(rObject.m_szName));
    StoreName(rObject.m_szName, sizeof(rObject.m_szName), m_strToken.data() + 1, static_cast<int>(iEnd > 1 ? iEnd - 1 : 0));
    ReportDamageAt(llNamePos, "オブジェクト名 \"" + std::string(rObject.m_szName) + "\" の引用符が行の中で閉じていません");
    return 0;
  }
  if (!iGotName) {  // the file ends inside the name
    ReportEarlyEnd();
    return 0;
  }
  const int iDamages = GetDamageCount();
  int iDepth = 0;
  int iRead = MQO_READ_ON;
  while (iRead == MQO_READ_ON && NextInBlock(iDepth, 0)) {
    // Chunks nested in the object (vertexattr and the like) are passed over
    // by their braces; only the object's own keywords count.
    if (iDepth != 1) continue;
    const char* pTok = Tok();
    const char* pTokEnd = pTok + TokLength();
    const char c = TokFirst();
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
      // Values of the attributes passed over are numbers (no word of the
      // format begins like one).
      float fIgnored;
      if (MEParseFloatChecked(pTok, pTokEnd, fIgnored) != MENUMBER_OK) PassOver();
    } else if (WordIs(pTok, pTokEnd, "visible")) {
      iRead = NextMqo() ? MQO_READ_ON : MQO_READ_CUT;
      rObject.m_iVisible = TokInt();
      // The format knows 15 (shown) and 0 (hidden); any other value is
      // damage or another writer's, and the import guesses by its sign, so
      // the user is told.
      if (iRead == MQO_READ_ON && rObject.m_iVisible != kMqoVisible && rObject.m_iVisible != 0)
        ReportNote("visible の値 " + std::to_string(rObject.m_iVisible) + " は 15 でも 0 でもありません");
    } else if (WordIs(pTok, pTokEnd, "vertex")) {
      iRead = ReadTextVertices(rObject, pPositions);
    } else if (WordIs(pTok, pTokEnd, "face")) {
      iRead = ReadFaces(rObject, pFaces);
    } else if (WordIs(pTok, pTokEnd, "BVertex")) {
      iRead = ReadBinaryVertices(rObject, pPositions);
      ++iDepth;  // the chunk's "{" was passed over; its "}" will be counted
    } else if (!IsOneOf(pTok, pTokEnd, kObjectWords)) {
      // Anything else that no object of the format holds is noted.
      float fIgnored;
      if (c != '"' && MEParseFloatChecked(pTok, pTokEnd, fIgnored) != MENUMBER_OK) PassOver();
    }
  }
  // A brace that was damaged into being can close the object early: what
  // follows it is then no chunk of the file's top level, and the object
  // would be taken without its vertices or faces.
  // A chunk cut off by the end of the file is refused like a damaged one: an
  // object that lost faces or its closing brace is not what the file was
  // written with, and the importer would add it half or empty.
  if (iRead == MQO_READ_ON && !HitEnd()) {
    long long llWord = 0;
    if (PeekTokenByte() >= 0 && !StartsTopLevelChunk(llWord))
      ReportDamageAt(llWord, "オブジェクトのブロックが途中で閉じています (後ろに \"" + Shown(Tok(), m_strToken.size()) + "\")");
    return 1;
  }
  // Every refusal names its place: the end of the file for a chunk cut
  // off, else where reading stopped (each fault below reports its own).
  if (iRead != MQO_READ_DAMAGED) {
    ReportEarlyEnd();
  } else if (GetDamageCount() == iDamages) {
    ReportDamage("オブジェクトのデータが \"" + Shown(Tok(), m_strToken.size()) + "\" のところで壊れています");
  }
  // Counts that disagree with what the chunk holds: nothing of the object is
  // delivered but its name and visibility, so the importer can name it.
  rObject.m_iVertexNum = rObject.m_iFaceNum = rObject.m_iCornerNum = 0;
  if (pPositions != nullptr) pPositions->SetSize(0);
  if (pFaces != nullptr) pFaces->SetSize(0);
  return 0;
}

// The count of a chunk: damaged when negative or more than the rest of the
// file could hold.
int CMQOFile::ReadChunkCount(const char* pszKeyword, int& riCount, long long& rllCountPos, long long llMinEntryBytes) {
  if (!NextMqo()) return MQO_READ_CUT;
  riCount = TokInt();
  rllCountPos = CountPos();
  if (riCount < 0 || riCount > RemainingBytes() / llMinEntryBytes) {
    ReportBadCount(pszKeyword, riCount);
    return MQO_READ_DAMAGED;
  }
  return MQO_READ_ON;
}

// Whether what follows a closed object may begin a chunk of the file's top
// level: a word (not one of an object's own, which a damaged brace would
// have put out of its object) followed on its line by the chunk's "{",
// with at most a few values between (Object "name" {, Material 2 {,
// Bones {); or Eof. Chunks this version does not know are then passed over
// as the format says. The word is left as the current token, and where
// it stands in rllWord.
BOOL CMQOFile::StartsTopLevelChunk(long long& rllWord) {
  if (!NextMqo()) return 1;
  rllWord = FaultPos();
  if (IsTopLevelWord(Tok())) return 1;
  const char c = TokFirst();
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || IsKnownObjectWord(Tok())) return 0;
  const std::string strWord = m_strToken;
  BOOL bChunk = 0;
  constexpr int kMaxValues = 8;
  for (int i = 0; i <= kMaxValues && NextEx(kMaskLineFeedToken); ++i) {
    const char b = TokFirst();
    if (b == '{') bChunk = 1;
    if (b == '{' || b == '}' || b == '(' || b == ')' || b == '\n') break;
  }
  m_strToken = strWord;
  return bChunk;
}

// Reads the next token, which must be the one-byte token c.
int CMQOFile::ExpectMqo(char c) {
  if (!NextMqo()) return MQO_READ_CUT;
  if (TokLength() == 1 && TokFirst() == c) return MQO_READ_ON;
  ReportDamage(std::string("\"") + c + "\" のあるべきところに \"" + Shown(Tok(), m_strToken.size()) + "\" があります");
  return MQO_READ_DAMAGED;
}

// The closing brace of a chunk of iCount entries: anything else means more
// entries than the count.
int CMQOFile::ExpectChunkEnd(const char* pszKeyword, int iCount, long long llCountPos) {
  if (!NextMqo()) return MQO_READ_CUT;
  if (TokLength() == 1 && TokFirst() == '}') return MQO_READ_ON;
  ReportBadCount(pszKeyword, iCount, llCountPos);
  return MQO_READ_DAMAGED;
}

int CMQOFile::ReadTextVertices(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions) {
  int iCount;
  long long llCountPos;
  int iRead = ReadChunkCount("vertex", iCount, llCountPos, kMinVertexLineBytes);
  if (iRead != MQO_READ_ON) return iRead;
  rObject.m_iVertexNum = iCount;
  if (pPositions != nullptr) {
    pPositions->SetSize(iCount);
    if (pPositions->GetSize() != iCount) return MQO_READ_DAMAGED;
  }
  if ((iRead = ExpectMqo('{')) != MQO_READ_ON) return iRead;
  // Three numbers per vertex; a brace among them means fewer lines than the
  // count, a number after them more.
  for (int i = 0; i < iCount; ++i) {
    float f[3];
    if (PeekTokenByte() < 0) return MQO_READ_CUT;
    if (!ReadVertexLineInPlace(f, pPositions != nullptr)) {
      for (int k = 0; k < 3; ++k) {
        const int iGot = pPositions != nullptr ? NextFloat(f[k], 0) : NextWord(0);
        if (iGot == 0) return MQO_READ_CUT;
        if (iGot < 0) {
          ReportBadCount("vertex", iCount, llCountPos);
          return MQO_READ_DAMAGED;
        }
      }
    }
    if (pPositions != nullptr) CVector3::Set((*pPositions)[i], f[0], f[1], f[2]);
  }
  return ExpectChunkEnd("vertex", iCount, llCountPos);
}

int CMQOFile::ReadBinaryVertices(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions) {
  if (!NextMqo()) return MQO_READ_CUT;  // the chunk's count
  do {
    if (!NextMqo()) return MQO_READ_CUT;
    if (TokFirst() == '}') {
      ReportDamage("BVertex のブロックに Vector がありません");
      return MQO_READ_DAMAGED;
    }
  } while (!MEIsKeyword(Tok(), "Vector"));
  int iCount;
  long long llCountPos;
  int iRead = ReadChunkCount("Vector", iCount, llCountPos, kBinaryVectorBytes);
  if (iRead != MQO_READ_ON) return iRead;
  if (!NextMqo()) return MQO_READ_CUT;  // the size token, [bytes]
  if (TokFirst() != '[' || MEAtoI(Tok() + 1) != static_cast<long long>(iCount) * kBinaryVectorBytes) {
    ReportDamage("Vector " + std::to_string(iCount) + " のバイト数 \"" + Shown(Tok(), m_strToken.size()) +
                 "\" が頂点の数の 12 倍ではありません");
    return MQO_READ_DAMAGED;
  }
  SkipToRunStart();
  if (static_cast<long long>(iCount) * kBinaryVectorBytes > RemainingBytes()) {
    ReportBadCount("Vector", iCount, llCountPos);
    return MQO_READ_DAMAGED;
  }
  rObject.m_iVertexNum = iCount;
  if (pPositions == nullptr) {
    SkipRaw(static_cast<long long>(iCount) * kBinaryVectorBytes);
    return MQO_READ_ON;
  }
  pPositions->SetSize(iCount);
  if (pPositions->GetSize() != iCount) return MQO_READ_DAMAGED;
  BYTE aVector[kBinaryVectorBytes];
  for (int i = 0; i < iCount; ++i) {
    if (ReadRaw(aVector, kBinaryVectorBytes) != kBinaryVectorBytes) return MQO_READ_CUT;
    const float x = LittleEndianFloat(aVector);
    const float y = LittleEndianFloat(aVector + 4);
    const float z = LittleEndianFloat(aVector + 8);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
      ReportDamage("頂点 " + std::to_string(i) + " の座標が数値ではありません (nan、無限大)");
      return MQO_READ_DAMAGED;
    }
    CVector3::Set((*pPositions)[i], x, y, z);
  }
  return MQO_READ_ON;
}

int CMQOFile::ReadFaces(MQO_OBJECT& rObject, CArrayBuffer<MQO_FACE>* pFaces) {
  int iCount;
  long long llCountPos;
  int iRead = ReadChunkCount("face", iCount, llCountPos, kMinFaceLineBytes);
  if (iRead != MQO_READ_ON) return iRead;
  rObject.m_iFaceNum = iCount;
  if (pFaces != nullptr) {
    pFaces->SetSize(iCount);
    if (pFaces->GetSize() != iCount) return MQO_READ_DAMAGED;
  }
  if ((iRead = ExpectMqo('{')) != MQO_READ_ON) return iRead;
  MQO_FACE work;
  for (int i = 0; i < iCount; ++i) {
    MQO_FACE& rFace = pFaces != nullptr ? (*pFaces)[i] : work;
    const int c = PeekTokenByte();
    if (c < 0) return MQO_READ_CUT;
    if (i == m_iFaceToFind) m_llFaceFound = TellRead();
    if (c == '}') {
      ReportBadCount("face", iCount, llCountPos);
      return MQO_READ_DAMAGED;
    }
    if (ReadFaceLineInPlace(rObject, rFace, pFaces != nullptr)) continue;
    if ((iRead = ReadFace(rObject, rFace, pFaces != nullptr)) != MQO_READ_ON) return iRead;
  }
  return ExpectChunkEnd("face", iCount, llCountPos);
}

// The entries of a group whose "(" is read next, up to its ")": at most
// iKeep are stored, all are counted into riEntries. A brace inside, or the
// group not opening, is damage.
template <class T>
int CMQOFile::ReadMqoGroup(T* pOut, int iKeep, int& riEntries, BOOL bValues) {
  riEntries = 0;
  int iRead = ExpectMqo('(');
  if (iRead != MQO_READ_ON) return iRead;
  const long long llOpen = CountPos();
  for (;;) {
    T value{};
    int iGot;
    if (!bValues) {
      iGot = NextWord(0);
    } else if constexpr (std::is_same_v<T, int>) {
      iGot = NextInt(value, 0);
    } else {
      iGot = NextFloat(value, 0);
    }
    if (iGot == 0) return MQO_READ_CUT;
    if (iGot < 0) {
      if (TokFirst() == ')') return MQO_READ_ON;
      ReportGroupNotClosed(llOpen);
      return MQO_READ_DAMAGED;
    }
    if (riEntries < iKeep) pOut[riEntries] = value;
    ++riEntries;
  }
}

// One face line by position: corner count, V(...), optionally M(...) and
// UV(...); further attributes are passed over by their parentheses. Each
// group must hold what the corner count says. Reading stops before the token
// after the line (the next face's corner count, or the chunk's "}").
int CMQOFile::ReportFaceGroup(const char* pszGroup, int iEntries, long long llWanted) {
  ReportDamage(std::string("面の ") + pszGroup + "(...) の数値が " + std::to_string(iEntries) + " 個です (" +
               std::to_string(llWanted) + " 個のはず)");
  return MQO_READ_DAMAGED;
}

// A group meets a brace or the next "(" before its ")": placed on the line
// where the group opened.
void CMQOFile::ReportGroupNotClosed(long long llOpen) {
  ReportDamageAt(llOpen, "\"(\" が閉じないまま \"" + Shown(Tok(), m_strToken.size()) + "\" があります");
}

int CMQOFile::ReadFace(MQO_OBJECT& rObject, MQO_FACE& rFace, BOOL bValues) {
  std::memset(&rFace, 0, sizeof(rFace));
  rFace.m_iMaterial = -1;
  int iCorners;
  const int iGot = NextInt(iCorners, 0);
  if (iGot == 0) return MQO_READ_CUT;
  if (iGot < 0) {
    ReportDamage("面の頂点の数のあるべきところに \"" + Shown(Tok(), m_strToken.size()) + "\" があります");
    return MQO_READ_DAMAGED;
  }
  rObject.m_iCornerNum = static_cast<int>(static_cast<uint32_t>(rObject.m_iCornerNum) + static_cast<uint32_t>(iCorners));
  rFace.m_dwVertexNum = static_cast<DWORD>(iCorners);
  if (!NextMqo()) return MQO_READ_CUT;  // V
  if (!MEIsKeyword(Tok(), "V")) PassOver();
  int iEntries;
  int iRead = ReadMqoGroup(rFace.V, 4, iEntries, bValues);
  if (iRead != MQO_READ_ON) return iRead;
  if (iEntries != iCorners) return ReportFaceGroup("V", iEntries, iCorners);
  for (;;) {
    const int c = PeekTokenByte();
    if (c < 0) return MQO_READ_CUT;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return MQO_READ_ON;  // the line is over
    NextMqo();
    if (MEIsKeyword(Tok(), "M")) {
      int iMaterial = -1;
      if ((iRead = ReadMqoGroup(&iMaterial, 1, iEntries, bValues)) != MQO_READ_ON) return iRead;
      if (iEntries != 1) return ReportFaceGroup("M", iEntries, 1);
      rFace.m_iMaterial = iMaterial;
    } else if (MEIsKeyword(Tok(), "UV")) {
      if ((iRead = ReadMqoGroup(&rFace.UV[0][0], 8, iEntries, bValues)) != MQO_READ_ON) return iRead;
      if (static_cast<long long>(iEntries) != 2LL * iCorners) return ReportFaceGroup("UV", iEntries, 2LL * iCorners);
    } else if (PeekTokenByte() == '(') {
      if (!IsKnownFaceWord(Tok(), Tok() + TokLength())) PassOver();
      NextMqo();
      const long long llOpen = CountPos();
      do {
        if (!NextMqo()) return MQO_READ_CUT;
        if (TokFirst() == '{' || TokFirst() == '}' || TokFirst() == '(') {
          ReportGroupNotClosed(llOpen);
          return MQO_READ_DAMAGED;
        }
      } while (TokFirst() != ')');
    } else {
      PassOver();
    }
  }
}

namespace {

// Bytes of a word under the format's token rules: not a blank, not one of
// ( ) { }, not a double quote.
inline bool IsWordByte(unsigned char c) {
  return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' || c == '{' || c == '}' || c == '"');
}

// A cursor over one line held in the buffer, with the token rules of the
// format. Anything it does not expect makes the caller give the line to the
// token reader, which knows every form.
struct LineCursor {
  const char* p;
  const char* pEnd;

  void SkipBlanks() {
    while (p < pEnd && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  }
  // The next token as a word; false when it is none.
  bool Word(const char*& rpWord, const char*& rpWordEnd) {
    SkipBlanks();
    rpWord = p;
    while (p < pEnd && IsWordByte(static_cast<unsigned char>(*p))) ++p;
    rpWordEnd = p;
    // A word too long for any field goes the token way, which stops there.
    return p > rpWord && (p == pEnd || *p != '"') && p - rpWord <= METOKEN_MAX_LENGTH;
  }
  bool Byte(char c) {
    SkipBlanks();
    if (p == pEnd || *p != c) return false;
    ++p;
    return true;
  }
  bool AtEnd() {
    SkipBlanks();
    return p == pEnd;
  }
  // The words of a group up to its ")", the "(" read already; false when the
  // group holds anything but words or does not close on this line.
  template <class STORE>
  bool Group(int& riEntries, STORE store) {
    riEntries = 0;
    for (;;) {
      SkipBlanks();
      if (p < pEnd && *p == ')') {
        ++p;
        return true;
      }
      const char* pWord;
      const char* pWordEnd;
      if (!Word(pWord, pWordEnd)) return false;
      store(riEntries++, pWord, pWordEnd);
    }
  }
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// The usual vertex line, "x y z", parsed where it lies in the buffer; false
// (nothing read) for any other form.
BOOL CMQOFile::ReadVertexLineInPlace(float* pfOut, BOOL bValues) {
  LineCursor line;
  if (!PeekLine(line.p, line.pEnd)) return 0;
  for (int k = 0; k < 3; ++k) {
    const char* pWord;
    const char* pWordEnd;
    if (!line.Word(pWord, pWordEnd)) return 0;
    // A word that is no whole, finite number goes the token way, which
    // tells what is wrong with it.
    if (bValues && MEParseFloatChecked(pWord, pWordEnd, pfOut[k]) != MENUMBER_OK) return 0;
  }
  if (!line.AtEnd()) return 0;
  SkipLine(line.pEnd);
  return 1;
}

// The usual face line, "k V(...) M(.) UV(...)" and attributes with a group,
// parsed where it lies in the buffer when every group agrees with the corner
// count; false (nothing read) for any other form, which the token reader
// then reads, or refuses.
BOOL CMQOFile::ReadFaceLineInPlace(MQO_OBJECT& rObject, MQO_FACE& rFace, BOOL bValues) {
  LineCursor line;
  if (!PeekLine(line.p, line.pEnd)) return 0;
  MQO_FACE face;
  std::memset(&face, 0, sizeof(face));
  face.m_iMaterial = -1;
  const char* pWord;
  const char* pWordEnd;
  if (!line.Word(pWord, pWordEnd)) return 0;
  // Any word that is no whole number sends the line the token way, which
  // tells what is wrong with it.
  bool bNumbers = true;
  auto intOf = [&](const char* pW, const char* pE) {
    int iValue;
    if (MEParseIntChecked(pW, pE, iValue) != MENUMBER_OK) bNumbers = false;
    return iValue;
  };
  const int iCorners = intOf(pWord, pWordEnd);
  face.m_dwVertexNum = static_cast<DWORD>(iCorners);
  int iEntries;
  if (!line.Word(pWord, pWordEnd) || !WordIs(pWord, pWordEnd, "V") || !line.Byte('(')) return 0;  // V(
  if (!line.Group(iEntries, [&](int i, const char* pW, const char* pE) {
        const int iValue = intOf(pW, pE);
        if (i < 4) face.V[i] = iValue;
      }) ||
      iEntries != iCorners) {
    return 0;
  }
  while (!line.AtEnd()) {
    if (!IsLetter(*line.p) || !line.Word(pWord, pWordEnd)) return 0;
    if (WordIs(pWord, pWordEnd, "M")) {
      if (!line.Byte('(') || !line.Group(iEntries, [&](int, const char* pW, const char* pE) {
            face.m_iMaterial = intOf(pW, pE);
          }) || iEntries != 1) {
        return 0;
      }
    } else if (WordIs(pWord, pWordEnd, "UV")) {
      if (!line.Byte('(') || !line.Group(iEntries, [&](int i, const char* pW, const char* pE) {
            float f = 0.0f;
            if (bValues && MEParseFloatChecked(pW, pE, f) != MENUMBER_OK) bNumbers = false;
            if (bValues && i < 8) (&face.UV[0][0])[i] = f;
          }) || static_cast<long long>(iEntries) != 2LL * iCorners) {
        return 0;
      }
    } else if (IsKnownFaceWord(pWord, pWordEnd) && line.Byte('(')) {
      if (!line.Group(iEntries, [](int, const char*, const char*) {})) return 0;
    } else {
      return 0;
    }
  }
  if (!bNumbers) return 0;
  rFace = face;
  rObject.m_iCornerNum = static_cast<int>(static_cast<uint32_t>(rObject.m_iCornerNum) + static_cast<uint32_t>(iCorners));
  SkipLine(line.pEnd);
  return 1;
}
