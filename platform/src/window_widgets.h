// The Qt widgets behind a window: the frame (window rectangle, non-client
// edges, standard scroll bars) and the client area (the client image, input).
#pragma once

#include <QWidget>

#include "winuser.h"

namespace vesk::win {

class FrameWidget : public QWidget {
 public:
  FrameWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
  HWND hwnd() const { return hwnd_; }
  void Forget() { hwnd_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The mouse on the frame outside the client area: non-client input.
  bool event(QEvent* event) override;

 private:
  HWND hwnd_;
};

class ClientWidget : public QWidget {
 public:
  ClientWidget(HWND hwnd, QWidget* parent);
  HWND hwnd() const { return hwnd_; }
  void Forget() { hwnd_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  HWND hwnd_;
};

// An owned top-level window stays above its owner and goes with it, but it is
// no Qt child of the owner: a child widget is disabled with its parent, and
// a modal dialog's owner is disabled while the dialog runs. The window system
// learns of the owner as the transient parent. A null owner clears it.
void SetTransientOwner(QWidget* window, QWidget* owner);

// One delivery of a key event by Qt, from the first widget to the last parent
// it is passed to; the application object opens one around each.
class KeyDelivery {
 public:
  KeyDelivery() : saved_(translated) { translated = false; }
  ~KeyDelivery() { translated = saved_; }
  KeyDelivery(const KeyDelivery&) = delete;
  KeyDelivery& operator=(const KeyDelivery&) = delete;
  static thread_local bool translated;  // the focus window has had its messages

 private:
  bool saved_;
};

// Turns a Qt input event on a window's widget into the window's messages.
// TRUE when the event was consumed (Qt's own handling must not run).
bool TranslateInput(HWND hwnd, QEvent* event, QWidget* receiver);

// Installed on a built-in control's widget: its input becomes messages too.
class ControlFilter : public QObject {
 public:
  ControlFilter(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HWND hwnd_;
};

}  // namespace vesk::win
