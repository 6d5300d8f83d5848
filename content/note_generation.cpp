/*
 * Decrypts a content file in memory and passes the plain bytes to a note generator, which reports
 * through the caller's callbacks. Exceptions from either step pass straight through.
 */
#include "content/note_generation.h"

#include "content/content_note_generator.h"
#include "content/crypto_helper.h"

namespace starhop {

void NoteGeneration::LoadFileContent(std::span<const std::uint8_t> data, Difficulty difficulty,
                                     const std::function<void(const std::vector<NoteData>&)>& callbackNoteData,
                                     const std::function<void(const std::string&)>& errorLog) {
    const std::vector<std::uint8_t> plain = CryptoHelper::DeCryptContentFile(data);
    ContentNoteGenerator generator;
    // The per-time callback is given a no-op, as only the complete note list is forwarded.
    generator.GenerateNotes(
        plain, difficulty, [](float, const std::vector<NoteData>&) {},
        [&](const std::vector<NoteData>& notes) {
            // Calling an empty std::function throws std::bad_function_call, so both wrappers test
            // theirs first.
            if (callbackNoteData) callbackNoteData(notes);
        },
        [&](const std::string& text) {
            if (errorLog) errorLog(text);
        });
}

}  // namespace starhop
