#pragma once
// The player's own songs in the writable data folder (<data>/imported/): per song its audio
// (<id>.ogg, <id>.mp3 or <id>.flac: compressed originals as they came, anything else as FLAC)
// and its beat-time text (<id>.beats.txt), and the user catalogue (catalogue.json) listing them
// in import order. The game lists them after the built-in songs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/note_data.h"
#include "import/audio_decoder.h"
#include "import/beat_chart.h"
#include "import/user_catalogue.h"

namespace starhop {

struct ImportRequest {
    std::filesystem::path file;
    std::string name;  // empty: the file's name without its extension
    Difficulty difficulty = Difficulty::Normal;
};

struct ImportResult {
    UserSong song;
    BeatChart chart;
    bool replaced = false;  // the same file had been imported before; its entry was renewed
    std::filesystem::path audio;
    std::filesystem::path beatText;
};

class UserLibrary {
public:
    // <data dir>/imported, or `folder` when given (tests).
    explicit UserLibrary(std::filesystem::path folder = {});

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    // The song's stored audio, whichever form it has; <id>.ogg when there is none.
    [[nodiscard]] std::filesystem::path AudioPath(const std::string& id) const;
    [[nodiscard]] std::filesystem::path BeatTextPath(const std::string& id) const;

    // The catalogue's songs. A catalogue that cannot be read is moved aside (to
    // catalogue.json.damaged) with a warning naming the cause, and the library starts empty.
    [[nodiscard]] std::vector<UserSong> Songs() const;

    // Decodes, charts and stores the file; a file imported before keeps its id and is renewed.
    // Throws ImportError naming the file and the cause; nothing is left behind then.
    ImportResult Import(const ImportRequest& request, const ImportProgress& progress = {});

    // Removes the song and its files; false when there is no song with that id.
    bool Remove(const std::string& id);

private:
    [[nodiscard]] UserCatalogue Load() const;
    void Save(const UserCatalogue& catalogue) const;
    // Deletes every stored form of the song's audio but `keep`.
    void RemoveAudio(const std::string& id, const std::filesystem::path& keep = {}) const;

    std::filesystem::path folder_;
};

// Content id of a file: the first 16 hex digits of its SHA-256. Throws ImportError.
[[nodiscard]] std::string ContentId(const std::filesystem::path& file);

}  // namespace starhop
