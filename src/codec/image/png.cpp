#include <png.h>

#include "codec/image/formats.h"

namespace qeb {
namespace {

struct PngImage : png_image {
  PngImage() : png_image{.version = PNG_IMAGE_VERSION} {}
  PngImage(const PngImage&) = delete;
  ~PngImage() { png_image_free(this); }

  std::unexpected<Error> failure() const { return fail("PNG: {}", std::string_view(message)); }
};

// Deflate cannot expand further than this, and a pixel takes at least a bit.
constexpr uint64_t kMaxPixelsPerByte = 1032 * 8;

std::vector<uint8_t> without_alpha(Bytes rgba) {
  std::vector<uint8_t> rgb(rgba.size() / kRgbaBytes * 3);
  for (size_t pixel = 0; pixel < rgb.size() / 3; ++pixel) std::memcpy(&rgb[3 * pixel], &rgba[kRgbaBytes * pixel], 3);
  return rgb;
}

}  // namespace

Result<DecodedImage> read_png(Bytes file, ImagePart part) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) return png.failure();
  DecodedImage image{{}, png.width, png.height};
  if (part == ImagePart::SizeOnly) return image;

  const uint64_t pixel_count = uint64_t{png.width} * png.height;
  if (pixel_count / kMaxPixelsPerByte > file.size()) return fail("the PNG is cut short");
  png.format = PNG_FORMAT_RGBA;
  png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;  // Else 16-bit photographs are taken as linear light and washed out.
  image.pixels.resize(pixel_count * kRgbaBytes);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return png.failure();
  return image;
}

Result<std::vector<uint8_t>> encode_png(Bytes rgba, uint32_t width, uint32_t height, Alpha alpha) {
  QEB_TRY(check_picture(rgba, width, height));
  const std::vector<uint8_t> rgb = alpha == Alpha::Drop ? without_alpha(rgba) : std::vector<uint8_t>();
  const Bytes pixels = alpha == Alpha::Drop ? rgb : rgba;
  PngImage png;
  png.width = width;
  png.height = height;
  png.format = alpha == Alpha::Drop ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  png.flags = PNG_IMAGE_FLAG_FAST;

  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::vector<uint8_t> file(size);
  if (!png_image_write_to_memory(&png, file.data(), &size, false, pixels.data(), 0, nullptr)) return png.failure();
  file.resize(size);
  return file;
}

}  // namespace qeb
