#include "gui/shell/native_dialog.h"

#include <gtk/gtk.h>

#include "base/log.h"

namespace qeb::gui {
namespace {

constexpr guint kWaitingIntervalMs = 50;

bool start_gtk() {
  gtk_disable_setlocale();  // Files are written with decimal points in every language.
  if (!gtk_init_check(nullptr, nullptr)) return false;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  return true;
}

// "*.[lL][aA][sS]": scanners write extensions in either case.
std::string pattern_of(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) pattern += {'[', g_ascii_tolower(c), g_ascii_toupper(c), ']'};
  return pattern;
}

GtkFileChooserNative* create_dialog(const FileRequest& request) {
  constexpr std::pair<const char*, GtkFileChooserAction> kKinds[] = {
      {"Open", GTK_FILE_CHOOSER_ACTION_OPEN},
      {"Save", GTK_FILE_CHOOSER_ACTION_SAVE},
      {"Choose a folder", GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER}};
  const auto [title, action] = kKinds[static_cast<size_t>(request.kind)];
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title, nullptr, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  for (const FileFilter& filter : request.filters) {
    GtkFileFilter* native = gtk_file_filter_new();
    gtk_file_filter_set_name(native, filter.name.c_str());
    for (const std::string& extension : filter.extensions)
      gtk_file_filter_add_pattern(native, pattern_of(extension).c_str());
    gtk_file_chooser_add_filter(chooser, native);
  }
  if (request.kind == FileRequest::Kind::save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    const std::filesystem::path proposed = request.default_name;
    if (proposed.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, proposed.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, proposed.filename().c_str());
  }
  return dialog;
}

std::optional<std::string> chosen_extension(GtkFileChooser* chooser, const FileRequest& request) {
  GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
  for (const FileFilter& filter : request.filters) {
    const bool in_force = !chosen || filter.name == gtk_file_filter_get_name(chosen);
    if (in_force && !filter.extensions.empty()) return filter.extensions.front();
  }
  return std::nullopt;
}

// Writers go by the extension, so the name in a save dialog follows the chosen filter.
void follow_filter(GtkFileChooser* chooser, GParamSpec*, const FileRequest* request) {
  const auto extension = chosen_extension(chooser, *request);
  g_autofree char* name = gtk_file_chooser_get_current_name(chooser);
  if (!extension || !name || !*name) return;
  gtk_file_chooser_set_current_name(chooser, fs::path(name).replace_extension(*extension).c_str());
}

// GTK returns a name as it was typed. One without an extension gets that of its filter, or no dialog would list the
// file and no reader would know it.
std::optional<fs::path> ask_for_path(GtkFileChooserNative* dialog, const FileRequest& request) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  while (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    g_autofree char* name = gtk_file_chooser_get_filename(chooser);
    if (!name) break;
    fs::path path = name;
    const auto extension = request.kind == FileRequest::Kind::save ? chosen_extension(chooser, request) : std::nullopt;
    if (!extension || path.has_extension()) return path;
    path.replace_extension(*extension);
    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return path;
    // The user has not yet agreed to overwrite this one.
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> run_native_dialog(const FileRequest& request, std::function<void()> while_waiting) {
  static const bool started = start_gtk();
  static fs::path last_folder;
  if (!started) {
    log::error("qeb_gui", "the file dialog could not reach the display");
    return std::nullopt;
  }

  GtkFileChooserNative* dialog = create_dialog(request);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  const bool folder_proposed = fs::path(request.default_name).has_parent_path();
  if (!folder_proposed && !last_folder.empty()) gtk_file_chooser_set_current_folder(chooser, last_folder.c_str());
  if (request.kind == FileRequest::Kind::save && request.filters.size() > 1) {
    g_signal_connect(dialog, "notify::filter", G_CALLBACK(follow_filter), const_cast<FileRequest*>(&request));
  }
  const auto call = [](gpointer function) -> gboolean {
    (*static_cast<std::function<void()>*>(function))();
    return G_SOURCE_CONTINUE;
  };
  const guint timer = g_timeout_add(kWaitingIntervalMs, call, &while_waiting);
  const auto path = ask_for_path(dialog, request);
  g_source_remove(timer);

  g_object_unref(dialog);
  // Nothing else runs GTK's loop, which still has to take the dialog off the screen.
  while (gtk_events_pending()) gtk_main_iteration();
  if (path) last_folder = path->parent_path();
  return path;
}

}  // namespace qeb::gui
