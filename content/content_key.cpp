/*
 * Keeps one pass phrase and salt for the whole process behind a mutex, and reads a JSON file that
 * can replace either. Reading only returns a key; it takes effect once it is passed to
 * GlobalKey::Use. Until then the getters hand out the built-in key.
 */
#include "content/content_key.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

namespace starhop {
namespace {

std::mutex& KeyMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared key, so callers hold KeyMutex for as long as they use it. The
// static starts as the built-in key on the first call.
ContentKey& KeyInUse() {
    static ContentKey key = DefaultContentKey();
    return key;
}

std::vector<std::uint8_t> ParseHex(const std::string& text, const std::string& where) {
    const auto nibble = [&](char c) -> std::uint8_t {
        if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
        throw ContentKeyError(where + " must be hexadecimal digits");
    };
    if (text.empty() || text.size() % 2 != 0) {
        throw ContentKeyError(where + " must be a non-empty even number of hexadecimal digits");
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // The first digit is the high half of the byte: "3e" gives 3 << 4 | 14, which is 62.
        bytes.push_back(static_cast<std::uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1])));
    }
    return bytes;
}

}  // namespace

ContentKey DefaultContentKey() { return {"%kqTrvlm482#Xy!b7Wz=pQ", {0xA7, 0x3E, 0xC5, 0x19, 0xF2, 0x6B, 0x94, 0xD8}}; }

ContentKey ReadContentKeyFile(const std::filesystem::path& path) {
    ContentKey key = DefaultContentKey();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A file that is absent is a normal case, but one that exists and cannot be opened is an
        // error, so an override is not silently ignored.
        if (!std::filesystem::exists(path)) return key;
        throw ContentKeyError(path.string() + ": cannot be read");
    }
    // With false as the last argument the parser reports bad syntax through a discarded value
    // instead of its own exception, which lets the error below name the file.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw ContentKeyError(path.string() + ": not a JSON object");
    }
    if (const auto it = json.find("pass_phrase"); it != json.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            throw ContentKeyError(path.string() + ": \"pass_phrase\" must be a non-empty text");
        }
        key.passPhrase = it->get<std::string>();
    }
    if (const auto it = json.find("salt"); it != json.end()) {
        if (!it->is_string()) throw ContentKeyError(path.string() + ": \"salt\" must be a text");
        // An empty text is rejected by ParseHex, so a salt from the file has at least one byte.
        key.salt = ParseHex(it->get<std::string>(), path.string() + ": \"salt\"");
    }
    return key;
}

std::string GlobalKey::GetMidiKey() {
    std::lock_guard lock(KeyMutex());
    return KeyInUse().passPhrase;
}

ContentKey GlobalKey::Current() {
    std::lock_guard lock(KeyMutex());
    // The copy is made before the lock is released, so both fields come from the same Use call.
    return KeyInUse();
}

void GlobalKey::Use(ContentKey key) {
    std::lock_guard lock(KeyMutex());
    KeyInUse() = std::move(key);
}

}  // namespace starhop
