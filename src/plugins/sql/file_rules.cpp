/*
 * Holds the path rules for SQL database files: where backups go, the check that a path lies inside
 * a folder, and private file creation.
 */
#include "plugins/sql/file_rules.h"

#include <fcntl.h>
#include <unistd.h>

#include "bridge/path_scope.h"

namespace quenlow::plugins::sql {

std::filesystem::path backups_folder_of(const std::filesystem::path& data_folder)
{
    return data_folder / "backups";
}

bridge::Result<void> require_inside(const std::filesystem::path& folder, const std::string& path,
                                    const std::string& what)
{
    auto real_folder = bridge::real_path(folder.string());
    // The folder is resolved through its links first; one that cannot be resolved refuses every
    // path.
    if (real_folder && bridge::admit_path(bridge::PathScope{{*real_folder}, {}}, path))
        return {};
    return bridge::Error{what + " must lie inside " + folder.string() + ": " + path, bridge::ErrorKind::refused};
}

void create_private_file(const std::filesystem::path& path)
{
    // O_EXCL leaves an existing file untouched and O_NOFOLLOW refuses a link; any failure is
    // ignored.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
}

}  // namespace quenlow::plugins::sql
