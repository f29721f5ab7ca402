// Reading the compiled forms of text resources (dialogs, menus, string
// tables, accelerators, toolbars). Each is a run of little-endian 32-bit
// values and NUL-terminated code page 932 texts, in this order:
//
// RT_STRING (one resource per string id): the text.
// RT_DIALOG: style, exStyle, x, y, cx, cy (dialog units), font point size
//   (0: no font), font weight, italic, charset; caption, font name, menu
//   ("" or "#id" or a name), class name; control count; then per control:
//   id, class name, text ("#id" when it names a resource), style, exStyle,
//   x, y, cx, cy.
// RT_MENU: items in template order, each flags (MF_POPUP, MF_SEPARATOR,
//   MF_GRAYED, MF_CHECKED, ...; MF_END on the last item of its level), id
//   (0 for pop-ups and separators), text; a pop-up's items follow it.
// RT_ACCELERATOR: entries of fVirt flags (FVIRTKEY, FSHIFT, FCONTROL, FALT,
//   FNOINVERT), key, command; as many as the size allows.
// RT_TOOLBAR: version (1), button width, button height, count, then count
//   command ids (0: separator). The buttons' image is the RT_BITMAP of the
//   same id.
#pragma once

#include <cstring>

#include "wintypes.h"

class VeskResourceReader {
 public:
  VeskResourceReader(const void* data, DWORD size)
      : m_at(static_cast<const BYTE*>(data)), m_end(static_cast<const BYTE*>(data) + (data ? size : 0)) {}

  // The next 32-bit value; 0 and not Ok() past the end.
  LONG Int() {
    if (m_end - m_at < 4) return Fail(), 0;
    LONG value = static_cast<LONG>(static_cast<DWORD>(m_at[0]) | static_cast<DWORD>(m_at[1]) << 8 |
                                   static_cast<DWORD>(m_at[2]) << 16 | static_cast<DWORD>(m_at[3]) << 24);
    m_at += 4;
    return value;
  }

  // The next text; "" and not Ok() when it has no NUL before the end.
  const char* Text() {
    const void* nul = m_at < m_end ? std::memchr(m_at, 0, static_cast<size_t>(m_end - m_at)) : nullptr;
    if (!nul) return Fail(), "";
    const char* text = reinterpret_cast<const char*>(m_at);
    m_at = static_cast<const BYTE*>(nul) + 1;
    return text;
  }

  bool AtEnd() const { return m_at >= m_end; }
  bool Ok() const { return m_ok; }

 private:
  void Fail() {
    m_ok = false;
    m_at = m_end;
  }

  const BYTE* m_at;
  const BYTE* m_end;
  bool m_ok = true;
};
