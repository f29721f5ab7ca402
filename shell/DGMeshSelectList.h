// The "メッシュリスト" dialog of a Metasequoia import with several objects:
// a list with a check box per object; the checked ones are imported.
#pragma once

#include "FrameRect.h"
#include "QZList.h"
#include "TextStringList.h"
#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxwin.h"

class CCTLISTMeshSelect : public CListCtrl {
 public:
  CCTLISTMeshSelect() {}
  ~CCTLISTMeshSelect() override {}

  BOOL Create(CWnd* parent);
  void AddMesh(DWORD data, const char* name);
  // Appends the item data of the checked items in item order; the item count.
  int GetSelectedItemeData(CQZListDWORD& out) const;
};

class CDGMeshSelectList : public CDialog {
 public:
  explicit CDGMeshSelectList(CWnd* parent = nullptr);
  ~CDGMeshSelectList() override {}

  // Before the dialog runs: one object of the file.
  void AddMesh(DWORD objectNumber, const char* name);
  // After OK: the checked object numbers.
  void GetSelectedMesh(CQZListDWORD& out) const;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  void ResizeChildes();

  CCTLISTMeshSelect m_List;
  CButton m_btOK;
  CButton m_btCancel;
  CQZListDWORD m_LISTMeshId;
  CTextStringList m_LISTMeshName;

 private:
  CFrameRectTable m_Layout;
  int m_bReady = 0;
};
