#include "engine/xdg_folders.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "engine/log.h"
#include "engine/paths.h"

namespace engine {
namespace {

struct Folder {
    const char* variable;  // XDG_..._HOME
    const char* fallback;  // below $HOME
    const char* role;      // in messages: "config folder /home/a/.config/starhop: cannot write: ..."
    std::filesystem::path found;
    std::string problem;  // why there is none, once looked for
};

struct XdgState {
    std::mutex mutex;
    Folder config{"XDG_CONFIG_HOME", ".config", "config folder", {}, {}};
    Folder state{"XDG_STATE_HOME", ".local/state", "state folder", {}, {}};
    Folder cache{"XDG_CACHE_HOME", ".cache", "cache folder", {}, {}};
    bool movedOver = false;
};

XdgState& State() {
    static XdgState state;
    return state;
}

std::filesystem::path Candidate(const Folder& folder) {
    const char* value = std::getenv(folder.variable);
    if (value != nullptr && std::filesystem::path(value).is_absolute()) return std::filesystem::path(value) / "starhop";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    return std::filesystem::path(home) / folder.fallback / "starhop";
}

std::filesystem::path Resolve(Folder& folder) {
    if (!folder.found.empty() || !folder.problem.empty()) return folder.found;
    const std::filesystem::path candidate = Candidate(folder);
    if (candidate.empty()) {
        folder.problem = std::string(folder.role) + ": neither " + folder.variable + " nor HOME is set";
    } else if (std::string problem = FolderProblem(candidate); !problem.empty()) {
        folder.problem = std::string(folder.role) + " " + candidate.string() + ": " + problem;
    } else {
        folder.found = candidate;
        return folder.found;
    }
    LogError(folder.problem);  // once: the problem is kept until the folders are looked for again
    return {};
}

// The stand-ins' records and their rotated copies (x.jsonl, x.jsonl.1); the analytics journal
// of events still to send is data and stays.
bool IsRecord(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    if (name == "analytics_waiting.jsonl") return false;
    while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
    if (name.ends_with(".jsonl.")) name.pop_back();
    return name.ends_with(".jsonl");
}

// Moves a group of files that belong together (a database and its journal) unless any of them
// is at the destination already.
void MoveGroup(const std::vector<std::filesystem::path>& files, const std::filesystem::path& to) {
    std::error_code ec;
    std::vector<std::filesystem::path> present;
    for (const std::filesystem::path& file : files) {
        if (std::filesystem::exists(file, ec)) present.push_back(file);
    }
    if (present.empty()) return;
    for (const std::filesystem::path& file : present) {
        if (std::filesystem::exists(to / file.filename(), ec)) {
            LogWarning("data folder: " + file.string() + " is left where it is: " + (to / file.filename()).string() +
                       " is there already");
            return;
        }
    }
    for (const std::filesystem::path& file : present) {
        const std::filesystem::path target = to / file.filename();
        std::filesystem::rename(file, target, ec);
        if (ec == std::errc::cross_device_link) {
            // Another file system: copy, and remove the original only once the copy is whole.
            ec.clear();
            std::filesystem::copy_file(file, target, ec);
            if (!ec) std::filesystem::remove(file, ec);
        }
        if (ec) {
            LogError("data folder: cannot move " + file.string() + " to " + target.string() + ": " + ec.message());
            return;
        }
    }
    LogInfo("data folder: moved " + present.front().filename().string() + " to " + to.string());
}

void MoveOverOnce(XdgState& state) {
    if (state.movedOver) return;
    state.movedOver = true;
    const std::filesystem::path data = DataDir();
    const std::filesystem::path config = Resolve(state.config);
    const std::filesystem::path records = Resolve(state.state);
    const std::filesystem::path cache = Resolve(state.cache);
    if (data.empty() || (data == config && data == records && data == cache)) return;
    if (!config.empty() && config != data) {
        MoveGroup({data / "settings.db", data / "settings.db-wal", data / "settings.db-shm"}, config);
    }
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) found.push_back(it->path());
    }
    for (const std::filesystem::path& file : found) {
        // The font atlas's baked cache can be made again. Downloaded pictures stay: the picture
        // cache's addresses point into the data folder.
        if (!cache.empty() && cache != data && file.filename() == "font-cache") {
            MoveGroup({file}, cache);
        } else if (!records.empty() && records != data && IsRecord(file)) {
            MoveGroup({file}, records);
        }
    }
}

std::filesystem::path Get(Folder XdgState::*which) {
    // Named on the command line or in the environment: one folder for everything.
    const std::filesystem::path data = DataDir();
    if (data.empty()) return {};
    if (IsDataDirGiven()) return data;
    XdgState& state = State();
    std::lock_guard lock(state.mutex);
    MoveOverOnce(state);
    return Resolve(state.*which);
}

}  // namespace

std::filesystem::path ConfigDir() { return Get(&XdgState::config); }
std::filesystem::path StateDir() { return Get(&XdgState::state); }
std::filesystem::path CacheDir() { return Get(&XdgState::cache); }

std::string KeepingProblem() {
    if (std::string problem = DataDirProblem(); !problem.empty()) return problem;
    if (!ConfigDir().empty() || IsDataDirDisabled()) return {};
    XdgState& state = State();
    std::lock_guard lock(state.mutex);
    return state.config.problem;
}

void ResetXdgFolders() {
    XdgState& state = State();
    std::lock_guard lock(state.mutex);
    for (Folder* folder : {&state.config, &state.state, &state.cache}) {
        folder->found.clear();
        folder->problem.clear();
    }
    state.movedOver = false;
}

bool StartLogFile() {
    const std::filesystem::path folder = StateDir();
    return !folder.empty() && SetLogFile(folder / "starhop.log");
}

}  // namespace engine
