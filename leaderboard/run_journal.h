#pragma once
// Finished runs waiting for the score server, kept on disk so that a quit, a crash or a day
// offline loses none: the next start reads them back and they are sent once the server answers.
// The file "runs_waiting.jsonl" in the data folder is a journal of JSON lines
//   {"add":"<the submission as sent>"}   {"done":"<run id>"}
// appended on a thread of its own, read and compacted when opened, and rewritten whole once
// nothing waits or it has grown long.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async_line_writer.h"

namespace starhop {

struct WaitingRun {
    std::string runId;
    std::string body;  // the submission's JSON, as it is posted
};

class RunJournal {
public:
    static constexpr const char* kFileName = "runs_waiting.jsonl";

    // Reads what an earlier start left (bad lines are skipped, each named in a warning), keeps the
    // newest `limit` runs, rewrites the file with just those and appends from then on. Returns
    // the waiting runs, oldest first. When the file cannot be written the runs are kept in
    // memory only (logged).
    std::vector<WaitingRun> Open(const std::filesystem::path& path, std::size_t limit);
    [[nodiscard]] bool IsOpen() const { return writer_.IsOpen(); }

    void Added(const WaitingRun& run);
    void Done(std::string_view runId);
    // Whether the journal should be rewritten: nothing waits any more, or it grew long.
    [[nodiscard]] bool NeedsRewrite(std::size_t waiting) const;
    void Rewrite(const std::vector<WaitingRun>& waiting);
    void Flush() { writer_.Flush(); }
    void Close() { writer_.Close(); }

    // One line, and its reading: nullopt with `error` set for a line that is not one.
    struct Entry {
        bool done = false;
        WaitingRun run;  // the run id alone for a done line
    };
    [[nodiscard]] static std::string AddLine(const WaitingRun& run);
    [[nodiscard]] static std::optional<Entry> ParseLine(std::string_view line, std::string* error);

private:
    engine::AsyncLineWriter writer_;
    std::size_t lines_ = 0;
    std::size_t compactAt_ = 64;
};

}  // namespace starhop
