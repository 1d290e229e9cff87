#pragma once

#include <openssl/evp.h>

#include <string>
#include <string_view>

namespace quenlow::assets::testing {

// The CSP source of the bytes, computed here independently of the code under test.
inline std::string openssl_sha256_source(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr);
    unsigned char base64[4 * EVP_MAX_MD_SIZE / 3 + 4];
    int length = EVP_EncodeBlock(base64, digest, static_cast<int>(digest_size));
    return "'sha256-" + std::string(reinterpret_cast<char*>(base64), static_cast<std::size_t>(length)) + "'";
}

}  // namespace quenlow::assets::testing
