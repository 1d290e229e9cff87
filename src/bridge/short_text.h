#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace quenlow::bridge {

// Page-supplied text as an error message repeats it: whole when short, else
// its start and a mark, so that a huge value is never echoed back whole.
// Control characters show as \xNN: a NUL would end the message where the
// page reads it, and a line break would start a line of its own.
inline std::string shortened(std::string_view text, std::size_t limit = 200)
{
    std::string shown;
    for (char c : text.substr(0, std::min(limit, text.size()))) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown.push_back(c);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        shown += escaped;
    }
    if (text.size() > limit)
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

}  // namespace quenlow::bridge
