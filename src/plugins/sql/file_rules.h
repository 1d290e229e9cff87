#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "bridge/result.h"

namespace quenlow::plugins::sql {

// Where the files of a connection may lie and how long one statement may run.
// Every database file the page opens or attaches lies inside the data folder;
// a VACUUM INTO snapshot is written only into the backups folder.
struct FileRules {
    std::filesystem::path data_folder;
    std::filesystem::path backups_folder;
    std::chrono::milliseconds statement_limit{30'000};
};

// The backups folder inside the application's data folder.
std::filesystem::path backups_folder_of(const std::filesystem::path& data_folder);

// Succeeds when `path` (absolute) lies inside `folder` once every link is
// followed; otherwise fails with a refusal that names `what` and the path.
bridge::Result<void> require_inside(const std::filesystem::path& folder, const std::string& path,
                                    const std::string& what);

// Creates `path` empty and private (0600) when nothing stands there yet, so
// that SQLite, which creates files readable by everyone, fills a private file
// and gives its journal and WAL files the same mode.
void create_private_file(const std::filesystem::path& path);

}  // namespace quenlow::plugins::sql
