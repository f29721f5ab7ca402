// The MDI client: the child window of an MDI frame that holds the child
// frames. It keeps their activation order, activates one at a time
// (WM_MDIACTIVATE and WM_NCACTIVATE to the one losing and the one gaining),
// keeps maximised children covering its client area, remembers where each
// child was before it was maximised or minimised, lays minimised children
// along its bottom and arranges the others on request.
#include <algorithm>
#include <map>

#include "afx_frame.h"
#include "frame_internal.h"

namespace {

constexpr char kClientClass[] = "MDICLIENT";

struct ClientState {
  std::vector<HWND> children;  // most recently active first
  std::vector<HWND> created;   // in creation order, for the window list
  bool maximized = true;       // children are shown maximised
  std::map<HWND, RECT> normal;  // where a maximised or minimised child goes back to
};

std::map<HWND, ClientState>& Clients() {
  static std::map<HWND, ClientState> clients;
  return clients;
}

ClientState* StateOf(HWND client) {
  auto it = Clients().find(client);
  return it == Clients().end() ? nullptr : &it->second;
}

HWND ActiveOf(const ClientState& state) { return state.children.empty() ? NULL : state.children.front(); }

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
bool IsMaximizedChild(HWND child) { return (StyleOf(child) & WS_MAXIMIZE) != 0; }
bool IsMinimizedChild(HWND child) { return (StyleOf(child) & WS_MINIMIZE) != 0; }

void SetSizeState(HWND child, DWORD state) {
  DWORD style = StyleOf(child);
  DWORD changed = (style & ~(WS_MAXIMIZE | WS_MINIMIZE)) | state;
  if (changed != style) SetWindowLongA(child, GWL_STYLE, static_cast<LONG>(changed));
}

// A child's window rectangle in the client's coordinates.
RECT PlaceOf(HWND client, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(NULL, client, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Place(HWND child, const RECT& r) {
  SetWindowPos(child, NULL, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Raise(HWND child) {
  if (child) SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

int CascadeStep() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

RECT CascadeSlot(HWND client, int n) {
  RECT area;
  GetClientRect(client, &area);
  int width = (area.right - area.left) * 3 / 4, height = (area.bottom - area.top) * 3 / 4;
  int step = CascadeStep();
  return RECT{n * step, n * step, n * step + width, n * step + height};
}

// A maximised child's window rectangle: its client area covers the MDI
// client's, the caption and borders lie outside, as Windows places them.
void Maximize(HWND client, ClientState& state, HWND child) {
  if (!IsMaximizedChild(child)) {
    if (!IsMinimizedChild(child)) state.normal[child] = PlaceOf(client, child);
    SetSizeState(child, WS_MAXIMIZE);
  }
  RECT area;
  GetClientRect(client, &area);
  AdjustWindowRectEx(&area, StyleOf(child), FALSE, static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE)));
  Place(child, area);
}

void MaximizeAll(HWND client, ClientState& state) {
  state.maximized = true;
  for (HWND child : state.children)
    if (!IsMinimizedChild(child)) Maximize(client, state, child);
  Raise(ActiveOf(state));
}

// Minimised children lie side by side along the bottom of the client, each
// a caption wide enough for its buttons and a few letters.
void ArrangeMinimized(HWND client, ClientState& state) {
  RECT area;
  GetClientRect(client, &area);
  int n = 0;
  for (HWND child : state.created) {
    if (!IsMinimizedChild(child)) continue;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, StyleOf(child) & ~(WS_VSCROLL | WS_HSCROLL), FALSE,
                       static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE)));
    int width = 160, height = frame.bottom - frame.top;
    Place(child, RECT{n * width, area.bottom - height, (n + 1) * width, area.bottom});
    ++n;
  }
}

void Restore(HWND client, ClientState& state, HWND child, int slot) {
  auto it = state.normal.find(child);
  RECT r = it != state.normal.end() ? it->second : CascadeSlot(client, slot);
  SetSizeState(child, 0);
  Place(child, r);
}

// The frame's menu bar carries the maximised child's buttons.
void ShowFrameButtons(HWND client, const ClientState& state) {
  HWND active = ActiveOf(state);
  vesk::afx::SetMenuBarChildButtons(GetParent(client), active && IsMaximizedChild(active) ? active : NULL);
}

// `previous`: the child that was active; by default the front one.
void Activate(HWND client, ClientState& state, HWND child, HWND previous = NULL, bool fresh = false) {
  auto it = std::find(state.children.begin(), state.children.end(), child);
  if (it == state.children.end()) return;
  HWND old = fresh ? previous : ActiveOf(state);
  state.children.erase(it);
  state.children.insert(state.children.begin(), child);
  if (state.maximized && !IsMinimizedChild(child)) Maximize(client, state, child);
  Raise(child);
  if (old == child) {
    ShowFrameButtons(client, state);
    return;
  }
  if (old) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
  SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  ShowFrameButtons(client, state);
}

// Every maximised child goes back to where it was before.
void RestoreAll(HWND client, ClientState& state) {
  state.maximized = false;
  int slot = 0;
  for (HWND child : state.created) {
    if (IsMaximizedChild(child)) Restore(client, state, child, slot);
    ++slot;
  }
  Raise(ActiveOf(state));
  ShowFrameButtons(client, state);
}

void Minimize(HWND client, ClientState& state, HWND child) {
  if (IsMinimizedChild(child)) return;
  if (!IsMaximizedChild(child)) state.normal[child] = PlaceOf(client, child);
  SetSizeState(child, WS_MINIMIZE);
  ArrangeMinimized(client, state);
  // The next child that is not minimised takes over.
  for (HWND other : std::vector<HWND>(state.children))
    if (other != child && !IsMinimizedChild(other)) {
      Activate(client, state, other);
      return;
    }
  ShowFrameButtons(client, state);
}

void Cascade(HWND client, ClientState& state) {
  state.maximized = false;
  int n = 0;
  // The active child ends on top, so it is placed last; minimised children
  // keep their places.
  for (auto it = state.children.rbegin(); it != state.children.rend(); ++it) {
    if (IsMinimizedChild(*it)) continue;
    SetSizeState(*it, 0);
    RECT r = CascadeSlot(client, n++);
    SetWindowPos(*it, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  }
  ShowFrameButtons(client, state);
}

void Tile(HWND client, ClientState& state, bool horizontal) {
  state.maximized = false;
  RECT area;
  GetClientRect(client, &area);
  std::vector<HWND> shown;
  for (HWND child : state.children)
    if (!IsMinimizedChild(child)) shown.push_back(child);
  int n = static_cast<int>(shown.size());
  int width = area.right - area.left, height = area.bottom - area.top;
  for (int i = 0; i < n; ++i) {
    SetSizeState(shown[i], 0);
    // Horizontal tiling stacks the windows top to bottom; vertical side by side.
    if (horizontal)
      Place(shown[i], RECT{0, height * i / n, width, height * (i + 1) / n});
    else
      Place(shown[i], RECT{width * i / n, 0, width * (i + 1) / n, height});
  }
  ShowFrameButtons(client, state);
}

LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ClientState* state = StateOf(hwnd);
  HWND child = reinterpret_cast<HWND>(wParam);
  bool known = state && std::find(state->children.begin(), state->children.end(), child) != state->children.end();
  switch (msg) {
    case WM_SIZE:
      if (state && state->maximized) MaximizeAll(hwnd, *state);
      if (state) ArrangeMinimized(hwnd, *state);
      return 0;
    case WM_MDIACTIVATE:
      if (known) Activate(hwnd, *state, child);
      return 0;
    case WM_MDIGETACTIVE:
      if (lParam)
        *reinterpret_cast<BOOL*>(lParam) = state && ActiveOf(*state) && IsMaximizedChild(ActiveOf(*state));
      return state ? reinterpret_cast<LRESULT>(ActiveOf(*state)) : 0;
    case WM_MDINEXT:
      // Forwards the child active longest ago comes up, so that repeating
      // it visits every child; backwards the active one goes to the end.
      if (state && state->children.size() > 1) {
        if (!lParam) {
          Activate(hwnd, *state, state->children.back());
        } else {
          HWND old = ActiveOf(*state);
          std::rotate(state->children.begin(), state->children.begin() + 1, state->children.end());
          Activate(hwnd, *state, ActiveOf(*state), old, true);
        }
      }
      return 0;
    case WM_MDIMAXIMIZE:
      if (state) {
        if (known && IsMinimizedChild(child)) SetSizeState(child, 0);
        MaximizeAll(hwnd, *state);
        ArrangeMinimized(hwnd, *state);
        if (known) Activate(hwnd, *state, child);
        ShowFrameButtons(hwnd, *state);
      }
      return 0;
    case WM_MDIRESTORE:
      if (!state) return 0;
      if (known && IsMinimizedChild(child)) {
        // Back to its place, or maximised with the others.
        if (state->maximized) Maximize(hwnd, *state, child);
        else Restore(hwnd, *state, child, 0);
        ArrangeMinimized(hwnd, *state);
        Activate(hwnd, *state, child);
      } else if (!known || IsMaximizedChild(child)) {
        RestoreAll(hwnd, *state);
      }
      return 0;
    case WM_MDICASCADE:
      if (state) Cascade(hwnd, *state);
      return TRUE;
    case WM_MDITILE:
      if (state) Tile(hwnd, *state, (wParam & MDITILE_HORIZONTAL) != 0);
      return TRUE;
    case WM_MDIDESTROY:
      DestroyWindow(child);
      return 0;
    case WM_NCDESTROY:
      Clients().erase(hwnd);
      break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterClientClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = kClientClass;
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  RegisterClassA(&wc);
}

}  // namespace

namespace vesk::afx {

HWND CreateMdiClient(HWND frame, const RECT& rect) {
  RegisterClientClass();
  HWND client = CreateWindowExA(WS_EX_CLIENTEDGE, kClientClass, "",
                                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, frame,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)), NULL, NULL);
  if (client) Clients()[client] = ClientState{};
  return client;
}

