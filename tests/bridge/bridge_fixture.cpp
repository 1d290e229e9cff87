/*
 * Percent-encodes text the way the page's encodeURIComponent does.
 */
#include "bridge_fixture.h"

namespace quenlow::testing {

// The same escapes as the page's encodeURIComponent.
std::string encode_uri_component(const std::string& text)
{
    // Letters, digits and these marks stay; any other byte becomes uppercase %XX, so a space gives
    // "%20".
    static const std::string keep = "-_.!~*'()";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || keep.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
            continue;
        }
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, "%%%02X", c);
        out += buffer;
    }
    return out;
}

}  // namespace quenlow::testing
