#pragma once

// The settings of the power-line model, read afresh by every run. The aerial model shares the voxel and the
// post-processing switch. Unlike other settings, these pass a NaN on.

#include "base/env.h"

namespace qeb {

inline float pl_voxel() { return std::clamp(env::number<float>("QEB_PL_VOXEL").value_or(0.12f), 0.05f, 0.5f); }

// The score from which a segment is a conductor. Instance finding takes it unclamped.
inline double pl_cond_thresh_unclamped() { return env::number<double>("QEB_PL_COND_THRESH").value_or(0.5); }
inline double pl_cond_thresh() { return std::clamp(pl_cond_thresh_unclamped(), 0.0, 1.0); }

inline bool pl_postprocess_enabled() { return env::on_unless_false("QEB_PL_POSTPROCESS"); }
inline bool pl_pole_recovery_enabled() { return env::off_unless_true("QEB_PL_POLE_RECOVERY"); }

}  // namespace qeb
