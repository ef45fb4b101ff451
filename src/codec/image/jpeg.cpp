// clang-format off: jpeglib.h needs <cstdio> first, and jerror.h needs jpeglib.h.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>

#include "base/function_ref.h"
#include "codec/image/formats.h"

namespace qeb {
namespace {

// Turns libjpeg's failures, which must not return, into values.
class JpegErrors : public jpeg_error_mgr {
 public:
  JpegErrors() {
    jpeg_std_error(this);
    error_exit = [](j_common_ptr codec) { std::longjmp(static_cast<JpegErrors*>(codec->err)->escape_, 1); };
    // Left to itself, libjpeg fills what a cut file lacks with grey.
    emit_message = [](j_common_ptr codec, int) {
      if (codec->err->msg_code == JWRN_JPEG_EOF) codec->err->error_exit(codec);
    };
  }

  // A failure jumps out of `calls`, which therefore may not own anything that has a destructor.
  Status guard(FunctionRef<void()> calls) {
    if (setjmp(escape_) != 0) return failure();
    calls();
    return {};
  }

 private:
  std::unexpected<Error> failure() {
    char text[JMSG_LENGTH_MAX];
    jpeg_common_struct codec{.err = this};
    format_message(&codec, text);
    return fail("JPEG: {}", std::string_view(text));
  }

  std::jmp_buf escape_;
};

// Collects the compressor's output in a vector.
class JpegOutput : public jpeg_destination_mgr {
 public:
  JpegOutput() {
    init_destination = [](j_compress_ptr codec) { of(codec).grow(); };
    empty_output_buffer = [](j_compress_ptr codec) -> boolean {
      of(codec).grow();
      return TRUE;
    };
    term_destination = [](j_compress_ptr) {};
  }

  std::vector<uint8_t> take() && {
    bytes_.resize(bytes_.size() - free_in_buffer);
    return std::move(bytes_);
  }

 private:
  static JpegOutput& of(j_compress_ptr codec) { return *static_cast<JpegOutput*>(codec->dest); }

  void grow() {
    constexpr size_t kStepBytes = 1 << 16;
    bytes_.resize(bytes_.size() + kStepBytes);
    next_output_byte = &bytes_[bytes_.size() - kStepBytes];
    free_in_buffer = kStepBytes;
  }

  std::vector<uint8_t> bytes_;
};

}  // namespace

Result<DecodedImage> read_jpeg(Bytes file, ImagePart part) {
  JpegErrors errors;
  jpeg_decompress_struct jpeg{.err = &errors};
  DecodedImage image;
  const Status status = errors.guard([&] {
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, file.data(), file.size());
    jpeg_read_header(&jpeg, TRUE);
    image.width = jpeg.image_width;
    image.height = jpeg.image_height;
    if (part == ImagePart::SizeOnly) return;

    jpeg.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&jpeg);
    const size_t row_bytes = image.width * kRgbaBytes;
    image.pixels.reserve(row_bytes * image.height);
    while (jpeg.output_scanline < jpeg.output_height) {
      image.pixels.resize(image.pixels.size() + row_bytes);
      JSAMPROW row = &image.pixels[image.pixels.size() - row_bytes];
      jpeg_read_scanlines(&jpeg, &row, 1);
    }
  });
  jpeg_destroy_decompress(&jpeg);
  QEB_TRY(status);
  return image;
}

Result<std::vector<uint8_t>> encode_jpeg(Bytes rgba, uint32_t width, uint32_t height, int quality) {
  QEB_TRY(check_picture(rgba, width, height));
  JpegErrors errors;
  JpegOutput output;
  jpeg_compress_struct jpeg{.err = &errors};
  const Status status = errors.guard([&] {
    jpeg_create_compress(&jpeg);
    jpeg.dest = &output;
    jpeg.image_width = width;
    jpeg.image_height = height;
    jpeg.input_components = kRgbaBytes;
    jpeg.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    // Colour at full resolution: single coloured points would otherwise fade.
    jpeg.comp_info[0].h_samp_factor = jpeg.comp_info[0].v_samp_factor = 1;

    jpeg_start_compress(&jpeg, TRUE);
    while (jpeg.next_scanline < height) {
      auto row = const_cast<JSAMPROW>(&rgba[size_t{jpeg.next_scanline} * width * kRgbaBytes]);
      jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
  });
  jpeg_destroy_compress(&jpeg);
  QEB_TRY(status);
  return std::move(output).take();
}

}  // namespace qeb
