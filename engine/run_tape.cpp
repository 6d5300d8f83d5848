/*
 * Writes a run tape as text and reads it back. Formatting puts a JSON header on the first line and
 * then one token a frame; parsing takes the header fields first, then the frames, then the marks,
 * whose allowed frame numbers depend on how many frames were read. Steps survive the trip exactly
 * because the writer, the reader and QuantizedStep build them from whole microseconds with the
 * same multiplication. A broken rule on reading throws TapeError with the source's name, so the
 * caller gets a whole tape or none.
 */
#include "engine/run_tape.h"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Reading accepts this number alone, so a change to what the header or the tokens mean needs a new
// one.
constexpr int kTapeFormat = 1;
// A layout choice of the writer: the reader takes spaces and line breaks alike, so changing it
// leaves existing tapes readable.
constexpr std::size_t kTokensPerLine = 64;
// Steps are multiplied by this, not divided by a million: the two can differ in the last bit, and
// the writer compares for equality.
constexpr double kMicro = 1e-6;
// Far more frames than a song's run at any display rate; the song's own length bounds it closer.
constexpr std::size_t kMostFrames = 4'000'000;
constexpr double kMostSeconds = 1e7;

// Indexed by the TapePhase value, so the order must follow the enum; the words themselves are what
// tapes store.
constexpr std::array<std::string_view, 9> kPhaseNames = {"Before",     "Input",    "Time",       "Update", "Routines",
                                                         "LateUpdate", "Contacts", "EndOfFrame", "Render"};
constexpr std::array<std::string_view, 5> kEventNames = {"suspend", "resume", "watched", "failed", "unavailable"};

[[noreturn]] void Fail(std::string_view source, const std::string& what) {
    throw TapeError(std::string(source) + ": " + what);
}

