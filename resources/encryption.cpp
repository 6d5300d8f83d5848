/*
 * Turns texts into enciphered Base64 and back. Encrypting goes from bytes through RunCipher to
 * ToBase64, and decrypting takes the reverse path through FromBase64. The lower steps report
 * failure by throwing CipherError; the text forms of Decrypt and DecryptNetworkMessage catch it,
 * log it and return an empty text, while the encrypting side lets it reach the caller. The
 * checksum pair builds on the text forms and adds an MD5 comparison. No state is shared between
 * calls.
 */
#include "resources/encryption.h"

#include <openssl/evp.h>

#include <algorithm>

#include "engine/log.h"
#include "services/aes_cbc.h"

namespace starhop {
namespace {

// A view without a copy: the text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The one place where both directions meet the cipher; each failure kind becomes a CipherError
// with its own message.
std::vector<std::uint8_t> RunCipher(std::span<const std::uint8_t> input, const CipherConfiguration& cipher,
                                    bool encrypt) {
    // Save and network texts stay within what one cipher call takes.
    if (input.size() > static_cast<std::size_t>(INT32_MAX - 32)) throw CipherError("text too long to encipher");
    // Only deciphering needs whole blocks: 20 bytes leave a remainder of 4 and are refused. When
    // enciphering, the padding fills the last block, so 5 bytes become 16, and 16 become 32.
    if (!encrypt && input.size() % 16 != 0) {
        throw CipherError("cipher text of " + std::to_string(input.size()) + " bytes is not a whole number of blocks");
    }
    AesCbcResult result =
        RunAesCbc(input, cipher.key, cipher.iv, encrypt ? AesCbcDirection::kEncrypt : AesCbcDirection::kDecrypt);
    switch (result.failure) {
        // The explicit move matters: returning a member of a local would otherwise copy the
        // vector.
        case AesCbcFailure::kNone: return std::move(result.bytes);
        case AesCbcFailure::kNoContext: throw CipherError("no cipher context");
        case AesCbcFailure::kSetUp: throw CipherError("cipher set-up failed");
        case AesCbcFailure::kStep: throw CipherError("cipher step failed");
        // Leaves the switch for the throw below, which tells an empty input apart from a bad
        // padding.
        case AesCbcFailure::kPadding: break;
    }
    throw CipherError(input.empty() ? "empty cipher text" : "padding is invalid (wrong key or corrupted text)");
}

}  // namespace

CipherConfiguration Encryption::GetCipherConfiguration(std::string_view secretKey) {
    CipherConfiguration cipher;
    // Bytes past the password's end keep the zeros of the array's initialiser: "abc" gives 61 62
    // 63 in hexadecimal and thirteen zeros. A longer password is cut after 16 bytes, which may
    // fall inside a multi-byte character.
    const std::size_t length = std::min(secretKey.size(), cipher.key.size());
    std::copy_n(Bytes(secretKey).begin(), length, cipher.key.begin());
    cipher.iv = cipher.key;
    return cipher;
}

std::vector<std::uint8_t> Encryption::Encrypt(std::span<const std::uint8_t> plainBytes,
                                              const CipherConfiguration& cipher) {
    return RunCipher(plainBytes, cipher, true);
}

std::vector<std::uint8_t> Encryption::Decrypt(std::span<const std::uint8_t> encryptedData,
                                              const CipherConfiguration& cipher) {
    return RunCipher(encryptedData, cipher, false);
}

std::string Encryption::Encrypt(std::string_view plainText, std::string_view key, const CipherResult& result) {
    return Encrypt(Bytes(plainText), key, result);
}

// A CipherError from the cipher or from ToBase64 passes through to the caller; nothing is logged
// here.
std::string Encryption::Encrypt(std::span<const std::uint8_t> plainBytes, std::string_view key,
                                const CipherResult& /*result*/) {
    return ToBase64(Encrypt(plainBytes, GetCipherConfiguration(key)));
}

std::string Encryption::Decrypt(std::string_view encryptedText, std::string_view key, const CipherResult& result) {
    try {
        const std::vector<std::uint8_t> encrypted = FromBase64(encryptedText);
        if (result) result(true);
        return Text(Decrypt(encrypted, GetCipherConfiguration(key)));
    } catch (const CipherError& error) {
        // Base64 and cipher errors both end here. An enciphered empty text also deciphers to an
        // empty string, so a caller that must tell it from a failure needs the callback.
        engine::LogWarning(std::string("Decode Exception: ") + error.what());
        if (result) result(false);
        return {};
    }
}

std::string Encryption::EncryptNetworkMessage(std::string_view plainText, std::string_view key) {
    return Encrypt(plainText, key);
}

// Same steps as Decrypt, but a failure is logged as an error and there is no callback, so the
// caller sees just the empty text.
std::string Encryption::DecryptNetworkMessage(std::string_view encryptedText, std::string_view key) {
    try {
        return Text(Decrypt(FromBase64(encryptedText), GetCipherConfiguration(key)));
    } catch (const CipherError& error) {
        engine::LogError(std::string("Decode Exception:") + error.what());
        return {};
    }
}

std::string Encryption::GetMD5Hash(std::string_view plainText) { return GetMD5Hash(Bytes(plainText)); }

// The digest bytes become two digits apiece, high half first: byte 0x3C gives "3C". The upper case
// matters, because DecryptWithChecksum compares the digits as text.
std::string Encryption::GetMD5Hash(std::span<const std::uint8_t> plainBytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // A context per call: the digest stays safe to use from any thread.
    if (EVP_Digest(plainBytes.data(), plainBytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
        throw CipherError("MD5 digest failed");
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

// The digest covers the plain payload and sits in front of it, so both are enciphered together.
// The digest's digits contain no comma, which lets the reader split at the first one.
std::string Encryption::EncryptWithChecksum(std::string_view plainText, std::string_view key) {
    return Encrypt(GetMD5Hash(plainText) + "," + std::string(plainText), key);
}

bool Encryption::DecryptWithChecksum(std::string_view encryptedText, std::string_view key,
                                     std::optional<std::string>& result) {
    // Cleared before any work, so a value left from an earlier call cannot pass for this one's
    // result.
    result.reset();
    const std::string text = Decrypt(encryptedText, key);
    // Only the first comma separates: for "<digest>,a,b" the payload is "a,b". A failed decipher
    // yields an empty text without a comma and returns false here. An empty payload is valid as
    // long as its digest matches.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0) return false;
    std::string payload = text.substr(comma + 1);
    if (std::string_view(text).substr(0, comma) != GetMD5Hash(payload)) return false;
    result = std::move(payload);
    return true;
}

std::string Encryption::ToBase64(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX / 4 * 3)) throw CipherError("bytes too long for Base64");
    // Every 3 bytes, or a started group of 3, give 4 digits: 5 bytes need 8. The extra byte takes
    // the terminating zero that EVP_EncodeBlock writes, and the resize below drops it again.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::vector<std::uint8_t> Encryption::FromBase64(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (!IsBlank(c)) digits.push_back(c);
    }
    // Counted after the blanks are gone, so line breaks in the text do not matter, while the '='
    // signs do count.
    if (digits.size() % 4 != 0) throw CipherError("not Base64: length is not a multiple of 4");
    if (digits.size() > static_cast<std::size_t>(INT32_MAX)) throw CipherError("not Base64: text too long");
    // At most two closing '=' are taken as padding. A third one, or one further forward, is left
    // to the digit check below and refused there.
    std::size_t padding = 0;
    while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=') ++padding;
    for (std::size_t i = 0; i + padding < digits.size(); ++i) {
        if (!IsBase64Digit(digits[i])) {
            throw CipherError("not Base64: unexpected character at position " + std::to_string(i));
        }
    }
    std::vector<std::uint8_t> bytes(digits.size() / 4 * 3);
    // An empty text is valid Base64 for no bytes; in Decrypt it is the cipher step that then
    // refuses it.
    if (digits.empty()) return bytes;
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(digits.data()),
                                        static_cast<int>(digits.size()));
    if (decoded < 0) throw CipherError("not Base64");
    // EVP_DecodeBlock counts padding as zero bytes, so they are cut off here: "QQ==" decodes to 3
    // bytes, less 2 for the padding, which leaves 1.
    bytes.resize(static_cast<std::size_t>(decoded) - padding);
    return bytes;
}

}  // namespace starhop
