#pragma once

#include "io/export/export_cloud.h"

namespace qeb {

// Writes LAS 1.2 with point format 2, or LAS 1.4 with format 7 when a class is above 31 or a return above 7, and
// returns the number of points. The class is the first label column or, without one, the scalar "classification"; one
// above 255 is refused. Of the other scalars only those named after a field of the record are written.
Result<uint64_t> write_las(const fs::path& path, const ExportCloud& cloud);

}  // namespace qeb
