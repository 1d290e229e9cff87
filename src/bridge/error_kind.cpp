/*
 * Maps each ErrorKind to the lowercase name that error replies carry.
 */
#include "bridge/error_kind.h"

namespace quenlow::bridge {

std::string_view kind_name(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::refused:
        return "refused";
    case ErrorKind::invalid:
        return "invalid";
    case ErrorKind::failed:
        return "failed";
    case ErrorKind::unavailable:
        return "unavailable";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer; it
    // reads as failed.
    return "failed";
}

}  // namespace quenlow::bridge
