// Shared pieces of the built-in controls: class registration, the
// notifications to the parent, text and font handling, and the default
// processing that hands Qt input back to the control's widget.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <string>

#include "commctrl.h"
#include "window_core.h"
#include "windlg.h"

namespace vesk::ctl {

// Registers one built-in class (global, no extra bytes, arrow cursor).
void RegisterControl(const char* name, WNDPROC proc, vesk::win::WidgetFactory factory, UINT classStyle = 0);

// The control's Qt widget when it is of type W.
template <class W>
W* WidgetOf(HWND hwnd) {
  vesk::win::Window* w = vesk::win::Find(hwnd);
  return w ? qobject_cast<W*>(w->control.data()) : nullptr;
}

DWORD StyleOf(HWND hwnd);
// WM_COMMAND with the control's id and the code, to its parent.
LRESULT NotifyCommand(HWND control, UINT code);
// WM_NOTIFY to the parent; fills the header.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);

// A click gives the control the keyboard, as Windows' edits, combo boxes
// and buttons take it on their button-down: after the activation, in which
// the window the control sits in may have taken the focus itself.
void TakeFocusOnClick(HWND hwnd);

// The control's default processing: Qt input goes on to the widget.
LRESULT ControlDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// WM_SETFONT, WM_GETFONT and WM_ENABLE for a widget-backed control. TRUE
// when the message was one of them.
bool CommonMessage(HWND hwnd, QWidget* widget, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The font the control was given (NULL: the default GUI font).
HFONT ControlFont(HWND hwnd);

// Creates the in-place label editor of a list or tree view over `r` (view
// client coordinates) with the view's font, subclassed by `proc` (the old
// procedure goes to *super); NULL when it cannot be made.
HWND CreateLabelEditor(HWND view, const char* text, const RECT& r, WNDPROC proc, WNDPROC* super);
// Hands the editor the keyboard with its whole text selected.
void FocusLabelEditor(HWND edit);

// Window procedure of the in-place label editor of the list and tree views:
// an "EDIT" child subclassed over the label. Enter or focus loss ends the
// edit with the text, Escape without; View::editor names the active editor
// and End(view, keep) finishes it.
template <class View, WNDPROC* Super, void (*End)(View*, bool)>
LRESULT CALLBACK LabelEditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC super = *Super;
  auto* v = WidgetOf<View>(GetParent(hwnd));
  if (v && v->editor == hwnd) {
    if (msg == WM_GETDLGCODE) return CallWindowProcA(super, hwnd, msg, wParam, lParam) | DLGC_WANTALLKEYS;
    if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
      End(v, wParam == VK_RETURN);
      return 0;
    }
    if (msg == WM_KILLFOCUS) {
      LRESULT r = CallWindowProcA(super, hwnd, msg, wParam, lParam);
      End(v, true);
      return r;
    }
  }
  return CallWindowProcA(super, hwnd, msg, wParam, lParam);
}
QFont ControlQFont(HWND hwnd);

QString ToQt(const char* cp932);
std::string FromQt(const QString& text);
// WM_GETTEXT semantics: at most size - 1 bytes, never half a two-byte
// character, NUL-terminated; the number of bytes copied.
LRESULT CopyOut(const std::string& text, char* buffer, size_t size);
// Cuts code page 932 text to at most limit bytes without splitting a
// two-byte character.
std::string CutToBytes(const std::string& text, size_t limit);

// A bitmap's pixels as a Qt image (null for a bad handle).
QImage ImageOfBitmap(HBITMAP bitmap);
// The picture of an image list entry (null when there is none).
QImage ImageListPicture(HIMAGELIST list, int index);
// A new one-image list holding the picture (drag images).
HIMAGELIST ImageListFromPicture(const QImage& picture);
// Client point of a screen point for a control.
POINT ScreenToControl(HWND hwnd, POINT screen);

// Input handling shared by the item views: their viewports' mouse events
// are fed through the window's own input road, so that real input and the
// layer's synthetic input reach the control's procedure alike.
void RouteViewportInput(HWND hwnd, QWidget* view, QWidget* viewport);
// Hands a mouse event that reached a control's host widget on to the Qt
// widget inside it (not routed back again).
void ForwardMouse(QWidget* host, QEvent* event, QWidget* target);

// Registration of each control family.
void RegisterEditClass();
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterComboClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterTabClass();
void RegisterTrackbarClasses();
void RegisterDialogClass();

}  // namespace vesk::ctl
