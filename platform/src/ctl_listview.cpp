// The "SysListView32" control in report mode over a QTreeWidget. The item
// states (selected, focused, state image) live in the items' data and are
// the control's own; Qt's selection only shows them. Every state change
// goes through one road that asks LVN_ITEMCHANGING and tells
// LVN_ITEMCHANGED, whether the user or the program made it, as Windows does.
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>

#include "ctl_common.h"
#include "qt_app.h"

namespace vesk::ctl {
namespace {

constexpr int kParamRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr UINT kStateBits = LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED | LVIS_STATEIMAGEMASK;

class ListViewWidget : public QTreeWidget {
  Q_OBJECT
 public:
  explicit ListViewWidget(HWND hwnd) : hwnd_(hwnd) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    RouteViewportInput(hwnd, this, viewport());
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
      NMLISTVIEW nm{};
      nm.iItem = -1;
      nm.iSubItem = column;
      NotifyParent(hwnd_, &nm.hdr, LVN_COLUMNCLICK);
    });
    header()->viewport()->installEventFilter(this);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
      if (!quiet && now) ClickSelect(indexOfTopLevelItem(now), false, false);
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override;

  void paintEvent(QPaintEvent* event) override {
    QTreeWidget::paintEvent(event);
    if (exStyle & LVS_EX_GRIDLINES) PaintGrid();
  }

  // Qt makes the first row current when a view without a current row gains
  // the focus; a Windows list view selects nothing then, so that change is
  // not taken for the user's choice.
  void focusInEvent(QFocusEvent* event) override {
    const bool was = quiet;
    quiet = true;
    QTreeWidget::focusInEvent(event);
    quiet = was;
  }

  HWND hwnd() const { return hwnd_; }
  int Count() const { return topLevelItemCount(); }
  QTreeWidgetItem* Row(int i) const { return i >= 0 && i < Count() ? topLevelItem(i) : nullptr; }
  UINT State(int i) const { return Row(i) ? Row(i)->data(0, kStateRole).toUInt() : 0; }
  void ShowState(int i);
  // The one road of state changes; FALSE when the parent refused it.
  bool SetState(int i, UINT state, UINT mask);
  void ClickSelect(int row, bool control, bool keepOthers);
  int HitTest(POINT pt, int* subItem, UINT* flags) const;
  QRect RowRect(int i) const;
  QRect CellRect(int i, int column) const;
  // LVS_EX_GRIDLINES: a line below every row, the empty space under the
  // last one included, and one right of every column, as Windows draws them.
  void PaintGrid();

  bool quiet = false;
  DWORD exStyle = 0;
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  int selectionMark = -1;
  int pressedRow = -1;
  bool pressedWasSelected = false;
  POINT pressPoint{};
  HWND editor = nullptr;
  int editRow = -1;

 private:
  HWND hwnd_;
};

