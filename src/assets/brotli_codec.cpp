/*
 * Wraps the Brotli library. Compression is one call into a buffer sized to the encoder's
 * worst-case bound. Decompression is a stream loop that doubles its output buffer until the
 * decoder reports the end. The decoder state is owned by a unique_ptr with a deleter, so every
 * return path frees it.
 */
#include "assets/brotli_codec.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <memory>

namespace quenlow::assets {

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> data, int quality)
{
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
    // The bound is 0 when the input is too large to compress in one call.
    if (size == 0)
        return std::nullopt;
    std::vector<std::uint8_t> out(size);
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(), data.data(),
                               &size, out.data()))
        return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed)
{
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state || compressed.empty())
        return std::nullopt;

    // An empty input is refused above, so this first size is at least one and doubling always
    // grows the buffer.
    std::vector<std::uint8_t> out(compressed.size());
    std::size_t produced = 0;
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    for (;;) {
        std::size_t available_out = out.size() - produced;
        std::uint8_t* next_out = out.data() + produced;
        BrotliDecoderResult result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                                   &available_out, &next_out, nullptr);
        // This is the total written so far, because available_out was measured from the buffer's
        // end after the earlier output.
        produced = out.size() - available_out;
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (available_in != 0)
                return std::nullopt;
            out.resize(produced);
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            out.resize(out.size() * 2);
            break;
        default:
            return std::nullopt;
        }
    }
}

}  // namespace quenlow::assets
