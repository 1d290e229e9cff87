#pragma once

#include <optional>
#include <vector>

#include "bridge/message.h"
#include "bridge/result.h"
#include "plugins/secret/master_key.h"

namespace quenlow::plugins::secret {

// Protected bytes, version 1: the version byte 0x01, a fresh 96-bit nonce,
// the AES-256-GCM ciphertext and its 128-bit tag. The version byte is also
// authenticated, so that a later scheme can never be mistaken for this one.
bridge::Result<bridge::Bytes> seal(const MasterKey& key, const bridge::Bytes& plain);

// The plain bytes; fails when the input is not version 1 or does not
// authenticate under any of the keys.
bridge::Result<bridge::Bytes> open_sealed(const std::vector<MasterKey>& keys, const bridge::Bytes& sealed);

}  // namespace quenlow::plugins::secret
