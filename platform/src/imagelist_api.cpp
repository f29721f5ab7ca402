// Image lists: pictures of one size kept as Qt images whose transparency
// comes from the mask bitmap or the mask colour; handles are serials looked
// up in one table. Drag imaging shows the dragged picture in a frameless
// window that follows the points the caller gives.
#include <QLabel>
#include <QPainter>
#include <map>
#include <memory>

#include "ctl_common.h"
#include "gdi_objects.h"
#include "gdi_paint.h"
#include "qt_app.h"

namespace {

// A handle leads through the table to a list, and the adding functions cut bitmaps into ARGB
// pictures whose transparency is settled at that moment, so drawing needs no mask. Dragging has
// one shared state of its own: ImageList_BeginDrag takes the picture and makes a hidden window,
// the enter, move, leave and show calls change the state, and PlaceDragWindow applies it. Those
// calls return FALSE outside a drag, and ImageList_EndDrag clears everything.
struct ImageList {
  int cx = 16;
  int cy = 16;
  UINT flags = 0;
  std::vector<QImage> images;
  COLORREF background = CLR_NONE;
};

std::map<HIMAGELIST, std::unique_ptr<ImageList>>& Lists() {
  // Left allocated up to the process's end, so that calls made while static objects are being
  // destroyed still find the table.
  static auto* lists = new std::map<HIMAGELIST, std::unique_ptr<ImageList>>;
  return *lists;
}

ImageList* Find(HIMAGELIST handle) {
  auto it = Lists().find(handle);
  return it == Lists().end() ? nullptr : it->second.get();
}

HIMAGELIST Add(std::unique_ptr<ImageList> list) {
  // The serial goes up with each list and is not taken back when a list is destroyed, so an old
  // handle does not come to mean a newer list.
  static ULONG_PTR next = 0x7100;
  auto handle = reinterpret_cast<HIMAGELIST>(next++);
  Lists()[handle] = std::move(list);
  return handle;
}

// Cuts a strip into pictures; `transparent` says which pixels are see-through.
template <class Transparent>
int AddStrip(ImageList* list, const QImage& strip, Transparent transparent) {
  if (strip.isNull() || list->cx <= 0) return -1;
  int first = static_cast<int>(list->images.size());
  // Cuts whole pictures and drops the rest: a strip 50 wide with cx 16 gives pictures at 0, 16 and
  // 32, and the last 2 columns are lost. The return value is the index of the first new picture,
  // or -1 if the strip is narrower than one.
  for (int x0 = 0; x0 + list->cx <= strip.width(); x0 += list->cx) {
    QImage picture(list->cx, list->cy, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // A strip lower than cy leaves the bottom rows transparent; a higher one is cut off.
    for (int y = 0; y < list->cy && y < strip.height(); ++y)
      for (int x = 0; x < list->cx; ++x) {
        QRgb c = strip.pixel(x0 + x, y);
        // The predicate gets strip coordinates, not those in the picture, and counts only in a
        // list with ILC_MASK. Pixels that stay are made fully opaque, whatever alpha the strip
        // had.
        if (!((list->flags & ILC_MASK) && transparent(x0 + x, y, c))) picture.setPixel(x, y, c | 0xFF000000u);
      }
    list->images.push_back(picture);
  }
  return static_cast<int>(list->images.size()) > first ? first : -1;
}

struct DragState {
  QImage picture;
  // The point of the picture that lies on the drag position.
  QPoint hot;
  HWND lock = nullptr;
  QLabel* window = nullptr;
  bool shown = false;
  // Measured from the top left corner of the lock window, or from the screen's origin without one.
  QPoint at;
};

DragState& Drag() {
  static DragState state;
  return state;
}

void PlaceDragWindow() {
  DragState& d = Drag();
  if (!d.window) return;
  RECT r{0, 0, 0, 0};
  if (d.lock) GetWindowRect(d.lock, &r);
  // With the lock window at (100, 200), a position of (30, 40) and a hot spot of (8, 8), the
  // picture goes to (122, 232).
  d.window->move(r.left + d.at.x() - d.hot.x(), r.top + d.at.y() - d.hot.y());
  d.window->setVisible(d.shown);
}

}  // namespace

namespace vesk::ctl {

QImage ImageListPicture(HIMAGELIST handle, int index) {
  ImageList* list = Find(handle);
  if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return QImage();
  // QImage shares its pixels until one side writes, so the copy is cheap and stays intact when the
  // list changes or goes.
  return list->images[static_cast<size_t>(index)];
}

// Makes a list of one picture, which sets the list's size. Unlike a strip, the picture keeps its
// own alpha. The new list stays in the table until ImageList_Destroy.
HIMAGELIST ImageListFromPicture(const QImage& picture) {
  auto list = std::make_unique<ImageList>();
  list->cx = picture.width();
  list->cy = picture.height();
  list->flags = ILC_MASK | ILC_COLOR32;
  list->images.push_back(picture.convertToFormat(QImage::Format_ARGB32));
  return Add(std::move(list));
}

}  // namespace vesk::ctl

// The last two arguments, the initial and growth counts, are not needed because the vector grows
// by itself. Sizes of zero or less are refused; AddStrip steps by cx and could not advance
// otherwise.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto list = std::make_unique<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  return Add(std::move(list));
}