void MdiAdopt(HWND client, HWND child, bool maximize) {
  ClientState* state = StateOf(client);
  if (!state) return;
  // A new child is maximised when asked, or when the others are.
  if (maximize || state->children.empty()) state->maximized = maximize || state->maximized;
  HWND previous = ActiveOf(*state);
  state->children.push_back(child);
  state->created.push_back(child);
  RECT slot = CascadeSlot(client, static_cast<int>(state->children.size()) - 1);
  if (!state->maximized) {
    Place(child, slot);
  } else if (!state->normal.count(child)) {
    // Made at the maximised size: restoring it gives it the place a new
    // child would have had, with its caption inside the client.
    state->normal[child] = slot;
    SetSizeState(child, WS_MAXIMIZE);
  }
  Activate(client, *state, child, previous, true);
}

void MdiForget(HWND client, HWND child) {
  ClientState* state = StateOf(client);
  if (!state) return;
  bool wasActive = ActiveOf(*state) == child;
  state->children.erase(std::remove(state->children.begin(), state->children.end(), child),
                        state->children.end());
  state->created.erase(std::remove(state->created.begin(), state->created.end(), child), state->created.end());
  state->normal.erase(child);
  ArrangeMinimized(client, *state);
  if (wasActive) {
    SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    if (HWND next = ActiveOf(*state)) {
      if (state->maximized && !IsMinimizedChild(next)) Maximize(client, *state, next);
      Raise(next);
      SendMessageA(next, WM_NCACTIVATE, TRUE, 0);
      SendMessageA(next, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), reinterpret_cast<LPARAM>(next));
    }
  }
  ShowFrameButtons(client, *state);
}

