// The vertex list of the BIND panel (template 164): the selected vertices of
// all meshes, where they are bound to the selected joint and locked against
// binding. The list holds the rows' number and highlight alone (an
// owner-data list): the pane gives each row's texts and check box when the
// list draws or reads them, so a refill of millions of rows is no message a
// row.
#pragma once

#include <memory>

#include "ArrayBuffer.h"
#include "GdiWrappers.h"
#include "Mesh.h"
#include "PaneDialog.h"

class CDGWorkProgress;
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
  // A run of rows highlighted or not at once (a click, Shift+End).
  LRESULT OnOdstatechanged(NMLVODSTATECHANGE* pNotify);
  LRESULT OnColumnclick(NMLISTVIEW* pNotify);
  // The texts of a row's cells and its check box (the vertex's Lock), made
  // when the list draws or reads them.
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
  // Each row's pair, an index into m_lstSelected (what a row's item data is
  // in a list that keeps its rows): pair order after a refill that changed
  // the count, the sorted order after a column click.
  CArrayBuffer<int> m_aRowPair;
  // The rows' highlight as the list told it (a byte a pair, 1 for a
  // highlighted row's pair) and how many: a tick finds the highlighted rows
  // without asking the list a row at a time. Kept by pair, since a row shows
  // another pair only where the highlight goes (a sort, a refill of another
  // count).
  CArrayBuffer<unsigned char> m_aPairHighlight;
  int m_iHighlighted;

 private:
  // The row's pair index, or -1.
  int GetRowPair(int iItem) const;
  std::unique_ptr<CDGWorkProgress> ShowRefillProgress();
  // visit(mesh, begin, end) for each run of pairs of one mesh in [iFrom,
  // iTo) (the pairs come mesh by mesh); a mesh that is gone is passed over.
  template <class Visit>
  void ForEachMeshRun(int iFrom, int iTo, Visit visit);
  // The vertex of a pair of the last refill (and its mesh), or none.
  ME_VERTEX* GetPairVertex(LPARAM lPair, CMEMesh** ppMesh = nullptr) const;
  ME_VERTEX* GetSortVertex(LPARAM lIndex) const;
  // Lock of the vertices of every highlighted row (no undo snapshot).
  void SetLockHighlighted(int bLock);
  // The rows iFrom to iTo (every row from -1) highlighted or not.
  void NoteHighlight(int iFrom, int iTo, bool bHighlighted);
  // The highlight read afresh from the list, a row at a time.
  void ReadHighlight();
  // The marks of the highlighted rows' pairs, null when every row is
  // highlighted. The highlight kept is checked against the list's count of
  // its highlighted rows (one question) and read afresh if they differ.
  const unsigned char* GetHighlightedPairs();
  // Lock of the vertices of the marked pairs (all with no marks, the one
  // pair `iOnly` when it is not -1), mesh by mesh in pair order; with
  // bStock the undo snapshot keeps the lock of each vertex it changes.
  void SetLockOfPairs(int bLock, const unsigned char* pMarks, int iOnly, bool bStock);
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
