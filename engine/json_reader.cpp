/*
 * Parses JSON text and reads typed values out of it, reporting every failure raised here as a
 * JsonError. Syntax errors name a line and column; errors in a value of the wrong type or range
 * name its key path instead. The readers check type and range before they assign, so a failed read
 * leaves the output untouched.
 */
#include "engine/json_reader.h"

#include <cmath>

namespace engine {
namespace {

// A non-empty key wins: line and column are then left out of the text.
std::string Describe(const std::string& source, int line, int column, const std::string& key,
                     const std::string& message) {
    if (!key.empty()) return source + ": key \"" + key + "\": " + message;
    return source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

// nlohmann's messages begin "[json.exception.parse_error.101] parse error at line 1, column 5: ";
// keep only what follows, since the line and column are given in our own form.
std::string ParseMessage(std::string what) {
    if (const auto bracket = what.find("] "); what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) {
        what.erase(0, bracket + 2);
    }
    if (what.rfind("parse error", 0) == 0) {
        if (const auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
    }
    return what;
}

// Finds where a text stops being valid JSON. Needed because some failures (a number too large
// for a double) reach the caller as exceptions that carry no position.
class ErrorPosition : public nlohmann::json_sax<nlohmann::json> {
public:
    // Each handler returns true to keep the parser going, and drops its value, until the first
    // error.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception&) override {
        byte = position;
        // Returning false ends the parse, so the first error's position is the one kept.
        return false;
    }
    std::size_t byte = 0;
};

}  // namespace

// The base class is built before the members, so Describe reads source and key before they are
// moved from.
JsonError::JsonError(std::string source, int line, int column, std::string key, const std::string& message)
    : std::runtime_error(Describe(source, line, column, key, message)),
      source_(std::move(source)),
      line_(line),
      column_(column),
      key_(std::move(key)) {}

nlohmann::json ParseJson(std::string_view text, std::string_view source) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        // The text is parsed a second time only after a failure, just to find the position.
        ErrorPosition position;
        (void)nlohmann::json::sax_parse(text.begin(), text.end(), &position);
        // The position counts from 1 and points at the last character read, the one that failed.
        const std::size_t end = std::min(text.size(), position.byte == 0 ? 0 : position.byte - 1);
        int line = 1;
        int column = 1;
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw JsonError(std::string(source), line, column, {}, ParseMessage(error.what()));
    }
}

void JsonReader::Fail(const std::string& message) const {
    // The key passed is never empty, so the zero line and column do not show up in the message.
    throw JsonError(std::string(source_), 0, 0, path_.empty() ? std::string("(top level)") : path_, message);
}

void JsonReader::Read(bool& out) const {
    if (!value_.is_boolean()) Fail("expected true or false, found " + std::string(value_.type_name()));
    out = value_.get<bool>();
}

void JsonReader::Read(std::string& out) const {
    if (!value_.is_string()) Fail("expected a text, found " + std::string(value_.type_name()));
    out = value_.get_ref<const std::string&>();
}

void JsonReader::Read(float& out) const {
    const double number = Number();
    // A finite value such as 1e39 is refused because a float cannot hold it; an infinity skips
    // this check and stays infinite.
    if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) OutOfRange();
    out = static_cast<float>(number);
}

double JsonReader::Number() const {
    if (!value_.is_number()) Fail("expected a number, found " + std::string(value_.type_name()));
    return value_.get<double>();
}

std::int64_t JsonReader::Integer() const {
    // Unsigned values come first because is_number_integer is also true for them, and reading one
    // above the signed maximum as int64 would change its value.
    if (value_.is_number_unsigned()) {
        const auto number = value_.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) OutOfRange();
        return static_cast<std::int64_t>(number);
    }
    if (value_.is_number_integer()) return value_.get<std::int64_t>();
    if (value_.is_number_float()) {
        const double number = value_.get<double>();
        // 3.0 passes and 3.5 fails. NaN fails here too, as it never equals itself, while
        // infinities pass and are caught by the range check.
        if (std::trunc(number) != number) Fail("expected a whole number, found " + value_.dump());
        // 2^63 as a double is exactly representable; anything at or beyond it does not fit.
        if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) OutOfRange();
        // The value is whole and in range by now, so the cast is exact.
        return static_cast<std::int64_t>(number);
    }
    // Fail throws, so there is no value to return for texts, lists and other types.
    Fail("expected a whole number, found " + std::string(value_.type_name()));
}

}  // namespace engine
