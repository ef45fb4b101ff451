#pragma once

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_precision.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <numbers>
#include <optional>

#include "base/numeric.h"

namespace qeb {

// A default-initialised vector is indeterminate, like a float: write `Vec3 v{};` for zero.
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using DVec2 = glm::dvec2;
using DVec3 = glm::dvec3;
using IVec2 = glm::ivec2;
using IVec3 = glm::ivec3;
using Rgb8 = glm::u8vec3;
using Rgba8 = glm::u8vec4;

// Declared only: include <glm/mat4x4.hpp> or <glm/gtc/quaternion.hpp> to work with them.
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using Quat = glm::quat;

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTau = 2 * kPi;

template <std::floating_point T>
constexpr T to_radians(T degrees) {
  return degrees * (std::numbers::pi_v<T> / 180);
}
template <std::floating_point T>
constexpr T to_degrees(T radians) {
  return radians * (180 / std::numbers::pi_v<T>);
}

template <int N, class T>
bool is_finite(const glm::vec<N, T>& v) {
  bool finite = true;
  for (int axis = 0; axis < N; ++axis) finite &= std::isfinite(v[axis]);
  return finite;
}

template <int N, class T>
T length_squared(const glm::vec<N, T>& v) {
  return glm::dot(v, v);
}

template <class T>
T max_component(const glm::vec<3, T>& v) {
  return std::max(std::max(v.x, v.y), v.z);
}
template <class T>
T min_component(const glm::vec<3, T>& v) {
  return std::min(std::min(v.x, v.y), v.z);
}

// The unit vector along `v`, or none when `v` is zero or not finite.
template <int N, class T>
std::optional<glm::vec<N, T>> try_normalize(const glm::vec<N, T>& v) {
  const T inverse_length = 1 / glm::length(v);
  if (!(std::isfinite(inverse_length) && inverse_length > 0)) return std::nullopt;
  return v * inverse_length;
}

template <int N, class T>
glm::vec<N, T> normalize_or(const glm::vec<N, T>& v, const glm::vec<N, T>& fallback) {
  return try_normalize(v).value_or(fallback);
}

// An axis-aligned box. It starts empty (+inf to -inf) and ignores NaN coordinates.
template <class T>
struct Box {
  using Point = glm::vec<3, T>;

  Point min{std::numeric_limits<T>::infinity()};
  Point max{-std::numeric_limits<T>::infinity()};

  void add(const Point& point) { add(Box{point, point}); }
  void add(const Box& other) {
    min = {std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z)};
    max = {std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z)};
  }

  bool empty() const { return !(min.x <= max.x && min.y <= max.y && min.z <= max.z); }
  bool finite() const { return is_finite(min) && is_finite(max); }
  Point size() const { return max - min; }
  Point centre() const { return (min + max) * T{0.5}; }
  T diagonal() const { return glm::length(size()); }
};

using Bounds = Box<float>;
using DBounds = Box<double>;

}  // namespace qeb
