// Any bytes either fill the record or raise JsonError; nothing else may escape or crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/json_reader.h"

namespace {

// Parses the raw input bytes into a record that mixes numbers, a bool, strings, nested records,
// lists and a map, so one input can reach many kinds of conversion. A JsonError is an accepted
// outcome; an exception of another type leaves the entry point uncaught and ends the run.
struct Item {
    std::string name;
    float weight = 1.0F;
    std::vector<std::int16_t> values;
};
STARHOP_JSON_RECORD(Item, name, weight, values)

struct Record {
    int count = 0;
    std::uint32_t mask = 0;
    bool flag = false;
    double ratio = 0;
    std::string title;
    std::vector<Item> items;
    std::map<std::string, std::vector<double>> tables;
    Item main;
};
STARHOP_JSON_RECORD(Record, count, mask, flag, ratio, title, items, tables, main)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Record record = engine::ReadJsonRecord<Record>(text, "fuzz.json");
        (void)record;
    } catch (const engine::JsonError& error) {
        // The error must carry the source name that was passed to the reader.
        if (error.source() != "fuzz.json") __builtin_trap();
    }
    return 0;
}
