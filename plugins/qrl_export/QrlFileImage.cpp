/*
 * Turns the in-memory image of one QRL file into bytes and writes them to disk. Write calls
 * BuildBytes, which sums the exact size, allocates one zeroed buffer and walks a single cursor
 * through it: header, information block, vertices, UVs, faces, materials, extras, joints, then
 * each motion with its tracks. The Put functions fill one record at fixed offsets and leave the
 * cursor to BuildBytes, so the size sum and the walk must stay in step.
 */
#include "QrlFileImage.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "vesk_text.h"

namespace {

// Places the fields of one record into its zeroed bytes, little-endian.
class CQrlRecordBytes {
 public:
  explicit CQrlRecordBytes(BYTE* pRecord) : m_pRecord(pRecord) {}

  void PutByte(int iOffset, BYTE byValue) { m_pRecord[iOffset] = byValue; }
  void PutWord(int iOffset, WORD wValue) {
    m_pRecord[iOffset] = static_cast<BYTE>(wValue & 0xFF);
    m_pRecord[iOffset + 1] = static_cast<BYTE>(wValue >> 8);
  }
  // The bits go through an integer and are shifted out low byte first, so the result does not
  // depend on the machine's byte order: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
  void PutFloat(int iOffset, float fValue) {
    uint32_t uBits;
    std::memcpy(&uBits, &fValue, sizeof(uBits));
    for (int i = 0; i < 4; ++i) m_pRecord[iOffset + i] = static_cast<BYTE>((uBits >> (8 * i)) & 0xFF);
  }
  void PutFloats(int iOffset, const float* pValues, int iCount) {
    for (int i = 0; i < iCount; ++i) PutFloat(iOffset + 4 * i, pValues[i]);
  }
  void PutBytes(int iOffset, const void* pData, int iCount) { std::memcpy(m_pRecord + iOffset, pData, iCount); }

 private:
  BYTE* m_pRecord;
};

void PutVertex(CQrlRecordBytes r, const QRL_VERTEX& v) {
  r.PutFloats(0, v.fPos, 3);
  r.PutByte(24, v.byJointId[0]);
  r.PutByte(25, v.byJointId[1]);
  r.PutFloats(28, v.fWeight, 2);
}

void PutFace(CQrlRecordBytes r, const QRL_FACE& f) {
  r.PutByte(0, f.byVertexNum);
  for (int i = 0; i < 4; ++i) {
    // Corner 3 puts its vertex at 8 and its UV at 16, ending just before the material at 18. All
    // four corners are written whatever byVertexNum says, so a triangle's last one must already be
    // 0.
    r.PutWord(2 + 2 * i, f.wVertex[i]);
    r.PutWord(10 + 2 * i, f.wTexUV[i]);
  }
  r.PutByte(18, f.byMaterial);
  r.PutByte(19, f.byRole);
}

void PutMaterial(CQrlRecordBytes r, const QRL_MATERIAL& m) {
  r.PutByte(0, m.byTexture);
  r.PutBytes(1, m.szTexture, sizeof(m.szTexture));
  r.PutBytes(65, m.byColor, 4);
}

void PutJoint(CQrlRecordBytes r, const QRL_JOINT& j) {
  r.PutByte(0, j.byId);
  r.PutByte(1, j.byParentId);
  r.PutBytes(2, j.byChildId, kQrlMaxChildren);
  // The sixteen floats end at byte 75; 76 and 77 stay zero before the name.
  r.PutFloats(12, j.fInvRest, 16);
  r.PutBytes(78, j.szName, sizeof(j.szName));
}

// A sphere takes 16 bytes and a box 24, so the boxes fill 28 to 75 and the second sphere follows
// at 76. Bytes 16 to 27 and 92 to 119 stay zero.
void PutInfo(CQrlRecordBytes r, const QRL_INFO& info) {
  // The format keeps the sphere and the box twice.
  for (int iSphere : {0, 76}) {
    r.PutFloats(iSphere, info.fSphereCenter, 3);
    r.PutFloat(iSphere + 12, info.fSphereRadius);
  }
  for (int iBox : {28, 52}) {
    r.PutFloats(iBox, info.fBoxMin, 3);
    r.PutFloats(iBox + 12, info.fBoxMax, 3);
  }
  r.PutBytes(120, info.szMeshName, sizeof(info.szMeshName));
}

void PutHeader(CQrlRecordBytes r, const QRL_HEADER& header) {
  r.PutWord(6, header.wFormat);
  r.PutWord(8, header.wVertexNum);
  r.PutWord(10, header.wUVNum);
  r.PutWord(12, header.wFaceNum);
  r.PutByte(14, header.byMaterialNum);
  r.PutByte(15, header.byJointNum);
  r.PutByte(16, header.byMotionNum);
  r.PutByte(17, header.byExtraNum);
}

void PutMotion(CQrlRecordBytes r, const CQrlMotion& motion) {
  QRL_MOTION record{};
  record.byTrackNum = static_cast<BYTE>(motion.m_aTrack.GetSize());
  record.wLength = motion.m_wLength;
  CopyQrlText(record.szName, sizeof(record.szName), motion.m_strName);
  r.PutByte(0, record.byTrackNum);
  r.PutWord(2, record.wLength);
  r.PutBytes(4, record.szName, sizeof(record.szName));
}

void PutTrack(CQrlRecordBytes r, const CQrlMotionTrack& track) {
  QRL_TRACK record{};
  record.byJointId = track.m_byJointId;
  record.wKeyNum = static_cast<WORD>(track.m_aKey.GetSize());
  record.wItemNum = static_cast<WORD>(track.m_aItem.GetSize());
  r.PutByte(0, record.byJointId);
  r.PutWord(2, record.wKeyNum);
  r.PutWord(4, record.wItemNum);
}

void PutKey(CQrlRecordBytes r, const QRL_KEY& key) {
  r.PutWord(0, key.wFrame);
  r.PutFloats(4, key.fMatrix, 16);
}

// Size of the motion section.
size_t MotionBytes(const CPtrArrayBuffer<CQrlMotion>& motions) {
  size_t total = 0;
  for (int m = 0; m < motions.GetSize(); ++m) {
    const CQrlMotion& motion = *motions.GetAt(m);
    total += kQrlMotionSize;
    for (int t = 0; t < motion.m_aTrack.GetSize(); ++t) {
      const CQrlMotionTrack& track = *motion.m_aTrack.GetAt(t);
      // Must match the motion loop in BuildBytes, or the cursor would miss the end of the buffer.
      // A motion with one track of 3 keys and no items takes 36 + 8 + 3 x 68 = 248 bytes.
      total += kQrlTrackSize + static_cast<size_t>(track.m_aItem.GetSize()) * kQrlTrackItemSize +
               static_cast<size_t>(track.m_aKey.GetSize()) * kQrlKeySize;
    }
  }
  return total;
}

}  // namespace

