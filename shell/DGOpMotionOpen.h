// The dialogs of the motion file load: "モーション追加" (which file motions
// become new motions of the document) and "モーション適用" (which file
// motion is copied into which document motion), with their lists and the
// arrow between the two lists of the second.
#pragma once

#include "ArrayBuffer.h"
#include "ColorStatic.h"
#include "MotionFile.h"
#include "Motion.h"
#include "PixelImage.h"
#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxwin.h"

// A report list with check boxes over the file's motion table.
class CCTLISTAdd_SelMotionList : public CListCtrl {
 public:
  explicit CCTLISTAdd_SelMotionList(const CMEVKMMotionDataArray& motions);
  ~CCTLISTAdd_SelMotionList() override {}

  void Init();
  // The item data (motion ids) of the checked items, in item order.
  void GetSelectState(CArrayBuffer<int>& out) const;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void OnItemchanged(const NMLISTVIEW& change);

  CMEVKMMotionDataArray m_Motions;
  int m_bReady = 0;
  int m_bSpreading = 0;
};

class CDGOpMotionOpen_Add : public CDialog {
 public:
  explicit CDGOpMotionOpen_Add(const CMEVKMMotionDataArray& motions, CWnd* parent = nullptr);
  ~CDGOpMotionOpen_Add() override {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  const CArrayBuffer<int>& GetSelectedIds() const { return m_aSelectedIds; }
  // 1: every motion of the document goes before the chosen ones are added.
  static int IsNewMotion() { return s_bNewMotion; }

  CCTLISTAdd_SelMotionList m_List;
  CColorStatic m_stTitle;

 private:
  CArrayBuffer<int> m_aSelectedIds;
  static int s_bNewMotion;
};

// A single-selection report list of motions (of the file or the document).
class CCTLISTAssegn_SelMotionList : public CListCtrl {
 public:
  CCTLISTAssegn_SelMotionList() {}
  ~CCTLISTAssegn_SelMotionList() override {}

  void Init(const CMEVKMMotionDataArray& motions);
  void Init(const CArrayBuffer<ME_MOTIONFRAMEDATA>& motions);
  // The item data of the first selected item, -1 without a selection.
  int GetSelMotionId() const;

 private:
  void InitSub();
  void AddMotion(int id, const char* name);
  int m_bReady = 0;
};

// The arrow between the two lists, drawn from picture 241 on the button
// face colour and stretched over the control.
class CCTSTAssegn_Mark001 : public CStatic {
 public:
  CCTSTAssegn_Mark001();
  ~CCTSTAssegn_Mark001() override {}

  void DrawFront(CDC* dc);
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  int IsPictureLoaded() const { return m_imgMark.GetSize().x > 0; }

 private:
  CPixelImage m_imgMark;
  CPixelImage m_imgFront;
};

class CDGOpMotionOpen_Assign : public CDialog {
 public:
  CDGOpMotionOpen_Assign(const CMEVKMMotionDataArray& fileMotions, const CArrayBuffer<ME_MOTIONFRAMEDATA>& docMotions,
                         CWnd* parent = nullptr);
  ~CDGOpMotionOpen_Assign() override {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  int GetSelIdSrc() const { return m_iSelIdSrc; }
  int GetSelIdDst() const { return m_iSelIdDst; }

  CCTLISTAssegn_SelMotionList m_ListSrc;
  CCTLISTAssegn_SelMotionList m_ListDst;
  CCTSTAssegn_Mark001 m_Mark;
  CColorStatic m_stSource;
  CColorStatic m_stDest;

 private:
  CMEVKMMotionDataArray m_FileMotions;
  CArrayBuffer<ME_MOTIONFRAMEDATA> m_DocMotions;
  int m_iSelIdSrc = -1;
  int m_iSelIdDst = -1;
};
