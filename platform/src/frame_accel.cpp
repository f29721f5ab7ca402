// Accelerator tables: loaded from RT_ACCELERATOR resources (fVirt, key,
// command as 32-bit values), matched against key messages.
#include <cctype>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "afx_frame.h"
#include "frame_internal.h"
#include "vesk_resource_data.h"
#include "windlg.h"

namespace {

// Keeps accelerator tables as heap objects whose addresses serve as HACCEL handles, and turns
// matching key messages into WM_COMMAND. Tables built from a resource or from an array both pass
// through Register, which enters them in one shared set. Calls that take a handle look it up there
// before using it, so a destroyed or unknown handle is refused. The field-key test stands apart
// from the tables: a frame asks it first and leaves the tables alone when it says yes.
struct AcceleratorTable {
  std::vector<ACCEL> entries;
};

std::set<AcceleratorTable*>& LiveTables() {
  static std::set<AcceleratorTable*> tables;
  return tables;
}

// Compares the address only and does not read through it, so a stale handle can be tested. NULL is
// not in the set.
AcceleratorTable* TableOf(HACCEL handle) {
  auto* table = reinterpret_cast<AcceleratorTable*>(handle);
  return LiveTables().count(table) ? table : nullptr;
}

HACCEL Register(std::vector<ACCEL> entries) {
  auto* table = new AcceleratorTable{std::move(entries)};
  LiveTables().insert(table);
  return reinterpret_cast<HACCEL>(table);
}

// Modifiers must match both ways: an entry for Ctrl+S does not fire while Shift is also down.
bool ModifiersMatch(BYTE fVirt) {
  auto down = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  return down(VK_SHIFT) == ((fVirt & FSHIFT) != 0) && down(VK_CONTROL) == ((fVirt & FCONTROL) != 0) &&
         down(VK_MENU) == ((fVirt & FALT) != 0);
}

bool EqualsNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // True only if both strings ended together; "COMBO" against "COMBOBOX" stops at the terminator
  // and 'B'.
  return *a == *b;
}

}  // namespace

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name) {
  HRSRC resource = FindResourceA(module, name, RT_ACCELERATOR);
  if (!resource) return NULL;
  VeskResourceReader reader(LockResource(LoadResource(module, resource)), SizeofResource(module, resource));
  std::vector<ACCEL> entries;
  while (!reader.AtEnd()) {
    ACCEL entry;
    entry.fVirt = static_cast<BYTE>(reader.Int());
    entry.key = static_cast<WORD>(reader.Int());
    entry.cmd = static_cast<WORD>(reader.Int());
    // Tested after all three reads, so a cut-off last entry is dropped while the complete ones
    // before it are kept.
    if (!reader.Ok()) break;
    entries.push_back(entry);
  }
  return entries.empty() ? NULL : Register(std::move(entries));
}

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return NULL;
  return Register(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL handle) {
  AcceleratorTable* table = TableOf(handle);
  if (!table) return FALSE;
  LiveTables().erase(table);
  delete table;
  return TRUE;
}

// Without a buffer it returns the table's size, so a caller can allocate first. A table of 5
// copied with count 3 gives 3.
int CopyAcceleratorTableA(HACCEL handle, LPACCEL entries, int count) {
  AcceleratorTable* table = TableOf(handle);
  if (!table) return 0;
  int total = static_cast<int>(table->entries.size());
  if (!entries) return total;
  int n = count < total ? count : total;
  for (int i = 0; i < n; ++i) entries[i] = table->entries[i];
  return n;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL handle, LPMSG msg) {
  AcceleratorTable* table = TableOf(handle);
  if (!table || !msg || !IsWindow(hwnd)) return 0;
  bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  for (const ACCEL& entry : table->entries) {
    bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
    if (virtualKey) {
      if (!keyDown || entry.key != static_cast<WORD>(msg->wParam) || !ModifiersMatch(entry.fVirt)) continue;
    } else {
      // Character entries: "^Q" is the control character, matched as typed.
      if (!character || entry.key != static_cast<WORD>(msg->wParam)) continue;
      if ((entry.fVirt & FALT) && msg->message != WM_SYSCHAR) continue;
    }
    // The high word 1 marks an accelerator rather than a menu choice. The handler runs inside this
    // call and may destroy the table, so the loop must not go on afterwards.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    return 1;
  }
  return 0;
}

bool vesk::afx::IsFieldEditingKey(HWND focus, const MSG* msg) {
  if (!focus || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
  bool field = (::SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0;
  if (!field) {
    // A combo box with a field of its own types text there.
    char name[16] = "";
    ::GetClassNameA(focus, name, sizeof name);
    // The low two style bits hold the combo box kind; a drop-down list has no text field and is
    // left out.
    DWORD kind = static_cast<DWORD>(::GetWindowLongA(focus, GWL_STYLE)) & 3;
    field = EqualsNoCase(name, "COMBOBOX") && (kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
  }
  if (!field) return false;
  bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0, alt = GetKeyState(VK_MENU) < 0;
  // Alt+Backspace, the old undo key, arrives as a system key.
  if (msg->message == WM_SYSKEYDOWN) return msg->wParam == VK_BACK && alt && !control && !shift;
  switch (msg->wParam) {
    case 'X': case 'C': case 'V': case 'Z': return control && !shift && !alt;
    // Exactly one of the two: Ctrl+Insert copies, Shift+Insert pastes.
    case VK_INSERT: return control != shift && !alt;
    case VK_DELETE: return shift && !control && !alt;
    default: return false;
  }
}
