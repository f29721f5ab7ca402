// The small editors of the key-frame page: each edits one part of the
// selected key (position, scale, quaternion, the angle about the joint's
// axis, the curve into the key). Their controls are laid out from an "FRD"
// layout drawn at 128 x 128 and scaled to the window.
//
// Every edit follows the document's protocol: the key's undo snapshot, the
// change, the pose recomputed, the hub told with the control as sender. An
// edit looks the key up before it takes the snapshot, so that a key that has
// gone away costs neither a change nor the user's one undo step.
#pragma once

#include "ColorStatic.h"
#include "FrameRect.h"
#include "GdiWrappers.h"
#include "KeyFrame.h"
#include "ValueEdit.h"
#include "WNDWeightView.h"
#include "afxcmn.h"

class CVeskDoc;

// Control ids inside an editor window.
inline constexpr UINT kKeyCtrlTitleId = 0xFFFF;
inline constexpr UINT kKeyCtrlFrameId = 1;
inline constexpr UINT kKeyCtrlResetFirstId = 2034;  // 2034 ... 2037, one per row
inline constexpr UINT kKeyCtrlSliderId = 2035;
inline constexpr UINT kKeyCtrlCatalogId = 2025;
// Layout indices of the title and the frame in every layout.
inline constexpr int kKeyCtrlTitleIndex = 0;
inline constexpr int kKeyCtrlFrameIndex = 1;

class CCTKeyFrameCtrlWndBase : public CWnd {
 public:
  CCTKeyFrameCtrlWndBase(const char* pszClass, const char* pszTitle, int iLayout);
  ~CCTKeyFrameCtrlWndBase() override;

  virtual int UpdateDocData(BYTE byKind, void* pSender);
  virtual BOOL Create(CWnd* pParent, const CRect& rect);
  void SetActiveDoc(CVeskDoc* pDoc);

  BOOL OnEraseBkgnd(CDC* pDC) override;

  // The key the page edits; none without a document or a selected key.
  ME_KEYFRAME* SelectedKey() const;

  CVeskDoc* m_pDoc;
  CColorStatic m_stTitle;
  CStatic m_stFrame;

 protected:
  // The hidden window with its font, its title and its frame; the layout
  // is loaded for the derived controls.
  BOOL CreateFrame(CWnd* pParent, const CRect& rect);
  // Moves the control to layout rectangle `index` scaled to the window,
  // shows it and gives it the font.
  void PlaceControl(CWnd& rCtrl, int index);
  // The selected key after its undo snapshot; none, and no snapshot,
  // when there is no such key.
  ME_KEYFRAME* StockSelectedKey();
  // The key a reset edits, after its undo snapshot; checked with "pdtKeyFrame".
  ME_KEYFRAME* StockKeyForReset();
  // The pose follows the changed key; the hub hears of it from the sender.
  void ReportChange(void* pSender, BYTE byKind);
  // "Class::method" to the run-state trace.
  void Trace(const char* pszMethod) const;
  // Reset buttons 2034 ... 2037 call OnBtRes_0 ... OnBtRes_3.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT OnChangeRange(WPARAM wParam, LPARAM lParam);
  virtual void ResetKeyFrame(int iIndex);
  virtual void OnShowCatalog() {}

  // Each resets the component of its button, given by the button's layout
  // index (4, 7, 10, 13).
  void OnBtRes_0();
  void OnBtRes_1();
  void OnBtRes_2();
  void OnBtRes_3();

  const char* const m_pszClass;
  const char* const m_pszTitle;
  const int m_iLayout;
  CFrameRectTable m_Layout;
  CMyFont m_Font;
};

// What tells the vector editors apart: the key's vector, its rows and their
// reset values.
struct KEYCTRL_ROWS {
  const char* pszClass;
  const char* pszTitle;
  int iLayout;
  int iRows;
  // 1: "X", "Y", "Z" on red, green and blue, id -1; 0: plain labels with
  // the ids 2, 5, 8, 11.
  int bColorLabels;
  float* (*pfnValues)(ME_KEYFRAME& rKey);
  float fReset[4];
};

