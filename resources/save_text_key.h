#pragma once
// The password of the save-text encoding. It is a build setting: assets/resources/save_text.json
// {"password": text} overrides the built-in value, which it carries by default. The password is
// never written to a log.
#include <filesystem>
#include <string>

namespace starhop {

class SaveTextKey {
public:
    static constexpr const char* kSettingFile = "resources/save_text.json";

    [[nodiscard]] static std::string BuiltIn();
    // The built-in value for a missing file; for a malformed one an error naming the file (and
    // the place, never the contents) is logged and the built-in value kept.
    [[nodiscard]] static std::string Read(const std::filesystem::path& settingFile);
    // The password in use: read from the assets on first use unless Use() set one.
    [[nodiscard]] static std::string Current();
    static void Use(std::string password);
    // Forgets the password in use, so the next call reads the setting again.
    static void Reset();
};

}  // namespace starhop
