/*
 * Loads the sample content file and logs the notes charted from it. Load applies the key setting,
 * then starts a routine that gets the bytes from the web or the disk. Both sources end in
 * ReadContents, which decrypts and charts the bytes and has LogNotes print the result. Failures
 * along the way become error lines in the log.
 */
#include "content/sample_read_contents.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/beat_time_text.h"
#include "content/content_key.h"
#include "content/crypto_helper.h"
#include "content/midi_load_error.h"
#include "content/note_generation.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/web_request.h"
#include "services/development.h"

namespace starhop {

std::string SampleReadContents::ContentPath(std::string_view streamingAssetsFolder) {
    return std::string(streamingAssetsFolder) + "/" + std::string(kFileName);
}

std::optional<std::vector<std::uint8_t>> SampleReadContents::LoadFile(const std::string& filePath) {
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing, and a
    // directory is refused as well.
    if (filePath.empty() || !std::filesystem::is_regular_file(filePath, error)) return std::nullopt;
    std::ifstream in(filePath, std::ios::binary);
    if (!in) return std::nullopt;
    // Stream buffer iterators copy raw bytes; formatted reading would skip whitespace values.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SampleReadContents::Load() {
    const std::string path = ContentPath(engine::Application::streamingAssetsPath());
    Development::Log("Load Content In:" + path, 3);
    // The key must be in place before the routine starts; a malformed setting ends the load with
    // nothing read.
    if (!UseContentKeySetting()) return;
    StartRoutine(ReadRoutine(path));
}

bool SampleReadContents::UseContentKeySetting() {
    const std::filesystem::path root = engine::AssetsRoot();
    if (root.empty()) return true;  // the built-in key applies
    try {
        // Only ContentKeyError becomes a log line and false; other exceptions reach the caller of
        // Load.
        GlobalKey::Use(ReadContentKeyFile(root / kContentKeyFileName));
        return true;
    } catch (const ContentKeyError& error) {
        engine::LogError(std::string("Error:") + error.what());
        return false;
    }
}

// The path is taken by value so that the coroutine frame owns a copy; Load's local string is gone
// when the routine resumes on a later frame.
engine::Routine SampleReadContents::ReadRoutine(std::string path) {
    if (path.starts_with("http://") || path.starts_with("https://")) {
        const auto request = engine::WebRequest::Get(path);
        request->SendWebRequest();
        co_await engine::WaitUntil{[request] { return request->isDone(); }};
        if (request->result() != engine::WebRequestResult::Success) {
            engine::LogError("Error:" + request->error());
            co_return;
        }
        ReadContents(request->data());
        co_return;
    }
    co_await engine::NextFrame{};  // as a request would, the bytes arrive on a later frame
    const auto bytes = LoadFile(path);
    // An empty file is not a failure here: it yields an empty vector and goes on to ReadContents.
    if (!bytes) {
        engine::LogError("Error:cannot read " + path);
        co_return;
    }
    ReadContents(*bytes);
}

void SampleReadContents::ReadContents(std::span<const std::uint8_t> bytes) {
    engine::LogWarning("Size Of File:" + std::to_string(bytes.size()));
    try {
        // The difficulty is fixed, and the size above is that of the bytes before decryption.
        NoteGeneration::LoadFileContent(bytes, Difficulty::Advanced, LogNotes,
                                        [](const std::string& text) { engine::LogError("Error:" + text); });
    } catch (const MidiLoadError& error) {
        engine::LogError("Error:" + error.Describe());
    } catch (const ContentDecryptError& error) {
        engine::LogError(std::string("Error:") + error.what());
    }
}

void SampleReadContents::LogNotes(const std::vector<NoteData>& notes) {
    engine::LogWarning("Here is the result of Content Tool");
    engine::LogWarning(
        "Each Note of content 2 important key are: <timeAppear>: Time It Appeare and  <stingIndex>: line index "
        "(max=5 line)");
    // The table is built as one string and logged as a single entry. A note with order 3 on string
    // 2 gives a row of 3, 2 and its formatted time, separated by tabs.
    std::string text = "ID\tIndex\t TimeAppear:";
    for (const NoteData& note : notes) {
        text += '\n';
        text += std::to_string(note.noteOrder);
        text += '\t';
        text += std::to_string(note.stringIndex);
        text += '\t';
        text += FormatSeconds(note.timeAppear);
    }
    engine::LogWarning(text);
}

}  // namespace starhop
