#include "io/ifc/ifc.h"

#include <fmt/ranges.h>

#include "base/env.h"
#include "base/log.h"
#include "io/ifc/geometry.h"
#include "io/reader.h"

namespace qeb {
namespace {

constexpr uint64_t kProgressTotal = 100;
constexpr uint64_t kProgressOfIndex = 20;
constexpr uint64_t kProgressOfProducts = 75;

struct ProductGroup {
  Rgb8 colour;
  std::string_view type_names;
};

constexpr ProductGroup kProductGroups[] = {
    {{232, 228, 220}, "IFCWALL IFCWALLSTANDARDCASE"},
    {{185, 178, 166}, "IFCSLAB IFCSLABSTANDARDCASE"},
    {{138, 147, 160}, "IFCBEAM IFCBEAMSTANDARDCASE IFCCOLUMN IFCCOLUMNSTANDARDCASE IFCMEMBER IFCMEMBERSTANDARDCASE"},
    {{173, 162, 148}, "IFCSTAIR IFCSTAIRFLIGHT IFCRAMP IFCRAMPFLIGHT"},
    {{166, 122, 108}, "IFCROOF"},
    {{176, 138, 96}, "IFCDOOR IFCDOORSTANDARDCASE"},
    {{150, 200, 220}, "IFCWINDOW IFCWINDOWSTANDARDCASE"},
    {{158, 199, 216}, "IFCPLATE IFCPLATESTANDARDCASE IFCCURTAINWALL"},
    {{122, 130, 136}, "IFCRAILING"},
    {{217, 207, 191}, "IFCCOVERING"},
    {{192, 184, 170},
     "IFCFOOTING IFCPILE IFCCHIMNEY IFCBUILDINGELEMENTPART IFCBUILDINGELEMENTPROXY IFCSHADINGDEVICE "
     "IFCTRANSPORTELEMENT IFCFASTENER IFCMECHANICALFASTENER IFCDISCRETEACCESSORY IFCREINFORCINGBAR "
     "IFCFURNISHINGELEMENT IFCDISTRIBUTIONELEMENT IFCFLOWSEGMENT IFCFLOWFITTING IFCFLOWTERMINAL IFCFLOWCONTROLLER "
     "IFCENERGYCONVERSIONDEVICE"},
};

struct Product {
  uint32_t id;
  Rgba8 colour;
};

std::vector<Product> find_products(const IfcModel& model) {
  absl::flat_hash_map<std::string_view, Rgba8> colour_of_type;
  for (const auto& [colour, type_names] : kProductGroups) {
    for (const std::string_view name : split_whitespace(type_names)) colour_of_type[name] = Rgba8(colour, 255);
  }
  std::vector<Product> products;
  for (const uint32_t id : model.ids()) {
    const auto found = colour_of_type.find(model.name(id));
    if (found != colour_of_type.end()) products.push_back({id, found->second});
  }
  return products;
}

std::optional<double> first_length_unit(const IfcModel& model, std::span<const uint32_t> candidates) {
  for (const uint32_t id : candidates) {
    if (const auto unit = ifc_length_unit(model, id)) return unit;
  }
  return std::nullopt;
}

// The project's own unit, or else any in the file.
double find_unit(const IfcModel& model) {
  const auto project = std::ranges::find(model.ids(), "IFCPROJECT", [&](uint32_t id) { return model.name(id); });
  if (project != model.ids().end()) {
    const StepValue params = model.params(*project);
    const StepRef assignment = params[params.elements().size() - 1].ref();
    if (const auto unit = first_length_unit(model, model.params(assignment)[0].refs())) return *unit;
  }
  return first_length_unit(model, model.ids()).value_or(1);
}

void collect_item_colours(IfcModel& model) {
  for (const uint32_t id : model.ids()) {
    if (model.name(id) != "IFCSTYLEDITEM") continue;
    const StepValue params = model.params(id);
    const StepRef item = params[0].ref();
    if (const auto colour = item ? ifc_styles(model, params[1]) : std::nullopt) model.item_colours[*item] = *colour;
  }
}

// The items of a product's body; failing that, of its facets, which stand in for the same body; and failing those,
// of its other representations that are more than a symbol.
std::vector<uint32_t> body_items(const IfcModel& model, StepRef product_shape) {
  std::vector<uint32_t> body;
  std::vector<uint32_t> facets;
  std::vector<uint32_t> others;
  for (const uint32_t representation : model.params(product_shape)[2].refs()) {
    const StepValue params = model.params(representation);
    const std::string_view role = params[1].text();
    if (role == "Box" || role == "Axis" || role == "FootPrint" || role == "Annotation") continue;
    std::ranges::copy(params[3].refs(), std::back_inserter(role == "Body"         ? body
                                                           : role == "Facetation" ? facets
                                                                                  : others));
  }
  return !body.empty() ? body : !facets.empty() ? facets : others;
}

Status add_product(const IfcModel& model, const Product& product, IfcGeometry& geometry) {
  const StepValue params = model.params(product.id);
  const IfcGeometry::Setting setting{ifc_object_placement(model, params[5].ref()), product.colour};
  for (const uint32_t item : body_items(model, params[6].ref())) QEB_TRY(geometry.add_item(item, setting));
  return {};
}

void warn_of_skipped(const SkippedKinds& skipped) {
  constexpr size_t kMaxNamed = 6;
  if (skipped.empty()) return;
  std::vector<std::pair<std::string_view, uint32_t>> kinds(skipped.begin(), skipped.end());
  std::ranges::stable_sort(kinds, std::greater{}, [](const auto& kind) { return kind.second; });
  kinds.resize(std::min(kinds.size(), kMaxNamed));
  std::vector<std::string> entries;
  entries.reserve(kinds.size());
  for (const auto& [name, count] : kinds) entries.push_back(fmt::format("{}×{}", name, count));
  log::warn("qeb_io::ifc", "IFC: skipped unsupported representation items: {}", fmt::join(entries, ", "));
}

void trace_summary(const IfcModel& model, size_t product_count, const MeshData& mesh) {
  const Vec3 size = mesh.bounds().size();
  log::plain("[ifc] {} entities, {} products, {} tris, size {:.1f} x {:.1f} x {:.1f} m, unit {}", model.ids().size(),
             product_count, mesh.triangle_count(), size.x, size.y, size.z, shortest_decimal(model.unit));
}

Result<os::MappedFile> map_ifc(const fs::path& path) {
  auto file = QEB_TRY(os::MappedFile::open(path));
  if (file.size() > IfcModel::kMaxTextBytes) return fail("files of 4 GiB or more are not supported");
  QEB_TRY(require_utf8(file.text(), "the file is not UTF-8 text"));
  return file;
}

}  // namespace

Result<MeshData> load_ifc(const fs::path& path, Progress& progress) {
  const auto file = QEB_TRY(context(map_ifc(path), "reading IFC file"));
  if (!trim(file.text()).starts_with("ISO-10303-21")) return fail("not a STEP/IFC file (missing ISO-10303-21 header)");
  progress.total = kProgressTotal;
  IfcModel model(file.text());
  if (model.ids().empty()) return fail("empty IFC DATA section");
  progress.advance_to(kProgressOfIndex);

  model.unit = find_unit(model);
  collect_item_colours(model);
  const std::vector<Product> products = find_products(model);
  if (products.empty()) return fail("no buildable IFC products found (unsupported schema subset?)");

  IfcGeometry geometry(model, progress);
  for (size_t i = 0; i < products.size(); ++i) {
    QEB_TRY(add_product(model, products[i], geometry));
    progress.advance_to(kProgressOfIndex + kProgressOfProducts * (i + 1) / products.size());
  }
  warn_of_skipped(geometry.skipped());
  if (geometry.soup().triangles().empty())
    return fail("IFC parsed but produced no triangles (unsupported geometry subset)");

  MeshData mesh = triangles_to_mesh(geometry.soup());
  if (env::is_set("QEB_IFC_DEBUG")) trace_summary(model, products.size(), mesh);
  progress.add(kProgressTotal);
  return mesh;
}

}  // namespace qeb
