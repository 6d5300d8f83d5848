/*
 * Computes SHA-256 digests with OpenSSL and converts between raw bytes and hex; encoding writes
 * lowercase, decoding takes either case.
 */
#include "leaderboard/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace starhop {

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    // The digest's 32 bytes become 64 hex digits.
    return EncodeHex({reinterpret_cast<const char*>(digest), length});
}

std::string EncodeHex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // A plain char may be signed, and a negative value would give a negative table index.
        const auto byte = static_cast<unsigned char>(c);
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

bool DecodeHex(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0) return false;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        // A bad digit leaves the bytes decoded so far in `bytes`, so callers must not use it after
        // false.
        if (high < 0 || low < 0) return false;
        // "1f" gives 1 * 16 + 15 = 31.
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

}  // namespace starhop
