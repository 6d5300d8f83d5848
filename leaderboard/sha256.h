#pragma once
// SHA-256 digests as lowercase hex, for content ids and run ids.
#include <string>
#include <string_view>

namespace starhop {

[[nodiscard]] std::string Sha256Hex(std::string_view bytes);

// Hex `text` as bytes; false when it is not an even number of hex digits.
[[nodiscard]] bool DecodeHex(std::string_view text, std::string& bytes);
[[nodiscard]] std::string EncodeHex(std::string_view bytes);

}  // namespace starhop
