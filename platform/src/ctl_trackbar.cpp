// "msctls_trackbar32" over a QSlider and "msctls_progress32" over a
// QProgressBar. The trackbar keeps its own range and position, so a
// reversed or empty range (minimum above or equal to maximum) is held as
// given and the position stays inside it.
#include <QProgressBar>
#include <QSlider>

#include "ctl_common.h"

namespace vesk::ctl {
namespace {

// Links the slider to its parent window in both directions. TrackbarProc turns TBM_ messages into
// calls that store the range and position, and Apply copies those to Qt with signals blocked. When
// the user acts, actionTriggered first notes the kind of step, then valueChanged runs UserMoved,
// which stores the position and reports it to the parent as a scroll message. The progress bar
// only answers messages and leaves its range and value in Qt. Both procedures offer a message to
// CommonMessage first and need a widget for their own cases.
class TrackbarWidget : public QSlider {
  Q_OBJECT
 public:
  TrackbarWidget(HWND hwnd, DWORD style) : QSlider(style & TBS_VERT ? Qt::Vertical : Qt::Horizontal), hwnd_(hwnd) {
    setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks : (style & TBS_BOTH) ? QSlider::TicksBothSides
                    : (style & TBS_TOP) ? QSlider::TicksAbove : QSlider::TicksBelow);
    setPageStep(20);
    connect(this, &QSlider::actionTriggered, this, [this](int action) { pending_ = action; });
    connect(this, &QSlider::valueChanged, this, [this](int value) { UserMoved(value); });
    // UserMoved holds back TB_ENDTRACK while the thumb is down, so the release sends it, after the
    // final position.
    connect(this, &QSlider::sliderReleased, this, [this] {
      Scroll(TB_THUMBPOSITION, pos);
      Scroll(TB_ENDTRACK, 0);
    });
    Apply();
  }

  int Low() const { return std::min(minimum_, maximum_); }
  int High() const { return std::max(minimum_, maximum_); }
  void SetRange(int lo, int hi) {
    minimum_ = lo;
    maximum_ = hi;
    // With 0 to 100 and position 0, a new minimum of 150 gives the reversed pair 150 and 100, so
    // the position is clamped to 100..150 and becomes 100. A following maximum of 300 moves it to
    // 150.
    pos = std::clamp(pos, Low(), High());
    Apply();
  }
  void SetPos(int p) {
    pos = std::clamp(p, Low(), High());
    Apply();
  }
  int Min() const { return minimum_; }
  int Max() const { return maximum_; }

  int pos = 0;

 private:
  void Apply() {
    // Without the blocker setValue would emit valueChanged, and a position set by the program
    // would reach the parent as a user's scroll.
    QSignalBlocker block(this);
    // The range goes first, because QSlider bounds a value by the range it has at that moment.
    setRange(Low(), High());
    setValue(pos);
  }

  // The code travels in the low word and the position in the high word, so only 16 bits of the
  // position arrive. The full value is already in pos by then, and TBM_GETPOS returns it.
  void Scroll(int code, int position) {
    bool vertical = GetWindowLongA(hwnd_, GWL_STYLE) & TBS_VERT;
    HWND parent = GetParent(hwnd_);
    if (parent)
      SendMessageA(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position),
                   reinterpret_cast<LPARAM>(hwnd_));
  }

  // The user moved the thumb: the code of the action, then for a discrete
  // step the end of tracking, as Windows sends them.
  void UserMoved(int value) {
    pos = value;
    int code = TB_THUMBTRACK;
    switch (pending_) {
      case QAbstractSlider::SliderSingleStepAdd: code = TB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = TB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = TB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = TB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = TB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = TB_BOTTOM; break;
      default: break;
    }
    // Forgotten after one use, so that a later change without an action counts as tracking and not
    // as a repeated step.
    pending_ = QAbstractSlider::SliderNoAction;
    Scroll(code, code == TB_THUMBTRACK ? value : 0);
    // A drag stays open until sliderReleased. A step, or a change made while the thumb is not
    // held, is complete at once.
    if (code != TB_THUMBTRACK || !isSliderDown()) Scroll(TB_ENDTRACK, 0);
  }