RECT MdiMaximizedRect(HWND client, DWORD style, DWORD exStyle) {
  RECT frame;
  GetClientRect(client, &frame);
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return frame;
}

std::vector<HWND> MdiChildren(HWND client) {
  ClientState* state = StateOf(client);
  return state ? state->created : std::vector<HWND>{};
}

bool MdiIsMaximized(HWND client) {
  ClientState* state = StateOf(client);
  return state && state->maximized;
}

}  // namespace vesk::afx

// What an MDI child leaves to the system: clicks on its caption activate it,
// and its caption buttons and menu maximise, restore and minimise it among
// the others through the MDI client.
LRESULT DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = GetParent(hwnd);
  ClientState* state = StateOf(client);
  if (!state) return DefWindowProcA(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CHILDACTIVATE:
      if (ActiveOf(*state) != hwnd) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE: SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hwnd), 0); return 0;
        case SC_RESTORE: SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hwnd), 0); return 0;
        case SC_MINIMIZE: Minimize(client, *state, hwnd); return 0;
        case SC_NEXTWINDOW: SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hwnd), 0); return 0;
        case SC_PREVWINDOW: SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hwnd), 1); return 0;
        default: break;
      }
      break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND client, LPMSG msg) {
  ClientState* state = StateOf(client);
  if (!state || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  HWND active = ActiveOf(*state);
  if (!active || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  WPARAM command = 0;
  if (msg->wParam == VK_F4) command = SC_CLOSE;
  else if (msg->wParam == VK_F6) command = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
  if (!command) return FALSE;
  SendMessageA(active, WM_SYSCOMMAND, command, 0);
  return TRUE;
}
