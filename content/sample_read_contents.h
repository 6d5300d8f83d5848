#pragma once
// The sample content loader's work once the bytes of the streaming-assets file have arrived:
// it charts them at Advanced and writes the result to the log. The component that fetches the
// file through the engine's web request calls ReadContents.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/note_data.h"

namespace starhop {

class SampleReadContents {
public:
    static constexpr std::string_view kFileName = "Content_Sample.bin";

    // streamingAssetsFolder + "/" + kFileName.
    [[nodiscard]] static std::string ContentPath(std::string_view streamingAssetsFolder);
    // The bytes of the file, or none for an empty path or a missing file.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> LoadFile(const std::string& filePath);

    // Logs the size, then the notes or the error. A file that does not decrypt or parse is
    // logged as an error here, so no failure leaves the loader.
    static void ReadContents(std::span<const std::uint8_t> bytes);
    static void LogNotes(const std::vector<NoteData>& notes);
};

}  // namespace starhop