  HWND hwnd_;
  int minimum_ = 0;
  int maximum_ = 100;
  int pending_ = QAbstractSlider::SliderNoAction;
};

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* t = WidgetOf<TrackbarWidget>(hwnd);
  LRESULT result = 0;
  if (CommonMessage(hwnd, t, msg, wParam, lParam, &result)) return result;
  if (!t) return ControlDefault(hwnd, msg, wParam, lParam);
  switch (msg) {
    case TBM_GETPOS: return t->pos;
    case TBM_SETPOS: t->SetPos(static_cast<int>(lParam)); return 0;
    case TBM_GETRANGEMIN: return t->Min();
    case TBM_GETRANGEMAX: return t->Max();
    // Both ends are signed 16-bit words: a low word of 0xFFF6 is a minimum of -10, not 65526.
    case TBM_SETRANGE: t->SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); return 0;
    case TBM_SETRANGEMIN: t->SetRange(static_cast<int>(lParam), t->Max()); return 0;
    case TBM_SETRANGEMAX: t->SetRange(t->Min(), static_cast<int>(lParam)); return 0;
    case TBM_SETTICFREQ: t->setTickInterval(static_cast<int>(wParam)); return 0;
    case TBM_CLEARTICS: return 0;
    case TBM_SETTIC: return TRUE;
    case TBM_GETTIC: return -1;
    case TBM_SETPAGESIZE: {
      int old = t->pageStep();
      t->setPageStep(static_cast<int>(lParam));
      return old;
    }
    case TBM_GETPAGESIZE: return t->pageStep();
    case TBM_SETLINESIZE: {
      int old = t->singleStep();
      t->setSingleStep(static_cast<int>(lParam));
      return old;
    }
    case TBM_GETLINESIZE: return t->singleStep();
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return ControlDefault(hwnd, msg, wParam, lParam);
  }
}

class ProgressWidget : public QProgressBar {
  Q_OBJECT
 public:
  explicit ProgressWidget(DWORD style) {
    setOrientation(style & PBS_VERTICAL ? Qt::Vertical : Qt::Horizontal);
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
  }
  int step = 10;
};

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* p = WidgetOf<ProgressWidget>(hwnd);
  LRESULT result = 0;
  if (CommonMessage(hwnd, p, msg, wParam, lParam, &result)) return result;
  if (!p) return ControlDefault(hwnd, msg, wParam, lParam);
  // QProgressBar ignores a value outside its range, so the clamp is what lets an overshoot land on
  // the nearest end. The answer is the value before the change.
  auto setPos = [p](int value) {
    int old = p->value();
    p->setValue(std::clamp(value, p->minimum(), p->maximum()));
    return old;
  };
  switch (msg) {
    case PBM_SETRANGE: {
      LRESULT old = MAKELRESULT(p->minimum(), p->maximum());
      // These words are unsigned, unlike the trackbar's. A maximum below the minimum is raised to
      // it: 50 and 10 give the range 50..50.
      p->setRange(LOWORD(lParam), std::max<int>(LOWORD(lParam), HIWORD(lParam)));
      return old;
    }
    case PBM_SETRANGE32: {
      LRESULT old = MAKELRESULT(p->minimum(), p->maximum());
      p->setRange(static_cast<int>(wParam), std::max(static_cast<int>(wParam), static_cast<int>(lParam)));
      return old;
    }
    case PBM_GETRANGE: {
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{p->minimum(), p->maximum()};
      return wParam ? p->minimum() : p->maximum();
    }
    case PBM_SETPOS: return setPos(static_cast<int>(wParam));
    case PBM_DELTAPOS: return setPos(p->value() + static_cast<int>(wParam));
    case PBM_GETPOS: return p->value();
    case PBM_SETSTEP: {
      int old = p->step;
      p->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end wraps to the start, as Windows does.
      int old = p->value();
      // With range 0..100 and step 10, 95 gives 105 and wraps to 5, while 90 gives exactly 100 and
      // stays there.
      int next = old + p->step;
      p->setValue(next > p->maximum() ? p->minimum() + (next - p->maximum()) : next);
      return old;
    }
    default: return ControlDefault(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterTrackbarClasses() {
  RegisterControl(TRACKBAR_CLASSA, TrackbarProc, [](vesk::win::Window* w) -> QWidget* {
    return new TrackbarWidget(w->hwnd, w->style);
  });
  RegisterControl(PROGRESS_CLASSA, ProgressProc, [](vesk::win::Window* w) -> QWidget* {
    return new ProgressWidget(w->style);
  });
}

}  // namespace vesk::ctl

#include "ctl_trackbar.moc"
