/*
 * Measures bracket depth in one scan over raw JSON text, ignoring brackets inside strings, and
 * words the refusal for text that goes too deep.
 */
#include "bridge/json_depth.h"

namespace quenlow::bridge {

bool json_nests_deeper_than(std::string_view text, std::size_t limit)
{
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped so that an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[" returns true at the third bracket.
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::string too_deep_refusal()
{
    return "the request nests deeper than " + std::to_string(k_max_json_depth) + " levels";
}

}  // namespace quenlow::bridge
