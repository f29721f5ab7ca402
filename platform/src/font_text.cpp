// Fonts (Windows faces mapped to the IPA fonts) and text output.
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi_objects.h"
#include "gdi_paint.h"
#include "qt_app.h"

using namespace vesk::gdi;
using vesk::qt::FromColorRef;

namespace {

// The IPA family that stands in for a Windows face name.
QString FamilyFor(const char* faceCp932) {
  // Case, ordinary spaces and ideographic spaces (U+3000) are dropped on both sides of the
  // comparison, so "MS Gothic", "msgothic" and "MS GOTHIC" give one key. Full-width letters are
  // not folded to ASCII, which is why the Japanese and English names are listed separately.
  QString face = vesk::qt::FromCp932(faceCp932).trimmed();
  QString key = face.toCaseFolded();
  key.remove(QLatin1Char(' '));
  key.remove(QChar(0x3000));
  auto is = [&](const char* utf8) {
    QString k = QString::fromUtf8(utf8).toCaseFolded();
    k.remove(QLatin1Char(' '));
    k.remove(QChar(0x3000));
    return key == k;
  };
  // Fixed-pitch names. A name that matches none of the three tests gets the proportional gothic at
  // the end.
  if (is("ＭＳ ゴシック") || is("MS Gothic") || is("Courier New") || is("Courier") || is("Terminal") ||
      is("FixedSys") || is("Lucida Console"))
    return QStringLiteral("IPAGothic");
  if (is("ＭＳ 明朝") || is("MS Mincho")) return QStringLiteral("IPAMincho");
  if (is("ＭＳ Ｐ明朝") || is("MS PMincho") || is("Times New Roman")) return QStringLiteral("IPAPMincho");
  return QStringLiteral("IPAPGothic");
}

// Pixel size of the em for a LOGFONT height: negative heights are the
// character height, positive ones the cell height (ascent + descent).
int PixelSizeFor(const QFont& base, LONG height) {
  // A height of -12 asks for a 12 pixel em directly; no metrics are needed.
  if (height < 0) return std::max<LONG>(1, -height);
  if (height == 0) return 12;
  // Measures the family at 100 pixels to learn its cell-to-em ratio. If the cell there is 125
  // pixels, a cell height of 20 gives 20 * 100 / 125 = 16.
  QFont probe(base);
  probe.setPixelSize(100);
  QFontMetrics m(probe);
  int cell = std::max(1, m.ascent() + m.descent());
  return std::max(1, static_cast<int>(std::lround(height * 100.0 / cell)));
}

QFont Resolve(const LOGFONTA& log) {
  // Qt's font classes need the application object, so this comes before the first QFont.
  vesk::qt::EnsureApp();
  // One byte longer than the field and zeroed, so a name that fills lfFaceName completely is still
  // terminated.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, log.lfFaceName, LF_FACESIZE);
  QFont f(FamilyFor(face));
  // The family must be set by now: a positive height is converted with that family's own metrics.
  f.setPixelSize(PixelSizeFor(f, log.lfHeight));
  // FW_DONTCARE is 0, which the clamp alone would turn into 100, the thinnest weight.
  int weight = log.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(log.lfWeight, 100, 900);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(log.lfItalic != 0);
  f.setUnderline(log.lfUnderline != 0);
  f.setStrikeOut(log.lfStrikeOut != 0);
  // With kerning on, a string's width could differ from the sum of its characters' advances.
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferFullHinting);
  // The screen fonts of that era were drawn without smoothing.
  f.setStyleStrategy(log.lfQuality == ANTIALIASED_QUALITY ? QFont::PreferAntialias : QFont::NoAntialias);
  return f;
}

}  // namespace

namespace vesk::gdi {

// Resolves a font on first use and keeps the result in the Font object, so later calls skip name
// matching and measuring. A handle that is not a font gets the system font, so callers need no
// null check of their own.
QFont QFontOf(HGDIOBJ handle) {
  Font* f = As<Font>(handle, OBJ_FONT);
  if (!f) f = As<Font>(GetStockObject(SYSTEM_FONT), OBJ_FONT);
  if (f->qfont.family().isEmpty() || f->qfont.pixelSize() <= 0) f->qfont = Resolve(f->log);
  return f->qfont;
}

}  // namespace vesk::gdi

