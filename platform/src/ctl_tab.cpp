// The "SysTabControl32" control: a QTabBar along the top (or the left side
// with TCS_VERTICAL) and a framed display area below it, where the owner
// places the pages.
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include "ctl_common.h"

namespace vesk::ctl {
namespace {

// Runs a tab control on a QTabBar, translating Win32 messages into tab changes and clicks into
// parent notifications. TabProc edits the bar together with params, and the two must keep the same
// length and order because item data is looked up by tab index. Clicks and TCM_SETCURFOCUS go
// through UserSelect, which notifies the parent around the change; TCM_SETCURSEL calls Show
// directly and stays silent. Layout positions the bar, and Adjust gives the owner the area left
// for its pages.
constexpr int kMargin = 2;

class TabWidget : public QWidget {
  Q_OBJECT
 public:
  TabWidget(HWND hwnd, DWORD style) : hwnd_(hwnd), vertical_(style & TCS_VERTICAL) {
    bar = new QTabBar(this);
    bar->setShape(vertical_ ? QTabBar::RoundedWest : QTabBar::RoundedNorth);
    bar->setDrawBase(false);
    bar->setExpanding(false);
    bar->setFocusPolicy((style & TCS_FOCUSNEVER) ? Qt::NoFocus : Qt::StrongFocus);
    setFocusProxy(bar);
    RouteViewportInput(hwnd, this, bar);
    connect(bar, &QTabBar::tabBarClicked, this, [this](int index) { UserSelect(index); });
  }

  // Width of the tab strip (vertical) or its height.
  int Strip() const {
    // An empty horizontal bar still reserves a text line plus 8 pixels (23 for a 15-pixel font);
    // an empty vertical one takes no width.
    if (bar->count() == 0) return (vertical_ ? 0 : fontMetrics().height() + 8);
    QSize s = bar->sizeHint();
    return vertical_ ? s.width() : s.height();
  }

  // Run this whenever the strip may change size; the update matters because paintEvent starts the
  // frame where the strip ends.
  void Layout() {
    int strip = Strip();
    bar->setGeometry(vertical_ ? QRect(0, 0, strip, height()) : QRect(0, 0, width(), strip));
    update();
  }

  void UserSelect(int index) {
    // A click beside the tabs arrives as -1 and is dropped, as is a click on the current tab.
    if (index < 0 || index == bar->currentIndex() || selecting) return;
    if ((GetWindowLongA(hwnd_, GWL_STYLE) & TCS_FOCUSONBUTTONDOWN) && GetFocus() != hwnd_) SetFocus(hwnd_);
    NMHDR nm{};
    // A nonzero answer to TCN_SELCHANGING ends the change here, before Show and TCN_SELCHANGE.
    if (NotifyParent(hwnd_, &nm, TCN_SELCHANGING)) return;
    Show(index);
    NotifyParent(hwnd_, &nm, TCN_SELCHANGE);
  }

  void Show(int index) {
    selecting = true;
    // Blocked signals keep setCurrentIndex from announcing the change, and the selecting flag
    // turns away any UserSelect call made meanwhile.
    QSignalBlocker block(bar);
    bar->setCurrentIndex(index);
    selecting = false;
  }

