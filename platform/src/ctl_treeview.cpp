// The "SysTreeView32" control over a QTreeWidget. Item handles are serial
// numbers looked up in the control, so a stale handle is refused. The
// caret (selection) and the drop highlight are the control's own; Qt only
// shows them. Mouse input arrives as the window's messages.
#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>
#include <unordered_map>

#include "ctl_common.h"
#include "qt_app.h"

namespace vesk::ctl {
namespace {

// Keeps a Win32 tree's handles, caret, drop target and label editor beside the Qt items that hold
// the text and structure. TreeViewProc takes each message and passes it to a helper, which turns
// handles into items through the items map. Caret changes from mouse, keyboard and program all
// meet in Select, which asks the parent, changes the state and then reports it. Insert and Delete
// keep the map in step with the Qt tree, and Show repaints a row from the caret and drop handles,
// so it has to run after either changes.
constexpr int kHandleRole = Qt::UserRole;
constexpr int kParamRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
// Show uses this image index in place of kImageRole while the item is the caret.
constexpr int kSelImageRole = Qt::UserRole + 3;

class TreeViewWidget : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TreeViewWidget(HWND hwnd, DWORD style) : hwnd_(hwnd) {
    setHeaderHidden(true);
    setColumnCount(1);
    setFrameShape(QFrame::NoFrame);
    // Qt's own selection is off because Show paints the highlight itself, through the item's
    // background and foreground.
    setSelectionMode(QAbstractItemView::NoSelection);
    setRootIsDecorated(style & TVS_LINESATROOT);
    setIndentation(19);
    RouteViewportInput(hwnd, this, viewport());
    // Qt moves its current item on keyboard navigation, and this passes the move on as a caret
    // change. Select raises quiet around its own setCurrentItem, so that call does not come back
    // here.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
      if (!quiet && now) Select(Handle(now), TVGN_CARET, TVC_BYKEYBOARD);
    });
  }

  HWND hwnd() const { return hwnd_; }
  HTREEITEM Handle(QTreeWidgetItem* item) const {
    return item ? reinterpret_cast<HTREEITEM>(item->data(0, kHandleRole).value<qulonglong>()) : nullptr;
  }
  // Gives null for a null, unknown or deleted handle, so callers can test the result and never
  // follow a stale pointer.
  QTreeWidgetItem* Item(HTREEITEM h) const {
    auto it = items.find(h);
    return it == items.end() ? nullptr : it->second;
  }
  LPARAM Param(QTreeWidgetItem* item) const {
    return item ? static_cast<LPARAM>(item->data(0, kParamRole).value<qlonglong>()) : 0;
  }
  // Repaints one row from the present caret, drop and images; it changes none of them and accepts
  // null.
  void Show(QTreeWidgetItem* item);
  bool Select(HTREEITEM h, UINT code, UINT action);
  TVITEMA Record(HTREEITEM h) const;
  HTREEITEM HitTest(POINT pt, UINT* flags) const;
  QRect LabelRect(QTreeWidgetItem* item) const;

  // The pointers are not owned: the Qt tree owns the items. An item has to leave through Delete,
  // which erases its entry, or the map would keep a dangling pointer.
  std::unordered_map<HTREEITEM, QTreeWidgetItem*> items;
  // Starts at 1 because a zero handle means no item, and only counts up, so the handle of a
  // deleted item is not given to a new one.
  ULONG_PTR nextHandle = 1;
  HTREEITEM caret = nullptr;
  HTREEITEM drop = nullptr;
  // Indexed by TVSIL_NORMAL and TVSIL_STATE. Only the normal list is drawn.
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  bool quiet = false;
  // The item under the last button press, or null if the press missed the icon, label and the
  // space to their right. ButtonDown sets it together with the three fields below; MouseMove and
  // ButtonUp read them.
  HTREEITEM pressed = nullptr;
  // Taken at the press, before ButtonUp can select the item, so that the click which selects an
  // item does not also open its editor.
  bool pressedWasCaret = false;
  bool dragSent = false;
  POINT pressPoint{};
  // Null while no label is being edited; EndEdit relies on this to run once per edit.
  HWND editor = nullptr;
  // Held as a handle and not a pointer, since the item can be deleted while its editor is open;
  // EndEdit looks it up again.
  HTREEITEM editItem = nullptr;

 protected:
  // Windows' dotted lines (TVS_HASLINES) and plus/minus boxes
  // (TVS_HASBUTTONS) in place of the Qt style's branch arrows.
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

 private:
  HWND hwnd_;
};

bool HasNextSibling(const QTreeWidgetItem* item) {
  const QTreeWidgetItem* parent = item->parent();
  // indexOfChild takes a non-const pointer although it only searches, hence the cast.
  if (parent) return parent->indexOfChild(const_cast<QTreeWidgetItem*>(item)) < parent->childCount() - 1;
  const QTreeWidget* tree = item->treeWidget();
  return tree && tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) < tree->topLevelItemCount() - 1;
}

