#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "engine/json_reader.h"
#include "engine/text_assets.h"
#include "services/standin/json_line.h"
#include "services/standin/standin_config.h"
#include "tests/services/service_fixture.h"

namespace starhop {
namespace {

using standin::ParseCloudServiceConfig;

TEST(StandinConfig, ReadsEveryKeyAndKeepsDefaultsForMissingOnes) {
    const auto config = ParseCloudServiceConfig(R"({
        "dependency_status": "UnavailableUpdating", "fetch_outcomes": ["throttled", "success"],
        "remote_values": {"a": "x", "n": 3, "r": 0.5, "b": false}, "token": "t",
        "messages": [{"title": "T", "data": {"k": "v"}}]})",
                                                "cloud.json");
    EXPECT_EQ(config.dependency_status, standin::DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(config.fetch_outcomes, (std::vector{standin::FetchOutcome::Throttled, standin::FetchOutcome::Success}));
    // Remote values are kept as text whatever their JSON kind: 3 becomes "3", 0.5 becomes "0.5"
    // and false becomes "false".
    EXPECT_EQ(config.remote_values,
              (std::map<std::string, std::string>{{"a", "x"}, {"b", "false"}, {"n", "3"}, {"r", "0.5"}}));
    ASSERT_EQ(config.messages.size(), 1u);
    EXPECT_EQ(config.messages[0].data.at("k"), "v");
    // Neither this key nor record_file is in the text, so these two are the defaults.
    EXPECT_EQ(config.fetch_delay_seconds, 0);
    EXPECT_EQ(config.record_file, "cloud_service_record.jsonl");
}

TEST(StandinConfig, BadInputNamesTheFileAndTheLineOrKey) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    const Case cases[] = {
        {"{\n \"token\": }", "cloud.json:2"},
        {R"({"dependency_status": "Fine"})", "dependency_status"},
        {R"({"fetch_outcomes": []})", "fetch_outcomes"},
        {R"({"fetch_outcomes": ["success", "maybe"]})", "fetch_outcomes[1]"},
        {R"({"remote_values": {"a": [1]}})", "remote_values.a"},
        {R"({"record_file": "../../etc/out"})", "record_file"},
        {R"({"fetch_delay_seconds": -1})", "key \"fetch_delay_seconds\": must lie between 0 and 3600 seconds"},
        {R"({"dependency_delay_seconds": 3601})", "key \"dependency_delay_seconds\": must lie"},
        {R"({"message_delay_seconds": 1e9})", "key \"message_delay_seconds\": must lie"},
        {R"({"throttle_seconds": 1e300})", "key \"throttle_seconds\": must lie"},
        {R"({"throttle_seconds": -0.5})", "key \"throttle_seconds\": must lie"},
        {R"([1, 2])", "expected an object"},
    };
    for (const Case& c : cases) {
        try {
            (void)ParseCloudServiceConfig(c.text, "cloud.json");
            // Reached only when the parser did not throw; an exception of another type is not
            // caught here and fails the test through gtest.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const engine::JsonError& error) {
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("cloud.json"), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW((void)standin::ParseAttributionConfig(R"({"record_file": "a/b"})", "a.json"), engine::JsonError);
    EXPECT_THROW((void)standin::ParseAttributionConfig(R"({"start_fails": "yes"})", "a.json"), engine::JsonError);
}

TEST(StandinConfig, TheShippedConfigurationsParse) {
    for (const char* name : {"cloud_service.json", "attribution_service.json", "engine_analytics.json"}) {
        std::string error;
        const auto asset = engine::LoadTextAsset(std::string("services/") + name, &error);
        // Stops the test with the loader's message, so the lines below dereference only assets
        // that have already loaded once.
        ASSERT_TRUE(asset) << error;
    }
    EXPECT_NO_THROW((void)ParseCloudServiceConfig(engine::LoadTextAsset("services/cloud_service.json")->text, "c"));
    EXPECT_NO_THROW(
        (void)standin::ParseAttributionConfig(engine::LoadTextAsset("services/attribution_service.json")->text, "a"));
    EXPECT_NO_THROW(
        (void)standin::ParseEngineAnalyticsConfig(engine::LoadTextAsset("services/engine_analytics.json")->text, "e"));
}

TEST(JsonLine, EscapesTextsAndKeepsKinds) {
    standin::JsonLine line;
    const std::string awkward = std::string("q\"b\\n\nt\t") + '\x01' + "é";
    line.Begin().Key(awkward).String(awkward).Key("i").Int(-5).Key("d").Double(2.0).Key("arr").BeginArray();
    line.Int(1).BeginObject().Key("x").Null().EndObject().Bool(true).EndArray();
    const auto parsed = nlohmann::json::parse(line.End().text());
    EXPECT_EQ(parsed[awkward], awkward);
    EXPECT_EQ(parsed["i"], -5);
    // A whole double has to keep a fraction or exponent in the text: a bare 2 would be parsed as
    // an integer and fail here.
    EXPECT_TRUE(parsed["d"].is_number_float());
    EXPECT_EQ(parsed["arr"], nlohmann::json::parse(R"([1, {"x": null}, true])"));
}

TEST(JsonLine, NestingPastTheDepthLimitThrowsInsteadOfWritingMalformedJson) {
    standin::JsonLine line;
    // Begin opens the line's own object, the loop adds 14 arrays and BeginObject one object: 15
    // levels inside the line, 16 with it. Ending in an object lets the caller add a key next.
    const auto openFifteenLevels = [&] {
        line.Begin().Key("k");
        for (int level = 1; level < 15; ++level) line.BeginArray();
        line.BeginObject();
    };
    openFifteenLevels();
    line.EndObject();
    for (int level = 1; level < 15; ++level) line.EndArray();
    EXPECT_TRUE(nlohmann::json::accept(line.End().text()));

    openFifteenLevels();
    // One container more than the nesting that closed properly above is refused.
    EXPECT_THROW(line.Key("deeper").BeginArray(), std::length_error);
}

using StandinRecordTest = testing::ServiceTest;

TEST_F(StandinRecordTest, EverythingHandedOverBeforeAQuitIsOnDisk) {
    auto& service = standin::CloudService::Instance();
    constexpr int kEvents = 5000;
    for (int i = 0; i < kEvents; ++i) service.SetUserProperty("n", std::to_string(i));
    const auto path = service.record().Path();
    service.Configure({});  // closes the file, as a quit does
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        // Each value is its index in the order of the calls, so a lost, repeated or misplaced line
        // breaks the match.
        EXPECT_EQ(nlohmann::json::parse(line)["value"], std::to_string(lines));
        ++lines;
    }
    EXPECT_EQ(lines, kEvents);
    EXPECT_EQ(path.parent_path(), folder_.path()) << "records go to the data folder";
}

// Address space of this process, in kB: a thread never joined keeps its stack mapped.
std::size_t VirtualSizeKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The prefix is 7 characters long; stoul skips the blanks after it and stops at the unit.
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7));
    }
    return 0;
}

TEST_F(StandinRecordTest, ManyCallsShareOneWorkerThread) {
    auto& service = standin::CloudService::Instance();
    const std::size_t before = VirtualSizeKb();
    // Atomic because WaitFor runs no frames: the callbacks come from another thread while this one
    // polls.
    std::atomic<int> done = 0;
    constexpr int kCalls = 50;
    for (int i = 0; i < kCalls; ++i) {
        service.FetchAsync(std::chrono::hours(0), [&](const standin::FetchTaskResult&) { ++done; });
        service.CheckAndFixDependenciesAsync([&](standin::DependencyStatus) { ++done; });
    }
    ASSERT_TRUE(testing::WaitFor([&] { return done == 2 * kCalls; }));
    // A few threads' stacks and heaps (the worker, the record writer), not a stack per call:
    // 100 calls would keep 800 MB.
    EXPECT_LT(VirtualSizeKb(), before + 256 * 1024);
}

}  // namespace
}  // namespace starhop
