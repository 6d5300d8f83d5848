/*
 * Runs a whole buffer through one OpenSSL cipher context: choose the cipher by key length,
 * initialise, feed the input in pieces, then finish the last block. The order is fixed because the
 * context carries the chaining state from call to call. Each failure returns at once with its own
 * code and no bytes, and the unique_ptr frees the context on every path.
 */
#include "services/aes_cbc.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace starhop {
namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

const EVP_CIPHER* CipherFor(std::size_t keyLength) {
    if (keyLength == 16) return EVP_aes_128_cbc();
    if (keyLength == 32) return EVP_aes_256_cbc();
    return nullptr;
}

}  // namespace

AesCbcResult RunAesCbc(std::span<const std::uint8_t> input, std::span<const std::uint8_t> key,
                       std::span<const std::uint8_t, 16> iv, AesCbcDirection direction) {
    AesCbcResult result;
    const EVP_CIPHER* cipher = CipherFor(key.size());
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context) {
        result.failure = AesCbcFailure::kNoContext;
        return result;
    }
    // The null cipher is ruled out first, since to EVP_CipherInit_ex a null type means keeping the
    // one already set.
    if (cipher == nullptr || EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(),
                                               direction == AesCbcDirection::kEncrypt ? 1 : 0) != 1) {
        result.failure = AesCbcFailure::kSetUp;
        return result;
    }
    // Padding adds at most one block: 16 bytes encrypt to 32, and 20 bytes also to 32. The surplus
    // is cut off at the end.
    result.bytes.resize(input.size() + 16);
    std::size_t written = 0;
    // 1 GiB fits an int and leaves room for the extra block an update may write out.
    constexpr std::size_t kPiece = 1u << 30;
    for (std::size_t offset = 0; offset < input.size(); offset += kPiece) {
        const std::size_t piece = std::min(kPiece, input.size() - offset);
        int outLength = 0;
        if (EVP_CipherUpdate(context.get(), result.bytes.data() + written, &outLength, input.data() + offset,
                             static_cast<int>(piece)) != 1) {
            result.bytes.clear();
            result.failure = AesCbcFailure::kStep;
            return result;
        }
        written += static_cast<std::size_t>(outLength);
    }
    int finalLength = 0;
    // Encrypting, this writes the padded last block; decrypting, it checks the padding and
    // releases what is left of the block held back by the updates.
    if (EVP_CipherFinal_ex(context.get(), result.bytes.data() + written, &finalLength) != 1) {
        // Bytes deciphered so far are dropped, so a failed result carries no partial text.
        result.bytes.clear();
        result.failure = AesCbcFailure::kPadding;
        return result;
    }
    result.bytes.resize(written + static_cast<std::size_t>(finalLength));
    return result;
}

}  // namespace starhop
