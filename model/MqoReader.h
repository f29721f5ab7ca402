// Reader of the Metasequoia text format (.mqo): the Material chunk and the
// Object chunks (name, visibility, vertices as text or binary vectors, faces).
// It delivers plain records; the conversion into meshes is the importer's.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ArrayBuffer.h"
#include "Math3D.h"
#include "TokenStream.h"
#include "wintypes.h"

// One line of the Material chunk.
struct MQO_MATERIAL {
  DWORD m_dwColor;  // "col" as alpha << 24 | red << 16 | green << 8 | blue
  int m_iIndex;     // position in the chunk
  float m_fDif;
  float m_fAmb;
  float m_fEmi;
  float m_fSpc;
  float m_fPower;         // as written (not scaled)
  int m_iTexture;         // 1 when the line has "tex"
  char m_szTexture[256];  // file name of "tex"
  char m_szAPlane[256];   // file name of "aplane"
  char m_szName[256];
};
static_assert(sizeof(MQO_MATERIAL) == 800, "MQO_MATERIAL keeps its layout");

// The header of one Object chunk.
struct MQO_OBJECT {
  int m_iVertexNum;
  int m_iCornerNum;  // the corner counts of all faces added up
  int m_iFaceNum;
  char m_szName[256];
  int m_iVisible;  // Metasequoia writes 15 for a shown object, 0 for a hidden one
};
static_assert(sizeof(MQO_OBJECT) == 272, "MQO_OBJECT keeps its layout");

// One face: corners as vertex indices and texture coordinates.
struct MQO_FACE {
  DWORD m_dwVertexNum;  // corner count as written; at most four corners are stored
  int V[4];
  float UV[4][2];
  int m_iMaterial;  // -1 when the face has none
};
static_assert(sizeof(MQO_FACE) == 56, "MQO_FACE keeps its layout");

class CMQOFile : public CMETokenFile {
 public:
  CMQOFile();
  ~CMQOFile() override {}

  // Opens for reading; forgets where the chunks of a previous file were.
  int OpenRead(const char* pszPath);

  // The count of the Material chunk; -1 when the file has none (or when the
  // count is more than the rest of the file could hold).
  int GetMaterialCount();
  // Sizes the array to the material count and fills one record per line.
  int ReadMaterial(CArrayBuffer<MQO_MATERIAL>& rMaterials);
  // Number of Object chunks.
  int GetObjectCount();
  // Reads the n-th (0-based) Object chunk; with null arrays only the header
  // (the object is then read whole all the same and kept, within a memory
  // budget, for the read with arrays that the import makes next; that read
  // hands the kept arrays over, or parses an object not kept again, telling
  // nothing the header read told).
  // 0 when there is no n-th chunk, and 0 for a damaged one: a count that
  // disagrees with the lines of its chunk or that the file could not hold,
  // a V(...), M(...) or UV(...) group that disagrees with the face's corner
  // count or does not close, and a chunk cut off by the end of the file. A
  // damaged object delivers only its name and visibility (counts 0, arrays
  // emptied).
  int ReadObject(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions, CArrayBuffer<MQO_FACE>* pFaces, int n);
  // What made the last object read refuse its object, with its line, when
  // the reader can say (a number out of range, a word too long); else empty.
  const char* GetObjectFault() const { return m_strObjectFault.c_str(); }
  // The line on which face k of the n-th object begins, for a message about
  // a face the importer cannot take; 0 when there is no such face.
  long long GetFaceLine(int n, int k);
  // For a file in which the Material or Object chunk was not found: the
  // first place that may have been one, with its line (a word at the top
  // level that no chunk or header has, a name whose quote does not close on
  // its line); empty when there is none.
  std::string FindStrayWord();
  // For a file in which a chunk was not found and no stray word was either:
  // the file's last line, where the reader looked for it in vain, with what
  // was not there.
  std::string DescribeMissingChunk(const char* pszWhat);

  // The tokenizer of the format: a semicolon is an ordinary byte.
  int ReadToken(CArrayBuffer<BYTE>& rBuffer, BOOL bExact);
  // As ReadToken, but a blank whose bit is clear in the mask (1 space, 2
  // carriage return, 4 line feed, 8 tab) is delivered as a token where a
  // token begins.
  int ReadTokenEx(CArrayBuffer<BYTE>& rBuffer, BOOL bExact, int iMask);
  // Keyword search and count over whole tokens (ASCII letters without case),
  // passing over the binary runs of the file.
  int SeekKeyword(int n, const char* pszKeyword);
  int CountKeyword(const char* pszKeyword);
  // The n-th Object chunk and the Material chunk, found through an index
  // that one pass over the file builds, so that reading every object of a
  // file is linear in its size.
  int SeekObject(int n);
  int SeekMaterial();

