#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/message.h"
#include "bridge/result.h"

namespace quenlow::bridge {

// The one way a command fails: an error whose text is the command's reply as
// it stands, a refusal ("forbidden path: ...") or a message that already
// names the command. answer_errors turns it into the command's answer.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws the command's error: the request's command key, then `reason`.
[[noreturn]] void fail(const Request& request, std::string_view reason);

// The value of `result`; throws its failure's text as the command's error
// when it failed, for a text that already says all the page needs.
template <typename T>
T checked(Result<T> result)
{
    if (!result)
        throw CommandError(result.error());
    return std::move(result).value();
}

// Throws the failure's text of `done` as the command's error, if it failed.
void check(const Result<void>& done);

// The value of `result`; throws the command's error with the result's
// reason when it failed.
template <typename T>
T checked(const Request& request, Result<T> result)
{
    if (!result)
        fail(request, result.error());
    return std::move(result).value();
}

// Throws the command's error with the reason `done` failed for, if it did.
void check(const Request& request, const Result<void>& done);

// Runs `work`, which answers through `reply`. A CommandError it throws is
// answered as its text stands; any other exception after `prefix`. Nothing
// is thrown on: no exception may cross back into the GTK main loop or end a
// worker thread, and every request must be answered.
void answer_errors(const Reply& reply, const std::string& prefix, const std::function<void()>& work);

}  // namespace quenlow::bridge
