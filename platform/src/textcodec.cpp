#include "textcodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace vesk::text {
namespace {

// One conversion descriptor per direction and thread: opening a descriptor
// costs far more than converting a window text, and iconv_t is not
// thread-safe.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (Valid()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return m_cd != (iconv_t)-1; }
  iconv_t Get() {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    return m_cd;
  }

 private:
  iconv_t m_cd;
};

Converter& FromCp932() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bytes that make up the bad character at the front of `rest`.
size_t Cp932CharLength(std::string_view rest) {
  if (rest.size() >= 2 && IsCp932LeadByte(static_cast<unsigned char>(rest[0])) &&
      IsCp932TrailByte(static_cast<unsigned char>(rest[1])))
    return 2;
  return 1;
}

size_t Utf8CharLength(std::string_view rest) {
  unsigned char c = static_cast<unsigned char>(rest[0]);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  len = std::min(len, rest.size());
  // Stop at the first byte that is not a continuation byte.
  for (size_t i = 1; i < len; ++i)
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return i;
  return len;
}

// Runs iconv over the whole input. Without a replacement the conversion
// fails at the first bad character; with one, each bad character (as long as
// charLength says) becomes the replacement.
std::optional<std::string> Convert(Converter& converter, std::string_view in, const std::string_view* replacement,
                                   size_t (*charLength)(std::string_view)) {
  if (!converter.Valid()) return std::nullopt;
  iconv_t cd = converter.Get();
  std::string out(in.size() * 3 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t produced = 0;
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
    if (!replacement) return std::nullopt;
    size_t skip = charLength(std::string_view(src, srcLeft));
    out.replace(produced, replacement->size(), *replacement);
    produced += replacement->size();
    if (out.size() < produced + srcLeft * 3 + 16) out.resize(produced + srcLeft * 3 + 16);
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(produced);
  return out;
}

constexpr std::string_view kUnicodeReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kDefaultChar = "?";

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return Convert(FromCp932(), cp932, &kUnicodeReplacement, Cp932CharLength).value_or(std::string());
}

std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return Convert(FromCp932(), cp932, nullptr, Cp932CharLength);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Convert(ToCp932(), utf8, nullptr, Utf8CharLength);
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Convert(ToCp932(), utf8, &kDefaultChar, Utf8CharLength).value_or(std::string());
}

std::u16string Cp932ToUtf16(std::string_view cp932) { return Cp932ToQString(cp932).toStdU16String(); }

std::optional<std::string> Utf16ToCp932(std::u16string_view utf16) {
  // Qt would quietly turn an unpaired surrogate into a character; it has no
  // code page 932 form, so the strict conversion refuses it here.
  for (size_t i = 0; i < utf16.size(); ++i) {
    char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
      ++i;
    else if (u >= 0xD800 && u <= 0xDFFF)
      return std::nullopt;
  }
  QString text = QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
  return Utf8ToCp932(text.toStdString());
}

QString Cp932ToQString(std::string_view cp932) {
  std::string utf8 = Cp932ToUtf8(cp932);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string QStringToCp932(const QString& text) { return Utf8ToCp932Lossy(text.toStdString()); }

}  // namespace vesk::text
