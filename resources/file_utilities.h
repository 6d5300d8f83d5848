#pragma once
// Files of the application's writable data folder, and the enciphered form of save texts.
//
// A relative path is taken inside the writable data folder and may not climb out of it (an
// absolute path or a ".." part is refused with a warning); an absolute path is taken as it is.
// A missing (empty) path gives none or false, and so does a relative one when there is no
// writable data folder. A failure of the file system itself is logged as
// an error naming the path and also gives none or false.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace starhop {

class FileUtilities {
public:
    // When false, EncodeData and DecodeData hand texts back unchanged. Main thread only.
    static inline bool IS_ENCYPT_GAME = true;
    // The password of the save-text encoding (a build setting; see SaveTextKey).
    [[nodiscard]] static std::string ENCYPT_GAME_KEY();

    [[nodiscard]] static std::string GetWritableFolder();
    // Folder + "/" + relativeFilePath, as plain text; empty when there is no data folder.
    [[nodiscard]] static std::string GetWritablePath(std::string_view relativeFilePath);
    static void CreateDirectory(std::string_view folder);

    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> LoadFile(std::string_view filePath,
                                                                           bool isAbsolutePath);
    // The files (not folders) directly inside, sorted by name.
    [[nodiscard]] static std::optional<std::vector<std::string>> GetFiles(std::string_view directoryPath,
                                                                          bool isAbsolutePath);
    // Creates the file's folder when it is missing, then tells whether the file exists.
    [[nodiscard]] static bool IsFileExist(std::string_view filePath, bool isAbsolutePath);
    // Replaces the file as a whole (a reader never sees half of it); the resolved path, or none.
    // `isSaveResource` has no effect.
    static std::optional<std::string> SaveFile(std::span<const std::uint8_t> bytes, std::string_view filePath,
                                               bool isAbsolutePath, bool isSaveResource = false);
    // SaveFile for an absolute path; it touches nothing shared, so any thread may call it.
    static std::optional<std::string> SaveFileOtherThread(std::span<const std::uint8_t> bytes,
                                                          std::string_view filePath);
    static bool DeleteFile(std::string_view filePath, bool isAbsolutePath);

    [[nodiscard]] static std::string EncodeData(std::string_view rawText);
    // A text that does not decipher (one written before encoding was switched on, say) comes
    // back as it stands.
    [[nodiscard]] static std::string DecodeData(std::string_view encodeText);
};

}  // namespace starhop
