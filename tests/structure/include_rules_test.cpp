// Reads every product source file's #include "..." lines and checks each against the table of
// allowed dependencies: arrows point down, from the game to the engine, never back. The compiler
// already refuses a folder a library does not link; this table also catches what it cannot: a
// folder reached only through a dependency's headers (import/ sees services/ through level/) and
// headers that no source compiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Which unit a path belongs to; the longest matching prefix wins.
struct UnitPrefix {
    std::string_view prefix;
    std::string_view unit;
};
constexpr UnitPrefix kUnits[] = {
    {"engine/", "engine"},
    {"platform/headless/", "platform/headless"},
    {"platform/sdl/", "platform/sdl"},
    // The singleton holders, the development-log switch and the AES-CBC wrapper, a library of their
    // own (starhop_service_base) so the content and resource loaders need no more of the services.
    {"services/singletons.h", "service_base"},
    {"services/live_instance.h", "service_base"},
    {"services/development.h", "service_base"},
    {"services/development.cpp", "service_base"},
    {"services/aes_cbc.h", "service_base"},
    {"services/aes_cbc.cpp", "service_base"},
    {"services/", "services"},
    {"progress/", "progress"},
    {"content/", "content"},
    {"resources/", "resources"},
    // level/ and screens/ call each other and build as one library, starhop_gameplay.
    {"level/", "gameplay"},
    {"screens/", "gameplay"},
    {"ads/", "ads"},
    {"console/", "console"},
    {"import/", "import"},
    {"leaderboard/", "leaderboard"},
    {"game/", "game"},
    {"server/", "server"},
    {"app/", "app"},
    {"tools/", "tools"},
};

// What each unit may include besides itself.
struct Rule {
    std::string_view unit;
    std::vector<std::string_view> allowed;
};
const std::vector<Rule>& Rules() {
    static const std::vector<Rule> rules = {
        {"engine", {}},
        {"platform/headless", {"engine"}},
        {"platform/sdl", {"engine", "platform/headless"}},
        {"service_base", {"engine"}},
        {"services", {"engine", "service_base"}},
        {"content", {"engine", "service_base"}},
        {"resources", {"engine", "service_base"}},
        {"progress", {"engine"}},
        {"gameplay", {"engine", "service_base", "services", "progress"}},
        {"ads", {"engine", "service_base", "services"}},
        {"console", {"engine", "service_base", "services", "ads"}},
        {"import", {"engine", "service_base", "content", "gameplay"}},
        {"leaderboard", {"engine"}},
        {"game",
         {"engine", "service_base", "services", "progress", "gameplay", "ads", "console", "import", "leaderboard"}},
        {"server",
         {"engine", "platform/headless", "service_base", "services", "progress", "gameplay", "ads", "console", "import",
          "leaderboard", "game"}},
        {"app",
         {"engine", "platform/headless", "platform/sdl", "service_base", "services", "progress", "gameplay", "ads",
          "console", "import", "leaderboard", "game"}},
        {"tools", {"engine", "service_base", "content", "import"}},
    };
    return rules;
}

// Includes that break the table today and are being removed; each names why it is still here.
struct KnownException {
    std::string_view unit;
    std::string_view target;
    std::string_view why;
};
// None left: add an entry (unit, target, why) only for a break that is on its way out.
constexpr std::array<KnownException, 0> kKnownExceptions{};

// Folders that hold C++ but are not product code: they may include anything of the product.
constexpr std::string_view kUnchecked[] = {"tests", "bench", "fuzz", "build", "cmake", "scripts", "assets", "docs"};

std::optional<std::string_view> UnitOf(std::string_view path) {
    const UnitPrefix* best = nullptr;
    for (const UnitPrefix& entry : kUnits) {
        if (path.starts_with(entry.prefix) && (best == nullptr || entry.prefix.size() > best->prefix.size()))
            best = &entry;
    }
    if (best == nullptr) return std::nullopt;
    return best->unit;
}

bool Allowed(std::string_view from, std::string_view to) {
    if (from == to) return true;
    for (const Rule& rule : Rules()) {
        if (rule.unit == from) return std::find(rule.allowed.begin(), rule.allowed.end(), to) != rule.allowed.end();
    }
    return false;
}

