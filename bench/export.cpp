#include "bench.h"
#include "io/export/las_writer.h"
#include "io/export/table_writers.h"
#include "load_points.h"

namespace qeb::bench {
namespace {

// The extension of OUT chooses among PLY, LAS and CSV. Colours are written, as the dialog does by default.
const Case export_case("export", "FILE OUT", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const PointCloud source = QEB_TRY(load_points(arguments[0]));
  const fs::path out = arguments[1];
  const auto write = out.extension() == ".las" ? write_las : out.extension() == ".csv" ? write_csv : write_ply;
  return meter.measure([&] { return write(out, {.points = source.points, .origin = source.origin}); });
});

}  // namespace
}  // namespace qeb::bench
