// Loaded by the web engine into the page's own process. It gives the
// application's top-level document, in its own script world, one function,
// `__quenlowHost(text, deliver)`, that hands the text of a request to the
// program and calls `deliver` with the text of its answer. Frames, other
// worlds and documents of any other origin never get it; the page's bridge
// script takes it at document start and removes the name (page_scripts.cpp).
// Built as a module of its own: the engine's extension headers cannot be
// mixed with the program's.
#include <memory>
#include <string>

#include <gmodule.h>
#include <webkit2/webkit-web-extension.h>

#include "glib/glib_ptr.h"
#include "shell/origin_check.h"
#include "shell/web_process/host_message.h"

namespace {

using quenlow::glib::adopt;
using quenlow::glib::GErrorPtr;
using quenlow::glib::GObjectPtr;

// What the extension keeps between calls: the application's origin. Each page
// counts the documents it has shown (k_document_key), so that an answer meant
// for a document the page has left is dropped rather than delivered to it.
struct ExtensionState {
    WebKitWebExtension* extension = nullptr;
    std::string app_origin;
};

ExtensionState& state()
{
    static ExtensionState the_state;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
    return the_state;
}

// One request on its way: the page it came from, which of its documents, and
// the page's function that takes the answer.
struct InFlight {
    guint64 page_id;
    guint document;
    GObjectPtr<JSCValue> deliver;
};

const char* const k_document_key = "quenlow-document";

guint document_of(WebKitWebPage* page)
{
    return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(page), k_document_key));
}

void on_answer(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<InFlight> call(static_cast<InFlight*>(data));
    GError* raw_error = nullptr;
    auto reply = adopt(webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &raw_error));
    GErrorPtr error(raw_error);
    WebKitWebPage* page = webkit_web_extension_get_page(state().extension, call->page_id);
    if (!page || document_of(page) != call->document)
        return;
    std::string answer = reply ? quenlow::shell::host_answer_of(webkit_user_message_get_parameters(reply.get()))
                               : "0bridge request failed: " + std::string(error ? error->message : "no answer");
    // The page's function answers nothing.
    auto returned = adopt(jsc_value_function_call(call->deliver.get(), G_TYPE_STRING, answer.c_str(), G_TYPE_NONE));
}

void post(const char* text, JSCValue* deliver, gpointer page_id)
{
    WebKitWebPage* page = webkit_web_extension_get_page(state().extension, GPOINTER_TO_SIZE(page_id));
    if (!page || !text || !jsc_value_is_function(deliver))
        return;
    auto call = std::make_unique<InFlight>(
        InFlight{webkit_web_page_get_id(page), document_of(page), adopt(JSC_VALUE(g_object_ref(deliver)))});
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(quenlow::shell::k_host_message, g_variant_new_string(text)), nullptr, on_answer,
        call.release());
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    if (!webkit_frame_is_main_frame(frame))
        return;
    // A new document: answers to the old one's requests are dropped.
    g_object_set_data(G_OBJECT(page), k_document_key, GUINT_TO_POINTER(document_of(page) + 1));
    const char* uri = webkit_frame_get_uri(frame);
    if (!uri || quenlow::shell::origin_of(uri) != state().app_origin)
        return;
    auto context = adopt(webkit_frame_get_js_context_for_script_world(frame, world));
    auto function = adopt(jsc_value_new_function(context.get(), "__quenlowHost", G_CALLBACK(post),
                                                 GSIZE_TO_POINTER(webkit_web_page_get_id(page)), nullptr,
                                                 G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE));
    jsc_context_set_value(context.get(), "__quenlowHost", function.get());
}

}  // namespace

// The program hands over the application's origin ("scheme://host[:port]").
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* user_data)
{
    auto* data = const_cast<GVariant*>(user_data);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE_STRING))
        return;
    state().extension = extension;
    state().app_origin = g_variant_get_string(data, nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}
