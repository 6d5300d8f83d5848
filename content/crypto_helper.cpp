/*
 * Encrypts and decrypts content in memory with AES-256-CBC, using a key and IV derived from a
 * password and a salt. The content file functions hash the current pass phrase into password
 * bytes, while the AES functions take such bytes from the caller. Both ways then go through
 * DeriveKey, which keeps recent results in a process-wide cache under its own mutex, and end in
 * RunCipher, which turns cipher failures into ContentDecryptError. Decryption checks the input's
 * length before any key is derived.
 */
#include "content/crypto_helper.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <mutex>

#include "content/content_key.h"
#include "services/aes_cbc.h"

namespace starhop {
namespace {

// One derivation with the inputs that led to it. Password and salt together are the lookup key, so
// a changed salt never finds an old result.
struct CachedKey {
    std::vector<std::uint8_t> password;
    std::vector<std::uint8_t> salt;
    ContentCipherKey derived;
};

// The mutex guards entries. Clear does not lock by itself: DeriveKey calls it with the mutex
// already held, and the destructor calls it at the end of the process.
struct KeyCache {
    static constexpr std::size_t kEntries = 8;
    std::mutex mutex;
    std::vector<CachedKey> entries;

    ~KeyCache() { Clear(); }
    void Clear() {
        for (CachedKey& entry : entries) {
            // Freed memory keeps its contents, and an ordinary fill before a free may be optimised
            // away. OPENSSL_cleanse is not, so the wipe has to come before entries.clear().
            OPENSSL_cleanse(entry.password.data(), entry.password.size());
            OPENSSL_cleanse(&entry.derived, sizeof(entry.derived));
        }
        entries.clear();
    }
};

KeyCache& Cache() {
    static KeyCache cache;
    return cache;
}

std::vector<std::uint8_t> RunCipher(std::span<const std::uint8_t> input, const ContentCipherKey& key, bool encrypt) {
    AesCbcResult result =
        RunAesCbc(input, key.key, key.iv, encrypt ? AesCbcDirection::kEncrypt : AesCbcDirection::kDecrypt);
    switch (result.failure) {
        // The move is needed because bytes is a member of result; returning it by name alone would
        // copy the buffer.
        case AesCbcFailure::kNone: return std::move(result.bytes);
        case AesCbcFailure::kNoContext:
        case AesCbcFailure::kSetUp: throw ContentDecryptError("cannot set up AES-256-CBC");
        case AesCbcFailure::kStep: throw ContentDecryptError("AES-256-CBC failed");
        // Leaves the switch for the throw below, which also catches a failure value without a
        // case.
        case AesCbcFailure::kPadding: break;
    }
    throw ContentDecryptError("content file does not decrypt: the padding is invalid (wrong key or corrupt file)");
}

// Takes only the salt from the key in use; the pass phrase stays unused because the caller brings
// the password bytes.
ContentCipherKey CurrentKey(std::span<const std::uint8_t> passwordBytes) {
    const ContentKey key = GlobalKey::Current();
    return CryptoHelper::DeriveKey(passwordBytes, key.salt);
}

}  // namespace

std::array<std::uint8_t, 32> CryptoHelper::PasswordBytes(std::string_view passPhrase) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    // SHA-256 yields exactly 32 bytes, so the digest array is filled completely.
    if (EVP_Digest(passPhrase.data(), passPhrase.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw ContentDecryptError("SHA-256 failed");
    }
    return digest;
}

ContentCipherKey CryptoHelper::DeriveKey(std::span<const std::uint8_t> passwordBytes,
                                         std::span<const std::uint8_t> salt) {
    KeyCache& cache = Cache();
    // Held through the derivation too, so threads asking for the same new key compute it once and
    // the later ones find it in the cache.
    std::lock_guard lock(cache.mutex);
    for (const CachedKey& entry : cache.entries) {
        if (std::ranges::equal(entry.password, passwordBytes) && std::ranges::equal(entry.salt, salt)) {
            // Returned by value, since a later call may clear the cache.
            return entry.derived;
        }
    }
    // One run yields 48 bytes: the first 32 become the key and the last 16 the IV. Changing this
    // split or the iteration count makes existing content files unreadable.
    std::array<std::uint8_t, 48> stream{};
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(passwordBytes.data()), static_cast<int>(passwordBytes.size()),
                          salt.data(), static_cast<int>(salt.size()), kIterations, EVP_sha1(),
                          static_cast<int>(stream.size()), stream.data()) != 1) {
        throw ContentDecryptError("PBKDF2 failed");
    }
    ContentCipherKey derived;
    std::copy_n(stream.begin(), 32, derived.key.begin());
    std::copy_n(stream.begin() + 32, 16, derived.iv.begin());
    OPENSSL_cleanse(stream.data(), stream.size());
    // A full cache is emptied as a whole instead of dropping its oldest entry: the ninth distinct
    // pair clears eight entries and is then stored alone.
    if (cache.entries.size() == KeyCache::kEntries) cache.Clear();
    cache.entries.push_back({{passwordBytes.begin(), passwordBytes.end()}, {salt.begin(), salt.end()}, derived});
    return derived;
}

namespace {
void CheckCipherText(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw ContentDecryptError("content file is empty");
    // CBC with padding produces only whole blocks, so a length of 33 cannot be a complete cipher
    // text.
    if (bytes.size() % 16 != 0) {
        throw ContentDecryptError("content file of " + std::to_string(bytes.size()) +
                                  " bytes is not a whole number of 16-byte blocks");
    }
}
}  // namespace

// Pass phrase and salt are read together, so a key changed meanwhile never pairs one's phrase
// with the other's salt.
std::vector<std::uint8_t> CryptoHelper::DeCryptContentFile(std::span<const std::uint8_t> bytesToBeDecrypted) {
    CheckCipherText(bytesToBeDecrypted);
    const ContentKey key = GlobalKey::Current();
    return RunCipher(bytesToBeDecrypted, DeriveKey(PasswordBytes(key.passPhrase), key.salt), false);
}

// The password bytes are used as given, without hashing. To read what EnCryptContentFile wrote,
// pass the result of PasswordBytes, not the raw pass phrase.
std::vector<std::uint8_t> CryptoHelper::AES_Decrypt(std::span<const std::uint8_t> bytesToBeDecrypted,
                                                    std::span<const std::uint8_t> passwordBytes) {
    CheckCipherText(bytesToBeDecrypted);
    return RunCipher(bytesToBeDecrypted, CurrentKey(passwordBytes), false);
}

std::vector<std::uint8_t> CryptoHelper::EnCryptContentFile(std::span<const std::uint8_t> plain) {
    const ContentKey key = GlobalKey::Current();
    return RunCipher(plain, DeriveKey(PasswordBytes(key.passPhrase), key.salt), true);
}

std::vector<std::uint8_t> CryptoHelper::AES_Encrypt(std::span<const std::uint8_t> plain,
                                                    std::span<const std::uint8_t> passwordBytes) {
    return RunCipher(plain, CurrentKey(passwordBytes), true);
}

}  // namespace starhop
