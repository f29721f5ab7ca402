#include "PxbPacker.h"

#include <QImage>

#include "ByteWriter.h"

namespace rescomp {

std::vector<uint8_t> PackPxb(int width, int height, const std::vector<uint32_t>& pixels) {
  ByteWriter out;
  out.Text("PXBFL");  // tag and its NUL: 6 bytes
  out.Int16(100);     // version
  out.Int32(0);       // reserved
  // Pixel format descriptor: kind 2 (8 bits per channel), 32 bits a pixel.
  const size_t descriptor = out.Size();
  out.Byte(2);
  out.Byte(32);
  out.Int16(0);
  out.Int32(int64_t(width) * height * 4);
  out.Int32(width);
  out.Int32(height);
  out.Int32(0);
  out.Int32(0x00FF0000);  // red mask
  out.Int32(0x0000FF00);  // green mask
  out.Int32(0x000000FF);  // blue mask
  out.Int32(0xFF000000);  // alpha mask
  out.Zeros(104);
  out.Int32(0);  // colour key
  out.Byte(0);   // alpha reference: alpha 0 is transparent
  out.Zeros(kPxbDescriptorSize - (out.Size() - descriptor));
  for (uint32_t pixel : pixels) out.Int32(pixel);
  return out.Take();
}

std::optional<std::vector<uint8_t>> PackPxbFromImageFile(const std::string& path, std::string& error) {
  QImage image;
  if (!image.load(QString::fromStdString(path))) {
    error = "cannot read the image " + path;
    return std::nullopt;
  }
  // Straight (not premultiplied) alpha, one 0xAARRGGBB value per pixel.
  image = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    pixels.insert(pixels.end(), row, row + image.width());
  }
  return PackPxb(image.width(), image.height(), pixels);
}

}  // namespace rescomp
