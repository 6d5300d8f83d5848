#pragma once
// Device information.
#include <string>

namespace engine {

class SystemInfo {
public:
    // A random identifier made on first use and kept in the data folder ("device_id"), so it is
    // the same across runs of this installation.
    [[nodiscard]] static std::string deviceUniqueIdentifier();
    // The machine's product name when the firmware tells it, else its architecture.
    [[nodiscard]] static std::string deviceModel();
    // The host name.
    [[nodiscard]] static std::string deviceName();
    // "<system> <release> <machine>" from uname, e.g. "Linux 6.1.0-18-amd64 x86_64".
    [[nodiscard]] static std::string operatingSystem();
    [[nodiscard]] static std::string deviceType() { return "Desktop"; }
    // Forgets the cached identifier (tests switching data folders).
    static void ResetForTests();
};

}  // namespace engine