// Position, scale and quaternion: one row per component with a label, a
// number field (id 3, 6, 9, 12) and a reset button (2034 + row).
class CCTKeyFrameCtrlWndRows : public CCTKeyFrameCtrlWndBase {
 public:
  static constexpr int kMaxRows = 4;
  static constexpr float kFieldLimit = 65535.0f;

  explicit CCTKeyFrameCtrlWndRows(const KEYCTRL_ROWS& rDesc);
  ~CCTKeyFrameCtrlWndRows() override;

  int UpdateDocData(BYTE byKind, void* pSender) override;
  BOOL Create(CWnd* pParent, const CRect& rect) override;

  // Field id of a row and the row of a field id (-1 when none).
  static UINT FieldId(int iRow) { return static_cast<UINT>(3 + 3 * iRow); }
  int RowOfField(UINT uId) const;
  CWnd& Label(int iRow) { return m_rDesc.bColorLabels ? static_cast<CWnd&>(m_stColor[iRow]) : m_stPlain[iRow]; }

  CCTFloatEdit m_edValue[kMaxRows];
  CButton m_btReset[kMaxRows];
  CColorStatic m_stColor[kMaxRows];
  CStatic m_stPlain[kMaxRows];

 protected:
  LRESULT OnChangeRange(WPARAM wParam, LPARAM lParam) override;
  void ResetKeyFrame(int iIndex) override;
  void EnableControls(int bEnable);

  const KEYCTRL_ROWS& m_rDesc;
};

class CCTKeyFrameCtrlWnd_Mov : public CCTKeyFrameCtrlWndRows {
 public:
  CCTKeyFrameCtrlWnd_Mov();
};

class CCTKeyFrameCtrlWnd_Scale : public CCTKeyFrameCtrlWndRows {
 public:
  CCTKeyFrameCtrlWnd_Scale();
};

class CCTKeyFrameCtrlWnd_Rotate : public CCTKeyFrameCtrlWndRows {
 public:
  CCTKeyFrameCtrlWnd_Rotate();
};

// The angle about the joint's axis in whole degrees on a slider (hundredths
// of a degree) and in a field of -359 to 359; one per axis type.
class CCTKeyFrameCtrlWnd_Axis : public CCTKeyFrameCtrlWndBase {
 public:
  static constexpr UINT kFieldId = 3;
  static constexpr UINT kLabelId = 2;
  static constexpr int kSliderRange = 18000;
  static constexpr float kFieldLimit = 359.0f;

  CCTKeyFrameCtrlWnd_Axis();
  ~CCTKeyFrameCtrlWnd_Axis() override;

  int UpdateDocData(BYTE byKind, void* pSender) override;
  BOOL Create(CWnd* pParent, const CRect& rect) override;
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

  // The slider sets whole degrees: the position in hundredths divided by
  // 100, truncated toward zero (12345 gives 123, -150 gives -1).
  static float SliderToAngle(int iPos) { return static_cast<float>(iPos / 100); }
  static int AngleToSlider(float fAngle) { return static_cast<int>(static_cast<double>(fAngle) * 100.0); }

  CStatic m_stLabel;
  CCTFloatEdit m_edAngle;
  CButton m_btReset;
  CSliderCtrl m_slAngle;

  // A slider gesture of any angle editor has taken its undo snapshot; only
  // one gesture runs at a time.
  static int s_bIsDrag;

 protected:
  LRESULT OnChangeRange(WPARAM wParam, LPARAM lParam) override;
  void ResetKeyFrame(int iIndex) override;
};

// The curve that leads into the key, and the catalogue to choose another.
class CCTKeyFrameCtrlWnd_Weight : public CCTKeyFrameCtrlWndBase {
 public:
  CCTKeyFrameCtrlWnd_Weight();
  ~CCTKeyFrameCtrlWnd_Weight() override;

  int UpdateDocData(BYTE byKind, void* pSender) override;
  BOOL Create(CWnd* pParent, const CRect& rect) override;
  void OnShowCatalog() override;

  CWNDWeightView m_View;
  CButton m_btCatalog;
};
