#include "engine/paths.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/log.h"

namespace engine {
namespace {

struct PathState {
    std::mutex mutex;
    std::filesystem::path dataOverride;
    std::filesystem::path assetsOverride;
    std::filesystem::path dataDir;  // resolved and created
    bool dataErrorLogged = false;
    bool assetsErrorLogged = false;
};

PathState& State() {
    static PathState state;
    return state;
}

std::filesystem::path Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path DataDirCandidate(const PathState& state) {
    if (!state.dataOverride.empty()) return state.dataOverride;
    if (auto fromEnv = Environment("STARHOP_DATA_DIR"); !fromEnv.empty()) return fromEnv;
    // XDG: a relative XDG_DATA_HOME is invalid and is ignored.
    if (auto xdg = Environment("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "starhop";
    if (auto home = Environment("HOME"); !home.empty()) return home / ".local" / "share" / "starhop";
    return {};
}

std::filesystem::path FindAssetsFromExecutable() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return {};
    // A build tree holds the assets (or a link to them) above its executables; an installed
    // program keeps them in <prefix>/share/starhop/assets beside <prefix>/bin.
    while (true) {
        for (const std::filesystem::path& candidate : {folder / "assets", folder / "share" / "starhop" / "assets"}) {
            if (std::filesystem::is_regular_file(candidate / kAssetsMarkerFile, ec)) return candidate;
        }
        if (!folder.has_parent_path() || folder.parent_path() == folder) return {};
        folder = folder.parent_path();
    }
}

}  // namespace

std::filesystem::path DataDir() {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.dataDir.empty()) return state.dataDir;
    const std::filesystem::path candidate = DataDirCandidate(state);
    std::error_code ec;
    if (!candidate.empty()) std::filesystem::create_directories(candidate, ec);
    if (candidate.empty() || ec || !std::filesystem::is_directory(candidate, ec)) {
        if (!state.dataErrorLogged) {
            state.dataErrorLogged = true;
            LogError(candidate.empty() ? std::string("data folder: neither HOME nor an override is set")
                                       : "data folder " + candidate.string() + ": cannot create: " + ec.message());
        }
        return {};
    }
    state.dataDir = candidate;
    return state.dataDir;
}

void SetDataDirOverride(const std::filesystem::path& folder) {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    state.dataOverride = folder;
    state.dataDir.clear();
    state.dataErrorLogged = false;
}

bool IsDataDirGiven() {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    return !state.dataOverride.empty() || !Environment("STARHOP_DATA_DIR").empty();
}

std::filesystem::path AssetsRoot() {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.assetsOverride.empty()) return state.assetsOverride;  // a flag beats the environment
    if (auto fromEnv = Environment("STARHOP_ASSETS"); !fromEnv.empty()) return fromEnv;
    std::filesystem::path found = FindAssetsFromExecutable();
    if (found.empty() && !state.assetsErrorLogged) {
        state.assetsErrorLogged = true;
        LogError("assets: no folder \"assets\" with " + std::string(kAssetsMarkerFile) +
                 " above the executable; set STARHOP_ASSETS");
    }
    return found;
}

void SetAssetsRootOverride(const std::filesystem::path& folder) {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    state.assetsOverride = folder;
    state.assetsErrorLogged = false;
}

std::filesystem::path StreamingAssetsDir() {
    std::filesystem::path root = AssetsRoot();
    return root.empty() ? root : root / "StreamingAssets";
}

}  // namespace engine
