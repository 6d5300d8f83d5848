#pragma once
// The sample content loader: Load() fetches the streaming-assets sample file (through a web
// request when the folder is an http(s) address, from the disk otherwise) in a routine, charts it
// at Advanced and writes the result to the log.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/note_data.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace starhop {

class SampleReadContents : public engine::Component {
public:
    // Logs "Load Content In:" + the path, takes the content key setting of the assets folder
    // and starts the routine that reads and charts the file.
    void Load();

    static constexpr std::string_view kFileName = "Content_Sample.bin";

    // streamingAssetsFolder + "/" + kFileName.
    [[nodiscard]] static std::string ContentPath(std::string_view streamingAssetsFolder);
    // The bytes of the file, or none for an empty path or a missing file.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> LoadFile(const std::string& filePath);

    // Logs the size, then the notes or the error. A file that does not decrypt or parse is
    // logged as an error here, so no failure leaves the loader.
    static void ReadContents(std::span<const std::uint8_t> bytes);
    static void LogNotes(const std::vector<NoteData>& notes);

    // <assets>/content_key.json when there is one, else the built-in key. False, with an error
    // line naming the file, for a malformed setting.
    static bool UseContentKeySetting();

private:
    engine::Routine ReadRoutine(std::string path);
};

}  // namespace starhop