// Draws only upright or level lines, from the smaller coordinate to the larger, both ends
// included. A dot falls where x and y are both even or both odd: at x 9, a line from y 4 starts at
// 5. Upright and level lines follow the same rule, so a corner has no doubled or missing dot.
void DottedLine(QPainter* p, int x1, int y1, int x2, int y2) {
  // Every other pixel, on the even grid, so that lines meet cleanly.
  if (x1 == x2)
    for (int y = y1 + ((y1 & 1) ^ (x1 & 1)); y <= y2; y += 2) p->drawPoint(x1, y);
  else
    for (int x = x1 + ((x1 & 1) ^ (y1 & 1)); x <= x2; x += 2) p->drawPoint(x, y1);
}

void TreeViewWidget::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
  QTreeWidgetItem* item = itemFromIndex(index);
  DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE));
  if (!item || !(style & (TVS_HASLINES | TVS_HASBUTTONS))) return;
  int indent = indentation();
  // The branch area is as wide as the item is deep: 57 pixels at an indentation of 19 are three
  // columns, with the item in column 2, its parent in 1 and its grandparent in 0.
  int columns = indent > 0 ? rect.width() / indent : 0;
  if (columns <= 0) return;
  painter->save();
  painter->setPen(vesk::qt::FromColorRef(GetSysColor(COLOR_GRAYTEXT)));
  int midY = rect.top() + rect.height() / 2;
  // The rightmost column belongs to the item, the ones left of it to its
  // parent, grandparent and so on.
  const QTreeWidgetItem* level = item;
  // Stops when either the columns or the ancestors run out, as there is one ancestor more than
  // columns when the root level has no column of its own.
  for (int column = columns - 1; column >= 0 && level; --column, level = level->parent()) {
    int midX = rect.left() + column * indent + indent / 2;
    if (style & TVS_HASLINES) {
      bool next = HasNextSibling(level);
      if (level == item) {
        // Only the very first row has nothing above it to join, so its line starts at the middle
        // instead of the top.
        bool first = !item->parent() && itemAbove(item) == nullptr;
        // The last of its siblings ends at the middle, giving a corner; the others run on to the
        // bottom, giving a tee.
        DottedLine(painter, midX, first ? midY : rect.top(), midX, next ? rect.bottom() : midY);
        DottedLine(painter, midX, midY, rect.left() + (column + 1) * indent - 2, midY);
      } else if (next) {
        // An ancestor's line passes through this row only if a later sibling of that ancestor is
        // still to come below.
        DottedLine(painter, midX, rect.top(), midX, rect.bottom());
      }
    }
  }
  bool hasChildren = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
  if ((style & TVS_HASBUTTONS) && hasChildren) {
    int midX = rect.left() + (columns - 1) * indent + indent / 2;
    QRect box(midX - 4, midY - 4, 9, 9);
    // Painted after the lines, so that the fill hides the dots that run behind the box.
    painter->fillRect(box, vesk::qt::FromColorRef(GetSysColor(COLOR_WINDOW)));
    // A one-pixel pen draws a rectangle one pixel wider and taller than its size, so it is shrunk
    // to stay within the 9 by 9 fill.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(vesk::qt::FromColorRef(GetSysColor(COLOR_WINDOWTEXT)));
    painter->drawLine(midX - 2, midY, midX + 2, midY);
    // The level stroke alone is a minus; the upright one turns it into a plus for a closed item.
    if (!item->isExpanded()) painter->drawLine(midX, midY - 2, midX, midY + 2);
  }
  painter->restore();
}

UINT StateOf(const TreeViewWidget* v, QTreeWidgetItem* item) {
  HTREEITEM h = v->Handle(item);
  return (h == v->caret ? TVIS_SELECTED : 0) | (h == v->drop ? TVIS_DROPHILITED : 0) |
         (item->isExpanded() ? TVIS_EXPANDED : 0);
}

