// A modal dialog's template as the resource compiler packs it, for tests that
// register a dialog of their own: a centred popup in "ＭＳ Ｐゴシック" 9 pt
// whose controls stand in one column at x 7.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "windlg.h"
#include "windows.h"

struct DialogControlBytes {
  int id;
  const char* cls;
  const char* caption;
  DWORD style;  // WS_CHILD | WS_VISIBLE are added
  int y;
};

inline std::vector<unsigned char> DialogTemplateBytes(const char* caption, int cx, int cy, int controlWidth,
                                                      std::initializer_list<DialogControlBytes> controls) {
  std::vector<unsigned char> b;
  auto i32 = [&b](int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF));
  };
  auto text = [&b](const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
  };
  for (int v : {static_cast<int>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | DS_CENTER), 0, 0,
                0, cx, cy, 9, 400, 0, 128})
    i32(v);
  text(caption);
  text("ＭＳ Ｐゴシック");
  text("");
  text("");
  i32(static_cast<int32_t>(controls.size()));
  for (const DialogControlBytes& c : controls) {
    i32(c.id);
    text(c.cls);
    text(c.caption);
    i32(static_cast<int32_t>(c.style | WS_CHILD | WS_VISIBLE));
    i32(0);
    for (int v : {7, c.y, controlWidth, 12}) i32(v);
  }
  return b;
}
