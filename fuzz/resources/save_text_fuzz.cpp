// Any text either deciphers or comes back as a failure (empty text, the input itself, false);
// nothing may crash, and what we encipher must decipher to itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/log.h"
#include "resources/encryption.h"
#include "resources/file_utilities.h"
#include "resources/save_text_key.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        engine::SetLogToStderr(false);
        starhop::SaveTextKey::Use(starhop::SaveTextKey::BuiltIn());
        return true;
    }();
    (void)once;
    using starhop::Encryption;
    const std::string text(reinterpret_cast<const char*>(data), size);

    (void)starhop::FileUtilities::DecodeData(text);
    (void)Encryption::DecryptNetworkMessage(text, "network");
    std::optional<std::string> payload;
    if (Encryption::DecryptWithChecksum(text, "checksum", payload) && !payload) __builtin_trap();
    try {
        (void)Encryption::FromBase64(text);
    } catch (const starhop::CipherError&) {}

    if (starhop::FileUtilities::DecodeData(starhop::FileUtilities::EncodeData(text)) != text) __builtin_trap();
    std::optional<std::string> back;
    if (!Encryption::DecryptWithChecksum(Encryption::EncryptWithChecksum(text, text), text, back) || back != text) {
        __builtin_trap();
    }
    return 0;
}
