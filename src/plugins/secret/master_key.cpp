/*
 * Makes master keys from OpenSSL's random source and wipes their bytes on destruction with
 * OPENSSL_cleanse, so the wipe is not dropped as a dead store.
 */
#include "plugins/secret/master_key.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace quenlow::plugins::secret {

bridge::Result<MasterKey> MasterKey::random()
{
    MasterKey key;
    // RAND_bytes returns 1 only on success, and any other value is reported as a failure instead
    // of a key.
    if (RAND_bytes(key.data(), static_cast<int>(size)) != 1)
        return bridge::Error{"the system's random source failed"};
    return key;
}

MasterKey::~MasterKey()
{
    OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
}

}  // namespace quenlow::plugins::secret
