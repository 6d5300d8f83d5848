#pragma once
// One import at a time, off the main thread: the song list starts it for a dropped file and
// polls its progress and outcome each frame. The worker outlives a scene change (the next song
// list picks up the outcome); quitting cancels it (its part files go with it) and waits for it.
#include <filesystem>
#include <optional>
#include <string>

#include "import/user_library.h"

namespace starhop {

struct SongImportOutcome {
    std::filesystem::path file;
    std::optional<ImportResult> result;  // empty when the import failed
    std::string error;                   // names the file and the cause
};

class SongImportJob {
public:
    // Starts importing `file` into `library`; false while another import runs.
    static bool Start(const std::filesystem::path& file, std::filesystem::path libraryFolder = {});
    [[nodiscard]] static bool Busy();
    // 0..1 while busy.
    [[nodiscard]] static float Progress();
    [[nodiscard]] static std::filesystem::path File();
    // The outcome of the import that ended, once; nullopt while busy or when taken already.
    [[nodiscard]] static std::optional<SongImportOutcome> TakeOutcome();
    // Waits for the running import; for tests.
    static void Wait();
    // Asks the running import to stop and waits until it has; its outcome says it was cancelled.
    static void Cancel();
};

}  // namespace starhop
