#pragma once

// A LAZ file opened for decoding, for the readers and the out-of-core build.

#include "codec/laz/laz.h"
#include "io/las/header.h"

namespace qeb {

// The LASzip record of a file, found and parsed.
Result<laz::LaszipVlrInfo> read_laszip_info(Bytes file);

// A failure to fit `vlr` to the header gets `purpose` as its context.
Result<laz::Decompressor> open_decompressor(Bytes file, const LasHeaderInfo& header, laz::LaszipVlrInfo vlr,
                                            std::string_view purpose);

// The most points that are allocated for on the word of a LAZ header. Only very regular data packs more.
inline uint64_t plausible_laz_points(Bytes file) { return 8 * file.size(); }

}  // namespace qeb
