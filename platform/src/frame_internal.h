// Pieces shared by the framework's frame, bar and application sources.
#pragma once

#include <string>
#include <vector>

#include "afx_frame.h"

namespace vesk::afx {

// The window class the framework's frames, views and bars are made with
// (the framework's procedure takes their messages over).
LPCSTR FrameClassName();
LPCSTR ViewClassName();
LPCSTR BarClassName();

// The nearest frame window above a window, through its child windows' parents
// (a view's frame, the frame of a splitter's panes); NULL when none.
CFrameWnd* FrameAbove(HWND hwnd);

// An editing key pressed in a text field (an edit control or a combo box's
// field): cut, copy, paste and undo with their Shift/Ctrl/Alt forms are the
// field's own, never a frame's accelerator. Undo from the menu, or the key
// anywhere else, stays the document's.
bool IsFieldEditingKey(HWND focus, const MSG* msg);

// Opens the guide at a help context, else at the topic of the window's own
// resource (a frame's or a dialog's m_nIDHelp).
void OpenHelp(DWORD context, UINT idHelp);

// The text of a string resource of the application's module ("" when none).
std::string LoadText(UINT id);
// The n-th '\n'-separated field of a text.
std::string Field(const std::string& text, int index);

// The MDI client window: the area of an MDI frame that holds its child
// frames.
HWND CreateMdiClient(HWND frame, const RECT& rect);
// Takes a new child window into the client; it becomes the active one.
void MdiAdopt(HWND client, HWND child, bool maximize);
void MdiForget(HWND client, HWND child);
// The child windows in creation order.
std::vector<HWND> MdiChildren(HWND client);
// The window rectangle of a maximised child of that style.
RECT MdiMaximizedRect(HWND client, DWORD style, DWORD exStyle);
// The children are shown maximised (not cascaded or tiled).
bool MdiIsMaximized(HWND client);

// The menu strip of a window with a menu bar (SetMenu): a child window at
// the top of the frame's client area. NULL when the window has no menu.
HWND MenuStripOf(HWND frame);
// The height the strip needs.
int MenuStripHeight(HWND strip);
// The window is going: its menu bar record goes too.
void ForgetMenuBar(HWND frame);
// Shows the buttons of the maximised MDI child at the right end of the
// frame's menu bar (minimise, restore, close); NULL takes them away.
void SetMenuBarChildButtons(HWND frame, HWND child);
// The views among a window's descendants, depth first.
std::vector<class ::CView*> ViewsBelow(HWND hwnd);

// Shows the icon (LoadIconA) in the window's caption.
void SetWindowIcon(HWND hwnd, HICON icon);

// The main window's update-UI at idle.
void RunIdleUpdate();

}  // namespace vesk::afx
