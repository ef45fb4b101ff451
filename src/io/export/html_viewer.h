#pragma once

#include "io/export/export_cloud.h"

namespace qeb {

inline constexpr uint64_t kMaxViewerPoints = 2'000'000;

// Writes one page that holds the positions and colours, at 16 bits each, and a WebGL2 viewer for them; it loads nothing
// else. Returns the number of points written. A failure leaves an earlier file as it was.
Result<uint64_t> write_html_viewer(const fs::path& path, std::string_view title, const ExportCloud& cloud);

}  // namespace qeb
