// Where the program lives.
#pragma once

#include "base/format.h"

namespace qeb::os {

// The folder of the running executable, or the temporary one when that cannot be told.
fs::path program_directory();

}  // namespace qeb::os
