#pragma once
// What the starhop executable can do, one mode per file. A mode adds its own flags or
// subcommand to the command line, says whether the parsed line asks for it, and runs. To add a
// mode: write it in a file of its own and add one line to CreateModes() in modes.cpp.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace starhop {

// Flags every mode shares.
struct CommonOptions {
    bool headless = false;  // no window, even when a display is there
    std::int64_t frames = 600;
    std::optional<std::uint64_t> seed;
    std::string dataDir;    // overrides the writable data folder
    bool noData = false;    // keep nothing: no data folder, settings in memory only
    std::string consent;    // "accept-all" or "reject-all": the privacy panel answered up front
    std::string assetsDir;  // overrides the assets folder
    bool quiet = false;     // only errors on standard error
    bool verbose = false;   // information lines too
    std::string server;     // the score server finished runs go to (else the build setting)
};

class AppMode {
public:
    virtual ~AppMode() = default;
    virtual void AddOptions(CLI::App& app) = 0;
    // What is wrong with the parsed command line as far as this mode can tell ("--window is for
    // the window; ..."), or empty. Every mode is asked before any runs; a problem exits 2.
    [[nodiscard]] virtual std::string UsageProblem(const CLI::App& /*app*/) const { return {}; }
    // Whether the parsed command line asks for this mode; reads the flags and nothing else.
    [[nodiscard]] virtual bool IsRequested(const CLI::App& app) const = 0;
    // Checks what a requested mode needs beyond the command line (a display, say) and says on
    // `err` why it cannot run; false lets the next mode run.
    virtual bool Prepare(const CLI::App& /*app*/, std::ostream& /*err*/) { return true; }
    // Whether the mode keeps settings, records or caches; such a mode does not start without a
    // writable data folder (unless asked to keep nothing).
    [[nodiscard]] virtual bool NeedsDataFolder() const { return true; }
    // The mode that runs when no other is requested.
    [[nodiscard]] virtual bool IsDefault() const { return false; }
    // Returns the process exit code; writes only to `out` and `err`.
    virtual int Run(const CommonOptions& common, std::ostream& out, std::ostream& err) = 0;
};

// Every mode, in the order they are asked.
[[nodiscard]] std::vector<std::unique_ptr<AppMode>> CreateModes();

// The whole program: parses `args` (args[0] is the program name) and runs a mode.
int RunApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace starhop
