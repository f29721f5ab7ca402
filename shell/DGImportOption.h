// The "インポートオプション" dialog of a Metasequoia import: the scale of the
// vertex coordinates, which of them are negated, and whether faces turn
// round. The choices stay for the run of the program.
#pragma once

#include "ColorStatic.h"
#include "ValueEdit.h"
#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxwin.h"

class CDGInportOption_MQO : public CDialog {
 public:
  explicit CDGInportOption_MQO(CWnd* parent = nullptr);
  ~CDGInportOption_MQO() override {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  void UpdateCtrles();

  // The factor of each coordinate: the scale, negated where flipped.
  float GetVertexValX() const { return m_bFlipX ? -m_fScale : m_fScale; }
  float GetVertexValY() const { return m_bFlipY ? -m_fScale : m_fScale; }
  float GetVertexValZ() const { return m_bFlipZ ? -m_fScale : m_fScale; }
  int IsFaceFlip() const { return m_bFaceFlip; }

  // Back to the values of a fresh start of the program.
  static void ResetStoredValues();

  CColorStatic m_stFlip;
  CCTFloatEdit m_edScale;
  float m_fScale;
  int m_bFlipX;
  int m_bFlipY;
  int m_bFlipZ;
  int m_bFaceFlip;
};
