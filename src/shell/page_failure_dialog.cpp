/*
 * Builds the non-modal error box with its two buttons and routes its single answer to one of the
 * two callbacks the caller passed in.
 */
#include "shell/page_failure_dialog.h"

#include <memory>

#include <gtk/gtk.h>

#include "config/app_info.h"

namespace quenlow::shell {

namespace {

enum Response { k_quit = 1, k_reload = 2 };

struct Answers {
    std::function<void()> quit;
    std::function<void()> reload;
};

void on_response(GtkDialog* dialog, gint response, gpointer data)
{
    // The callbacks were handed over when the signal was connected. Adopting them here frees them
    // once this answer is handled. Destroying the box first means no later response can reach the
    // freed pair.
    std::unique_ptr<Answers> answers(static_cast<Answers*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // Every answer but quitting reloads. Closing the box from the window manager sends its own
    // response code, so it also loads the page again.
    if (response == k_quit)
        answers->quit();
    else
        answers->reload();
}

}  // namespace

void show_page_failure(std::function<void()> quit, std::function<void()> reload)
{
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_NONE, "%s", "页面在一分钟内再次意外结束");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             "已保存的内容都不会丢失。可以退出程序，或者重新加载页面。");
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "重新加载", k_reload, "退出", k_quit, nullptr);
    // Quitting is what the box offers: Return chooses it.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), k_quit);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), k_quit));
    gtk_window_set_title(GTK_WINDOW(dialog), config::k_product_name);
    auto answers = std::make_unique<Answers>(Answers{std::move(quit), std::move(reload)});
    // The handler takes over the callbacks' ownership and frees them in on_response.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), answers.release());
    gtk_widget_show(dialog);
}

}  // namespace quenlow::shell
