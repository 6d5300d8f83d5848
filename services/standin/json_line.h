#pragma once
// Builds one JSON object per line into a reused buffer, so recording an event costs no heap
// allocation once the buffer has grown.
#include <cstdint>
#include <string>
#include <string_view>

namespace starhop::standin {

class JsonLine {
public:
    // Clears the buffer and opens the top-level object.
    JsonLine& Begin();
    // Closes the top-level object; the text is ready in text().
    JsonLine& End();

    JsonLine& Key(std::string_view key);
    JsonLine& String(std::string_view value);
    JsonLine& Int(std::int64_t value);
    JsonLine& Double(double value);
    JsonLine& Bool(bool value);
    JsonLine& Null();
    // Nesting deeper than kMaxDepth - 1 levels throws std::length_error.
    JsonLine& BeginObject();
    JsonLine& EndObject();
    JsonLine& BeginArray();
    JsonLine& EndArray();

    [[nodiscard]] std::string_view text() const { return text_; }

private:
    void BeforeValue();
    void Nest();

    static constexpr int kMaxDepth = 16;
    std::string text_;
    bool first_[kMaxDepth] = {};
    int depth_ = 0;
    bool afterKey_ = false;
};

void AppendJsonEscaped(std::string_view text, std::string& out);

}  // namespace starhop::standin
