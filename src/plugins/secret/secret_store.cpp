/*
 * Implements SecretStore. protect and unprotect each take the mutex, have load_keys fill m_keys
 * once, and pass the keys to the sealing helpers. load_keys reads the key file first. It then asks
 * the keyring, offering the file's key, or else a random one, to store. The keyring's answer
 * decides which keys are kept and whether the file is removed.
 */
#include "plugins/secret/secret_store.h"

#include <cstdio>

#include "plugins/secret/key_file.h"
#include "plugins/secret/keyring.h"
#include "plugins/secret/sealing.h"

namespace quenlow::plugins::secret {

SecretStore::SecretStore(std::filesystem::path config_folder, std::chrono::milliseconds keyring_limit)
    : m_config_folder(std::move(config_folder)), m_keyring_limit(keyring_limit)
{
}

bridge::Result<bridge::Bytes> SecretStore::protect(const bridge::Bytes& plain)
{
    std::lock_guard lock(m_mutex);
    if (auto loaded = load_keys(); !loaded)
        return bridge::Error{loaded.error()};
    // Sealing always uses the first key, which is the keyring's key whenever the keyring answered.
    return seal(m_keys.front(), plain);
}

bridge::Result<bridge::Bytes> SecretStore::unprotect(const bridge::Bytes& sealed)
{
    std::lock_guard lock(m_mutex);
    if (auto loaded = load_keys(); !loaded)
        return bridge::Error{loaded.error()};
    // Every key is tried, so bytes sealed under an older file key still open once the keyring
    // holds a different key.
    return open_sealed(m_keys, sealed);
}

// Called with the lock held.
bridge::Result<void> SecretStore::load_keys()
{
    // An empty list means not loaded yet; every failing path returns before a push, so the next
    // call tries again.
    if (!m_keys.empty())
        return {};
    const std::filesystem::path path = key_file();
    auto read = read_key_file(path);
    if (!read)
        return bridge::Error{read.error()};
    const std::optional<MasterKey>& file_key = *read;
    auto new_key = [&]() -> bridge::Result<MasterKey> {
        if (file_key)
            return *file_key;
        return MasterKey::random();
    };
    auto asked = keyring_master_key(m_keyring_limit, new_key);
    if (!asked)
        return bridge::Error{asked.error()};
    const KeyringAnswer& answer = *asked;
    switch (answer.status) {
    case KeyringAnswer::Status::found:
        m_keys.push_back(*answer.key);
        // The file's key is kept second and its file is left in place.
        if (file_key && !(*file_key == *answer.key))
            m_keys.push_back(*file_key);
        break;
    case KeyringAnswer::Status::stored:
        // The file's key (if there was one) now lives in the keyring.
        m_keys.push_back(*answer.key);
        if (file_key)
            std::filesystem::remove(path);
        break;
    // Without a keyring, an existing file key is used; otherwise a new random key is written to a
    // new file.
    case KeyringAnswer::Status::unavailable: {
        std::fprintf(stderr, "[lib] secret storage: %s; the master key is kept in %s\n", answer.reason.c_str(),
                     path.c_str());
        if (file_key) {
            m_keys.push_back(*file_key);
            break;
        }
        auto fresh = MasterKey::random();
        if (!fresh)
            return bridge::Error{fresh.error()};
        auto created = create_key_file(path, *fresh);
        if (!created)
            return bridge::Error{created.error()};
        m_keys.push_back(*created);
        break;
    }
    }
    return {};
}

}  // namespace quenlow::plugins::secret
