// Content files through decryption, the reader and note generation. An odd first byte encrypts
// the rest first, so that the fuzzer reaches the reader through the cipher as well.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "content/crypto_helper.h"
#include "content/midi_load_error.h"
#include "content/note_generation.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::vector<std::uint8_t> content(rest.begin(), rest.end());
    if ((data[0] & 1) != 0) content = starhop::CryptoHelper::EnCryptContentFile(rest);
    try {
        starhop::NoteGeneration::LoadFileContent(
            content, static_cast<starhop::Difficulty>(data[0] % 5), [](const std::vector<starhop::NoteData>&) {},
            [](const std::string&) {});
    } catch (const starhop::ContentDecryptError&) {
    } catch (const starhop::MidiLoadError&) {}
    return 0;
}
