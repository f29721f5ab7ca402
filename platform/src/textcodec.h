// The platform's text conversions, with the Qt forms its window code uses.
#pragma once

#include <QString>

#include "vesk_text.h"

namespace vesk::text {

QString Cp932ToQString(std::string_view cp932);
// Lossy: characters without a code page 932 form become '?'.
std::string QStringToCp932(const QString& text);

}  // namespace vesk::text
