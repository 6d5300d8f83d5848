/*
 * JSON text is appended piece by piece to one string, with commas placed from a little state
 * instead of a document tree. Keys and values pass through BeforeValue(), which consults afterKey_
 * and the first_ flag of the current depth. Calls must come in JSON order: Begin(), a key before
 * each value inside an object, a matching end for each nested start, and End() last. The class
 * does not check this order.
 */
#include "services/standin/json_line.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace starhop::standin {

void AppendJsonEscaped(std::string_view text, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t plain = 0;  // start of the run of characters copied as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes from 0x80 up are copied unchanged, which keeps UTF-8 text intact; without the
        // unsigned cast they could compare as negative and be escaped. For a"b the run a is
        // copied, then \", and plain becomes 2, so the final append adds b.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (byte) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default:
                out.append("\\u00");
                out.push_back(kHex[byte >> 4]);
                out.push_back(kHex[byte & 0xF]);
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out.push_back('"');
}

JsonLine& JsonLine::Begin() {
    text_.clear();
    depth_ = 0;
    afterKey_ = false;
    text_.push_back('{');
    first_[0] = true;
    return *this;
}

JsonLine& JsonLine::End() { return EndObject(); }

void JsonLine::BeforeValue() {
    // A value right after its key takes no comma. Otherwise only the first item at this depth goes
    // without one: Key("a"), Int(1), Key("b") after Begin() yields {"a":1,"b":
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_[depth_]) text_.push_back(',');
    first_[depth_] = false;
}

JsonLine& JsonLine::Key(std::string_view key) {
    BeforeValue();
    AppendJsonEscaped(key, text_);
    text_.push_back(':');
    afterKey_ = true;
    return *this;
}

JsonLine& JsonLine::String(std::string_view value) {
    BeforeValue();
    AppendJsonEscaped(value, text_);
    return *this;
}

JsonLine& JsonLine::Int(std::int64_t value) {
    BeforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
    return *this;
}

JsonLine& JsonLine::Double(double value) {
    if (!std::isfinite(value)) return Null();  // JSON has no NaN or infinity
    BeforeValue();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
    // Keep doubles recognisable as such when they hold a whole number.
    if (std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)).find_first_of(".e") ==
        std::string_view::npos) {
        // 3.0 leaves to_chars as 3 and becomes 3.0 here, while 1e+30 already has its e and stays
        // as it is.
        text_.append(".0");
    }
    return *this;
}

JsonLine& JsonLine::Bool(bool value) {
    BeforeValue();
    text_.append(value ? "true" : "false");
    return *this;
}

JsonLine& JsonLine::Null() {
    BeforeValue();
    text_.append("null");
    return *this;
}

void JsonLine::Nest() {
    // A silently shared nesting flag would write commas in the wrong places: malformed JSON.
    if (depth_ + 1 >= kMaxDepth) {
        throw std::length_error("JSON line nested deeper than " + std::to_string(kMaxDepth - 1) + " levels");
    }
    // The top-level object is depth 0, so 15 nested levels fit into the 16 flags.
    ++depth_;
    first_[depth_] = true;
}

JsonLine& JsonLine::BeginObject() {
    BeforeValue();
    text_.push_back('{');
    Nest();
    return *this;
}

JsonLine& JsonLine::EndObject() {
    text_.push_back('}');
    if (depth_ > 0) --depth_;
    return *this;
}

JsonLine& JsonLine::BeginArray() {
    BeforeValue();
    text_.push_back('[');
    Nest();
    return *this;
}

JsonLine& JsonLine::EndArray() {
    text_.push_back(']');
    if (depth_ > 0) --depth_;
    return *this;
}

}  // namespace starhop::standin
