/*
 * Keeps a folder of imported songs consistent while several processes may read and change it.
 * Importing hashes the file for its id, decodes and charts it into part files, then renames these
 * into place under the catalogue lock and saves the catalogue last. Changing the catalogue takes
 * the writers lock shared and then the catalogue lock exclusively; sweeping takes the writers lock
 * exclusively, so it runs only when nobody writes. Reading needs no lock as long as the catalogue
 * parses; otherwise it is mended under both locks.
 */
#include "import/user_library.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/audio_format.h"
#include "engine/audio_stream.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "import/import_error.h"
#include "import/library_lock.h"

// Sections: helpers (names, part files, renames, damaged copies, content ids) · paths and audio
// files · loading, rebuilding and saving the catalogue · sweeping leftovers · Import · Remove.

namespace starhop {

namespace {

constexpr const char* kCatalogueFile = "catalogue.json";
constexpr const char* kCatalogueLock = "catalogue.lock";
constexpr const char* kWritersLock = "writers.lock";
constexpr std::string_view kRecordExtension = ".song.json";
constexpr std::size_t kMaxNameLength = 80;
// Shares of the progress bar, from the time each step takes for a three-minute song: reading
// (and for PCM storing as FLAC) about a third, charting the rest but the final renames.
constexpr float kDecodeShare = 0.3F;
constexpr float kChartShare = 0.65F;

// A display name: no control characters, at most kMaxNameLength bytes, never cut inside a
// UTF-8 sequence, never empty.
std::string CleanName(const std::string& wanted, const std::filesystem::path& file) {
    std::string name;
    // The cast matters: where char is signed, UTF-8 bytes from 0x80 up are negative and would be
    // dropped as control characters.
    for (const char c : wanted.empty() ? file.stem().string() : wanted) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name += c;
    }
    if (name.size() > kMaxNameLength) {
        // name[cut] is the first byte to go. If it is a continuation byte, its character began
        // before the cut, so the cut moves back to the lead byte: with a two-byte character at 79
        // and 80, cut goes from 80 to 79 and the character is dropped whole.
        std::size_t cut = kMaxNameLength;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    // Trimmed after the cut, which can leave a space at the end. A name of nothing but spaces
    // becomes empty and takes the fallback below.
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    return name.empty() ? std::string("Imported song") : name;
}

// A missing file is no error, and a failure is ignored: PartFiles calls this from its destructor,
// which may run while an exception unwinds.
void RemoveQuietly(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

// Removes the files of an import that did not finish.
class PartFiles {
public:
    void Add(const std::filesystem::path& path) { paths_.push_back(path); }
    void Keep() { paths_.clear(); }
    ~PartFiles() {
        for (const auto& path : paths_) RemoveQuietly(path);
    }
    PartFiles() = default;
    PartFiles(const PartFiles&) = delete;
    PartFiles& operator=(const PartFiles&) = delete;

private:
    std::vector<std::filesystem::path> paths_;
};

// An existing target is replaced, which is how a repeated import renews its files. `source` serves
// only the message.
void Rename(const std::filesystem::path& from, const std::filesystem::path& to, const std::filesystem::path& source) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) throw ImportError(source.string() + ": cannot store " + to.string() + " (" + error.message() + ")");
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// What a writer leaves while it works: its part files and WriteFileAtomic's temporaries.
bool IsLeftover(const std::string& name) { return EndsWith(name, ".part") || name.find(".tmp-") != std::string::npos; }

// The first free catalogue.json.damaged-N, so one damage never overwrites the last one's copy.
std::filesystem::path BackupPath(const std::filesystem::path& catalogue) {
    for (int n = 1;; ++n) {
        std::filesystem::path path = catalogue;
        path += ".damaged-" + std::to_string(n);
        std::error_code error;
        if (!std::filesystem::exists(path, error)) return path;
    }
}

void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw ImportError(from.string() + ": cannot copy to " + to.string() + " (" + error.message() + ")");
}

}  // namespace

// Turns the first 8 bytes of the digest into 16 digits. The same bytes give the same id under any
// file name, which is how Import knows a song it already has.
std::string ContentId(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ImportError(file.string() + ": cannot be read");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        throw ImportError(file.string() + ": cannot compute its content id");
    }
    std::vector<char> buffer(1 << 16);
    // The last read usually comes up short and sets eof and fail; its bytes still count, so gcount
    // decides what is hashed before the loop ends.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0) EVP_DigestUpdate(context.get(), buffer.data(), got);
    }
    if (in.bad()) throw ImportError(file.string() + ": cannot be read");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (std::size_t i = 0; i < 8; ++i) {
        // High half first: 0xA7 gives "a7". Lowercase digits are what IsContentId accepts.
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 0xF];
    }
    return id;
}

