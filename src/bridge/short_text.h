#pragma once

#include <string>
#include <string_view>

namespace quenlow::bridge {

// Page-supplied text as an error message repeats it: whole when short, else
// its start and a mark, so that a huge value is never echoed back whole.
inline std::string shortened(std::string_view text, std::size_t limit = 200)
{
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, limit)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace quenlow::bridge
