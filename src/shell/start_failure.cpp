/*
 * Shows a modal GTK error dialog that names the product and gives the reason, and blocks until the
 * user closes it. If GTK cannot initialise, it returns without showing anything.
 */
#include "shell/start_failure.h"

#include <gtk/gtk.h>

#include "config/app_info.h"

namespace quenlow::shell {

void show_start_failure(const std::string& reason)
{
    if (!gtk_init_check(nullptr, nullptr))
        return;
    // Passing "%s" as the format shows any percent signs in the product name or reason as they
    // are.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                               (std::string(config::k_product_name) + " 无法启动").c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), config::k_product_name);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace quenlow::shell
