#include "gui/shell/drag_watch.h"

#include <algorithm>
#include <span>
#include <utility>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xatom.h>
// The one header that declares how Xlib turns what it reads into events; it also defines `min` and `max`.
#include <X11/Xlibint.h>
#undef min
#undef max

extern "C" Display* glfwGetX11Display();
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

namespace qeb::gui {
namespace {

// XdndEnter names up to three offered types itself; bit 0 of its flags says that the source lists more in a property.
constexpr long kMoreThanThreeTypes = 1;
constexpr long kMaxListedTypes = 64;

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
WireToEvent decode_client_message = nullptr;
DragWatch* the_watch = nullptr;

// Xlib calls this for every client message it reads, with the display locked: it may copy, but call no Xlib function.
Bool copy_client_message(Display* display, XEvent* event, xEvent* wire) {
  const Bool decoded = decode_client_message(display, event, wire);
  const XClientMessageEvent& message = event->xclient;
  if (decoded && the_watch && event->type == ClientMessage && message.format == 32) {
    DragWatch::Message copy{message.window, message.message_type, {}};
    std::copy_n(message.data.l, copy.data.size(), copy.data.begin());
    the_watch->arrived.push_back(copy);
  }
  return decoded;
}

Atom atom(const char* name) { return XInternAtom(glfwGetX11Display(), name, False); }

bool source_lists(::Window source, Atom list, Atom wanted) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(glfwGetX11Display(), source, list, 0, kMaxListedTypes, False, XA_ATOM, &type, &format, &count,
                     &remaining, &data);
  bool found = false;
  if (data && type == XA_ATOM && format == 32) {
    // Xlib hands 32-bit properties over as longs.
    const std::span atoms(reinterpret_cast<const unsigned long*>(data), count);
    found = std::ranges::count(atoms, wanted) > 0;
  }
  if (data) XFree(data);
  return found;
}

}  // namespace

DragWatch::DragWatch(GLFWwindow* window)
    : window_(glfwGetX11Window(window)),
      enter_(atom("XdndEnter")),
      position_(atom("XdndPosition")),
      leave_(atom("XdndLeave")),
      drop_(atom("XdndDrop")),
      type_list_(atom("XdndTypeList")),
      uri_list_(atom("text/uri-list")) {
  the_watch = this;
  decode_client_message = XESetWireToEvent(glfwGetX11Display(), ClientMessage, copy_client_message);
}

DragWatch::~DragWatch() {
  XESetWireToEvent(glfwGetX11Display(), ClientMessage, decode_client_message);
  the_watch = nullptr;
}

bool DragWatch::files_hovering() {
  for (const Message& message : std::exchange(arrived, {})) {
    if (message.window == window_) read(message);
  }
  return hovering_;
}

void DragWatch::read(const Message& message) {
  if (message.type == enter_) {
    const auto source = static_cast<::Window>(message.data[0]);
    const auto named = std::span(message.data).subspan(2);
    offers_files_ = (message.data[1] & kMoreThanThreeTypes)
                        ? source_lists(source, type_list_, uri_list_)
                        : std::ranges::count(named, static_cast<long>(uri_list_)) > 0;
    hovering_ = offers_files_;
  } else if (message.type == position_) {
    hovering_ = offers_files_;
  } else if (message.type == leave_ || message.type == drop_) {
    hovering_ = false;
  }
}

}  // namespace qeb::gui
