#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <vector>

#include "bridge/message.h"
#include "bridge/result.h"
#include "plugins/secret/master_key.h"

namespace quenlow::plugins::secret {

// Protects byte strings for the current user under one master key, fetched
// on first use and kept for the life of the process. The key lives in the
// Secret Service; where none answers, in a private file in `config_folder`
// (the host says so once on standard error). Blocking: call it off the main
// thread. Thread-safe.
class SecretStore {
public:
    SecretStore(std::filesystem::path config_folder, std::chrono::milliseconds keyring_limit);

    bridge::Result<bridge::Bytes> protect(const bridge::Bytes& plain);
    // Fails when the bytes were not protected here or were changed.
    bridge::Result<bridge::Bytes> unprotect(const bridge::Bytes& sealed);

    std::filesystem::path key_file() const { return m_config_folder / "master-key"; }

private:
    // Fetches the keys on first use; fails when no key can be had.
    bridge::Result<void> load_keys();

    const std::filesystem::path m_config_folder;
    const std::chrono::milliseconds m_keyring_limit;
    std::mutex m_mutex;
    // The first key seals; any other opens what was sealed before a
    // keyring became available.
    std::vector<MasterKey> m_keys;
};

}  // namespace quenlow::plugins::secret
