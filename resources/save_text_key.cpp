/*
 * Supplies the save-text password and remembers it for the whole process. The first Current()
 * reads the setting file through Read, which falls back to the built-in value on any problem it
 * detects; later calls return the remembered value until Use replaces it or Reset forgets it. One
 * mutex guards that shared state.
 */
#include "resources/save_text_key.h"

#include <mutex>
#include <optional>

#include "engine/files.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/paths.h"

namespace starhop {
namespace {

struct SaveTextSetting {
    std::string password = SaveTextKey::BuiltIn();
};
STARHOP_JSON_RECORD(SaveTextSetting, password)

struct KeyState {
    std::mutex mutex;
    std::optional<std::string> password;
};

// A function-local static is built on first use, and the language makes that safe between threads.
KeyState& State() {
    static KeyState state;
    return state;
}

}  // namespace

std::string SaveTextKey::BuiltIn() { return "q7Lm2R"; }

std::string SaveTextKey::Read(const std::filesystem::path& settingFile) {
    if (!engine::FileExists(settingFile)) return BuiltIn();
    std::string text;
    std::string error;
    if (!engine::ReadFile(settingFile, text, &error)) {
        engine::LogError(error + "; the built-in save text password is used");
        return BuiltIn();
    }
    try {
        const auto setting = engine::ReadJsonRecord<SaveTextSetting>(text, settingFile.string());
        // An empty password is treated like a faulty file, not as a choice.
        if (!setting.password.empty()) return setting.password;
        engine::LogError(settingFile.string() + ": \"password\" is empty; the built-in save text password is used");
    } catch (const engine::JsonError& failure) {
        // The parser's own message may quote the text around the fault, which is the password.
        const std::string place = failure.key().empty() ? "line " + std::to_string(failure.line()) + ", column " +
                                                              std::to_string(failure.column())
                                                        : "key \"" + failure.key() + "\"";
        engine::LogError(settingFile.string() + ": malformed at " + place +
                         "; the built-in save text password is used");
    }
    return BuiltIn();
}

std::string SaveTextKey::Current() {
    KeyState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.password) {
        const std::filesystem::path root = engine::AssetsRoot();
        // Read runs under the lock, so threads that arrive together load the file once. The
        // fallback is remembered as well: a file added later is noticed only after Reset.
        state.password = root.empty() ? BuiltIn() : Read(root / kSettingFile);
    }
    return *state.password;
}

void SaveTextKey::Use(std::string password) {
    KeyState& state = State();
    std::lock_guard lock(state.mutex);
    // An empty string also counts as set, so Current() returns it without reading the file.
    state.password = std::move(password);
}

void SaveTextKey::Reset() {
    KeyState& state = State();
    std::lock_guard lock(state.mutex);
    state.password.reset();
}

}  // namespace starhop
