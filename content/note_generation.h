#pragma once
// From an encrypted content file to the notes of one difficulty.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "content/note_data.h"

namespace starhop {

class NoteGeneration {
public:
    // Decryption failures (ContentDecryptError) and parse failures (MidiLoadError) are thrown to
    // the caller; only empty plain content reaches errorLog. Either callback may be empty.
    static void LoadFileContent(std::span<const std::uint8_t> data, Difficulty difficulty,
                                const std::function<void(const std::vector<NoteData>&)>& callbackNoteData,
                                const std::function<void(const std::string&)>& errorLog);
};

}  // namespace starhop
