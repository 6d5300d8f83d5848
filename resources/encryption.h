#pragma once
// Cipher and hash routines for save texts and network messages: AES-128-CBC with PKCS#7
// padding keyed from a password text, standard Base64 (with padding) as the text form, MD5 hex
// digests and a checksummed text form ("<MD5 of payload>,<payload>", enciphered as a whole).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace starhop {

// Bad Base64, a cipher text that is not whole blocks, or a padding that does not check out.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AES-128-CBC, PKCS#7. The key is the password's UTF-8 bytes cut or zero-filled to 16, and the
// initialisation vector is the same 16 bytes (the stored texts depend on it).
struct CipherConfiguration {
    std::array<std::uint8_t, 16> key{};
    std::array<std::uint8_t, 16> iv{};
};

// Told whether a decipher worked; may be told success and then failure (the last word counts).
using CipherResult = std::function<void(bool success)>;

class Encryption {
public:
    [[nodiscard]] static CipherConfiguration GetCipherConfiguration(std::string_view secretKey);

    [[nodiscard]] static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> plainBytes,
                                                           const CipherConfiguration& cipher);
    // Throws CipherError.
    [[nodiscard]] static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> encryptedData,
                                                           const CipherConfiguration& cipher);

    // Base64 of the enciphered bytes; `result` is never called (kept for symmetry with Decrypt).
    [[nodiscard]] static std::string Encrypt(std::string_view plainText, std::string_view key,
                                             const CipherResult& result = {});
    [[nodiscard]] static std::string Encrypt(std::span<const std::uint8_t> plainBytes, std::string_view key,
                                             const CipherResult& result = {});
    // The deciphered text, or the empty text with the warning "Decode Exception: <why>" logged.
    // `result` hears success once the Base64 decodes, and failure if anything then goes wrong.
    [[nodiscard]] static std::string Decrypt(std::string_view encryptedText, std::string_view key,
                                             const CipherResult& result = {});

    [[nodiscard]] static std::string EncryptNetworkMessage(std::string_view plainText, std::string_view key);
    // The deciphered text, or the empty text with the error "Decode Exception:<why>" logged.
    [[nodiscard]] static std::string DecryptNetworkMessage(std::string_view encryptedText, std::string_view key);

    // 32 upper-case hexadecimal digits.
    [[nodiscard]] static std::string GetMD5Hash(std::string_view plainText);
    [[nodiscard]] static std::string GetMD5Hash(std::span<const std::uint8_t> plainBytes);

    [[nodiscard]] static std::string EncryptWithChecksum(std::string_view plainText, std::string_view key);
    // True with `result` set to the payload when the text deciphers and its digest matches;
    // false with `result` empty for a wrong key, a corrupted text or a mismatching digest alike.
    [[nodiscard]] static bool DecryptWithChecksum(std::string_view encryptedText, std::string_view key,
                                                  std::optional<std::string>& result);

    [[nodiscard]] static std::string ToBase64(std::span<const std::uint8_t> bytes);
    // Standard alphabet with padding; blanks (space, tab, CR, LF) are skipped. Throws CipherError.
    [[nodiscard]] static std::vector<std::uint8_t> FromBase64(std::string_view text);
};

}  // namespace starhop
