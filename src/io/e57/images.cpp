#include "io/e57/images.h"

namespace qeb {

Result<std::vector<E57ImageEntry>> list_e57_images(const fs::path&) { return fail("unsupported file type"); }
Result<std::vector<E57PanoEntry>> list_e57_panoramas(const fs::path&) { return fail("unsupported file type"); }
Result<DecodedImage> extract_e57_image(const fs::path&, size_t) { return fail("unsupported file type"); }

}  // namespace qeb
