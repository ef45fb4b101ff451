#include "codec/image/image.h"

#include "support/support.h"

namespace qeb {
namespace {

using test::must;

constexpr uint32_t kWidth = 40, kHeight = 24;

std::vector<uint8_t> gradient() {
  std::vector<uint8_t> rgba;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x)
      rgba.insert(rgba.end(), {uint8_t(6 * x), uint8_t(10 * y), 90, uint8_t(x + y)});
  }
  return rgba;
}

TEST(Image, PngKeepsEveryByte) {
  const auto file = must(encode_png(gradient(), kWidth, kHeight));
  EXPECT_EQ(must(probe_image(file)).height, kHeight);
  EXPECT_EQ(must(decode_image(file)).pixels, gradient());
}

TEST(Image, JpegKeepsColoursCloselyAndDropsAlpha) {
  const auto source = gradient();
  const auto image = must(decode_image(must(encode_jpeg(source, kWidth, kHeight, 92))));
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.pixels.size(), source.size());
  for (size_t i = 0; i < source.size(); ++i) ASSERT_NEAR(image.pixels[i], i % 4 == 3 ? 255 : source[i], 6);
}

TEST(Image, BmpRowsComeTopFirst) {
  ByteWriter bmp;
  bmp.write_text("BM");
  for (const uint32_t word : {62, 0, 54, 40, 1, 2, 24 << 16 | 1, 0, 8, 0, 0, 0, 0, 0x010203, 0x040506}) bmp.write(word);
  EXPECT_EQ(must(decode_image(bmp.bytes())).pixels, (std::vector<uint8_t>{4, 5, 6, 255, 1, 2, 3, 255}));
}

TEST(Image, CutFilesAndWrongSizesAreErrors) {
  for (const auto& file :
       {must(encode_png(gradient(), kWidth, kHeight)), must(encode_jpeg(gradient(), kWidth, kHeight, 92))}) {
    for (size_t length = 0; length + 24 < file.size(); length += 7) {
      EXPECT_FALSE(decode_image(Bytes(file).first(length))) << length;
    }
  }
  EXPECT_FALSE(encode_png(gradient(), kWidth, kHeight + 1));
  EXPECT_FALSE(encode_jpeg({}, 0, 0, 92));
}

}  // namespace
}  // namespace qeb