bool KnownExceptionFor(std::string_view from, std::string_view to) {
    return std::any_of(std::begin(kKnownExceptions), std::end(kKnownExceptions),
                       [&](const KnownException& e) { return e.unit == from && e.target == to; });
}

bool IsSource(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

// The quoted include of one line, or nullopt.
std::optional<std::string> QuotedInclude(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 8, "#include") != 0) return std::nullopt;
    const std::size_t open = line.find('"', at + 8);
    if (open == std::string::npos) return std::nullopt;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return std::nullopt;
    return line.substr(open + 1, close - open - 1);
}

// Every breach of the table in the tree under `root`, one line each.
std::vector<std::string> Breaches(const fs::path& root) {
    std::vector<std::string> breaches;
    for (const fs::directory_entry& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.starts_with(".")) continue;
        if (std::find(std::begin(kUnchecked), std::end(kUnchecked), name) != std::end(kUnchecked)) continue;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(top.path())) {
            if (!file.is_regular_file() || !IsSource(file.path())) continue;
            const std::string relative = fs::relative(file.path(), root).generic_string();
            const std::optional<std::string_view> from = UnitOf(relative);
            if (!from) {
                breaches.push_back(relative + ": folder has no row in the dependency table of " __FILE__);
                continue;
            }
            std::ifstream in(file.path());
            int lineNumber = 0;
            for (std::string line; std::getline(in, line);) {
                ++lineNumber;
                const std::optional<std::string> included = QuotedInclude(line);
                if (!included) continue;
                const std::optional<std::string_view> to = UnitOf(*included);
                const std::string where =
                    relative + ":" + std::to_string(lineNumber) + ": includes \"" + *included + "\"";
                if (!to) {
                    breaches.push_back(where + ", which belongs to no unit of the table");
                } else if (!Allowed(*from, *to) && !KnownExceptionFor(*from, *to)) {
                    breaches.push_back(where + ": " + std::string(*from) + " may not include " + std::string(*to));
                }
            }
        }
    }
    std::sort(breaches.begin(), breaches.end());
    return breaches;
}

TEST(IncludeRules, EveryIncludeOfTheProductIsAllowedByTheTable) {
    const std::vector<std::string> breaches = Breaches(STARHOP_SOURCE_DIR);
    std::string report;
    for (const std::string& breach : breaches) report += breach + "\n";
    EXPECT_TRUE(breaches.empty()) << report;
}

TEST(IncludeRules, ArrowsPointDownAndUnknownPathsAreNoUnit) {
    EXPECT_EQ(UnitOf("services/singletons.h"), "service_base");
    EXPECT_EQ(UnitOf("services/firebase_manager.h"), "services");
    EXPECT_EQ(UnitOf("screens/canvas_controller.h"), "gameplay");
    EXPECT_EQ(UnitOf("stb_image.h"), std::nullopt);
    EXPECT_TRUE(Allowed("game", "gameplay"));
    EXPECT_TRUE(Allowed("content", "service_base"));
    EXPECT_FALSE(Allowed("content", "services"));
    EXPECT_FALSE(Allowed("engine", "gameplay"));
    EXPECT_FALSE(Allowed("gameplay", "game"));
    EXPECT_FALSE(Allowed("platform/headless", "platform/sdl"));
    EXPECT_EQ(QuotedInclude("  #include \"engine/log.h\"  // why"), "engine/log.h");
    EXPECT_EQ(QuotedInclude("#include <vector>"), std::nullopt);
    EXPECT_EQ(QuotedInclude("// #include \"level/song.h\""), std::nullopt);
}

TEST(IncludeRules, ATreeThatIncludesUpwardIsReported) {
    const engine::testing::TempFolder folder;
    const fs::path& root = folder.path();
    fs::create_directories(root / "engine");
    fs::create_directories(root / "widgets");
    std::ofstream(root / "engine" / "clock.h")
        << "#pragma once\n#include \"engine/time.h\"\n#include \"game/level_scene.h\"\n";
    std::ofstream(root / "widgets" / "knob.h") << "#pragma once\n";
    const std::vector<std::string> breaches = Breaches(root);
    ASSERT_EQ(breaches.size(), 2U);
    EXPECT_EQ(breaches[0], "engine/clock.h:3: includes \"game/level_scene.h\": engine may not include game");
    EXPECT_TRUE(breaches[1].starts_with("widgets/knob.h: folder has no row")) << breaches[1];
}

}  // namespace
