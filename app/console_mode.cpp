// `starhop --headless --console`: the developer console on standard input and output.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/app_mode.h"
#include "console/developer_console.h"

namespace starhop {

namespace {

class ConsoleMode final : public AppMode {
public:
    void AddOptions(CLI::App& app) override {
        flag_ =
            app.add_flag("--console", requested_, "Read developer console commands from standard input, one a line");
    }
    [[nodiscard]] bool IsRequested(const CLI::App& /*app*/) const override { return requested_; }
    int Run(const CommonOptions& /*common*/, std::ostream& out, std::ostream& /*err*/) override {
        return RunHeadlessConsoleSession(std::cin, out);
    }

private:
    CLI::Option* flag_ = nullptr;
    bool requested_ = false;
};

}  // namespace

std::unique_ptr<AppMode> CreateConsoleMode() { return std::make_unique<ConsoleMode>(); }

}  // namespace starhop
