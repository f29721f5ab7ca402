// The motion preview's play/pause and stop buttons: owner-drawn push buttons
// that draw their symbol themselves, and the program's one play state that
// they show and change.
#pragma once

#include "IntGeometry.h"
#include "afx_controls.h"

// Play (1) or paused (0). One value for the whole program, 1 at start; it
// keeps its value from one opening of the preview to the next. Atomic, as
// the preview's player thread may look at it.
int GetPreviewPlayState();
void SetPreviewPlayState(int state);

// The part both buttons share: the face, the pressed or raised frame and the
// symbol box.
class CCTPreviewButton : public CButton {
 public:
  ~CCTPreviewButton() override {}

  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  // Draws the symbol into its box with a 2-pixel pen and a solid brush,
  // already selected.
  virtual void DrawSymbol(HDC hdc, const CIntRect& box) = 0;
  virtual COLORREF GetPenColor() const = 0;
  virtual COLORREF GetBrushColor() const = 0;
};

// Shows pause (two bars) while playing and play (a triangle) while paused;
// a click turns the play state over.
class CCTPlayButton : public CCTPreviewButton {
 public:
  ~CCTPlayButton() override {}

  // The play state becomes the flag and the button shows it at once.
  void SetStatePlay(int flag);
  void OnClicked();
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void DrawSymbol(HDC hdc, const CIntRect& box) override;
  COLORREF GetPenColor() const override;
  COLORREF GetBrushColor() const override;
};

// A square; its click is handled by the strip it sits in.
class CCTStopButton : public CCTPreviewButton {
 public:
  ~CCTStopButton() override {}

 protected:
  void DrawSymbol(HDC hdc, const CIntRect& box) override;
  COLORREF GetPenColor() const override { return RGB(10, 10, 10); }
  COLORREF GetBrushColor() const override { return RGB(100, 100, 100); }
};
