#pragma once

// Work that may crash or hang on bad input, in a copy of this process that can do so without harm.

#include "base/bytes.h"
#include "base/function_ref.h"
#include "base/progress.h"

namespace qeb::os {

// The caller gives the kinds their meaning.
struct Message {
  uint32_t kind;
  Bytes contents;
};

using SendMessage = FunctionRef<void(Message)>;

// Runs `work` in the copy and passes what it sends to `receive`, here and in order. Ends the copy early when `receive`
// fails or `progress` is cancelled, and fails if it dies.
//
// The copy has the memory of this process but none of its other threads or open files. `work` must therefore leave
// alone whatever they may have locked: the log, the worker pool, and any library that is also used outside.
Status run_isolated(FunctionRef<void(SendMessage)> work, FunctionRef<Status(Message)> receive,
                    const Progress& progress);

}  // namespace qeb::os
