#pragma once

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"

namespace qeb {

// Fails at the first index in a document that names an accessor, material, buffer view, buffer, image, texture, mesh
// or node that it does not have.
Status check_gltf_references(const nlohmann::json& document);

}  // namespace qeb
