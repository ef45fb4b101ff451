// Some file systems report a full disk only when a file is closed. The linker sends QEB's calls of `close` here.

#include <gmock/gmock.h>

#include "io/export/glb_writer.h"
#include "io/export/html_viewer.h"
#include "io/export/las_writer.h"
#include "io/export/table_writers.h"
#include "io/export/usda_writer.h"
#include "os/atomic_file.h"
#include "support/clouds.h"

namespace {
thread_local bool close_fails = false;
}

extern "C" int __real_close(int descriptor);

extern "C" int __wrap_close(int descriptor) {
  const int result = __real_close(descriptor);
  if (!close_fails) return result;
  errno = ENOSPC;
  return -1;
}

namespace qeb::test {
namespace {

TEST(FailingClose, IsReportedByEveryWriterAndSparesAnEarlierFile) {
  const TempDir folder;
  const fs::path earlier = folder.write("earlier", "kept");
  const PointCloud source = clustered_cloud(10);
  const ExportCloud cloud{source.points};
  const MeshData mesh{.positions = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, .indices = {0, 1, 2}};

  close_fails = true;
  const std::vector<std::string> errors{error_of(write_ply(folder / "a", cloud)),
                                        error_of(write_las(folder / "a", cloud)),
                                        error_of(write_csv(folder / "a", cloud)),
                                        error_of(export_glb_mesh(folder / "a", mesh)),
                                        error_of(write_usda_cloud(earlier, cloud, UsdUpAxis::Z)),
                                        error_of(write_usda_mesh(earlier, mesh, UsdUpAxis::Z)),
                                        error_of(write_html_viewer(earlier, "", cloud)),
                                        error_of(os::write_file(folder / "a", "a saved image")),
                                        error_of(os::replace_file(earlier, bytes_of("a report")))};
  close_fails = false;

  EXPECT_THAT(errors, testing::Each(testing::HasSubstr("No space left on device")));
  EXPECT_EQ(must(os::read_file(earlier)), "kept");
  EXPECT_THAT(folder.names(), testing::ElementsAre("a", "earlier"));
}

}  // namespace
}  // namespace qeb::test
