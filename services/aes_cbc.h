#pragma once
// AES in CBC mode with PKCS#7 padding over OpenSSL, shared by the content files and the save and
// network texts. It reports what failed and leaves the wording, and any size limit, to the caller:
// each file format has its own errors.
#include <cstdint>
#include <span>
#include <vector>

namespace starhop {

enum class AesCbcDirection { kEncrypt, kDecrypt };

enum class AesCbcFailure {
    kNone,
    kNoContext,
    kSetUp,    // a key that is neither 16 nor 32 bytes, or the cipher refused key or IV
    kStep,     // the cipher refused a block
    kPadding,  // deciphering ended on a padding that does not check out (or on no blocks at all)
};

struct AesCbcResult {
    std::vector<std::uint8_t> bytes;
    AesCbcFailure failure = AesCbcFailure::kNone;
};

// A 16-byte key selects AES-128, a 32-byte key AES-256. Any input length is taken: the bytes go to
// the cipher in pieces that fit its int lengths.
[[nodiscard]] AesCbcResult RunAesCbc(std::span<const std::uint8_t> input, std::span<const std::uint8_t> key,
                                     std::span<const std::uint8_t, 16> iv, AesCbcDirection direction);

}  // namespace starhop