UserLibrary::UserLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {
    // folder_ stays empty when there is no data folder either; loading, sweeping and removing then
    // find nothing, and Import refuses.
    if (folder_.empty()) {
        const std::filesystem::path data = engine::DataDir();
        if (!data.empty()) folder_ = data / "imported";
    }
}

// Looks on disk each time, as the form can change with a new import. If several forms are there,
// the first in the format list wins, so Import deletes the others.
std::filesystem::path UserLibrary::AudioPath(const std::string& id) const {
    for (const engine::AudioFormat& format : engine::kStreamedAudioFormats) {
        std::filesystem::path path = folder_ / (id + std::string(format.extension));
        if (engine::FileExists(path)) return path;
    }
    return folder_ / (id + std::string(engine::kStreamedAudioFormats.front().extension));
}

void UserLibrary::RemoveAudio(const std::string& id, const std::filesystem::path& keep) const {
    for (const engine::AudioFormat& format : engine::kStreamedAudioFormats) {
        const std::filesystem::path path = folder_ / (id + std::string(format.extension));
        // An empty `keep` equals none of these paths, so every form goes. Paths are compared as
        // written: `keep` must be built from folder_ too.
        if (path != keep) RemoveQuietly(path);
    }
}
std::filesystem::path UserLibrary::BeatTextPath(const std::string& id) const { return folder_ / (id + ".beats.txt"); }

std::filesystem::path UserLibrary::RecordPath(const std::string& id) const {
    return folder_ / (id + std::string(kRecordExtension));
}

std::filesystem::path UserLibrary::LockPath(const char* name) const { return folder_ / name; }

// A catalogue that parses is returned without a lock, so listing songs does not wait for another
// writer. A missing, unreadable or damaged one is read again under the locks, since another
// process may have mended it meanwhile.
UserCatalogue UserLibrary::Load() const {
    if (folder_.empty() || !engine::DirectoryExists(folder_)) return {};
    const std::filesystem::path path = folder_ / kCatalogueFile;
    std::string text;
    if (engine::FileExists(path) && engine::ReadFile(path, text)) {
        try {
            return ReadUserCatalogue(text, path.string());
        } catch (const engine::JsonError&) {
            // damaged: mended under the lock below
        }
    }
    try {
        // The shared hold keeps a sweep from deleting the temporaries of a save made below; the
        // exclusive one keeps other writers from changing the catalogue between reading and
        // saving.
        const LibraryLock writing = LibraryLock::Hold(LockPath(kWritersLock), LibraryLock::Mode::Shared);
        const LibraryLock catalogue = LibraryLock::Hold(LockPath(kCatalogueLock), LibraryLock::Mode::Exclusive);
        return LoadLocked();
    } catch (const ImportError& error) {
        engine::LogWarning(std::string("imported songs: ") + error.what() + "; they are not listed");
        return {};
    }
}

UserCatalogue UserLibrary::LoadLocked() const {
    const std::filesystem::path path = folder_ / kCatalogueFile;
    // Stays empty when there is no catalogue at all and is set when a damaged one was moved aside;
    // the lines after the rebuild tell the two cases apart by it.
    std::string why;
    if (engine::FileExists(path)) {
        std::string text;
        std::string error;
        if (!engine::ReadFile(path, text, &error)) {
            engine::LogWarning("imported songs: " + error + "; they are not listed");
            return {};
        }
        try {
            return ReadUserCatalogue(text, path.string());
        } catch (const engine::JsonError& e) {
            const std::filesystem::path aside = BackupPath(path);
            std::error_code moved;
            std::filesystem::rename(path, aside, moved);
            if (moved) {
                engine::LogWarning(std::string("imported songs: the catalogue is damaged (") + e.what() +
                                   "); it could not be kept aside (" + moved.message() +
                                   "), the imported songs are not listed");
                return {};
            }
            why = std::string("the catalogue is damaged (") + e.what() + "); kept aside as " + aside.string();
        }
    }
    UserCatalogue rebuilt = Rebuild();
    // No catalogue and no usable record is the normal state before the first import: no warning
    // and no file. After damage the rebuilt catalogue is saved even when it is empty.
    if (why.empty() && rebuilt.songs.empty()) return rebuilt;
    if (why.empty()) why = "the catalogue is missing";
    std::string saved = "";
    try {
        Save(rebuilt);
    } catch (const ImportError& error) {
        // A failed save is only noted: the list in hand can still be used, and the next load can
        // rebuild it again.
        saved = std::string(" (not saved: ") + error.what() + ")";
    }
    engine::LogWarning("imported songs: " + why + "; rebuilt from the songs' own records with " +
                       std::to_string(rebuilt.songs.size()) + " songs" + saved);
    return rebuilt;
}

