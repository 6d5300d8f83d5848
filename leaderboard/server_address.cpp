/*
 * Checks a server address and joins an endpoint path to it.
 */
#include "leaderboard/server_address.h"

namespace starhop {

std::optional<std::string> ServerEndpoint(std::string_view server, std::string_view path, std::string* error) {
    const bool http = server.starts_with("http://");
    const bool https = server.starts_with("https://");
    const std::size_t hostStart = http ? 7 : 8;
    // The character after the scheme must not be a slash, so trimming trailing slashes below stops
    // at the host.
    if ((!http && !https) || server.size() <= hostStart || server[hostStart] == '/') {
        if (error != nullptr) *error = "\"" + std::string(server) + "\" is not an http:// or https:// address";
        return std::nullopt;
    }
    if (server.find_first_of(" \t\r\n?#") != std::string_view::npos) {
        if (error != nullptr) *error = "\"" + std::string(server) + "\" holds a space, a query or a fragment";
        return std::nullopt;
    }
    std::string address(server);
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address + std::string(path);
}

}  // namespace starhop
