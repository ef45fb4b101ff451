// Turning events into the state of a frame, and that state into the responses of widgets.
#pragma once

#include "gui/detail/state.h"

namespace qeb::gui {

// Applies this frame's share of the queued events, to our state and to the toolkit's.
void read_events();

// Whether the pointer is in `rect`, with nothing above it and no other widget holding it.
bool pointer_in(Rect rect);
// The same while a menu is open, which otherwise keeps the pointer to itself.
bool pointer_in_despite_popups(Rect rect);

// Senses hovering alone.
Response sense_hover(Rect rect);
// Senses clicks and drags. Where widgets overlap, the one that asks first gets the pointer.
Response interact(Id id, Rect rect, bool enabled = true);

// Shows `text` once the pointer has rested on the widget.
void offer_hover_text(Id id, const Response& response, std::string_view text);
void draw_hover_text();

// Closes the menus on Escape or a press beside them, which nothing else then sees.
void dismiss_popups();
// Closes the menus whose owner was not drawn in this frame.
void drop_orphaned_popups();

}  // namespace qeb::gui
