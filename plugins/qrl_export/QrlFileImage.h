// The QRL binary object file: its records as the conversion fills them, and
// the in-memory image of one file with the writer that puts it on disk.
//
// The records are held in memory with their meaning only; the writer lays
// each one out field by field, little-endian, at the offsets of the format,
// and fills every byte it does not name with zero.
#pragma once

#include "ArrayBuffer.h"
#include "ObjectBase.h"
#include "StdFile.h"
#include "TextString.h"
#include "wintypes.h"

// Limits the format's fields put on the content; the conversion checks them
// before anything is written.
inline constexpr int kQrlMaxCount16 = 65535;  // vertices, UVs, faces, keys, frame numbers
inline constexpr int kQrlMaxCount8 = 255;     // materials, joints, motions, tracks
inline constexpr int kQrlMaxChildren = 10;
inline constexpr int kQrlJointNameMax = 20;     // bytes, without the NUL
inline constexpr int kQrlTextureNameMax = 63;   // bytes, without the NUL
inline constexpr int kQrlMotionNameField = 32;  // with the NUL
inline constexpr int kQrlMeshNameField = 30;    // with the NUL

inline constexpr int kQrlFormatNumber = 101;

// Sizes of the records in the file.
inline constexpr int kQrlHeaderSize = 112;
inline constexpr int kQrlInfoSize = 152;
inline constexpr int kQrlVertexSize = 36;
inline constexpr int kQrlUVSize = 8;
inline constexpr int kQrlFaceSize = 22;
inline constexpr int kQrlMaterialSize = 76;
inline constexpr int kQrlExtraSize = 65;
inline constexpr int kQrlJointSize = 100;
inline constexpr int kQrlMotionSize = 36;
inline constexpr int kQrlTrackSize = 8;
inline constexpr int kQrlTrackItemSize = 16;
inline constexpr int kQrlKeySize = 68;

// The file's first record: the format number and the count of each section.
struct QRL_HEADER {
  WORD wFormat;  // kQrlFormatNumber
  WORD wVertexNum;
  WORD wUVNum;
  WORD wFaceNum;
  BYTE byMaterialNum;
  BYTE byJointNum;
  BYTE byMotionNum;
  BYTE byExtraNum;
};

struct QRL_VERTEX {
  float fPos[3];
  BYTE byJointId[2];
  float fWeight[2];
};

struct QRL_UV {
  float u, v;
};

// Roles a material may play for the faces that use it.
enum { QRLROLE_NORMAL = 0, QRLROLE_HIT = 1, QRLROLE_RIDE = 2, QRLROLE_NULL = 3 };

struct QRL_FACE {
  BYTE byVertexNum;  // 3 or 4
  WORD wVertex[4];   // unused corners 0
  WORD wTexUV[4];
  BYTE byMaterial;
  BYTE byRole;
};

struct QRL_MATERIAL {
  BYTE byTexture;       // 1 when the material has a texture
  char szTexture[64];   // all zero without a texture
  BYTE byColor[4];      // red, green, blue, alpha
};

// A record kind of the format that this writer never produces.
struct QRL_EXTRA {
  BYTE byData[kQrlExtraSize];
};

struct QRL_JOINT {
  BYTE byId;
  BYTE byParentId;
  BYTE byChildId[kQrlMaxChildren];  // unused slots 0
  float fInvRest[16];               // translation by the negated rest position
  char szName[22];
};

struct QRL_KEY {
  WORD wFrame;
  float fMatrix[16];  // S x R x T, row by row
};

// Opens a motion; its tracks follow.
struct QRL_MOTION {
  BYTE byTrackNum;
  WORD wLength;  // the largest key frame number
  char szName[kQrlMotionNameField];
};

// Opens a track; its items, then its keys follow.
struct QRL_TRACK {
  BYTE byJointId;
  WORD wKeyNum;
  WORD wItemNum;
};

// A per-track record kind of the format that this writer never produces.
struct QRL_TRACKITEM {
  BYTE byData[kQrlTrackItemSize];
};

struct QRL_INFO {
  float fSphereCenter[3];
  float fSphereRadius;
  float fBoxMin[3];
  float fBoxMax[3];
  char szMeshName[kQrlMeshNameField];  // one-file-per-mesh mode only
};

// Plain record arrays whose new elements are zero bytes.
class CQrlVertexArray : public CArrayBuffer<QRL_VERTEX> {};
class CQrlUVArray : public CArrayBuffer<QRL_UV> {};
class CQrlFaceArray : public CArrayBuffer<QRL_FACE> {};
class CQrlMaterialArray : public CArrayBuffer<QRL_MATERIAL> {};
class CQrlJointArray : public CArrayBuffer<QRL_JOINT> {};
class CQrlExtraArray : public CArrayBuffer<QRL_EXTRA> {};
class CQrlKeyArray : public CArrayBuffer<QRL_KEY> {};
class CQrlTrackItemArray : public CArrayBuffer<QRL_TRACKITEM> {};

// One joint's keys in one motion.
class CQrlMotionTrack : public CObjectBase {
 public:
  CQrlMotionTrack() {}
  ~CQrlMotionTrack() override {}

  BYTE m_byJointId = 0;
  CQrlKeyArray m_aKey;
  CQrlTrackItemArray m_aItem;  // stays empty
};

// One motion of the file: a track per joint, in joint order.
class CQrlMotion : public CObjectBase {
 public:
  CQrlMotion() : m_aTrack(1) {}
  ~CQrlMotion() override {}

  CPtrArrayBuffer<CQrlMotionTrack> m_aTrack;  // owns its tracks
  CTextString m_strName;
  WORD m_wLength = 0;  // the largest key frame number
};

// The content of one QRL file and the stream it is written through.
class CQrlFileImage : public CStdFile {
 public:
  CQrlFileImage();
  ~CQrlFileImage() override {}

  // Empties every array (motions are deleted) and zeroes the information.
  void Clear();
  void SetInfoBlock(const QRL_INFO& info) { m_dtInfo = info; }
  void GetInfoBlock(QRL_INFO& info) const { info = m_dtInfo; }

  // Creates the file and writes the image. 0 when the file cannot be
  // created, when a write fails or when closing reports an error; the caller
  // removes what was left then. The counts must already fit the format.
  int Write(const char* pszPath);
  // The whole file as it is written. 0 when it would not fit in memory
  // (beyond 2 GB), which only a far larger character than the host makes
  // could reach.
  int BuildBytes(CArrayBuffer<BYTE>& rBytes) const;

  CQrlMaterialArray m_aMaterial;
  CQrlFaceArray m_aFace;
  CQrlVertexArray m_aVertex;
  CQrlUVArray m_aUV;
  CPtrArrayBuffer<CQrlMotion> m_aMotion;  // owns its motions
  CQrlJointArray m_aJoint;
  CQrlExtraArray m_aExtra;  // stays empty

 private:
  QRL_INFO m_dtInfo;
};

// Copies a text into a field of iFieldSize bytes with its NUL, cut after at
// most iFieldSize - 1 bytes but never between the two bytes of a character;
// the rest of the field is zero.
void CopyQrlText(char* pszField, int iFieldSize, const char* pszText);
