#include "io/e57/images.h"

#include "base/log.h"
#include "io/e57/scan.h"
#include "io/panorama.h"

namespace qeb {
namespace {

using e57::Projection;

// Null for the images that are not listed as ordinary ones.
const char* kind_name(Projection projection) {
  switch (projection) {
    case Projection::Preview: return "preview";
    case Projection::Pinhole: return "pinhole";
    case Projection::Cylindrical: return "cylindrical";
    default: return nullptr;
  }
}

Result<DecodedImage> decode_listed(const E57File& file, const e57::Image& image) {
  const auto picture = QEB_TRY(context(e57::read_blob(file.map.bytes(), image.picture), "blob read failed"));
  QEB_TRY(ensure_image_fits(picture));
  return context(decode_image(picture), "decode failed");
}

}  // namespace

Result<std::vector<E57ImageEntry>> list_e57_images(const fs::path& path) {
  const auto file = QEB_TRY(E57File::open(path));
  std::vector<E57ImageEntry> entries;
  for (size_t i = 0; i < file.document.images.size(); ++i) {
    const e57::Image& image = file.document.images[i];
    const char* kind = kind_name(image.projection);
    if (!kind) continue;
    const std::string label = fmt::format("{} ({})", image.name.value_or(fmt::format("image_{}", i)), kind);
    if (auto decoded = decode_listed(file, image)) {
      entries.push_back({*std::move(decoded), label});
    } else {
      log::plain("skipping E57 image {}: {}", label, decoded.error().chain());
    }
  }
  return entries;
}

Result<std::vector<E57PanoEntry>> list_e57_panoramas(const fs::path& path) {
  const auto file = QEB_TRY(E57File::open(path));
  std::vector<E57PanoEntry> entries;
  for (size_t i = 0; i < file.document.images.size(); ++i) {
    const e57::Image& image = file.document.images[i];
    if (image.projection != Projection::Spherical) continue;
    entries.push_back({fmt::format("{} (360)", image.name.value_or(fmt::format("pano_{}", i))), image.pose.translation,
                       Vec4(image.pose.rotation)});
  }
  return entries;
}

Result<DecodedImage> extract_e57_image(const fs::path& path, size_t index) {
  const auto file = QEB_TRY(E57File::open(path));
  size_t seen = 0;
  for (const e57::Image& image : file.document.images) {
    if (image.projection != Projection::Spherical || seen++ != index) continue;
    const auto picture = QEB_TRY(e57::read_blob(file.map.bytes(), image.picture));
    QEB_TRY(ensure_image_fits(picture));
    return decode_image(picture);
  }
  return fail("no spherical pano at index {}", index);
}

}  // namespace qeb
