#pragma once

#include <string>

#include <glib.h>

namespace quenlow::shell {

// The bridge's messages between the page's process and the program: the
// request is the page's text, the answer "1" and the host's reply text, or
// "0" and the error text; both are one string.
inline constexpr const char* k_host_message = "quenlow-bridge";

// The answer carried by a message's parameters, or an error answer when they
// are not one string.
inline std::string host_answer_of(GVariant* parameters)
{
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING))
        return "0bridge reply cannot be read: the answer is not text";
    return g_variant_get_string(parameters, nullptr);
}

}  // namespace quenlow::shell
