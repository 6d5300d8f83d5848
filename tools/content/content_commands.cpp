/*
 * Carries out the tool's subcommands on note-chart files and on the player's song library. The
 * commands that inspect a file take their bytes from PlainMidi, which decrypts when needed, and
 * pass them on to Parse for the file's structure or to Chart for the notes of one difficulty.
 * Output files go through WriteBytes. The song commands work on a UserLibrary instead, with a
 * LibraryWarnings object alive around it. The content key is process-wide state, so UseContentKey
 * has to run before a command that encrypts or decrypts. Errors of the content and import code are
 * turned into ToolError.
 */
#include "tools/content/content_commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "content/beat_time_text.h"
#include "content/binary_content_file.h"
#include "content/content_key.h"
#include "content/content_note_generator.h"
#include "content/crypto_helper.h"
#include "content/midi_writer.h"
#include "engine/log.h"
#include "import/import_error.h"
#include "import/user_library.h"

namespace starhop::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file into memory; an empty file gives an empty vector. The status call takes an
// error code and so doesn't throw: a path whose status can't be determined counts as not existing.
// Folders are refused before opening, because on some platforms a folder opens as a stream and
// fails only when read.
Bytes ReadBytes(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) throw ToolError(path.string() + ": no such file");
    if (std::filesystem::is_directory(status)) throw ToolError(path.string() + ": is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError(path.string() + ": cannot be read");
    // The stream buffer iterators hand over raw bytes, without the whitespace skipping of
    // formatted input.
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw ToolError(path.string() + ": cannot be read");
    return bytes;
}

// Closes the stream before testing it, so an error that shows only when the last buffered bytes
// are flushed still makes the result false. A failed open ends up there too, as the write then
// does nothing.
[[nodiscard]] bool WriteWhole(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// Writes beside the target and renames, so a failed write never leaves half a file behind. "-"
// is standard output. A device or pipe (/dev/stdout, even reached through its links) is written
// in place: renaming over it would replace it instead of writing to it. Any other link is
// followed to the file it names.
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    if (path == "-") {
        std::cout.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing here turns an output error into a ToolError at once instead of leaving it in
        // the stream's buffer.
        if (!std::cout.flush()) throw ToolError("standard output: cannot be written");
        return;
    }
    // status follows links, so a link to a device is caught by the checks below, while a link to a
    // regular file passes them and is resolved further down. A path that doesn't exist yet passes
    // too and is created.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) throw ToolError(path.string() + ": is a folder, not a file");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        if (!WriteWhole(path, bytes)) throw ToolError(path.string() + ": cannot be written");
        return;
    }
    // Renaming onto a link would replace the link itself, so the file it leads to becomes the
    // target.
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        target = std::filesystem::weakly_canonical(path, error);
        if (error) throw ToolError(path.string() + ": cannot be written");
    }
    // The temporary file sits in the target's own folder, since a rename can't be relied on across
    // file systems. += extends the name where / would add a path level: song.mid becomes
    // song.mid.part.
    std::filesystem::path temporary = target;
    temporary += ".part";
    if (!WriteWhole(temporary, bytes)) {
        // The overload with an error code keeps a failed cleanup from throwing in place of the
        // ToolError below.
        std::filesystem::remove(temporary, error);
        throw ToolError(path.string() + ": cannot be written");
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw ToolError(path.string() + ": cannot be written");
    }
}

// Looks for the four letters that open a Standard MIDI File. The size is tested first, so an empty
// or very short file gives false without reading past its end.
[[nodiscard]] bool IsPlainMidi(const Bytes& bytes) {
    return bytes.size() >= 4 && bytes[0] == 'M' && bytes[1] == 'T' && bytes[2] == 'h' && bytes[3] == 'd';
}

// CryptoHelper sees only bytes, so the path is added to its error here.
Bytes Decrypt(const std::filesystem::path& path, const Bytes& content) {
    try {
        return CryptoHelper::DeCryptContentFile(content);
    } catch (const ContentDecryptError& error) {
        throw ToolError(path.string() + ": " + error.what());
    }
}

// Decides by content, not by file name: whatever lacks the MIDI header is taken as encrypted. The
// decrypted bytes aren't tested for the header here, as DecryptCommand does; judging them is left
// to Parse or Chart.
Bytes PlainMidi(const std::filesystem::path& path) {
    Bytes bytes = ReadBytes(path);
    return IsPlainMidi(bytes) ? bytes : Decrypt(path, bytes);
}