UserCatalogue UserLibrary::Rebuild() const {
    std::vector<std::filesystem::path> entries;
    UserCatalogue catalogue;
    if (!engine::ListDirectory(folder_, entries)) return catalogue;
    struct Found {
        std::filesystem::file_time_type written;
        UserSong song;
    };
    std::vector<Found> found;
    for (const std::filesystem::path& entry : entries) {
        const std::string name = entry.filename().string();
        // A record still named .song.json.part does not end this way, so an import not yet
        // finished is not picked up.
        if (!EndsWith(name, kRecordExtension) || !engine::FileExists(entry)) continue;
        std::string text;
        std::string error;
        try {
            if (!engine::ReadFile(entry, text, &error)) throw ImportError(error);
            UserSong song = ReadUserSongRecord(text, entry.string());
            // With the id tied to the file name, no id can come twice, which ReadUserCatalogue
            // would refuse once the result is saved.
            if (song.id + std::string(kRecordExtension) != name)
                throw ImportError(entry.string() + ": names another song");
            if (!engine::FileExists(BeatTextPath(song.id)) || !engine::FileExists(AudioPath(song.id))) {
                throw ImportError(entry.string() + ": the song's audio or beat text is gone");
            }
            std::error_code time;
            found.push_back({std::filesystem::last_write_time(entry, time), std::move(song)});
        } catch (const std::exception& e) {
            engine::LogWarning(std::string("imported songs: a side record is left out: ") + e.what());
        }
    }
    // The record's write time stands in for the import order, with the id to settle ties. A song
    // imported again has a new record, so it moves towards the end here, though Import keeps its
    // place in an intact catalogue.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.written != b.written ? a.written < b.written : a.song.id < b.song.id;
    });
    for (Found& one : found) catalogue.songs.push_back(std::move(one.song));
    return catalogue;
}

std::vector<UserSong> UserLibrary::Songs() const { return Load().songs; }

// The caller must hold the catalogue lock. Records come first, so once the catalogue is written
// each song in it has one. An existing record is left as it is: Import renames its new one into
// place before calling this.
void UserLibrary::Save(const UserCatalogue& catalogue) const {
    std::string error;
    for (const UserSong& song : catalogue.songs) {
        if (engine::FileExists(RecordPath(song.id))) continue;
        if (!engine::WriteFileAtomic(RecordPath(song.id), WriteUserSongRecord(song), &error)) {
            throw ImportError("imported songs: " + error);
        }
    }
    if (!engine::WriteFileAtomic(folder_ / kCatalogueFile, WriteUserCatalogue(catalogue), &error)) {
        throw ImportError("imported songs: " + error);
    }
}

int UserLibrary::SweepLeftovers() const {
    if (folder_.empty() || !engine::DirectoryExists(folder_)) return 0;
    int removed = 0;
    try {
        // Held exclusively only while no writer holds it shared: whatever part files remain
        // then belong to writers that are gone.
        const std::optional<LibraryLock> alone =
            LibraryLock::TryHold(LockPath(kWritersLock), LibraryLock::Mode::Exclusive);
        // No hold means a writer is at work somewhere; its part files must stay, so the sweep is
        // left to a later call.
        if (!alone) return 0;
        std::vector<std::filesystem::path> entries;
        if (!engine::ListDirectory(folder_, entries)) return 0;
        for (const std::filesystem::path& entry : entries) {
            std::error_code error;
            if (!IsLeftover(entry.filename().string()) || !std::filesystem::is_regular_file(entry, error)) continue;
            if (std::filesystem::remove(entry, error)) ++removed;
        }
    } catch (const ImportError& error) {
        engine::LogWarning(std::string("imported songs: ") + error.what());
    }
    if (removed > 0) {
        engine::LogInfo("imported songs: swept " + std::to_string(removed) +
                        " files left by imports that did not finish");
    }
    return removed;
}

