// The floating mode panel: command mode and edit command of the active
// document.
//
// This version is the shell's minimal one: a small floating tool window
// owned by the frame, shown while there is a document and hidden while there
// is none, as the finished panel is. Its mode and command buttons come with
// the panel itself, which replaces this file.
#pragma once

#include "afxwin.h"

class CVeskDoc;

class CWNDModePanel : public CWnd {
 public:
  CWNDModePanel();
  ~CWNDModePanel() override;

  BOOL Create(CWnd* pParent);
  // Keeps the document and updates the panel (kind 1, no sender).
  int SetActiveDoc(CVeskDoc* pDoc);
  // Shows the panel with a document and hides it without one; 1 when that
  // changed its visibility.
  int UpdateDocData(BYTE byKind, void* pSender);

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
};
