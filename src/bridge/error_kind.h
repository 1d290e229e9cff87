#pragma once

#include <string_view>

namespace quenlow::bridge {

// Why a command did not do its work, as the page tells failures apart:
// refused, an access, path or permission check said no; invalid, the
// arguments are wrong (missing, of the wrong type, out of range); failed, the
// work was attempted and failed (SQLite, the file system, the network);
// unavailable, the facility is not there on this machine or in this build.
enum class ErrorKind { refused, invalid, failed, unavailable };

// The kind's name in error replies: "refused", "invalid", "failed", "unavailable".
std::string_view kind_name(ErrorKind kind);

}  // namespace quenlow::bridge
