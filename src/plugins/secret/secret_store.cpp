#include "plugins/secret/secret_store.h"

#include <cstdio>
#include <stdexcept>

#include "plugins/secret/key_file.h"
#include "plugins/secret/keyring.h"
#include "plugins/secret/sealing.h"

namespace quenlow::plugins::secret {

SecretStore::SecretStore(std::filesystem::path config_folder, std::chrono::milliseconds keyring_limit)
    : m_config_folder(std::move(config_folder)), m_keyring_limit(keyring_limit)
{
}

bridge::Bytes SecretStore::protect(const bridge::Bytes& plain)
{
    std::lock_guard lock(m_mutex);
    return seal(keys().front(), plain);
}

bridge::Bytes SecretStore::unprotect(const bridge::Bytes& sealed)
{
    std::lock_guard lock(m_mutex);
    auto plain = open_sealed(keys(), sealed);
    if (!plain)
        throw std::runtime_error("these bytes were not protected by this user's secret storage, or they were changed");
    return std::move(*plain);
}

// Called with the lock held.
const std::vector<MasterKey>& SecretStore::keys()
{
    if (!m_keys.empty())
        return m_keys;
    const std::filesystem::path path = key_file();
    std::optional<MasterKey> file_key = read_key_file(path);
    KeyringAnswer answer = keyring_master_key(m_keyring_limit, [&] { return file_key ? *file_key : MasterKey::random(); });
    switch (answer.status) {
    case KeyringAnswer::Status::found:
        m_keys.push_back(*answer.key);
        if (file_key && !(*file_key == *answer.key))
            m_keys.push_back(*file_key);
        break;
    case KeyringAnswer::Status::stored:
        // The file's key (if there was one) now lives in the keyring.
        m_keys.push_back(*answer.key);
        if (file_key)
            std::filesystem::remove(path);
        break;
    case KeyringAnswer::Status::unavailable:
        std::fprintf(stderr, "[lib] secret storage: %s; the master key is kept in %s\n", answer.reason.c_str(),
                     path.c_str());
        m_keys.push_back(file_key ? *file_key : create_key_file(path, MasterKey::random()));
        break;
    }
    return m_keys;
}

}  // namespace quenlow::plugins::secret
