/*
 * Keeps the program's arguments, without the program name, in one function-local static vector;
 * store fills it and the other two methods read it.
 */
#include "app/command_line.h"

#include <algorithm>

namespace quenlow::app {

namespace {

std::vector<std::string>& stored()
{
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

void CommandLine::store(int argc, char** argv)
{
    // With argc 0 the range is empty; with argc 3 it copies argv[1] and argv[2].
    stored().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const std::vector<std::string>& CommandLine::arguments()
{
    return stored();
}

bool CommandLine::has_flag(const std::string& flag)
{
    const auto& arguments = stored();
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

}  // namespace quenlow::app
