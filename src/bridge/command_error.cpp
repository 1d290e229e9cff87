/*
 * Turns failures into command answers. fail and check throw CommandError, naming_command puts the
 * command key in front of failure messages, and answer_errors catches what a command throws and
 * replies with it.
 */
#include "bridge/command_error.h"

#include <exception>

namespace quenlow::bridge {

void fail(ErrorKind kind, std::string_view reason)
{
    throw CommandError(kind, std::string(reason));
}

void check(const Result<void>& done)
{
    if (!done)
        throw CommandError(done.kind(), done.error());
}

std::string failure_message(const std::string& cmd, ErrorKind kind, std::string_view reason)
{
    // A refusal's text is passed on untouched; any other failure of command "x" with reason "bad"
    // becomes "x: bad".
    if (kind == ErrorKind::refused)
        return std::string(reason);
    return cmd + ": " + std::string(reason);
}

Reply naming_command(std::string cmd, Reply reply)
{
    return [cmd = std::move(cmd), reply = std::move(reply)](Outcome outcome) {
        if (!outcome.ok)
            outcome.error = failure_message(cmd, outcome.kind, outcome.error);
        reply(std::move(outcome));
    };
}

void answer_errors(const Reply& reply, const std::function<void()>& work)
{
    try {
        work();
    } catch (const CommandError& error) {
        reply(Outcome::failure(error.kind(), error.what()));
    } catch (const std::exception& error) {
        reply(Outcome::failure(ErrorKind::failed, error.what()));
    }
}

}  // namespace quenlow::bridge
