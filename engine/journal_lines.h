#pragma once
// Reading back a journal of lines (one JSON object a line) that a run left on disk: every line
// is offered to a parser; a line it refuses is named in a warning and skipped, the rest are taken
// in order. A missing file is an empty journal.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"

namespace engine {

// `parse(line, &error)` gives an optional entry; `take(entry)` receives each one it gave.
template <class Parse, class Take>
void ReadJournalLines(const std::filesystem::path& path, Parse parse, Take take) {
    std::ifstream in(path);
    std::size_t number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        if (text.empty()) continue;
        std::string error;
        auto entry = parse(text, &error);
        if (!entry) {
            LogWarning(path.string() + ":" + std::to_string(number) + ": skipped: " + error);
            continue;
        }
        take(std::move(*entry));
    }
}

}  // namespace engine
