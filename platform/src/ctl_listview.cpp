// The "SysListView32" control in report mode over a QTableView. The rows
// live in the control's own compact store (listview_store.h); the view reads
// them through a table model that answers for the rows Qt draws, so a row
// costs what its data costs whatever the list's length (a table view keeps
// eight bytes a row of its own, a tree view some seventy). Rows appended
// one after the other reach the view together, when the program next asks
// the view something or the event loop runs: one insertion for Qt instead
// of a million. The item states
// (selected, focused, state image) are the control's own; Qt only shows
// them. Every state change goes through one road that asks LVN_ITEMCHANGING
// and tells LVN_ITEMCHANGED, whether the user or the program made it, as
// Windows does. An owner-data list (LVS_OWNERDATA) keeps only its rows'
// number, selection and focus, made by LVM_SETITEMCOUNT at once, and asks
// its parent for every text; states under the callback mask (a check box
// the parent keeps) are asked of the parent whenever they are drawn or
// read. A change of many such rows is told once, as Windows tells it: row
// -1 for every row, LVN_ODSTATECHANGED for a run.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <numeric>

#include "ctl_common.h"
#include "listview_store.h"
#include "qt_app.h"

namespace vesk::ctl {
namespace {

constexpr UINT kStateBits = LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED | LVIS_STATEIMAGEMASK;

bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

struct ListColumn {
  QString text;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

// What the view shows of the control: the rows, the columns and how the
// states look.
struct ListData {
  ListRows rows;
  std::vector<ListColumn> columns;
  DWORD exStyle = 0;
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  std::map<int, QIcon> icons;  // pictures of the small image list, by index
  // States the parent keeps (LVM_SETCALLBACKMASK): never stored, asked when
  // drawn or read.
  UINT callbackMask = 0;
  // LVS_OWNERDATA: the parent keeps the rows; the control keeps their
  // number and their selection and focus, and asks for every text.
  bool ownerData = false;
};

// A row's state bits under `mask`: the control's own, and those of the
// callback mask as the parent gives them now (LVN_GETDISPINFO, LVIF_STATE).
UINT AskedState(const ListData& d, HWND hwnd, int row, UINT mask) {
  const UINT state = d.rows.State(row) & mask & ~d.callbackMask;
  const UINT asked = mask & d.callbackMask;
  if (asked == 0) return state;
  NMLVDISPINFOA info{};
  info.item.mask = LVIF_STATE;
  info.item.iItem = row;
  info.item.stateMask = asked;
  info.item.lParam = d.rows.Param(row);
  NotifyParent(hwnd, &info.hdr, LVN_GETDISPINFOA);
  return state | (info.item.state & asked);
}

// A cell's text: its own, or the one the parent gives for it now
// (LVN_GETDISPINFO) when the cell's text is LPSTR_TEXTCALLBACK.
std::string CellText(const ListData& d, HWND hwnd, int row, int sub) {
  if (!d.ownerData && !d.rows.AsksParent(row, sub)) return std::string(d.rows.Text(row, sub));
  char buffer[260] = "";
  NMLVDISPINFOA info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.iSubItem = sub;
  info.item.pszText = buffer;
  info.item.cchTextMax = sizeof buffer;
  info.item.lParam = d.rows.Param(row);
  NotifyParent(hwnd, &info.hdr, LVN_GETDISPINFOA);
  // The parent may point at a text of its own instead of filling the buffer.
  const char* text = info.item.pszText;
  if (text == nullptr || text == LPSTR_TEXTCALLBACKA) return std::string();
  if (text == buffer) buffer[sizeof buffer - 1] = '\0';
  return std::string(text);
}

class ListModel : public QAbstractTableModel {
 public:
  ListModel(ListData& data, QWidget* view, HWND hwnd) : QAbstractTableModel(view), d_(data), view_(view), hwnd_(hwnd) {}

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shown_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(d_.columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Never user-checkable for Qt: its own toggles (Space, Select) would
  // change the tick without the item state, and no one would be told.
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

  // The rows appended since the view last heard of rows reach it now.
  void Publish() {
    if (shown_ >= d_.rows.Count()) return;
    const bool first = shown_ == 0;
    beginInsertRows(QModelIndex(), shown_, d_.rows.Count() - 1);
    shown_ = d_.rows.Count();
    endInsertRows();
    if (first && firstRows) firstRows();
  }
  // Told when rows come to an empty view (the row height follows them).
  std::function<void()> firstRows;
  void InsertRow(int at, const ListRow& row) {
    if (at == d_.rows.Count()) {
      d_.rows.Insert(at, row);
      if (!publishing_) {
        publishing_ = true;
        QTimer::singleShot(0, this, [this] {
          publishing_ = false;
          Publish();
        });
      }
      return;
    }
    Publish();
    beginInsertRows(QModelIndex(), at, at);
    d_.rows.Insert(at, row);
    ++shown_;
    endInsertRows();
  }
  void RemoveRow(int at) {
    Publish();
    beginRemoveRows(QModelIndex(), at, at);
    d_.rows.Erase(at);
    --shown_;
    endRemoveRows();
  }
  void RemoveAll() {
    beginResetModel();
    d_.rows.Clear();
    shown_ = 0;
    endResetModel();
  }
  // An owner-data list's rows, all at once.
  void Resize(int rows) {
    beginResetModel();
    d_.rows.Resize(rows);
    shown_ = d_.rows.Count();
    endResetModel();
  }
  void InsertColumn(int at) {
    Publish();
    beginInsertColumns(QModelIndex(), at, at);
    d_.columns.insert(d_.columns.begin() + at, ListColumn{});
    d_.rows.InsertSubItem(at);
    endInsertColumns();
  }
  void RemoveColumn(int at) {
    Publish();
    beginRemoveColumns(QModelIndex(), at, at);
    d_.columns.erase(d_.columns.begin() + at);
    d_.rows.EraseSubItem(at);
    endRemoveColumns();
  }
  void ColumnChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }
  void RowChanged(int row) {
    if (row < shown_ && !d_.columns.empty()) emit dataChanged(index(row, 0), index(row, columnCount(QModelIndex()) - 1));
  }
  void AllChanged() {
    if (shown_ > 0 && !d_.columns.empty()) emit dataChanged(index(0, 0), index(shown_ - 1, columnCount(QModelIndex()) - 1));
  }
  // Rows rearranged: row k is the old row order[k]; what the view keeps
  // (its current row) moves with its row.
  void Rearrange(const std::vector<int>& order) {
    Publish();
    emit layoutAboutToBeChanged();
    std::vector<int> where(order.size());
    for (size_t k = 0; k < order.size(); ++k) where[static_cast<size_t>(order[k])] = static_cast<int>(k);
    d_.rows.Permute(order);
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& i : kept)
      moved << index(i.row() < static_cast<int>(where.size()) ? where[static_cast<size_t>(i.row())] : i.row(),
                     i.column());
    changePersistentIndexList(kept, moved);
    emit layoutChanged();
  }

