/*
 * Provides an Ed25519 key pair for tests. The private half signs installer content, and the public
 * half, base64 of its raw bytes, is handed to the installer check as the trusted key. The
 * constructor is private, so installed() is the only way to reach the pair.
 */
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <openssl/evp.h>

#include "bridge/base64.h"
#include "plugins/installer/installer_check.h"

namespace quenlow::testing {

// A throw-away update-signing key: made once per test run, installed as the
// key the host trusts, and used to sign test installers.
class TestSigningKey {
public:
    // Every call re-installs the public key, not just the first. The static itself is built only
    // on first use.
    static TestSigningKey& installed()
    {
        static TestSigningKey key;
        plugins::installer::use_public_key(key.m_public);
        return key;
    }

    // Base64 of the detached signature of `content`.
    std::string sign(const std::string& content) const
    {
        // All three null arguments select the one-shot form Ed25519 takes: the whole message is
        // signed, with no separate digest.
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // An Ed25519 signature is 64 bytes; length is in-out, so it starts at the buffer's size.
        bridge::Bytes signature(64);
        std::size_t length = signature.size();
        if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
            EVP_DigestSign(context.get(), signature.data(), &length,
                           reinterpret_cast<const unsigned char*>(content.data()), content.size()) != 1)
            throw std::runtime_error("cannot sign");
        return bridge::base64_encode(signature);
    }

    const std::string& public_key() const { return m_public; }

private:
    // A null key or a failed raw export throws, so an object never exists without a usable pair.
    TestSigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free)
    {
        // A raw Ed25519 public key is 32 bytes.
        bridge::Bytes raw(32);
        std::size_t length = raw.size();
        if (!m_key || EVP_PKEY_get_raw_public_key(m_key.get(), raw.data(), &length) != 1)
            throw std::runtime_error("cannot make a signing key");
        m_public = bridge::base64_encode(raw);
    }

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
    std::string m_public;
};

}  // namespace quenlow::testing
