#include "app/project/manifest.h"

#include "base/json.h"

namespace qeb {

template <>
struct JsonCodec<Storey> {
  static Json write(const Storey& storey) { return json_of(Vec2(storey.floor, storey.ceiling)); }
  static Status read(const Json& json, Storey& storey) {
    Vec2 levels{};
    QEB_TRY(read_json(json, levels));
    storey = {levels.x, levels.y};
    return {};
  }
};

template <>
struct JsonCodec<SpaceKind> {
  static Json write(SpaceKind kind) { return space_kind_name(kind); }
  static Status read(const Json& json, SpaceKind& kind) {
    std::string word;
    QEB_TRY(read_json(json, word));
    kind = word == space_kind_name(SpaceKind::Room) ? SpaceKind::Room : SpaceKind::Open;
    return {};
  }
};

#define QEB_FIELD(name) visit(#name, record.name)

template <>
struct JsonCodec<Fingerprint> : JsonRecord<Fingerprint> {
  static void fields(auto& record, auto&& visit) {
    QEB_FIELD(len);
    QEB_FIELD(mtime);
    QEB_FIELD(points);
    QEB_FIELD(order);
  }
};

template <>
struct JsonCodec<CamState> : JsonRecord<CamState> {
  static void fields(auto& record, auto&& visit) {
    QEB_FIELD(target);
    QEB_FIELD(yaw);
    QEB_FIELD(pitch);
    QEB_FIELD(distance);
    QEB_FIELD(fov_y);
    QEB_FIELD(znear);
    QEB_FIELD(zfar);
  }
};

template <>
struct JsonCodec<SavedPlacement> : JsonRecord<SavedPlacement> {
  static void fields(auto& saved, auto&& visit) {
    visit("slot", saved.slot);
    auto& record = saved.placement;
    QEB_FIELD(translate);
    QEB_FIELD(yaw_deg);
    QEB_FIELD(pitch_deg);
    QEB_FIELD(roll_deg);
    QEB_FIELD(scale);
    QEB_FIELD(pivot);
  }
};

template <>
struct JsonCodec<BlobFlags> : JsonRecord<BlobFlags> {
  static void fields(auto& record, auto&& visit) {
    QEB_FIELD(seg);
    visit("class", record.classes);
    QEB_FIELD(inst);
  }
};

template <>
struct JsonCodec<Space> : JsonRecord<Space> {
  static void fields(auto& record, auto&& visit) {
    QEB_FIELD(id);
    QEB_FIELD(name);
    QEB_FIELD(kind);
    QEB_FIELD(storey);
    QEB_FIELD(centroid);
    QEB_FIELD(floor);
    QEB_FIELD(ceiling);
    QEB_FIELD(area);
    QEB_FIELD(perimeter);
    QEB_FIELD(height);
    QEB_FIELD(volume);
    QEB_FIELD(inradius);
    QEB_FIELD(bounded);
    QEB_FIELD(roofed);
    QEB_FIELD(outline);
  }
};

template <>
struct JsonCodec<SpaceLink> : JsonRecord<SpaceLink> {
  static void fields(auto& record, auto&& visit) {
    QEB_FIELD(a);
    QEB_FIELD(b);
    QEB_FIELD(width);
    QEB_FIELD(at);
  }
};

template <>
struct JsonCodec<SavedSpaces> : JsonRecord<SavedSpaces> {
  static void fields(auto& record, auto&& visit) {
    QEB_FIELD(storeys);
    QEB_FIELD(spaces);
    QEB_FIELD(links);
  }
};

template <>
struct JsonCodec<Manifest> : JsonRecord<Manifest> {
  static void fields(auto& record, auto&& visit) {
    QEB_FIELD(version);
    QEB_FIELD(source);
    QEB_FIELD(fingerprint);
    QEB_FIELD(layers);
    QEB_FIELD(placements);
    QEB_FIELD(up_axis);
    QEB_FIELD(scene_origin);
    QEB_FIELD(camera);
    QEB_FIELD(measure_mode);
    QEB_FIELD(measure_a);
    QEB_FIELD(measure_b);
    QEB_FIELD(measure_poly);
    QEB_FIELD(class_kind);
    QEB_FIELD(labels_are_tiled);
    QEB_FIELD(seg_count);
    QEB_FIELD(deviation_ref);
    QEB_FIELD(deviation_tol);
    QEB_FIELD(view);
    QEB_FIELD(blobs);
    QEB_FIELD(class_hidden);
    QEB_FIELD(class_locked);
    QEB_FIELD(spaces);
  }
};

#undef QEB_FIELD

std::string write_manifest(const Manifest& manifest) { return compact_json(json_of(manifest)); }

Result<Manifest> read_manifest(std::string_view text) {
  const Json document = QEB_TRY(parse_json(text));
  Manifest manifest;
  QEB_TRY(read_json(document, manifest));
  return manifest;
}

}  // namespace qeb
