#pragma once
// Content files are the AES-256-CBC (PKCS#7) cipher text of a Standard MIDI File and nothing
// else: no header, no stored IV. Key and IV are the first 48 bytes of PBKDF2-HMAC-SHA1 over the
// SHA-256 of the pass phrase, with the content salt and 1000 iterations.
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace starhop {

class ContentDecryptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ContentCipherKey {
    std::array<std::uint8_t, 32> key{};
    std::array<std::uint8_t, 16> iv{};
};

class CryptoHelper {
public:
    static constexpr int kIterations = 1000;

    // With the key of GlobalKey. Throws ContentDecryptError for a length that is not a whole
    // number of blocks or a padding that does not check out (wrong key or corrupt file).
    [[nodiscard]] static std::vector<std::uint8_t> DeCryptContentFile(std::span<const std::uint8_t> bytesToBeDecrypted);
    [[nodiscard]] static std::vector<std::uint8_t> AES_Decrypt(std::span<const std::uint8_t> bytesToBeDecrypted,
                                                               std::span<const std::uint8_t> passwordBytes);

    // The inverse, for the people who make songs.
    [[nodiscard]] static std::vector<std::uint8_t> EnCryptContentFile(std::span<const std::uint8_t> plain);
    [[nodiscard]] static std::vector<std::uint8_t> AES_Encrypt(std::span<const std::uint8_t> plain,
                                                               std::span<const std::uint8_t> passwordBytes);

    [[nodiscard]] static std::array<std::uint8_t, 32> PasswordBytes(std::string_view passPhrase);
    // Computed once per password and salt, then served from a small cache.
    [[nodiscard]] static ContentCipherKey DeriveKey(std::span<const std::uint8_t> passwordBytes,
                                                    std::span<const std::uint8_t> salt);
};

}  // namespace starhop
