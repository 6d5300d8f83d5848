// Any download address gives a cache file inside the data folder or no cache file at all, and
// only the cache's own local addresses are readable.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/application.h"
#include "engine/log.h"
#include "resources/file_utilities.h"
#include "resources/picture_cache_file.h"
#include "tests/support/temp_folder.h"

// Treats the input as a download address and checks the cache's naming rules from both ends: the
// file name derived from it must stay directly inside the writable folder, and an address accepted
// as local must name a plain file there. The folder is set up once and shared by later calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        engine::SetLogToStderr(false);
        static const engine::testing::TempFolder dataFolder;
        // Must come before GetWritableFolder, whose result is kept for the whole run.
        engine::Application::SetDataDirOverride(dataFolder.path());
        return starhop::FileUtilities::GetWritableFolder();
    }();
    namespace cache = starhop::picture_cache;
    const std::string url(reinterpret_cast<const char*>(data), size);

    const std::string name = cache::FileNameOf(url);
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) __builtin_trap();
    if (cache::IsCacheableName(name)) {
        const std::filesystem::path path = cache::CachePath(name);
        if (path.parent_path() != folder || path.filename() == ".." || path.filename() == ".") __builtin_trap();
        if (!cache::IsCacheAddress(cache::LocalAddress(path.string()))) __builtin_trap();
    }
    if (cache::IsCacheAddress(url)) {
        const std::string prefix = cache::LocalAddress(folder + "/");
        // What follows the folder must be one bare name: separators, percent escapes, query or
        // fragment marks and dot names all trap.
        const std::string rest = url.substr(prefix.size());
        if (rest.find_first_of("/%?#") != std::string::npos || rest == "." || rest == "..") __builtin_trap();
    }
    return 0;
}
