// The vertex list of the BIND panel (template 164): the selected vertices of
// all meshes, where they are bound to the selected joint and locked against
// binding.
#pragma once

#include "ArrayBuffer.h"
#include "GdiWrappers.h"
#include "Mesh.h"
#include "PaneDialog.h"

class CVeskDoc;

class CCTLISTVertex : public CListCtrl {
 public:
  enum { IDM_SELLOCKALL = 2024, IDM_SELUNLOCKALL = 2025 };
  enum { COL_LOCK, COL_ID, COL_JOINTID, COL_JOINTNAME, COL_MESHNAME };

  CCTLISTVertex();
  ~CCTLISTVertex() override;

  void Init();
  void SetActiveDoc(CVeskDoc* pDoc);
  void UpdateDocData(void* pSender, BYTE byKind);
  void Assignment();
  void SelCancel();
  void PickUpJoint();

  LRESULT OnItemchanged(NMLISTVIEW* pNotify);
  LRESULT OnColumnclick(NMLISTVIEW* pNotify);
  // The texts of a row's cells, made when the list draws or reads them.
  LRESULT OnGetdispinfo(NMLVDISPINFOA* pInfo);
  LRESULT OnRclick(NMHDR* pNotify);
  // A click on a row, the start of a column resize and the end of a label
  // edit change nothing; the answer 0 lets the list go on (the resize
  // happens, the label is not edited: the list has no editable labels).
  LRESULT OnItemclick(NMHDR* pNotify);
  LRESULT OnBegintrack(NMHDR* pNotify);
  LRESULT OnEndlabeledit(NMLVDISPINFOA* pNotify);
  void OnSelLockAll() { SetLockHighlighted(1); }
  void OnSelUnLockAll() { SetLockHighlighted(0); }

  // Comparisons of two rows by their item data (indices into the sort
  // array); -1, 0 or 1, ascending.
  static int CALLBACK CompareFuncLock(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
  static int CALLBACK CompareFuncId(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
  static int CALLBACK CompareFuncBone(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
  static int CALLBACK CompareFuncWeight(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
  static int CALLBACK CompareFuncMesh(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CVeskDoc* m_pDoc;
  int m_bIsUpdateFinish;  // 0 while the list refills itself
  int m_bIsInit;
  CMyFont m_Font;
  // The selected vertices as (MeshId, vertex ID) pairs, indexed by the rows'
  // item data: a row's vertex is found in one step, and a selection of a
  // million vertices costs eight bytes a vertex here (a pooled list took
  // sixty-four and kept them after the selection was gone).
  CArrayBuffer<ME_VERTEXID> m_lstSelected;
  CArrayBuffer<ME_VERTEXID> m_aSort;

 private:
  // The vertex of the row's pair at the last refill, or none.
  ME_VERTEX* GetRowVertex(int iItem);
  // The vertex of a pair of the last refill (and its mesh), or none.
  ME_VERTEX* GetPairVertex(LPARAM lPair, CMEMesh** ppMesh = nullptr) const;
  ME_VERTEX* GetSortVertex(LPARAM lIndex) const;
  // Lock of the vertices of every highlighted row (no undo snapshot).
  void SetLockHighlighted(int bLock);
  template <class Key>
  static int CompareBy(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort, Key key);
};

class CDGVertexList : public CDGPaneChild {
 public:
  CDGVertexList();
  ~CDGVertexList() override;

  BOOL Create(CWnd* pParent);
  void SetActiveDoc(CVeskDoc* pDoc);
  int UpdateDocData(BYTE byKind, void* pSender);
  void OnBtAssign() { m_List.Assignment(); }
  void OnBtSelcancel() { m_List.SelCancel(); }
  void OnBtPickUp() { m_List.PickUpJoint(); }
  void ResizeChildes();

  void DoDataExchange(CDataExchange* pDX) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CStatic m_stCaption;
  CCTLISTVertex m_List;
  CButton m_btAssign;
  CButton m_btSelCancel;
  CButton m_btPickUp;
  CStatic m_stButtonStrip;
  int m_iCaptionHeight;
};
