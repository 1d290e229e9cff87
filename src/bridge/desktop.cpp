/*
 * Desktop operations for a desktop without a file dialog: choosing files always fails through the
 * callback, and restart starts the same program again with the same arguments and environment,
 * then ends the current process.
 */
#include "bridge/desktop.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <spawn.h>

extern char** environ;

namespace quenlow::bridge {

namespace {

// The arguments this process was started with, read back from the kernel.
std::vector<std::string> own_arguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        // Arguments are NUL-separated; the loop stops at the end, so the final NUL adds no empty
        // argument, while an empty argument between two NULs is kept.
        auto end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

}  // namespace

void Desktop::choose_files(const FileDialogOptions&, std::function<void(FileChoice)> done)
{
    done(Error{"file dialogs are not available on this desktop"});
}

Result<void> Desktop::restart()
{
    std::vector<std::string> args = own_arguments();
    if (args.empty())
        return Error{"cannot read the program's arguments"};
    // The pointers refer into args, which lives until after the spawn call; the null pushed next
    // ends the list as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int result = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns an error number instead of setting errno, hence strerror(result).
    if (result != 0)
        return Error{std::string("cannot start the program again: ") + std::strerror(result)};
    // The new process is already running, so this one ends here and the return below is never
    // reached.
    exit(0);
    return {};
}

}  // namespace quenlow::bridge
