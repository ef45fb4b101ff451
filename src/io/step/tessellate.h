#pragma once

// QEB's only use of Open CASCADE. The library keeps global state and trusts its input, so this runs isolated.

#include <array>

#include "base/math.h"
#include "os/isolated.h"

namespace qeb {

enum class StepMessage : uint32_t {
  Note,           // Text: a remark of the library.
  Rejection,      // Text: an instance or face that is left out.
  Failure,        // Text: why there is no model.
  ShareDone,      // A double: the share of the shells that are meshed. The first says that the file is parsed.
  Triangles,      // An array of StepTriangle.
  SkippedShells,  // A uint64_t.
};

using StepTriangle = std::array<DVec3, 3>;  // In metres.

void tessellate_step(std::string_view text, os::SendMessage send);

}  // namespace qeb
