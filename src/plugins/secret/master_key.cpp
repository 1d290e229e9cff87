#include "plugins/secret/master_key.h"

#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace quenlow::plugins::secret {

MasterKey MasterKey::random()
{
    MasterKey key;
    if (RAND_bytes(key.data(), static_cast<int>(size)) != 1)
        throw std::runtime_error("the system's random source failed");
    return key;
}

MasterKey::~MasterKey()
{
    OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
}

}  // namespace quenlow::plugins::secret
