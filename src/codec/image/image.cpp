#include "codec/image/image.h"

#include <stb_image.h>

#include <cstdlib>
#include <memory>

#include "codec/image/formats.h"

namespace qeb {
namespace {

Result<DecodedImage> read_bmp(Bytes file, ImagePart part) {
  const int length = saturate_cast<int>(file.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(file.data(), length, &width, &height, &channels)) return fail("damaged BMP header");
  // A negative height marks a file stored top row first.
  DecodedImage image{{}, saturate_cast<uint32_t>(width), saturate_cast<uint32_t>(std::abs(int64_t{height}))};
  if (part == ImagePart::SizeOnly) return image;

  const uint64_t pixel_count = uint64_t{image.width} * image.height;
  if (pixel_count / 8 > file.size()) return fail("the BMP is cut short");
  const std::unique_ptr<uint8_t, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(file.data(), length, &width, &height, &channels, kRgbaBytes), stbi_image_free);
  if (!pixels) return fail("damaged or unsupported BMP");
  image.pixels.assign(pixels.get(), pixels.get() + pixel_count * kRgbaBytes);
  return image;
}

Result<DecodedImage> read_image(Bytes file, ImagePart part) {
  const std::string_view start = as_text(file);
  if (start.starts_with("\x89PNG")) return read_png(file, part);
  if (start.starts_with("\xFF\xD8")) return read_jpeg(file, part);
  if (start.starts_with("BM")) return read_bmp(file, part);
  return fail("not a PNG, JPEG or BMP image");
}

}  // namespace

Result<ImageSize> probe_image(Bytes file) {
  const auto image = QEB_TRY(read_image(file, ImagePart::SizeOnly));
  return ImageSize{image.width, image.height};
}

Result<DecodedImage> decode_image(Bytes file) { return read_image(file, ImagePart::Pixels); }

Status check_picture(Bytes rgba, uint32_t width, uint32_t height) {
  if (!rgba.empty() && rgba.size() == saturating_mul(uint64_t{width} * height, kRgbaBytes)) return {};
  return fail("{} bytes are not a {}x{} picture", rgba.size(), width, height);
}

}  // namespace qeb
