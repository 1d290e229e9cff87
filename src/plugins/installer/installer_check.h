#pragma once

#include <filesystem>
#include <string_view>

#include "bridge/message.h"

namespace quenlow::plugins::installer {

// Downloaded installers are checked twice: their bytes must carry a detached
// Ed25519 signature from the update-signing key before they are written, and
// only a file that still holds exactly such bytes is opened.

// The update-signing public key (Base64 of the 32 raw bytes): the build's
// QUENLOW_UPDATE_PUBLIC_KEY, unless a test tool names another.
void use_public_key(std::string_view base64);

// Whether `signature` (Base64 of 64 bytes) is the update-signing key's
// signature of exactly `bytes`. False when the build has no key.
bool signature_verifies(const bridge::Bytes& bytes, std::string_view signature);

// Remembers that `path` was written with `bytes` after they verified.
void remember_verified(const std::filesystem::path& path, const bridge::Bytes& bytes);

// Whether the file at `path` holds exactly bytes that verified when written.
bool holds_verified_bytes(const std::filesystem::path& path);

}  // namespace quenlow::plugins::installer
