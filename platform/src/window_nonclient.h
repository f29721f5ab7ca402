// The caption the layer draws itself (child windows with WS_CAPTION, such as
// MDI children): its geometry, buttons, painting, the mouse on it and the
// default processing of non-client input and system commands.
#pragma once

#include <QRect>

#include "window_core.h"

class QMouseEvent;
class QPainter;

namespace vesk::win {

enum class CaptionGlyph { Minimize, Maximize, Restore, Close };

// In window coordinates (the window rectangle's top-left is 0,0); empty
// when the layer draws no caption for the window.
QRect CaptionRect(const Window* w);
// HTMINBUTTON, HTMAXBUTTON or HTCLOSE; empty when the window has no such
// button.
QRect CaptionButtonRect(const Window* w, int hit);
// HTCLOSE, HTMAXBUTTON, HTMINBUTTON or HTCAPTION for a point on the caption
// (window coordinates); HTNOWHERE elsewhere.
int CaptionHitTest(const Window* w, QPoint point);
// HTLEFT ... HTBOTTOMRIGHT for a point on the sizing frame of a window
// whose frame the layer draws; HTNOWHERE elsewhere.
int SizingHitTest(const Window* w, QPoint point);
void PaintCaption(QPainter& p, const Window* w);
// One classic caption button; also used by the MDI frame's menu bar.
void PaintCaptionButton(QPainter& p, const QRect& r, CaptionGlyph glyph, bool pressed, bool enabled);

// Mouse input on the frame outside the client area: WM_NCHITTEST, then the
// non-client mouse messages, or the move or button press in progress.
bool TranslateNonClientInput(HWND hwnd, QMouseEvent* event);
// Default processing of the non-client mouse, WM_NCACTIVATE and
// WM_SYSCOMMAND. FALSE for any other message.
bool NonClientDefault(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace vesk::win
