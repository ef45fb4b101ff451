#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "gui/painter.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct ImFontAtlas;

namespace qeb::gui {

// A font's size in points is a little more than its em: Inter runs large.
inline constexpr float kEmPerPoint = 0.93f;

inline float line_height(Font font) { return std::round(font.size * 1.2f); }
// From one line of a paragraph to the next.
inline float line_pitch(Font font) { return std::round(font.size * 1.33f); }

// Rasterises glyphs when they are first drawn, so that text can have any size and any character
// of the fonts. They share the toolkit's atlas, which keeps text and shapes in one draw call.
class GlyphCache {
 public:
  // Horizontal positions within a pixel at which a glyph is kept.
  static constexpr int kPhases = 3;

  struct Sprite {
    Rect pixels;  // relative to the pen on the baseline
    Rect uv;
  };

  GlyphCache();
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;

  // Before each frame: rebuilds the atlas when the scale changed or it ran full.
  void prepare(ImFontAtlas& toolkit_atlas, float pixels_per_point);

  float advance(char32_t character, Font font);  // points
  Sprite sprite(char32_t character, Font font, int phase);

  Image atlas() const { return atlas_; }
  uint64_t version() const { return version_; }
  bool full() const { return full_; }

 private:
  struct Glyph {
    FT_FaceRec_* face = nullptr;  // none for a symbol that we draw ourselves
    uint32_t index = 0;
    float advance = 0;  // ems
  };
  struct Coverage;
  // Our part of the atlas, filled row by row.
  struct Shelves {
    glm::ivec2 min{0}, max{0}, pen{0};
    int next_y = 0;
  };

  const Glyph& find(char32_t character, Face face);
  Coverage rasterise(char32_t character, Font font, float shift);
  Sprite pack(const Coverage& coverage);

  FT_LibraryRec_* library_ = nullptr;
  std::array<FT_FaceRec_*, 4> faces_{};  // by FontFile
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::unordered_map<uint64_t, Sprite> sprites_;

  std::shared_ptr<Bitmap> atlas_;
  Shelves shelves_;
  float pixels_per_point_ = 0;
  uint64_t version_ = 0;
  bool full_ = false;
};

}  // namespace qeb::gui
