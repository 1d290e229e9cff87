#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "plugins/secret/master_key.h"

namespace quenlow::plugins::secret {

struct KeyringAnswer {
    enum class Status {
        found,        // the Secret Service holds our key
        stored,       // it held none; the key given was stored there
        unavailable,  // no service answered in time, or its keyring is locked
    };
    Status status = Status::unavailable;
    std::optional<MasterKey> key;
    std::string reason;  // why it is unavailable (never anything secret)
};

// The master key kept in the desktop's Secret Service under the schema
// "com.quenlow.app.MasterKey"; when none is kept, `make_key()` is stored
// there. Never shows a prompt: a locked or missing default keyring counts as
// unavailable, and so does a service that has not answered within `limit`.
// Blocks for at most about `limit`: call it off the main thread. Fails when
// the kept key is damaged or `make_key` fails.
bridge::Result<KeyringAnswer> keyring_master_key(std::chrono::milliseconds limit,
                                                 const std::function<bridge::Result<MasterKey>()>& make_key);

}  // namespace quenlow::plugins::secret
