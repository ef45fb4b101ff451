#pragma once

#include <string_view>

#include "base/format.h"

namespace qeb {

enum class FileKind { Las, Laz, PlySplat, Spz, Npy, E57, Obj, Stl, Pcd, AsciiCloud, Gltf, Ifc, Step, Unknown };

// By the extension alone, in any letter case. Every PLY file is `PlySplat`, whatever it holds.
FileKind file_kind(const fs::path& path);

// The enumerator's own spelling, such as "AsciiCloud".
std::string_view file_kind_name(FileKind kind);

}  // namespace qeb