void ListViewWidget::ShowState(int i) {
  QTreeWidgetItem* item = Row(i);
  if (!item) return;
  QSignalBlocker block(this);
  quiet = true;
  UINT s = State(i);
  bool selected = (s & LVIS_SELECTED) || (s & LVIS_DROPHILITED);
  for (int c = 0; c < std::max(1, columnCount()); ++c) {
    item->setBackground(c, selected ? palette().highlight() : QBrush());
    item->setForeground(c, selected ? palette().highlightedText() : QBrush());
  }
  if (exStyle & LVS_EX_CHECKBOXES)
    item->setCheckState(0, ((s & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
  if (s & LVIS_FOCUSED) setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  quiet = false;
}

bool ListViewWidget::SetState(int i, UINT state, UINT mask) {
  if (i == -1) {
    bool all = true;
    for (int k = 0; k < Count(); ++k) all = SetState(k, state, mask) && all;
    return all;
  }
  QTreeWidgetItem* item = Row(i);
  if (!item) return false;
  mask &= kStateBits;
  UINT old = State(i);
  UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  // A single-selection list and the focus each have one holder.
  if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (GetWindowLongA(hwnd_, GWL_STYLE) & LVS_SINGLESEL))
    for (int k = 0; k < Count(); ++k)
      if (k != i && (State(k) & LVIS_SELECTED)) SetState(k, 0, LVIS_SELECTED);
  if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
    for (int k = 0; k < Count(); ++k)
      if (k != i && (State(k) & LVIS_FOCUSED)) SetState(k, 0, LVIS_FOCUSED);
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uChanged = LVIF_STATE;
  nm.uOldState = old;
  nm.uNewState = now;
  nm.lParam = static_cast<LPARAM>(item->data(0, kParamRole).value<qlonglong>());
  if (NotifyParent(hwnd_, &nm.hdr, LVN_ITEMCHANGING)) return false;
  if (!(item = Row(i))) return false;
  item->setData(0, kStateRole, now);
  ShowState(i);
  NotifyParent(hwnd_, &nm.hdr, LVN_ITEMCHANGED);
  return true;
}

// The user picks a row: the others lose the selection first, then the row
// gains selection and focus.
void ListViewWidget::ClickSelect(int row, bool control, bool keepOthers) {
  bool single = GetWindowLongA(hwnd_, GWL_STYLE) & LVS_SINGLESEL;
  if (control && !single && row >= 0) {
    SetState(row, (State(row) & LVIS_SELECTED) ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
             LVIS_SELECTED | LVIS_FOCUSED);
    selectionMark = row;
    return;
  }
  if (!keepOthers)
    for (int k = 0; k < Count(); ++k)
      if (k != row && (State(k) & LVIS_SELECTED)) SetState(k, 0, LVIS_SELECTED);
  if (row >= 0) {
    SetState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    selectionMark = row;
  }
}

QRect ListViewWidget::RowRect(int i) const {
  QTreeWidgetItem* item = Row(i);
  if (!item) return QRect();
  QRect r = visualItemRect(item).translated(viewport()->pos());
  r.setLeft(viewport()->x() - horizontalOffset());
  r.setWidth(std::max(header()->length(), 1));
  return r;
}

QRect ListViewWidget::CellRect(int i, int column) const {
  QRect row = RowRect(i);
  if (row.isNull() || column < 0 || column >= columnCount()) return QRect();
  int x = viewport()->x() + header()->sectionViewportPosition(column);
  return QRect(x, row.top(), header()->sectionSize(column), row.height());
}

int ListViewWidget::HitTest(POINT pt, int* subItem, UINT* flags) const {
  *subItem = -1;
  QPoint p(pt.x, pt.y);
  QRect area = viewport()->geometry();
  if (!area.contains(p)) {
    *flags = p.y() < area.top() ? LVHT_ABOVE : p.y() >= area.bottom() ? LVHT_BELOW : LVHT_NOWHERE;
    return -1;
  }
  QTreeWidgetItem* item = itemAt(p - viewport()->pos());
  int row = item ? indexOfTopLevelItem(item) : -1;
  if (row < 0) {
    *flags = LVHT_NOWHERE;
    return -1;
  }
  int column = header()->logicalIndexAt(p.x() - viewport()->x());
  *subItem = column < 0 ? -1 : column;
  if (column < 0) {
    *flags = LVHT_NOWHERE;
    return -1;
  }
  QRect cell = CellRect(row, 0);
  int left = p.x() - cell.left();
  if (column == 0 && (exStyle & LVS_EX_CHECKBOXES) && left < 18) *flags = LVHT_ONITEMSTATEICON;
  else if (column == 0 && images[LVSIL_SMALL] && left < ((exStyle & LVS_EX_CHECKBOXES) ? 18 : 0) + 18)
    *flags = LVHT_ONITEMICON;
  else *flags = LVHT_ONITEMLABEL;
  return row;
}

bool ListViewWidget::eventFilter(QObject* watched, QEvent* event) {
  // The start of a column resize asks the parent first (HDN_BEGINTRACK).
  if (watched == header()->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    int x = me->position().toPoint().x();
    for (int c = 0; c < header()->count(); ++c) {
      int edge = header()->sectionViewportPosition(c) + header()->sectionSize(c);
      if (std::abs(x - edge) <= 3) {
        HDITEMA hd{};
        hd.mask = HDI_WIDTH;
        hd.cxy = header()->sectionSize(c);
        NMHEADERA nm{};
        nm.iItem = c;
        nm.pitem = &hd;
        if (NotifyParent(hwnd_, &nm.hdr, HDN_BEGINTRACKA)) return true;
        break;
      }
    }
  }
  return QTreeWidget::eventFilter(watched, event);
}

// Columns -------------------------------------------------------------------

// Cells take their column's alignment, which the header item keeps.
void ListViewWidget::PaintGrid() {
  QPainter p(viewport());
  p.setPen(vesk::qt::FromColorRef(GetSysColor(COLOR_BTNFACE)));
  int height = viewport()->height(), width = viewport()->width();
  QRect first = Count() ? visualItemRect(Row(0)) : QRect();
  int rowHeight = first.height() > 0 ? first.height() : fontMetrics().height() + 4;
  for (int y = first.isValid() ? first.top() : 0; y < height; y += rowHeight)
    if (y + rowHeight - 1 >= 0) p.drawLine(0, y + rowHeight - 1, width, y + rowHeight - 1);
  for (int column = 0; column < header()->count(); ++column) {
    if (header()->isSectionHidden(column)) continue;
    int x = header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
    if (x >= 0 && x < width) p.drawLine(x, 0, x, height);
  }
}

void AlignCells(ListViewWidget* v, QTreeWidgetItem* item) {
  QTreeWidgetItem* head = v->headerItem();
  for (int c = 0; c < v->columnCount(); ++c) item->setTextAlignment(c, Qt::Alignment(head->textAlignment(c)));
}

void SetColumn(ListViewWidget* v, int column, const LVCOLUMNA* col) {
  QTreeWidgetItem* head = v->headerItem();
  if (col->mask & LVCF_TEXT) head->setText(column, ToQt(col->pszText));
  if (col->mask & LVCF_FMT) {
    int fmt = col->fmt & LVCFMT_JUSTIFYMASK;
    Qt::Alignment a = fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    head->setTextAlignment(column, a | Qt::AlignVCenter);
    for (int i = 0; i < v->Count(); ++i) v->Row(i)->setTextAlignment(column, a | Qt::AlignVCenter);
  }
  if (col->mask & LVCF_WIDTH) v->header()->resizeSection(column, std::max(0, col->cx));
}

int InsertColumn(ListViewWidget* v, int column, const LVCOLUMNA* col) {
  int count = v->columnCount();
  if (column < 0) return -1;
  column = std::min(column, count);
  v->setColumnCount(count + 1);
  // Later columns move one place to the right, texts and widths alike.
  QTreeWidgetItem* head = v->headerItem();
  for (int c = count; c > column; --c) {
    head->setText(c, head->text(c - 1));
    head->setTextAlignment(c, Qt::Alignment(head->textAlignment(c - 1)));
    v->header()->resizeSection(c, v->header()->sectionSize(c - 1));
    for (int i = 0; i < v->Count(); ++i) v->Row(i)->setText(c, v->Row(i)->text(c - 1));
  }
  head->setText(column, QString());
  head->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
  v->header()->resizeSection(column, 100);
  SetColumn(v, column, col);
  for (int i = 0; i < v->Count(); ++i) {
    v->Row(i)->setText(column, QString());
    AlignCells(v, v->Row(i));
  }
  return column;
}

// Items -----------------------------------------------------------------------

void ApplyImage(ListViewWidget* v, QTreeWidgetItem* item, int image) {
  item->setData(0, kImageRole, image);
  QImage picture = ImageListPicture(v->images[LVSIL_SMALL], image);
  item->setIcon(0, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

bool SetItem(ListViewWidget* v, const LVITEMA* it) {
  QTreeWidgetItem* item = v->Row(it->iItem);
  if (!item || it->iSubItem < 0) return false;
  if ((it->mask & LVIF_TEXT) && it->pszText != LPSTR_TEXTCALLBACKA) {
    item->setText(it->iSubItem, ToQt(it->pszText));
  }
  if (it->iSubItem != 0) return true;
  if (it->mask & LVIF_IMAGE) ApplyImage(v, item, it->iImage);
  if (it->mask & LVIF_PARAM) item->setData(0, kParamRole, QVariant::fromValue<qlonglong>(it->lParam));
  if (it->mask & LVIF_STATE) return v->SetState(it->iItem, it->state, it->stateMask);
  return true;
}

int InsertItem(ListViewWidget* v, const LVITEMA* it) {
  if (!it || it->iSubItem != 0) return -1;
  int index = std::clamp(it->iItem, 0, v->Count());
  DWORD style = GetWindowLongA(v->hwnd(), GWL_STYLE);
  if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    QString text = ToQt(it->pszText);
    index = 0;
    while (index < v->Count()) {
      int cmp = v->Row(index)->text(0).compare(text, Qt::CaseInsensitive);
      if ((style & LVS_SORTASCENDING) ? cmp > 0 : cmp < 0) break;
      ++index;
    }
  }
  auto* item = new QTreeWidgetItem;
  AlignCells(v, item);
  // Never user-checkable for Qt: its own toggles (Space, Select) would
  // change the tick without the item state, and no one would be told.
  item->setFlags(Qt::ItemIsEnabled);
  item->setData(0, kParamRole, QVariant::fromValue<qlonglong>((it->mask & LVIF_PARAM) ? it->lParam : 0));
  item->setData(0, kStateRole, 0u);
  {
    QSignalBlocker block(v);
    v->insertTopLevelItem(index, item);
  }
  if (v->selectionMark >= index) ++v->selectionMark;
  if (it->mask & LVIF_TEXT) item->setText(0, ToQt(it->pszText == LPSTR_TEXTCALLBACKA ? "" : it->pszText));
  if (it->mask & LVIF_IMAGE) ApplyImage(v, item, it->iImage);
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.lParam = static_cast<LPARAM>(item->data(0, kParamRole).value<qlonglong>());
  NotifyParent(v->hwnd(), &nm.hdr, LVN_INSERTITEM);
  // A check-box list gives each new row the unchecked state image, which
  // the parent hears as a state change.
  UINT state = (it->mask & LVIF_STATE) ? (it->state & it->stateMask) : 0;
  UINT mask = (it->mask & LVIF_STATE) ? it->stateMask : 0;
  if ((v->exStyle & LVS_EX_CHECKBOXES) && !(mask & LVIS_STATEIMAGEMASK)) {
    state |= INDEXTOSTATEIMAGEMASK(1);
    mask |= LVIS_STATEIMAGEMASK;
  }
  if (mask) v->SetState(index, state, mask);
  else v->ShowState(index);
  return index;
}

bool DeleteItem(ListViewWidget* v, int index) {
  QTreeWidgetItem* item = v->Row(index);
  if (!item) return false;
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.lParam = static_cast<LPARAM>(item->data(0, kParamRole).value<qlonglong>());
  NotifyParent(v->hwnd(), &nm.hdr, LVN_DELETEITEM);
  if (!(item = v->Row(index))) return false;
  QSignalBlocker block(v);
  delete v->takeTopLevelItem(index);
  if (v->selectionMark == index) v->selectionMark = -1;
  else if (v->selectionMark > index) --v->selectionMark;
  return true;
}

bool DeleteAll(ListViewWidget* v) {
  NMLISTVIEW nm{};
  nm.iItem = -1;
  bool quietly = NotifyParent(v->hwnd(), &nm.hdr, LVN_DELETEALLITEMS) != 0;
  while (v->Count() > 0) {
    if (quietly) {
      QSignalBlocker block(v);
      delete v->takeTopLevelItem(v->Count() - 1);
    } else {
      DeleteItem(v, 0);
    }
  }
  v->selectionMark = -1;
  return true;
}

int NextItem(ListViewWidget* v, int start, UINT flags) {
  UINT need = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  auto matches = [&](int i) {
    UINT s = v->State(i);
    return (!(need & LVNI_FOCUSED) || (s & LVIS_FOCUSED)) && (!(need & LVNI_SELECTED) || (s & LVIS_SELECTED)) &&
           (!(need & LVNI_CUT) || (s & LVIS_CUT)) && (!(need & LVNI_DROPHILITED) || (s & LVIS_DROPHILITED));
  };
  if (flags & LVNI_ABOVE) {
    for (int i = start - 1; i >= 0; --i)
      if (matches(i)) return i;
    return -1;
  }
  for (int i = start + 1; i < v->Count(); ++i)
    if (matches(i)) return i;
  return -1;
}

void Sort(ListViewWidget* v, PFNLVCOMPARE compare, LPARAM data) {
  if (!compare) return;
  std::vector<QTreeWidgetItem*> items;
  {
    QSignalBlocker block(v);
    while (v->Count() > 0) items.push_back(v->takeTopLevelItem(0));
  }
  auto param = [](QTreeWidgetItem* i) { return static_cast<LPARAM>(i->data(0, kParamRole).value<qlonglong>()); };
  std::stable_sort(items.begin(), items.end(),
                   [&](QTreeWidgetItem* a, QTreeWidgetItem* b) { return compare(param(a), param(b), data) < 0; });
  QSignalBlocker block(v);
  for (auto* item : items) v->addTopLevelItem(item);
  for (int i = 0; i < v->Count(); ++i) v->ShowState(i);
}

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

BOOL ItemRect(ListViewWidget* v, int index, int subItem, int code, RECT* out) {
  if (!out || !v->Row(index)) return FALSE;
  QRect r;
  if (subItem == 0 && (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS)) {
    r = v->RowRect(index);
  } else {
    r = v->CellRect(index, subItem);
    if (subItem == 0) {
      int lead = ((v->exStyle & LVS_EX_CHECKBOXES) ? 18 : 0) + (v->images[LVSIL_SMALL] ? 18 : 0);
      if (code == LVIR_ICON) r.setWidth(std::min(lead, r.width()));
      else if (code == LVIR_LABEL) r.setLeft(r.left() + lead);
    }
  }
  if (r.isNull()) return FALSE;
  *out = ToRect(r);
  return TRUE;
}

// Label editing: an "EDIT" child over the label; Enter or focus loss ends
// it with the text, Escape without.
void EndLabelEdit(ListViewWidget* v, bool keep);

WNDPROC g_editSuper = nullptr;
constexpr WNDPROC LabelEditProc = LabelEditorProc<ListViewWidget, &g_editSuper, EndLabelEdit>;

HWND BeginLabelEdit(ListViewWidget* v, int row) {
  if (!v->Row(row)) return nullptr;
  if (v->editor) EndLabelEdit(v, true);
  NMLVDISPINFOA info{};
  std::string text = FromQt(v->Row(row)->text(0));
  info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  info.item.iItem = row;
  info.item.pszText = text.data();
  info.item.lParam = static_cast<LPARAM>(v->Row(row)->data(0, kParamRole).value<qlonglong>());
  if (NotifyParent(v->hwnd(), &info.hdr, LVN_BEGINLABELEDITA)) return nullptr;
  RECT r{};
  ItemRect(v, row, 0, LVIR_LABEL, &r);
  HWND edit = CreateLabelEditor(v->hwnd(), text.c_str(), r, LabelEditProc, &g_editSuper);
  if (!edit) return nullptr;
  v->editor = edit;
  v->editRow = row;
  FocusLabelEditor(edit);
  return edit;
}

void EndLabelEdit(ListViewWidget* v, bool keep) {
  HWND edit = v->editor;
  if (!edit) return;
  v->editor = nullptr;
  int row = v->editRow;
  char buffer[1024] = "";
  GetWindowTextA(edit, buffer, sizeof buffer);
  NMLVDISPINFOA info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.pszText = keep ? buffer : nullptr;
  info.item.cchTextMax = sizeof buffer;
  DestroyWindow(edit);
  if (NotifyParent(v->hwnd(), &info.hdr, LVN_ENDLABELEDITA) && keep && v->Row(row))
    v->Row(row)->setText(0, ToQt(buffer));
}


// Mouse -----------------------------------------------------------------------

// The state image a click on it gives.
UINT ToggledCheck(UINT state) {
  return INDEXTOSTATEIMAGEMASK(((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 2);
}

// Space ticks the focused row as a click on its box does; the selected rows
// of a multiple-selection list follow it.
bool KeyToggle(ListViewWidget* v, WPARAM key) {
  if (key != VK_SPACE || !(v->exStyle & LVS_EX_CHECKBOXES)) return false;
  int focused = NextItem(v, -1, LVNI_FOCUSED);
  if (focused < 0) return true;
  UINT check = ToggledCheck(v->State(focused));
  bool withSelection = v->State(focused) & LVIS_SELECTED;
  v->SetState(focused, check, LVIS_STATEIMAGEMASK);
  if (withSelection)
    for (int i = 0; i < v->Count(); ++i)
      if (i != focused && (v->State(i) & LVIS_SELECTED)) v->SetState(i, check, LVIS_STATEIMAGEMASK);
  return true;
}

void ButtonDown(ListViewWidget* v, HWND hwnd, UINT msg, WPARAM keys, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int sub = -1;
  UINT flags = 0;
  int row = v->HitTest(pt, &sub, &flags);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  v->pressedRow = row;
  v->pressPoint = pt;
  v->pressedWasSelected = row >= 0 && (v->State(row) & LVIS_SELECTED) && (v->State(row) & LVIS_FOCUSED);
  if (msg == WM_LBUTTONDOWN && row >= 0 && flags == LVHT_ONITEMSTATEICON) {
    v->SetState(row, ToggledCheck(v->State(row)), LVIS_STATEIMAGEMASK);
    return;
  }
  bool right = msg == WM_RBUTTONDOWN;
  if (right && row >= 0 && (v->State(row) & LVIS_SELECTED)) {
    v->SetState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  v->ClickSelect(row, !right && (keys & MK_CONTROL), false);
}

void ButtonUp(ListViewWidget* v, HWND hwnd, UINT msg, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  NMITEMACTIVATE nm{};
  UINT flags = 0;
  nm.iItem = v->HitTest(pt, &nm.iSubItem, &flags);
  nm.ptAction = pt;
  NotifyParent(hwnd, &nm.hdr, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
  if (msg == WM_LBUTTONUP && (GetWindowLongA(hwnd, GWL_STYLE) & LVS_EDITLABELS) && nm.iItem >= 0 &&
      nm.iItem == v->pressedRow && v->pressedWasSelected && flags == LVHT_ONITEMLABEL)
    BeginLabelEdit(v, nm.iItem);
  v->pressedRow = -1;
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* v = WidgetOf<ListViewWidget>(hwnd);
  LRESULT result = 0;
  if (CommonMessage(hwnd, v, msg, wParam, lParam, &result)) return result;
  if (!v) return ControlDefault(hwnd, msg, wParam, lParam);
  int index = static_cast<int>(wParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: ButtonDown(v, hwnd, msg, wParam, lParam); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: ButtonUp(v, hwnd, msg, lParam); return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      ButtonDown(v, hwnd, msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, wParam, lParam);
      NMITEMACTIVATE nm{};
      UINT flags = 0;
      nm.ptAction = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      nm.iItem = v->HitTest(nm.ptAction, &nm.iSubItem, &flags);
      NotifyParent(hwnd, &nm.hdr, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE: return 0;
    case WM_KEYDOWN:
      if (KeyToggle(v, wParam)) return 0;
      return ControlDefault(hwnd, msg, wParam, lParam);
    case WM_CHAR:
      if (wParam == ' ' && (v->exStyle & LVS_EX_CHECKBOXES)) return 0;  // the key-down ticked
      return ControlDefault(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: {
      NMHDR nm{};
      NotifyParent(hwnd, &nm, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      NMHDR nm{};
      NotifyParent(hwnd, &nm, NM_KILLFOCUS);
      return 0;
    }
    case WM_STYLECHANGED: return 0;
    case LVM_GETITEMCOUNT: return v->Count();
    case LVM_INSERTCOLUMNA: return InsertColumn(v, index, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA:
      if (index < 0 || index >= v->columnCount() || !lParam) return FALSE;
      SetColumn(v, index, reinterpret_cast<const LVCOLUMNA*>(lParam));
      return TRUE;
    case LVM_GETCOLUMNA: {
      auto* col = reinterpret_cast<LVCOLUMNA*>(lParam);
      if (index < 0 || index >= v->columnCount() || !col) return FALSE;
      if (col->mask & LVCF_WIDTH) col->cx = v->header()->sectionSize(index);
      if ((col->mask & LVCF_TEXT) && col->pszText)
        CopyOut(FromQt(v->headerItem()->text(index)), col->pszText, static_cast<size_t>(std::max(col->cchTextMax, 0)));
      if (col->mask & LVCF_SUBITEM) col->iSubItem = index;
      return TRUE;
    }
    case LVM_DELETECOLUMN: {
      int count = v->columnCount();
      if (index < 0 || index >= count) return FALSE;
      QTreeWidgetItem* head = v->headerItem();
      for (int c = index; c + 1 < count; ++c) {
        head->setText(c, head->text(c + 1));
        v->header()->resizeSection(c, v->header()->sectionSize(c + 1));
        for (int i = 0; i < v->Count(); ++i) v->Row(i)->setText(c, v->Row(i)->text(c + 1));
      }
      v->setColumnCount(count - 1);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: return index >= 0 && index < v->columnCount() ? v->header()->sectionSize(index) : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (index < 0 || index >= v->columnCount()) return FALSE;
      int width = static_cast<int>(lParam);
      if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) v->resizeColumnToContents(index);
      else v->header()->resizeSection(index, std::max(0, width));
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = v->exStyle;
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      v->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      if ((v->exStyle ^ old) & LVS_EX_CHECKBOXES) {
        for (int i = 0; i < v->Count(); ++i) {
          if (v->exStyle & LVS_EX_CHECKBOXES) v->SetState(i, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
          else v->Row(i)->setData(0, Qt::CheckStateRole, QVariant());
        }
      }
      v->setAllColumnsShowFocus(v->exStyle & LVS_EX_FULLROWSELECT);
      if ((v->exStyle ^ old) & LVS_EX_GRIDLINES) v->viewport()->update();
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return v->exStyle;
    case LVM_SETIMAGELIST: {
      if (index < 0 || index > 2) return 0;
      HIMAGELIST old = v->images[index];
      v->images[index] = reinterpret_cast<HIMAGELIST>(lParam);
      if (index == LVSIL_SMALL)
        for (int i = 0; i < v->Count(); ++i) ApplyImage(v, v->Row(i), v->Row(i)->data(0, kImageRole).toInt());
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return index >= 0 && index <= 2 ? reinterpret_cast<LRESULT>(v->images[index]) : 0;
    case LVM_INSERTITEMA: return InsertItem(v, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_SETITEMA: return lParam && SetItem(v, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      QTreeWidgetItem* item = it ? v->Row(it->iItem) : nullptr;
      if (!item) return FALSE;
      if ((it->mask & LVIF_TEXT) && it->pszText)
        CopyOut(FromQt(item->text(it->iSubItem)), it->pszText, static_cast<size_t>(std::max(it->cchTextMax, 0)));
      if (it->mask & LVIF_PARAM) it->lParam = static_cast<LPARAM>(item->data(0, kParamRole).value<qlonglong>());
      if (it->mask & LVIF_STATE) it->state = v->State(it->iItem) & it->stateMask;
      if (it->mask & LVIF_IMAGE) it->iImage = item->data(0, kImageRole).toInt();
      return TRUE;
    }
    case LVM_SETITEMTEXTA: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      QTreeWidgetItem* item = v->Row(index);
      if (!item || !it || it->iSubItem < 0) return FALSE;
      item->setText(it->iSubItem, ToQt(it->pszText));
      return TRUE;
    }
    case LVM_GETITEMTEXTA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      QTreeWidgetItem* item = v->Row(index);
      if (!it || !it->pszText) return 0;
      return CopyOut(item ? FromQt(item->text(it->iSubItem)) : std::string(), it->pszText,
                     static_cast<size_t>(std::max(it->cchTextMax, 0)));
    }
    case LVM_SETITEMSTATE: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      return it && v->SetState(index, it->state, it->stateMask);
    }
    case LVM_GETITEMSTATE: return v->State(index) & static_cast<UINT>(lParam);
    case LVM_DELETEITEM: return DeleteItem(v, index);
    case LVM_DELETEALLITEMS: return DeleteAll(v);
    case LVM_GETNEXTITEM: return NextItem(v, index, static_cast<UINT>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT: {
      int n = 0;
      for (int i = 0; i < v->Count(); ++i) n += (v->State(i) & LVIS_SELECTED) ? 1 : 0;
      return n;
    }
    case LVM_GETSELECTIONMARK: return v->selectionMark;
    case LVM_SETSELECTIONMARK: {
      int old = v->selectionMark;
      v->selectionMark = static_cast<int>(lParam);
      return old;
    }
    case LVM_FINDITEMA: {
      auto* find = reinterpret_cast<const LVFINDINFOA*>(lParam);
      if (!find) return -1;
      for (int i = index + 1; i < v->Count(); ++i) {
        QTreeWidgetItem* item = v->Row(i);
        if ((find->flags & LVFI_PARAM) && item->data(0, kParamRole).value<qlonglong>() == find->lParam) return i;
        if (find->flags & LVFI_STRING) {
          QString t = item->text(0), want = ToQt(find->psz);
          if ((find->flags & LVFI_PARTIAL) ? t.startsWith(want, Qt::CaseInsensitive)
                                           : t.compare(want, Qt::CaseInsensitive) == 0)
            return i;
        }
      }
      return -1;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!hit) return -1;
      hit->iItem = v->HitTest(hit->pt, &hit->iSubItem, &hit->flags);
      if (msg == LVM_HITTEST) hit->iSubItem = 0;
      return hit->iItem;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      return r && ItemRect(v, index, 0, r->left, r);
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      return r && ItemRect(v, index, r->top, r->left, r);
    }
    case LVM_ENSUREVISIBLE:
      if (v->Row(index)) v->scrollToItem(v->Row(index));
      return v->Row(index) != nullptr;
    case LVM_GETTOPINDEX: {
      QTreeWidgetItem* top = v->itemAt(0, 0);
      return top ? v->indexOfTopLevelItem(top) : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
      int h = v->Count() > 0 ? v->visualItemRect(v->Row(0)).height() : v->fontMetrics().height() + 4;
      return h > 0 ? v->viewport()->height() / h : 0;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: v->viewport()->update(); return TRUE;
    case LVM_SORTITEMS: Sort(v, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam)); return TRUE;
    case LVM_EDITLABELA: return reinterpret_cast<LRESULT>(BeginLabelEdit(v, index));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(v->editor);
    case LVM_GETSTRINGWIDTHA: return v->fontMetrics().horizontalAdvance(ToQt(reinterpret_cast<const char*>(lParam)));
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTBKCOLOR:
    case LVM_SETTEXTCOLOR: return TRUE;
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(GetSysColor(COLOR_WINDOW));
    default: return ControlDefault(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterListViewClass() {
  RegisterControl(WC_LISTVIEWA, ListViewProc, [](vesk::win::Window* w) -> QWidget* {
    auto* v = new ListViewWidget(w->hwnd);
    v->setHeaderHidden(w->style & LVS_NOCOLUMNHEADER);
    v->header()->setSectionsClickable(!(w->style & LVS_NOSORTHEADER));
    return v;
  }, CS_DBLCLKS);
}

}  // namespace vesk::ctl

#include "ctl_listview.moc"
