// Files dragged over the window before they are dropped. GLFW answers the desktop's drag-and-drop messages itself and
// reports only the drop, so the watch sees each message as the display's connection reads it, before GLFW takes it.
#pragma once

#include <array>
#include <vector>

struct GLFWwindow;

namespace qeb::gui {

// One per process, for the one window.
class DragWatch {
 public:
  explicit DragWatch(GLFWwindow* window);
  ~DragWatch();
  DragWatch(const DragWatch&) = delete;
  DragWatch& operator=(const DragWatch&) = delete;

  // Whether files are being dragged over the window, after the messages read so far.
  bool files_hovering();

  struct Message {
    unsigned long window;
    unsigned long type;
    std::array<long, 5> data;
  };
  std::vector<Message> arrived;  // filled by the connection, emptied by `files_hovering`

 private:
  void read(const Message& message);

  unsigned long window_ = 0;
  unsigned long enter_ = 0, position_ = 0, leave_ = 0, drop_ = 0, type_list_ = 0, uri_list_ = 0;
  bool offers_files_ = false;
  bool hovering_ = false;
};

}  // namespace qeb::gui
