// The "STATIC" control: text, frames, rectangles and pictures, painted the
// way Windows does it: the parent's WM_CTLCOLORSTATIC answer gives the
// background brush and the text colours, so reflected colour handlers work.
#include <QPainter>

#include "ctl_common.h"
#include "gdi_objects.h"
#include "qt_app.h"

namespace vesk::ctl {
namespace {

// Paints a static window through a Qt widget and answers its Win32 messages. StaticProc offers
// each message to CommonMessage first, then handles text, images, hit testing and clicks; visible
// changes only schedule a repaint. When Qt calls paintEvent, style and text are read afresh from
// the window. Solid rectangles, plain frames and etched lines are drawn at once and return, while
// bitmap and text types first get their colours from the parent through AskColors.
class StaticWidget : public QWidget {
  Q_OBJECT
 public:
  explicit StaticWidget(HWND hwnd) : hwnd_(hwnd) { setFocusPolicy(Qt::NoFocus); }

  HBITMAP bitmap = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  HWND hwnd_;
};

struct StaticColors {
  QColor background;
  // False when the parent answers with a null brush, in which case the background is left
  // unpainted.
  bool fill = true;
  QColor text;
};

// Asks the parent for the colours as Windows does before painting.
StaticColors AskColors(HWND hwnd) {
  StaticColors c;
  // The memory DC only carries colours to the parent and back. Defaults are set before the
  // message, so a handler that just returns a brush keeps the normal text colour.
  HDC dc = CreateCompatibleDC(nullptr);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  HWND parent = GetParent(hwnd);
  auto brush = reinterpret_cast<HBRUSH>(
      parent ? SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd))
             : 0);
  if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
  bool isNull = false;
  c.background = vesk::gdi::BrushColor(brush, &isNull);
  c.fill = !isNull;
  // Must be read after the message, since the handler sets its text colour on this DC.
  c.text = vesk::qt::FromColorRef(GetTextColor(dc));
  DeleteDC(dc);
  return c;
}

// The light lines come last and so own the bottom-left and top-right corners. Swapping the two
// colours turns a sunken look into a raised one.
void DrawFrame(QPainter& p, const QRect& r, const QColor& dark, const QColor& light) {
  p.setPen(dark);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(light);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

void StaticWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DWORD style = StyleOf(hwnd_);
  DWORD type = style & SS_TYPEMASK;
  QRect r = rect();
  QColor shadow = vesk::qt::FromColorRef(GetSysColor(COLOR_BTNSHADOW));
  QColor light = vesk::qt::FromColorRef(GetSysColor(COLOR_BTNHIGHLIGHT));
  switch (type) {
    case SS_BLACKRECT: p.fillRect(r, Qt::black); return;
    case SS_GRAYRECT: p.fillRect(r, shadow); return;
    case SS_WHITERECT: p.fillRect(r, Qt::white); return;
    // A one-pixel outline covers one pixel more than the rectangle's size, hence the -1: for a
    // 100x20 widget a 99x19 rectangle fills it exactly.
    case SS_BLACKFRAME: p.setPen(Qt::black); p.drawRect(r.adjusted(0, 0, -1, -1)); return;
    case SS_GRAYFRAME: p.setPen(shadow); p.drawRect(r.adjusted(0, 0, -1, -1)); return;
    case SS_WHITEFRAME: p.setPen(Qt::white); p.drawRect(r.adjusted(0, 0, -1, -1)); return;
    // Height 2 puts the dark line on row 0 and the light one on row 1, which reads as a groove.
    case SS_ETCHEDHORZ: DrawFrame(p, QRect(0, 0, r.width(), 2), shadow, light); return;
    case SS_ETCHEDVERT: DrawFrame(p, QRect(0, 0, 2, r.height()), shadow, light); return;
    case SS_ETCHEDFRAME:
      DrawFrame(p, r.adjusted(0, 0, -1, -1), shadow, light);
      DrawFrame(p, r.adjusted(1, 1, -2, -2), light, shadow);
      return;
    default: break;
  }
  StaticColors colors = AskColors(hwnd_);
  if (colors.fill) p.fillRect(r, colors.background);
  if (type == SS_BITMAP) {
    QImage picture = ImageOfBitmap(bitmap);
    if (!picture.isNull()) {
      // A 32x32 picture in a 100x50 widget has its centre at (49, 24) and so starts at (33, 8).
      QPoint at = (style & SS_CENTERIMAGE) ? r.center() - QPoint(picture.width() / 2, picture.height() / 2)
                                           : QPoint(0, 0);
      p.drawImage(at, picture);
    }
  } else {
    p.setFont(ControlQFont(hwnd_));
    p.setPen(colors.text);
    int flags = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    // Other text types, such as SS_LEFTNOWORDWRAP, stay left-aligned and unwrapped.
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) flags |= Qt::TextWordWrap;
    QString text = ToQt(vesk::win::Find(hwnd_)->text.c_str());
    // "&N" underlines the N and "&&" is one '&', as Windows draws prefixes.
    if (!(style & SS_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    p.drawText(r, flags, text);
  }
  if (style & SS_SUNKEN) DrawFrame(p, r.adjusted(0, 0, -1, -1), shadow, light);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = WidgetOf<StaticWidget>(hwnd);
  LRESULT result = 0;
  if (CommonMessage(hwnd, s, msg, wParam, lParam, &result)) return result;
  if (!s) return ControlDefault(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETTEXT:
      // The new text must be stored before the repaint, because paintEvent reads it from the
      // window.
      DefWindowProcA(hwnd, msg, wParam, lParam);
      s->update();
      return TRUE;
    case WM_PAINT:
      s->update();
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_STATIC;
    // HTTRANSPARENT passes the mouse on to the window underneath, so only SS_NOTIFY controls
    // receive clicks.
    case WM_NCHITTEST: return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP) return 0;
      // The previous handle goes back to the caller and is not deleted here.
      HBITMAP old = s->bitmap;
      s->bitmap = reinterpret_cast<HBITMAP>(lParam);
      s->update();
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE: return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s->bitmap) : 0;
    default: return ControlDefault(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterStaticClass() {
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and STN_DBLCLK would not be sent.
  RegisterControl("STATIC", StaticProc, [](vesk::win::Window* w) -> QWidget* { return new StaticWidget(w->hwnd); },
                  CS_DBLCLKS);
}

}  // namespace vesk::ctl

#include "ctl_static.moc"
