#pragma once

#include "app/load/dataset.h"
#include "base/channel.h"

namespace qeb {

// The body of the "qeb-load" thread. A cloud comes from its index cache, else from the out-of-core build, else from a
// full read that is then indexed and cached. Before the slow roads, up to two previews go to `previews`, if given.
Result<LoadedDataset> load_dataset_thread(const fs::path& path, const std::string& name,
                                          const std::optional<Sender<LoadedDataset>>& previews, Progress& progress);

}  // namespace qeb
