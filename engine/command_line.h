#pragma once
// What the programs' command lines share: the name their usage lines show and one way of
// reporting a bad command line (the program's name, what is wrong, where help is, exit status 2).
// Header only, so the engine library itself needs no command-line parser.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kUsageErrorExit = 2;

// The program's own name, not the path it was started by.
[[nodiscard]] inline std::string ProgramName(const std::vector<std::string>& args, const std::string& fallback) {
    if (args.empty() || args.front().empty()) return fallback;
    return std::filesystem::path(args.front()).filename().string();
}

// The names of `app`'s subcommands, "a, b or c".
[[nodiscard]] inline std::string SubcommandNames(const CLI::App& app) {
    std::string names;
    const auto subcommands = app.get_subcommands([](const CLI::App* sub) { return !sub->get_name().empty(); });
    for (std::size_t i = 0; i < subcommands.size(); ++i) {
        if (i > 0) names += i + 1 == subcommands.size() ? " or " : ", ";
        names += subcommands[i]->get_name();
    }
    return names;
}

// The first word of the command line that is neither an option, an option's value nor a
// subcommand, for a program whose every run names a subcommand; empty when there is none.
[[nodiscard]] inline std::string UnknownSubcommand(const CLI::App& app, const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word.starts_with("-")) {
            const CLI::Option* option = app.get_option_no_throw(word.substr(0, word.find('=')));
            if (option != nullptr && option->get_type_size() > 0 && word.find('=') == std::string::npos) ++i;
            continue;
        }
        const auto matching = app.get_subcommands([&word](const CLI::App* sub) { return sub->check_name(word); });
        return matching.empty() ? word : std::string();
    }
    return {};
}

// Parses `args` (args[0] is the program) into `app`. Help and version are printed to `out` and
// give 0; a bad command line is reported on `err` and gives kUsageErrorExit; nullopt means the
// caller goes on.
[[nodiscard]] inline std::optional<int> ParseCommandLine(CLI::App& app, const std::vector<std::string>& args,
                                                         std::ostream& out, std::ostream& err) {
    std::vector<std::string> reversed;
    for (std::size_t i = args.size(); i > 1; --i) reversed.push_back(args[i - 1]);
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        if (app.get_require_subcommand_min() > 0 && app.get_subcommands().empty()) {
            const std::string unknown = UnknownSubcommand(app, args);
            what = unknown.empty() ? "a subcommand is required: " + SubcommandNames(app)
                                   : "unknown subcommand \"" + unknown + "\" (" + SubcommandNames(app) + ")";
        }
        err << app.get_name() << ": " << what << "\n"
            << "Run `" << app.get_name() << " --help` for the usage.\n";
        return kUsageErrorExit;
    }
    return std::nullopt;
}

}  // namespace engine
