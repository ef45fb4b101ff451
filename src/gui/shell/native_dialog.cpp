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

// Writers go by the extension, so the name in a save dialog follows the chosen filter.
void follow_filter(GtkFileChooser* chooser, GParamSpec*, const FileRequest* request) {
  GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
  g_autofree char* name = gtk_file_chooser_get_current_name(chooser);
  if (!chosen || !name || !*name) return;
  for (const FileFilter& filter : request->filters) {
    if (filter.name != gtk_file_filter_get_name(chosen) || filter.extensions.empty()) continue;
    gtk_file_chooser_set_current_name(chooser, fs::path(name).replace_extension(filter.extensions.front()).c_str());
  }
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
  if (!last_folder.empty()) gtk_file_chooser_set_current_folder(chooser, last_folder.c_str());
  if (request.kind == FileRequest::Kind::save && request.filters.size() > 1) {
    g_signal_connect(dialog, "notify::filter", G_CALLBACK(follow_filter), const_cast<FileRequest*>(&request));
  }
  const auto call = [](gpointer function) -> gboolean {
    (*static_cast<std::function<void()>*>(function))();
    return G_SOURCE_CONTINUE;
  };
  const guint timer = g_timeout_add(kWaitingIntervalMs, call, &while_waiting);
  const bool accepted = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
  g_source_remove(timer);

  g_autofree char* name = accepted ? gtk_file_chooser_get_filename(chooser) : nullptr;
  g_object_unref(dialog);
  // Nothing else runs GTK's loop, which still has to take the dialog off the screen.
  while (gtk_events_pending()) gtk_main_iteration();
  if (!name) return std::nullopt;
  last_folder = fs::path(name).parent_path();
  return name;
}

}  // namespace qeb::gui
