/*
 * Stores each imported song as an audio file and a beat text named by its content id, with one
 * catalogue listing them. Import hashes the file, decodes it, charts it and writes part files, and
 * only then renames these into place and saves the catalogue. Remove saves the shortened catalogue
 * first and deletes files after. Both load the catalogue, edit it and write it back whole, with
 * nothing cached between calls, so two such changes must not overlap.
 */
#include "import/user_library.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/audio_stream.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "import/import_error.h"

namespace starhop {

namespace {

constexpr const char* kCatalogueFile = "catalogue.json";
// The forms a song's audio is stored in; libraries written before FLAC and MP3 were kept hold
// only .ogg files.
constexpr std::array<std::string_view, 3> kAudioExtensions = {".ogg", ".flac", ".mp3"};
constexpr std::size_t kMaxNameLength = 80;
// Shares of the progress bar, from the time each step takes for a three-minute song: reading
// (and for PCM storing as FLAC) about a third, charting the rest but the final renames.
constexpr float kDecodeShare = 0.3F;
constexpr float kChartShare = 0.65F;

// A display name: no control characters, at most kMaxNameLength bytes, never cut inside a
// UTF-8 sequence, never empty.
std::string CleanName(const std::string& wanted, const std::filesystem::path& file) {
    std::string name;
    for (const char c : wanted.empty() ? file.stem().string() : wanted) {
        // Without the cast, bytes of UTF-8 letters would be negative where char is signed, and be
        // dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name += c;
    }
    if (name.size() > kMaxNameLength) {
        // Steps back while the first byte to be dropped continues a sequence: after 79 plain
        // letters, a two-byte letter at 79 and 80 is left out whole and the name ends at 79 bytes.
        std::size_t cut = kMaxNameLength;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    // Trimmed after the cut, so a space that the cut leaves at the end goes too. A name of spaces
    // alone becomes empty and gets the fallback.
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    return name.empty() ? std::string("Imported song") : name;
}

// Ignores failure, a missing file included, so it can serve in a destructor and for files that may
// never have been made.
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

// `source` serves only the message, which should name the player's file. The error-code form turns
// a failure into an ImportError instead of a filesystem_error.
void Rename(const std::filesystem::path& from, const std::filesystem::path& to, const std::filesystem::path& source) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) throw ImportError(source.string() + ": cannot store " + to.string() + " (" + error.message() + ")");
}

void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw ImportError(from.string() + ": cannot copy to " + to.string() + " (" + error.message() + ")");
}

}  // namespace

// Depends on the bytes alone, so a renamed copy gets the same id and replaces the earlier import.
// The file is hashed in pieces of 64 KiB and need not fit in memory.
std::string ContentId(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ImportError(file.string() + ": cannot be read");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        throw ImportError(file.string() + ": cannot compute its content id");
    }
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and sets the fail state, yet its bytes still belong
        // to the hash; gcount tells how many there are. A true read error shows in bad() after the
        // loop.
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0) EVP_DigestUpdate(context.get(), buffer.data(), got);
    }
    if (in.bad()) throw ImportError(file.string() + ": cannot be read");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // The first 8 bytes give the 16 digits IsContentId asks for, high half first: 0xA7 becomes
    // "a7".
    for (std::size_t i = 0; i < 8; ++i) {
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 0xF];
    }
    return id;
}

UserLibrary::UserLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {
    // If no data folder is found either, folder_ stays empty: Load then returns an empty catalogue
    // and Import refuses.
    if (folder_.empty()) {
        const std::filesystem::path data = engine::DataDir();
        if (!data.empty()) folder_ = data / "imported";
    }
}

// The first form found wins. When none exists the result is the .ogg path, so a returned path does
// not prove there is a file.
std::filesystem::path UserLibrary::AudioPath(const std::string& id) const {
    for (const std::string_view extension : kAudioExtensions) {
        std::filesystem::path path = folder_ / (id + std::string(extension));
        if (engine::FileExists(path)) return path;
    }
    return folder_ / (id + std::string(kAudioExtensions[0]));
}

// `keep` is compared as a path, not as a file on disk, so it must be put together from folder_, id
// and extension just as here.
void UserLibrary::RemoveAudio(const std::string& id, const std::filesystem::path& keep) const {
    for (const std::string_view extension : kAudioExtensions) {
        const std::filesystem::path path = folder_ / (id + std::string(extension));
        if (path != keep) RemoveQuietly(path);
    }
}
std::filesystem::path UserLibrary::BeatTextPath(const std::string& id) const { return folder_ / (id + ".beats.txt"); }

UserCatalogue UserLibrary::Load() const {
    if (folder_.empty()) return {};
    const std::filesystem::path path = folder_ / kCatalogueFile;
    if (!engine::FileExists(path)) return {};
    std::string text;
    std::string error;
    if (!engine::ReadFile(path, text, &error)) {
        engine::LogWarning("imported songs: " + error + "; they are not listed");
        return {};
    }
    try {
        return ReadUserCatalogue(text, path.string());
    } catch (const engine::JsonError& e) {
        // Moving the damaged text out of the way keeps the next Save from overwriting it. The
        // suffix is appended to the full name, giving catalogue.json.damaged.
        std::filesystem::path aside = path;
        aside += ".damaged";
        std::error_code moved;
        std::filesystem::rename(path, aside, moved);
        // `moved` is an error code, so it is true when the rename failed.
        engine::LogWarning(
            std::string("imported songs: the catalogue is damaged (") + e.what() + "); " +
            (moved ? "it could not be moved aside (" + moved.message() + ")" : "moved aside to " + aside.string()) +
            ", the imported songs are not listed");
        return {};
    }
}

