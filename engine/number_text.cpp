/*
 * Formats floats and doubles through one template, so each overload gets the shortest digits for
 * its own type.
 */
#include "engine/number_text.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {
template <class Number>
std::string Shortest(Number value) {
    char text[64];
    const double size = std::fabs(static_cast<double>(value));
    // Zero needs its own test, being below 1e-4; 1e9 itself already takes the general format.
    const bool plain = size == 0 || (size >= 1e-4 && size < 1e9);
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, plain ? std::chars_format::fixed : std::chars_format::general);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}
}  // namespace

std::string NumberText(double value) { return Shortest(value); }
std::string NumberText(float value) { return Shortest(value); }

}  // namespace engine
