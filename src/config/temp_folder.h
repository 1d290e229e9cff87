#pragma once

#include <filesystem>
#include <memory>

#include "bridge/result.h"

namespace quenlow::config {

// The program's private temporary folder: made with a random name (mkdtemp,
// 0700) under the user's runtime folder (else the system's temporary folder)
// the first time it is asked for, so that no folder made in advance by
// someone else can stand in its way. Copies share one folder; safe to ask
// from any thread.
class TempFolder {
public:
    TempFolder() = default;
    // A folder made on first use under `base`.
    static TempFolder under(std::filesystem::path base);
    // A folder that exists already (a test's own).
    static TempFolder existing(std::filesystem::path folder);

    // The folder, made now when it was not yet; fails with the system's reason.
    bridge::Result<std::filesystem::path> get() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace quenlow::config