// Stores only the description; the Qt font is made when QFontOf first needs it.
HFONT CreateFontIndirectA(const LOGFONTA* log) {
  if (!log) return nullptr;
  auto* f = new Font;
  f->log = *log;
  f->log.lfFaceName[LF_FACESIZE - 1] = '\0';
  return static_cast<HFONT>(Register(f));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  // Zeroed first: the copy below writes at most LF_FACESIZE - 1 bytes, so the last one stays a
  // terminator, and a null face name leaves the field empty.
  LOGFONTA log{};
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  log.lfItalic = static_cast<BYTE>(italic);
  log.lfUnderline = static_cast<BYTE>(underline);
  log.lfStrikeOut = static_cast<BYTE>(strikeOut);
  log.lfCharSet = static_cast<BYTE>(charSet);
  log.lfOutPrecision = static_cast<BYTE>(outPrecision);
  log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  log.lfQuality = static_cast<BYTE>(quality);
  log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&log);
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
  DC* dc = FindDC(hdc);
  if (!dc || !tm) return FALSE;
  QFont font = QFontOf(dc->state.font);
  const Font* log = As<Font>(dc->state.font, OBJ_FONT);
  QFontMetrics m(font);
  *tm = TEXTMETRICA{};
  tm->tmAscent = m.ascent();
  tm->tmDescent = m.descent();
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  // The part of the cell beyond the em: ascent 14 and descent 4 with a 16 pixel font give 2.
  tm->tmInternalLeading = std::max(0, static_cast<int>(tm->tmHeight) - font.pixelSize());
  tm->tmExternalLeading = std::max(0, m.leading());
  tm->tmAveCharWidth = m.averageCharWidth();
  tm->tmMaxCharWidth = m.maxWidth();
  // Reports the weight as requested, not the clamped one; 0 reads as normal, as in Resolve.
  tm->tmWeight = log && log->log.lfWeight ? log->log.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFC;
  tm->tmDefaultChar = 0x81;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = font.italic();
  tm->tmUnderlined = font.underline();
  tm->tmStruckOut = font.strikeOut();
  // QFontInfo describes the font Qt really matched, which may differ from the one asked for.
  bool fixed = QFontInfo(font).fixedPitch();
  // Windows sets the low bit for variable pitch; 4 marks an outline font.
  tm->tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : 1) | 4 | (fixed ? FF_MODERN : FF_SWISS));
  tm->tmCharSet = SHIFTJIS_CHARSET;
  return TRUE;
}

// The length counts code page 932 bytes, so a double-byte character takes two. An empty string has
// width 0 but still the full line height.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  DC* dc = FindDC(hdc);
  if (!dc || !size || length < 0 || (!text && length > 0)) return FALSE;
  QFontMetrics m(QFontOf(dc->state.font));
  size->cx = length ? m.horizontalAdvance(vesk::qt::FromCp932(text, length)) : 0;
  size->cy = m.ascent() + m.descent();
  return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const INT* dx) {
  DC* dc = FindDC(hdc);
  if (!dc || (!text && length > 0)) return FALSE;
  QRect box;
  if (rect) {
    // Edges given in reverse order are swapped, as Windows does.
    int l = std::min(rect->left, rect->right), r = std::max(rect->left, rect->right);
    int t = std::min(rect->top, rect->bottom), b = std::max(rect->top, rect->bottom);
    box = QRect(l, t, r - l, b - t);
  }
  QFont font = QFontOf(dc->state.font);
  QFontMetrics m(font);
  QString s = length ? vesk::qt::FromCp932(text, static_cast<int>(length)) : QString();
  int width = m.horizontalAdvance(s);
  // There is one distance per byte of text. Their sum replaces the measured width for alignment,
  // the background cell and the current position: 8, 8, 8 gives 24.
  if (dx && length) {
    width = 0;
    for (UINT i = 0; i < length; ++i) width += dx[i];
  }
  UINT align = dc->state.textAlign;
  if (align & TA_UPDATECP) {
    x = dc->state.pos.x;
    y = dc->state.pos.y;
  }
  int left = x;
  // TA_CENTER includes the TA_RIGHT bit, so the whole mask is compared first. With x 100 and width
  // 40, centred text starts at 80 and right-aligned text at 60.
  if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
  else if (align & TA_RIGHT) left = x - width;
  int height = m.ascent() + m.descent();
  int top = y;
  // TA_BASELINE likewise includes the TA_BOTTOM bit. With y 50, ascent 12 and descent 4, the top
  // is 38 for baseline and 34 for bottom.
  if ((align & TA_BASELINE) == TA_BASELINE) top = y - m.ascent();
  else if (align & TA_BOTTOM) top = y - height;
  // Comes before the path and painter branches, so the position advances even when nothing is
  // painted.
  if ((align & TA_UPDATECP) && !(align & (TA_RIGHT | TA_CENTER))) dc->state.pos.x = left + width;

  // While a path is open the text is added to it as outlines and no background is filled. addText
  // expects the baseline, hence the ascent.
  if (dc->pathOpen) {
    if (!s.isEmpty()) dc->path.addText(left, top + m.ascent(), font, s);
    return TRUE;
  }
  DcPainter p(dc);
  if (!p.ok()) return TRUE;
  // Precedes the empty-text test, because a call with no text and ETO_OPAQUE is a common way to
  // fill a rectangle.
  if ((options & ETO_OPAQUE) && !box.isEmpty()) p.FillRect(box, FromColorRef(dc->state.bkColor));
  if (s.isEmpty()) return TRUE;
  QPainter& painter = p.painter();
  // Intersecting keeps any clip already set on the painter.
  if ((options & ETO_CLIPPED) && rect) painter.setClipRect(box, Qt::IntersectClip);
  QRect cell(left, top, width, height);
  if (dc->state.bkMode == OPAQUE) p.FillRect(cell, FromColorRef(dc->state.bkColor));
  painter.setFont(font);
  painter.setPen(FromColorRef(dc->state.textColor));
  painter.drawText(QPoint(left, top + m.ascent()), s);
  // Two pixels more on either side, since glyphs such as italics can reach past their advance
  // width.
  p.touched(cell.adjusted(-2, 0, 2, 0));
  return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
  // Must precede the cast: -1 would become 4294967295 bytes.
  if (length < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}
