#include "textcodec.h"

#include <iconv.h>

#include <cerrno>

namespace vesk::text {
namespace {

// Runs iconv over the whole input. With lossy set, an unconvertible or invalid
// sequence is replaced by `replacement` and skipped; otherwise it fails.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in, bool lossy,
                                   std::string_view replacement, size_t skip) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return std::nullopt;
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t produced = 0;
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = out.data() + produced;
    size_t dstLeft = out.size() - produced;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    produced = out.size() - dstLeft;
    if (r != (size_t)-1) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (!lossy) {
      ok = false;
      break;
    }
    out.resize(produced);
    out.append(replacement);
    produced = out.size();
    out.resize(produced + srcLeft * 4 + 16);
    size_t n = std::min(skip, srcLeft);
    src += n;
    srcLeft -= n;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(produced);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, true, "\xEF\xBF\xBD", 1).value_or(std::string());
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, false, "", 0);
}

QString Cp932ToQString(std::string_view cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }

std::string QStringToCp932(const QString& text) {
  std::string utf8 = text.toStdString();
  std::string out;
  // Convert code point by code point so that one missing character costs one '?'.
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    len = std::min(len, utf8.size() - i);
    auto piece = Utf8ToCp932(std::string_view(utf8).substr(i, len));
    out += piece ? *piece : std::string("?");
    i += len;
  }
  return out;
}

}  // namespace vesk::text
