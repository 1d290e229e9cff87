/*
 * Keeps the update-signing key and a record of the installer files that were written with verified
 * bytes. signature_verifies checks a detached Ed25519 signature with OpenSSL against the key as it
 * stands at call time. After the caller writes verified bytes, remember_verified stores their
 * SHA-256; holds_verified_bytes later reads the file again and compares hashes, so a file changed
 * since then fails. g_lock is held only while the globals are read or written, never while
 * hashing, reading files or verifying.
 */
#include "plugins/installer/installer_check.h"

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <openssl/evp.h>

#include "bridge/base64.h"

#ifndef QUENLOW_UPDATE_PUBLIC_KEY
#define QUENLOW_UPDATE_PUBLIC_KEY ""
#endif

namespace quenlow::plugins::installer {

namespace {

using Digest = std::array<unsigned char, 32>;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The process's one record of verified installers, and the key they are
// checked with; every use holds g_lock.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
std::mutex g_lock;
std::string g_key = QUENLOW_UPDATE_PUBLIC_KEY;
// Maps each written path to the SHA-256 of its verified bytes; remembering a path again replaces
// the older digest.
std::map<std::filesystem::path, Digest> g_verified;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

std::optional<Digest> sha256(const bridge::Bytes& bytes)
{
    Digest digest{};
    unsigned int length = 0;
    // Only a return of 1 is success; any other result gives no digest, which callers treat as not
    // verified.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    return digest;
}

std::optional<bridge::Bytes> read_all(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // The extra parentheses keep the first argument from being read as a function declaration.
    bridge::Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reaching end of file sets eofbit and failbit, which is normal here; only badbit marks a read
    // error.
    if (file.bad())
        return std::nullopt;
    return bytes;
}

}  // namespace

void use_public_key(std::string_view base64)
{
    std::lock_guard guard(g_lock);
    g_key = base64;
}

bool signature_verifies(const bridge::Bytes& bytes, std::string_view signature)
{
    std::string key_text;
    {
        std::lock_guard guard(g_lock);
        // The key is copied under the lock so that decoding and verifying run without it, and a
        // concurrent use_public_key cannot change the key during a check.
        key_text = g_key;
    }
    auto key_bytes = bridge::base64_decode(key_text);
    auto signature_bytes = bridge::base64_decode(signature);
    // Ed25519 needs a 32-byte public key and a 64-byte signature; any other size, or text that
    // does not decode, fails before OpenSSL is called.
    if (!key_bytes || key_bytes->size() != 32 || !signature_bytes || signature_bytes->size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key_bytes->data(), key_bytes->size()));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!key || !context)
        return false;
    // Ed25519 verifies in one shot: no digest is named and the whole message goes to
    // EVP_DigestVerify at once; only a result of exactly 1 means the signature is valid.
    return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature_bytes->data(), signature_bytes->size(), bytes.data(), bytes.size()) == 1;
}

void remember_verified(const std::filesystem::path& path, const bridge::Bytes& bytes)
{
    auto digest = sha256(bytes);
    std::lock_guard guard(g_lock);
    // When hashing fails, any older record for the path is dropped, so an earlier digest cannot
    // vouch for the new bytes.
    if (digest)
        g_verified[path] = *digest;
    else
        g_verified.erase(path);
}

bool holds_verified_bytes(const std::filesystem::path& path)
{
    std::optional<Digest> expected;
    {
        std::lock_guard guard(g_lock);
        auto found = g_verified.find(path);
        if (found == g_verified.end())
            return false;
        expected = found->second;
    }
    // The file is read again on every call, so a file replaced or altered after it was written no
    // longer matches.
    auto bytes = read_all(path);
    if (!bytes)
        return false;
    auto digest = sha256(*bytes);
    return digest && *digest == *expected;
}

}  // namespace quenlow::plugins::installer
