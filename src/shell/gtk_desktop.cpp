/*
 * Provides the desktop services over GTK dialogs and GIO: message boxes, opening a URI with the
 * default application, native file choosers, and exit, which only forwards to the callback given
 * at construction. Message boxes and choosers do not block. Each chooser's state lives in a heap
 * ChooserJob that is handed to the response signal and taken back by on_chooser_response, which
 * answers once through the job's callback.
 */
#include "shell/gtk_desktop.h"

#include <filesystem>
#include <memory>

#include <gtk/gtk.h>

#include "glib/glib_ptr.h"

namespace quenlow::shell {

namespace {

GtkMessageType message_type(const std::string& kind)
{
    // Any other kind, including an empty one, shows an information box.
    if (kind == "warning")
        return GTK_MESSAGE_WARNING;
    if (kind == "error")
        return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
}

// One open file chooser; frees itself once it has answered.
struct ChooserJob {
    glib::GObjectPtr<GtkFileChooserNative> chooser;
    std::function<void(bridge::FileChoice)> done;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data)
{
    // Owning the job here frees it, and the chooser reference it holds, when this handler returns.
    std::unique_ptr<ChooserJob> job(static_cast<ChooserJob*>(data));
    std::vector<std::string> paths;
    // Cancelling or closing the dialog answers an empty list, not an error.
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* item = files; item; item = item->next) {
            paths.emplace_back(static_cast<char*>(item->data));
            // Each filename is copied into a std::string before its GLib string is freed; the list
            // itself is freed afterwards.
            g_free(item->data);
        }
        g_slist_free(files);
    }
    job->done(std::move(paths));
}

void add_filters(GtkFileChooser* chooser, const bridge::FileDialogOptions& options)
{
    for (const auto& [name, extensions] : options.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, name.c_str());
        for (const auto& extension : extensions)
            gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

}  // namespace

GtkDesktop::GtkDesktop(std::function<void(int)> request_exit) : m_request_exit(std::move(request_exit)) {}

void GtkDesktop::show_message(const std::string& title, const std::string& text, const std::string& kind)
{
    // Non-modal: the page keeps running while the box is open; the box
    // destroys itself when answered.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(kind),
                                               GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // Whichever button is pressed, the response signal destroys the box.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

bridge::Result<void> GtkDesktop::open_uri(const std::string& uri)
{
    GError* raw = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw))
        return {};
    glib::GErrorPtr owned(raw);
    // The fallback message covers a failure that set no GError.
    return bridge::Error{owned ? owned->message : "no application could open " + uri};
}

void GtkDesktop::choose_files(const bridge::FileDialogOptions& options, std::function<void(bridge::FileChoice)> done)
{
    // Save takes precedence over directory: with both set, a save dialog opens.
    GtkFileChooserAction action = options.save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                      : GTK_FILE_CHOOSER_ACTION_OPEN;
    auto job = std::make_unique<ChooserJob>();
    job->chooser =
        glib::adopt(gtk_file_chooser_native_new(options.title.c_str(), nullptr, action, nullptr, nullptr));
    job->done = std::move(done);
    auto* chooser = GTK_FILE_CHOOSER(job->chooser.get());
    // Save dialogs never allow multiple selection.
    gtk_file_chooser_set_select_multiple(chooser, options.multiple && !options.save);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!options.default_path.empty()) {
        std::filesystem::path path(options.default_path);
        // A save default that is not an existing folder is split into a folder and a file name,
        // e.g. /home/a/report.pdf opens /home/a with the name report.pdf.
        if (options.save && !std::filesystem::is_directory(path)) {
            gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
            gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
        } else {
            // A folder still to be made opens the chooser at the nearest one that exists.
            std::error_code error;
            // The loop climbs, e.g. from /data/new/sub up to /data while the lower folders do not
            // exist. It stops at the root, where a path is its own parent, or at a relative path's
            // first part. The error_code overload keeps a failed check from throwing.
            while (path.has_parent_path() && path != path.parent_path() && !std::filesystem::is_directory(path, error))
                path = path.parent_path();
            gtk_file_chooser_set_current_folder(chooser, path.c_str());
        }
    }
    add_filters(chooser, options);
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(job->chooser.get());
    // The job is released to the signal's data, and on_chooser_response takes ownership of it
    // again.
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), job.release());
    gtk_native_dialog_show(dialog);
}

void GtkDesktop::exit(int code)
{
    m_request_exit(code);
}

}  // namespace quenlow::shell
