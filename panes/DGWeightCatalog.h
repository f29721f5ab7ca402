// The interpolation catalogue: a modal, resizable dialog with one cell per
// (curve plug-in, curve type) of the document's plug-ins; clicking a cell
// ends it with OK and that pair.
#pragma once

#include "ArrayBuffer.h"
#include "KeysResource.h"
#include "WNDWeightView.h"
#include "afxcmn.h"

// The catalogue's dialog resource.
inline constexpr UINT kWeightCatalogDialog = IDD_WEIGHTCATALOG;

// Owning array of catalogue cells: deleting an element destroys its window.
class CWeightCatalogItemArray : public CPtrArrayBuffer<CWNDWeightCatalogItem> {
 public:
  CWeightCatalogItemArray() : CPtrArrayBuffer<CWNDWeightCatalogItem>(TRUE) {}
  ~CWeightCatalogItemArray() override { this->ReleaseAll(); }
  void DeleteAt(int index) override;
  // Destroys the cell's window with the cell.
  static void OnDeleteItem(CWNDWeightCatalogItem* pItem);
};

class CDGWeightCatalog : public CDialog {
 public:
  // The list is the document's and outlives the dialog.
  CDGWeightCatalog(const CMEDLLWeightList& rList, CWnd* pParent = nullptr);
  ~CDGWeightCatalog() override;

  void SetWeightType(int iWeightId, int iWeightType);

  BOOL OnInitDialog() override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
  void OnDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSelWeight(WPARAM wParam, LPARAM lParam);

  void ReplessItemes();
  void MoveItemes();

  CWeightCatalogItemArray m_aItems;
  const CMEDLLWeightList& m_rWeightList;
  int m_bIsInit;
  int m_iContentWidth;
  int m_iContentHeight;
  int m_iSelWeightId;
  int m_iSelWeightType;

 private:
  void Scroll(int iBar, UINT nSBCode, UINT nPos, int iExtent, int iStep);
};
