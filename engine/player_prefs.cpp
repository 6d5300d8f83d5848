/*
 * Forwards static calls to a single SettingsStore that lives for the whole process. Nearly every
 * call goes through Store(), which opens settings.db on first need; Bind() puts another file in
 * its place and Reset() returns to the unopened state.
 */
#include "engine/player_prefs.h"

#include "engine/xdg_folders.h"

namespace engine {
namespace {

struct PrefsState {
    SettingsStore store;
    bool triedOpen = false;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

}  // namespace

SettingsStore& PlayerPrefs::Store() {
    PrefsState& state = State();
    // One attempt per binding: a store that cannot open logs once, then reads give defaults.
    if (!state.store.IsOpen() && !state.triedOpen) {
        // Set before the attempt, so a missing folder or a failed open is not tried again on every
        // read; only Reset() allows another try.
        state.triedOpen = true;
        const std::filesystem::path folder = ConfigDir();
        if (!folder.empty()) (void)state.store.Open(folder / "settings.db");
    }
    return state.store;
}

bool PlayerPrefs::Bind(const std::filesystem::path& path) {
    // Marks the attempt as made even if Open fails, so a failed Bind() does not make later calls
    // fall back to the default file.
    State().triedOpen = true;
    return State().store.Open(path);
}

void PlayerPrefs::Reset() {
    State().store.Close();
    // Without this the closed store would stay closed, since Store() opens only while triedOpen is
    // false.
    State().triedOpen = false;
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void PlayerPrefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void PlayerPrefs::SetIntBehind(std::string_view key, int value) { Store().SetIntBehind(key, value); }
void PlayerPrefs::SetFloatBehind(std::string_view key, float value) { Store().SetFloatBehind(key, value); }
// Waits for the writes queued by SetIntBehind and SetFloatBehind.
void PlayerPrefs::Save() { Store().WaitForWritesBehind(); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
bool PlayerPrefs::SetAll(const std::vector<SettingsStore::Setting>& changes) { return Store().SetAll(changes); }

}  // namespace engine
