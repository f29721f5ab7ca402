// The command mode of a document and its change hub: which editing mode and
// edit command are current, and the windows told of every change.
#pragma once

#include "ObjectBase.h"
#include "QZList.h"
#include "wintypes.h"

class CMEDumpContext;
class CVeskDoc;

// Kinds of change passed with every notification; kinds of 3 or more count
// as committed edits.
enum {
  UPDDOC_SELECT = 1,
  UPDDOC_DRAG = 2,
  UPDDOC_EDIT = 3,
};

// Command modes.
enum {
  COMMODE_EDITJOINT = 0,
  COMMODE_EDITMOTION = 1,
};

// Edit commands: joint mode uses all four, motion mode SEL and MOVE.
enum {
  EDCOMMAND_SEL = 0,
  EDCOMMAND_MOVE = 1,
  EDCOMMAND_BIND = 2,
  EDCOMMAND_VEF = 3,
};

// A window's change callback: (its data pointer, kind, sender); the result
// is not used.
typedef int (*PFN_UPDATEDOCDATA)(void* data, BYTE kind, void* sender);

struct CMODE_FUNC {
  void* data;
  PFN_UPDATEDOCDATA function;
  int ID;
  int CTP;  // command mode in which the entry fires
};

class CCModeFuncList : public CQZList<CMODE_FUNC> {
 public:
  ~CCModeFuncList() override {}
};

class CComModeData_Base : public CObjectBase {
 public:
  CComModeData_Base() : m_byMode(0) {}
  ~CComModeData_Base() override {}

  virtual int IsEnableSelPoint();
  virtual int IsEnableSelRect();
  virtual BYTE GetSelObMode();
  virtual void SetSelObMode(BYTE mode);
  virtual void Dump(CMEDumpContext& dc);
  virtual void Reserved() {}

  BYTE m_byMode;
};

class CComModeData_EditJoint : public CComModeData_Base {
 public:
  CComModeData_EditJoint();
  ~CComModeData_EditJoint() override {}

  BYTE GetEditCommand() const { return m_byEditCommand; }
  void SetEditCommand(BYTE command) { m_byEditCommand = command; }
  int BD_IsEnableSelVertexAllMeshHide() const { return m_bBD_IsSelVertexAllMeshHide; }
  void BD_SetStateSelVertexAllMeshHide(int state) { m_bBD_IsSelVertexAllMeshHide = state; }

  int IsEnableSelPoint() override;
  int IsEnableSelRect() override;
  BYTE GetSelObMode() override;
  void SetSelObMode(BYTE mode) override;
  void Dump(CMEDumpContext& dc) override;
  void Reserved() override {}

  BYTE m_byEditCommand;
  int m_bBD_IsSelVertexAllMeshHide;
  BYTE m_byBIND_SelObMode;
  BYTE m_bySEL_SelObMode;
  BYTE m_byMOVE_SelObMode;
  BYTE m_byVEF_SelObMode;

 private:
  // The selection-object mode member of the current command; null (after the
  // failed check) for a command outside the table.
  BYTE* SelObModeOfCommand();
};

class CComModeData_EditMotion : public CComModeData_Base {
 public:
  CComModeData_EditMotion();
  ~CComModeData_EditMotion() override {}

  BYTE GetEditCommand() const { return m_byEditCommand; }
  void SetEditCommand(BYTE command) { m_byEditCommand = command; }

  int IsEnableSelPoint() override;
  int IsEnableSelRect() override;
  BYTE GetSelObMode() override;
  void SetSelObMode(BYTE mode) override;
  void Dump(CMEDumpContext& dc) override;
  void Reserved() override {}

  BYTE m_byEditCommand;
  BYTE m_bySEL_SelObMode;
  BYTE m_byMOVE_SelObMode;

 private:
  BYTE* SelObModeOfCommand();
};

class CComMode : public CObjectBase {
 public:
  CComMode();
  ~CComMode() override;

  CComMode(const CComMode&) = delete;
  CComMode& operator=(const CComMode&) = delete;

  void Create(CVeskDoc* doc);
  BYTE GetComMode() const { return m_byComMode; }
  void SetComMode(BYTE mode);
  CComModeData_EditJoint* GetEditJointData() const { return m_pEditJointData; }
  CComModeData_EditMotion* GetEditMotionData() const { return m_pEditMotionData; }

  // Registers the callback once for each mode, so every notification calls
  // it once, in the order of registration.
  void AddUpdateCallBackAllWays(PFN_UPDATEDOCDATA function, void* data, int id);
  void SetUpdateStateUndo(int undo) { m_bIsUndo = undo; }
  // Re-validates the selection, recomputes the meshes, calls the windows of
  // the current mode and counts committed edits.
  void UpdateDocDatas(void* sender, BYTE kind);
  void Dump(CMEDumpContext& dc);

  BYTE m_byComMode;
  int m_bIsSelChangeJoint;
  int m_bIsSelChangeKeyFrame;
  int m_bIsSelChangeMotion;
  int m_bIsSelChangeFrameTime;
  int m_iOldSel_KeyFrame;
  int m_iOldSel_Motion;
  int m_iOldSel_Joint;
  int m_iOldSel_FrameTimeVal;
  int m_bIsUndo;
  CCModeFuncList m_CModeFuncList;
  CVeskDoc* m_pDOCParent;
  CComModeData_EditJoint* m_pEditJointData;
  CComModeData_EditMotion* m_pEditMotionData;

 private:
  void RepairSelection();
};
