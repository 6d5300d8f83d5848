/*
 * Checks the reader that fills C++ records from JSON by field name. The records are declared with
 * a macro that lists their fields, and their default values are chosen so that an untouched field
 * can be told from one that was read. One group of tests covers values and defaults. The other
 * covers the two kinds of error: a value of the wrong kind, reported by its key, and malformed
 * text, reported by line and column.
 */
#include "engine/json_reader.h"

#include <gtest/gtest.h>

namespace tuning {

struct Lane {
    std::string name = "center";
    float offset = 0.0F;
};
// Only the fields listed here are tied to JSON keys, so a new member has to be added to the list
// as well as to the struct.
STARHOP_JSON_RECORD(Lane, name, offset)

struct Settings {
    int count = 7;
    // Holds 0 to 255, which is why 200 is accepted below while 256 and -1 are errors.
    std::uint8_t level = 1;
    bool enabled = true;
    double speed = 2.5;
    std::string title = "default";
    // Not empty by default, so the tests can tell a missing key, which keeps 1 and 2, from an
    // empty list, which replaces them.
    std::vector<int> beats{1, 2};
    std::vector<Lane> lanes;
    std::map<std::string, int> extras;
    Lane main;
};
STARHOP_JSON_RECORD(Settings, count, level, enabled, speed, title, beats, lanes, extras, main)

// Records as wide as a build-settings record.
struct Wide {
    // -1 marks a field that was not read, so a 0 from the text remains distinguishable.
    int f0 = -1;
    int f1 = -1;
    int f2 = -1;
    int f3 = -1;
    int f4 = -1;
    int f5 = -1;
    int f6 = -1;
    int f7 = -1;
    int f8 = -1;
    int f9 = -1;
    int f10 = -1;
    int f11 = -1;
    int f12 = -1;
    int f13 = -1;
    int f14 = -1;
    int f15 = -1;
    int f16 = -1;
    int f17 = -1;
    int f18 = -1;
    int f19 = -1;
    int f20 = -1;
    int f21 = -1;
    int f22 = -1;
    int f23 = -1;
    int f24 = -1;
    int f25 = -1;
    int f26 = -1;
    int f27 = -1;
    int f28 = -1;
    int f29 = -1;
    int f30 = -1;
    int f31 = -1;
    int f32 = -1;
    int f33 = -1;
    int f34 = -1;
    int f35 = -1;
    int f36 = -1;
    int f37 = -1;
    int f38 = -1;
    int f39 = -1;
};
STARHOP_JSON_RECORD(Wide, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20,
                    f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39)

}  // namespace tuning

namespace {

using engine::JsonError;
using tuning::Settings;

TEST(JsonReader, FillsFieldsByNameAndMissingKeysKeepTheirDefaults) {
    // Also shows that a whole number is accepted for a double and that an unknown key is skipped
    // together with its value.
    const auto all = engine::ReadJsonRecord<Settings>(
        R"({"count": -3, "level": 200, "enabled": false, "speed": 4, "title": "Hop", "beats": [],
            "lanes": [{"name": "left", "offset": -1.5}, {}], "extras": {"a": 1}, "main": {"offset": 2},
            "unknown": [1, 2, 3]})",
        "all.json");
    EXPECT_EQ(all.count, -3);
    EXPECT_EQ(all.level, 200);
    EXPECT_FALSE(all.enabled);
    EXPECT_DOUBLE_EQ(all.speed, 4.0);
    EXPECT_EQ(all.title, "Hop");
    EXPECT_TRUE(all.beats.empty());
    ASSERT_EQ(all.lanes.size(), 2u);
    EXPECT_EQ(all.lanes[0].name, "left");
    EXPECT_FLOAT_EQ(all.lanes[0].offset, -1.5F);
    // An empty object in a list still yields an element, with the record's own defaults.
    EXPECT_EQ(all.lanes[1].name, "center");
    EXPECT_EQ(all.extras.at("a"), 1);
    EXPECT_EQ(all.main.name, "center");
    EXPECT_FLOAT_EQ(all.main.offset, 2.0F);

    const auto none = engine::ReadJsonRecord<Settings>("{}", "empty.json");
    EXPECT_EQ(none.count, 7);
    EXPECT_TRUE(none.enabled);
    EXPECT_EQ(none.title, "default");
    EXPECT_EQ(none.beats, (std::vector<int>{1, 2}));

    // Filling an existing record changes only the keys present in the text, so the caller's title
    // survives where a fresh record would say "default".
    Settings kept;
    kept.title = "mine";
    engine::FillJsonRecord(R"({"count": 1})", "partial.json", kept);
    EXPECT_EQ(kept.title, "mine");
    EXPECT_EQ(kept.count, 1);
}

