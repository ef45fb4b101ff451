#include "gui/detail/glyph_cache.h"

#include <ft2build.h>
#include FT_ADVANCES_H
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <imgui.h>
#include <imgui_freetype.h>

#include <cstring>

#include "base/panic.h"
#include "gui/detail/fonts.h"

namespace qeb::gui {
namespace {

constexpr char32_t kReplacementCharacter = U'\uFFFD';
constexpr int kGlyphAreaPoints = 512;
// Light text on a dark ground looks thin when blended in sRGB; this gives the weight back.
constexpr float kCoverageGamma = 0.85f;

// Symbols that the fonts lack, as signed distances in ems from the middle of a capital letter.
struct Symbol {
  char32_t character;
  float (*distance)(Vec2);
};

constexpr float kSymbolAdvanceEms = 0.85f;
constexpr float kSymbolRiseEms = 0.36f;

float arrowhead(Vec2 p) { return std::max(-p.x - 0.24f, 0.5f * p.x + 0.866f * std::abs(p.y) - 0.16f); }

float cross(Vec2 p, float arm) {
  const Vec2 folded{std::max(std::abs(p.x), std::abs(p.y)), std::min(std::abs(p.x), std::abs(p.y))};
  return glm::length(Vec2(std::max(folded.x - arm, 0.0f), folded.y));
}

constexpr Symbol kSymbols[] = {
    {U'⏺', [](Vec2 p) { return glm::length(p) - 0.29f; }},
    {U'⏵', arrowhead},
    {U'⏴', [](Vec2 p) { return arrowhead(-p); }},
    {U'⌖', [](Vec2 p) { return std::min(std::abs(glm::length(p) - 0.27f), cross(p, 0.42f)) - 0.04f; }},
    {U'🗙', [](Vec2 p) { return cross(Vec2(p.x + p.y, p.x - p.y) * 0.7071f, 0.38f) - 0.055f; }},
};

const Symbol* find_symbol(char32_t character) {
  const auto* found = std::ranges::find(kSymbols, character, &Symbol::character);
  return found == std::end(kSymbols) ? nullptr : found;
}

// Text fields are drawn by the toolkit, in the one font that it rasterises itself.
void build_field_font(ImFontAtlas& atlas, float pixels_per_point) {
  static constexpr ImWchar kLatinGreekCyrillic[] = {0x20, 0x24f, 0x370, 0x4ff, 0x2010, 0x203a, 0x20ac, 0x20ac, 0};
  constexpr float kInterLinePerEm = 1.21f;
  const auto data = font_data(FontFile::regular);
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  config.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  const float pixels = std::round(theme::kBody.size * kEmPerPoint * kInterLinePerEm * pixels_per_point);
  atlas.Clear();
  atlas.Flags = ImFontAtlasFlags_NoMouseCursors | ImFontAtlasFlags_NoBakedLines | ImFontAtlasFlags_NoPowerOfTwoHeight;
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas
      .AddFontFromMemoryTTF(const_cast<uint8_t*>(data.data()), static_cast<int>(data.size()), pixels, &config,
                            kLatinGreekCyrillic)
      ->Scale = 1 / pixels_per_point;
}

}  // namespace

struct GlyphCache::Coverage {
  glm::ivec2 offset{0};
  glm::ivec2 size{0};
  std::vector<float> values;
};

GlyphCache::GlyphCache() {
  if (FT_Init_FreeType(&library_) != 0) panic("FreeType did not start");
  for (size_t file = 0; file < faces_.size(); ++file) {
    const auto data = font_data(static_cast<FontFile>(file));
    if (FT_New_Memory_Face(library_, data.data(), static_cast<FT_Long>(data.size()), 0, &faces_[file]) != 0) {
      panic("an embedded font is damaged");
    }
  }
}

GlyphCache::~GlyphCache() { FT_Done_FreeType(library_); }

void GlyphCache::prepare(ImFontAtlas& toolkit_atlas, float pixels_per_point) {
  if (pixels_per_point == pixels_per_point_ && !full_) return;
  pixels_per_point_ = pixels_per_point;
  full_ = false;
  sprites_.clear();

  const int area = kGlyphAreaPoints * static_cast<int>(std::ceil(pixels_per_point));
  build_field_font(toolkit_atlas, pixels_per_point);
  toolkit_atlas.TexDesiredWidth = 2 * area;
  const int reserved = toolkit_atlas.AddCustomRectRegular(2 * area - 2, area);
  unsigned char* rgba = nullptr;
  int width = 0, height = 0;
  toolkit_atlas.GetTexDataAsRGBA32(&rgba, &width, &height);
  atlas_ = std::make_shared<Bitmap>(Bitmap{static_cast<uint32_t>(width),
                                           static_cast<uint32_t>(height),
                                           {rgba, rgba + static_cast<size_t>(width) * height * 4}});
  const ImFontAtlasCustomRect& ours = *toolkit_atlas.GetCustomRectByIndex(reserved);
  shelves_ = {.min = {ours.X, ours.Y}, .max = {ours.X + ours.Width, ours.Y + ours.Height}, .pen = {ours.X, ours.Y}};
  ++version_;
}

const GlyphCache::Glyph& GlyphCache::find(char32_t character, Face face) {
  const uint32_t key = character << 2 | static_cast<uint32_t>(face);
  if (const auto known = glyphs_.find(key); known != glyphs_.end()) return known->second;
  if (find_symbol(character)) return glyphs_[key] = {.advance = kSymbolAdvanceEms};

  for (FT_Face font : {faces_[static_cast<size_t>(face)], faces_[static_cast<size_t>(FontFile::symbols)]}) {
    const FT_UInt index = FT_Get_Char_Index(font, character < U' ' ? U' ' : character);
    FT_Fixed units = 0;
    if (index == 0 || FT_Get_Advance(font, index, FT_LOAD_NO_SCALE, &units) != 0) continue;
    return glyphs_[key] = {font, index, static_cast<float>(units) / font->units_per_EM};
  }
  return glyphs_[key] = find(kReplacementCharacter, face);
}

float GlyphCache::advance(char32_t character, Font font) {
  return find(character, font.face).advance * font.size * kEmPerPoint;
}

GlyphCache::Sprite GlyphCache::sprite(char32_t character, Font font, int phase) {
  const auto eighths = static_cast<uint64_t>(font.size * 8);
  const uint64_t key = eighths << 32 | character << 4 | static_cast<uint32_t>(font.face) << 2 | phase;
  const auto [entry, added] = sprites_.try_emplace(key);
  if (added) entry->second = pack(rasterise(character, font, static_cast<float>(phase) / kPhases));
  return entry->second;
}

GlyphCache::Coverage GlyphCache::rasterise(char32_t character, Font font, float shift) {
  const float em = font.size * kEmPerPoint * pixels_per_point_;
  Coverage coverage;
  if (const Symbol* symbol = find_symbol(character)) {
    const int side = static_cast<int>(em) + 3;
    coverage = {.offset = {-1, 3 - side}, .size = {side, side}};
    const Vec2 middle = glm::floor(Vec2(kSymbolAdvanceEms / 2, -kSymbolRiseEms) * em) + 0.5f;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const Vec2 pixel = Vec2(coverage.offset + glm::ivec2(x, y)) + 0.5f;
        coverage.values.push_back(std::clamp(0.5f - symbol->distance((pixel - middle) / em) * em, 0.0f, 1.0f));
      }
    }
    return coverage;
  }

  const Glyph& glyph = find(character, font.face);
  FT_Set_Char_Size(glyph.face, 0, std::lround(em * 64), 72, 72);
  if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return coverage;
  FT_GlyphSlot slot = glyph.face->glyph;
  FT_Outline_Translate(&slot->outline, std::lround(shift * 64), 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return coverage;
  coverage = {.offset = {slot->bitmap_left, -slot->bitmap_top}, .size = {slot->bitmap.width, slot->bitmap.rows}};
  for (int y = 0; y < coverage.size.y; ++y) {
    for (int x = 0; x < coverage.size.x; ++x) {
      coverage.values.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x] / 255.0f);
    }
  }
  return coverage;
}