 private:
  int NextMqo() { return GatherToken(METOKEN_SKIP_ALL, 0); }
  int NextEx(int iMask) { return GatherToken(iMask, 0); }
  // Keyword search core: counts matches up to n (n < 0 counts them all).
  int ScanKeyword(int n, const char* pszKeyword);
  // After the size token of a binary run: moves to the first byte of the run,
  // whichever line end the file uses.
  void SkipToRunStart();
  // When the current token announces a binary run ("[size]"), moves past the
  // run and answers 1.
  int PassBinaryRun();
  // Reads "(", n floats, ")" with the format's tokenizer; 0 at the end.
  int ReadMqoFloats(float* pfOut, int n);
  // Copies a name into a field, converting it to code page 932 when the
  // file declares UTF-8 text.
  // 0 when the file declares UTF-8 text and the name holds a character code
  // page 932 cannot: the field then takes the name with '?' in its place,
  // and NoteUnheldName can tell the user.
  BOOL StoreName(char* pszField, int iFieldSize, const char* pText, int iLength);
  BOOL StoreQuoted(char* pszField, int iFieldSize);
  // Notes the last name stored that could not be held, as the file wrote
  // it, with what became of it.
  void NoteUnheldName(const char* pszKind, const char* pszOutcome);
  // A word of the file as a message shows it: the user's characters also
  // when the file declares UTF-8 text.
  std::string ShownWord(const char* p, size_t n) const;
  // How reading a chunk went: on, cut off by the end of the file (what was
  // read is kept), or damaged (the object is refused).
  enum { MQO_READ_CUT = 0, MQO_READ_ON = 1, MQO_READ_DAMAGED = 2 };
  int ReadMaterialLine(MQO_MATERIAL& rMaterial);
  int ReadChunkCount(const char* pszKeyword, int& riCount, long long& rllCountPos, long long llMinEntryBytes);
  int ExpectMqo(char c);
  int ExpectChunkEnd(const char* pszKeyword, int iCount, long long llCountPos);
  int ReportFaceGroup(const char* pszGroup, int iEntries, long long llWanted);
  void ReportGroupNotClosed(long long llOpen);
  BOOL StartsTopLevelChunk(long long& rllWord);
  int ReadTextVertices(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions);
  int ReadBinaryVertices(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions);
  int ReadFaces(MQO_OBJECT& rObject, CArrayBuffer<MQO_FACE>* pFaces);
  int ReadFace(MQO_OBJECT& rObject, MQO_FACE& rFace, BOOL bValues);
  template <class T>
  int ReadMqoGroup(T* pOut, int iKeep, int& riEntries, BOOL bValues);
  // The usual forms of a vertex and a face line, parsed in place.
  BOOL ReadVertexLineInPlace(float* pfOut, BOOL bValues);
  BOOL ReadFaceLineInPlace(MQO_OBJECT& rObject, MQO_FACE& rFace, BOOL bValues);

  // One pass over the file: where the chunks stand, and the code page.
  void BuildIndex();

  // Reads the object whose keyword was just read.
  int ReadObjectHere(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions, CArrayBuffer<MQO_FACE>* pFaces);
  int ReadObjectChunk(MQO_OBJECT& rObject, CArrayBuffer<CVector3>* pPositions, CArrayBuffer<MQO_FACE>* pFaces);

  struct MQOCACHEDOBJECT {
    MQO_OBJECT header;
    int iResult;
    std::string fault;
    long long llBytes;
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faces;
  };

  BOOL m_bUtf8;
  BOOL m_bIndexed;
  BOOL m_bMaterial;
  MEREADMARK m_markMaterial;
  std::vector<MEREADMARK> m_aObjects;
  // Objects the header pass read whole, by number, until their second read.
  std::unordered_map<int, std::unique_ptr<MQOCACHEDOBJECT>> m_cache;
  long long m_llCachedBytes;
  // Objects the header pass read whole but could not keep: a read with
  // arrays parses them again without telling again.
  std::unordered_set<int> m_toldUnkept;
  std::string m_strObjectFault;
  // The last name of a UTF-8 file stored: as a message shows it, and the
  // characters of it that code page 932 cannot hold.
  std::string m_strMarkedName;
  std::string m_strUnheld;
  // GetFaceLine: the face looked for, and where its line begins.
  int m_iFaceToFind;
  long long m_llFaceFound;
};