// Building the BinaryContentFile does the parsing, and a MidiLoadError from it leaves as a
// ToolError that starts with the path.
BinaryContentFile Parse(const std::filesystem::path& path, const Bytes& midi) {
    try {
        return BinaryContentFile(midi);
    } catch (const MidiLoadError& error) {
        throw ToolError(path.string() + ": " + error.Describe());
    }
}

// GenerateNotes hands over its result through two callbacks, one for the notes and one for an
// error text, and can also throw. The callbacks write to locals by reference, so they have to run
// before GenerateNotes returns. A non-empty error text wins over any notes received; if neither
// callback runs, the chart is empty.
std::vector<NoteData> Chart(const std::filesystem::path& path, const Bytes& midi, Difficulty difficulty) {
    std::vector<NoteData> notes;
    std::string failure;
    try {
        ContentNoteGenerator().GenerateNotes(
            midi, difficulty, nullptr, [&](const std::vector<NoteData>& list) { notes = list; },
            [&](const std::string& text) { failure = text; });
    } catch (const MidiLoadError& error) {
        throw ToolError(path.string() + ": " + error.Describe());
    }
    if (!failure.empty()) throw ToolError(path.string() + ": " + failure);
    return notes;
}

}  // namespace

// An explicit key file wins over the environment variable, and an empty variable counts as unset.
// Without either, GlobalKey is left as it is. Only the explicit file is required to exist here;
// the path made from the variable goes straight to ReadContentKeyFile, whose ContentKeyError
// becomes a ToolError.
void UseContentKey(const std::optional<std::filesystem::path>& keyFile) {
    std::optional<std::filesystem::path> path = keyFile;
    if (!path) {
        if (const char* assets = std::getenv("STARHOP_ASSETS"); assets != nullptr && *assets != '\0') {
            path = std::filesystem::path(assets) / kContentKeyFileName;
        }
    }
    if (!path) return;
    if (keyFile) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(*path, error)) throw ToolError(path->string() + ": no such key file");
    }
    try {
        GlobalKey::Use(ReadContentKeyFile(*path));
    } catch (const ContentKeyError& error) {
        throw ToolError(error.what());
    }
}

// Parsing is used purely as a check: the bytes encrypted are those of the file as read, not
// written anew from the parsed form. The input doesn't pass through PlainMidi, so content that is
// already encrypted isn't decrypted first.
void EncryptCommand(const std::filesystem::path& midiFile, const std::filesystem::path& contentFile) {
    const Bytes midi = ReadBytes(midiFile);
    (void)Parse(midiFile, midi);  // only files the game can read become content
    WriteBytes(contentFile, CryptoHelper::EnCryptContentFile(midi));
}

// The header check comes before WriteBytes, so a wrong key leaves an existing output file
// untouched.
void DecryptCommand(const std::filesystem::path& contentFile, const std::filesystem::path& midiFile) {
    const Bytes midi = Decrypt(contentFile, ReadBytes(contentFile));
    // A wrong key passes the padding check about once in 256 files; what it yields is no MIDI file.
    if (!IsPlainMidi(midi)) {
        throw ToolError(contentFile.string() +
                        ": decrypts to something that is not a MIDI file (wrong key or corrupt file)");
    }
    WriteBytes(midiFile, midi);
}

void SampleCommand(const std::filesystem::path& midiFile) { WriteBytes(midiFile, WriteSampleMidi()); }

