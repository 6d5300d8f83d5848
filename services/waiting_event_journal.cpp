/*
 * Keeps events that wait for a back-end in a file of JSON lines, so a later run can take them up
 * again. An "add" line carries a whole event; a "sent" or "drop" line takes the oldest waiting
 * event off its back-end's queue. Open replays the lines, writes the remaining events back as a
 * compact file and leaves the writer open for Added, Sent and Dropped. As removals name just the
 * back-end, the caller must take events off in the order they were added. When NeedsRewrite says
 * so, Rewrite shrinks the file again.
 */
#include "services/waiting_event_journal.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/journal_lines.h"
#include "engine/log.h"

namespace starhop {
namespace {

using nlohmann::json;

constexpr std::size_t kCompactFactor = 4;

// AddLine writes whatever name it is given, but ParseLine refuses names not listed here, so a new
// back-end has to be added or its events are lost on the next Open.
bool KnownBackEnd(std::string_view name) { return name == "FIREBASE" || name == "APPSFLYER" || name == "FACEBOOK"; }

// A value as [kind, value], so that a number comes back as the very type it went out as.
json ValueJson(const AnalyticValue& value) {
    // The letters must match those in ValueOf. A 32-bit 5 becomes ["i",5] and a 64-bit 5 becomes
    // ["l",5]; a type without a branch is written as ["n"] and comes back without a value.
    return std::visit(
        [](const auto& held) -> json {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) return json::array({"s", held});
            if constexpr (std::is_same_v<Held, std::int32_t>) return json::array({"i", held});
            if constexpr (std::is_same_v<Held, std::int64_t>) return json::array({"l", held});
            if constexpr (std::is_same_v<Held, double>) return json::array({"d", held});
            if constexpr (std::is_same_v<Held, TypeSong>) return json::array({"t", static_cast<std::int32_t>(held)});
            return json::array({"n"});
        },
        value);
}

std::optional<AnalyticValue> ValueOf(const json& item) {
    if (!item.is_array() || item.empty() || !item[0].is_string()) return std::nullopt;
    const std::string kind = item[0].get<std::string>();
    if (kind == "n" && item.size() == 1) return AnalyticValue(NoValue{});
    if (item.size() != 2) return std::nullopt;
    const json& v = item[1];
    if (kind == "s" && v.is_string()) return AnalyticValue(v.get<std::string>());
    if (kind == "i" && v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        // Checked before the cast, which would change the number: 3000000000 under "i" is refused.
        if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        return AnalyticValue(static_cast<std::int32_t>(n));
    }
    if (kind == "l" && v.is_number_integer()) return AnalyticValue(v.get<std::int64_t>());
    if (kind == "d" && v.is_number()) return AnalyticValue(v.get<double>());
    if (kind == "t" && v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        // The bounds are TypeSong's first and last values; a new enumerator needs the upper one
        // raised.
        if (n < 0 || n > 2) return std::nullopt;
        return AnalyticValue(static_cast<TypeSong>(n));
    }
    return std::nullopt;
}

}  // namespace

std::string WaitingEventJournal::AddLine(const WaitingEvent& event) {
    json line = json::object();
    line["add"] = event.backEnd;
    line["name"] = event.eventName;
    // Absent data leaves "params" out, while an empty map writes [], so the two stay distinct when
    // read back.
    if (event.eventData) {
        json params = json::array();
        for (const auto& [name, value] : *event.eventData) params.push_back(json::array({name, ValueJson(value)}));
        line["params"] = std::move(params);
    }
    // No indent keeps the event on one line, as the journal needs. Invalid UTF-8 is replaced,
    // where the default handler would throw.
    return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<WaitingEventJournal::Entry> WaitingEventJournal::ParseLine(std::string_view text, std::string* error) {
    const json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    Entry entry;
    const char* kinds[] = {"add", "sent", "drop"};
    int found = 0;
    for (int i = 0; i < 3; ++i) {
        const auto it = line.find(kinds[i]);
        if (it == line.end()) continue;
        ++found;
        if (!it->is_string() || !KnownBackEnd(it->get<std::string>())) {
            *error = std::string("key \"") + kinds[i] + "\": expected FIREBASE, APPSFLYER or FACEBOOK";
            return std::nullopt;
        }
        // The index becomes the Kind, so the order of kinds must follow the enumeration.
        entry.kind = static_cast<Entry::Kind>(i);
        entry.event.backEnd = it->get<std::string>();
    }
    if (found != 1) {
        *error = "expected exactly one of \"add\", \"sent\" and \"drop\"";
        return std::nullopt;
    }
    if (entry.kind != Entry::Kind::Add) return entry;
    const auto name = line.find("name");
    if (name == line.end() || !name->is_string()) {
        *error = "key \"name\": expected a text";
        return std::nullopt;
    }
    entry.event.eventName = name->get<std::string>();
    if (const auto params = line.find("params"); params != line.end()) {
        if (!params->is_array()) {
            *error = "key \"params\": expected an array";
            return std::nullopt;
        }
        AnalyticParams read;
        for (const json& pair : *params) {
            std::optional<AnalyticValue> value;
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string()) value = ValueOf(pair[1]);
            // One bad pair refuses the whole line, so an event never comes back with part of its
            // parameters.
            if (!value) {
                *error = "key \"params\": expected [name, [kind, value]] pairs";
                return std::nullopt;
            }
            read.Add(pair[0].get<std::string>(), std::move(*value));
        }
        entry.event.eventData = std::move(read);
    }
    return entry;
}

