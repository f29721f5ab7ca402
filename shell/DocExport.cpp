// The export command: the export plug-ins of the program's Export folder,
// the target file, the options, and the export records built from the
// document. Every id taken from the document is checked against the table
// it indexes before it is used; what is out of range becomes 0 (the root
// joint, the first material or vertex).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Cp932Text.h"
#include "DGExportOption.h"
#include "ExportHost.h"
#include "ExportRecords.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MaterialList.h"
#include "MeshContainer.h"
#include "Pose.h"
#include "ProgramFolder.h"
#include "ProgramHost.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "afx_app.h"
#include "afx_filefind.h"
#include "afxdlgs.h"

namespace {

// One plug-in of the Export folder as the file dialog offers it.
struct ExportPluginEntry {
  std::string filter;     // "description(*.ext)|*.ext|"
  std::string extension;  // up to three characters
  std::string path;
};

// A text of the block, which the host already ended within its field.
std::string BoundedText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The extension names a file type in the dialog's pattern and is compared
// with the chosen file's: characters that would change a pattern or a path
// make the plug-in unusable.
bool IsUsableExtension(const std::string& extension) {
  if (extension.empty()) return false;
  for (char c : extension)
    if (c == '|' || c == '*' || c == '?' || c == '.' || c == '/' || c == '\\' || c == ';' || c == ' ') return false;
  return true;
}

void FindExportPlugins(std::vector<ExportPluginEntry>& plugins) {
  CTextString folder;
  GetAppDir(folder);
  CTextString pattern = folder + "/Export/*.DLL";
  CFileFind find;
  for (BOOL more = find.FindFile(pattern.GetPtr()); more;) {
    more = find.FindNextFile();
    if (find.IsDirectory()) continue;
    CMEExportDll dll;
    if (!dll.LoadExportDll(find.GetFilePath())) continue;
    EXPORT_DLL_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.iSize = sizeof(EXPORT_DLL_INFO);
    if (!dll.FileExportInfo(&info)) continue;
    ExportPluginEntry entry;
    entry.extension = BoundedText(info.szExtension, 3);
    if (!IsUsableExtension(entry.extension)) continue;
    // A '|' would end the description's field of the filter list early.
    std::string description = BoundedText(info.szDescription, sizeof(info.szDescription));
    for (char& c : description)
      if (c == '|') c = ' ';
    entry.filter = description + "(*." + entry.extension + ")|*." + entry.extension + "|";
    entry.path = find.GetFilePath();
    plugins.push_back(entry);
  }
}

// The path with its extension replaced, or added when it has none (the
// string's own reading, which steps over double-byte characters).
std::string WithExtension(const std::string& path, const std::string& extension) {
  CTextString old;
  const bool hasExtension = CTextString(path.c_str()).GetExtension(old) != 0;
  const size_t keep = hasExtension ? path.size() - static_cast<size_t>(old.GetLength()) - 1 : path.size();
  return path.substr(0, keep) + "." + extension;
}

// A copy of a char field of a model record that may lack its NUL.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Which joint ids the document has, for mapping unknown ids to the root.
class CJointIdTable {
 public:
  explicit CJointIdTable(const CMEJointList& joints) {
    m_iMax = joints.GetMaxId();
    m_aExists.assign(static_cast<size_t>(m_iMax) + 1, 0);
    ForEachElement(const_cast<CMEJointList&>(joints), [&](const CMEJoint* joint) {
      if (joint->ID >= 0 && joint->ID <= m_iMax) m_aExists[static_cast<size_t>(joint->ID)] = 1;
    });
  }
  int Map(int id) const { return IsKnown(id) ? id : 0; }
  bool IsKnown(int id) const { return id >= 0 && id <= m_iMax && m_aExists[static_cast<size_t>(id)]; }
  int GetMaxId() const { return m_iMax; }

