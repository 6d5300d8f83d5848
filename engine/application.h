#pragma once
// Application services: folders, quitting, opening an address in the system browser and the
// application's own information.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android };

class Application {
public:
    // The writable data folder (created on first use) and <assets>/StreamingAssets.
    [[nodiscard]] static std::string persistentDataPath();
    [[nodiscard]] static std::string streamingAssetsPath();
    static void SetDataDirOverride(const std::filesystem::path& folder);
    static void SetAssetsRootOverride(const std::filesystem::path& folder);

    // Hands an http, https or mailto address to the desktop's opener as one argument, without a
    // shell. Anything else is refused with a log line. True when the opener was started.
    static bool OpenURL(std::string_view url);
    // Whether OpenURL would accept the address.
    [[nodiscard]] static bool IsOpenableUrl(std::string_view url);
    // The opener program (looked up on PATH); tests point it at a recorder.
    static void SetUrlOpener(std::string program);

    // Asks the frame loop to stop after the current frame.
    static void Quit();
    [[nodiscard]] static bool IsQuitRequested();
    static void ClearQuitRequest();

    [[nodiscard]] static bool isEditor() { return false; }
    [[nodiscard]] static std::string_view version();
    [[nodiscard]] static std::string_view identifier();
    [[nodiscard]] static std::string_view productName();
    [[nodiscard]] static RuntimePlatform platform() { return RuntimePlatform::LinuxPlayer; }
};

}  // namespace engine