std::vector<WaitingEvent> WaitingEventJournal::Open(const std::filesystem::path& path, std::size_t limit) {
    writer_.Close();
    std::map<std::string, std::deque<WaitingEvent>> queues;
    std::map<std::string, std::size_t> dropped;
    std::vector<std::string> order;  // back-ends in first-seen order, so the result keeps one order
    engine::ReadJournalLines(path, &WaitingEventJournal::ParseLine, [&](Entry entry) {
        auto& queue = queues[entry.event.backEnd];
        if (std::find(order.begin(), order.end(), entry.event.backEnd) == order.end())
            order.push_back(entry.event.backEnd);
        if (entry.kind == Entry::Kind::Add) {
            // The limit holds per back-end. With a limit of 2, add A, add B, sent, add C leaves B
            // and C; a further add D pushes B out and counts it as dropped.
            if (queue.size() >= limit) {
                queue.pop_front();
                ++dropped[entry.event.backEnd];
            }
            queue.push_back(std::move(entry.event));
        } else if (!queue.empty()) {
            queue.pop_front();
        }
    });
    std::vector<WaitingEvent> waiting;
    std::string compacted;
    // Events come out grouped by back-end: F1, A1, F2 in the file return as F1, F2, A1.
    for (const std::string& backEnd : order) {
        for (WaitingEvent& event : queues[backEnd]) {
            compacted += AddLine(event);
            compacted += '\n';
            waiting.push_back(std::move(event));
        }
        if (dropped[backEnd] > 0) {
            engine::LogWarning("AnalyticService: " + std::to_string(dropped[backEnd]) + " waiting " + backEnd +
                               " events of an earlier run were dropped, over the limit of " + std::to_string(limit));
        }
    }
    std::string error;
    // The compact file is in place before the writer opens it, so new lines follow the kept ones.
    // On failure the writer stays closed and Append does nothing.
    if (!engine::WriteFileAtomic(path, compacted, &error) || !writer_.Open(path, &error)) {
        engine::LogError("AnalyticService: waiting events are kept in memory only: " + error);
        return waiting;
    }
    lines_ = waiting.size();
    // A limit of 100 compacts at 400 lines; a limit of 10 gives 40, so the floor of 64 applies.
    compactAt_ = std::max<std::size_t>(kCompactFactor * limit, 64);
    return waiting;
}

void WaitingEventJournal::Append(std::string line) {
    if (!writer_.IsOpen()) return;
    writer_.Write(line);
    ++lines_;
}

void WaitingEventJournal::Added(const WaitingEvent& event) { Append(AddLine(event)); }

// The name goes in unescaped, so it must be a plain one such as those KnownBackEnd lists.
void WaitingEventJournal::Sent(std::string_view backEnd) { Append(R"({"sent":")" + std::string(backEnd) + "\"}"); }

void WaitingEventJournal::Dropped(std::string_view backEnd) { Append(R"({"drop":")" + std::string(backEnd) + "\"}"); }

bool WaitingEventJournal::NeedsRewrite(bool nothingWaits) const {
    // A file with no lines has nothing to shrink; without this test it would be rewritten on each
    // call while nothing waits.
    if (!writer_.IsOpen() || lines_ == 0) return false;
    return nothingWaits || lines_ >= compactAt_;
}

// The list becomes the file's whole content, so it must hold every waiting event, oldest first
// within each back-end.
void WaitingEventJournal::Rewrite(const std::vector<WaitingEvent>& waiting) {
    std::string content;
    for (const WaitingEvent& event : waiting) {
        content += AddLine(event);
        content += '\n';
    }
    writer_.Replace(std::move(content));
    lines_ = waiting.size();
}

}  // namespace starhop