 private:
  int m_iMax = 0;
  std::vector<char> m_aExists;
};

// Distinct joint ids among the influences above weight 0 of the vertices.
int CountUsedJoints(const EXPORT_VERTEXARRAY& vertices, int maxId) {
  std::vector<char> used(static_cast<size_t>(maxId < 0 ? 0 : maxId) + 1, 0);
  const int influences = vertices.m_iJointNum < 2 ? vertices.m_iJointNum : 2;
  for (int i = 0; i < vertices.m_iNum; ++i) {
    const EXPORT_VERTEX& v = vertices.m_pdtVertex[i];
    for (int k = 0; k < influences; ++k) {
      const int id = v.m_piJointId[k];
      if (v.m_pfWeight[k] > 0.0f && id >= 0 && id <= maxId) used[static_cast<size_t>(id)] = 1;
    }
  }
  int count = 0;
  for (char flag : used) count += flag;
  return count;
}

// The corner order of an exported face.
const int* ExportCornerOrder(int corners, int faceFlip) {
  static const int kPlain[4] = {0, 1, 2, 3};
  static const int kFlipTri[4] = {0, 2, 1, 3};
  static const int kFlipQuad[4] = {0, 3, 2, 1};
  if (!faceFlip) return kPlain;
  return corners == 3 ? kFlipTri : kFlipQuad;
}

void SetKey(EXPORT_KEYFRAME& key, int frame, const CVector3& pos, const CQuaternion& rot, const CVector3& scale,
            const DT_EXPORTOPTION& option) {
  key.m_iFrame = frame;
  key.m_fPos[0] = option.m_bMirror ? -pos.x : pos.x;
  key.m_fPos[1] = pos.y;
  key.m_fPos[2] = pos.z;
  CQuaternion r = rot;
  if (option.m_bMirror) CQuaternion::MirrorX(r, rot);
  key.m_fRot[0] = r.x;
  key.m_fRot[1] = r.y;
  key.m_fRot[2] = r.z;
  key.m_fRot[3] = r.w;
  key.m_fScale[0] = scale.x;
  key.m_fScale[1] = scale.y;
  key.m_fScale[2] = scale.z;
}

// The frames of the motion's keys over all joints, in any order: every joint
// is sampled at the same frames, so a pose keyed on one joint reaches the
// file whole.
std::vector<int> MotionKeyFrames(const CMEJointContainer& container, const CMEJointArray& joints, int motionId) {
  std::vector<int> frames;
  for (int i = 0; i < joints.GetSize(); ++i) {
    const CMEKeyFrameList* keys = container.GetKeyFrameList(joints[i]->ID, motionId);
    if (!keys) continue;
    ForEachElement(const_cast<CMEKeyFrameList&>(*keys), [&](const ME_KEYFRAME& key) { frames.push_back(key.FVAL); });
  }
  return frames;
}

}  // namespace