// Gathers all figures and charts all difficulties before the first character goes to `out`, so a
// file that fails on the way leaves no partial report. The plain bytes are kept because Chart
// reads them again, separately from the parsed content.
void InfoCommand(const std::filesystem::path& file, bool json, std::ostream& out) {
    const Bytes midi = PlainMidi(file);
    BinaryContentFile content = Parse(file, midi);
    const auto tempo = content.getAllMidiEventsofType(MidiChannelEvent::None, MidiMetaEvent::Tempo, true);
    // Only the first tempo event found is applied, so later tempo changes don't show in the
    // report. It has to be applied before the tempo and BPM are printed. std::get throws if the
    // event's first parameter isn't a 32-bit number.
    if (!tempo.empty()) content.SetMicroSecondsPerQuarterNote(std::get<std::uint32_t>(tempo.front().Parameters()[0]));
    std::size_t events = 0;
    std::uint64_t notes = 0;
    for (const BinaryContentTrack& track : content.tracks) {
        events += track.midiEvents.size();
        notes += track.notesPlayed;
    }
    // Without ticks per quarter note no chart is made and `charts` stays empty. Otherwise its
    // index is the Difficulty value, which the output loops rely on when they cast the index back.
    const bool charted = content.MidiHeader().deltaTicksPerQuarterNote != 0;
    std::vector<std::size_t> charts;
    for (int d = 0; charted && d < static_cast<int>(Difficulty::NUM_TYPE); ++d) {
        charts.push_back(Chart(file, midi, static_cast<Difficulty>(d)).size());
    }
    if (json) {
        nlohmann::json tracks = nlohmann::json::array();
        for (const BinaryContentTrack& track : content.tracks) {
            tracks.push_back({{"name", track.trackName},
                              {"events", track.midiEvents.size()},
                              {"notesPlayed", track.notesPlayed},
                              {"ticks", track.totalTime}});
        }
        // A null value turns into an object on the first assignment by key, so the field is either
        // null or an object of counts by difficulty name.
        nlohmann::json chartCounts = nullptr;  // none without ticks per quarter note
        for (std::size_t d = 0; d < charts.size(); ++d) {
            chartCounts[std::string(DifficultyName(static_cast<Difficulty>(d)))] = charts[d];
        }
        out << nlohmann::json{{"file", file.string()},
                              {"format", MidiFormatName(content.MidiHeader().midiFormat)},
                              {"ticksPerQuarterNote", content.MidiHeader().deltaTicksPerQuarterNote},
                              {"microsecondsPerQuarterNote", content.MicroSecondsPerQuarterNote()},
                              {"bpm", content.BPM},
                              {"tempoEvent", !tempo.empty()},
                              {"events", events},
                              {"notesPlayed", notes},
                              {"tracks", tracks},
                              {"charts", chartCounts}}
                   .dump()
            << '\n';
        return;
    }
    out << "file: " << file.string() << '\n'
        << "format: " << MidiFormatName(content.MidiHeader().midiFormat) << '\n'
        << "tracks: " << content.tracks.size() << '\n'
        << "ticks per quarter note: " << content.MidiHeader().deltaTicksPerQuarterNote << '\n'
        << "tempo: " << content.MicroSecondsPerQuarterNote() << " microseconds per quarter note (" << content.BPM
        << " BPM)" << (tempo.empty() ? ", no tempo event" : "") << '\n'
        << "events: " << events << '\n'
        << "notes played: " << notes << '\n';
    for (std::size_t i = 0; i < content.tracks.size(); ++i) {
        const BinaryContentTrack& track = content.tracks[i];
        out << "track " << i + 1 << ": \"" << track.trackName << "\", " << track.midiEvents.size() << " events, "
            << track.notesPlayed << " notes played, " << track.totalTime << " ticks\n";
    }
    if (!charted) {
        out << "charts: none, the file has 0 ticks per quarter note\n";
        return;
    }
    for (std::size_t d = 0; d < charts.size(); ++d) {
        out << "chart " << DifficultyName(static_cast<Difficulty>(d)) << ": " << charts[d] << " notes\n";
    }
}

// Chart finishes before the first line is written, so a failure prints no notes. The objects are
// put together by hand: the keys keep this order, which nlohmann::json would sort, and the times
// appear as FormatSeconds writes them.
void NotesCommand(const std::filesystem::path& file, Difficulty difficulty, std::ostream& out) {
    for (const NoteData& note : Chart(file, PlainMidi(file), difficulty)) {
        out << "{\"noteOrder\":" << note.noteOrder << ",\"nodeID\":" << note.nodeID
            << ",\"timeAppear\":" << FormatSeconds(note.timeAppear) << ",\"duration\":" << FormatSeconds(note.duration)
            << ",\"stringIndex\":" << note.stringIndex << ",\"type\":\"" << NoteDataTypeName(note.type) << "\"}\n";
    }
}

// A chart without notes is an error here, so a caller doesn't take a blank line for beat text.
void BeatsCommand(const std::filesystem::path& file, Difficulty difficulty, std::ostream& out) {
    const std::vector<NoteData> notes = Chart(file, PlainMidi(file), difficulty);
    if (notes.empty())
        throw ToolError(file.string() + ": the " + std::string(DifficultyName(difficulty)) + " chart has no notes");
    out << BeatTimeText(notes) << '\n';
}

