/*
 * Seals and opens byte strings with AES-256-GCM through OpenSSL's EVP interface. seal lays out a
 * version byte, a random 12-byte nonce, the ciphertext and a 16-byte tag, and feeds the version
 * byte in as additional authenticated data. open_sealed checks the length and the version, then
 * tries each given key in turn with one reused cipher context until open_with authenticates.
 * Failing under every key gives the same error as a wrong version.
 */
#include "plugins/secret/sealing.h"

#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace quenlow::plugins::secret {

namespace {

constexpr std::uint8_t k_version = 1;
constexpr int k_nonce_size = 12;
constexpr int k_tag_size = 16;
// Adds 29 bytes to every plaintext (1 version byte, 12 nonce bytes and 16 tag bytes), so a 5-byte
// input seals to 34 bytes.
constexpr std::size_t k_overhead = 1 + k_nonce_size + k_tag_size;

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;


std::optional<bridge::Bytes> open_with(EVP_CIPHER_CTX* cipher, const MasterKey& key, const bridge::Bytes& sealed)
{
    // open_sealed has already ensured at least k_overhead bytes, so text_size below is never
    // negative.
    const std::uint8_t* nonce = sealed.data() + 1;
    const std::uint8_t* text = nonce + k_nonce_size;
    const int text_size = static_cast<int>(sealed.size() - k_overhead);
    const std::uint8_t* tag = text + text_size;
    // Sized one byte past the ciphertext, then cut to the decrypted length once decryption
    // succeeds.
    bridge::Bytes plain(static_cast<std::size_t>(text_size) + 1);
    int length = 0;
    int final_length = 0;
    // The first update, with a null output, passes the version byte as additional data, matching
    // seal. The tag must be set before the final call, and the final call is where authentication
    // fails.
    bool ok = EVP_DecryptInit_ex(cipher, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(cipher, nullptr, &length, sealed.data(), 1) == 1 &&
              EVP_DecryptUpdate(cipher, plain.data(), &length, text, text_size) == 1 &&
              EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_SET_TAG, k_tag_size, const_cast<std::uint8_t*>(tag)) == 1 &&
              EVP_DecryptFinal_ex(cipher, plain.data() + length, &final_length) == 1;
    if (!ok) {
        // On a failed tag, the partly decrypted bytes are wiped before they are dropped.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    plain.resize(static_cast<std::size_t>(length + final_length));
    return plain;
}

}  // namespace

bridge::Result<bridge::Bytes> seal(const MasterKey& key, const bridge::Bytes& plain)
{
    bridge::Bytes sealed(k_overhead + plain.size());
    sealed[0] = k_version;
    std::uint8_t* nonce = sealed.data() + 1;
    std::uint8_t* text = nonce + k_nonce_size;
    // A fresh random nonce for every seal, because GCM must never reuse a nonce with the same key.
    if (RAND_bytes(nonce, k_nonce_size) != 1)
        return bridge::Error{"the system's random source failed"};
    Cipher cipher(EVP_CIPHER_CTX_new());
    if (!cipher)
        return bridge::Error{"cannot create a cipher context"};
    int length = 0;
    int final_length = 0;
    // The ciphertext is written in place after the nonce. The tag is fetched after the final call
    // into the last 16 bytes, which starts at text + plain.size().
    bool ok = EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(cipher.get(), nullptr, &length, sealed.data(), 1) == 1 &&
              EVP_EncryptUpdate(cipher.get(), text, &length, plain.data(), static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(cipher.get(), text + length, &final_length) == 1 &&
              EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, k_tag_size, text + plain.size()) == 1;
    if (!ok)
        return bridge::Error{"sealing failed"};
    return sealed;
}

bridge::Result<bridge::Bytes> open_sealed(const std::vector<MasterKey>& keys, const bridge::Bytes& sealed)
{
    const bridge::Error not_ours{"these bytes were not protected by this user's secret storage, or they were changed"};
    if (sealed.size() < k_overhead || sealed[0] != k_version)
        return not_ours;
    Cipher cipher(EVP_CIPHER_CTX_new());
    if (!cipher)
        return bridge::Error{"cannot create a cipher context"};
    // The same context is re-initialized for each key, and the first key that authenticates wins,
    // so bytes sealed under any key in the list can be opened.
    for (const MasterKey& key : keys) {
        if (auto plain = open_with(cipher.get(), key, sealed))
            return std::move(*plain);
    }
    return not_ours;
}

}  // namespace quenlow::plugins::secret
