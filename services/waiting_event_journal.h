#pragma once
// Analytics events waiting for a back-end that is not ready, kept on disk as well, so that a quit
// or a crash loses none: the next start reads them back and they are sent once the back-end is
// ready. The file "analytics_waiting.jsonl" in the data folder is a journal of JSON lines
// ({"add": back-end, "name", "params"}, {"sent": back-end}, {"drop": back-end}) appended on a
// thread of its own, read and compacted when opened, and rewritten whole when it has grown long.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async_line_writer.h"
#include "services/analytic_params.h"

namespace starhop {

struct WaitingEvent {
    std::string backEnd;  // "FIREBASE", "APPSFLYER", "FACEBOOK"
    std::string eventName;
    std::optional<AnalyticParams> eventData;
};

class WaitingEventJournal {
public:
    static constexpr const char* kFileName = "analytics_waiting.jsonl";

    // Reads the journal an earlier run left (bad lines are skipped, each named in a warning),
    // keeps at most `limit` events per back-end, rewrites the file with just those and appends
    // from then on. Returns the waiting events, oldest first; none when the file cannot be used
    // (logged).
    std::vector<WaitingEvent> Open(const std::filesystem::path& path, std::size_t limit);
    [[nodiscard]] bool IsOpen() const { return writer_.IsOpen(); }

    void Added(const WaitingEvent& event);
    void Sent(std::string_view backEnd);
    void Dropped(std::string_view backEnd);
    // Whether the journal should be rewritten: it grew long, or nothing waits any more.
    [[nodiscard]] bool NeedsRewrite(bool nothingWaits) const;
    // Replaces the journal by these events (oldest first).
    void Rewrite(const std::vector<WaitingEvent>& waiting);
    // Blocks until everything handed over is on disk.
    void Flush() { writer_.Flush(); }
    void Close() { writer_.Close(); }

    // One journal line, and its reading (nullopt with `error` set for a bad line).
    [[nodiscard]] static std::string AddLine(const WaitingEvent& event);
    struct Entry {
        enum class Kind { Add, Sent, Drop } kind = Kind::Add;
        WaitingEvent event;  // the back-end alone for Sent and Drop
    };
    [[nodiscard]] static std::optional<Entry> ParseLine(std::string_view line, std::string* error);

private:
    void Append(std::string line);

    engine::AsyncLineWriter writer_;
    std::size_t lines_ = 0;
    std::size_t compactAt_ = 0;
};

}  // namespace starhop
