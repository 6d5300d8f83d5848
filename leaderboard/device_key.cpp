/*
 * Makes, stores and uses Ed25519 key pairs through OpenSSL. A key is held as its raw seed plus the
 * hex of the public key derived from that seed; OpenSSL's own key object is rebuilt from the seed
 * for each signature. Generate and FromPrivateHex both derive the public half with PublicHexOf,
 * and LoadOrCreate builds on those two, so seed and player id belong together. VerifySignature
 * needs only the player id, the message and the signature, and no DeviceKey.
 */
#include "leaderboard/device_key.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "engine/files.h"
#include "leaderboard/sha256.h"

namespace starhop {

namespace {

// Ed25519 seeds and raw public keys are both 32 bytes long, so this also sizes the public key
// buffer and, doubled to 64, the hex player id.
constexpr std::size_t kSeedBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

// These deleters let unique_ptr release the OpenSSL objects on every early return and throw.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPointer = std::unique_ptr<EVP_PKEY, KeyFree>;
using DigestPointer = std::unique_ptr<EVP_MD_CTX, DigestFree>;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Derives the public key from the seed. nullopt when OpenSSL cannot make a key of it, for instance
// because the length is wrong.
std::optional<std::string> PublicHexOf(std::string_view seed) {
    const KeyPointer key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(seed), seed.size()));
    if (!key) return std::nullopt;
    std::string raw(kSeedBytes, '\0');
    // OpenSSL reads this as the buffer's capacity and overwrites it with the number of bytes
    // written.
    std::size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1)
        return std::nullopt;
    raw.resize(length);
    return EncodeHex(raw);
}

}  // namespace

DeviceKey DeviceKey::Generate() {
    std::string seed(kSeedBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(seed.data()), static_cast<int>(seed.size())) != 1)
        throw std::runtime_error("no random source for a device key");
    std::optional<std::string> publicHex = PublicHexOf(seed);
    if (!publicHex) throw std::runtime_error("Ed25519 is not available");
    return DeviceKey(std::move(seed), std::move(*publicHex));
}

std::optional<DeviceKey> DeviceKey::FromPrivateHex(std::string_view hex) {
    std::string seed;
    // DecodeHex takes upper and lower case, so either is accepted here. The size is checked after
    // decoding: 62 digits give 31 bytes and are refused.
    if (!DecodeHex(hex, seed) || seed.size() != kSeedBytes) return std::nullopt;
    std::optional<std::string> publicHex = PublicHexOf(seed);
    if (!publicHex) return std::nullopt;
    return DeviceKey(std::move(seed), std::move(*publicHex));
}

// A file that exists but cannot be read or parsed is left as it is: replacing it with a fresh key
// would change the player's id.
std::optional<DeviceKey> DeviceKey::LoadOrCreate(const std::filesystem::path& path, std::string* error) {
    const auto fail = [&](const std::string& what) -> std::optional<DeviceKey> {
        if (error != nullptr) *error = path.string() + ": " + what;
        return std::nullopt;
    };
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::string text;
        std::string readError;
        if (!engine::ReadFile(path, text, &readError)) return fail("cannot be read (" + readError + ")");
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        // The trailing newline has to be gone by now: 64 digits and a newline make 65 characters,
        // an odd length that DecodeHex refuses.
        std::optional<DeviceKey> key = FromPrivateHex(text);
        if (!key) return fail("is not a device key (64 hex digits)");
        return key;
    }
    // Generate reports failure by throwing, so that case leaves as an exception and not through
    // `error`.
    DeviceKey key = Generate();
    std::string writeError;
    if (!engine::WriteFileAtomic(path, EncodeHex(key.privateSeed_) + "\n", &writeError))
        return fail("cannot be written (" + writeError + ")");
    // The private key is the player's identity: only the owner may read it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return key;
}

std::string DeviceKey::Sign(std::string_view message) const {
    const KeyPointer key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(privateSeed_), privateSeed_.size()));
    const DigestPointer context(EVP_MD_CTX_new());
    std::string signature(kSignatureBytes, '\0');
    std::size_t length = signature.size();
    // Ed25519 does its own hashing, so no digest is named, and it signs the whole message in one
    // call.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, Bytes(message),
                       message.size()) != 1) {
        throw std::runtime_error("Ed25519 signing failed");
    }
    signature.resize(length);
    return EncodeHex(signature);
}

// Lowercase only, which gives each key a single spelling: ids can be compared as plain text.
bool IsPlayerId(std::string_view text) {
    return text.size() == 2 * kSeedBytes && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool VerifySignature(std::string_view playerId, std::string_view message, std::string_view signatureHex) {
    std::string publicKey;
    std::string signature;
    if (!IsPlayerId(playerId) || !DecodeHex(playerId, publicKey) || !DecodeHex(signatureHex, signature) ||
        signature.size() != kSignatureBytes) {
        return false;
    }
    const KeyPointer key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey), publicKey.size()));
    const DigestPointer context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 1 for a match and 0 or a negative number otherwise. Comparing with 1
    // matters, as a negative result would convert to true.
    return EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(message), message.size()) == 1;
}

}  // namespace starhop