void CopyQrlText(char* pszField, int iFieldSize, const char* pszText) {
  std::memset(pszField, 0, static_cast<size_t>(iFieldSize));
  int iLength = 0;
  while (pszText[iLength] != 0) {
    // A lead byte directly before the NUL counts as one byte, so the scan cannot step over the end
    // of the text.
    const int iStep =
        vesk::text::IsCp932LeadByte(static_cast<unsigned char>(pszText[iLength])) && pszText[iLength + 1] != 0 ? 2 : 1;
    // With a field of 3 bytes, a one-byte character followed by a two-byte one stops here at
    // length 1, since 1 + 2 exceeds 2; the last two bytes stay zero.
    if (iLength + iStep > iFieldSize - 1) break;
    iLength += iStep;
  }
  std::memcpy(pszField, pszText, static_cast<size_t>(iLength));
}

CQrlFileImage::CQrlFileImage() : m_aMotion(1) { std::memset(&m_dtInfo, 0, sizeof(m_dtInfo)); }

void CQrlFileImage::Clear() {
  std::memset(&m_dtInfo, 0, sizeof(m_dtInfo));
  m_aMaterial.RemoveAll();
  m_aFace.RemoveAll();
  m_aVertex.RemoveAll();
  m_aUV.RemoveAll();
  m_aMotion.RemoveAll();
  m_aJoint.RemoveAll();
  m_aExtra.RemoveAll();
}