ImportResult UserLibrary::Import(const ImportRequest& request, const ImportProgress& progress,
                                 const std::stop_token& stop) {
    const auto report = [&](float fraction) {
        if (progress) progress(fraction);
    };
    const std::filesystem::path& file = request.file;
    if (folder_.empty()) throw ImportError(file.string() + ": there is no writable data folder to keep it in");
    RequireRegularFile(file);
    std::string error;
    if (!engine::CreateDirectories(folder_, &error)) throw ImportError(file.string() + ": " + error);
    (void)SweepLeftovers();
    // Taken only after the sweep, which needs this lock exclusively. Declared before `parts`, so
    // it is released after them and no sweep runs while this import clears its own files.
    const LibraryLock writing = LibraryLock::Hold(LockPath(kWritersLock), LibraryLock::Mode::Shared);

    ImportResult result;
    result.song.id = ContentId(file);
    result.beatText = BeatTextPath(result.song.id);
    PartFiles parts;
    const std::filesystem::path audioPart = folder_ / (result.song.id + ".audio.part");
    // Listed before it exists, so a decoder that throws half way leaves nothing.
    parts.Add(audioPart);
    // A compressed original is kept only when the game's stream decoders take it as it is (not,
    // say, an MP3 behind a foreign header, which libsndfile still reads); else it becomes FLAC.
    const bool streamable = engine::AudioStream::Open(file) != nullptr;
    // A decoder fraction of 0.5 is reported as 0.15 of the whole import.
    const DecodedAudio audio = DecodeAudioFile(
        file, audioPart, [&](float fraction) { report(fraction * kDecodeShare); }, streamable, stop);
    if (!audio.damage.empty())
        result.warnings.push_back(file.string() + ": " + audio.damage + "; imported as far as it is whole");
    if (audio.keptAsIs) CopyFile(file, audioPart);
    result.audio = folder_ / (result.song.id + audio.storedExtension);

    const std::string name = file.string();
    result.chart = ChartBeats(audio.mono, audio.frequency, request.difficulty, name, stop);
    result.chart.seconds = static_cast<float>(audio.seconds());
    report(kDecodeShare + kChartShare);

    UserSong& song = result.song;
    song.s_Name = CleanName(request.name, file);
    song.difficulty = std::string(DifficultyName(request.difficulty));
    song.distanceBeat = result.chart.distanceBeat;
    song.bpm = result.chart.bpm;
    song.bpmConfident = result.chart.bpmConfident;
    song.seconds = result.chart.seconds;
    song.beats = static_cast<int>(result.chart.beats.size());
    song.source = file.filename().string();
    song.gainDb = LoudnessGainDb(audio);

    std::filesystem::path beatPart = result.beatText;
    beatPart += ".part";
    parts.Add(beatPart);
    if (!engine::WriteFileAtomic(beatPart, result.chart.BeatText() + "\n", &error))
        throw ImportError(name + ": " + error);
    std::filesystem::path recordPart = RecordPath(song.id);
    recordPart += ".part";
    parts.Add(recordPart);
    if (!engine::WriteFileAtomic(recordPart, WriteUserSongRecord(song), &error)) throw ImportError(name + ": " + error);
    // The last point where a cancel counts. From here on files take their final names, and
    // stopping between them would leave a half-stored song.
    if (stop.stop_requested()) throw ImportCancelled(name + ": the import was cancelled");

    // From reloading the catalogue to renaming the new one in, no other writer may save it.
    const LibraryLock saving = LibraryLock::Hold(LockPath(kCatalogueLock), LibraryLock::Mode::Exclusive);
    // Read afresh under the lock: decoding takes long, and other imports or removals may have
    // saved meanwhile.
    UserCatalogue catalogue = LoadLocked();
    const auto existing = std::find_if(catalogue.songs.begin(), catalogue.songs.end(),
                                       [&](const UserSong& entry) { return entry.id == song.id; });
    result.replaced = existing != catalogue.songs.end();
    // Files go before the catalogue, so a new song is not listed until they are in place; the
    // record is last of the three because Rebuild wants audio and beat text beside it.
    Rename(audioPart, result.audio, file);
    Rename(beatPart, result.beatText, file);
    Rename(recordPart, RecordPath(song.id), file);
    parts.Keep();
    // An earlier import of the same file may have stored it in another form.
    RemoveAudio(song.id, result.audio);
    // A renewed song keeps its place in the list; a new one goes to the end.
    if (result.replaced) {
        *existing = song;
    } else {
        catalogue.songs.push_back(song);
    }
    Save(catalogue);
    report(1.0F);
    return result;
}

bool UserLibrary::Remove(const std::string& id) {
    if (folder_.empty() || !engine::DirectoryExists(folder_)) return false;
    const LibraryLock writing = LibraryLock::Hold(LockPath(kWritersLock), LibraryLock::Mode::Shared);
    const LibraryLock saving = LibraryLock::Hold(LockPath(kCatalogueLock), LibraryLock::Mode::Exclusive);
    UserCatalogue catalogue = LoadLocked();
    const auto found = std::find_if(catalogue.songs.begin(), catalogue.songs.end(),
                                    [&](const UserSong& entry) { return entry.id == id; });
    if (found == catalogue.songs.end()) return false;
    catalogue.songs.erase(found);
    // Saved before the files go: if this throws, the song's files are all still there.
    Save(catalogue);
    // Once the audio is gone, a record that could not be deleted does not bring the song back, as
    // Rebuild skips one without audio.
    RemoveAudio(id);
    RemoveQuietly(BeatTextPath(id));
    RemoveQuietly(RecordPath(id));
    return true;
}

}  // namespace starhop
