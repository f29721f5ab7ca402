// A small window that draws one interpolation curve of a curve plug-in as a
// red area under the curve, and the catalogue cell built on it.
#pragma once

#include "WeightPlugin.h"
#include "afxcmn.h"

// Cell size of the catalogue, shared by every catalogue of the program.
inline constexpr int kWeightCellWidth = 128;
inline constexpr int kWeightCellHeight = 64;
// Message a catalogue cell sends its parent when clicked: (plug-in id, type).
inline constexpr UINT kWeightMsgSelect = 2024;
// The samples of a drawn curve (t = 0.05, 0.10, ... 1.0).
inline constexpr int kWeightSamples = 20;

// The polygon of the area under curve `iType` of the plug-in in the
// rectangle: the 20 samples and the rectangle's two bottom corners. 0 (no
// points) when the curve is unknown to the plug-in (its value at 0 is -1).
int MakeWeightPolygon(const CMEDLLWeight& plugin, int iType, const CRect& rect, POINT points[kWeightSamples + 2]);

// Draws the area under the curve in red into the rectangle.
void gDrawWeightFunc(CDC* pDC, int iType, const CRect& rect, CMEDLLWeight* pPlugin);

class CWNDWeightView : public CWnd {
 public:
  CWNDWeightView();
  ~CWNDWeightView() override;

  virtual BOOL Create(CWnd* pParent, const CRect& rect);
  // The document's plug-in list is shared, never copied: no library is
  // loaded again each time a key or a cell shows its curve.
  void SetWeightFuncType(int iWeightId, int iWeightType, const CMEDLLWeightList* pList);
  void DrawFront(CDC* pDC);

  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnPaint() override;

  int m_bIsCreate;
  int m_iWeightId;
  int m_iWeightType;
  const CMEDLLWeightList* m_pWeightList;
};

class CWNDWeightCatalogItem : public CWNDWeightView {
 public:
  CWNDWeightCatalogItem();
  ~CWNDWeightCatalogItem() override;

  BOOL Create(CWnd* pParent, const CRect& rect, UINT uMessage);
  void OnLButtonUp(UINT nFlags, CPoint point) override;

  int m_iColumn;
  int m_iRow;
  UINT m_uMessage;
};