 private:
  ListData& d_;
  QWidget* view_;
  HWND hwnd_;
  int shown_ = 0;  // rows the view has heard of
  bool publishing_ = false;
};

QVariant ListModel::data(const QModelIndex& index, int role) const {
  const int row = index.row(), column = index.column();
  if (row < 0 || row >= shown_ || column < 0 || column >= static_cast<int>(d_.columns.size()))
    return QVariant();
  const UINT state = d_.rows.State(row);
  switch (role) {
    case Qt::DisplayRole: {
      const std::string text = CellText(d_, hwnd_, row, column);
      return text.empty() ? QString() : ToQt(text.c_str());
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(d_.columns[static_cast<size_t>(column)].align);
    case Qt::BackgroundRole:
      if (state & (LVIS_SELECTED | LVIS_DROPHILITED)) return view_->palette().highlight();
      return QVariant();
    case Qt::ForegroundRole:
      if (state & (LVIS_SELECTED | LVIS_DROPHILITED)) return view_->palette().highlightedText();
      return QVariant();
    case Qt::CheckStateRole:
      if (column != 0 || !(d_.exStyle & LVS_EX_CHECKBOXES)) return QVariant();
      return ((AskedState(d_, hwnd_, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked
                                                                                                 : Qt::Unchecked;
    case Qt::DecorationRole: {
      if (column != 0 || !d_.images[LVSIL_SMALL]) return QVariant();
      const int image = d_.rows.Image(row);
      auto found = d_.icons.find(image);
      if (found == d_.icons.end()) {
        QImage picture = ImageListPicture(d_.images[LVSIL_SMALL], image);
        found = d_.icons.emplace(image, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture))).first;
      }
      return found->second.isNull() ? QVariant() : QVariant(found->second);
    }
    default: return QVariant();
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(d_.columns.size()))
    return QVariant();
  const ListColumn& column = d_.columns[static_cast<size_t>(section)];
  if (role == Qt::DisplayRole) return column.text;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(column.align);
  return QVariant();
}

class ListViewWidget : public QTableView {
  Q_OBJECT
 public:
  explicit ListViewWidget(HWND hwnd) : model_(new ListModel(data, this, hwnd)), hwnd_(hwnd) {
    setModel(model_);
    model_->firstRows = [this] { FitRowHeight(); };
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Rows are what a list view selects: a press on a column's header would
    // otherwise make that column's top cell current, which the control
    // takes for the user's choice of the top row.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setHighlightSections(false);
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
    // Keys the control leaves to Qt (a typed name's first letters) move the
    // current row; that is the user's choice of a row.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
              if (!quiet && now.isValid()) ClickSelect(now.row(), false, false);
            });
  }

  bool eventFilter(QObject* watched, QEvent* event) override;

  void paintEvent(QPaintEvent* event) override {
    QTableView::paintEvent(event);
    if (data.exStyle & LVS_EX_GRIDLINES) PaintGrid();
  }

  // Qt makes the first row current when a view without a current row gains
  // the focus; a Windows list view selects nothing then, so that change is
  // not taken for the user's choice. The row keeps the focus frame, and the
  // keys start from it (KeyRow).
  void focusInEvent(QFocusEvent* event) override {
    const bool was = quiet;
    quiet = true;
    QTableView::focusInEvent(event);
    quiet = was;
  }

  void changeEvent(QEvent* event) override {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitRowHeight();
  }

  QHeaderView* header() const { return horizontalHeader(); }
  // Every row takes the height of the first, as a list view's rows do: the
  // height its texts, check box and picture need.
  void FitRowHeight();
  HWND hwnd() const { return hwnd_; }
  ListModel* model() const { return model_; }
  int Count() const { return data.rows.Count(); }
  bool Has(int i) const { return i >= 0 && i < Count(); }
  UINT State(int i) const { return Has(i) ? data.rows.State(i) : 0; }
  // The state bits under `mask`, those the parent keeps included.
  UINT FullState(int i, UINT mask) const { return Has(i) ? AskedState(data, hwnd_, i, mask) : 0; }
  // Whether the parent keeps the check boxes (their clicks go to it alone).
  bool ParentTicks() const { return (data.callbackMask & LVIS_STATEIMAGEMASK) != 0; }
  LPARAM Param(int i) const { return Has(i) ? data.rows.Param(i) : 0; }
  std::string CellText(int i, int sub) const { return ctl::CellText(data, hwnd_, i, sub); }
  QString Text(int i, int sub) const {
    const std::string text = CellText(i, sub);
    return text.empty() ? QString() : ToQt(text.c_str());
  }
  int Columns() const { return static_cast<int>(data.columns.size()); }
  int FocusedRow() const;
  // The row the keys act on: the focused one, else the one with the focus
  // frame, which then takes the focus; -1 when there is neither.
  int KeyRow();
  void ShowState(int i);
  // The one road of state changes; FALSE when the parent refused it.
  bool SetState(int i, UINT state, UINT mask);
  // An owner-data list's every row (row -1) at once, told once with row -1
  // as Windows tells it; the focus is one row's and stays where it is.
  bool SetAllStates(UINT state, UINT mask);
  // An owner-data list's rows from `first` to `last` take the state under
  // `mask` and every other row loses it (unless `keepOthers`): what the
  // rows outside lose is told once with row -1, what the run gains once by
  // LVN_ODSTATECHANGED, as Windows tells a change of many virtual rows.
  // An empty run (first > last) only takes the state from the others.
  void SetRunStates(int first, int last, UINT state, UINT mask, bool keepOthers);
  // An owner-data list's rows from the row count on.
  void SetRowCount(int rows);
  void ClickSelect(int row, bool control, bool keepOthers);
  // Rows from the selection mark to `row` selected (the others deselected
  // unless kept), `row` focused; the mark stays.
  void RangeSelect(int row, bool keepOthers);
  // A navigation key; false when the key is not one.
  bool MoveByKey(WPARAM key);
  int HitTest(POINT pt, int* subItem, UINT* flags) const;
  QRect RowRect(int i) const;
  QRect CellRect(int i, int column) const;
  int RowHeight() const;
  // LVS_EX_GRIDLINES: a line below every row, the empty space under the
  // last one included, and one right of every column, as Windows draws them.
  void PaintGrid();

  ListData data;
  bool quiet = false;
  int selectionMark = -1;
  int pressedRow = -1;
  bool pressedWasSelected = false;
  POINT pressPoint{};
  HWND editor = nullptr;
  int editRow = -1;

 private:
  ListModel* model_;
  HWND hwnd_;
};

void ListViewWidget::FitRowHeight() {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  int height = 0;
  if (Count() > 0) {
    model_->Publish();
    for (int c = 0; c < Columns(); ++c)
      height = std::max(height, itemDelegate()->sizeHint(option, model_->index(0, c)).height());
  }
  if (height <= 0) height = fontMetrics().height() + 4;
  if (verticalHeader()->defaultSectionSize() != height) verticalHeader()->setDefaultSectionSize(height);
}

int ListViewWidget::FocusedRow() const {
  // The current row of the view is the focused one whenever one is.
  const QModelIndex current = currentIndex();
  if (current.isValid() && (State(current.row()) & LVIS_FOCUSED)) return current.row();
  for (int k = 0; k < Count(); ++k)
    if (State(k) & LVIS_FOCUSED) return k;
  return -1;
}

int ListViewWidget::KeyRow() {
  int row = FocusedRow();
  if (row >= 0) return row;
  const QModelIndex frame = currentIndex();
  if (!frame.isValid() || !Has(frame.row())) return -1;
  row = frame.row();
  return SetState(row, LVIS_FOCUSED, LVIS_FOCUSED) && Has(row) ? row : -1;
}

void ListViewWidget::ShowState(int i) {
  if (!Has(i)) return;
  model_->RowChanged(i);
  if (State(i) & LVIS_FOCUSED) {
    model_->Publish();
    QSignalBlocker block(this);
    const bool was = quiet;
    quiet = true;
    selectionModel()->setCurrentIndex(model_->index(i, 0), QItemSelectionModel::NoUpdate);
    quiet = was;
  }
}

bool ListViewWidget::SetState(int i, UINT state, UINT mask) {
  if (i == -1 && data.ownerData) return SetAllStates(state, mask);
  if (i == -1) {
    bool all = true;
    for (int k = 0; k < Count(); ++k) all = SetState(k, state, mask) && all;
    return all;
  }
  if (!Has(i)) return false;
  mask &= kStateBits;
  // The states the parent keeps are as it tells them, and are not stored.
  auto current = [&] { return (State(i) & ~data.callbackMask) | FullState(i, mask & data.callbackMask); };
  UINT old = current();
  UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  // A single-selection list and the focus each have one holder.
  if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (GetWindowLongA(hwnd_, GWL_STYLE) & LVS_SINGLESEL))
    for (int k = 0; k < Count(); ++k)
      if (k != i && (State(k) & LVIS_SELECTED)) SetState(k, 0, LVIS_SELECTED);
  if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
    if (int k = FocusedRow(); k >= 0 && k != i) SetState(k, 0, LVIS_FOCUSED);
  if (!Has(i)) return false;
  old = current();
  now = (old & ~mask) | (state & mask);
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uChanged = LVIF_STATE;
  nm.uOldState = old;
  nm.uNewState = now;
  nm.lParam = Param(i);
  if (NotifyParent(hwnd_, &nm.hdr, LVN_ITEMCHANGING)) return false;
  if (!Has(i)) return false;
  data.rows.SetState(i, now & ~data.callbackMask);
  ShowState(i);
  NotifyParent(hwnd_, &nm.hdr, LVN_ITEMCHANGED);
  return true;
}

bool ListViewWidget::SetAllStates(UINT state, UINT mask) {
  mask &= kStateBits & ~LVIS_FOCUSED;
  if (mask == 0 || Count() == 0) return true;
  NMLISTVIEW nm{};
  nm.iItem = -1;
  nm.uChanged = LVIF_STATE;
  nm.uNewState = state & mask;
  nm.uOldState = ~state & mask;
  if (NotifyParent(hwnd_, &nm.hdr, LVN_ITEMCHANGING)) return false;
  const UINT kept = mask & ~data.callbackMask;
  for (int k = 0; k < Count(); ++k) data.rows.SetState(k, (State(k) & ~kept) | (state & kept));
  model_->AllChanged();
  NotifyParent(hwnd_, &nm.hdr, LVN_ITEMCHANGED);
  return true;
}

void ListViewWidget::SetRunStates(int first, int last, UINT state, UINT mask, bool keepOthers) {
  mask &= kStateBits & ~LVIS_FOCUSED & ~data.callbackMask;
  const UINT taken = state & mask;
  bool othersLost = false, runGained = false;
  for (int k = 0; k < Count(); ++k) {
    const UINT old = State(k);
    const bool inside = k >= first && k <= last;
    const UINT now = inside ? (old & ~mask) | taken : keepOthers ? old : old & ~taken;
    if (now == old) continue;
    data.rows.SetState(k, now);
    (inside ? runGained : othersLost) = true;
  }
  if (othersLost) {
    NMLISTVIEW nm{};
    nm.iItem = -1;
    nm.uChanged = LVIF_STATE;
    nm.uOldState = taken;
    NotifyParent(hwnd_, &nm.hdr, LVN_ITEMCHANGED);
  }
  // Row -1 tells the parent that every row lost the state, the run's rows
  // too: the run is told as taking it again even where none of its rows
  // changed (a click on the one highlighted row of many).
  if (runGained || (othersLost && taken != 0 && first >= 0 && first <= last && Has(first))) {
    NMLVODSTATECHANGE run{};
    run.iFrom = first;
    run.iTo = last;
    run.uNewState = taken;
    NotifyParent(hwnd_, &run.hdr, LVN_ODSTATECHANGED);
  }
  if (othersLost || runGained) model_->AllChanged();
}

void ListViewWidget::SetRowCount(int rows) {
  const bool was = quiet, first = Count() == 0;
  quiet = true;
  model_->Resize(std::max(rows, 0));
  quiet = was;
  // Rows come to an empty list: the row height follows them, as for rows
  // inserted one by one.
  if (first && Count() > 0) FitRowHeight();
  if (selectionMark >= Count()) selectionMark = -1;
  if (const int focused = FocusedRow(); focused >= 0) ShowState(focused);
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
  if (!keepOthers && data.ownerData) SetRunStates(row, row, LVIS_SELECTED, LVIS_SELECTED, false);
  else if (!keepOthers)
    for (int k = 0; k < Count(); ++k)
      if (k != row && (State(k) & LVIS_SELECTED)) SetState(k, 0, LVIS_SELECTED);
  if (row >= 0) {
    SetState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    selectionMark = row;
  }
}

void ListViewWidget::RangeSelect(int row, bool keepOthers) {
  if (!Has(row)) return;
  if ((GetWindowLongA(hwnd_, GWL_STYLE) & LVS_SINGLESEL) || !Has(selectionMark)) {
    ClickSelect(row, false, keepOthers);
    return;
  }
  const int mark = selectionMark;
  const int first = std::min(mark, row), last = std::max(mark, row);
  if (data.ownerData) {
    SetRunStates(first, last, LVIS_SELECTED, LVIS_SELECTED, keepOthers);
    SetState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    selectionMark = mark;
    return;
  }
  if (!keepOthers)
    for (int k = 0; k < Count(); ++k)
      if ((k < first || k > last) && (State(k) & LVIS_SELECTED)) SetState(k, 0, LVIS_SELECTED);
  for (int k = first; k <= last && k < Count(); ++k)
    if (k != row) SetState(k, LVIS_SELECTED, LVIS_SELECTED);
  SetState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  selectionMark = mark;
}

int ListViewWidget::RowHeight() const {
  QRect first = Count() ? visualRect(model_->index(0, 0)) : QRect();
  return first.height() > 0 ? first.height() : fontMetrics().height() + 4;
}

bool ListViewWidget::MoveByKey(WPARAM key) {
  if (Count() == 0) return key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END || key == VK_PRIOR ||
                            key == VK_NEXT;
  const QModelIndex frame = currentIndex();
  int from = FocusedRow();
  if (from < 0 && frame.isValid()) from = frame.row();
  const int page = std::max(1, viewport()->height() / std::max(1, RowHeight()) - 1);
  int to;
  switch (key) {
    case VK_UP: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from < 0 ? 0 : from + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count() - 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_LEFT:
    case VK_RIGHT: {
      // The report scrolls sideways; the rows stay as they are.
      QScrollBar* bar = horizontalScrollBar();
      bar->setValue(bar->value() + (key == VK_LEFT ? -1 : 1) * std::max(1, bar->singleStep()));
      return true;
    }
    default: return false;
  }
  to = std::clamp(to, 0, Count() - 1);
  // Ctrl moves the focus alone; Shift stretches the selection from the
  // mark; a plain key selects the row it lands on.
  const bool single = GetWindowLongA(hwnd_, GWL_STYLE) & LVS_SINGLESEL;
  if (Down(VK_CONTROL) && !single) SetState(to, LVIS_FOCUSED, LVIS_FOCUSED);
  else if (Down(VK_SHIFT) && !single) {
    // Without a mark the range starts at the row the keys start from.
    if (!Has(selectionMark) && from >= 0) selectionMark = from;
    RangeSelect(to, false);
  }
  else ClickSelect(to, false, false);
  if (Has(to)) scrollTo(model_->index(to, 0));
  return true;
}

QRect ListViewWidget::RowRect(int i) const {
  if (!Has(i)) return QRect();
  QRect r = visualRect(model_->index(i, 0)).translated(viewport()->pos());
  if (r.isNull()) return QRect();
  r.setLeft(viewport()->x() - horizontalOffset());
  r.setWidth(std::max(header()->length(), 1));
  return r;
}

QRect ListViewWidget::CellRect(int i, int column) const {
  QRect row = RowRect(i);
  if (row.isNull() || column < 0 || column >= Columns()) return QRect();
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
  QModelIndex at = indexAt(p - viewport()->pos());
  int row = at.isValid() ? at.row() : -1;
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
  if (column == 0 && (data.exStyle & LVS_EX_CHECKBOXES) && left < 18) *flags = LVHT_ONITEMSTATEICON;
  else if (column == 0 && data.images[LVSIL_SMALL] && left < ((data.exStyle & LVS_EX_CHECKBOXES) ? 18 : 0) + 18)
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
  return QTableView::eventFilter(watched, event);
}

void ListViewWidget::PaintGrid() {
  QPainter p(viewport());
  p.setPen(vesk::qt::FromColorRef(GetSysColor(COLOR_BTNFACE)));
  int height = viewport()->height(), width = viewport()->width();
  QRect first = Count() ? visualRect(model_->index(0, 0)) : QRect();
  int rowHeight = first.height() > 0 ? first.height() : fontMetrics().height() + 4;
  // From the first row on the screen (the top one when scrolled off).
  int top = first.isValid() ? first.top() : 0;
  if (top < 0) top += (-top / rowHeight) * rowHeight;
  for (int y = top; y < height; y += rowHeight)
    if (y + rowHeight - 1 >= 0) p.drawLine(0, y + rowHeight - 1, width, y + rowHeight - 1);
  for (int column = 0; column < header()->count(); ++column) {
    if (header()->isSectionHidden(column)) continue;
    int x = header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
    if (x >= 0 && x < width) p.drawLine(x, 0, x, height);
  }
}

// Columns -------------------------------------------------------------------

// Cells take their column's alignment.
void SetColumn(ListViewWidget* v, int column, const LVCOLUMNA* col) {
  ListColumn& c = v->data.columns[static_cast<size_t>(column)];
  if (col->mask & LVCF_TEXT) c.text = ToQt(col->pszText);
  if (col->mask & LVCF_FMT) {
    int fmt = col->fmt & LVCFMT_JUSTIFYMASK;
    Qt::Alignment a = fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    c.align = a | Qt::AlignVCenter;
    v->model()->AllChanged();
  }
  v->model()->ColumnChanged(column);
  if (col->mask & LVCF_WIDTH) v->header()->resizeSection(column, std::max(0, col->cx));
}

int InsertColumn(ListViewWidget* v, int column, const LVCOLUMNA* col) {
  if (column < 0 || !col) return -1;
  column = std::min(column, v->Columns());
  // Later columns move one place to the right, texts and widths alike.
  v->model()->InsertColumn(column);
  v->header()->resizeSection(column, 100);
  SetColumn(v, column, col);
  return column;
}

// Items -----------------------------------------------------------------------

void SetText(ListViewWidget* v, int row, int sub, const char* text) {
  if (text == LPSTR_TEXTCALLBACKA) v->data.rows.SetCallback(row, sub);
  else v->data.rows.SetText(row, sub, text ? std::string_view(text) : std::string_view());
  v->model()->RowChanged(row);
}

bool SetItem(ListViewWidget* v, const LVITEMA* it) {
  if (!v->Has(it->iItem) || it->iSubItem < 0) return false;
  if (it->mask & LVIF_TEXT) SetText(v, it->iItem, it->iSubItem, it->pszText);
  if (it->iSubItem != 0) return true;
  if (it->mask & LVIF_IMAGE) {
    v->data.rows.SetImage(it->iItem, it->iImage);
    v->model()->RowChanged(it->iItem);
    if (it->iItem == 0) v->FitRowHeight();
  }
  if (it->mask & LVIF_PARAM) v->data.rows.SetParam(it->iItem, it->lParam);
  if (it->mask & LVIF_STATE) return v->SetState(it->iItem, it->state, it->stateMask);
  return true;
}

int InsertItem(ListViewWidget* v, const LVITEMA* it) {
  if (!it || it->iSubItem != 0) return -1;
  int index = std::clamp(it->iItem, 0, v->Count());
  DWORD style = GetWindowLongA(v->hwnd(), GWL_STYLE);
  const bool callback = (it->mask & LVIF_TEXT) && it->pszText == LPSTR_TEXTCALLBACKA;
  const char* text = (it->mask & LVIF_TEXT) && !callback ? it->pszText : nullptr;
  if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    QString wanted = ToQt(text ? text : "");
    index = 0;
    while (index < v->Count()) {
      int cmp = v->Text(index, 0).compare(wanted, Qt::CaseInsensitive);
      if ((style & LVS_SORTASCENDING) ? cmp > 0 : cmp < 0) break;
      ++index;
    }
  }
  ListRow row;
  row.param = (it->mask & LVIF_PARAM) ? it->lParam : 0;
  row.image = (it->mask & LVIF_IMAGE) ? it->iImage : 0;
  {
    QSignalBlocker block(v);
    v->model()->InsertRow(index, row);
  }
  if (v->selectionMark >= index) ++v->selectionMark;
  if (text) v->data.rows.SetText(index, 0, text);
  if (callback) v->data.rows.SetCallback(index, 0);
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.lParam = row.param;
  NotifyParent(v->hwnd(), &nm.hdr, LVN_INSERTITEM);
  // A check-box list gives each new row the unchecked state image, which
  // the parent hears as a state change.
  UINT state = (it->mask & LVIF_STATE) ? (it->state & it->stateMask) : 0;
  UINT mask = (it->mask & LVIF_STATE) ? it->stateMask : 0;
  if ((v->data.exStyle & LVS_EX_CHECKBOXES) && !(mask & LVIS_STATEIMAGEMASK) && !v->ParentTicks()) {
    state |= INDEXTOSTATEIMAGEMASK(1);
    mask |= LVIS_STATEIMAGEMASK;
  }
  if (mask) v->SetState(index, state, mask);
  else v->ShowState(index);
  return index;
}