int CQrlFileImage::BuildBytes(CArrayBuffer<BYTE>& rBytes) const {
  const size_t total = kQrlHeaderSize + kQrlInfoSize + static_cast<size_t>(m_aVertex.GetSize()) * kQrlVertexSize +
                       static_cast<size_t>(m_aUV.GetSize()) * kQrlUVSize +
                       static_cast<size_t>(m_aFace.GetSize()) * kQrlFaceSize +
                       static_cast<size_t>(m_aMaterial.GetSize()) * kQrlMaterialSize +
                       static_cast<size_t>(m_aExtra.GetSize()) * kQrlExtraSize +
                       static_cast<size_t>(m_aJoint.GetSize()) * kQrlJointSize + MotionBytes(m_aMotion);
  // Emptying first makes every element new and therefore zero, which the Put functions rely on for
  // the gaps they skip. It also leaves rBytes empty when the size is refused.
  rBytes.RemoveAll();
  if (total > static_cast<size_t>(INT_MAX)) return 0;
  rBytes.SetSize(static_cast<int>(total));
  BYTE* pAt = rBytes.GetData();

  QRL_HEADER header{};
  header.wFormat = kQrlFormatNumber;
  // These casts keep only the low bits: 65536 vertices would be stored as 0 while all their
  // records still followed. The limits must have been checked before.
  header.wVertexNum = static_cast<WORD>(m_aVertex.GetSize());
  header.wUVNum = static_cast<WORD>(m_aUV.GetSize());
  header.wFaceNum = static_cast<WORD>(m_aFace.GetSize());
  header.byMaterialNum = static_cast<BYTE>(m_aMaterial.GetSize());
  header.byJointNum = static_cast<BYTE>(m_aJoint.GetSize());
  header.byMotionNum = static_cast<BYTE>(m_aMotion.GetSize());
  header.byExtraNum = static_cast<BYTE>(m_aExtra.GetSize());
  PutHeader(CQrlRecordBytes(pAt), header);
  pAt += kQrlHeaderSize;

  PutInfo(CQrlRecordBytes(pAt), m_dtInfo);
  pAt += kQrlInfoSize;

  for (int i = 0; i < m_aVertex.GetSize(); ++i, pAt += kQrlVertexSize) PutVertex(CQrlRecordBytes(pAt), m_aVertex[i]);
  for (int i = 0; i < m_aUV.GetSize(); ++i, pAt += kQrlUVSize) {
    CQrlRecordBytes uv(pAt);
    uv.PutFloat(0, m_aUV[i].u);
    uv.PutFloat(4, m_aUV[i].v);
  }
  for (int i = 0; i < m_aFace.GetSize(); ++i, pAt += kQrlFaceSize) PutFace(CQrlRecordBytes(pAt), m_aFace[i]);
  for (int i = 0; i < m_aMaterial.GetSize(); ++i, pAt += kQrlMaterialSize)
    PutMaterial(CQrlRecordBytes(pAt), m_aMaterial[i]);
  for (int i = 0; i < m_aExtra.GetSize(); ++i, pAt += kQrlExtraSize)
    CQrlRecordBytes(pAt).PutBytes(0, m_aExtra[i].byData, kQrlExtraSize);
  for (int i = 0; i < m_aJoint.GetSize(); ++i, pAt += kQrlJointSize) PutJoint(CQrlRecordBytes(pAt), m_aJoint[i]);

  for (int m = 0; m < m_aMotion.GetSize(); ++m) {
    const CQrlMotion& motion = *m_aMotion.GetAt(m);
    PutMotion(CQrlRecordBytes(pAt), motion);
    pAt += kQrlMotionSize;
    for (int t = 0; t < motion.m_aTrack.GetSize(); ++t) {
      const CQrlMotionTrack& track = *motion.m_aTrack.GetAt(t);
      PutTrack(CQrlRecordBytes(pAt), track);
      pAt += kQrlTrackSize;
      for (int i = 0; i < track.m_aItem.GetSize(); ++i, pAt += kQrlTrackItemSize)
        CQrlRecordBytes(pAt).PutBytes(0, track.m_aItem[i].byData, kQrlTrackItemSize);
      for (int k = 0; k < track.m_aKey.GetSize(); ++k, pAt += kQrlKeySize) PutKey(CQrlRecordBytes(pAt), track.m_aKey[k]);
    }
  }
  return 1;
}

int CQrlFileImage::Write(const char* pszPath) {
  CArrayBuffer<BYTE> bytes;
  // Building comes first so that an oversized image fails before opening with "wb" truncates an
  // existing file.
  if (!BuildBytes(bytes)) return 0;
  if (!Open(pszPath, "wb")) return 0;
  // Qualified because this class's own Write hides the base one.
  const int iWritten = CStdFile::Write(bytes.GetData(), bytes.GetSize());
  // Closes even after a short write; the result counts because buffered bytes may reach the disk
  // only now.
  const int iClosed = Close();
  return iWritten == bytes.GetSize() && iClosed ? 1 : 0;
}
