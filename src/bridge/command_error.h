#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/message.h"
#include "bridge/result.h"

namespace quenlow::bridge {

// The one way a command fails: its kind and its reason. The router names the
// command in front of the reason (see answer_for), so a handler says only
// what was wrong; answer_errors turns it into the command's answer.
class CommandError : public std::runtime_error {
public:
    CommandError(ErrorKind kind, const std::string& reason) : std::runtime_error(reason), m_kind(kind) {}

    ErrorKind kind() const { return m_kind; }

private:
    ErrorKind m_kind;
};

// Throws the command's error of `kind` with `reason`.
[[noreturn]] void fail(ErrorKind kind, std::string_view reason);

// The value of `result`; throws its failure, with its kind, as the command's
// error when it failed.
template <typename T>
T checked(Result<T> result)
{
    if (!result)
        throw CommandError(result.kind(), result.error());
    return std::move(result).value();
}

// Throws the failure of `done`, with its kind, as the command's error, if it failed.
void check(const Result<void>& done);

// The message a failure of the command `cmd` is answered with: a refusal's
// text as it stands (the permission set's fixed texts, which say what was
// refused), any other reason after the command key, "plugin:sql|execute: ...".
std::string failure_message(const std::string& cmd, ErrorKind kind, std::string_view reason);

// `reply` for the request `cmd`, through which every failure is answered with
// the message failure_message makes of its reason.
Reply naming_command(std::string cmd, Reply reply);

// Runs `work`, which answers through `reply`. A CommandError it throws is
// answered with its kind, any other exception as failed. Nothing is thrown
// on: no exception may cross back into the GTK main loop or end a worker
// thread, and every request must be answered.
void answer_errors(const Reply& reply, const std::function<void()>& work);

}  // namespace quenlow::bridge