bool DeleteItem(ListViewWidget* v, int index) {
  if (!v->Has(index)) return false;
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.lParam = v->Param(index);
  NotifyParent(v->hwnd(), &nm.hdr, LVN_DELETEITEM);
  if (!v->Has(index)) return false;
  QSignalBlocker block(v);
  v->model()->RemoveRow(index);
  if (v->selectionMark == index) v->selectionMark = -1;
  else if (v->selectionMark > index) --v->selectionMark;
  return true;
}

bool DeleteAll(ListViewWidget* v) {
  NMLISTVIEW nm{};
  nm.iItem = -1;
  // A parent that answers TRUE hears of no row; else of each, top first,
  // each as the first row when it goes. The rows go at once.
  if (NotifyParent(v->hwnd(), &nm.hdr, LVN_DELETEALLITEMS) == 0) {
    for (int i = 0; i < v->Count(); ++i) {
      NMLISTVIEW gone{};
      gone.iItem = 0;
      gone.lParam = v->Param(i);
      NotifyParent(v->hwnd(), &gone.hdr, LVN_DELETEITEM);
    }
  }
  if (v->Count() > 0) {
    QSignalBlocker block(v);
    v->model()->RemoveAll();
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
  std::vector<int> order(static_cast<size_t>(v->Count()));
  std::iota(order.begin(), order.end(), 0);
  std::vector<LPARAM> params(order.size());
  for (size_t k = 0; k < params.size(); ++k) params[k] = v->Param(static_cast<int>(k));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return compare(params[static_cast<size_t>(a)], params[static_cast<size_t>(b)], data) < 0;
  });
  QSignalBlocker block(v);
  const int mark = v->selectionMark;
  v->model()->Rearrange(order);
  for (size_t k = 0; k < order.size(); ++k)
    if (order[k] == mark) v->selectionMark = static_cast<int>(k);
  const int focused = v->FocusedRow();
  if (focused >= 0) v->ShowState(focused);
  v->viewport()->update();
}

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

