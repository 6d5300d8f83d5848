/*
 * Turns the command line into one run of the program and returns its exit code. The shared options
 * fill one CommonOptions while every mode adds its own options to the same parser, so a single
 * parse serves them all. What the options say about logging and folders is applied before a mode
 * is prepared. The first mode that is both requested and prepared runs, otherwise a default one.
 * The data folder is checked only after that choice, because not every mode needs it.
 */
#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>

#include "app/app_mode.h"
#include "engine/application.h"
#include "engine/command_line.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/xdg_folders.h"
#include "services/privacy_consent.h"

namespace starhop {

namespace {

// Shown only when the program is started without arguments and without --quiet.
constexpr const char* kUsageHint =
    "starhop: no window; running the game headless.\n"
    "         `starhop --help` lists every flag, e.g. `starhop --headless --frames 600 --seed 1`.\n";

}  // namespace

int RunApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"Starhop: a rhythm runner. Without a window it runs headless on a fixed 1/60 s clock.",
                 engine::ProgramName(args, "starhop")};
    // The options above every subcommand are taken after it too (`submit run.json --data-dir D`).
    app.fallthrough();
    // The options below are bound to these fields by reference, so the values are there only after
    // the parse, and this object has to outlive it.
    CommonOptions common;
    app.add_flag("--headless", common.headless, "Run without a window, on the fixed 1/60 s clock");
    // Written out: the stock range check prints the type's whole range, and unsigned values
    // would otherwise take "-3" as a huge number.
    const CLI::Validator nonNegative(
        [](std::string& value) { return value.starts_with('-') ? std::string("must be 0 or more") : std::string(); },
        "N >= 0");
    // The check sees the text before it is converted: "-3" starts with a minus and gets the
    // message, while "600" gives an empty string, which means it passed. The default shown in the
    // help is the value the field holds now.
    app.add_option("--frames", common.frames, "Frames to run on the fixed clock")
        ->check(nonNegative)
        ->capture_default_str();
    app.add_option("--seed", common.seed, "Seed of the global random generator")->check(nonNegative);
    app.add_option("--data-dir", common.dataDir, "Writable data folder (settings, caches, logs)");
    // Giving both options is a usage error, so the folder override and the disabling further down
    // cannot both come from one command line.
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
    // The pointer is kept so that --verbose can exclude it; that is why the choice of log level
    // below never meets both flags set.
    CLI::Option* quiet = app.add_flag("--quiet,-q", common.quiet, "Only errors on standard error");
    app.add_flag("--verbose,-v", common.verbose,
                 "Information lines on standard error too, not only warnings and errors")
        ->excludes(quiet);

    // The modes must add their options before the parse, and they stay alive to the end of this
    // function because the chosen one is only pointed to.
    auto modes = CreateModes();
    for (auto& mode : modes) mode->AddOptions(app);

    // A value ends the run with that exit code; an empty optional means there is something to run.
    if (const std::optional<int> exit = engine::ParseCommandLine(app, args, out, err)) return *exit;
    // Every mode is asked, requested or not, and the first problem stops the run before any folder
    // or log setting has changed.
    for (auto& mode : modes) {
        if (const std::string problem = mode->UsageProblem(app); !problem.empty()) {
            err << app.get_name() << ": " << problem << "\n"
                << "Run `" << app.get_name() << " --help` for the usage.\n";
            return engine::kUsageErrorExit;
        }
    }
    // The log file takes every line; the terminal only what the player asked for.
    engine::SetStderrLevel(common.quiet     ? engine::LogSeverity::Error
                           : common.verbose ? engine::LogSeverity::Info
                                            : engine::LogSeverity::Warning);

    if (!common.dataDir.empty()) engine::Application::SetDataDirOverride(common.dataDir);
    engine::SetDataDirDisabled(common.noData);
    if (!common.assetsDir.empty()) engine::Application::SetAssetsRootOverride(common.assetsDir);

    // The order of the list is the priority. Prepare is called only on a requested mode, and one
    // that returns false is passed over, so a later mode or the default may still run.
    AppMode* chosen = nullptr;
    for (auto& mode : modes) {
        if (mode->IsRequested(app) && mode->Prepare(app, err)) {
            chosen = mode.get();
            break;
        }
    }
    if (chosen == nullptr) {
        if (args.size() <= 1 && !common.quiet) err << kUsageHint;
        // The loop does not stop at a match, so the last default in the list wins.
        for (auto& mode : modes) {
            if (mode->IsDefault()) chosen = mode.get();
        }
    }
    if (chosen == nullptr) {
        err << "starhop: nothing to run\n";
        return engine::kUsageErrorExit;
    }
    if (chosen->NeedsDataFolder()) {
        // Without them the game would lose what the player does, or write somewhere it must not.
        if (const std::string problem = engine::KeepingProblem(); !problem.empty()) {
            err << app.get_name() << ": " << problem << "\n"
                << app.get_name()
                << ": choose a writable folder with --data-dir DIR (or STARHOP_DATA_DIR), or run with "
                   "--no-data to keep nothing\n";
            return 1;
        }
    }
    // Started from the desktop, the game has no terminal: its log is a file in the state folder.
    (void)engine::StartLogFile();
    // Recorded before Run so that the game starts with the answer already given. The option admits
    // two values: accept-all records true for both arguments, reject-all false for both.
    if (!common.consent.empty()) {
        const bool accepted = common.consent == "accept-all";
        PrivacyConsent::Record(accepted, accepted);
    }
    return chosen->Run(common, out, err);
}

}  // namespace starhop
