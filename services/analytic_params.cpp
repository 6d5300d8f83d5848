/*
 * Converts a parameter to text according to the type it holds, and keeps an event's parameters in
 * a vector searched from the front, which preserves their order. Text is appended to the caller's
 * string, so one buffer can serve many values; ValueText wraps this for a single one.
 */
#include "services/analytic_params.h"

#include <charconv>
#include <stdexcept>

namespace starhop {
namespace {

template <class Number>
void AppendNumber(Number number, std::string& out) {
    // Room for the longest number used here: 20 characters for a 64-bit integer with its sign, 24
    // for a double in shortest form.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

}  // namespace

void AppendValueText(const AnalyticValue& value, std::string& out) {
    std::visit(
        [&out](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) {
                out.append(held);
            } else if constexpr (std::is_same_v<Held, TypeSong>) {
                out.append(TypeSongName(held));
            } else if constexpr (std::is_same_v<Held, NoValue>) {
                throw std::invalid_argument("Object reference not set: parameter has no value");
            } else {
                // The two integer types and double end up here; a new alternative that to_chars
                // cannot take would fail to compile.
                AppendNumber(held, out);
            }
        },
        value);
}

std::string ValueText(const AnalyticValue& value) {
    std::string text;
    AppendValueText(value, text);
    return text;
}

void AnalyticParams::Add(std::string_view name, AnalyticValue value) {
    for (Entry& entry : entries_) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::string(name), std::move(value));
}

// The pointer reaches into entries_ and holds only until the next Add, which may move the entries.
const AnalyticValue* AnalyticParams::Find(std::string_view name) const {
    for (const Entry& entry : entries_) {
        if (entry.first == name) return &entry.second;
    }
    return nullptr;
}

}  // namespace starhop