BOOL ItemRect(ListViewWidget* v, int index, int subItem, int code, RECT* out) {
  if (!out || !v->Has(index)) return FALSE;
  QRect r;
  if (subItem == 0 && (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS)) {
    r = v->RowRect(index);
  } else {
    r = v->CellRect(index, subItem);
    if (subItem == 0) {
      int lead = ((v->data.exStyle & LVS_EX_CHECKBOXES) ? 18 : 0) + (v->data.images[LVSIL_SMALL] ? 18 : 0);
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
  if (!v->Has(row)) return nullptr;
  if (v->editor) EndLabelEdit(v, true);
  NMLVDISPINFOA info{};
  std::string text = v->CellText(row, 0);
  info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  info.item.iItem = row;
  info.item.pszText = text.data();
  info.item.lParam = v->Param(row);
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
  if (NotifyParent(v->hwnd(), &info.hdr, LVN_ENDLABELEDITA) && keep && v->Has(row)) SetText(v, row, 0, buffer);
}


// Mouse -----------------------------------------------------------------------

// The state image a click on it gives.
UINT ToggledCheck(UINT state) {
  return INDEXTOSTATEIMAGEMASK(((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 2);
}

// Space ticks the focused row as a click on its box does; the selected rows
// of a multiple-selection list follow it, each told once if it changed.
bool KeyToggle(ListViewWidget* v, WPARAM key) {
  if (key != VK_SPACE || !(v->data.exStyle & LVS_EX_CHECKBOXES)) return false;
  int focused = v->KeyRow();
  if (focused < 0) return true;
  UINT check = ToggledCheck(v->FullState(focused, LVIS_STATEIMAGEMASK));
  // A parent that keeps the boxes ticks the selected rows itself.
  bool withSelection = !v->ParentTicks() && (v->State(focused) & LVIS_SELECTED);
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
    v->SetState(row, ToggledCheck(v->FullState(row, LVIS_STATEIMAGEMASK)), LVIS_STATEIMAGEMASK);
    return;
  }
  bool right = msg == WM_RBUTTONDOWN;
  if (right && row >= 0 && (v->State(row) & LVIS_SELECTED)) {
    v->SetState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  if (!right && row >= 0 && (keys & MK_SHIFT)) {
    v->RangeSelect(row, keys & MK_CONTROL);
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
  // What reads or writes only the rows leaves the appended rows to come to
  // the view later; everything else sees the view as the rows stand.
  switch (msg) {
    case LVM_INSERTITEMA:
    case LVM_SETITEMA:
    case LVM_GETITEMA:
    case LVM_SETITEMTEXTA:
    case LVM_GETITEMTEXTA:
    case LVM_SETITEMSTATE:
    case LVM_GETITEMSTATE:
    case LVM_GETITEMCOUNT:
    case LVM_SETITEMCOUNT:
    case LVM_GETNEXTITEM:
    case LVM_GETSELECTEDCOUNT:
    case LVM_DELETEALLITEMS:
    case LVM_FINDITEMA: break;
    default: v->model()->Publish();
  }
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
      if (KeyToggle(v, wParam) || v->MoveByKey(wParam)) return 0;
      return ControlDefault(hwnd, msg, wParam, lParam);
    case WM_CHAR:
      if (wParam == ' ' && (v->data.exStyle & LVS_EX_CHECKBOXES)) return 0;  // the key-down ticked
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
    // Room for the rows a long fill is about to insert; an owner-data list's
    // rows themselves.
    case LVM_SETITEMCOUNT:
      if (v->data.ownerData) v->SetRowCount(index);
      else if (static_cast<int>(index) > v->Count()) v->data.rows.Reserve(index);
      return TRUE;
    case LVM_SETCALLBACKMASK:
      v->data.callbackMask = static_cast<UINT>(wParam) & kStateBits;
      v->model()->AllChanged();
      return TRUE;
    case LVM_GETCALLBACKMASK: return v->data.callbackMask;
    case LVM_INSERTCOLUMNA: return InsertColumn(v, index, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA:
      if (index < 0 || index >= v->Columns() || !lParam) return FALSE;
      SetColumn(v, index, reinterpret_cast<const LVCOLUMNA*>(lParam));
      return TRUE;
    case LVM_GETCOLUMNA: {
      auto* col = reinterpret_cast<LVCOLUMNA*>(lParam);
      if (index < 0 || index >= v->Columns() || !col) return FALSE;
      if (col->mask & LVCF_WIDTH) col->cx = v->header()->sectionSize(index);
      if ((col->mask & LVCF_TEXT) && col->pszText)
        CopyOut(FromQt(v->data.columns[static_cast<size_t>(index)].text), col->pszText,
                static_cast<size_t>(std::max(col->cchTextMax, 0)));
      if (col->mask & LVCF_SUBITEM) col->iSubItem = index;
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (index < 0 || index >= v->Columns()) return FALSE;
      v->model()->RemoveColumn(index);
      return TRUE;
    case LVM_GETCOLUMNWIDTH: return index >= 0 && index < v->Columns() ? v->header()->sectionSize(index) : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (index < 0 || index >= v->Columns()) return FALSE;
      int width = static_cast<int>(lParam);
      if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) v->resizeColumnToContents(index);
      else v->header()->resizeSection(index, std::max(0, width));
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = v->data.exStyle;
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      v->data.exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      if ((v->data.exStyle ^ old) & LVS_EX_CHECKBOXES) {
        if ((v->data.exStyle & LVS_EX_CHECKBOXES) && !v->ParentTicks() && !v->data.ownerData)
          for (int i = 0; i < v->Count(); ++i) v->SetState(i, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
        v->model()->AllChanged();
      }
      if ((v->data.exStyle ^ old) & LVS_EX_CHECKBOXES) v->FitRowHeight();
      if ((v->data.exStyle ^ old) & LVS_EX_GRIDLINES) v->viewport()->update();
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return v->data.exStyle;
    case LVM_SETIMAGELIST: {
      if (index < 0 || index > 2) return 0;
      HIMAGELIST old = v->data.images[index];
      v->data.images[index] = reinterpret_cast<HIMAGELIST>(lParam);
      if (index == LVSIL_SMALL) {
        v->data.icons.clear();
        v->model()->AllChanged();
        v->FitRowHeight();
      }
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return index >= 0 && index <= 2 ? reinterpret_cast<LRESULT>(v->data.images[index]) : 0;
    case LVM_INSERTITEMA: return InsertItem(v, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_SETITEMA: return lParam && SetItem(v, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      if (!it || !v->Has(it->iItem)) return FALSE;
      if ((it->mask & LVIF_TEXT) && it->pszText)
        CopyOut(v->CellText(it->iItem, it->iSubItem), it->pszText, static_cast<size_t>(std::max(it->cchTextMax, 0)));
      if (it->mask & LVIF_PARAM) it->lParam = v->Param(it->iItem);
      if (it->mask & LVIF_STATE) it->state = v->FullState(it->iItem, it->stateMask);
      if (it->mask & LVIF_IMAGE) it->iImage = v->data.rows.Image(it->iItem);
      return TRUE;
    }
    case LVM_SETITEMTEXTA: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      if (!v->Has(index) || !it || it->iSubItem < 0) return FALSE;
      SetText(v, index, it->iSubItem, it->pszText);
      return TRUE;
    }
    case LVM_GETITEMTEXTA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      if (!it || !it->pszText) return 0;
      return CopyOut(v->Has(index) ? v->CellText(index, it->iSubItem) : std::string(), it->pszText,
                     static_cast<size_t>(std::max(it->cchTextMax, 0)));
    }
    case LVM_SETITEMSTATE: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      return it && v->SetState(index, it->state, it->stateMask);
    }
    case LVM_GETITEMSTATE: return v->FullState(index, static_cast<UINT>(lParam));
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
      for (int i = std::max(index + 1, 0); i < v->Count(); ++i) {
        if ((find->flags & LVFI_PARAM) && v->Param(i) == find->lParam) return i;
        if (find->flags & LVFI_STRING) {
          QString t = v->Text(i, 0), want = ToQt(find->psz);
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
      if (v->Has(index)) v->scrollTo(v->model()->index(index, 0));
      return v->Has(index);
    case LVM_GETTOPINDEX: {
      QModelIndex top = v->indexAt(QPoint(0, 0));
      return top.isValid() ? top.row() : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
      int h = v->RowHeight();
      return h > 0 ? v->viewport()->height() / h : 0;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: v->viewport()->update(); return TRUE;
    // The parent of an owner-data list orders its rows itself.
    case LVM_SORTITEMS:
      if (v->data.ownerData) return FALSE;
      Sort(v, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
      return TRUE;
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
    v->data.ownerData = (w->style & LVS_OWNERDATA) != 0;
    v->header()->setVisible(!(w->style & LVS_NOCOLUMNHEADER));
    v->header()->setSectionsClickable(!(w->style & LVS_NOSORTHEADER));
    return v;
  }, CS_DBLCLKS);
}

}  // namespace vesk::ctl

SIZE_T VeskListViewMemory(HWND list) {
  auto* v = vesk::ctl::WidgetOf<vesk::ctl::ListViewWidget>(list);
  return v ? static_cast<SIZE_T>(v->data.rows.Bytes()) : 0;
}

#include "ctl_listview.moc"
