// The web engine's other floor for the bridge benchmarks, loaded by
// bare_webview into its page's process: the barest round trip through a
// process extension, as the program's own bridge makes it. The top frame's
// page gets __bareHost(text, deliver), which sends the text to the host as
// a message with reply and calls `deliver` with the answer's text.
#include <gmodule.h>
#include <webkit2/webkit-web-extension.h>

namespace {

WebKitWebExtension* g_extension = nullptr;


void on_answer(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* deliver = static_cast<JSCValue*>(data);
    WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
    if (reply) {
        JSCValue* returned = jsc_value_function_call(
            deliver, G_TYPE_STRING, g_variant_get_string(webkit_user_message_get_parameters(reply), nullptr),
            G_TYPE_NONE);
        if (returned)
            g_object_unref(returned);
        g_object_unref(reply);
    }
    g_object_unref(deliver);
}

void post(const char* text, JSCValue* deliver, gpointer page_id)
{
    WebKitWebPage* page = webkit_web_extension_get_page(g_extension, GPOINTER_TO_SIZE(page_id));
    if (!page || !text)
        return;
    webkit_web_page_send_message_to_view(page, webkit_user_message_new("bare", g_variant_new_string(text)), nullptr,
                                         on_answer, g_object_ref(deliver));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    if (!webkit_frame_is_main_frame(frame))
        return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* function = jsc_value_new_function(context, "__bareHost", G_CALLBACK(post),
                                                GSIZE_TO_POINTER(webkit_web_page_get_id(page)), nullptr, G_TYPE_NONE,
                                                2, G_TYPE_STRING, JSC_TYPE_VALUE);
    jsc_context_set_value(context, "__bareHost", function);
    g_object_unref(function);
    g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension)
{
    g_extension = extension;
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
