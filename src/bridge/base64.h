#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/message.h"

namespace quenlow::bridge {

std::string base64_encode(const Bytes& bytes);

// Standard alphabet with padding; empty for anything else.
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace quenlow::bridge