namespace {
// What the library warned of while a command ran (a damaged catalogue rebuilt, leftovers
// swept, a song left out), for the person at the shell: the tool's log is not shown otherwise.
class LibraryWarnings {
public:
    // Runs when the command's scope ends, also while a ToolError is on its way out, so the
    // warnings appear before the error that main prints. The commands declare this object ahead of
    // the library, so it is destroyed last and still sees what the library logs until then.
    ~LibraryWarnings() {
        for (const engine::LogCapture::Line& line : capture_.Lines()) {
            if (line.severity == engine::LogSeverity::Warning || line.severity == engine::LogSeverity::Error)
                std::cerr << "starhop-content: warning: " << line.text << '\n';
        }
    }
    LibraryWarnings() = default;
    // A copy would print the same warnings a second time. Declaring this constructor also
    // suppresses the implicit default one, hence the line above.
    LibraryWarnings(const LibraryWarnings&) = delete;
    LibraryWarnings& operator=(const LibraryWarnings&) = delete;

private:
    engine::LogCapture capture_;
};

// Rounds to tenths before splitting, so a carry reaches the minutes: 59.96 seconds become 600
// tenths and print as 1:00.0, not 0:60.0.
std::string MinutesSeconds(float seconds) {
    const auto tenths = static_cast<long>(std::lround(seconds * 10.0F));
    char text[32];
    std::snprintf(text, sizeof(text), "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}
}  // namespace

namespace {
// Shared by both song commands, so a song has the same fields in the list as in the import record,
// which adds its own after them.
nlohmann::json SongJson(const UserSong& song) {
    return {{"id", song.id},
            {"name", song.s_Name},
            {"difficulty", song.difficulty},
            {"bpm", song.bpm},
            {"bpmConfident", song.bpmConfident},
            {"beats", song.beats},
            {"distanceBeat", song.distanceBeat},
            {"seconds", song.seconds},
            {"gainDb", song.gainDb},
            {"source", song.source}};
}
}  // namespace

void ImportCommand(const std::filesystem::path& file, const std::string& name, Difficulty difficulty, bool json,
                   std::ostream& out) {
    // Library warnings go to standard error, so with --json the output stream still carries just
    // the one object. The warnings of the import itself are in result.warnings and are part of the
    // output.
    const LibraryWarnings warnings;
    UserLibrary library;
    ImportResult result;
    try {
        result = library.Import({file, name, difficulty});
    } catch (const ImportError& error) {
        throw ToolError(error.what());
    }
    const UserSong& song = result.song;
    if (json) {
        nlohmann::json record = SongJson(song);
        record["replaced"] = result.replaced;
        record["levelJumps"] = result.chart.levelJumps;
        record["audio"] = result.audio.string();
        record["beatText"] = result.beatText.string();
        record["warnings"] = result.warnings;
        out << record.dump() << '\n';
        return;
    }
    out << (result.replaced ? "imported again" : "imported") << ": \"" << song.s_Name << "\" (id " << song.id << ", "
        << song.difficulty << ")\n"
        << "tempo: " << song.bpm << " BPM" << (song.bpmConfident ? "" : " (not certain)") << '\n'
        << "loudness gain: " << song.gainDb << " dB\n"
        << "beats: " << song.beats << " (the level jumps on " << result.chart.levelJumps << " of them, distanceBeat "
        << song.distanceBeat << ")\n"
        << "length: " << MinutesSeconds(song.seconds) << '\n'
        << "stored: " << result.audio.string() << '\n'
        << "beat text: " << result.beatText.string() << '\n';
    for (const std::string& warning : result.warnings) out << "warning: " << warning << '\n';
}

void ImportedCommand(bool json, std::ostream& out) {
    const LibraryWarnings warnings;
    const UserLibrary library;
    (void)library.SweepLeftovers();
    if (json) {
        // Starting from an array makes an empty library print [] instead of null.
        nlohmann::json songs = nlohmann::json::array();
        for (const UserSong& song : library.Songs()) songs.push_back(SongJson(song));
        out << songs.dump() << '\n';
        return;
    }
    for (const UserSong& song : library.Songs()) {
        out << song.id << "  " << song.difficulty << "  " << song.bpm << " BPM  " << MinutesSeconds(song.seconds)
            << "  \"" << song.s_Name << "\"\n";
    }
}

void RemoveImportedCommand(const std::string& id, std::ostream& out) {
    const LibraryWarnings warnings;
    UserLibrary library;
    try {
        // The ToolError thrown here isn't an ImportError, so the handler below lets it through
        // unchanged.
        if (!library.Remove(id)) throw ToolError("no imported song has the id \"" + id + "\"");
    } catch (const ImportError& error) {
        throw ToolError(error.what());
    }
    out << "removed " << id << '\n';
}

}  // namespace starhop::tools
