#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlow::bridge {

// Requests nested deeper than this are refused before they are parsed: the
// parser and every walk over a value recurse once per level.
inline constexpr std::size_t k_max_json_depth = 512;

// True when the arrays and objects of JSON text `text` nest deeper than
// `limit`. One pass without recursion; brackets inside strings do not count.
bool json_nests_deeper_than(std::string_view text, std::size_t limit = k_max_json_depth);

// The refusal for such a request.
std::string too_deep_refusal();

}  // namespace quenlow::bridge
