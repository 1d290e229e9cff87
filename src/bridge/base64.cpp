/*
 * Converts between bytes and standard, padded Base64. Encoding packs each three bytes into a
 * 24-bit number and emits four 6-bit indices into the alphabet. Decoding reverses this through a
 * table built from the same alphabet at compile time.
 */
#include "bridge/base64.h"

#include <array>

namespace quenlow::bridge {

namespace {

constexpr std::string_view k_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> decode_table()
{
    std::array<int, 256> table{};
    // Every character outside the alphabet, "=" included, maps to -1, which the decoder treats as
    // invalid.
    table.fill(-1);
    for (std::size_t i = 0; i < k_alphabet.size(); ++i)
        table[static_cast<unsigned char>(k_alphabet[i])] = static_cast<int>(i);
    return table;
}

constexpr auto k_decode = decode_table();

}  // namespace

std::string base64_encode(const Bytes& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += k_alphabet[(n >> 18) & 63];
        out += k_alphabet[(n >> 12) & 63];
        out += k_alphabet[(n >> 6) & 63];
        out += k_alphabet[n & 63];
    }
    // One leftover byte gives two characters and "==", two give three characters and "="; for the
    // single byte 0x4D, n is 0x4D0000, the indices are 19 and 16, and the output is "TQ==".
    if (i < bytes.size()) {
        unsigned n = bytes[i] << 16;
        if (i + 1 < bytes.size())
            n |= bytes[i + 1] << 8;
        out += k_alphabet[(n >> 18) & 63];
        out += k_alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? k_alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> base64_decode(std::string_view text)
{
    // Empty text passes this test and decodes to no bytes.
    if (text.size() % 4 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        // Padding is honoured only in the last group; an "=" anywhere else looks up -1 and fails
        // the decode.
        if (last && text[i + 3] == '=')
            pad = text[i + 2] == '=' ? 2 : 1;
        unsigned n = 0;
        for (int j = 0; j < 4; ++j) {
            char c = text[i + j];
            // Padded positions add zero bits, and the bytes they would fill are not emitted below.
            int value = j >= 4 - pad ? 0 : k_decode[static_cast<unsigned char>(c)];
            if (value < 0)
                return std::nullopt;
            n = (n << 6) | static_cast<unsigned>(value);
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2)
            out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1)
            out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

}  // namespace quenlow::bridge
