// Prints how std::to_chars and std::from_chars write and read a fixed set of numbers. Built twice
// by scripts/web.sh test, natively and for the page (with platform/web/compat's charconv), the two
// outputs must be the same text: the page's results lines and records read as the desktop's.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Gives the shortest text that reads back as the same value, or plain decimal digits when `fixed`
// is set. The buffer holds the longest fixed text asked for here: 5e-324 takes over 320
// characters. to_chars writes no terminating null, so the string is built from the range up to
// result.ptr.
template <class T>
std::string Written(T value, bool fixed) {
    char buffer[512];
    const auto result = fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return "<too large>";
    return std::string(buffer, result.ptr);
}

// Reports the outcome and how many characters were consumed, so a partial read shows: "12abc"
// gives "12 after 2". The value goes back through Written, which lets two builds be compared as
// text.
template <class T>
std::string Read(const std::string& text) {
    T value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument) return "invalid";
    if (result.ec == std::errc::result_out_of_range)
        return "out of range after " + std::to_string(result.ptr - text.data());
    return Written(value, false) + " after " + std::to_string(result.ptr - text.data());
}

}  // namespace

int main() {
    // Values around the edges of the shortest form: 1200000 is as long in digits as 1.2e+06, and a
    // tie goes to the digits. 9007199254740993 has no double of its own and is stored as
    // 9007199254740992.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.5,
                                  0.1,
                                  0.2,
                                  0.3,
                                  1e-7,
                                  123456.0,
                                  1234567.0,
                                  1200000.0,
                                  1e21,
                                  1e22,
                                  1.2345678901234567e20,
                                  5e-324,
                                  1.7976931348623157e308,
                                  2.5,
                                  1.0 / 3.0,
                                  1e15,
                                  1e16,
                                  9007199254740993.0,
                                  0.000123,
                                  100.0,
                                  60.0 / 7.0};
    // A fixed start and wrapping unsigned arithmetic give both builds the same 2000 values.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 2000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        double value = 0;
        // The mask clears the sign and the lowest exponent bit, so the exponent can't be all ones,
        // the pattern of infinity and NaN. Odd rounds use three-decimal numbers from 0 to 99.999
        // instead.
        const std::uint64_t bits = (state >> 1) & 0x7FEFFFFFFFFFFFFFULL;  // finite
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(i % 2 == 0 ? value : static_cast<double>(state % 100000) / 1000.0);
    }
    for (const double value : values) {
        const auto asFloat = static_cast<float>(value);
        std::printf("%s | %s | %s | %s\n", Written(value, false).c_str(), Written(value, value < 1e30).c_str(),
                    Written(asFloat, false).c_str(), Read<double>(Written(value, false)).c_str());
    }
    // from_chars takes no leading space or plus sign, so " 1" and "+1" are invalid, while "1e"
    // reads as 1 and stops after one character.
    for (const char* text : {"", "-", "+1", " 1", "1e", "1e+", ".5", "5.", "-.e1", "0x1p3", "inf", "-Infinity", "nan",
                             "1e400", "1e-400", "12abc", "3.25e2x", "007"}) {
        std::printf("[%s] %s / %s\n", text, Read<double>(text).c_str(), Read<float>(text).c_str());
    }
    return 0;
}
