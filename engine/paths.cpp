/*
 * Settles where the program may write and where its assets lie, from overrides, environment
 * variables and the executable's own location. The public functions share one PathState and take
 * its mutex, while the helpers in the unnamed namespace take no lock and rely on their caller. A
 * data folder is created and probed before it is handed out, then remembered; the assets root is
 * worked out again on every call.
 */
#include "engine/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

#include "engine/log.h"

namespace engine {
namespace {

struct PathState {
    std::mutex mutex;
    std::filesystem::path dataOverride;
    std::filesystem::path assetsOverride;
    std::filesystem::path dataDir;  // resolved, created and found writable
    std::string dataError;          // why there is none, once asked
    bool dataDisabled = false;      // asked to write nothing
    bool dataErrorLogged = false;
    bool assetsErrorLogged = false;
};

// Built on the first call, which the language makes thread-safe, so it also works during static
// initialization.
PathState& State() {
    static PathState state;
    return state;
}

// A variable set to an empty string counts as unset.
std::filesystem::path Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path();
}

// Only picks a folder and tests nothing. Since one candidate comes back, an override that turns
// out unusable is an error, not a reason to try the next source.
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
    // The link names the running binary itself, so the search does not depend on the working
    // directory.
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return {};
    // A build tree holds the assets (or a link to them) above its executables; an installed
    // program keeps them in <prefix>/share/starhop/assets beside <prefix>/bin.
    while (true) {
        // For /opt/x/bin/game this tries /opt/x/bin/assets, /opt/x/bin/share/starhop/assets,
        // /opt/x/assets, then /opt/x/share/starhop/assets, and so on up to the root.
        for (const std::filesystem::path& candidate : {folder / "assets", folder / "share" / "starhop" / "assets"}) {
            if (std::filesystem::is_regular_file(candidate / kAssetsMarkerFile, ec)) return candidate;
        }
        // The root is its own parent, so without the second test the loop would never end there.
        if (!folder.has_parent_path() || folder.parent_path() == folder) return {};
        folder = folder.parent_path();
    }
}

// Creating a file is the one sure test: modes and ownership say nothing to root, and a
// read-only mount answers only when something is written.
std::string WriteProblem(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / (".starhop-write-test-" + std::to_string(::getpid()));
    // O_EXCL refuses a name that already exists, so the probe never opens, and then unlinks, a
    // file it did not make.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// Returns the reason for failure and sets dataDir only on success. The caller must hold the mutex.
std::string FindDataDir(PathState& state) {
    const std::filesystem::path given = DataDirCandidate(state);
    if (given.empty()) return "no data folder: neither HOME nor an override is set";
    std::error_code ec;
    // A relative folder is taken from where the program started, once, not wherever it is later.
    const std::filesystem::path candidate = std::filesystem::absolute(given, ec);
    if (ec) return "data folder " + given.string() + ": " + ec.message();
    if (const std::string problem = FolderProblem(candidate); !problem.empty()) {
        return "data folder " + candidate.string() + ": " + problem;
    }
    state.dataDir = candidate;
    return {};
}

}  // namespace

std::string FolderProblem(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The verdict comes from ec, because create_directories also returns false when the folder
    // already existed.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        return "cannot create: " + (ec ? ec.message() : std::string("not a folder"));
    }
    if (const std::string problem = WriteProblem(folder); !problem.empty()) return "cannot write: " + problem;
    return {};
}

std::filesystem::path DataDir() {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    // Tested before the remembered folder, so disabling hides a folder found earlier and enabling
    // brings it back.
    if (state.dataDisabled) return {};
    if (!state.dataDir.empty()) return state.dataDir;
    // A failure is not remembered as final: dataDir stays empty, so each later call tries again,
    // while dataErrorLogged keeps the log to one line.
    state.dataError = FindDataDir(state);
    if (!state.dataError.empty() && !state.dataErrorLogged) {
        state.dataErrorLogged = true;
        LogError(state.dataError);
    }
    return state.dataDir;
}

std::string DataDirProblem() {
    // DataDir() runs first because it fills in dataError. It takes the mutex itself, and
    // std::mutex is not recursive, so the lock here must come after it.
    if (!DataDir().empty()) return {};
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    return state.dataDisabled ? std::string() : state.dataError;
}

void SetDataDirDisabled(bool disabled) {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    state.dataDisabled = disabled;
}

bool IsDataDirDisabled() {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    return state.dataDisabled;
}

void SetDataDirOverride(const std::filesystem::path& folder) {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    state.dataOverride = folder;
    // Forgetting the resolved folder makes the next DataDir() choose again, and a failure there is
    // logged anew.
    state.dataDir.clear();
    state.dataError.clear();
    state.dataErrorLogged = false;
}

bool IsDataDirGiven() {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    return !state.dataOverride.empty() || !Environment("STARHOP_DATA_DIR").empty();
}

// The override and the variable are returned as given, without looking for the marker file.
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
    // An empty root must stay empty; appending to it would give a relative path under the working
    // directory.
    return root.empty() ? root : root / "StreamingAssets";
}

}  // namespace engine
