#include "core/store/packed_normal.h"

namespace qeb {
namespace {

constexpr float kMinLength = 1e-8f;
constexpr float kFullScale = 65535;

// Folds the lower half of the octahedron over the corners of the square, or back.
Vec2 fold(Vec2 p) {
  const auto sign = [](float value) { return value < 0 ? -1.0f : 1.0f; };
  return {(1 - std::abs(p.y)) * sign(p.x), (1 - std::abs(p.x)) * sign(p.y)};
}

}  // namespace

uint32_t pack_normal(Vec3 normal) {
  const float sum = std::abs(normal.x) + std::abs(normal.y) + std::abs(normal.z);
  Vec2 p(0);
  if (!(sum < kMinLength)) p = normal.z <= 0 ? fold(Vec2(normal) / sum) : Vec2(normal) / sum;
  const auto quantise = [](float value) -> uint32_t {
    return saturate_cast<uint16_t>(std::round((value * 0.5f + 0.5f) * kFullScale));
  };
  return quantise(p.x) | quantise(p.y) << 16;
}

Vec3 unpack_normal(uint32_t packed) {
  const Vec2 p = 2.0f * Vec2(packed & 0xFFFF, packed >> 16) / kFullScale - 1.0f;
  const float z = 1 - std::abs(p.x) - std::abs(p.y);
  const Vec3 direction(z < 0 ? fold(p) : p, z);
  return direction / std::max(glm::length(direction), kMinLength);
}

}  // namespace qeb
