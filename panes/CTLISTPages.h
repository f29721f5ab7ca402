// The mesh and motion list pages of the information pane. Both are report
// lists with a check box column and a name column that is renamed in place:
// an editor laid over the cell, whose result comes back to the list as the
// list control's end-of-edit notification.
#pragma once

#include "GdiWrappers.h"
#include "ValueEdit.h"
#include "afxcmn.h"

class CVeskDoc;

// The in-place rename shared by both lists. States: idle (edited column -1)
// -> running (editor exists) -> idle on Enter or focus loss (commit) or Esc.
class CCTLISTNameEdit : public CListCtrl {
 public:
  enum { IDC_INPLACE_EDIT = 2124 };

  // pszClass: the list's class name, for the run-state trace.
  CCTLISTNameEdit(int iNameColumn, const char* pszClass);
  ~CCTLISTNameEdit() override;

  // 1 when the request was answered here (no editing by the control).
  LRESULT OnBeginlabeledit(NMLVDISPINFOA* pNotify);
  // 0: the hit row is not the request's (the control's own editor runs and
  // is refused at its end); else the answer.
  int PrepareLabelEdit(NMLVDISPINFOA* pNotify, LRESULT& rAnswer);
  void BeginLabelEdit(int iItem, int iSubItem);
  void GetEditRect(int iItem, int iSubItem, CRect& rRect);
  void OnKillFocusEdit();
  void CancelEdit();
  int IsEditing() const { return m_IMP_iEditColumn >= 0; }
  CInPlaceEdit& GetInPlaceEdit() { return m_IMP_Edit; }

  void OnKeyUp(UINT nChar, UINT nRepeat, UINT nFlags) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  // Reports "<list class>::<method>" to the run-state trace.
  void Trace(const char* pszMethod) const;

  const int m_iNameColumn;
  const char* const m_pszClass;
  int m_IMP_iEditColumn;  // -1 when no rename runs
  DWORD m_IMP_dwSavedStyle;
  CInPlaceEdit m_IMP_Edit;
  int m_IMP_iItem;
  int m_IMP_iSubItem;
};

class CCTLISTMesh : public CCTLISTNameEdit {
 public:
  enum { IDM_DELMESH = 2025 };

  CCTLISTMesh();
  ~CCTLISTMesh() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  void UpdateDocData(void* pSender, BYTE byKind);
  int GetMeshIndex(int iMeshId);
  void DeleteMesh(int iMeshId);

  LRESULT OnItemchanged(NMLISTVIEW* pNotify);
  LRESULT OnRclick(NMHDR* pNotify);
  void OnDelMesh();
  LRESULT OnEndlabeledit(NMLVDISPINFOA* pNotify);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  int m_bIsUpdating;
  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  CMyFont m_Font;
  int m_iSelMeshId;
};

class CCTLISTMotion : public CCTLISTNameEdit {
 public:
  enum { IDM_DEL = 2025, IDM_REPRODUCT = 2026 };

  CCTLISTMotion();
  ~CCTLISTMotion() override;

  BOOL Create(CWnd* pParent);
  void Init();
  void SetActiveDoc(CVeskDoc* pDoc);
  void UpdateDocData(void* pSender, BYTE byKind);

  LRESULT OnItemchanged(NMLISTVIEW* pNotify);
  LRESULT OnRclick(NMHDR* pNotify);
  void OnDel();
  void OnReProduct();
  LRESULT OnEndlabeledit(NMLVDISPINFOA* pNotify);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CVeskDoc* m_pDoc;
  int m_bIsCreate;
  CMyFont m_Font;
  int m_bIsUpdating;
};
