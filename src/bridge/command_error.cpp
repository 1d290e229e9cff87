#include "bridge/command_error.h"

#include <exception>

namespace quenlow::bridge {

void fail(const Request& request, std::string_view reason)
{
    throw CommandError(request.cmd + ": " + std::string(reason));
}

void check(const Result<void>& done)
{
    if (!done)
        throw CommandError(done.error());
}

void check(const Request& request, const Result<void>& done)
{
    if (!done)
        fail(request, done.error());
}

void answer_errors(const Reply& reply, const std::string& prefix, const std::function<void()>& work)
{
    try {
        work();
    } catch (const CommandError& error) {
        reply(Outcome::failure(error.what()));
    } catch (const std::exception& error) {
        reply(Outcome::failure(prefix + error.what()));
    }
}

}  // namespace quenlow::bridge
