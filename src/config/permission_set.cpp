#include "config/permission_set.h"

namespace quenlow::config {

bridge::Gate make_permission_gate(const Folders&)
{
    return [](const bridge::Request& request) -> std::optional<std::string> {
        return "Command " + request.cmd + " not allowed by ACL";
    };
}

}  // namespace quenlow::config
