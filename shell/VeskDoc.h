// The document of one open character: the model (joints, motions, meshes),
// its command-mode hub, its one undo step, the selection, and the update
// counter from which the modified flag follows.
#pragma once

#include "ArrayBuffer.h"
#include "BoundedCounter.h"
#include "ComMode.h"
#include "QZList.h"
#include "TextString.h"
#include "afx_doc.h"

class CDTUndo;
class CMEDumpContext;
class CMEJointContainer;
class CMEMesh;
class CMEMeshContainer;
class CMEVKJJointArray;
class CMEVKMContent;
struct DT_EXPORTOPTION;
struct EXPORT_ARRAY;
struct EXPORT_DATA;
struct EXPORT_MESH;

class CVeskDoc : public CDocument {
  DECLARE_DYNCREATE(CVeskDoc)
 public:
  CVeskDoc();
  ~CVeskDoc() override;

  CMEJointContainer* GetJointContainer() const { return m_pJointCont; }
  CMEMeshContainer* GetMeshContainer() const { return m_pMeshCont; }
  CComMode* GetComMode() const { return m_pComMode; }
  CDTUndo* GetDTUndo() const { return m_pDTUndo; }

  // --- framework ---
  void Serialize(CArchive& ar) override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCSTR path) override;
  BOOL OnSaveDocument(LPCSTR path) override;
  // Both first take what is still typed in the panes, so the question sees
  // it and a closing document takes its own typing with it.
  BOOL SaveModified() override;
  void OnCloseDocument() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

  // --- selection; none of these notifies any window ---
  void SetSelJointId(int jointId);
  void SetSelKeyFrameId(int keyFrameId);
  void SetSelMotionId(int motionId);
  void SetFrameTimeVal(int frame);

  // --- recomputation after a change ---
  // kind: the change hub's kind of change. A drag step in joint editing
  // moves joints only: the rest pose taken before it stands.
  void UpdateMesh(BYTE kind = UPDDOC_EDIT);
  void DoUpdateKeyFrame();
  void DoUpdateMotion();
  void DoUpdateJoint(int jointId);
  void DoDeleteJoint(int jointId);
  void DoDeleteJoint(const CArrayBuffer<int>& jointIds);
  void DoUpdateMesh();
  void DoDeleteMesh(int meshId);

  // --- undo snapshots, taken before the model changes ---
  void StockKeyFrame(int jointId, int motionId, int keyFrameId);
  void StockKeyFrameAdd(int jointId, int motionId, int keyFrameId);
  void StockJointData(int jointId);
  void StockJointAdd(int jointId);
  void StockJointStructes();
  void StockMotionFrameData(int motionId);
  void StockMotionFrame(int jointId, int motionId);
  void StockMotionFrameAdd(int motionId);
  void StockMeshVertex(int visibleOnly);
  void StockMeshAddWork(const CQZListDWORD& meshIds);
  void StockMeshDeleteWork(CMEMesh* mesh);
  void StockDeleteWork();
  void StockMeshData(int meshId);

  // --- update counter ---
  void IncUpdateCount();
  void DecUpdateCount();
  void ResetUpdateCount();
  void UpdateModefiedFlag();
  int GetUpdateCount() const { return m_CNTUpdate.GetValue(); }

  // --- undo commands ---
  void OnEditUndo();
  void OnUpdateEditUndo(CCmdUI* cmdUI);

  // --- files ---
  void InitWeightDll();
  int FileSave(LPCSTR path);
  int _LoadVko(LPCSTR path);
  int _LoadQmo(LPCSTR path);
  // Loads the textures of the mesh's materials, relative to the folder.
  void _LoadMesh_Texture(CMEMesh* mesh, LPCSTR folder);

  // --- file commands of the document menu (DocJointFile.cpp,
  // DocMotionFile.cpp, DocExport.cpp) and the Metasequoia import
  // (DocImportMqo.cpp) ---
  void OnMenuJointsave();
  void OnMenuJointopen();
  int SaveVkj(LPCSTR path);
  int LoadVkj(LPCSTR path);
  // Creates the joints that hang from the file's root record (the root
  // itself: none), depth first in child order, each under its parent's new
  // joint; a record listed twice is created once.
  int _LoadVkjSub_Create(const CMEVKJJointArray& records);

  void OnMenuMotionsave();
  void OnMenuMotionopenAdd();
  void OnMenuMotionopenAssegn();
  int SaveVkm(LPCSTR path);
  // 1 when done, also for a sound file of no motions, which is told and
  // changes nothing; 0 when refused or cancelled.
  int LoadVkm_Add(LPCSTR path);
  int LoadVkm_Assegn(LPCSTR path);

  int LoadMesh(LPCSTR path);
  int LoadMesh_MQO(LPCSTR path);

  void OnMenuExport();
  void MenuExportTo(LPCSTR dllPath, LPCSTR targetPath);
  void MenuExportTo_Material(EXPORT_ARRAY* materials, CArrayBuffer<int>& materialIndex);
  void MenuExportTo_Mesh(EXPORT_ARRAY* meshes, const CArrayBuffer<int>& materialIndex, const DT_EXPORTOPTION& option);
  int MenuExportTo_Mesh_Sub(EXPORT_MESH* dest, const CMEMesh& mesh, int materialBase,
                            const CArrayBuffer<int>& materialIndex, const DT_EXPORTOPTION& option);
  void MenuExportTo_Joint(EXPORT_ARRAY* joints, const DT_EXPORTOPTION& option);
  void MenuExportTo_Motion(EXPORT_ARRAY* motions);
  void MenuExportTo_LMesh(EXPORT_MESH* merged, const EXPORT_ARRAY* meshes);
  void MenuExportTo_Suitable(EXPORT_DATA* data);

  // --- diagnostics ---
  void OutputDump();
  void Dump(CMEDumpContext& dc);

  CBoundedCounter m_CNTUpdate;
  int m_iSelJointId;
  int m_iSelKeyFrameId;
  int m_iFrameTimeVal;
  int m_iKeyFrameUpper;
  int m_iSelMotionFrame;
  CMEJointContainer* m_pJointCont;
  CMEMeshContainer* m_pMeshCont;
  CComMode* m_pComMode;
  CDTUndo* m_pDTUndo;
  int m_iMESH_OldCom;
  CPathString m_strLastExportPath;

 private:
  // The meshes hold their rest pose as joint editing last took it.
  BOOL m_bRestPoseTaken = FALSE;
  // Reads the document file into the (emptied) model; 0 when the file is
  // not a sound document, with what is wrong in fault when it is damaged.
  int ReadVko(LPCSTR path, CTextString& fault);
};
