#pragma once
// The score server's address as a player or a build setting gives it ("http://host:port", with or
// without a trailing slash), and the address of one of its endpoints.
#include <optional>
#include <string>
#include <string_view>

namespace starhop {

// nullopt with `error` set when `server` is not an http:// or https:// address.
[[nodiscard]] std::optional<std::string> ServerEndpoint(std::string_view server, std::string_view path,
                                                        std::string* error);

}  // namespace starhop
