#pragma once

#include <string>
#include <vector>

namespace quenlow::plugins::path_text {

// POSIX path arithmetic on text, without touching the file system. Same
// results as Node's path.posix, except that extname has no leading dot.

std::string normalize(const std::string& path);
std::string join(const std::vector<std::string>& parts);
// Resolved from right to left against `cwd` until a part is absolute.
std::string resolve(const std::vector<std::string>& parts, const std::string& cwd);
std::string dirname(const std::string& path);
// The last component; `suffix` is cut off its end when it is not all of it.
std::string basename(const std::string& path, const std::string& suffix = {});
// The extension without its dot ("txt" for "a.txt"); empty when there is none.
std::string extname(const std::string& path);
bool is_absolute(const std::string& path);

}  // namespace quenlow::plugins::path_text
