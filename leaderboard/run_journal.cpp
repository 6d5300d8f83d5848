/*
 * Keeps the waiting runs as a log of add and done lines. Open replays the log into a list, writes
 * that list back as the new file and starts the writer on it; Added and Done then append one line
 * each. lines_ follows the number of lines in the file, which NeedsRewrite weighs against the runs
 * still waiting, and Rewrite resets it. Until Open has succeeded, Added and Done do nothing and
 * NeedsRewrite is false.
 */
#include "leaderboard/run_journal.h"

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/journal_lines.h"
#include "engine/log.h"
#include "leaderboard/run_submission.h"

namespace starhop {

namespace {

// Lines allowed per run of the limit before a rewrite is due: a limit of 100 gives 400 lines,
// while a limit of 10 gives 40, which Open raises to 64.
constexpr std::size_t kCompactFactor = 4;

std::string Dump(const nlohmann::json& line) {
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string RunJournal::AddLine(const WaitingRun& run) { return Dump(nlohmann::json{{"add", run.body}}); }

// An add line stores no run id. It is computed again from the body, so the body must still parse
// as a submission; one that doesn't makes the whole line bad.
std::optional<RunJournal::Entry> RunJournal::ParseLine(std::string_view text, std::string* error) {
    const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object() || line.size() != 1) {
        *error = "not a JSON object with one key";
        return std::nullopt;
    }
    Entry entry;
    if (const auto done = line.find("done"); done != line.end()) {
        // Only the length is checked. An id that matches no waiting run simply removes nothing in
        // Open.
        if (!done->is_string() || done->get_ref<const std::string&>().size() != 64) {
            *error = "key \"done\": expected a run id";
            return std::nullopt;
        }
        entry.done = true;
        entry.run.runId = done->get<std::string>();
        return entry;
    }
    const auto add = line.find("add");
    if (add == line.end() || !add->is_string()) {
        *error = "expected \"add\" with a submission or \"done\" with a run id";
        return std::nullopt;
    }
    entry.run.body = add->get<std::string>();
    try {
        entry.run.runId = RunId(ParseRunSubmission(entry.run.body, "submission"));
    } catch (const SubmissionError& e) {
        *error = e.what();
        return std::nullopt;
    }
    return entry;
}

std::vector<WaitingRun> RunJournal::Open(const std::filesystem::path& path, std::size_t limit) {
    writer_.Close();
    std::deque<WaitingRun> waiting;
    std::size_t dropped = 0;
    engine::ReadJournalLines(path, &RunJournal::ParseLine, [&](Entry entry) {
        const auto same = std::find_if(waiting.begin(), waiting.end(),
                                       [&](const WaitingRun& run) { return run.runId == entry.run.runId; });
        if (entry.done) {
            if (same != waiting.end()) waiting.erase(same);
            return;
        }
        if (same != waiting.end()) return;  // the same run queued twice waits once
        // The oldest run gives way: with a limit of 2, adding A, B and C leaves B and C. Runs
        // already marked done are gone from the list and take up no room.
        if (waiting.size() >= limit) {
            waiting.pop_front();
            ++dropped;
        }
        waiting.push_back(std::move(entry.run));
    });
    if (dropped > 0) {
        engine::LogWarning("leaderboard: " + std::to_string(dropped) +
                           " unsent runs of earlier sessions were dropped, over the limit of " + std::to_string(limit));
    }
    std::vector<WaitingRun> result(std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
    std::string compacted;
    for (const WaitingRun& run : result) compacted += AddLine(run) + '\n';
    std::string error;
    // The compacted file must be in place before the writer opens it, so that new lines follow the
    // kept runs.
    if (!engine::WriteFileAtomic(path, compacted, &error) || !writer_.Open(path, &error)) {
        engine::LogError("leaderboard: unsent runs are kept in memory only: " + error);
        return result;
    }
    lines_ = result.size();
    compactAt_ = std::max<std::size_t>(kCompactFactor * limit, 64);
    return result;
}

void RunJournal::Added(const WaitingRun& run) {
    if (!writer_.IsOpen()) return;
    writer_.Write(AddLine(run));
    ++lines_;
}

void RunJournal::Done(std::string_view runId) {
    if (!writer_.IsOpen()) return;
    writer_.Write(Dump(nlohmann::json{{"done", runId}}));
    ++lines_;
}

bool RunJournal::NeedsRewrite(std::size_t waiting) const {
    // Without the zero check, an emptied journal would ask for a rewrite again and again. One add
    // and its done line make 2 lines with nothing waiting, so a rewrite is due; afterwards the
    // count is 0.
    if (!writer_.IsOpen() || lines_ == 0) return false;
    return waiting == 0 || lines_ >= compactAt_;
}

void RunJournal::Rewrite(const std::vector<WaitingRun>& waiting) {
    std::string content;
    for (const WaitingRun& run : waiting) content += AddLine(run) + '\n';
    writer_.Replace(std::move(content));
    lines_ = waiting.size();
}

}  // namespace starhop
