#pragma once

#include <filesystem>
#include <optional>

#include "plugins/secret/master_key.h"

namespace quenlow::plugins::secret {

// The master key's file where no Secret Service answers: 32 raw bytes, mode
// 0600, owned by this user. Nothing is followed through a link.

// The key in `path`, or nothing when there is no file. Fails when the file
// is not a private regular file of this user or does not hold exactly one key.
bridge::Result<std::optional<MasterKey>> read_key_file(const std::filesystem::path& path);

// Writes `key` to `path` atomically: the file appears whole or not at all.
// When another process made the file first, its key wins and is returned.
bridge::Result<MasterKey> create_key_file(const std::filesystem::path& path, const MasterKey& key);

}  // namespace quenlow::plugins::secret
