// What the panes and dialogs reach of a document: its model, its change hub
// and the update kinds. Every window bound to a document goes through these
// few functions, so the document's own layout is spelled in one place.
#pragma once

#include <cstring>
#include <string>

#include "ComMode.h"
#include "JointContainer.h"
#include "MeshContainer.h"
#include "RunState.h"
#include "VeskDoc.h"
#include "afx_app.h"
#include "vesk_text.h"
#include "winuser.h"

// Update kinds of a change notification.
enum : BYTE {
  PANE_UPD_SELECT = 1,  // selection, mode or view state
  PANE_UPD_DRAG = 2,    // a value changing during a drag
  PANE_UPD_EDIT = 3,    // an edit committed; counted by the document
};

// Command modes and edit commands of the hub.
enum : BYTE { PANE_MODE_JOINT = 0, PANE_MODE_MOTION = 1 };
enum : BYTE { PANE_CMD_SEL = 0, PANE_CMD_MOVE = 1, PANE_CMD_BIND = 2, PANE_CMD_VEF = 3 };

// The longest name a joint, mesh or motion takes, in bytes without the NUL:
// the motion record's field holds 128 bytes with its NUL.
inline constexpr int kPaneNameMax = 127;

inline CMEJointContainer* PaneJoints(CVeskDoc* pDoc) { return pDoc ? pDoc->GetJointContainer() : nullptr; }
inline CMEMeshContainer* PaneMeshes(CVeskDoc* pDoc) { return pDoc ? pDoc->GetMeshContainer() : nullptr; }
inline CComMode* PaneHub(CVeskDoc* pDoc) { return pDoc ? pDoc->GetComMode() : nullptr; }

// The document's Metasequoia import: 1 when meshes were imported.
inline int PaneLoadMesh(CVeskDoc* pDoc, const char* pszPath) {
  return pDoc && pDoc->LoadMesh(pszPath) == 1 ? 1 : 0;
}

// The hub's report of a change made by `sender`.
inline void PaneNotify(CVeskDoc* pDoc, void* pSender, BYTE byKind) {
  if (CComMode* pHub = PaneHub(pDoc)) pHub->UpdateDocDatas(pSender, byKind);
}

// The document's current (mode, edit command of that mode); -1, -1 without one.
inline void PaneGetCommand(CVeskDoc* pDoc, int& rMode, int& rCommand) {
  rMode = rCommand = -1;
  CComMode* pHub = PaneHub(pDoc);
  if (!pHub) return;
  rMode = pHub->GetComMode();
  if (rMode == PANE_MODE_JOINT) rCommand = pHub->GetEditJointData()->GetEditCommand();
  if (rMode == PANE_MODE_MOTION) rCommand = pHub->GetEditMotionData()->GetEditCommand();
}

// The selected joint, after the check every joint editor makes.
inline CMEJoint* PaneSelectedJoint(CVeskDoc* pDoc) {
  CMEJointContainer* pJoints = PaneJoints(pDoc);
  CMEJoint* pJoint = pJoints ? pJoints->GetJoint(pDoc->m_iSelJointId) : nullptr;
  CheckErrorParam(pJoint != nullptr, "pJoint", pDoc ? pDoc->m_iSelJointId : -1, -1, -1);
  return pJoint;
}

// Length of the text cut to at most iMax bytes, never inside a two-byte
// character.
inline int PaneNameLength(const char* pszText, int iMax = kPaneNameMax) {
  int iLength = 0;
  while (pszText[iLength] != '\0') {
    const int iStep = vesk::text::IsCp932LeadByte(static_cast<unsigned char>(pszText[iLength])) &&
                              pszText[iLength + 1] != '\0'
                          ? 2
                          : 1;
    if (iLength + iStep > iMax) break;
    iLength += iStep;
  }
  return iLength;
}

// Copies a name into a fixed field of `size` bytes (its NUL included).
inline void PaneCopyName(char* pField, int iSize, const char* pszText) {
  const int iLength = PaneNameLength(pszText, iSize - 1);
  std::memcpy(pField, pszText, static_cast<size_t>(iLength));
  pField[iLength] = '\0';
}

// Whether a name the user typed into an edit field or a label may be taken.
// A character code page 932 cannot hold would be saved as the '?' standing
// in its place, and a '"' cannot stand inside the files' quoted names: either
// is refused with a message naming it, and the caller keeps the old name.
inline bool PaneAcceptsName(const char* pszText) {
  if (pszText == nullptr) return true;
  std::string refused;
  if (std::strchr(pszText, '?') != nullptr) {
    char unheld[256] = "";
    VeskGetUnheldEditText(unheld, sizeof unheld);
    refused = unheld;
  }
  if (std::strchr(pszText, '"') != nullptr) refused += "\"";
  if (refused.empty()) return true;
  AfxMessageBox(("名前に使えない文字があります: " + refused + "\n名前は変わりません").c_str(), MB_ICONEXCLAMATION);
  return false;
}