TEST(JsonReader, WideRecordsReadEveryField) {
    const auto wide = engine::ReadJsonRecord<tuning::Wide>(R"({"f0": 0, "f20": 20, "f39": 39})", "wide.json");
    EXPECT_EQ(wide.f0, 0);
    EXPECT_EQ(wide.f20, 20);
    EXPECT_EQ(wide.f39, 39);
    // The neighbour of the last field stays unread, which shows that values go by name and not by
    // position.
    EXPECT_EQ(wide.f38, -1);
}

TEST(JsonReader, AKeyOfTheWrongKindIsAnErrorNamingTheKey) {
    struct Case {
        const char* text;
        const char* key;
    };
    // Each text has one bad value, and the expected key is the path to it: dots for nested records
    // and maps, zero-based indexes for lists. Range counts as well as type: 3000000000 is above
    // the largest 32-bit int, 2147483647, and 1e300 is beyond a float.
    for (const Case c : {
             Case{R"({"count": "3"})", "count"},
             Case{R"({"count": 1.5})", "count"},
             Case{R"({"count": 3000000000})", "count"},
             Case{R"({"level": 256})", "level"},
             Case{R"({"level": -1})", "level"},
             Case{R"({"enabled": 1})", "enabled"},
             Case{R"({"speed": null})", "speed"},
             Case{R"({"title": 5})", "title"},
             Case{R"({"beats": {"0": 1}})", "beats"},
             Case{R"({"beats": [1, "x"]})", "beats[1]"},
             Case{R"({"lanes": [{}, {"offset": "far"}]})", "lanes[1].offset"},
             Case{R"({"lanes": [3]})", "lanes[0]"},
             Case{R"({"main": {"offset": 1e300}})", "main.offset"},
             Case{R"({"extras": {"b": true}})", "extras.b"},
             Case{R"([1, 2])", "(top level)"},
         }) {
        try {
            (void)engine::ReadJsonRecord<Settings>(c.text, "tuning.json");
            // Reached only if the reader did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.key(), c.key) << c.text;
            EXPECT_EQ(error.source(), "tuning.json");
            const std::string what = error.what();
            EXPECT_NE(what.find("tuning.json"), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("\"") + c.key + "\""), std::string::npos) << what;
        }
    }
}

TEST(JsonReader, AMalformedTextReportsSourceLineAndColumn) {
    struct Case {
        const char* text;
        int line;
        int column;
    };
    for (const Case c : {
             // Lines and columns count from 1. In the first text, "oops" follows two spaces on the
             // third line, hence 3 and 3. The second has 11 characters, so the missing brace is
             // reported at column 12. The number 1e999 fills columns 11 to 15 and is reported at
             // its last character, and the open string at the line break that ends it, column 23.
             Case{"{\n  \"count\": 1,\n  oops\n}", 3, 3},
             Case{"{\"count\": 1", 1, 12},
             Case{"", 1, 1},
             Case{"{\"speed\": 1e999}", 1, 15},
             Case{"{\"a\": 1} trailing", 1, 12},
             Case{"{\n\"title\": \"unterminated\n}", 2, 23},
         }) {
        try {
            (void)engine::ReadJsonRecord<Settings>(c.text, "assets/broken.json");
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.line(), c.line) << c.text;
            EXPECT_EQ(error.column(), c.column) << c.text;
            // A syntax error has no key, which lets a caller tell it from a value of the wrong
            // kind.
            EXPECT_TRUE(error.key().empty());
            const std::string prefix =
                "assets/broken.json:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the message begins with the prefix.
            EXPECT_EQ(std::string(error.what()).rfind(prefix, 0), 0u) << error.what();
        }
    }
}

}  // namespace
