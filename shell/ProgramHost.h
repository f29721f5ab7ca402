// What the document core and the editors ask of the program that hosts
// them: the copy buffers, which document the panes show, the end of a
// document, the window that owns the core's dialogs and boxes, and the
// device textures of a document's materials. The main frame implements it
// and installs itself; the floors below reach it through gpProgramHost and
// never include the frame.
#pragma once

#include "wintypes.h"

class CMEJoint;
class CMEJointContainer;
class CMEMaterial;
class CVeskDoc;
class CWnd;
struct ME_KEYFRAME;

class CProgramHost {
 public:
  virtual ~CProgramHost() = default;

  // --- copy buffers ---
  virtual void SetCpKeyFrame(const ME_KEYFRAME& key) = 0;
  virtual void GetCpKeyFrame(ME_KEYFRAME& key) = 0;
  virtual int IsEnableCpKeyFrame() const = 0;
  virtual void SetCpJoint(const CMEJoint& joint) = 0;
  // Pastes the copied joint onto the joint, matched to the motions of the
  // target (by default the document the panes show); 0 with an empty buffer.
  virtual int GetCpJoint(CMEJoint& joint, const CMEJointContainer* target = nullptr) = 0;
  virtual int IsEnableCpJoint() const = 0;

  // --- documents ---
  // Tells the panes which document to show (none: the active child frame's).
  virtual void UpdateActiveDoc(CVeskDoc* doc) = 0;
  // A document's destructor: it may be the one the panes show.
  virtual void DocumentDestroyed(CVeskDoc* doc) = 0;
  // Hands what is still being typed in the panes (a field, a label editor)
  // to the document they show, as a click elsewhere in it would; the
  // document switches and closings call it while the panes still show the
  // document the typing was begun in. A host without panes has none.
  virtual void FinishPendingEdit() {}
  // A change of a document (data: the document) for the panes.
  virtual int UpdateDocDatas(void* data, BYTE kind, void* sender) = 0;
  // The change callback every document registers with its hub (data: the
  // document); it reaches the host while one is installed.
  static int UpdateDocDatasCallBack(void* data, BYTE kind, void* sender);

  // --- windows and devices ---
  // The window that owns the core's dialogs, progress windows and boxes.
  virtual CWnd* GetHostWindow() = 0;
  // Makes the device texture of a textured material read with a document
  // (its picture looked up in folder); nothing without render devices.
  virtual void CreateMaterial(CMEMaterial* material, LPCSTR folder) = 0;
};

// The installed host; none before the main frame is made and after it is gone.
extern CProgramHost* gpProgramHost;

// The host's window, none without a host.
inline CWnd* GetHostWindow() { return gpProgramHost ? gpProgramHost->GetHostWindow() : nullptr; }
