#pragma once
// The beat-time text a level reads: decimal seconds, ascending, joined by "#".
#include <string>
#include <vector>

#include "content/note_data.h"

namespace starhop {

// Shortest decimal that reads back as the same float, never in exponent form.
[[nodiscard]] std::string FormatSeconds(float seconds);

// The distinct note-on times of the notes, ascending.
[[nodiscard]] std::string BeatTimeText(const std::vector<NoteData>& notes);

}  // namespace starhop
