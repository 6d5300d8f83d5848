#pragma once
// The game's settings store as static calls, bound to "settings.db" in the data folder. The file
// is opened on first use; tests bind a file of their own and reset afterwards.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings_store.h"

namespace engine {

class PlayerPrefs {
public:
    [[nodiscard]] static int GetInt(std::string_view key, int defaultValue = 0);
    [[nodiscard]] static float GetFloat(std::string_view key, float defaultValue = 0.0F);
    [[nodiscard]] static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    [[nodiscard]] static bool HasKey(std::string_view key);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // All of the changes or none, also across a crash (see SettingsStore::SetAll).
    static bool SetAll(const std::vector<SettingsStore::Setting>& changes);
    // Read at once, committed a moment later off the calling thread (see SettingsStore).
    static void SetIntBehind(std::string_view key, int value);
    static void SetFloatBehind(std::string_view key, float value);
    // Every write, also those behind, is on disk when this returns.
    static void Save();

    // Opens `path` now in place of the default file. False (logged) when it cannot.
    static bool Bind(const std::filesystem::path& path);
    // Closes the store; the next call opens the default file again.
    static void Reset();
    // The open store (opening the default file when none is open).
    [[nodiscard]] static SettingsStore& Store();
};

}  // namespace engine