GlyphCache::Sprite GlyphCache::pack(const Coverage& coverage) {
  if (coverage.values.empty()) return {};
  glm::ivec2& pen = shelves_.pen;
  if (pen.x + coverage.size.x > shelves_.max.x) pen = {shelves_.min.x, shelves_.next_y};
  if (pen.y + coverage.size.y > shelves_.max.y || pen.x + coverage.size.x > shelves_.max.x) {
    full_ = true;
    return {};
  }
  for (int y = 0; y < coverage.size.y; ++y) {
    for (int x = 0; x < coverage.size.x; ++x) {
      const Colour texel = theme::kWhite.faded(std::pow(coverage.values[y * coverage.size.x + x], kCoverageGamma));
      std::memcpy(&atlas_->rgba[(static_cast<size_t>(pen.y + y) * atlas_->width + pen.x + x) * 4], &texel, 4);
    }
  }
  const Vec2 atlas_size(atlas_->width, atlas_->height);
  const Sprite sprite{Rect::placed(coverage.offset, coverage.size),
                      Rect::placed(Vec2(pen) / atlas_size, Vec2(coverage.size) / atlas_size)};
  shelves_.next_y = std::max(shelves_.next_y, pen.y + coverage.size.y + 1);
  pen.x += coverage.size.x + 1;
  ++version_;
  return sprite;
}

}  // namespace qeb::gui