BOOL ImageList_Destroy(HIMAGELIST handle) { return Lists().erase(handle) > 0; }

int ImageList_GetImageCount(HIMAGELIST handle) {
  ImageList* list = Find(handle);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST handle, UINT count) {
  ImageList* list = Find(handle);
  if (!list) return FALSE;
  QImage blank(list->cx, list->cy, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  // A larger count appends transparent pictures; a smaller one drops pictures from the end.
  list->images.resize(count, blank);
  return TRUE;
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
  ImageList* list = Find(handle);
  if (!list) return -1;
  QImage strip = vesk::ctl::ImageOfBitmap(image);
  QImage maskImage = vesk::ctl::ImageOfBitmap(mask);
  // A mask pixel that is not black makes the picture's pixel transparent. Pixels beyond the mask's
  // edges, or all of them when there is no mask image, stay opaque.
  return AddStrip(list, strip, [&](int x, int y, QRgb) {
    return !maskImage.isNull() && x < maskImage.width() && y < maskImage.height() &&
           (maskImage.pixel(x, y) & 0xFFFFFF) != 0;
  });
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF maskColor) {
  ImageList* list = Find(handle);
  if (!list) return -1;
  // COLORREF keeps red in the low byte and QRgb keeps blue there, so the colour is rebuilt by
  // channel: RGB(255, 128, 0) is 0x000080FF as a COLORREF and 0xFFFF8000 here.
  QRgb key = qRgb(GetRValue(maskColor), GetGValue(maskColor), GetBValue(maskColor));
  UINT saved = list->flags;
  // Must come before AddStrip, which ignores the predicate without this flag. The flag stays set
  // afterwards, so later calls of ImageList_Add on this list use their masks too.
  list->flags |= ILC_MASK;
  int first = AddStrip(list, vesk::ctl::ImageOfBitmap(image), [&](int, int, QRgb c) { return (c & 0xFFFFFF) == (key & 0xFFFFFF); });
  list->flags = saved | ILC_MASK;
  return first;
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON) {
  ImageList* list = Find(handle);
  if (!list) return -1;
  QImage blank(list->cx, list->cy, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  if (index < 0) {
    list->images.push_back(blank);
    return static_cast<int>(list->images.size()) - 1;
  }
  return index < static_cast<int>(list->images.size()) ? index : -1;
}

// A negative index empties the list. Otherwise the pictures after the removed one move down by
// one, so indices that callers hold for them change.
BOOL ImageList_Remove(HIMAGELIST handle, int index) {
  ImageList* list = Find(handle);
  if (!list) return FALSE;
  if (index < 0) {
    list->images.clear();
    return TRUE;
  }
  if (index >= static_cast<int>(list->images.size())) return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style) {
  QImage picture = vesk::ctl::ImageListPicture(handle, index);
  vesk::gdi::DC* dc = vesk::gdi::FindDC(hdc);
  if (picture.isNull() || !dc) return FALSE;
  // The context's painter: bottom-up DIB sections and the clip as for any
  // drawing, but pictures are laid over what is there, whatever the pen's mix.
  vesk::gdi::DcPainter p(dc);
  if (!p.ok()) return FALSE;
  p.painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Draws the mask instead of the picture: black where the picture is opaque and white where it is
  // transparent, the same sense in which ImageList_Add reads a mask.
  if (style & ILD_MASK) {
    QImage mask(picture.size(), QImage::Format_ARGB32);
    for (int yy = 0; yy < picture.height(); ++yy)
      for (int xx = 0; xx < picture.width(); ++xx)
        mask.setPixel(xx, yy, qAlpha(picture.pixel(xx, yy)) ? 0xFF000000u : 0xFFFFFFFFu);
    picture = mask;
  }
  p.painter().drawImage(x, y, picture);
  if (style & (ILD_BLEND25 | ILD_BLEND50)) {
    // If both blend bits are set, the 50 percent one decides.
    p.painter().setOpacity((style & ILD_BLEND50) ? 0.5 : 0.25);
    p.painter().setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.painter().fillRect(QRect(x, y, picture.width(), picture.height()), QColor(0, 0, 128));
  }
  // Tells the canvas which pixels changed, so that its release can write them back or show them.
  p.touched(QRect(x, y, picture.width(), picture.height()));
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
  ImageList* list = Find(handle);
  if (!list) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST handle, int index, IMAGEINFO* info) {
  ImageList* list = Find(handle);
  if (!list || !info || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  *info = IMAGEINFO{};
  // The rectangle is the place the picture would have in one long strip: index 2 with cx 16 runs
  // from 32 to 48. The other fields stay zero.
  info->rcImage = RECT{index * list->cx, 0, (index + 1) * list->cx, list->cy};
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  ImageList* list = Find(handle);
  // CLR_NONE is also the background of a new list, so this result alone does not tell an unknown
  // handle from a list without a colour.
  if (!list) return CLR_NONE;
  COLORREF old = list->background;
  list->background = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
  ImageList* list = Find(handle);
  return list ? list->background : CLR_NONE;
}

BOOL ImageList_BeginDrag(HIMAGELIST handle, int index, int hotX, int hotY) {
  QImage picture = vesk::ctl::ImageListPicture(handle, index);
  // Checked before the running drag is ended, so a bad handle or index leaves that drag as it was.
  if (picture.isNull()) return FALSE;
  ImageList_EndDrag();
  // Qt needs its application object before the first widget is made.
  vesk::qt::EnsureApp();
  DragState& d = Drag();
  d.picture = picture;
  d.hot = QPoint(hotX, hotY);
  // The window lies under the pointer, so it is transparent for input; mouse events then reach the
  // windows below. It stays hidden until ImageList_DragEnter or ImageList_DragShowNolock shows it.
  d.window = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
  d.window->setAttribute(Qt::WA_TranslucentBackground);
  d.window->setPixmap(QPixmap::fromImage(picture));
  d.window->resize(picture.size());
  d.window->setWindowOpacity(0.7);
  return TRUE;
}

void ImageList_EndDrag() {
  DragState& d = Drag();
  // Without a drag the pointer is null and delete does nothing. The fresh state below then clears
  // the pointer, so a later call does not delete the window twice.
  delete d.window;
  d = DragState();
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
  DragState& d = Drag();
  if (!d.window) return FALSE;
  d.lock = lock;
  d.at = QPoint(x, y);
  d.shown = true;
  PlaceDragWindow();
  return TRUE;
}

BOOL ImageList_DragLeave(HWND) {
  DragState& d = Drag();
  if (!d.window) return FALSE;
  // Hides the window but keeps it with its lock window and position, so the drag can be shown
  // again.
  d.shown = false;
  PlaceDragWindow();
  return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
  DragState& d = Drag();
  if (!d.window) return FALSE;
  // Counts from the lock window given to the last ImageList_DragEnter. While the picture is hidden
  // the position is still kept up to date.
  d.at = QPoint(x, y);
  PlaceDragWindow();
  return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
  DragState& d = Drag();
  if (!d.window) return FALSE;
  d.shown = show != FALSE;
  PlaceDragWindow();
  return TRUE;
}
