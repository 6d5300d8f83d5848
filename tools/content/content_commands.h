#pragma once
// The commands of starhop-content. Each returns the exit status and writes its result to out;
// failures throw ToolError naming the file and what is wrong.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>

#include "content/note_data.h"

namespace starhop::tools {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Uses the key file when given, else $STARHOP_ASSETS/content_key.json, else the built-in key.
void UseContentKey(const std::optional<std::filesystem::path>& keyFile);

void EncryptCommand(const std::filesystem::path& midiFile, const std::filesystem::path& contentFile);
void DecryptCommand(const std::filesystem::path& contentFile, const std::filesystem::path& midiFile);
void SampleCommand(const std::filesystem::path& midiFile);
// The readers below take a content file or a plain MIDI file alike.
// `json`: one JSON object (or array) in place of the text.
void InfoCommand(const std::filesystem::path& file, bool json, std::ostream& out);
void NotesCommand(const std::filesystem::path& file, Difficulty difficulty, std::ostream& out);
void BeatsCommand(const std::filesystem::path& file, Difficulty difficulty, std::ostream& out);

// The player's own songs in the writable data folder: charts and stores an audio file, lists
// what is stored, removes a song by its id.
void ImportCommand(const std::filesystem::path& file, const std::string& name, Difficulty difficulty, bool json,
                   std::ostream& out);
void ImportedCommand(bool json, std::ostream& out);
void RemoveImportedCommand(const std::string& id, std::ostream& out);

}  // namespace starhop::tools
