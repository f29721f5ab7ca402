// The MDI client: the child window of an MDI frame that holds the child
// frames. It keeps their activation order, activates one at a time
// (WM_MDIACTIVATE to the one losing and the one gaining), keeps maximised
// children covering its client area and arranges them on request.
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

// A maximised child's window rectangle: its client area covers the MDI
// client's, the caption and borders lie outside, as Windows places them.
void Maximize(HWND client, HWND child) {
  RECT area;
  GetClientRect(client, &area);
  RECT frame = area;
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE)));
  SetWindowPos(child, HWND_TOP, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOACTIVATE);
}

// `previous`: the child that was active; by default the front one.
void Activate(HWND client, ClientState& state, HWND child, HWND previous = NULL, bool fresh = false) {
  auto it = std::find(state.children.begin(), state.children.end(), child);
  if (it == state.children.end()) return;
  HWND old = fresh ? previous : ActiveOf(state);
  state.children.erase(it);
  state.children.insert(state.children.begin(), child);
  if (state.maximized) Maximize(client, child);
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (old == child) return;
  if (old) SendMessageA(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
}

void Cascade(HWND client, ClientState& state) {
  state.maximized = false;
  RECT area;
  GetClientRect(client, &area);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int width = (area.right - area.left) * 3 / 4, height = (area.bottom - area.top) * 3 / 4;
  int n = 0;
  // The active child ends on top, so it is placed last.
  for (auto it = state.children.rbegin(); it != state.children.rend(); ++it, ++n) {
    SetWindowPos(*it, HWND_TOP, n * step, n * step, width, height, SWP_NOACTIVATE);
  }
}

void Tile(HWND client, ClientState& state, bool horizontal) {
  state.maximized = false;
  RECT area;
  GetClientRect(client, &area);
  int n = static_cast<int>(state.children.size());
  if (n == 0) return;
  int width = area.right - area.left, height = area.bottom - area.top;
  for (int i = 0; i < n; ++i) {
    HWND child = state.children[i];
    // Horizontal tiling stacks the windows top to bottom; vertical side by side.
    if (horizontal)
      SetWindowPos(child, NULL, 0, height * i / n, width, height * (i + 1) / n - height * i / n,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    else
      SetWindowPos(child, NULL, width * i / n, 0, width * (i + 1) / n - width * i / n, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ClientState* state = StateOf(hwnd);
  switch (msg) {
    case WM_SIZE:
      if (state && state->maximized)
        for (HWND child : state->children) Maximize(hwnd, child);
      if (state && ActiveOf(*state))
        SetWindowPos(ActiveOf(*state), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    case WM_MDIACTIVATE:
      if (state) Activate(hwnd, *state, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDIGETACTIVE:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = state && ActiveOf(*state) && state->maximized;
      return state ? reinterpret_cast<LRESULT>(ActiveOf(*state)) : 0;
    case WM_MDINEXT:
      if (state && state->children.size() > 1) Activate(hwnd, *state, state->children.back());
      return 0;
    case WM_MDIMAXIMIZE:
      if (state) {
        state->maximized = true;
        for (HWND child : state->children) Maximize(hwnd, child);
        if (ActiveOf(*state))
          SetWindowPos(ActiveOf(*state), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      return 0;
    case WM_MDIRESTORE:
      if (state) Cascade(hwnd, *state);
      return 0;
    case WM_MDICASCADE:
      if (state) Cascade(hwnd, *state);
      return TRUE;
    case WM_MDITILE:
      if (state) Tile(hwnd, *state, (wParam & MDITILE_HORIZONTAL) != 0);
      return TRUE;
    case WM_MDIDESTROY:
      DestroyWindow(reinterpret_cast<HWND>(wParam));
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
  if (!state->maximized) {
    RECT area;
    GetClientRect(client, &area);
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int n = static_cast<int>(state->children.size()) - 1;
    SetWindowPos(child, NULL, n * step, n * step, (area.right - area.left) * 3 / 4,
                 (area.bottom - area.top) * 3 / 4, SWP_NOZORDER | SWP_NOACTIVATE);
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
  if (!wasActive) return;
  SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
  if (HWND next = ActiveOf(*state)) {
    if (state->maximized) Maximize(client, next);
    SetWindowPos(next, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(next, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), reinterpret_cast<LPARAM>(next));
  }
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