// Without a format or precision, to_chars gives the shortest decimal that reads back as the same
// double, at most 24 characters, so the buffer cannot run out.
void AppendDouble(std::string& out, double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

// The whole text must be used up, so "0.1s" and an empty text are refused; from_chars also takes
// "inf" and "nan", which the finite check turns away.
double ReadDouble(std::string_view text, std::string_view source, std::string_view what) {
    double value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (code != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        Fail(source, std::string(what) + " \"" + std::string(text) + "\" is not a number");
    return value;
}

template <class Names>
std::optional<std::size_t> IndexOf(const Names& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

double Number(const nlohmann::json& header, const char* key, double low, double high, std::string_view source) {
    const auto found = header.find(key);
    if (found == header.end() || !found->is_number() || !(found->get<double>() >= low && found->get<double>() <= high))
        Fail(source, std::string("header \"") + key + "\" must be a number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return found->get<double>();
}

// Compared in 64 bits before the cast, so 4294967297 is refused where casting first would make it
// 1. A value written as 5.0 is not an integer to the JSON library and is refused too.
int Whole(const nlohmann::json& header, const char* key, int low, int high, std::string_view source) {
    const auto found = header.find(key);
    if (found == header.end() || !found->is_number_integer() || found->get<std::int64_t>() < low ||
        found->get<std::int64_t>() > high)
        Fail(source, std::string("header \"") + key + "\" must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return static_cast<int>(found->get<std::int64_t>());
}

void ReadFrameToken(std::string_view token, std::size_t index, std::string_view source, RunTape& tape) {
    // With 812 in the header, index 0 is reported as frame 813.
    const std::string where = "frame " + std::to_string(tape.frame + 1 + static_cast<std::int64_t>(index));
    TapeFrame frame;
    if (!token.empty() && token.front() == 'l') {
        frame.leading = true;
        token.remove_prefix(1);
    }
    const std::size_t at = token.find('@');
    // With no '@' the position is npos, and the step is then the whole token.
    std::string_view step = token.substr(0, at);
    if (at != std::string_view::npos) {
        if (frame.leading) Fail(source, where + ": a frame the song led has no song time of its own");
        frame.songTime = ReadDouble(token.substr(at + 1), source, where + ": song time");
        if (std::fabs(*frame.songTime) > kMostSeconds) Fail(source, where + ": song time out of range");
    }
    if (!step.empty() && step.front() == 'x') {
        frame.step = ReadDouble(step.substr(1), source, where + ": step");
    } else {
        std::int64_t micro = 0;
        const auto [end, code] = std::from_chars(step.data(), step.data() + step.size(), micro);
        if (step.empty() || code != std::errc() || end != step.data() + step.size())
            Fail(source, where + ": \"" + std::string(token) + "\" is not a frame");
        // The same limit as the writer's 1e7; the much lower kMaxTapeStep is checked below for
        // both forms.
        if (micro < 0 || micro > 10'000'000) Fail(source, where + ": step out of range");
        frame.step = static_cast<double>(micro) * kMicro;
    }
    // Just the "x" form can still be negative here.
    if (!(frame.step >= 0)) Fail(source, where + ": a step cannot go back in time");
    if (frame.step > kMaxTapeStep)
        Fail(source, where + ": a step of " + std::to_string(frame.step) + " s is longer than " +
                         std::to_string(kMaxTapeStep) + " s");
    tape.frames.push_back(frame);
}

}  // namespace

// A step of 1/60 s becomes round(16666.67) = 16667 microseconds, so 0.016667 s.
double QuantizedStep(double seconds) { return std::round(seconds / kMicro) * kMicro; }

std::string_view TapePhaseName(TapePhase phase) { return kPhaseNames[static_cast<std::size_t>(phase)]; }

// The ordered JSON type keeps the keys in the order they are set here. Bounds are checked on
// reading, not on writing.
std::string FormatRunTape(const RunTape& tape) {
    nlohmann::ordered_json header;
    header["tape"] = kTapeFormat;
    header["frame"] = tape.frame;
    header["time"] = tape.gameTime;
    header["unscaled"] = tape.unscaledTime;
    header["real"] = tape.realTime;
    header["look"] = tape.look;
    header["songs"] = tape.songs;
    header["screen"] = {tape.screenWidth, tape.screenHeight};
    header["visual"] = tape.visualOffset;
    nlohmann::ordered_json marks = nlohmann::ordered_json::array();
    for (const TapeMark& mark : tape.marks) {
        marks.push_back({mark.frame, kPhaseNames[static_cast<std::size_t>(mark.phase)],
                         kEventNames[static_cast<std::size_t>(mark.event)]});
    }
    header["marks"] = std::move(marks);
    std::string out = header.dump();
    // A common token is about seven characters with its separator, such as " l16667".
    out.reserve(out.size() + tape.frames.size() * 8);
    for (std::size_t i = 0; i < tape.frames.size(); ++i) {
        const TapeFrame& frame = tape.frames[i];
        // Index 0 starts with the line break that ends the header; index 64 opens the second line
        // of tokens.
        out += i % kTokensPerLine == 0 ? '\n' : ' ';
        if (frame.leading) out += 'l';
        const double micro = std::round(frame.step / kMicro);
        // Whole microseconds are written only if they multiply back to the very same double. An
        // unrounded 1/60 s rounds to 16667, whose product is 0.016667, so it is written as
        // "x0.016666666666666666".
        if (micro * kMicro == frame.step && micro >= 0 && micro <= 1e7) {
            std::array<char, 24> buffer{};
            const auto result =
                std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<std::int64_t>(micro));
            out.append(buffer.data(), result.ptr);
        } else {
            out += 'x';
            AppendDouble(out, frame.step);
        }
        // A song time on a led frame is dropped, as the reader refuses that pair.
        if (frame.songTime && !frame.leading) {
            out += '@';
            AppendDouble(out, *frame.songTime);
        }
    }
    out += '\n';
    return out;
}

RunTape ParseRunTape(std::string_view text, std::string_view source) {
    const std::size_t lineEnd = text.find('\n');
    // Without a line break the whole text is the header. With exceptions off, bad JSON gives a
    // discarded value instead of the library's own exception.
    const nlohmann::json header = nlohmann::json::parse(text.substr(0, lineEnd), nullptr, false);
    if (header.is_discarded() || !header.is_object()) Fail(source, "the first line is not a JSON header");
    // Checked ahead of the other fields, so a tape of another format is refused for its format and
    // not for a missing key.
    if (Whole(header, "tape", 0, 1000, source) != kTapeFormat)
        Fail(source, "header \"tape\" must be " + std::to_string(kTapeFormat));
    RunTape tape;
    tape.frame = Whole(header, "frame", 0, 1 << 30, source);
    tape.gameTime = Number(header, "time", 0, kMostSeconds, source);
    tape.unscaledTime = Number(header, "unscaled", 0, kMostSeconds, source);
    tape.realTime = Number(header, "real", 0, kMostSeconds, source);
    tape.look = Whole(header, "look", 0, 1, source);
    tape.songs = Whole(header, "songs", 1, 100000, source);
    tape.visualOffset = Number(header, "visual", -kMaxTapeVisualOffset, kMaxTapeVisualOffset, source);
    const auto screen = header.find("screen");
    if (screen == header.end() || !screen->is_array() || screen->size() != 2 || !(*screen)[0].is_number_integer() ||
        !(*screen)[1].is_number_integer())
        Fail(source, "header \"screen\" must be [width, height]");
    tape.screenWidth = (*screen)[0].get<int>();
    tape.screenHeight = (*screen)[1].get<int>();
    if (tape.screenWidth < 64 || tape.screenWidth > 16384 || tape.screenHeight < 64 || tape.screenHeight > 16384)
        Fail(source, "header \"screen\" must be 64 to 16384 pixels each way");

    if (lineEnd != std::string_view::npos) {
        std::string_view rest = text.substr(lineEnd + 1);
        while (!rest.empty()) {
            const std::size_t space = rest.find_first_of(" \n");
            const std::string_view token = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
            // Doubled separators and the closing line break leave empty tokens.
            if (token.empty()) continue;
            if (tape.frames.size() >= kMostFrames) Fail(source, "more frames than any run has");
            ReadFrameToken(token, tape.frames.size(), source, tape);
        }
    }

    const auto marks = header.find("marks");
    if (marks == header.end() || !marks->is_array()) Fail(source, "header \"marks\" must be a list");
    // With 812 in the header and 100 frames, marks may lie in frames 813 to 912.
    const std::int64_t last = tape.frame + static_cast<std::int64_t>(tape.frames.size());
    bool suspended = false;
    for (const nlohmann::json& item : *marks) {
        const std::string at = "mark " + std::to_string(tape.marks.size() + 1);
        if (!item.is_array() || item.size() != 3 || !item[0].is_number_integer() || !item[1].is_string() ||
            !item[2].is_string())
            Fail(source, at + ": must be [frame, phase, event]");
        TapeMark mark;
        mark.frame = item[0].get<std::int64_t>();
        const auto phase = IndexOf(kPhaseNames, item[1].get<std::string>());
        const auto event = IndexOf(kEventNames, item[2].get<std::string>());
        if (!phase || !event) Fail(source, at + ": unknown phase or event");
        mark.phase = static_cast<TapePhase>(*phase);
        mark.event = static_cast<TapeEvent>(*event);
        if (mark.frame <= tape.frame || mark.frame > last) Fail(source, at + ": its frame is not one of the tape's");
        if (!tape.marks.empty()) {
            const TapeMark& before = tape.marks.back();
            // Equal frame and phase are allowed. RunTapePlayer::RunMarks walks the list once with
            // one index, so a later mark placed too early would hold back those behind it.
            if (mark.frame < before.frame || (mark.frame == before.frame && mark.phase < before.phase))
                Fail(source, at + ": comes before the mark ahead of it");
        }
        const bool turn = mark.event == TapeEvent::Suspend || mark.event == TapeEvent::Resume;
        // The first turn must be a suspend, and two of a kind in a row are refused; the tape may
        // end suspended.
        if (turn && (mark.event == TapeEvent::Suspend) == suspended)
            Fail(source, at + ": suspends and resumes must take turns");
        if (mark.event == TapeEvent::Suspend) suspended = true;
        if (mark.event == TapeEvent::Resume) suspended = false;
        tape.marks.push_back(mark);
    }
    return tape;
}

}  // namespace engine