void TreeViewWidget::Show(QTreeWidgetItem* item) {
  if (!item) return;
  HTREEITEM h = Handle(item);
  // The drop target takes the highlight away from the caret while it is set. With caret 3 and drop
  // 7 only 7 is lit; once drop is null, 3 lights again.
  bool lit = h == drop || (h == caret && !drop);
  // An empty brush removes the override and brings back the normal colours.
  item->setBackground(0, lit ? palette().highlight() : QBrush());
  item->setForeground(0, lit ? palette().highlightedText() : QBrush());
  int image = item->data(0, h == caret ? kSelImageRole : kImageRole).toInt();
  QImage picture = ImageListPicture(images[TVSIL_NORMAL], image);
  item->setIcon(0, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

TVITEMA TreeViewWidget::Record(HTREEITEM h) const {
  TVITEMA r{};
  QTreeWidgetItem* item = Item(h);
  // An unknown or null handle gives an all-zero record, which is how a notification says that
  // there was no old or no new item.
  if (!item) return r;
  r.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
  r.hItem = h;
  r.state = StateOf(this, item);
  r.stateMask = TVIS_SELECTED | TVIS_DROPHILITED | TVIS_EXPANDED;
  r.lParam = Param(item);
  return r;
}

bool TreeViewWidget::Select(HTREEITEM h, UINT code, UINT action) {
  // A null handle is accepted and clears the caret or drop target; a stale one is refused before
  // anything changes.
  if (h && !Item(h)) return false;
  if (code == TVGN_DROPHILITE) {
    HTREEITEM old = drop;
    drop = h;
    Show(Item(old));
    Show(Item(h));
    // The caret's own look depends on whether a drop target exists, so rows other than the old and
    // new target can change too.
    for (auto& [handle, item] : items) Show(item);
    return true;
  }
  if (code == TVGN_FIRSTVISIBLE) {
    if (h) scrollToItem(Item(h), QAbstractItemView::PositionAtTop);
    return true;
  }
  // Selecting the caret again succeeds without telling the parent anything.
  if (h == caret) return true;
  NMTREEVIEWA nm{};
  nm.action = action;
  nm.itemOld = Record(caret);
  nm.itemNew = Record(h);
  // A non-zero answer vetoes the change. It is asked before any state is touched, so there is
  // nothing to undo.
  if (NotifyParent(hwnd_, &nm.hdr, TVN_SELCHANGINGA)) return false;
  HTREEITEM old = caret;
  caret = h;
  // Both guards keep setCurrentItem from re-entering Select as a keyboard move.
  quiet = true;
  {
    QSignalBlocker block(this);
    if (QTreeWidgetItem* item = Item(h)) {
      // Opens the ancestors so that the item has a row to scroll to. The parent gets no expand
      // notification for these.
      for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
      setCurrentItem(item);
      scrollToItem(item);
    }
  }
  quiet = false;
  Show(Item(old));
  Show(Item(h));
  // Recorded anew, because the states in the first records date from before the caret moved.
  nm.itemOld = Record(old);
  nm.itemNew = Record(h);
  NotifyParent(hwnd_, &nm.hdr, TVN_SELCHANGEDA);
  return true;
}

QRect TreeViewWidget::LabelRect(QTreeWidgetItem* item) const {
  QRect r = visualItemRect(item);
  // An item without a visible row has a null rectangle, which is returned as it is and not shifted
  // into something that looks valid.
  if (r.isNull()) return r;
  // From viewport to window coordinates, the ones that mouse messages and HitTest use.
  r.translate(viewport()->pos());
  // The 20 pixels depend on the list being set, not on the item having a picture. With a row
  // starting at 38 and text 50 wide, the label starts at 58 and is 56 wide; without a list it
  // starts at 38.
  int icon = images[TVSIL_NORMAL] ? 20 : 0;
  int text = fontMetrics().horizontalAdvance(item->text(0)) + 6;
  return QRect(r.left() + icon, r.top(), text, r.height());
}

// The point is in window coordinates, and flags must not be null, as each path writes it. Points
// outside the viewport or below the last row give a null handle with the flag telling where they
// fell.
HTREEITEM TreeViewWidget::HitTest(POINT pt, UINT* flags) const {
  QPoint p(pt.x, pt.y);
  QRect area = viewport()->geometry();
  if (p.y() < area.top()) return *flags = TVHT_ABOVE, nullptr;
  if (p.y() >= area.bottom()) return *flags = TVHT_BELOW, nullptr;
  if (p.x() < area.left()) return *flags = TVHT_TOLEFT, nullptr;
  if (p.x() >= area.right()) return *flags = TVHT_TORIGHT, nullptr;
  QPoint inView = p - viewport()->pos();
  // The probe starts at the right edge and goes left 8 pixels at a time until a row answers; for a
  // width of 200 it tries 199, 191, 183 and so on.
  QTreeWidgetItem* item = nullptr;
  // The row under the point, whatever its indentation.
  for (int x = area.width() - 1; x >= 0 && !item; x -= 8) item = itemAt(QPoint(x, inView.y()));
  if (!item) return *flags = TVHT_NOWHERE, nullptr;
  QRect row = visualItemRect(item).translated(viewport()->pos());
  QRect label = LabelRect(item);
  if (p.x() < row.left()) {
    // The button fills the one indentation step left of the row. With a row starting at 38 and a
    // step of 19, x from 19 to 37 is the button of an item with children, and anything further
    // left is plain indent.
    bool button = p.x() >= row.left() - indentation() && item->childCount() > 0;
    *flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (p.x() < label.left()) {
    *flags = TVHT_ONITEMICON;
  } else if (p.x() < label.right()) {
    *flags = TVHT_ONITEMLABEL;
  } else {
    *flags = TVHT_ONITEMRIGHT;
  }
  return Handle(item);
}

// Items -----------------------------------------------------------------------

void ApplyItem(TreeViewWidget* v, QTreeWidgetItem* item, const TVITEMA& it) {
  // A text pointer of -1 is the LPSTR_TEXTCALLBACK marker and not an address, so it must not be
  // read; the text then stays as it was.
  if ((it.mask & TVIF_TEXT) && it.pszText && it.pszText != reinterpret_cast<LPSTR>(-1))
    item->setText(0, ToQt(it.pszText));
  if (it.mask & TVIF_IMAGE) item->setData(0, kImageRole, it.iImage);
  if (it.mask & TVIF_SELECTEDIMAGE) item->setData(0, kSelImageRole, it.iSelectedImage);
  if (it.mask & TVIF_PARAM) item->setData(0, kParamRole, QVariant::fromValue<qlonglong>(it.lParam));
  // The state mask says which bits the caller means, so an expanded or bold bit outside it leaves
  // the item unchanged.
  if ((it.mask & TVIF_STATE) && (it.stateMask & TVIS_EXPANDED)) item->setExpanded(it.state & TVIS_EXPANDED);
  if ((it.mask & TVIF_STATE) && (it.stateMask & TVIS_BOLD)) {
    QFont f = item->font(0);
    f.setBold(it.state & TVIS_BOLD);
    item->setFont(0, f);
  }
  v->Show(item);
}

HTREEITEM Insert(TreeViewWidget* v, const TVINSERTSTRUCTA* ins) {
  if (!ins) return nullptr;
  QTreeWidgetItem* parent = nullptr;
  // A named parent that is not in the map fails the insertion; null and TVI_ROOT both mean the top
  // level.
  if (ins->hParent && ins->hParent != TVI_ROOT && !(parent = v->Item(ins->hParent))) return nullptr;
  int count = parent ? parent->childCount() : v->topLevelItemCount();
  auto childAt = [&](int i) { return parent ? parent->child(i) : v->topLevelItem(i); };
  int index = count;
  HTREEITEM after = ins->hInsertAfter;
  if (after == TVI_FIRST) {
    index = 0;
  } else if (after == TVI_SORT) {
    QString text = ToQt(ins->item.pszText);
    // Walks past every child that sorts before or equal to the new text, so equals keep their
    // order of arrival. With Apple and Pear present, Fig stops at Pear and gets index 1. This
    // counts on the children being sorted already.
    index = 0;
    while (index < count && childAt(index)->text(0).compare(text, Qt::CaseInsensitive) <= 0) ++index;
  } else if (after && after != TVI_LAST) {
    QTreeWidgetItem* a = v->Item(after);
    if (!a) return nullptr;
    int at = parent ? parent->indexOfChild(a) : v->indexOfTopLevelItem(a);
    // A known item that sits under another parent has index -1 here, and the new item then goes
    // last.
    index = at < 0 ? count : at + 1;
  }
  auto* item = new QTreeWidgetItem;
  auto handle = reinterpret_cast<HTREEITEM>(v->nextHandle++);
  item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(reinterpret_cast<qulonglong>(handle)));
  item->setData(0, kParamRole, QVariant::fromValue<qlonglong>(0));
  item->setData(0, kImageRole, 0);
  item->setData(0, kSelImageRole, 0);
  v->items[handle] = item;
  {
    // Keeps signals raised by the insertion from being taken for a keyboard selection.
    QSignalBlocker block(v);
    if (parent) parent->insertChild(index, item);
    else v->insertTopLevelItem(index, item);
  }
  // Comes after the insertion because Qt needs the item in a tree before setExpanded can work, and
  // after the map entry so that the handle is already valid.
  ApplyItem(v, item, ins->item);
  return handle;
}

void Delete(TreeViewWidget* v, QTreeWidgetItem* item);

// The caret leaves an item that goes: next sibling, previous one, parent.
void MoveCaretOff(TreeViewWidget* v, QTreeWidgetItem* item) {
  QTreeWidgetItem* caret = v->Item(v->caret);
  bool inside = false;
  // The caret may lie deeper inside the branch, so its whole chain of ancestors is searched for
  // the item.
  for (QTreeWidgetItem* c = caret; c; c = c->parent()) inside = inside || c == item;
  if (!inside) return;
  QTreeWidgetItem* parent = item->parent();
  int at = parent ? parent->indexOfChild(item) : v->indexOfTopLevelItem(item);
  int count = parent ? parent->childCount() : v->topLevelItemCount();
  auto childAt = [&](int i) { return parent ? parent->child(i) : v->topLevelItem(i); };
  // With three siblings, index 0 or 1 passes the caret to the one after it, index 2 to index 1,
  // and an only child to its parent. A lone top-level item leaves nothing.
  QTreeWidgetItem* next = at + 1 < count ? childAt(at + 1) : at > 0 ? childAt(at - 1) : parent;
  // With no heir, or if the parent window vetoes the change, the caret is dropped, so it cannot
  // stay on an item that goes.
  if (!next || !v->Select(v->Handle(next), TVGN_CARET, TVC_UNKNOWN)) v->caret = nullptr;
}

// Works from the leaves up. Children go through Delete one by one, because deleting the Qt item
// would take them along without a notification and leave their map entries dangling.
void Delete(TreeViewWidget* v, QTreeWidgetItem* item) {
  MoveCaretOff(v, item);
  while (item->childCount() > 0) Delete(v, item->child(item->childCount() - 1));
  HTREEITEM h = v->Handle(item);
  NMTREEVIEWA nm{};
  // Recorded while the item is still in the map, since Record finds it by handle and the parent
  // needs its lParam to release what it attached.
  nm.itemOld = v->Record(h);
  NotifyParent(v->hwnd(), &nm.hdr, TVN_DELETEITEMA);
  if (v->drop == h) v->drop = nullptr;
  if (v->caret == h) v->caret = nullptr;
  if (v->pressed == h) v->pressed = nullptr;
  // The entry goes before the object, so that no lookup can return freed memory.
  v->items.erase(h);
  QSignalBlocker block(v);
  delete item;
}

HTREEITEM Next(TreeViewWidget* v, HTREEITEM h, UINT code) {
  QTreeWidgetItem* item = v->Item(h);
  switch (code) {
    case TVGN_ROOT: return v->topLevelItemCount() ? v->Handle(v->topLevelItem(0)) : nullptr;
    case TVGN_CARET: return v->caret;
    case TVGN_DROPHILITE: return v->drop;
    // An empty tree has no item at the corner, and Handle turns that null into a null handle.
    case TVGN_FIRSTVISIBLE: return v->Handle(v->itemAt(0, 0));
    case TVGN_CHILD:
      // The child of nothing or of TVI_ROOT is the first top-level item.
      if (!h || h == TVI_ROOT) return Next(v, nullptr, TVGN_ROOT);
      return item && item->childCount() ? v->Handle(item->child(0)) : nullptr;
    default: break;
  }
  // The codes above work without a starting item; those below are relative to one.
  if (!item) return nullptr;
  QTreeWidgetItem* parent = item->parent();
  int at = parent ? parent->indexOfChild(item) : v->indexOfTopLevelItem(item);
  int count = parent ? parent->childCount() : v->topLevelItemCount();
  auto childAt = [&](int i) { return parent ? parent->child(i) : v->topLevelItem(i); };
  switch (code) {
    case TVGN_NEXT: return at + 1 < count ? v->Handle(childAt(at + 1)) : nullptr;
    case TVGN_PREVIOUS: return at > 0 ? v->Handle(childAt(at - 1)) : nullptr;
    case TVGN_PARENT: return v->Handle(parent);
    // itemBelow and itemAbove follow the rows as displayed, so the contents of closed branches are
    // skipped.
    case TVGN_NEXTVISIBLE: return v->Handle(v->itemBelow(item));
    case TVGN_PREVIOUSVISIBLE: return v->Handle(v->itemAbove(item));
    default: return nullptr;
  }
}

// Notify is true for clicks and false for TVM_EXPAND, so a program that expands an item itself is
// not called back about it.
bool Expand(TreeViewWidget* v, HTREEITEM h, UINT code, bool notify) {
  QTreeWidgetItem* item = v->Item(h);
  if (!item) return false;
  // Only the low two bits pick the action: 1 collapses, 2 expands and 3 toggles. So 3 opens a
  // closed item and closes an open one.
  bool open = (code & 3) == TVE_EXPAND || ((code & 3) == TVE_TOGGLE && !item->isExpanded());
  // Already in the wanted state counts as success, with no notification.
  if (open == item->isExpanded()) return true;
  NMTREEVIEWA nm{};
  nm.action = open ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = v->Record(h);
  if (notify && NotifyParent(v->hwnd(), &nm.hdr, TVN_ITEMEXPANDINGA)) return false;
  {
    QSignalBlocker block(v);
    item->setExpanded(open);
  }
  if (!open) MoveCaretOff(v, item->childCount() ? item->child(0) : item), v->Show(item);
  nm.itemNew = v->Record(h);
  if (notify) NotifyParent(v->hwnd(), &nm.hdr, TVN_ITEMEXPANDEDA);
  return true;
}

// The picture of an item (icon and label) as a one-image list.
HIMAGELIST DragImage(TreeViewWidget* v, HTREEITEM h) {
  QTreeWidgetItem* item = v->Item(h);
  if (!item) return nullptr;
  QRect label = v->LabelRect(item);
  int icon = v->images[TVSIL_NORMAL] ? 20 : 0;
  // The icon space is added in front of the label: 20 and 56 give a picture 76 wide. The height is
  // at least 16.
  QImage picture(icon + label.width(), std::max(label.height(), 16), QImage::Format_ARGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  QImage image = ImageListPicture(v->images[TVSIL_NORMAL], item->data(0, kImageRole).toInt());
  if (!image.isNull()) p.drawImage(0, (picture.height() - image.height()) / 2, image);
  p.setFont(v->font());
  p.setPen(Qt::black);
  p.drawText(QRect(icon + 2, 0, label.width(), picture.height()), Qt::AlignVCenter | Qt::AlignLeft, item->text(0));
  // The painter has to finish before the picture is read.
  p.end();
  return ImageListFromPicture(picture);
}

// Label editing ----------------------------------------------------------------

WNDPROC g_editSuper = nullptr;
// Declared ahead because the editor procedure takes it as a template argument.
void EndEdit(TreeViewWidget* v, bool keep);
constexpr WNDPROC LabelEditProc = LabelEditorProc<TreeViewWidget, &g_editSuper, EndEdit>;


HWND BeginEdit(TreeViewWidget* v, HTREEITEM h) {
  QTreeWidgetItem* item = v->Item(h);
  if (!item) return nullptr;
  // Only one editor can be open, so an earlier edit is ended first and its text offered to the
  // parent.
  if (v->editor) EndEdit(v, true);
  std::string text = FromQt(item->text(0));
  NMTVDISPINFOA info{};
  info.item = v->Record(h);
  info.item.mask |= TVIF_TEXT;
  info.item.pszText = text.data();
  // A non-zero answer forbids the edit. The text pointer is valid only during this call, as it
  // points into the local string.
  if (NotifyParent(v->hwnd(), &info.hdr, TVN_BEGINLABELEDITA)) return nullptr;
  // The editor is 40 pixels wider than the label but at least 60: a label of 56 gets 96, one of 15
  // gets 60.
  QRect r = v->LabelRect(item);
  // Wider than the label, so that a longer name can be typed.
  RECT area{r.left(), r.top(), r.left() + std::max(r.width() + 40, 60), r.top() + r.height() + 2};
  HWND edit = CreateLabelEditor(v->hwnd(), text.c_str(), area, LabelEditProc, &g_editSuper);
  if (!edit) return nullptr;
  v->editor = edit;
  v->editItem = h;
  FocusLabelEditor(edit);
  return edit;
}

void EndEdit(TreeViewWidget* v, bool keep) {
  HWND edit = v->editor;
  if (!edit) return;
  // Cleared before the window is destroyed and the focus moves, so that a nested call returns at
  // the check above.
  v->editor = nullptr;
  char buffer[1024] = "";
  // Read before DestroyWindow, after which the text is gone. The buffer holds up to 1023
  // characters and the terminator.
  GetWindowTextA(edit, buffer, sizeof buffer);
  NMTVDISPINFOA info{};
  info.item = v->Record(v->editItem);
  info.item.mask |= TVIF_TEXT;
  // A null text tells the parent that the edit was cancelled; the notification is sent in both
  // cases.
  info.item.pszText = keep ? buffer : nullptr;
  info.item.cchTextMax = sizeof buffer;
  DestroyWindow(edit);
  SetFocus(v->hwnd());
  // The new text is stored only if the parent answers non-zero. The item is looked up after that
  // answer, because the parent may have deleted it meanwhile.
  if (NotifyParent(v->hwnd(), &info.hdr, TVN_ENDLABELEDITA) && keep)
    if (QTreeWidgetItem* item = v->Item(v->editItem)) item->setText(0, ToQt(buffer));
}

// Mouse -----------------------------------------------------------------------

void ButtonDown(TreeViewWidget* v, HWND hwnd, UINT msg, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  UINT flags = 0;
  HTREEITEM h = v->HitTest(pt, &flags);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // A press on the button or indent leaves this null, so it can neither start a drag nor select
  // the item.
  v->pressed = (flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)) ? h : nullptr;
  v->pressedWasCaret = h && h == v->caret;
  v->pressPoint = pt;
  v->dragSent = false;
  if (msg != WM_LBUTTONDOWN) return;
  if (flags == TVHT_ONITEMBUTTON) Expand(v, h, TVE_TOGGLE, true);
}

void MouseMove(TreeViewWidget* v, HWND hwnd, WPARAM keys, LPARAM lParam) {
  if (!v->pressed || v->dragSent || !(keys & (MK_LBUTTON | MK_RBUTTON))) return;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // A drag begins once either direction exceeds its threshold. With a threshold of 4, a press at x
  // 100 is still a click at 104 and a drag at 105.
  if (std::abs(pt.x - v->pressPoint.x) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(pt.y - v->pressPoint.y) <= GetSystemMetrics(SM_CYDRAG))
    return;
  // Set even when the style forbids dragging, so that ButtonUp does not treat the movement as a
  // click, and set before the notification so that it is sent once per press.
  v->dragSent = true;
  if (GetWindowLongA(hwnd, GWL_STYLE) & TVS_DISABLEDRAGDROP) return;
  NMTREEVIEWA nm{};
  nm.action = 0;
  nm.itemNew = v->Record(v->pressed);
  // The drag is reported from where the button went down, not from where the threshold was passed.
  nm.ptDrag = v->pressPoint;
  NotifyParent(hwnd, &nm.hdr, (keys & MK_LBUTTON) ? TVN_BEGINDRAGA : TVN_BEGINRDRAGA);
}

void ButtonUp(TreeViewWidget* v, HWND hwnd, UINT msg, LPARAM lParam) {
  // Both values are copied first, because the notification below runs the parent's code, which can
  // change the fields.
  bool dragged = v->dragSent;
  HTREEITEM pressed = v->pressed;
  v->pressed = nullptr;
  NMHDR nm{};
  if (dragged) return;
  // As on Windows, the click is told before the clicked item is selected
  // (a drag never selects it), and a non-zero answer keeps the selection.
  LRESULT handled = NotifyParent(hwnd, &nm, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  UINT flags = 0;
  HTREEITEM h = v->HitTest(pt, &flags);
  // Selects the item that was pressed, not the one under the release. The right button is reported
  // but leaves the caret alone.
  if (msg == WM_LBUTTONUP && !handled && pressed && IsWindow(hwnd)) v->Select(pressed, TVGN_CARET, TVC_BYMOUSE);
  // Editing needs a press and release on the label of the same item, which was the caret before
  // the press.
  if (msg == WM_LBUTTONUP && (GetWindowLongA(hwnd, GWL_STYLE) & TVS_EDITLABELS) && h && h == pressed &&
      v->pressedWasCaret && flags == TVHT_ONITEMLABEL)
    BeginEdit(v, h);
}

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* v = WidgetOf<TreeViewWidget>(hwnd);
  LRESULT result = 0;
  // Runs before the null check, so messages that arrive without a widget are still offered to the
  // shared handling.
  if (CommonMessage(hwnd, v, msg, wParam, lParam, &result)) return result;
  if (!v) return ControlDefault(hwnd, msg, wParam, lParam);
  auto item = reinterpret_cast<HTREEITEM>(lParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: ButtonDown(v, hwnd, msg, lParam); return 0;
    case WM_MOUSEMOVE: MouseMove(v, hwnd, wParam, lParam); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: ButtonUp(v, hwnd, msg, lParam); return 0;
    case WM_LBUTTONDBLCLK: {
      // A double click replaces the second button-down message, so the press is recorded here for
      // the button-up that follows.
      ButtonDown(v, hwnd, WM_LBUTTONDOWN, lParam);
      NMHDR nm{};
      // A non-zero answer from the parent suppresses the toggle.
      if (!NotifyParent(hwnd, &nm, NM_DBLCLK) && v->caret) Expand(v, v->caret, TVE_TOGGLE, true);
      return 0;
    }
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
    case WM_DESTROY: {
      // Every item is announced as it goes, as on Windows.
      while (v->topLevelItemCount()) Delete(v, v->topLevelItem(v->topLevelItemCount() - 1));
      return ControlDefault(hwnd, msg, wParam, lParam);
    }
    case TVM_INSERTITEMA: return reinterpret_cast<LRESULT>(Insert(v, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)));
    case TVM_DELETEITEM: {
      if (!item || item == TVI_ROOT) {
        while (v->topLevelItemCount()) Delete(v, v->topLevelItem(0));
        return TRUE;
      }
      QTreeWidgetItem* it = v->Item(item);
      if (!it) return FALSE;
      Delete(v, it);
      return TRUE;
    }
    case TVM_EXPAND: return Expand(v, item, static_cast<UINT>(wParam), false);
    case TVM_GETCOUNT: return static_cast<LRESULT>(v->items.size());
    case TVM_GETINDENT: return v->indentation();
    case TVM_SETINDENT: v->setIndentation(static_cast<int>(wParam)); return 0;
    case TVM_SETIMAGELIST: {
      // Anything other than TVSIL_STATE counts as the normal list.
      int which = wParam == TVSIL_STATE ? TVSIL_STATE : TVSIL_NORMAL;
      HIMAGELIST old = v->images[which];
      v->images[which] = reinterpret_cast<HIMAGELIST>(lParam);
      if (which == TVSIL_NORMAL) {
        // The first picture sets the icon size for the whole tree; an empty list leaves the size
        // as it was.
        QImage first = ImageListPicture(v->images[which], 0);
        if (!first.isNull()) v->setIconSize(first.size());
        for (auto& [h, it] : v->items) v->Show(it);
      }
      // The previous list is handed back and not destroyed, so it stays the caller's to free.
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(v->images[wParam == TVSIL_STATE ? TVSIL_STATE : TVSIL_NORMAL]);
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(Next(v, item, static_cast<UINT>(wParam)));
    case TVM_SELECTITEM: return v->Select(item, static_cast<UINT>(wParam), TVC_UNKNOWN);
    case TVM_GETITEMA: {
      auto* it = reinterpret_cast<TVITEMA*>(lParam);
      QTreeWidgetItem* node = it ? v->Item(it->hItem) : nullptr;
      if (!node) return FALSE;
      // A negative buffer size is taken as 0, since the cast to size_t would make it enormous.
      if ((it->mask & TVIF_TEXT) && it->pszText)
        CopyOut(FromQt(node->text(0)), it->pszText, static_cast<size_t>(std::max(it->cchTextMax, 0)));
      if (it->mask & TVIF_PARAM) it->lParam = v->Param(node);
      if (it->mask & TVIF_IMAGE) it->iImage = node->data(0, kImageRole).toInt();
      if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = node->data(0, kSelImageRole).toInt();
      if (it->mask & TVIF_STATE) it->state = StateOf(v, node) & it->stateMask;
      if (it->mask & TVIF_CHILDREN) it->cChildren = node->childCount() > 0 ? 1 : 0;
      return TRUE;
    }
    case TVM_SETITEMA: {
      auto* it = reinterpret_cast<const TVITEMA*>(lParam);
      QTreeWidgetItem* node = it ? v->Item(it->hItem) : nullptr;
      if (!node) return FALSE;
      ApplyItem(v, node, *it);
      // Caret and drop target belong to the tree and not to the item, so ApplyItem leaves them out
      // and they go through Select, where the parent can veto a new caret.
      if ((it->mask & TVIF_STATE) && (it->stateMask & TVIS_SELECTED) && (it->state & TVIS_SELECTED))
        v->Select(it->hItem, TVGN_CARET, TVC_UNKNOWN);
      if ((it->mask & TVIF_STATE) && (it->stateMask & TVIS_DROPHILITED))
        v->Select((it->state & TVIS_DROPHILITED) ? it->hItem : nullptr, TVGN_DROPHILITE, TVC_UNKNOWN);
      return TRUE;
    }
    case TVM_GETITEMSTATE: {
      QTreeWidgetItem* node = v->Item(reinterpret_cast<HTREEITEM>(wParam));
      return node ? (StateOf(v, node) & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      // On input the first bytes of the rectangle hold the item's handle, so it has to be read
      // before the result overwrites it.
      QTreeWidgetItem* node = r ? v->Item(*reinterpret_cast<HTREEITEM*>(r)) : nullptr;
      if (!node) return FALSE;
      QRect q = wParam ? v->LabelRect(node) : v->visualItemRect(node).translated(v->viewport()->pos());
      // The order matters: setLeft keeps the right edge and so changes the width, which setWidth
      // then corrects.
      if (!wParam) q.setLeft(v->viewport()->x()), q.setWidth(v->viewport()->width());
      if (q.isNull()) return FALSE;
      *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
      return TRUE;
    }
    case TVM_HITTEST: {
      auto* hit = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!hit) return 0;
      hit->hItem = v->HitTest(hit->pt, &hit->flags);
      return reinterpret_cast<LRESULT>(hit->hItem);
    }
    case TVM_ENSUREVISIBLE:
      if (QTreeWidgetItem* node = v->Item(item)) {
        // Closed ancestors would leave the item without a row to scroll to.
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
        v->scrollToItem(node);
        return TRUE;
      }
      return FALSE;
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB: {
      const auto* sort = msg == TVM_SORTCHILDRENCB ? reinterpret_cast<const TVSORTCB*>(lParam) : nullptr;
      HTREEITEM parentHandle = sort ? sort->hParent : item;
      QTreeWidgetItem* parent = parentHandle && parentHandle != TVI_ROOT ? v->Item(parentHandle) : nullptr;
      // A stale parent handle fails here, before any item is taken out.
      if (parentHandle && parentHandle != TVI_ROOT && !parent) return FALSE;
      QSignalBlocker block(v);
      // The children are taken out, sorted and put back as the same objects, so their handles and
      // map entries stay valid.
      QList<QTreeWidgetItem*> kids = parent ? parent->takeChildren() : QList<QTreeWidgetItem*>();
      if (!parent) while (v->topLevelItemCount()) kids.append(v->takeTopLevelItem(0));
      // The stable sort leaves children that compare equal in their present order.
      std::stable_sort(kids.begin(), kids.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        // The caller's function sees only the two lParam values and its own parameter, not the
        // handles. Negative means that the first goes before the second.
        if (sort) return sort->lpfnCompare(v->Param(a), v->Param(b), sort->lParam) < 0;
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
      });
      if (parent) parent->addChildren(kids);
      else v->addTopLevelItems(kids);
      return TRUE;
    }
    case TVM_CREATEDRAGIMAGE: return reinterpret_cast<LRESULT>(DragImage(v, item));
    case TVM_EDITLABELA: return reinterpret_cast<LRESULT>(BeginEdit(v, item));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(v->editor);
    // A zero wParam keeps the typed text and a non-zero one cancels.
    case TVM_ENDEDITLABELNOW: EndEdit(v, wParam == 0); return TRUE;
    case TVM_GETVISIBLECOUNT: {
      // Estimates the row height from the font: 17 plus 4 is 21, so a viewport of 210 holds 10
      // rows. A partial row is not counted.
      int h = v->fontMetrics().height() + 4;
      return h > 0 ? v->viewport()->height() / h : 0;
    }
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: return -1;
    default: return ControlDefault(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterTreeViewClass() {
  // CS_DBLCLKS is needed for Windows-style double-click messages; without it WM_LBUTTONDBLCLK
  // would not be sent to the class.
  RegisterControl(WC_TREEVIEWA, TreeViewProc, [](vesk::win::Window* w) -> QWidget* {
    return new TreeViewWidget(w->hwnd, w->style);
  }, CS_DBLCLKS);
}

}  // namespace vesk::ctl

#include "ctl_treeview.moc"
