#pragma once
// The parameters of one analytics event: names to values, iterated in insertion order.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "services/type_song.h"

namespace starhop {

// A parameter handed over without a value; converting it to text fails.
struct NoValue {};

using AnalyticValue = std::variant<std::string, std::int32_t, std::int64_t, double, TypeSong, NoValue>;

// Appends the value's text ("7", "0.5", "Ad", ...). Throws std::invalid_argument for NoValue.
void AppendValueText(const AnalyticValue& value, std::string& out);
[[nodiscard]] std::string ValueText(const AnalyticValue& value);

class AnalyticParams {
public:
    using Entry = std::pair<std::string, AnalyticValue>;

    AnalyticParams() = default;
    explicit AnalyticParams(std::size_t capacity) { entries_.reserve(capacity); }

    // A name already present keeps its place and takes the new value.
    void Add(std::string_view name, AnalyticValue value);
    [[nodiscard]] const AnalyticValue* Find(std::string_view name) const;

    [[nodiscard]] bool empty() const { return entries_.empty(); }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace starhop
