// starhop submit FILE --server URL: posts a saved run submission to a score server, prints the
// server's answer and exits 0 when the run was accepted, 1 when it was refused or not delivered.
#include <CLI/CLI.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "app/app_mode.h"
#include "engine/files.h"
#include "engine/web_request.h"
#include "leaderboard/run_submission.h"
#include "leaderboard/server_address.h"

namespace starhop {

namespace {

// A one-shot mode that needs no frame loop: Run reads and checks the file, posts it, waits for the
// answer and turns it into an exit code.
class SubmitMode final : public AppMode {
public:
    void AddOptions(CLI::App& app) override {
        // The options belong to the subcommand, so its required file and --server are asked for
        // only when `submit` is given.
        command_ = app.add_subcommand("submit", "Send a run saved with --save-submission to a score server");
        command_->add_option("file", file_, "The submission file")->required()->check(CLI::ExistingFile);
        command_->add_option("--server", server_, "The score server's address, e.g. http://127.0.0.1:8380")->required();
        command_->add_option("--timeout", timeout_, "Seconds to wait for the answer")->capture_default_str();
    }
    [[nodiscard]] bool IsRequested(const CLI::App& /*app*/) const override {
        // The pointer is null until AddOptions has run.
        return command_ != nullptr && command_->parsed();
    }

    int Run(const CommonOptions& /*common*/, std::ostream& out, std::ostream& err) override {
        std::string text;
        std::string error;
        if (!engine::ReadFile(file_, text, &error)) {
            err << "starhop: " << file_ << ": " << error << '\n';
            return 1;
        }
        // The parse serves only as a check, so a malformed file is reported without contacting the
        // server. What gets posted is the text exactly as it was read.
        try {
            (void)ParseRunSubmission(text, file_);
        } catch (const SubmissionError& e) {
            err << "starhop: " << e.what() << '\n';
            return 1;
        }
        // An address that cannot be turned into an endpoint is a mistake in the command line,
        // hence 2 rather than 1.
        const std::optional<std::string> endpoint = ServerEndpoint(server_, "/v1/runs", &error);
        if (!endpoint) {
            err << "starhop: --server: " << error << '\n';
            return 2;
        }
        auto request = engine::WebRequest::Post(*endpoint, text, "application/json");
        request->SetTimeout(timeout_);
        request->SendWebRequest();
        // This loop does the polling for the request itself; the 2 ms sleep keeps the wait from
        // taking a whole processor core.
        while (!request->isDone()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            engine::WebRequestSystem::Poll();
        }
        // Only a failed connection ends here. Any other result goes on to the body, so a refusal
        // that comes with a JSON object is still printed.
        if (request->result() == engine::WebRequestResult::ConnectionError) {
            err << "starhop: " << *endpoint << ": " << request->error() << '\n';
            return 1;
        }
        // With exceptions turned off, a body that is not JSON gives a discarded value instead of
        // throwing. Valid JSON that is not an object, such as `[]`, is turned away too.
        const nlohmann::json answer = nlohmann::json::parse(request->text(), nullptr, false);
        if (answer.is_discarded() || !answer.is_object()) {
            err << "starhop: " << *endpoint << " answered HTTP " << request->responseCode() << " without JSON\n";
            return 1;
        }
        out << answer.dump() << '\n';
        // An answer without "accepted" counts as a refusal: `{}` gives 1, `{"accepted":true}`
        // gives 0.
        return answer.value("accepted", false) ? 0 : 1;
    }

private:
    CLI::App* command_ = nullptr;
    std::string file_;
    std::string server_;
    double timeout_ = 30;
};

}  // namespace

std::unique_ptr<AppMode> CreateSubmitMode() { return std::make_unique<SubmitMode>(); }

}  // namespace starhop