void CVeskDoc::OnMenuExport() {
  AddRunState("CVeskDoc::OnMenuExport");
  std::vector<ExportPluginEntry> plugins;
  FindExportPlugins(plugins);
  if (plugins.empty()) return;

  // The proposal always names a file a plug-in writes: the last target, or
  // the document's title (never the document itself) or "名称未設定" with
  // the first plug-in's extension.
  std::string name;
  const std::string extension = plugins.front().extension;
  CTextString text;
  if (m_strLastExportPath.GetLength() > 0) {
    name = m_strLastExportPath.GetPtr();
  } else if (GetPathName()[0] != '\0' && CTextString(GetPathName()).GetFileTitle(text) && text.GetLength() > 0) {
    name = std::string(text.GetPtr()) + "." + extension;
  } else {
    name = "名称未設定." + extension;
  }
  std::string filter;
  std::string offered;
  for (const ExportPluginEntry& plugin : plugins) {
    filter += plugin.filter;
    offered += (offered.empty() ? "*." : ", *.") + plugin.extension;
  }
  filter += "|";

  // A name no plug-in writes is said so, and the dialog comes again with
  // that name under the first plug-in's extension.
  for (;;) {
    CFileDialog dialog(FALSE, extension.c_str(), name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(),
                       nullptr);
    if (dialog.DoModal() != IDOK) return;
    const std::string target = dialog.GetPathName();
    const std::string chosen = dialog.GetFileExt();
    for (const ExportPluginEntry& plugin : plugins) {
      if (!vesk_cp932::EqualNoCase(plugin.extension.c_str(), chosen.c_str())) continue;
      m_strLastExportPath = target.c_str();
      MenuExportTo(plugin.path.c_str(), target.c_str());
      return;
    }
    AfxMessageBox(("この拡張子で出力できるプラグインがありません\n出力できるファイル: " + offered).c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
    name = WithExtension(target, extension);
  }
}

void CVeskDoc::MenuExportTo(LPCSTR dllPath, LPCSTR targetPath) {
  AddRunState("CVeskDoc::MenuExportTo");
  if (m_pMeshCont->GetVisibleMeshCount() == 0) {
    AfxMessageBox("出力するメッシュが1つ以上必要です", MB_OK);
    return;
  }
  CDGExportOption dialog(nullptr);
  if (dialog.DoModal() != IDOK) return;
  const DT_EXPORTOPTION option = CDGExportOption::GetStoredOption();

  EXPORT_DATA data;
  std::memset(&data, 0, sizeof(data));
  InitExportData(&data);
  CArrayBuffer<int> materialIndex;
  MenuExportTo_Material(data.m_pdtMaterialArray, materialIndex);
  MenuExportTo_Mesh(data.m_pdtMeshArray, materialIndex, option);
  MenuExportTo_Joint(data.m_pdtJointArray, option);
  MenuExportTo_Motion(data.m_pdtMotionArray);
  MenuExportTo_LMesh(data.m_pdtLMesh, data.m_pdtMeshArray);
  MenuExportTo_Suitable(&data);

  // The records go before the library: nothing of the tree outlives the
  // plug-in that read it, and nothing of the plug-in outlives the call.
  CMEExportDll dll;
  if (dll.LoadExportDll(dllPath)) dll.FileExport(&data, targetPath, GetHostWindow() ? GetHostWindow()->m_hWnd : nullptr);
  FreeExportData(&data);
  dll.FreeExportDll();
}

void CVeskDoc::MenuExportTo_Material(EXPORT_ARRAY* materials, CArrayBuffer<int>& materialIndex) {
  AddRunState("CVeskDoc::MenuExportTo_Material");
  CMaterialList list;
  std::vector<int> index;
  ForEachElement(m_pMeshCont->GetMeshList(), [&](CMEMesh* mesh) {
    if (!mesh->m_iVisible) return;
    const CMEMaterialArray& meshMaterials = mesh->GetMaterials();
    for (int i = 0; i < meshMaterials.GetSize(); ++i) {
      ME_MATERIAL source;
      std::memset(&source, 0, sizeof(source));
      if (meshMaterials[i]) meshMaterials[i]->GetMaterial(source);
      // The names are held to their fields before they are compared.
      source.MNM[sizeof(source.MNM) - 1] = '\0';
      source.TNM[sizeof(source.TNM) - 1] = '\0';
      int found = list.FindMach(source);
      if (found < 0) {
        EXPORT_MATERIAL record;
        InitExportMaterial(&record);
        record.m_byTexture = source.m_byTexture != 0 ? 1 : 0;
        SetExportText(record.m_szTexture, sizeof(record.m_szTexture), source.TNM);
        SetExportText(record.m_szName, sizeof(record.m_szName), source.MNM);
        std::memcpy(record.m_fDiffuse, source.DEF, sizeof(record.m_fDiffuse));
        std::memcpy(record.m_fAmbient, source.AMB, sizeof(record.m_fAmbient));
        std::memcpy(record.m_fSpecular, source.SPE, sizeof(record.m_fSpecular));
        std::memcpy(record.m_fEmissive, source.EMI, sizeof(record.m_fEmissive));
        record.m_fPower = source.POW;
        list.AddTail(record);
        found = list.GetSize() - 1;
      }
      index.push_back(found);
    }
  });
  materialIndex.SetSize(static_cast<int>(index.size()));
  for (size_t i = 0; i < index.size(); ++i) materialIndex[static_cast<int>(i)] = index[i];
  CheckErrorParam(list.GetSize() > 0, "LISTMaterialWork.GetSize()", list.GetSize(), -1, -1);
  InitExportMaterialArray(materials, list.GetSize());
  int i = 0;
  ForEachElement(list, [&](const EXPORT_MATERIAL& record) { GetExportElements<EXPORT_MATERIAL>(materials)[i++] = record; });
}

void CVeskDoc::MenuExportTo_Mesh(EXPORT_ARRAY* meshes, const CArrayBuffer<int>& materialIndex,
                                 const DT_EXPORTOPTION& option) {
  AddRunState("CVeskDoc::MenuExportTo_Mesh");
  InitExportMeshArray(meshes, m_pMeshCont->GetVisibleMeshCount());
  int k = 0, materialBase = 0;
  ForEachElement(m_pMeshCont->GetMeshList(), [&](CMEMesh* mesh) {
    if (!mesh->m_iVisible || k >= meshes->m_iNum) return;
    EXPORT_MESH* dest = &GetExportElements<EXPORT_MESH>(meshes)[k++];
    materialBase += MenuExportTo_Mesh_Sub(dest, *mesh, materialBase, materialIndex, option);
  });
}

int CVeskDoc::MenuExportTo_Mesh_Sub(EXPORT_MESH* dest, const CMEMesh& mesh, int materialBase,
                                    const CArrayBuffer<int>& materialIndex, const DT_EXPORTOPTION& option) {
  AddRunState("CVeskDoc::MenuExportTo_Mesh_Sub");
  CheckErrorParam(materialIndex.GetSize() > 0, "ARYMaterialIndex.GetSize() > 0", materialIndex.GetSize(), -1,
                              -1);
  SetExportText(dest->m_szName, sizeof(dest->m_szName), mesh.m_txMeshName.GetPtr());
  SetExportText(dest->m_szFileName, sizeof(dest->m_szFileName), mesh.m_txFileName.GetPtr());
  dest->m_iMaxVertexJoint = 2;
  dest->m_iMaxFaceJoint = 4;
  const CJointIdTable joints(m_pJointCont->GetJointList());

  const int vertexCount = mesh.m_aVertices.GetSize();
  InitExportVertexArray(dest->m_pdtVertexArray, vertexCount, 2);
  for (int i = 0; i < vertexCount && i < dest->m_pdtVertexArray->m_iNum; ++i) {
    const ME_VERTEX& source = mesh.m_aVertices[i];
    EXPORT_VERTEX& v = dest->m_pdtVertexArray->m_pdtVertex[i];
    v.m_iId = source.ID;
    v.m_fPos[0] = option.m_bMirror ? -source.POS[0] : source.POS[0];
    v.m_fPos[1] = source.POS[1];
    v.m_fPos[2] = source.POS[2];
    // The weights the edit view skins with: without a first joint the vertex
    // stays at rest with the root; a second joint is marked by JIT[1] or
    // WEI[1] and takes 1 - WEI[0]; a lone first joint takes it all.
    const bool bound = source.JIT[0] != 0;
    const bool second = bound && (source.JIT[1] != 0 || source.WEI[1] != 0.0f);
    v.m_piJointId[0] = bound ? joints.Map(source.JIT[0]) : 0;
    v.m_pfWeight[0] = second ? source.WEI[0] : 1.0f;
    v.m_piJointId[1] = second ? joints.Map(source.JIT[1]) : 0;
    v.m_pfWeight[1] = second ? 1.0f - source.WEI[0] : 0.0f;
  }

  const int uvCount = mesh.m_aTexUVs.GetSize();
  const int faceCount = mesh.m_aFaces.GetSize();
  InitExportFaceArray(dest->m_pdtFaceArray, faceCount);
  for (int i = 0; i < faceCount && i < dest->m_pdtFaceArray->m_iNum; ++i) {
    const ME_FACE& source = mesh.m_aFaces[i];
    EXPORT_FACE& face = GetExportElements<EXPORT_FACE>(dest->m_pdtFaceArray)[i];
    face.m_iId = source.ID;
    const int corners = source.m_byVertex;
    if (corners == 3 || corners == 4) {
      face.m_iVertexNum = corners;
      const int* order = ExportCornerOrder(corners, option.m_bFaceFlip);
      for (int k = 0; k < corners; ++k) {
        const int vertex = source.UVR[order[k]];
        const int uv = source.UTX[order[k]];
        face.m_iVertex[k] = vertex >= 0 && vertex < vertexCount ? vertex : 0;
        face.m_iTexUV[k] = uv >= 0 && uv < uvCount ? uv : 0;
      }
    } else {
      // A plug-in reads as many corners as the count says; a face it cannot
      // read goes out without corners.
      CheckErrorParam(0, option.m_bFaceFlip ? "pdtSrc->m_byVertex:TRUE:" : "pdtSrc->m_byVertex:FALSE:",
                                  corners, -1, -1);
    }
    face.m_iNormal = source.m_byShowNormal;
    face.m_fNormal[0] = option.m_bMirror ? -source.NOR[0] : source.NOR[0];
    face.m_fNormal[1] = source.NOR[1];
    face.m_fNormal[2] = source.NOR[2];
    // A material the mesh does not have is none, not one of the next mesh's.
    const int slot = materialBase + source.MAT;
    const bool own = source.MAT >= 0 && source.MAT < mesh.GetMaterials().GetSize();
    face.m_iMaterial = own && slot < materialIndex.GetSize() ? materialIndex[slot] : 0;
  }

  if (uvCount == 0 || uvCount == vertexCount) {
    InitExportTexUVArray(dest->m_pdtTexUVArray, uvCount);
    for (int i = 0; i < uvCount && i < dest->m_pdtTexUVArray->m_iNum; ++i) {
      dest->m_pdtTexUVArray->m_pfUV[2 * i] = mesh.m_aTexUVs[i].UV[0];
      dest->m_pdtTexUVArray->m_pfUV[2 * i + 1] = mesh.m_aTexUVs[i].UV[1];
    }
  } else {
    // A document may share coordinates between corners (a mesh of one
    // coordinate for all its faces); the plug-ins take one coordinate per
    // vertex. Each vertex takes the coordinate of the first corner that
    // names it, and the corners index the coordinates by their vertex.
    InitExportTexUVArray(dest->m_pdtTexUVArray, vertexCount);
    std::vector<char> taken(static_cast<size_t>(vertexCount), 0);
    for (int i = 0; i < dest->m_pdtFaceArray->m_iNum; ++i) {
      EXPORT_FACE& face = GetExportElements<EXPORT_FACE>(dest->m_pdtFaceArray)[i];
      for (int k = 0; k < face.m_iVertexNum; ++k) {
        const int vertex = face.m_iVertex[k];
        if (!taken[static_cast<size_t>(vertex)]) {
          taken[static_cast<size_t>(vertex)] = 1;
          dest->m_pdtTexUVArray->m_pfUV[2 * vertex] = mesh.m_aTexUVs[face.m_iTexUV[k]].UV[0];
          dest->m_pdtTexUVArray->m_pfUV[2 * vertex + 1] = mesh.m_aTexUVs[face.m_iTexUV[k]].UV[1];
        }
        face.m_iTexUV[k] = vertex;
      }
    }
  }

  dest->m_iUseJointNum = CountUsedJoints(*dest->m_pdtVertexArray, joints.GetMaxId());
  CheckErrorParam(dest->m_iUseJointNum > 0, ":iUseCnt > 0", dest->m_iUseJointNum, -1, -1);
  const CMEJoint* placement = m_pJointCont->GetMeshParentJoint(mesh);
  const int parent = placement ? placement->m_iParentId : 0;
  dest->m_iParentJoint = parent != 0 && joints.IsKnown(parent) ? parent : -1;
  return mesh.GetMaterials().GetSize();
}

void CVeskDoc::MenuExportTo_Joint(EXPORT_ARRAY* jointArray, const DT_EXPORTOPTION& option) {
  AddRunState("CVeskDoc::MenuExportTo_Joint");
  const int density = option.m_iDensity < 1 ? 1 : (option.m_iDensity > 100 ? 100 : option.m_iDensity);
  const int step = 100 / density;
  CMEJointArray joints(FALSE);
  m_pJointCont->GetJointView(joints);
  CArrayBuffer<ME_MOTIONFRAMEDATA> motions;
  m_pJointCont->GetExportMotions(motions);
  CMEDLLWeightArray plugins;
  m_pJointCont->GetWeightDllList().GetArray(plugins);

  // The sample frames of each motion, the same for every joint.
  std::vector<std::vector<int>> motionFrames;
  for (int m = 0; m < motions.GetSize(); ++m) {
    const int length = m_pJointCont->GetMotionLength(motions[m].ID);
    motionFrames.push_back(MakeExportSampleFrames(length, step, MotionKeyFrames(*m_pJointCont, joints, motions[m].ID)));
  }

  InitExportJointArray(jointArray, joints.GetSize());
  for (int i = 0; i < joints.GetSize() && i < jointArray->m_iNum; ++i) {
    const CMEJoint& joint = *joints[i];
    EXPORT_JOINT& dest = GetExportElements<EXPORT_JOINT>(jointArray)[i];
    SetExportText(dest.m_szName, sizeof(dest.m_szName), joint.JNM.GetPtr());
    dest.m_fPos[0] = option.m_bMirror ? -joint.OPOS.x : joint.OPOS.x;
    dest.m_fPos[1] = joint.OPOS.y;
    dest.m_fPos[2] = joint.OPOS.z;
    const CMEJoint* parent = joint.ID != 0 ? joints.GetJoint(joint.m_iParentId) : nullptr;
    if (parent) {
      const float dx = joint.OPOS.x - parent->OPOS.x;
      dest.m_fOffset[0] = option.m_bMirror ? -dx : dx;
      dest.m_fOffset[1] = joint.OPOS.y - parent->OPOS.y;
      dest.m_fOffset[2] = joint.OPOS.z - parent->OPOS.z;
    }
    dest.m_iId = joint.ID;
    dest.m_iParentId = joint.m_iParentId;
    dest.m_iUserId = joint.UID;
    InitExportIntArray(dest.m_pdtChildArray, joint.GetChildIds().GetSize());
    int c = 0;
    ForEachElement(const_cast<CQZListDWORD&>(joint.GetChildIds()), [&](DWORD child) {
      if (c < dest.m_pdtChildArray->m_iNum) GetExportElements<int>(dest.m_pdtChildArray)[c++] = static_cast<int>(child);
    });

    InitExportJointMotionArray(dest.m_pdtMotionArray, motions.GetSize());
    for (int m = 0; m < motions.GetSize() && m < dest.m_pdtMotionArray->m_iNum; ++m) {
      EXPORT_JOINTMOTION& track = GetExportElements<EXPORT_JOINTMOTION>(dest.m_pdtMotionArray)[m];
      track.m_iMotionId = motions[m].ID;
      const CMEKeyFrameList* keys = m_pJointCont->GetKeyFrameList(joint.ID, motions[m].ID);
      const CVector3 zero = {0.0f, 0.0f, 0.0f}, one = {1.0f, 1.0f, 1.0f};
      const CQuaternion identity = {0.0f, 0.0f, 0.0f, 1.0f};
      if (!keys || keys->GetSize() == 0) {
        // A joint without keys holds its rest pose: one key at frame 0, which
        // no motion length or frame scale moves (a second key at frame 1 ran
        // past a motion of length 0 and lagged behind the scaled keys of the
        // other joints).
        InitExportKeyFrameArray(track.m_pdtKeyFrameArray, 1);
        if (track.m_pdtKeyFrameArray->m_iNum == 1)
          SetKey(GetExportElements<EXPORT_KEYFRAME>(track.m_pdtKeyFrameArray)[0], 0, zero, identity, one, option);
        continue;
      }
      const std::vector<int>& frames = motionFrames[static_cast<size_t>(m)];
      InitExportKeyFrameArray(track.m_pdtKeyFrameArray, static_cast<int>(frames.size()));
      for (int k = 0; k < track.m_pdtKeyFrameArray->m_iNum; ++k) {
        CVector3 pos = zero, scale = one;
        CQuaternion rot = identity;
        EvalJointAtFrame(joint, pos, rot, scale, motions[m].ID, frames[static_cast<size_t>(k)], plugins);
        const int frame = static_cast<int>(static_cast<float>(frames[static_cast<size_t>(k)]) * option.m_fFrameScale);
        SetKey(GetExportElements<EXPORT_KEYFRAME>(track.m_pdtKeyFrameArray)[k], frame, pos, rot, scale, option);
      }
    }
  }
}

void CVeskDoc::MenuExportTo_Motion(EXPORT_ARRAY* motionArray) {
  AddRunState("CVeskDoc::MenuExportTo_Motion");
  CArrayBuffer<ME_MOTIONFRAMEDATA> motions;
  m_pJointCont->GetExportMotions(motions);
  InitExportMotionArray(motionArray, motions.GetSize());
  for (int i = 0; i < motions.GetSize() && i < motionArray->m_iNum; ++i) {
    EXPORT_MOTION& dest = GetExportElements<EXPORT_MOTION>(motionArray)[i];
    dest.m_iMotionId = motions[i].ID;
    SetExportText(dest.m_szName, sizeof(dest.m_szName), FieldText(motions[i].NAME).c_str());
  }
}

void CVeskDoc::MenuExportTo_LMesh(EXPORT_MESH* merged, const EXPORT_ARRAY* meshes) {
  AddRunState("CVeskDoc::MenuExportTo_LMesh");
  merged->m_iMaxVertexJoint = 2;
  merged->m_iMaxFaceJoint = 4;
  merged->m_iParentJoint = -1;
  const EXPORT_MESH* parts = GetExportElements<EXPORT_MESH>(meshes);
  const int count = meshes->m_iNum;
  const int influences = count > 0 ? parts[0].m_pdtVertexArray->m_iJointNum : 2;
  int totalVertices = 0, totalFaces = 0;
  for (int m = 0; m < count; ++m) {
    CheckErrorParam(influences == parts[m].m_pdtVertexArray->m_iJointNum,
                                "iJoint == pdtMeshSrc->m_pdtVertexArray->m_iJointNum", influences,
                                parts[m].m_pdtVertexArray->m_iJointNum, -1);
    totalVertices += parts[m].m_pdtVertexArray->m_iNum;
    totalFaces += parts[m].m_pdtFaceArray->m_iNum;
  }

  InitExportVertexArray(merged->m_pdtVertexArray, totalVertices, influences);
  InitExportTexUVArray(merged->m_pdtTexUVArray, totalVertices);
  InitExportFaceArray(merged->m_pdtFaceArray, totalFaces);
  int vertexOffset = 0, faceOffset = 0;
  for (int m = 0; m < count; ++m) {
    const EXPORT_MESH& part = parts[m];
    const EXPORT_VERTEXARRAY& vertices = *part.m_pdtVertexArray;
    const int copied = vertices.m_iJointNum < influences ? vertices.m_iJointNum : influences;
    for (int i = 0; i < vertices.m_iNum && vertexOffset + i < merged->m_pdtVertexArray->m_iNum; ++i) {
      const EXPORT_VERTEX& source = vertices.m_pdtVertex[i];
      EXPORT_VERTEX& v = merged->m_pdtVertexArray->m_pdtVertex[vertexOffset + i];
      v.m_iId = vertexOffset + i;
      std::memcpy(v.m_fPos, source.m_fPos, sizeof(v.m_fPos));
      std::memcpy(v.m_fReserved, source.m_fReserved, sizeof(v.m_fReserved));
      for (int k = 0; k < copied; ++k) {
        v.m_piJointId[k] = source.m_piJointId[k];
        v.m_pfWeight[k] = source.m_pfWeight[k];
      }
    }
    const EXPORT_TEXUVARRAY& uvs = *part.m_pdtTexUVArray;
    CheckErrorParam(uvs.m_iNum == 0 || uvs.m_iNum == vertices.m_iNum,
                                "pdtMeshSrc->m_pdtTexUVArray->m_iNum == 0 || pdtMeshSrc->m_pdtTexUVArray->m_iNum == "
                                "pdtMeshSrc->m_pdtVertexArray->m_iNum",
                                uvs.m_iNum, vertices.m_iNum, -1);
    for (int i = 0; i < uvs.m_iNum; ++i) {
      if (!CheckErrorParam(totalVertices > vertexOffset + i, "iTotal > j + iCnt", totalVertices, i,
                                       vertexOffset))
        break;
      merged->m_pdtTexUVArray->m_pfUV[2 * (vertexOffset + i)] = uvs.m_pfUV[2 * i];
      merged->m_pdtTexUVArray->m_pfUV[2 * (vertexOffset + i) + 1] = uvs.m_pfUV[2 * i + 1];
    }
    const EXPORT_FACE* faces = GetExportElements<EXPORT_FACE>(part.m_pdtFaceArray);
    for (int i = 0; i < part.m_pdtFaceArray->m_iNum && faceOffset + i < merged->m_pdtFaceArray->m_iNum; ++i) {
      EXPORT_FACE& face = GetExportElements<EXPORT_FACE>(merged->m_pdtFaceArray)[faceOffset + i];
      face = faces[i];
      for (int k = 0; k < 4; ++k) {
        face.m_iVertex[k] += vertexOffset;
        face.m_iTexUV[k] = uvs.m_iNum > 0 ? face.m_iTexUV[k] + vertexOffset : 0;
      }
    }
    vertexOffset += vertices.m_iNum;
    faceOffset += part.m_pdtFaceArray->m_iNum;
  }

  const CJointIdTable joints(m_pJointCont->GetJointList());
  merged->m_iUseJointNum = CountUsedJoints(*merged->m_pdtVertexArray, joints.GetMaxId());
  CheckErrorParam(merged->m_iUseJointNum > 0, "iUseCnt", merged->m_iUseJointNum, -1, -1);
  const CMEJoint* placement = m_pJointCont->GetMeshListParentJoint(m_pMeshCont->GetMeshList());
  merged->m_iParentJoint = placement && placement->ID != 0 && joints.IsKnown(placement->m_iParentId)
                               ? placement->m_iParentId
                               : -1;
}

void CVeskDoc::MenuExportTo_Suitable(EXPORT_DATA* data) {
  AddRunState("CVeskDoc::MenuExportTo_Suitable");
  EXPORT_JOINT* joints = GetExportElements<EXPORT_JOINT>(data->m_pdtJointArray);
  const int jointCount = data->m_pdtJointArray->m_iNum;
  int maxId = -1;
  for (int i = 0; i < jointCount; ++i)
    if (joints[i].m_iId > maxId) maxId = joints[i].m_iId;
  std::vector<int> renumber(static_cast<size_t>(maxId + 1), -1);
  for (int i = 0; i < jointCount; ++i)
    if (joints[i].m_iId >= 0) renumber[static_cast<size_t>(joints[i].m_iId)] = 0;
  for (int id = 0, next = 0; id <= maxId; ++id)
    if (renumber[static_cast<size_t>(id)] == 0) renumber[static_cast<size_t>(id)] = next++;
  // An id that names no exported joint goes to the root.
  auto map = [&](int id) { return id >= 0 && id <= maxId && renumber[static_cast<size_t>(id)] >= 0 ? renumber[static_cast<size_t>(id)] : 0; };

  for (int i = 0; i < jointCount; ++i) {
    joints[i].m_iId = map(joints[i].m_iId);
    joints[i].m_iParentId = map(joints[i].m_iParentId);
    int* children = GetExportElements<int>(joints[i].m_pdtChildArray);
    for (int c = 0; c < joints[i].m_pdtChildArray->m_iNum; ++c) children[c] = map(children[c]);
  }
  auto renumberMesh = [&](EXPORT_MESH& mesh) {
    EXPORT_VERTEXARRAY& vertices = *mesh.m_pdtVertexArray;
    for (int i = 0; i < vertices.m_iNum; ++i)
      for (int k = 0; k < vertices.m_iJointNum; ++k)
        vertices.m_pdtVertex[i].m_piJointId[k] = map(vertices.m_pdtVertex[i].m_piJointId[k]);
    if (mesh.m_iParentJoint != -1) mesh.m_iParentJoint = map(mesh.m_iParentJoint);
  };
  EXPORT_MESH* meshes = GetExportElements<EXPORT_MESH>(data->m_pdtMeshArray);
  for (int m = 0; m < data->m_pdtMeshArray->m_iNum; ++m) renumberMesh(meshes[m]);
  renumberMesh(*data->m_pdtLMesh);
}
