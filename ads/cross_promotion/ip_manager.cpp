/*
 * Walks the system's interface list and picks one address, keeping the choice apart from fetching
 * and freeing the list.
 */
#include "ads/cross_promotion/ip_manager.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <array>
#include <cstring>

namespace starhop {

std::optional<std::string> IPManager::SelectIPv4(const ifaddrs* addresses) {
    std::optional<std::string> loopback;
    for (const ifaddrs* entry = addresses; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        if ((entry->ifa_flags & IFF_UP) == 0) continue;
        sockaddr_in address{};
        // The family check above ensures this is a sockaddr_in; copying it avoids reading it
        // through a pointer of another type.
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        std::array<char, INET_ADDRSTRLEN> text{};
        if (inet_ntop(AF_INET, &address.sin_addr, text.data(), text.size()) == nullptr) continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0) {
            // Kept only as a fallback, so a loopback listed first does not beat a later outside
            // interface.
            if (!loopback) loopback = std::string(text.data());
            continue;
        }
        return std::string(text.data());
    }
    return loopback;
}

std::string IPManager::GetLocalIPAddress() {
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0) addresses = nullptr;
    const std::optional<std::string> chosen = SelectIPv4(addresses);
    // Freed before the throw below, so the failing path releases the list too.
    if (addresses != nullptr) freeifaddrs(addresses);
    if (!chosen) throw std::runtime_error("No network adapters with an IPv4 address in the system!");
    return *chosen;
}

}  // namespace starhop
