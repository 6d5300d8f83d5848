/*
 * Turns pointer input into lines of text and back. While a run is played, RecordingInput passes
 * the wrapped source's frame through unchanged and appends a line when the pointer is pressed,
 * moved while held, or released; Text then puts the header in front. ParseInputRecording reads
 * such a text line by line into a scripted input and stops at the first bad line. Numbers go
 * through to_chars and from_chars, which ignore the locale.
 */
#include "game/input_recording.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace starhop {

namespace {
// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// positions survive the round trip exactly.
void AppendNumber(std::string& out, float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc()) out.append(buffer, end);
}
void AppendInt(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc()) out.append(buffer, end);
}

// The whole text must be the number: "12x" fails because parsing stops before the end, and empty
// text fails too.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

void RecordingInput::Poll(std::int64_t frame, engine::InputFrame& out) {
    // The source fills the frame first; what follows just reads it, so recording does not alter
    // the run.
    source_.Poll(frame, out);
    const auto step = [&](const char* what, bool withPosition) {
        AppendInt(text_, frame);
        text_ += ' ';
        text_ += what;
        if (withPosition) {
            text_ += ' ';
            AppendNumber(text_, out.pointerPosition.x);
            text_ += ' ';
            AppendNumber(text_, out.pointerPosition.y);
        }
        text_ += '\n';
    };
    // A press and a release in one frame give two lines with the same frame number, which the
    // parser accepts. A held pointer that stays still writes nothing.
    if (out.pointerDown) {
        step("press", true);
        held_ = true;
    } else if (held_ && out.pointerHeld && (out.pointerPosition.x != last_.x || out.pointerPosition.y != last_.y)) {
        step("move", true);
    }
    // A hold that ends without pointerUp set is still written as a release.
    if (out.pointerUp || (held_ && !out.pointerHeld)) {
        step("release", false);
        held_ = false;
    }
    // Updated on unpressed frames as well, so a move is judged against the previous frame's
    // position.
    last_ = out.pointerPosition;
}

std::string RecordingInput::Text(int song, std::uint64_t seed, bool grantContinue) const {
    return "# starhop input song=" + std::to_string(song) + " seed=" + std::to_string(seed) +
           " continue=" + (grantContinue ? "1" : "0") + "\n" + text_;
}

std::optional<InputRecording> ParseInputRecording(std::string_view text, std::string_view source, std::string* error) {
    InputRecording recording;
    const auto fail = [&](int line, const std::string& what) -> std::optional<InputRecording> {
        if (error != nullptr) *error = std::string(source) + ":" + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    std::int64_t lastFrame = -1;
    bool sawHeader = false;
    while (std::getline(lines, line)) {
        ++number;
        // Lets files with CRLF line ends through, since getline strips just the newline.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "#") {
            std::string word;
            while (words >> word) {
                const std::size_t eq = word.find('=');
                // Words without "=" are skipped, such as "starhop" and "input" in the header;
                // unknown keys are ignored as well.
                if (eq == std::string::npos) continue;
                const std::string_view key = std::string_view(word).substr(0, eq);
                const std::string_view value = std::string_view(word).substr(eq + 1);
                bool ok = true;
                if (key == "song") ok = ParseNumber(value, recording.song);
                if (key == "seed") ok = ParseNumber(value, recording.seed);
                if (key == "continue") recording.grantContinue = value == "1";
                if (!ok) return fail(number, "bad value for " + std::string(key));
            }
            sawHeader = true;
            continue;
        }
        std::int64_t frame = 0;
        if (!ParseNumber(std::string_view(first), frame) || frame < 0) return fail(number, "expected a frame number");
        // Equal frames are allowed, so 120 after 120 passes while 119 after 120 fails.
        if (frame < lastFrame) return fail(number, "frames go backwards");
        lastFrame = frame;
        std::string action;
        words >> action;
        std::string xs;
        std::string ys;
        float x = 0;
        float y = 0;
        if (action == "press" || action == "move") {
            words >> xs >> ys;
            // from_chars also accepts "inf" and "nan", hence the finite check.
            if (!ParseNumber(std::string_view(xs), x) || !ParseNumber(std::string_view(ys), y) || !std::isfinite(x) ||
                !std::isfinite(y)) {
                return fail(number, "expected the pointer's x and y");
            }
            if (action == "press") {
                recording.input.Press(frame, {x, y});
            } else {
                recording.input.Move(frame, {x, y});
            }
        } else if (action == "release") {
            recording.input.Release(frame);
        } else {
            return fail(number, "unknown step \"" + action + "\" (press, move or release)");
        }
        std::string extra;
        if (words >> extra) return fail(number, "unexpected \"" + extra + "\"");
    }
    if (!sawHeader) return fail(1, "not an input recording (no \"# starhop input\" line)");
    return recording;
}

}  // namespace starhop
