#pragma once
// The device's local IPv4 address, from the host's own interface addresses.
#include <ifaddrs.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace starhop {

class IPManager {
public:
    // The first IPv4 address of an interface that is up, preferring one that is not loopback.
    // Throws std::runtime_error "No network adapters with an IPv4 address in the system!".
    [[nodiscard]] static std::string GetLocalIPAddress();
    // The choice above, over a given address list.
    [[nodiscard]] static std::optional<std::string> SelectIPv4(const ifaddrs* addresses);
};

}  // namespace starhop
