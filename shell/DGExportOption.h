// The "エクスポートオプション" dialog and the four export options it edits.
// The options live for the run of the program: each export starts from the
// last one's choices.
#pragma once

#include <cstdint>

#include "ColorStatic.h"
#include "ValueEdit.h"
#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxwin.h"

struct DT_EXPORTOPTION {
  int32_t m_bFaceFlip;   // 1: every face's corners in reverse order
  int32_t m_iDensity;    // key samples per 100 frames, 1..100
  float m_fFrameScale;   // multiplier of every sampled frame, 1..100
  int32_t m_bMirror;     // 1: x negated, rotations mirrored (YZ plane)
};
static_assert(sizeof(DT_EXPORTOPTION) == 16, "four 32-bit values");

class CDGExportOption : public CDialog {
 public:
  explicit CDGExportOption(CWnd* parent = nullptr);
  ~CDGExportOption() override {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnChangeRange(int id);
  // Shows the current values in every control but the sender.
  void UpdateCtrles(int sender);

  // The options of the run; ResetStoredOption gives a fresh start's.
  static const DT_EXPORTOPTION& GetStoredOption();
  static void ResetStoredOption();

  CColorStatic m_stKeyFrame;
  CColorStatic m_stOption;
  CCTFloatEdit m_edFrameScale;
  CCTIntEdit m_edDensity;
  CSliderCtrl m_slDensity;
  int m_iDensity;
  float m_fFrameScale;
};
