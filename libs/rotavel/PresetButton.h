// The strip's picture buttons: a reset button and four view presets.
#pragma once

#include "DibButton.h"

class CPresetButton : public CDIBButton {
 public:
  CPresetButton() {}
  ~CPresetButton() override {}
};