  void mousePressEvent(QMouseEvent* e) override { ForwardMouse(this, e, bar); }
  void mouseReleaseEvent(QMouseEvent* e) override { ForwardMouse(this, e, bar); }
  void resizeEvent(QResizeEvent*) override { Layout(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QRect area = rect();
    if (vertical_) area.setLeft(Strip());
    else area.setTop(Strip());
    p.setPen(palette().mid().color());
    p.drawRect(area.adjusted(0, 0, -1, -1));
  }

  // Window rectangle to display area (larger FALSE) and back.
  void Adjust(bool larger, RECT* r) const {
    int strip = Strip();
    // Horizontal example with a strip of 23: (0, 0, 200, 100) shrinks to (2, 25, 198, 98), and
    // larger turns that back into the first. Both directions must use the same strip size to
    // cancel out.
    int sign = larger ? -1 : 1;
    if (vertical_) r->left += sign * (strip + kMargin);
    else r->top += sign * (strip + kMargin);
    r->left += vertical_ ? 0 : sign * kMargin;
    r->right -= sign * kMargin;
    r->bottom -= sign * kMargin;
    if (vertical_) r->top += sign * kMargin;
  }

  QTabBar* bar;
  bool selecting = false;
  HIMAGELIST images = nullptr;
  // One entry per tab, inserted and erased at the same index as the tab itself.
  std::vector<LPARAM> params;

 private:
  HWND hwnd_;
  bool vertical_;
};

void ApplyTab(TabWidget* t, int index, const TCITEMA* item) {
  if (item->mask & TCIF_TEXT) t->bar->setTabText(index, ToQt(item->pszText));
  if (item->mask & TCIF_IMAGE) {
    QImage picture = ImageListPicture(t->images, item->iImage);
    t->bar->setTabIcon(index, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    // The image index is kept as tab data because it cannot be recovered from the icon;
    // TCM_GETITEMA reads it back.
    t->bar->setTabData(index, item->iImage);
  }
  // There is no range check here: callers must pass an existing index whose params slot is already
  // in place.
  if (item->mask & TCIF_PARAM) t->params[static_cast<size_t>(index)] = item->lParam;
  t->Layout();
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* t = WidgetOf<TabWidget>(hwnd);
  LRESULT result = 0;
  if (CommonMessage(hwnd, t, msg, wParam, lParam, &result)) {
    // The bar is a separate widget and needs the font passed on; the strip is then laid out again
    // because its size depends on the text.
    if (t && msg == WM_SETFONT) t->bar->setFont(t->font()), t->Layout();
    return result;
  }
  if (!t) return ControlDefault(hwnd, msg, wParam, lParam);
  // Computed for every message, but meaningful only where wParam is a tab index.
  int index = static_cast<int>(wParam);
  bool valid = index >= 0 && index < t->bar->count();
  switch (msg) {
    case TCM_INSERTITEMA: {
      auto* item = reinterpret_cast<const TCITEMA*>(lParam);
      if (!item || index < 0) return -1;
      // An index past the end appends: with three tabs, 10 becomes 3.
      index = std::min(index, t->bar->count());
      // Taken before the insertion, which can shift it. With tab 1 current, inserting at 0 makes
      // it 2, while inserting at 2 leaves it at 1.
      int current = t->bar->currentIndex();
      {
        QSignalBlocker block(t->bar);
        // The tab starts blank with a zero param; ApplyTab fills in the fields the caller's mask
        // names once both slots exist.
        t->bar->insertTab(index, QString());
        t->params.insert(t->params.begin() + index, 0);
      }
      // The first tab becomes the current one; later ones do not change it.
      t->Show(current < 0 ? 0 : current >= index ? current + 1 : current);
      ApplyTab(t, index, item);
      return index;
    }
    case TCM_SETITEMA:
      if (!valid || !lParam) return FALSE;
      ApplyTab(t, index, reinterpret_cast<const TCITEMA*>(lParam));
      return TRUE;
    case TCM_GETITEMA: {
      auto* item = reinterpret_cast<TCITEMA*>(lParam);
      if (!valid || !item) return FALSE;
      if ((item->mask & TCIF_TEXT) && item->pszText)
        CopyOut(FromQt(t->bar->tabText(index)), item->pszText, static_cast<size_t>(std::max(item->cchTextMax, 0)));
      // -1 reports a tab that was never given an image.
      if (item->mask & TCIF_IMAGE) item->iImage = t->bar->tabData(index).isValid() ? t->bar->tabData(index).toInt() : -1;
      if (item->mask & TCIF_PARAM) item->lParam = t->params[static_cast<size_t>(index)];
      return TRUE;
    }
    case TCM_DELETEITEM: {
      if (!valid) return FALSE;
      // Removing the current tab makes the bar choose another; blocking keeps that silent.
      QSignalBlocker block(t->bar);
      t->bar->removeTab(index);
      t->params.erase(t->params.begin() + index);
      t->Layout();
      return TRUE;
    }
    case TCM_DELETEALLITEMS: {
      QSignalBlocker block(t->bar);
      while (t->bar->count()) t->bar->removeTab(0);
      t->params.clear();
      t->Layout();
      return TRUE;
    }
    case TCM_GETITEMCOUNT: return t->bar->count();
    // Focus and selection are not tracked separately, so both queries give the current tab, or -1
    // when there are none.
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: return t->bar->currentIndex();
    case TCM_SETCURSEL: {
      int old = t->bar->currentIndex();
      if (!valid) return -1;
      t->Show(index);
      return old;
    }
    // Unlike TCM_SETCURSEL, this sends the parent both change notifications.
    case TCM_SETCURFOCUS: if (valid) t->UserSelect(index); return 0;
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!valid || !r) return FALSE;
      // tabRect is relative to the bar, so it is shifted into control coordinates. Right and
      // bottom use left + width and top + height because a RECT excludes its far edges, whereas
      // QRect::right() is one less.
      QRect q = t->bar->tabRect(index).translated(t->bar->pos());
      *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* hit = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!hit) return -1;
      // The reverse shift, from control to bar coordinates.
      int at = t->bar->tabAt(QPoint(hit->pt.x, hit->pt.y) - t->bar->pos());
      hit->flags = at < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
      return at;
    }
    case TCM_ADJUSTRECT:
      if (lParam) t->Adjust(wParam != 0, reinterpret_cast<RECT*>(lParam));
      return 0;
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = t->images;
      t->images = reinterpret_cast<HIMAGELIST>(lParam);
      // The first image sets the icon size for all tabs; without one the current size stays.
      QImage first = ImageListPicture(t->images, 0);
      if (!first.isNull()) t->bar->setIconSize(first.size());
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(t->images);
    case TCM_SETITEMSIZE: return 0;
    // Tells a dialog to leave the arrow keys to the tabs instead of moving focus between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return ControlDefault(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterTabClass() {
  RegisterControl(WC_TABCONTROLA, TabProc, [](vesk::win::Window* w) -> QWidget* {
    // The style is read at creation, which fixes the orientation for the widget's lifetime.
    return new TabWidget(w->hwnd, w->style);
  }, CS_DBLCLKS);
}

}  // namespace vesk::ctl

#include "ctl_tab.moc"
