#include "QrlConvert.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ExportKeyMatrix.h"
#include "ExportNameNotice.h"
#include "ExportRecordRead.h"
#include "Math3D.h"
#include "SafeFileSave.h"
#include "vesk_text.h"
#include "windlg.h"
#include "windows.h"

namespace {

const char kErrorCaption[] = "エラー";
// Names the options dialog's check box by its own label (QrlExport.rc).
const char kPerMeshHint[] = "「メッシュ毎にファイルを出力」を選ぶと、メッシュ毎のファイルに出力できます";

// The joint's child ids that name joints of the table, in order.
std::vector<int> KnownChildren(const EXPORT_DATA& data, const EXPORT_JOINT& joint) {
  std::vector<int> children;
  const int* pIds = ElementsOf<int>(joint.m_pdtChildArray);
  for (int i = 0; i < CountOf(joint.m_pdtChildArray); ++i) {
    if (FindExportJoint(data, pIds[i]) != nullptr) children.push_back(pIds[i]);
  }
  return children;
}

// Keyword search that matches only at character starts, so that a keyword
// never begins on the second byte of a double-byte character.
bool NameHasKeyword(const char* pszName, const char* pszKeyword) {
  const size_t keyLength = std::strlen(pszKeyword);
  for (const char* p = pszName; *p != 0;) {
    if (std::strncmp(p, pszKeyword, keyLength) == 0) return true;
    p += vesk::text::IsCp932LeadByte(static_cast<unsigned char>(*p)) && p[1] != 0 ? 2 : 1;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Messages, and the limits of the format, checked before anything is built
// or written.

void ShowError(HWND hOwner, const char* pszWhat, const char* pszDetail) {
  CTextString text(pszWhat);
  if (pszDetail != nullptr) text = text + "\n" + pszDetail;
  MessageBoxA(hOwner, text, kErrorCaption, MB_OK | MB_ICONERROR);
}

void ShowItemError(HWND hOwner, const char* pszWhat, const char* pszLabel, const char* pszName) {
  CTextString detail(pszLabel);
  detail = detail + ": " + pszName;
  ShowError(hOwner, pszWhat, detail);
}

class CQrlLimitCheck {
 public:
  CQrlLimitCheck(const EXPORT_DATA& data, HWND hOwner) : m_data(data), m_hOwner(hOwner) {}

  // Everything every file carries: materials, joints and motions.
  int CheckShared() const {
    if (!CheckCount(CountOf(m_data.m_pdtMaterialArray), kQrlMaxCount8, "マテリアルが255個を超えています")) return 0;
    if (!CheckCount(CountOf(m_data.m_pdtJointArray), kQrlMaxCount8, "ジョイントが255個を超えています")) return 0;
    if (!CheckCount(CountOf(m_data.m_pdtMotionArray), kQrlMaxCount8, "モーションが255個を超えています")) return 0;
    return CheckMaterials() && CheckJoints() && CheckKeys();
  }

  // One file's geometry; pszMesh names the mesh in one-file-per-mesh mode.
  // pszHint follows the message (the way to write what one file cannot hold).
  int CheckGeometry(int iVertices, int iUVs, int iFaces, const char* pszMesh, const char* pszHint = nullptr) const {
    const char* pszLabel = pszMesh != nullptr ? "メッシュ" : nullptr;
    return CheckCount(iVertices, kQrlMaxCount16, "頂点が65535個を超えています", pszLabel, pszMesh, pszHint) &&
           CheckCount(iUVs, kQrlMaxCount16, "UVが65535個を超えています", pszLabel, pszMesh, pszHint) &&
           CheckCount(iFaces, kQrlMaxCount16, "面が65535個を超えています", pszLabel, pszMesh, pszHint);
  }

 private:
  int CheckCount(int iCount, int iLimit, const char* pszWhat, const char* pszLabel = nullptr,
                 const char* pszName = nullptr, const char* pszHint = nullptr) const {
    if (iCount <= iLimit) return 1;
    if (pszLabel != nullptr)
      ShowItemError(m_hOwner, pszWhat, pszLabel, pszName);
    else
      ShowError(m_hOwner, pszWhat, pszHint);
    return 0;
  }

  int CheckMaterials() const {
    const EXPORT_MATERIAL* pMaterials = ElementsOf<EXPORT_MATERIAL>(m_data.m_pdtMaterialArray);
    for (int i = 0; i < CountOf(m_data.m_pdtMaterialArray); ++i) {
      const EXPORT_MATERIAL& material = pMaterials[i];
      if (material.m_byTexture == 1 && std::strlen(material.m_szTexture) > kQrlTextureNameMax) {
        ShowItemError(m_hOwner, "テクスチャファイル名が63文字を超えています", "マテリアル", material.m_szName);
        return 0;
      }
    }
    return 1;
  }

  int CheckJoints() const {
    const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(m_data.m_pdtJointArray);
    for (int i = 0; i < CountOf(m_data.m_pdtJointArray); ++i) {
      const EXPORT_JOINT& joint = pJoints[i];
      const char* pszWhat = nullptr;
      if (joint.m_iId < 0 || joint.m_iId > kQrlMaxCount8)
        pszWhat = "ジョイントIDが0から255の範囲外です";
      else if (KnownChildren(m_data, joint).size() > kQrlMaxChildren)
        pszWhat = "子ジョイントが10個を超えています";
      if (pszWhat != nullptr) {
        ShowItemError(m_hOwner, pszWhat, "ジョイント", joint.m_szName);
        return 0;
      }
    }
    return 1;
  }

  int CheckKeys() const {
    const EXPORT_MOTION* pMotions = ElementsOf<EXPORT_MOTION>(m_data.m_pdtMotionArray);
    const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(m_data.m_pdtJointArray);
    for (int m = 0; m < CountOf(m_data.m_pdtMotionArray); ++m) {
      for (int j = 0; j < CountOf(m_data.m_pdtJointArray); ++j) {
        const EXPORT_JOINTMOTION* pTrack =
            FindExportJointMotion(pMotions[m].m_iMotionId, pJoints[j].m_pdtMotionArray);
        if (pTrack == nullptr) continue;
        const char* pszWhat = nullptr;
        if (CountOf(pTrack->m_pdtKeyFrameArray) > kQrlMaxCount16) pszWhat = "キーが65535個を超えています";
        const EXPORT_KEYFRAME* pKeys = ElementsOf<EXPORT_KEYFRAME>(pTrack->m_pdtKeyFrameArray);
        for (int k = 0; pszWhat == nullptr && k < CountOf(pTrack->m_pdtKeyFrameArray); ++k) {
          if (pKeys[k].m_iFrame < 0 || pKeys[k].m_iFrame > kQrlMaxCount16)
            pszWhat = "キーのフレーム番号が0から65535の範囲外です";
        }
        if (pszWhat != nullptr) {
          CTextString detail("モーション: ");
          detail = detail + pMotions[m].m_szName + "\nジョイント: " + pJoints[j].m_szName;
          ShowError(m_hOwner, pszWhat, detail);
          return 0;
        }
      }
    }
    return 1;
  }

  const EXPORT_DATA& m_data;
  HWND m_hOwner;
};

// The text cut to at most iBytes bytes, between characters.
std::string CutQrlText(const char* pszText, int iBytes) {
  std::vector<char> field(static_cast<size_t>(iBytes) + 1);
  CopyQrlText(field.data(), iBytes + 1, pszText);
  return field.data();
}

// The names the joints are written with, in table order, made once for the
// whole export (every file of one export names its joints alike). A name
// that fits its field stays as it is; a longer one is cut at the field's
// limit, between characters, and when that cut is another joint's name it is
// cut shorter to make room for "_2", "_3", ... Joints a file tells apart by
// name only (a reader binding tracks to bones) stay apart.
class CQrlJointNames {
 public:
  explicit CQrlJointNames(const EXPORT_DATA& data) {
    const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(data.m_pdtJointArray);
    const int iCount = CountOf(data.m_pdtJointArray);
    std::set<std::string> taken;
    for (int i = 0; i < iCount; ++i) {
      if (std::strlen(pJoints[i].m_szName) <= kQrlJointNameMax) taken.insert(pJoints[i].m_szName);
    }
    for (int i = 0; i < iCount; ++i) {
      const char* pszName = pJoints[i].m_szName;
      if (std::strlen(pszName) <= kQrlJointNameMax) {
        m_names.push_back(pszName);
        continue;
      }
      std::string cut = CutQrlText(pszName, kQrlJointNameMax);
      for (int n = 2; taken.count(cut) != 0; ++n) {
        const std::string suffix = std::string("_").append(std::to_string(n));
        cut = CutQrlText(pszName, kQrlJointNameMax - static_cast<int>(suffix.size())) + suffix;
      }
      taken.insert(cut);
      m_names.push_back(cut);
      m_report += RenamedLine("ジョイント", pszName, cut);
    }
    if (!m_report.empty())
      m_report = "ジョイント名が20文字を超えています\n次のジョイント名は20文字までに切り詰めて出力しました" + m_report;
  }

  const std::string& NameAt(int i) const { return m_names[static_cast<size_t>(i)]; }
  // One message, once the files are written, names every joint cut and what
  // it became; the export goes on.
  void Report(HWND hOwner) const { ShowRenamedNames(hOwner, m_report); }

 private:
  std::vector<std::string> m_names;
  std::string m_report;
};

// ---------------------------------------------------------------------------
// Building one image.

class CQrlImageBuilder {
 public:
  CQrlImageBuilder(const EXPORT_DATA& data, const CQrlJointNames& jointNames, CQrlFileImage& image)
      : m_data(data), m_jointNames(jointNames), m_image(image) {}

  void AddMaterials();
  // Room for the geometry of the meshes about to be appended.
  void ReserveGeometry(int iVertices, int iUVs, int iFaces);
  // Appends the mesh's vertices, UVs and faces after those already there;
  // its indices move by the counts already there.
  void AppendMesh(const EXPORT_MESH& mesh);
  void AddJoints();
  void AddMotions();
  void SetBounds(const char* pszMeshName);

 private:
  BYTE RoleOf(int iMaterial) const;

  const EXPORT_DATA& m_data;
  const CQrlJointNames& m_jointNames;
  CQrlFileImage& m_image;
  int m_iRideIndex = -1;
  int m_iHitIndex = -1;
  int m_iNullIndex = -1;
  int m_iVertexOffset = 0;
  int m_iUVOffset = 0;
  int m_iFaceCount = 0;
};

void CQrlImageBuilder::AddMaterials() {
  const EXPORT_MATERIAL* pMaterials = ElementsOf<EXPORT_MATERIAL>(m_data.m_pdtMaterialArray);
  const int iCount = CountOf(m_data.m_pdtMaterialArray);
  m_image.m_aMaterial.SetSize(iCount);
  for (int i = 0; i < iCount; ++i) {
    const EXPORT_MATERIAL& source = pMaterials[i];
    QRL_MATERIAL& material = m_image.m_aMaterial[i];
    for (int c = 0; c < 4; ++c) material.byColor[c] = QrlColorByte(source.m_fDiffuse[c]);
    // A later material with a keyword takes the role over from an earlier one.
    if (NameHasKeyword(source.m_szName, "MAT_RIDE")) m_iRideIndex = i;
    if (NameHasKeyword(source.m_szName, "MAT_HIT")) m_iHitIndex = i;
    if (NameHasKeyword(source.m_szName, "MAT_NULL")) m_iNullIndex = i;
    material.byTexture = source.m_byTexture;
    if (source.m_byTexture == 1) CopyQrlText(material.szTexture, sizeof(material.szTexture), source.m_szTexture);
  }
}

BYTE CQrlImageBuilder::RoleOf(int iMaterial) const {
  // "No role material" is -1 too; a face without a material plays no role.
  if (iMaterial < 0) return QRLROLE_NORMAL;
  if (iMaterial == m_iNullIndex) return QRLROLE_NULL;
  if (iMaterial == m_iRideIndex) return QRLROLE_RIDE;
  if (iMaterial == m_iHitIndex) return QRLROLE_HIT;
  return QRLROLE_NORMAL;
}

void CQrlImageBuilder::ReserveGeometry(int iVertices, int iUVs, int iFaces) {
  m_image.m_aVertex.SetSize(iVertices);
  m_image.m_aUV.SetSize(iUVs);
  m_image.m_aFace.SetSize(iFaces);
}

void CQrlImageBuilder::AppendMesh(const EXPORT_MESH& mesh) {
  const int iVertices = VertexCountOf(mesh);
  const EXPORT_VERTEXARRAY* pVertexArray = mesh.m_pdtVertexArray;
  const int iInfluences = InfluenceCountOf(mesh);
  for (int i = 0; i < iVertices; ++i) {
    const EXPORT_VERTEX& source = pVertexArray->m_pdtVertex[i];
    QRL_VERTEX& vertex = m_image.m_aVertex[m_iVertexOffset + i];
    std::memcpy(vertex.fPos, source.m_fPos, sizeof(vertex.fPos));
    for (int k = 0; k < iInfluences; ++k) {
      if (source.m_piJointId != nullptr) vertex.byJointId[k] = static_cast<BYTE>(source.m_piJointId[k] & 0xFF);
      if (source.m_pfWeight != nullptr) vertex.fWeight[k] = source.m_pfWeight[k];
    }
  }

  const int iUVs = UVCountOf(mesh);
  for (int i = 0; i < iUVs; ++i) {
    QRL_UV& uv = m_image.m_aUV[m_iUVOffset + i];
    uv.u = mesh.m_pdtTexUVArray->m_pfUV[2 * i];
    uv.v = mesh.m_pdtTexUVArray->m_pfUV[2 * i + 1];
  }

  const EXPORT_FACE* pFaces = ElementsOf<EXPORT_FACE>(mesh.m_pdtFaceArray);
  for (int i = 0; i < CountOf(mesh.m_pdtFaceArray); ++i) {
    const EXPORT_FACE& source = pFaces[i];
    const int iCorners = CornersOf(source);
    if (iCorners == 0) continue;
    QRL_FACE& face = m_image.m_aFace[m_iFaceCount++];
    face.byVertexNum = static_cast<BYTE>(iCorners);
    for (int j = 0; j < iCorners; ++j) {
      face.wVertex[j] = static_cast<WORD>(m_iVertexOffset + source.m_iVertex[j]);
      face.wTexUV[j] = static_cast<WORD>(m_iUVOffset + source.m_iTexUV[j]);
    }
    face.byMaterial = static_cast<BYTE>(source.m_iMaterial & 0xFF);
    face.byRole = RoleOf(source.m_iMaterial);
  }
  m_iVertexOffset += iVertices;
  m_iUVOffset += iUVs;
}

void CQrlImageBuilder::AddJoints() {
  const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(m_data.m_pdtJointArray);
  const int iCount = CountOf(m_data.m_pdtJointArray);
  m_image.m_aJoint.SetSize(iCount);
  for (int i = 0; i < iCount; ++i) {
    const EXPORT_JOINT& source = pJoints[i];
    QRL_JOINT& joint = m_image.m_aJoint[i];
    joint.byId = static_cast<BYTE>(source.m_iId & 0xFF);
    joint.byParentId = static_cast<BYTE>(source.m_iParentId & 0xFF);
    CMatrix4 inverseRest;
    // 0 - x, not -x: a joint at the origin gets +0, as everywhere else.
    CMatrix4::Translation(inverseRest, 0.0f - source.m_fPos[0], 0.0f - source.m_fPos[1], 0.0f - source.m_fPos[2]);
    std::memcpy(joint.fInvRest, inverseRest.m, sizeof(joint.fInvRest));
    // The field holds 20 bytes and the NUL; the rest of it stays 0.
    CopyQrlText(joint.szName, kQrlJointNameMax + 1, m_jointNames.NameAt(i).c_str());
    const std::vector<int> children = KnownChildren(m_data, source);
    for (size_t c = 0; c < children.size() && c < kQrlMaxChildren; ++c)
      joint.byChildId[c] = static_cast<BYTE>(children[c] & 0xFF);
  }
}

void CQrlImageBuilder::AddMotions() {
  const EXPORT_MOTION* pMotions = ElementsOf<EXPORT_MOTION>(m_data.m_pdtMotionArray);
  const EXPORT_JOINT* pJoints = ElementsOf<EXPORT_JOINT>(m_data.m_pdtJointArray);
  const int iJoints = CountOf(m_data.m_pdtJointArray);
  for (int m = 0; m < CountOf(m_data.m_pdtMotionArray); ++m) {
    CQrlMotion* pMotion = new CQrlMotion;
    m_image.m_aMotion.Add(pMotion);
    pMotion->m_strName = pMotions[m].m_szName;
    pMotion->m_aTrack.SetSize(iJoints);
    for (int j = 0; j < iJoints; ++j) {
      CQrlMotionTrack* pTrack = new CQrlMotionTrack;
      pMotion->m_aTrack.SetAt(j, pTrack);
      pTrack->m_byJointId = static_cast<BYTE>(pJoints[j].m_iId & 0xFF);
      // A joint without keys for the motion keeps an empty track.
      const EXPORT_JOINTMOTION* pSource = FindExportJointMotion(pMotions[m].m_iMotionId, pJoints[j].m_pdtMotionArray);
      if (pSource == nullptr) continue;
      const EXPORT_KEYFRAME* pKeys = ElementsOf<EXPORT_KEYFRAME>(pSource->m_pdtKeyFrameArray);
      const int iKeys = CountOf(pSource->m_pdtKeyFrameArray);
      pTrack->m_aKey.SetSize(iKeys);
      for (int k = 0; k < iKeys; ++k) {
        QRL_KEY& key = pTrack->m_aKey[k];
        key.wFrame = static_cast<WORD>(pKeys[k].m_iFrame & 0xFFFF);
        if (key.wFrame > pMotion->m_wLength) pMotion->m_wLength = key.wFrame;
        ExportKeyMatrix(key.fMatrix, pKeys[k], pJoints[j]);
      }
    }
  }
}

void CQrlImageBuilder::SetBounds(const char* pszMeshName) {
  QRL_INFO info;
  m_image.GetInfoBlock(info);
  CVector3 minimum{0.0f, 0.0f, 0.0f}, maximum{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < m_image.m_aVertex.GetSize(); ++i) {
    const float* p = m_image.m_aVertex[i].fPos;
    const CVector3 position{p[0], p[1], p[2]};
    if (i == 0) {
      minimum = maximum = position;
    } else {
      CVector3::Minimize(minimum, minimum, position);
      CVector3::Maximize(maximum, maximum, position);
    }
  }
  CVector3 extent, half, center;
  CVector3::Subtract(extent, maximum, minimum);
  CVector3::Scale(half, extent, 0.5f);
  CVector3::Add(center, minimum, half);
  info.fSphereCenter[0] = center.x;
  info.fSphereCenter[1] = center.y;
  info.fSphereCenter[2] = center.z;
  info.fSphereRadius = CVector3::Length(extent) / 2.0f;
  std::memcpy(info.fBoxMin, &minimum, sizeof(info.fBoxMin));
  std::memcpy(info.fBoxMax, &maximum, sizeof(info.fBoxMax));
  if (pszMeshName != nullptr) CopyQrlText(info.szMeshName, sizeof(info.szMeshName), pszMeshName);
  m_image.SetInfoBlock(info);
}

// Writes the image under the set's temporary name for the target; 0 after
// the message when it cannot.
int WriteImage(CQrlFileImage& image, CSafeFileSet& files, const char* pszTarget, HWND hOwner) {
  if (image.Write(files.AddFile(pszTarget))) return 1;
  files.DiscardAll();
  ShowItemError(hOwner, "ファイルを書き込めませんでした", "ファイル", pszTarget);
  return 0;
}

int CommitFiles(CSafeFileSet& files, HWND hOwner) {
  if (files.CommitAll()) return 1;
  ShowItemError(hOwner, "ファイルを書き込めませんでした", "ファイル", files.GetFailedTarget());
  return 0;
}

}  // namespace

BYTE QrlColorByte(float fComponent) {
  if (!(fComponent > 0.0f)) return 0;  // NaN too
  if (fComponent >= 1.0f) return 255;
  return static_cast<BYTE>(static_cast<int>(fComponent * 255.0));
}

void MakePerMeshPath(CTextString& rOut, const char* pszPath, int n) {
  const CTextString path(pszPath);
  CTextString folder, title, extension, number;
  const BOOL bHasFolder = path.GetDirectory(folder);
  path.GetFileTitle(title);
  const BOOL bHasExtension = path.GetExtension(extension);
  number.FormatInt(n, 0, TSFMT_NOPAD);
  rOut = bHasFolder ? folder + "/" : CTextString();
  rOut = rOut + title + "_" + number;
  if (bHasExtension) rOut = rOut + "." + extension;
}

int ExportQrlSingleFile(const EXPORT_DATA* pData, const char* pszPath, HWND hOwner) {
  const CQrlLimitCheck limits(*pData, hOwner);
  if (!limits.CheckShared()) return 0;
  const EXPORT_MESH* pMeshes = ElementsOf<EXPORT_MESH>(pData->m_pdtMeshArray);
  const int iMeshes = CountOf(pData->m_pdtMeshArray);
  // A character whose meshes each fit a file of their own is told how to
  // write it; where one mesh alone is too big, that way would fail too.
  bool bEachMeshFits = true;
  for (int i = 0; i < iMeshes; ++i) {
    const EXPORT_MESH& mesh = pMeshes[i];
    if (VertexCountOf(mesh) > kQrlMaxCount16 || UVCountOf(mesh) > kQrlMaxCount16 || FaceCountOf(mesh) > kQrlMaxCount16)
      bEachMeshFits = false;
  }
  const char* pszHint = bEachMeshFits ? kPerMeshHint : nullptr;
  int iVertices = 0, iUVs = 0, iFaces = 0;
  for (int i = 0; i < iMeshes; ++i) {
    // Checked as they grow, so that no sum runs far past its limit.
    iVertices += VertexCountOf(pMeshes[i]);
    iUVs += UVCountOf(pMeshes[i]);
    iFaces += FaceCountOf(pMeshes[i]);
    if (!limits.CheckGeometry(iVertices, iUVs, iFaces, nullptr, pszHint)) return 0;
  }

  const CQrlJointNames jointNames(*pData);
  CQrlFileImage image;
  CQrlImageBuilder builder(*pData, jointNames, image);
  builder.AddMaterials();
  builder.ReserveGeometry(iVertices, iUVs, iFaces);
  for (int i = 0; i < iMeshes; ++i) builder.AppendMesh(pMeshes[i]);
  builder.AddJoints();
  builder.AddMotions();
  builder.SetBounds(nullptr);

  CSafeFileSet files;
  if (!WriteImage(image, files, pszPath, hOwner) || !CommitFiles(files, hOwner)) return 0;
  jointNames.Report(hOwner);
  return 1;
}

int ExportQrlPerMesh(const EXPORT_DATA* pData, const char* pszPath, HWND hOwner) {
  const CQrlLimitCheck limits(*pData, hOwner);
  if (!limits.CheckShared()) return 0;
  const EXPORT_MESH* pMeshes = ElementsOf<EXPORT_MESH>(pData->m_pdtMeshArray);
  const int iMeshes = CountOf(pData->m_pdtMeshArray);
  for (int i = 0; i < iMeshes; ++i) {
    const EXPORT_MESH& mesh = pMeshes[i];
    if (!limits.CheckGeometry(VertexCountOf(mesh), UVCountOf(mesh), FaceCountOf(mesh), mesh.m_szName)) return 0;
  }

  // Every file is written before any target is replaced, so a failure leaves
  // the folder as it was.
  const CQrlJointNames jointNames(*pData);
  CSafeFileSet files;
  for (int i = 0; i < iMeshes; ++i) {
    const EXPORT_MESH& mesh = pMeshes[i];
    CQrlFileImage image;
    CQrlImageBuilder builder(*pData, jointNames, image);
    builder.AddMaterials();
    builder.ReserveGeometry(VertexCountOf(mesh), UVCountOf(mesh), FaceCountOf(mesh));
    builder.AppendMesh(mesh);
    builder.AddJoints();
    builder.AddMotions();
    builder.SetBounds(mesh.m_szName);
    CTextString target;
    MakePerMeshPath(target, pszPath, i);
    if (!WriteImage(image, files, target, hOwner)) return 0;
  }
  if (!CommitFiles(files, hOwner)) return 0;
  jointNames.Report(hOwner);
  return 1;
}
