/*
 * Checks RunAesCbc against known cipher blocks, by a round trip and by the failures it reports. A
 * result carries a failure code next to its bytes, so the tests look at the code before they trust
 * the bytes. The key's length picks the cipher: 16 and 32 bytes work, and 24 bytes are refused.
 */
#include "services/aes_cbc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using starhop::AesCbcDirection;
using starhop::AesCbcFailure;
using starhop::RunAesCbc;

// Takes two digits a step, so "2b" becomes the byte 43. The i + 1 bound leaves out a lone last
// digit, and std::stoi throws on a pair that holds no hex number.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

constexpr std::array<std::uint8_t, 16> kIv{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The first block of the published CBC examples; the key length picks AES-128 or AES-256.
TEST(AesCbc, KeyLengthSelectsTheCipherAndRoundTrips) {
    struct Case {
        std::string_view key;
        std::string_view firstBlock;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "f58c4c04d6e5f1ba779eabfb5f7bfbd6"},
    };
    const std::vector<std::uint8_t> plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<std::uint8_t> key = FromHex(c.key);
        const auto sealed = RunAesCbc(plain, key, kIv, AesCbcDirection::kEncrypt);
        ASSERT_EQ(sealed.failure, AesCbcFailure::kNone);
        ASSERT_EQ(sealed.bytes.size(), 32u);  // a whole block of padding follows a whole block
        // The second block is encrypted padding, for which the table has no value, so the first 16
        // bytes are compared.
        EXPECT_EQ(std::vector<std::uint8_t>(sealed.bytes.begin(), sealed.bytes.begin() + 16), FromHex(c.firstBlock));
        const auto opened = RunAesCbc(sealed.bytes, key, kIv, AesCbcDirection::kDecrypt);
        ASSERT_EQ(opened.failure, AesCbcFailure::kNone);
        EXPECT_EQ(opened.bytes, plain);
    }
}

TEST(AesCbc, ReportsWhatFailed) {
    const std::vector<std::uint8_t> key(16, 7);
    // 24 bytes is the AES-192 length; it fails at set-up and is not run as one of the other two
    // ciphers.
    EXPECT_EQ(RunAesCbc({}, std::vector<std::uint8_t>(24, 7), kIv, AesCbcDirection::kEncrypt).failure,
              AesCbcFailure::kSetUp);
    // Encryption adds at least one byte of padding even to empty input, so an empty ciphertext has
    // no padding to remove.
    EXPECT_EQ(RunAesCbc({}, key, kIv, AesCbcDirection::kDecrypt).failure, AesCbcFailure::kPadding);

    auto sealed = RunAesCbc(std::vector<std::uint8_t>(20, 1), key, kIv, AesCbcDirection::kEncrypt).bytes;
    // The 20 bytes were padded to 32, so this byte lies in the block that holds the padding, and
    // changing it scrambles that whole block on decryption. Key, vector and data are fixed, which
    // makes the outcome the same on each run.
    sealed.back() ^= 0x5A;
    const auto opened = RunAesCbc(sealed, key, kIv, AesCbcDirection::kDecrypt);
    EXPECT_EQ(opened.failure, AesCbcFailure::kPadding);
    // The first block would still decrypt, but a failed call hands back no partial text.
    EXPECT_TRUE(opened.bytes.empty());
}

}  // namespace
