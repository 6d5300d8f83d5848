#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>

#include "app/app_mode.h"
#include "engine/application.h"
#include "engine/paths.h"
#include "services/privacy_consent.h"

namespace starhop {

namespace {

constexpr const char* kUsageHint =
    "starhop: no window; running the game headless.\n"
    "         `starhop --help` lists every flag, e.g. `starhop --headless --frames 600 --seed 1`.\n";

}  // namespace

int RunApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"Starhop: a rhythm runner. Without a window it runs headless on a fixed 1/60 s clock."};
    app.name(args.empty() ? "starhop" : std::filesystem::path(args.front()).filename().string());
    CommonOptions common;
    app.add_flag("--headless", common.headless, "Run without a window, on the fixed 1/60 s clock");
    // Written out: the stock range check prints the type's whole range, and unsigned values
    // would otherwise take "-3" as a huge number.
    const CLI::Validator nonNegative(
        [](std::string& value) { return value.starts_with('-') ? std::string("must be 0 or more") : std::string(); },
        "N >= 0");
    app.add_option("--frames", common.frames, "Frames to run on the fixed clock")
        ->check(nonNegative)
        ->capture_default_str();
    app.add_option("--seed", common.seed, "Seed of the global random generator")->check(nonNegative);
    app.add_option("--data-dir", common.dataDir, "Writable data folder (settings, caches, logs)");
    app.add_flag("--no-data", common.noData,
                 "Keep nothing: settings live in memory, no records, logs or caches are written")
        ->excludes("--data-dir");
    app.add_option("--consent", common.consent,
                   "Answer the privacy panel before the game starts, as a player would (scripted runs)")
        ->check(CLI::IsMember({"accept-all", "reject-all"}));
    app.add_option("--assets", common.assetsDir, "Assets folder")->check(CLI::ExistingDirectory);
    app.add_option("--server", common.server,
                   "Score server that finished runs are sent to, e.g. http://127.0.0.1:8380 (default: the build "
                   "setting score_server; none: offline)");
    app.set_version_flag("--version", "starhop " + std::string(engine::Application::version()),
                         "Print the installed version and exit");

    auto modes = CreateModes();
    for (auto& mode : modes) mode->AddOptions(app);

    std::vector<std::string> reversed;
    for (std::size_t i = args.size(); i > 1; --i) reversed.push_back(args[i - 1]);
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err);
    }

    if (!common.dataDir.empty()) engine::Application::SetDataDirOverride(common.dataDir);
    engine::SetDataDirDisabled(common.noData);
    if (!common.assetsDir.empty()) engine::Application::SetAssetsRootOverride(common.assetsDir);

    AppMode* chosen = nullptr;
    for (auto& mode : modes) {
        if (mode->IsRequested(app) && mode->Prepare(app, err)) {
            chosen = mode.get();
            break;
        }
    }
    if (chosen == nullptr) {
        if (args.size() <= 1) out << kUsageHint;
        for (auto& mode : modes) {
            if (mode->IsDefault()) chosen = mode.get();
        }
    }
    if (chosen == nullptr) {
        err << "starhop: nothing to run\n";
        return 2;
    }
    if (chosen->NeedsDataFolder()) {
        // Without one the game would lose what the player does, or write somewhere it must not.
        if (const std::string problem = engine::DataDirProblem(); !problem.empty()) {
            err << "starhop: " << problem << "\n"
                << "starhop: choose a writable folder with --data-dir DIR (or STARHOP_DATA_DIR), or run with "
                   "--no-data to keep nothing\n";
            return 1;
        }
    }
    if (!common.consent.empty()) {
        const bool accepted = common.consent == "accept-all";
        PrivacyConsent::Record(accepted, accepted);
    }
    return chosen->Run(common, out, err);
}

}  // namespace starhop
