#pragma once
// The pass phrase and salt content files are encrypted with. They are fixed per build: the
// setting assets/content_key.json may override the built-in values, which it carries by default.
// Neither value is ever written to a log.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace starhop {

struct ContentKey {
    std::string passPhrase;
    std::vector<std::uint8_t> salt;

    friend bool operator==(const ContentKey&, const ContentKey&) = default;
};

class ContentKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The setting's name inside the assets folder.
inline constexpr std::string_view kContentKeyFileName = "content_key.json";

[[nodiscard]] ContentKey DefaultContentKey();

// Reads {"pass_phrase": text, "salt": hex text}; a missing file or a missing entry keeps the
// built-in value. Throws ContentKeyError naming the file and the key for anything malformed.
[[nodiscard]] ContentKey ReadContentKeyFile(const std::filesystem::path& path);

// The key in use by the content decryption, shared by every caller of the process.
class GlobalKey {
public:
    [[nodiscard]] static std::string GetMidiKey();
    [[nodiscard]] static ContentKey Current();
    static void Use(ContentKey key);
};

}  // namespace starhop
