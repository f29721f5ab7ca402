// The Qt side of the platform layer: the application object that windows and
// fonts need, created on first use when the program has not made one, and
// the text conversions at the boundary.
#pragma once

#include <QColor>
#include <QString>
#include <string>

#include "wintypes.h"

namespace vesk::qt {

// Makes sure a QApplication exists (tests and tools may never create one).
void EnsureApp();
// TRUE on the thread that runs the Qt event loop.
bool OnUiThread();

// Code page 932 text of the system, with an explicit length (-1: up to the
// NUL), as Qt text.
QString FromCp932(const char* text, int length = -1);
std::string ToCp932(const QString& text);

inline QColor FromColorRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF ToColorRef(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

}  // namespace vesk::qt
