// A surface is one sheet in the stack of the window: the panels, a floating area, a menu.
// The topmost one under the pointer gets its input.
#pragma once

#include "gui/detail/state.h"
#include "gui/layout.h"

namespace qeb::gui {

// Opens the surface that takes the pointer within `rect`; an empty `rect` takes none.
void begin_surface(Id id, Layer layer, Rect rect);
void end_surface();
// Puts the surfaces in the order of their layers. Within a layer, the one clicked last is on top.
void stack_surfaces();

bool pointer_on_this_surface();
bool pointer_on_layer(Layer layer);

Rect clip_rect();
void push_clip(Rect rect);
void pop_clip();

// Lets a container paint behind its content once it knows how large that is.
class Backing {
 public:
  Backing();
  void paint(const std::function<void(const Painter&)>& behind) const;

 private:
  struct Channels;
  std::shared_ptr<Channels> channels_;
};

struct SheetOptions {
  Layer layer = Layer::overlay;
  Frame frame;
  float width = 0;  // of the content; 0 fits it
  float max_width = 0;
  float opacity = 1;
  // The top left corner for a size, frame included.
  std::function<Vec2(Vec2)> position;
};

// A framed surface as large as its content.
Scope sheet(Id id, std::string_view name, SheetOptions options);

// `corner`, moved as little as possible to keep a rectangle of `size` in the window.
Vec2 kept_on_screen(Vec2 corner, Vec2 size);

// Closes `inner`, then `outer`.
Scope nest(Scope outer, Scope inner);

}  // namespace qeb::gui
