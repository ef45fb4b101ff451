#include "base/version.h"

namespace qeb {

std::string_view program_version() { return QEB_VERSION; }

std::string_view build_date() { return QEB_BUILD_DATE; }

}  // namespace qeb
