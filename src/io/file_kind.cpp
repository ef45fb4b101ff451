#include "io/file_kind.h"

#include <algorithm>

#include "base/text.h"

namespace qeb {
namespace {

struct KindEntry {
  FileKind kind;
  std::string_view name;
  std::string_view extensions;
};

constexpr KindEntry kKinds[] = {
    {FileKind::Las, "Las", ".las"},           {FileKind::Laz, "Laz", ".laz"},
    {FileKind::PlySplat, "PlySplat", ".ply"}, {FileKind::Spz, "Spz", ".spz"},
    {FileKind::Npy, "Npy", ".npy"},           {FileKind::E57, "E57", ".e57"},
    {FileKind::Obj, "Obj", ".obj"},           {FileKind::Stl, "Stl", ".stl"},
    {FileKind::Pcd, "Pcd", ".pcd"},           {FileKind::AsciiCloud, "AsciiCloud", ".xyz .pts .txt .csv .asc"},
    {FileKind::Gltf, "Gltf", ".glb .gltf"},   {FileKind::Ifc, "Ifc", ".ifc"},
    {FileKind::Step, "Step", ".stp .step"},   {FileKind::Unknown, "Unknown", ""},
};

}  // namespace

FileKind file_kind(const fs::path& path) {
  const std::string extension = to_lower(path.extension().native());
  for (const KindEntry& entry : kKinds) {
    if (std::ranges::count(split_whitespace(entry.extensions), extension) > 0) return entry.kind;
  }
  return FileKind::Unknown;
}

std::string_view file_kind_name(FileKind kind) { return std::ranges::find(kKinds, kind, &KindEntry::kind)->name; }

}  // namespace qeb
