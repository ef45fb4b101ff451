#pragma once

// The kinds of file that the dialogs offer.

#include "gui/dialogs.h"

namespace qeb::ui::filters {

inline const gui::FileFilter kData{"3D data",
                                   {"las", "laz", "ply", "spz", "npy", "e57", "pcd", "xyz", "pts", "asc", "txt", "csv",
                                    "obj", "stl", "gltf", "glb", "ifc", "step", "stp"}};
inline const gui::FileFilter kProject{"QEB project", {"qebproj"}};
inline const gui::FileFilter kSplats{"Gaussian splats", {"ply", "spz"}};
inline const gui::FileFilter kVideo{"Video", {"mp4", "mov", "mkv", "webm", "avi", "m4v"}};
inline const gui::FileFilter kPng{"PNG (lossless)", {"png"}};
inline const gui::FileFilter kJpeg{"JPEG (smaller)", {"jpg", "jpeg"}};
inline const gui::FileFilter kFlythrough{"Flythrough JSON", {"json"}};
inline const gui::FileFilter kMp4{"MP4 video", {"mp4"}};
inline const gui::FileFilter kGlb{"glTF binary", {"glb"}};
inline const gui::FileFilter kHtmlReport{"HTML report", {"html"}};
inline const gui::FileFilter kReviewSheet{"Review sheet (plain text)", {"txt"}};
inline const gui::FileFilter kUsd{"USD stage", {"usda"}};

inline gui::FileFilter data_and_projects() {
  gui::FileFilter filter{"3D data & projects", kData.extensions};
  filter.extensions.push_back(kProject.extensions.front());
  return filter;
}

}  // namespace qeb::ui::filters
