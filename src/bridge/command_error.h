#pragma once

#include <stdexcept>

namespace quenlow::bridge {

// An error whose text is the command's reply as it stands: a refusal ("forbidden
// path: ...") or a message that already names the command.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quenlow::bridge
