// Opening and saving the document file.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ComMode.h"
#include "Cp932Text.h"
#include "DamagedFileMessage.h"
#include "FileCommandSupport.h"
#include "DGWorkProgress.h"
#include "DTUndo.h"
#include "JointContainer.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "MissingTextureReport.h"
#include "ObjectFile.h"
#include "ProgramHost.h"
#include "RunState.h"
#include "TexturePath.h"
#include "VeskDoc.h"
#include "VkoMeshBlocks.h"
#include "afx_app.h"

namespace {

const char kReadFailed[] = "ファイルの読み込みに失敗しました";

// The text after the last '.', upper-cased without touching the second
// bytes of double-byte characters; empty without a '.'.
void GetUpperExtension(LPCSTR path, CTextString& out) {
  CTextString text(path);
  int dot = text.ReverseFind('.');
  if (dot < 0) {
    out = "";
    return;
  }
  text.GetRight(out, text.GetLength() - dot - 1);
  vesk_cp932::MakeUpper(out.GetPtr());
}

}  // namespace

BOOL CVeskDoc::OnOpenDocument(LPCSTR path) {
  AddRunState("CVeskDoc::OnOpenDocument");
  if (!CDocument::OnOpenDocument(path)) return FALSE;
  CTextString extension;
  GetUpperExtension(path, extension);
  CMissingTextureReport textures;
  int loaded = 0;
  if (extension == "VKO") {
    loaded = _LoadVko(path);
  } else if (extension == "QMO") {
    loaded = _LoadQmo(path);
  } else {
    // The framework would close the new window without a word; the user is
    // told why the file did not open.
    AfxMessageBox((CTextString(path) + " は Vesk のドキュメントではありません").GetPtr());
  }
  if (!loaded) {
    textures.Discard();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CVeskDoc::OnSaveDocument(LPCSTR path) {
  AddRunState("CVeskDoc::OnSaveDocument");
  // The framework's own save step would truncate the file before anything
  // is written; the file is replaced only once the new one is complete.
  if (!FileSave(path)) return FALSE;
  ResetUpdateCount();
  return TRUE;
}

int CVeskDoc::_LoadQmo(LPCSTR path) {
  (void)path;
  AddRunState("CVeskDoc::_LoadQmo");
  AfxMessageBox("QMO ファイルの読み込みには対応していません");
  return 0;
}

int CVeskDoc::_LoadVko(LPCSTR path) {
  AddRunState("CVeskDoc::_LoadVko");
  CTextString fault;
  int read = 0;
  try {
    read = ReadVko(path, fault);
  } catch (const std::bad_alloc&) {
    // What the file asks for does not fit: it is refused, and the program
    // and its other documents go on as they were.
    AfxMessageBox((CTextString(path) + " を読み込むためのメモリが足りません").GetPtr());
    return 0;
  }
  if (!read) {
    // A damaged file is named with what is wrong, so that the user knows
    // which file to look at and does not take it for a passing fault.
    if (fault.GetLength() > 0)
      file_command::ShowDamagedFile(path, fault.GetPtr());
    else
      AfxMessageBox(kReadFailed);
    return 0;
  }
  return 1;
}

// The file is read into a model of its own, which replaces the document's
// only when the whole file proved sound: a failed open leaves the document
// as it was. A file that ends early or holds what it cannot hold is
// refused whole, with what is wrong in fault: opening it as far as it
// goes would let the next save replace the good file with the remains.
int CVeskDoc::ReadVko(LPCSTR path, CTextString& fault) {
  CMEVKOFile file;
  if (!file.OpenRead(path)) return 0;
  if (!file.CheckHeader()) {
    fault = file.GetDamage();
    return 0;
  }
  auto joints = std::make_unique<CMEJointContainer>();
  joints->Copy(*m_pJointCont);  // the curve plug-ins
  joints->CleanUp();
  joints->GetMotionDataList().RemoveAll();
  auto meshes = std::make_unique<CMEMeshContainer>();

  CDGWorkProgress progress;
  progress.Create(GetHostWindow());
  progress.ShowWindow(SW_SHOW);
  progress.SetWindowText("モーションの読み込み");
  progress.SetWorkName("");
  progress.SetRate(10);
  progress.SetWindowText("ジョイントの読み込み");
  progress.SetWorkName("");
  progress.SetRate(20);

  CTextString folder;
  if (!CTextString(path).GetDirectory(folder)) folder = ".";

  // The block scan hands each mesh block to the model's workers as soon as
  // its end is found, and the motions, joints and keys are read beside
  // them; each mesh is given its textures and added here, in file order,
  // while the ones after it are read.
  progress.SetWindowText("メッシュの読み込み");
  int rate = 20;
  CMEVKOMeshBlocks read;
  // Joint editing shows the meshes at rest: each worker takes the rest pose
  // of the mesh it read, beside the reading of the others, instead of the
  // document's thread taking every mesh's once all are in.
  const bool restPoses = m_pComMode->GetComMode() == COMMODE_EDITJOINT;
  read.SetRestPoses(restPoses);
  const int blocksRead = read.Read(
      path, file,
      [&] {
        file.ReadMotionData(joints->GetMotionDataList());
        file.ReadJoint(joints->GetJointList());
        file.ReadJointMotion(joints->GetJointList());
      },
      [&](int n, std::unique_ptr<CMEMesh> mesh) {
        progress.SetWorkName((mesh->m_txMeshName + " 最適化").GetPtr());
        _LoadMesh_Texture(mesh.get(), folder.GetPtr());
        meshes->AddLinkedMesh(mesh.release(), &read.GetIndexPlan(n));
        // The scan is done before the first mesh comes: the count is known.
        rate += 80 / read.GetMeshCount();
        progress.SetRate(rate);
      });
  if (!blocksRead) {
    fault = read.GetDamage().c_str();
    return 0;
  }

  if (!joints->ValidateJointTree(&meshes->GetMeshList())) return 0;

  delete m_pJointCont;
  m_pJointCont = joints.release();
  delete m_pMeshCont;
  m_pMeshCont = meshes.release();
  m_pJointCont->SortJoints();
  m_pJointCont->UpdatePose(-1, 0);
  const std::vector<std::string> missingCurves = m_pJointCont->ResolveWeightDllIds();
  // With the rest poses taken, joint editing keeps them as it does between
  // the steps of a drag; another mode poses the meshes here.
  if (restPoses) m_bRestPoseTaken = TRUE;
  UpdateMesh(restPoses ? UPDDOC_DRAG : UPDDOC_EDIT);
  progress.ShowWindow(SW_HIDE);
  // What was passed over, as one reader tells it: the meshes' after the
  // rest.
  file_command::ShowPassedOver(path, read.GetNote().c_str(), read.GetNoteCount());
  file_command::ShowMissingCurvePlugins(path, missingCurves);
  return 1;
}

namespace {

// The texture names of a document saved to another folder: each texture
// found from where its mesh's names were found gets the name that finds it
// from the new folder. Until the save is complete the names are only
// changed for the writing, and put back when it fails.
class CTextureNamesForSave {
 public:
  CTextureNamesForSave(CMEMeshList& meshes, LPCSTR documentPath, LPCSTR targetPath) : m_meshes(meshes) {
    try {
      Rebase(documentPath, targetPath);
    } catch (...) {
      Restore();
      throw;
    }
  }
  CTextureNamesForSave(const CTextureNamesForSave&) = delete;
  CTextureNamesForSave& operator=(const CTextureNamesForSave&) = delete;

  // A save that did not complete leaves the document the names it had.
  ~CTextureNamesForSave() {
    if (!m_kept) Restore();
  }

  // The save is complete: every mesh's names are now found from its folder.
  void Keep() {
    ForEachElement(m_meshes, [&](CMEMesh* mesh) { mesh->m_txTextureFolder = m_newFolder; });
    m_kept = true;
  }

 private:
  void Rebase(LPCSTR documentPath, LPCSTR targetPath) {
    // Both folders by their whole paths: a folder named from the working
    // folder would make the names depend on where the program was started.
    CTextString folder, documentFolder;
    if (!CTextString(documentPath).GetDirectory(folder)) folder = ".";
    GetAbsolutePath(documentFolder, folder.GetPtr());
    if (!CTextString(targetPath).GetDirectory(folder)) folder = ".";
    GetAbsolutePath(m_newFolder, folder.GetPtr());
    ForEachElement(m_meshes, [&](CMEMesh* mesh) {
      const CTextString& oldFolder = mesh->m_txTextureFolder.GetLength() > 0 ? mesh->m_txTextureFolder : documentFolder;
      CMEMaterialArray& materials = mesh->GetMaterials();
      for (int i = 0; i < materials.GetSize(); ++i) {
        CMEMaterial* material = materials[i];
        if (!material || material->m_mtMaterial.m_byTexture != 1) continue;
        char* name = material->m_mtMaterial.TNM;
        const std::string stored(name, strnlen(name, sizeof(material->m_mtMaterial.TNM)));
        CTextString rebased;
        if (!RebaseTextureName(rebased, stored.c_str(), oldFolder.GetPtr(), m_newFolder.GetPtr(),
                               sizeof(material->m_mtMaterial.TNM)))
          continue;
        m_changed.push_back({material, stored});
        std::memset(name, 0, sizeof(material->m_mtMaterial.TNM));
        std::memcpy(name, rebased.GetPtr(), static_cast<size_t>(rebased.GetLength()));
      }
    });
  }

  void Restore() {
    for (const auto& [material, name] : m_changed) {
      std::memset(material->m_mtMaterial.TNM, 0, sizeof(material->m_mtMaterial.TNM));
      std::memcpy(material->m_mtMaterial.TNM, name.data(), name.size());
    }
  }

  CMEMeshList& m_meshes;
  CTextString m_newFolder;
  std::vector<std::pair<CMEMaterial*, std::string>> m_changed;
  bool m_kept = false;
};

}  // namespace

int CVeskDoc::FileSave(LPCSTR path) {
  AddRunState("CVeskDoc::FileSave");
  const auto work = [&]() -> int {
    m_pJointCont->StoreWeightDllNames();

    // Written next to the target, then put in place of it: the old file
    // stays whole until the new one is complete. A target that may not be
    // replaced is refused before anything is written.
    CMEMeshList& meshes = m_pMeshCont->GetMeshList();
    CTextureNamesForSave textures(meshes, GetPathName(), path);
    const int saved = file_command::SaveThroughTemporary<CMEVKOFile>(
        path, "wb",
        [&](CMEVKOFile& file) {
          file.WriteHeader();
          file.WriteJoint(m_pJointCont->GetJointList());
          for (auto pos = meshes.GetHeadPosition(); pos != nullptr;) {
            file.WriteMesh(*CMEMeshList::GetAt(pos));
            if (!meshes.GetNext(pos, pos)) break;
          }
          file.WriteMotionData(m_pJointCont->GetMotionDataList());
          file.WriteJointMotion(m_pJointCont->GetJointList());
        },
        [&](int error) {
          std::string text = std::string(path) + "に書き込めません";
          const std::string reason = CrtErrorReason(error);
          if (!reason.empty()) text += "\n" + reason;
          return text;
        });
    if (!saved) return 0;
    textures.Keep();
    m_pDTUndo->Discard();
    return 1;
  };
  return file_command::RefuseOnOutOfMemory(file_command::kWriteFailed, path, work, [] {});
}

void CVeskDoc::_LoadMesh_Texture(CMEMesh* mesh, LPCSTR folder) {
  AddRunState("CVeskDoc::_LoadMesh_Texture");
  // Textures are made by the render devices of the program's host; without
  // one the materials keep their texture names for the next save.
  // Kept as a whole path: the next Save As finds the textures from it
  // whatever the working folder is by then.
  GetAbsolutePath(mesh->m_txTextureFolder, folder);
  if (!gpProgramHost) return;
  CMEMaterialArray& materials = mesh->GetMaterials();
  for (int i = 0; i < materials.GetSize(); ++i) {
    CMEMaterial* material = materials[i];
    if (material && material->m_mtMaterial.m_byTexture == 1)
      gpProgramHost->CreateMaterial(material, mesh->m_txTextureFolder.GetPtr());
  }
}
