#pragma once
// A player's anonymous identity: an Ed25519 key pair made on the device. The public key (64 hex
// digits) is the player id the score server knows; the private key never leaves the device and
// signs every submission. No password, no personal data.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace starhop {

class DeviceKey {
public:
    // A fresh random key.
    [[nodiscard]] static DeviceKey Generate();
    // The key stored at `path`, or a new one written there (owner-only permissions). nullopt with
    // `error` naming the file when it cannot be read, is no key, or cannot be written.
    [[nodiscard]] static std::optional<DeviceKey> LoadOrCreate(const std::filesystem::path& path, std::string* error);
    // From the 32-byte private seed as 64 hex digits (tests, tools); nullopt when it is not one.
    [[nodiscard]] static std::optional<DeviceKey> FromPrivateHex(std::string_view hex);

    [[nodiscard]] const std::string& playerId() const { return publicHex_; }
    // The 64-byte signature of `message`, as 128 hex digits.
    [[nodiscard]] std::string Sign(std::string_view message) const;

private:
    DeviceKey(std::string privateSeed, std::string publicHex)
        : privateSeed_(std::move(privateSeed)), publicHex_(std::move(publicHex)) {}
    std::string privateSeed_;  // 32 raw bytes
    std::string publicHex_;
};

// Whether `signatureHex` is `playerId`'s signature of `message`. False for malformed ids or
// signatures as well.
[[nodiscard]] bool VerifySignature(std::string_view playerId, std::string_view message, std::string_view signatureHex);

// A player id: 64 lowercase hex digits.
[[nodiscard]] bool IsPlayerId(std::string_view text);

}  // namespace starhop
