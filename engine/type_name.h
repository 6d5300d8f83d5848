#pragma once
// Readable class names ("MapController") for holder objects and log lines, without namespaces
// or template arguments' noise.
#include <string>
#include <string_view>

namespace engine {

namespace detail {
template <class T>
constexpr std::string_view RawTypeName() {
    std::string_view name = __PRETTY_FUNCTION__;
    // "... RawTypeName() [with T = ns::Name; ...]" (GCC) or "... [T = ns::Name]" (clang)
    const auto start = name.find("T = ") + 4;
    const auto end = name.find_first_of(";]", start);
    return name.substr(start, end - start);
}
}  // namespace detail

template <class T>
std::string TypeName() {
    std::string_view name = detail::RawTypeName<T>();
    const auto templateStart = name.find('<');
    const std::string_view head = name.substr(0, templateStart);
    const auto lastScope = head.rfind("::");
    if (lastScope != std::string_view::npos) name.remove_prefix(lastScope + 2);
    return std::string(name);
}

}  // namespace engine
