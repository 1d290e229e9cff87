#pragma once

#include <string>
#include <vector>

namespace quenlow::app {

// The program's arguments, stored by main before run_app starts.
class CommandLine {
public:
    static void store(int argc, char** argv);
    static const std::vector<std::string>& arguments();
    static bool has_flag(const std::string& flag);
};

}  // namespace quenlow::app
