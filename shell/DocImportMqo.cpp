// Metasequoia import: the chosen objects of an .mqo file become new meshes
// of the document, with one undo step for all of them.
#include <cstring>
#include <memory>
#include <string>

#include "DamagedFileMessage.h"
#include "DGImportOption.h"
#include "DGMeshSelectList.h"
#include "DGWorkProgress.h"
#include "Cp932Text.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "MissingTextureReport.h"
#include "ModelWorkers.h"
#include "MqoReader.h"
#include "ProgramHost.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "afx_app.h"

namespace {

const char kBadCornerCount[] = "サポートする面を構成する頂点の数は３～４です。 ";
const char kNoMaterial[] = "ファイル内に材質が存在しません ";
const char kBadVertex[] = "面の頂点番号がオブジェクトの頂点の範囲を超えています ";
const char kDamagedObject[] = "オブジェクトのデータが壊れているか、途中で終わっています ";

// What one import works with; released when the import ends.
struct MqoImportWork {
  CMQOFile file;
  CArrayBuffer<MQO_MATERIAL> materials;
  CQZListDWORD chosen;
  CQZListDWORD added;
  CTextString folder;
  float scale[3] = {1.0f, 1.0f, 1.0f};
  int faceFlip = 0;
};

// The corner order of a face: as in the file, or turned round.
void CornerOrder(int corners, int faceFlip, int order[4]) {
  static const int kPlain[4] = {0, 1, 2, 3};
  static const int kFlipTri[4] = {0, 2, 1, 3};
  static const int kFlipQuad[4] = {0, 3, 2, 1};
  const int* source = !faceFlip ? kPlain : (corners == 3 ? kFlipTri : kFlipQuad);
  std::memcpy(order, source, sizeof(int) * 4);
}

// The first fault of the object's faces that makes it unusable: a corner
// count other than 3 or 4, a corner outside the object's vertices, a
// material the file does not have. Null when every face is sound; else the
// message's head, with the face in face and what is wrong with it in what.
const char* FindFaceFault(const CArrayBuffer<MQO_FACE>& faces, int vertexCount, int materialCount, int& face,
                          std::string& what) {
  for (int k = 0; k < faces.GetSize(); ++k) {
    const MQO_FACE& f = faces[k];
    face = k;
    if (f.m_iMaterial < 0 || f.m_iMaterial >= materialCount) {
      what = f.m_iMaterial < 0 ? std::string("面に材質 M(...) がありません")
                               : "面の材質 M(" + std::to_string(f.m_iMaterial) + ") はファイルの材質 (" +
                                     std::to_string(materialCount) + " 個) にありません";
      return kNoMaterial;
    }
    if (f.m_dwVertexNum != 3 && f.m_dwVertexNum != 4) {
      what = "面の頂点の数が " + std::to_string(f.m_dwVertexNum) + " です";
      return kBadCornerCount;
    }
    for (DWORD j = 0; j < f.m_dwVertexNum; ++j) {
      if (f.V[j] < 0 || f.V[j] >= vertexCount) {
        what = "面の頂点番号 " + std::to_string(f.V[j]) + " はオブジェクトの頂点 (" + std::to_string(vertexCount) +
               " 個) にありません";
        return kBadVertex;
      }
    }
  }
  return nullptr;
}

void FillMaterial(ME_MATERIAL& out, const MQO_MATERIAL& in) {
  std::memset(&out, 0, sizeof(out));
  out.MID = in.m_iIndex;
  const float rgba[4] = {static_cast<float>((in.m_dwColor >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((in.m_dwColor >> 8) & 0xFF) / 255.0f,
                         static_cast<float>(in.m_dwColor & 0xFF) / 255.0f,
                         static_cast<float>((in.m_dwColor >> 24) & 0xFF) / 255.0f};
  for (int i = 0; i < 4; ++i) {
    out.DEF[i] = rgba[i] * in.m_fDif;
    out.AMB[i] = rgba[i] * in.m_fAmb;
    out.EMI[i] = rgba[i] * in.m_fEmi;
    out.SPE[i] = rgba[i] * in.m_fSpc;
  }
  // The diffuse factor darkens the colour; the opacity is the colour's own
  // alpha, or every imported material would be translucent.
  out.DEF[3] = rgba[3];
  out.POW = in.m_fPower * 0.01f;
  MECopyName(out.MNM, sizeof(out.MNM), in.m_szName, static_cast<int>(strnlen(in.m_szName, sizeof(in.m_szName))));
  if (in.m_iTexture) {
    out.m_byTexture = 1;
    MECopyName(out.TNM, sizeof(out.TNM), in.m_szTexture, static_cast<int>(strnlen(in.m_szTexture, sizeof(in.m_szTexture))));
  }
}

// Faces of an object from this many on are converted in parts on the model's
// workers: about four corners a face, so a part writes as many vertex
// records as a part of the other passes over a mesh reads.
constexpr int kFacePartGrain = kModelPartGrain / 4;

// Faces first to last - 1 of the object into the mesh, their corners from
// the vertex firstCorner on.
void BuildFaces(CMEMesh& mesh, const CArrayBuffer<CVector3>& positions, const CArrayBuffer<MQO_FACE>& faces,
                const CArrayBuffer<int>& materialMap, const MqoImportWork& work, int first, int last, int firstCorner,
                int lastCorner) {
  mesh.m_aFaces.PrefaultRange(first, last);
  mesh.m_aVertices.PrefaultRange(firstCorner, lastCorner);
  mesh.m_aTexUVs.PrefaultRange(firstCorner, lastCorner);
  int n = firstCorner;
  for (int k = first; k < last; ++k) {
    const MQO_FACE& source = faces[k];
    const int count = static_cast<int>(source.m_dwVertexNum);
    int order[4];
    CornerOrder(count, work.faceFlip, order);
    ME_FACE& face = mesh.m_aFaces[k];
    std::memset(&face, 0, sizeof(face));
    face.ID = static_cast<WORD>(k);
    face.m_byVertex = static_cast<BYTE>(count);
    face.MAT = materialMap[source.m_iMaterial];
    for (int j = 0; j < count; ++j, ++n) {
      face.UVR[j] = n;
      face.UTX[j] = n;
      const int corner = order[j];
      ME_TEXUV& uv = mesh.m_aTexUVs[n];
      uv.ID = 0;
      uv.UV[0] = source.UV[corner][0];
      uv.UV[1] = source.UV[corner][1];
      const CVector3& p = positions[source.V[corner]];
      ME_VERTEX& v = mesh.m_aVertices[n];
      std::memset(&v, 0, sizeof(v));
      v.ID = n;
      v.POS[0] = work.scale[0] * p.x;
      v.POS[1] = work.scale[1] * p.y;
      v.POS[2] = work.scale[2] * p.z;
      v.MID = mesh.GetMeshId();
      v.WEI[0] = 1.0f;
      v.MVI = -1;
    }
  }
}

// The object's faces and corners into the mesh: every corner a vertex of
// its own, with its own texture coordinate. A large object's faces are
// shared out among the model's workers, each writing the records of its own
// faces: the records are fresh memory, and its first touch (the kernel
// clearing each page, brought in by each part for its own records in one
// call) then goes on in several threads at once instead of holding the
// import's thread for all of it. Each record is written from
// its own face alone, so the parts give what one pass gives.
void BuildMeshGeometry(CMEMesh& mesh, const CArrayBuffer<CVector3>& positions, const CArrayBuffer<MQO_FACE>& faces,
                       const CArrayBuffer<int>& materialMap, const MqoImportWork& work, CArrayBuffer<int>& firstCorners) {
  const int faceCount = faces.GetSize();
  firstCorners.SetSize(faceCount + 1);
  int corners = 0;
  for (int k = 0; k < faceCount; ++k) {
    const int count = static_cast<int>(faces[k].m_dwVertexNum);
    CheckErrorParam(count == 3 || count == 4, "pdtWorkSrc->m_dwVertexNum,pdtWorkSrc->m_dwVertexNum", count,
                                count, -1);
    firstCorners[k] = corners;
    corners += count;
  }
  firstCorners[faceCount] = corners;
  // Each part brings in the pages of its own records.
  mesh.m_aFaces.SetSizeForParts(faceCount);
  mesh.m_aVertices.SetSizeForParts(corners);
  mesh.m_aTexUVs.SetSizeForParts(corners);
  RunModelParts(faceCount, kFacePartGrain, [&](int first, int last) {
    BuildFaces(mesh, positions, faces, materialMap, work, first, last, firstCorners[first], firstCorners[last]);
  });
}

}  // namespace

int CVeskDoc::LoadMesh(LPCSTR path) {
  AddRunState("CVeskDoc::LoadMesh");
  CTextString extension;
  if (!path || !CTextString(path).GetExtension(extension)) return 0;
  vesk_cp932::MakeUpper(extension.GetPtr());
  if (!(extension == "MQO")) return 0;
  return LoadMesh_MQO(path);
}

int CVeskDoc::LoadMesh_MQO(LPCSTR path) {
  AddRunState("CVeskDoc::LoadMesh_MQO");
  CMissingTextureReport textures;
  MqoImportWork work;
  const auto work_on = [&]() -> int {
    if (!work.file.OpenRead(path)) {
      AfxMessageBox("メタセコイア(MQO)ファイルを開けません");
      return 0;
    }
    const int materialCount = work.file.GetMaterialCount();
    // A file the reader stopped in (a run too long for any field, lines that
    // end in carriage returns alone) is named with its true fault, not taken
    // for a file without materials.
    if (work.file.IsDamaged()) {
      file_command::ShowDamagedFile(path, work.file.GetDamage());
      return 0;
    }
    // A file without the chunk may have lost its keyword or a quote: the
    // first place that may have been it is named with the file; else the
    // file's end, where the chunk was looked for.
    auto showMissing = [&](const char* text, const char* what) {
      std::string where = work.file.FindStrayWord();
      if (where.empty()) where = work.file.DescribeMissingChunk(what);
      AfxMessageBox((std::string(text) + "\n" + path + "\n" + where).c_str());
    };
    if (materialCount < 1) {
      showMissing("ファイル内に材質が存在しません", "材質を持つ Material チャンク");
      return 0;
    }
    work.file.ReadMaterial(work.materials);
    // A material line holding a number no material can have (nan, infinity)
    // refuses the file: every object's colours would come from it.
    if (work.file.IsDamaged()) {
      file_command::ShowDamagedFile(path, work.file.GetDamage());
      return 0;
    }

    const int objectCount = work.file.GetObjectCount();
    if (objectCount < 1) {
      showMissing("ファイル内にオブジェクトが存在しません", "Object チャンク");
      return 0;
    }
    if (objectCount == 1) {
      work.chosen.AddTail(0);
    } else {
      AfxMessageBox("複数のオブジェクトが存在します");
      CDGMeshSelectList choice(GetHostWindow());
      for (int i = 0; i < objectCount; ++i) {
        MQO_OBJECT header;
        work.file.ReadObject(header, nullptr, nullptr, i);
        choice.AddMesh(static_cast<DWORD>(i), header.m_szName);
      }
      if (choice.DoModal() != IDOK) return 0;
      choice.GetSelectedMesh(work.chosen);
    }
    if (work.chosen.GetSize() == 0) return 0;

    CDGWorkProgress progress;
    progress.Create(GetHostWindow());
    progress.SetWindowText("ファイル読み込み");
    progress.ShowWindow(SW_SHOW);
    const int step = 100 / work.chosen.GetSize();
    int rate = 0;

    CDGInportOption_MQO option(GetHostWindow());
    if (option.DoModal() != IDOK) return 0;
    work.scale[0] = option.GetVertexValX();
    work.scale[1] = option.GetVertexValY();
    work.scale[2] = option.GetVertexValZ();
    work.faceFlip = option.IsFaceFlip();
    if (!CTextString(path).GetDirectory(work.folder)) work.folder = ".";

    int progressShown = 1;
    CArrayBuffer<int> used, materialMap, firstCorners;
    used.SetSize(work.materials.GetSize());
    materialMap.SetSize(work.materials.GetSize());
    ForEachElement(work.chosen, [&](DWORD objectNumber) {
      MQO_OBJECT object;
      CArrayBuffer<CVector3> positions;
      CArrayBuffer<MQO_FACE> faces;
      // An object the reader refused (counts that disagree with its chunk, a
      // group that does not close, a chunk the end of the file cut off) is
      // named like one whose faces the import cannot take.
      const char* fault = kDamagedObject;
      std::string where;
      if (work.file.ReadObject(object, &positions, &faces, static_cast<int>(objectNumber))) {
        int face = 0;
        std::string what;
        fault = FindFaceFault(faces, positions.GetSize(), work.materials.GetSize(), face, what);
        if (fault != nullptr)
          where = std::to_string(work.file.GetFaceLine(static_cast<int>(objectNumber), face)) + " 行目: " + what;
      } else {
        where = work.file.GetObjectFault();
      }
      if (fault != nullptr) {
        // The box would stand behind the progress window.
        if (progressShown) progress.ShowWindow(SW_HIDE);
        progressShown = 0;
        // The object, the file and the line, so that the user can find the
        // place.
        const std::string text = std::string(fault) + object.m_szName + "\n" + path + "\n" + where;
        AfxMessageBox(text.c_str());
        return;
      }
      for (int i = 0; i < used.GetSize(); ++i) used[i] = 0, materialMap[i] = 0;
      for (int k = 0; k < faces.GetSize(); ++k) used[faces[k].m_iMaterial] = 1;

      // Owned here until the container takes it, so that running out of
      // memory while it is built does not lose it.
      std::unique_ptr<CMEMesh> owned(new CMEMesh);
      CMEMesh* mesh = owned.get();
      mesh->SetMeshId(m_pMeshCont->GetNewMeshId());
      work.added.AddTail(static_cast<DWORD>(mesh->GetMeshId()));
      mesh->m_txFileName = path;
      mesh->m_txMeshName = object.m_szName;
      mesh->m_iVisible = object.m_iVisible > 0 ? 1 : 0;
      progress.SetWorkName(object.m_szName);

      int meshMaterials = 0;
      for (int i = 0; i < used.GetSize(); ++i)
        if (used[i]) materialMap[i] = meshMaterials++;
      BuildMeshGeometry(*mesh, positions, faces, materialMap, work, firstCorners);
      mesh->GetMaterials().SetSize(meshMaterials);
      for (int i = 0, m = 0; i < used.GetSize(); ++i) {
        if (!used[i]) continue;
        ME_MATERIAL record;
        FillMaterial(record, work.materials[i]);
        auto* material = new CMEMaterial;
        material->SetMaterial(record);
        mesh->GetMaterials()[m++] = material;
      }

      progress.SetWorkName((CTextString(object.m_szName) + " 最適化").GetPtr());
      m_pMeshCont->AddMesh(owned.release());
      _LoadMesh_Texture(mesh, work.folder.GetPtr());
      m_pJointCont->DeformMesh(*mesh);
      rate += step;
      progress.SetRate(rate);
    });

    if (progressShown) progress.ShowWindow(SW_HIDE);
    file_command::ShowPassedOver(path, work.file.GetNote(), work.file.GetNoteCount());
    // Every object refused: nothing changed, so there is nothing to undo and
    // the document stays as unmodified as it was.
    if (work.added.GetSize() == 0) return 0;
    StockMeshAddWork(work.added);
    return 1;
  };
  // The meshes made before memory ran out are taken away again.
  return file_command::RefuseOnOutOfMemory(file_command::kReadFailed, path, work_on, [&] {
    textures.Discard();
    ForEachElement(work.added, [&](DWORD meshId) { m_pMeshCont->DeleteMesh(static_cast<int>(meshId)); });
  });
}
