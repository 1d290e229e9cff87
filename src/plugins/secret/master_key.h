#pragma once

#include <array>
#include <cstdint>

#include "bridge/result.h"

namespace quenlow::plugins::secret {

// A 256-bit key; wiped from memory when it goes away.
class MasterKey {
public:
    static constexpr std::size_t size = 32;

    // A fresh key from the system's random source; fails when none is to be had.
    static bridge::Result<MasterKey> random();

    MasterKey() = default;
    MasterKey(const MasterKey& other) = default;
    MasterKey& operator=(const MasterKey& other) = default;
    ~MasterKey();

    std::uint8_t* data() { return m_bytes.data(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    bool operator==(const MasterKey& other) const = default;

private:
    std::array<std::uint8_t, size> m_bytes{};
};

}  // namespace quenlow::plugins::secret
