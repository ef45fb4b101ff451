#pragma once

// A glTF file without triangles is a point cloud. Photogrammetry programs draw their cameras into such files as
// pyramids of lines, from the projection centre to the corners of the image.

#include "base/result.h"
#include "core/data/point_cloud.h"

namespace qeb {

struct LineSegment {
  Vec3 a;
  Vec3 b;
};

struct GltfCloudParts {
  LargeVector<PackedPoint> points;
  std::vector<PackedPoint> line_vertices;
  std::vector<LineSegment> line_segments;
};

// The points, the pyramids as source cameras, and the vertices of all other lines as further points.
Result<PointCloud> assemble_gltf_cloud(GltfCloudParts parts);

}  // namespace qeb