std::vector<UserSong> UserLibrary::Songs() const { return Load().songs; }

void UserLibrary::Save(const UserCatalogue& catalogue) const {
    std::string error;
    if (!engine::WriteFileAtomic(folder_ / kCatalogueFile, WriteUserCatalogue(catalogue), &error)) {
        throw ImportError("imported songs: " + error);
    }
}

ImportResult UserLibrary::Import(const ImportRequest& request, const ImportProgress& progress) {
    const auto report = [&](float fraction) {
        // The callback is optional; an empty one is skipped.
        if (progress) progress(fraction);
    };
    const std::filesystem::path& file = request.file;
    if (folder_.empty()) throw ImportError(file.string() + ": there is no writable data folder to keep it in");
    std::error_code status;
    if (!std::filesystem::exists(file, status)) throw ImportError(file.string() + ": no such file");
    if (std::filesystem::is_directory(file, status))
        throw ImportError(file.string() + ": is a folder, not an audio file");
    std::string error;
    if (!engine::CreateDirectories(folder_, &error)) throw ImportError(file.string() + ": " + error);

    ImportResult result;
    // Comes first because every stored file, the parts included, takes its name from the id.
    result.song.id = ContentId(file);
    result.beatText = BeatTextPath(result.song.id);
    PartFiles parts;
    const std::filesystem::path audioPart = folder_ / (result.song.id + ".audio.part");
    // Registered before anything is written, so an exception while decoding or charting also
    // clears a half-written part.
    parts.Add(audioPart);
    // A compressed original is kept only when the game's stream decoders take it as it is (not,
    // say, an MP3 behind a foreign header, which libsndfile still reads); else it becomes FLAC.
    const bool streamable = engine::AudioStream::Open(file) != nullptr;
    // The samples are needed for charting whichever form is stored. `streamable` permits keeping
    // the original; keptAsIs tells whether that was chosen, and then the file is copied to the
    // part path below.
    const DecodedAudio audio = DecodeAudioFile(
        file, audioPart, [&](float fraction) { report(fraction * kDecodeShare); }, streamable);
    if (audio.keptAsIs) CopyFile(file, audioPart);
    result.audio = folder_ / (result.song.id + audio.storedExtension);

    const std::string name = file.string();
    result.chart = ChartBeats(audio.mono, audio.frequency, request.difficulty, name);
    // The length stored is that of the decoded audio, whatever the chart held before.
    result.chart.seconds = static_cast<float>(audio.seconds());
    // ChartBeats takes no callback, so the bar rests during charting and then jumps to 0.95.
    report(kDecodeShare + kChartShare);

    std::filesystem::path beatPart = result.beatText;
    beatPart += ".part";
    parts.Add(beatPart);
    if (!engine::WriteFileAtomic(beatPart, result.chart.BeatText() + "\n", &error))
        throw ImportError(name + ": " + error);

    UserSong& song = result.song;
    song.s_Name = CleanName(request.name, file);
    song.difficulty = std::string(DifficultyName(request.difficulty));
    song.distanceBeat = result.chart.distanceBeat;
    song.bpm = result.chart.bpm;
    song.seconds = result.chart.seconds;
    song.beats = static_cast<int>(result.chart.beats.size());
    song.source = file.filename().string();

    // Read after the slow work, so the list is fresh when it is changed. `existing` points into
    // it, so nothing may add or erase songs before the entry is written below.
    UserCatalogue catalogue = Load();
    const auto existing = std::find_if(catalogue.songs.begin(), catalogue.songs.end(),
                                       [&](const UserSong& entry) { return entry.id == song.id; });
    result.replaced = existing != catalogue.songs.end();
    // Both renames come before Save, so if one fails the catalogue is not rewritten to list this
    // song. Should the second fail, `parts` still removes the beat part.
    Rename(audioPart, result.audio, file);
    Rename(beatPart, result.beatText, file);
    parts.Keep();
    // An earlier import of the same file may have stored it in another form.
    RemoveAudio(song.id, result.audio);
    // A song imported again keeps its place in the list; a new one goes to the end.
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
    UserCatalogue catalogue = Load();
    const auto found = std::find_if(catalogue.songs.begin(), catalogue.songs.end(),
                                    [&](const UserSong& entry) { return entry.id == id; });
    // An unknown id changes nothing, and no file path is built from it.
    if (found == catalogue.songs.end()) return false;
    catalogue.songs.erase(found);
    // If saving throws, the files are still there for the entry that stays listed. A file that
    // cannot be deleted afterwards is merely left over, no longer listed.
    Save(catalogue);
    RemoveAudio(id);
    RemoveQuietly(BeatTextPath(id));
    return true;
}

}  // namespace starhop
