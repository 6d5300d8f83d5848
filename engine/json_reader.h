#pragma once
// Reading JSON texts into records by field name.
//
//   struct Tuning { float speed = 5; std::string name; std::vector<int> lanes; };
//   STARHOP_JSON_RECORD(Tuning, speed, name, lanes)      // in Tuning's namespace
//   Tuning tuning = engine::ReadJsonRecord<Tuning>(text, "assets/tuning.json");
//
// Keys missing from the text keep the record's defaults; unknown keys are ignored. A malformed
// text throws JsonError naming the source, line and column; a key holding the wrong kind of value
// (or null, or a number out of the field's range) throws JsonError naming the source and the key's
// path ("ads[2].name"). Fields may be bool, integers, float, double, std::string, std::vector of
// a field type, std::map<std::string, field type>, or another record declared with the macro.
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class JsonError : public std::runtime_error {
public:
    JsonError(std::string source, int line, int column, std::string key, const std::string& message);
    [[nodiscard]] const std::string& source() const { return source_; }
    [[nodiscard]] int line() const { return line_; }               // 0 for a key error
    [[nodiscard]] int column() const { return column_; }           // 0 for a key error
    [[nodiscard]] const std::string& key() const { return key_; }  // empty for a syntax error

private:
    std::string source_;
    int line_;
    int column_;
    std::string key_;
};

// Parses a whole text; throws JsonError "<source>:<line>:<column>: <what>" when malformed.
[[nodiscard]] nlohmann::json ParseJson(std::string_view text, std::string_view source);

// Walks a parsed value while filling a record, keeping the source and key path for errors.
class JsonReader {
public:
    JsonReader(const nlohmann::json& value, std::string_view source, std::string path = {})
        : value_(value), source_(source), path_(std::move(path)) {}

    [[nodiscard]] const nlohmann::json& value() const { return value_; }
    [[nodiscard]] const std::string& path() const { return path_; }

    // Fills `field` from the member `key` if present.
    template <typename T>
    void Field(std::string_view key, T& field) const {
        if (!value_.is_object()) Fail("expected an object, found " + std::string(value_.type_name()));
        const auto found = value_.find(key);
        if (found == value_.end()) return;
        JsonReader(*found, source_, path_.empty() ? std::string(key) : path_ + "." + std::string(key)).Read(field);
    }

    void Read(bool& out) const;
    void Read(std::string& out) const;
    void Read(float& out) const;
    void Read(double& out) const { out = Number(); }

    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void Read(T& out) const {
        std::int64_t number = Integer();
        if constexpr (std::is_unsigned_v<T>) {
            if (number < 0 || static_cast<std::uint64_t>(number) > std::numeric_limits<T>::max()) OutOfRange();
        } else {
            if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) OutOfRange();
        }
        out = static_cast<T>(number);
    }

    template <typename T>
    void Read(std::vector<T>& out) const {
        if (!value_.is_array()) Fail("expected an array, found " + std::string(value_.type_name()));
        std::vector<T> items(value_.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            JsonReader(value_[i], source_, path_ + "[" + std::to_string(i) + "]").Read(items[i]);
        }
        out = std::move(items);
    }

    template <typename T>
    void Read(std::map<std::string, T>& out) const {
        if (!value_.is_object()) Fail("expected an object, found " + std::string(value_.type_name()));
        std::map<std::string, T> items;
        for (const auto& [key, item] : value_.items()) {
            JsonReader(item, source_, path_.empty() ? key : path_ + "." + key).Read(items[key]);
        }
        out = std::move(items);
    }

    // A record declared with STARHOP_JSON_RECORD, found by argument-dependent look-up.
    template <typename T>
    requires requires(const JsonReader& reader, T& record) { ReadJsonFields(reader, record); }
    void Read(T& record) const {
        if (!value_.is_object()) Fail("expected an object, found " + std::string(value_.type_name()));
        ReadJsonFields(*this, record);
    }

    [[noreturn]] void Fail(const std::string& message) const;

private:
    [[nodiscard]] double Number() const;
    [[nodiscard]] std::int64_t Integer() const;
    [[noreturn]] void OutOfRange() const { Fail("number out of range"); }

    const nlohmann::json& value_;
    std::string_view source_;
    std::string path_;
};

// Parses `text` and fills a default-constructed T from it.
template <typename T>
[[nodiscard]] T ReadJsonRecord(std::string_view text, std::string_view source) {
    const nlohmann::json value = ParseJson(text, source);
    T record{};
    JsonReader(value, source).Read(record);
    return record;
}

// Fills an existing record, keeping its values for missing keys.
template <typename T>
void FillJsonRecord(std::string_view text, std::string_view source, T& record) {
    const nlohmann::json value = ParseJson(text, source);
    JsonReader(value, source).Read(record);
}

}  // namespace engine

// STARHOP_JSON_RECORD(Type, field...): the fields of Type read by their own names.
#define STARHOP_JSON_PARENS ()
// Each rescan level multiplies by four: up to 256 fields a record.
#define STARHOP_JSON_EXPAND(...) \
    STARHOP_JSON_EXPAND4(STARHOP_JSON_EXPAND4(STARHOP_JSON_EXPAND4(STARHOP_JSON_EXPAND4(__VA_ARGS__))))
#define STARHOP_JSON_EXPAND4(...) \
    STARHOP_JSON_EXPAND3(STARHOP_JSON_EXPAND3(STARHOP_JSON_EXPAND3(STARHOP_JSON_EXPAND3(__VA_ARGS__))))
#define STARHOP_JSON_EXPAND3(...) \
    STARHOP_JSON_EXPAND2(STARHOP_JSON_EXPAND2(STARHOP_JSON_EXPAND2(STARHOP_JSON_EXPAND2(__VA_ARGS__))))
#define STARHOP_JSON_EXPAND2(...) \
    STARHOP_JSON_EXPAND1(STARHOP_JSON_EXPAND1(STARHOP_JSON_EXPAND1(STARHOP_JSON_EXPAND1(__VA_ARGS__))))
#define STARHOP_JSON_EXPAND1(...) __VA_ARGS__
#define STARHOP_JSON_FOR_EACH(macro, ...) \
    __VA_OPT__(STARHOP_JSON_EXPAND(STARHOP_JSON_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define STARHOP_JSON_FOR_EACH_HELPER(macro, first, ...) \
    macro(first) __VA_OPT__(STARHOP_JSON_FOR_EACH_AGAIN STARHOP_JSON_PARENS(macro, __VA_ARGS__))
#define STARHOP_JSON_FOR_EACH_AGAIN() STARHOP_JSON_FOR_EACH_HELPER
#define STARHOP_JSON_READ_FIELD(field) reader.Field(#field, record.field);
#define STARHOP_JSON_RECORD(Type, ...)                                                              \
    [[maybe_unused]] inline void ReadJsonFields(const ::engine::JsonReader& reader, Type& record) { \
        STARHOP_JSON_FOR_EACH(STARHOP_JSON_READ_FIELD, __VA_ARGS__)                                 \
    }
