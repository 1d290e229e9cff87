#include "shell/gtk_desktop.h"

#include <gtk/gtk.h>

#include "shell/gobject_ptr.h"

namespace quenlow::shell {

namespace {

GtkMessageType message_type(const std::string& kind)
{
    if (kind == "warning")
        return GTK_MESSAGE_WARNING;
    if (kind == "error")
        return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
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
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

bool GtkDesktop::open_uri(const std::string& uri, std::string& error)
{
    GError* raw = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw))
        return true;
    GErrorPtr owned(raw);
    error = owned ? owned->message : "no application could open " + uri;
    return false;
}

void GtkDesktop::exit(int code)
{
    m_request_exit(code);
}

}  // namespace quenlow::shell
