#pragma once
// The player's own songs in the writable data folder (<data>/imported/): per song its audio
// (<id>.ogg, <id>.mp3 or <id>.flac: compressed originals as they came, anything else as FLAC),
// its beat-time text (<id>.beats.txt) and its side record (<id>.song.json), and the user
// catalogue (catalogue.json) listing them in import order. The game lists them after the
// built-in songs.
//
// Never losing a song: imports from the game and the tool may run at once (file locks keep
// their catalogue updates apart); a damaged catalogue is kept as a numbered backup and rebuilt
// from the side records; part files and temporaries of writers that died are swept away.
#include <filesystem>
#include <optional>
#include <stop_token>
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
    // What the player should know though the song was imported: a file cut short or damaged
    // part way is imported as far as it is whole.
    std::vector<std::string> warnings;
};

class UserLibrary {
public:
    // <data dir>/imported, or `folder` when given (tests).
    explicit UserLibrary(std::filesystem::path folder = {});

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    // The song's stored audio, whichever form it has; <id>.ogg when there is none.
    [[nodiscard]] std::filesystem::path AudioPath(const std::string& id) const;
    [[nodiscard]] std::filesystem::path BeatTextPath(const std::string& id) const;
    [[nodiscard]] std::filesystem::path RecordPath(const std::string& id) const;

    // The catalogue's songs. A catalogue that cannot be read is kept aside as
    // catalogue.json.damaged-N (the next free number) with a warning naming the cause, and a new
    // one is rebuilt from the songs' side records; so is a missing one while side records remain.
    [[nodiscard]] std::vector<UserSong> Songs() const;

    // Decodes, charts and stores the file; a file imported before keeps its id and is renewed.
    // Throws ImportError naming the file and the cause, ImportCancelled once `stop` is
    // requested; nothing is left behind then.
    ImportResult Import(const ImportRequest& request, const ImportProgress& progress = {},
                        const std::stop_token& stop = {});

    // Removes the song and its files; false when there is no song with that id.
    bool Remove(const std::string& id);

    // Deletes the part files and temporaries that writers who died left behind; does nothing
    // while any writer works. How many files went.
    [[nodiscard]] int SweepLeftovers() const;

private:
    [[nodiscard]] UserCatalogue Load() const;
    // Under the catalogue lock: the catalogue as it is, rebuilt when damaged or missing.
    [[nodiscard]] UserCatalogue LoadLocked() const;
    [[nodiscard]] UserCatalogue Rebuild() const;
    // Writes the catalogue, and a side record for any song that has none yet (libraries from
    // before side records).
    void Save(const UserCatalogue& catalogue) const;
    [[nodiscard]] std::filesystem::path LockPath(const char* name) const;
    // Deletes every stored form of the song's audio but `keep`.
    void RemoveAudio(const std::string& id, const std::filesystem::path& keep = {}) const;

    std::filesystem::path folder_;
};

// Content id of a file: the first 16 hex digits of its SHA-256. Throws ImportError.
[[nodiscard]] std::string ContentId(const std::filesystem::path& file);

}  // namespace starhop
