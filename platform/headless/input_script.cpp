/*
 * Translates between input steps and a text script holding one JSON object per line.
 * LoadInputScript reads a file and passes its text to ReadInputScript, which checks each line and
 * adds it to an engine::ScriptedInput. The first bad line ends the reading with an
 * InputScriptError, which LoadInputScript turns into its error text. FormatInputStep goes the
 * other way, and both directions share kKeyNames. Action words and field names are spelled out on
 * each side, so a change to one must be made to the other for recordings to stay replayable.
 */
#include "platform/headless/input_script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

namespace platform::headless {

namespace {

using engine::KeyCode;
using Action = engine::ScriptedInput::Action;

// Serves both KeyName and ParseKeyName, so a written name reads back as the same key. The names
// belong to the script format: after a rename, scripts using the old name fail with an unknown
// key.
constexpr std::array<std::pair<KeyCode, std::string_view>, 14> kKeyNames{{
    {KeyCode::Escape, "Escape"},
    {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::UpArrow, "UpArrow"},
    {KeyCode::LeftArrow, "LeftArrow"},
    {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::Space, "Space"},
    {KeyCode::Return, "Return"},
    {KeyCode::BackQuote, "BackQuote"},
    {KeyCode::F1, "F1"},
    {KeyCode::A, "A"},
    {KeyCode::D, "D"},
    {KeyCode::Tab, "Tab"},
    {KeyCode::Shift, "Shift"},
    {KeyCode::Pause, "Pause"},
}};
// Compares counts only, 14 names plus None; a key listed twice in place of another would still
// pass.
static_assert(kKeyNames.size() + 1 == static_cast<std::size_t>(KeyCode::Count), "every key but None has a script name");

// Builds source:line: text, so a fault on the third line of run.txt starts with "run.txt:3: ".
[[noreturn]] void Fail(std::string_view source, int line, const std::string& what) {
    throw InputScriptError(std::string(source) + ":" + std::to_string(line) + ": " + what);
}

float Coordinate(const nlohmann::json& object, const char* key, std::string_view source, int line) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        Fail(source, line, std::string("\"") + key + "\" must be a number");
    const double value = found->get<double>();
    // Tested on the double, before narrowing, so that a value like 1e300, which a float cannot
    // hold, is reported. Wheel notches pass through here too and share the limit.
    if (!std::isfinite(value) || std::fabs(value) > 1e7)
        Fail(source, line, std::string("\"") + key + "\" is out of range");
    return static_cast<float>(value);
}

// How long before its frame a pointer event happened, in song time: whole microseconds, as the
// game took it. Absent: at the frame's start.
double Stamp(const nlohmann::json& object, std::string_view source, int line) {
    const auto found = object.find("ago");
    if (found == object.end()) return 0;
    // A fraction such as 1500.5 is refused, not rounded; 1500 becomes 0.0015 seconds.
    if (!found->is_number_integer() || found->get<std::int64_t>() < 0 || found->get<std::int64_t>() > 1'000'000)
        Fail(source, line, "\"ago\" must be whole microseconds from 0 to 1000000");
    return static_cast<double>(found->get<std::int64_t>()) * 1e-6;
}

template <class Number>
void AppendNumber(std::string& out, Number value) {
    // to_chars ignores the locale, so a decimal comma cannot get into the JSON. The buffer has
    // room for the longest std::int64_t, 20 characters with its sign.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

}  // namespace

std::string_view KeyName(KeyCode key) {
    for (const auto& [code, name] : kKeyNames) {
        if (code == key) return name;
    }
    // The answer for None and for values outside the table. ParseKeyName does not know this word,
    // so a key line written with it is refused on reading.
    return "None";
}

std::optional<KeyCode> ParseKeyName(std::string_view name) {
    for (const auto& [code, keyName] : kKeyNames) {
        if (keyName == name) return code;
    }
    return std::nullopt;
}

std::unique_ptr<engine::ScriptedInput> ReadInputScript(std::string_view text, std::string_view source) {
    auto script = std::make_unique<engine::ScriptedInput>();
    // The lowest frame allowed. Equal frames are accepted, so several steps can share one and are
    // added in file order: 5, 5, 8 passes, while 5, 8, 7 fails at the 7.
    std::int64_t lastFrame = 1;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // After a last line without a newline this lands one past the end of the text, which ends
        // the loop.
        start = end + 1;
        ++lineNumber;
        // Skipped only after being counted, so reported line numbers match the file. The carriage
        // return in the set makes an empty line with a Windows ending count as blank.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;

        // The last argument turns parse exceptions off: malformed text comes back as a discarded
        // value and is reported with its line number like other mistakes.
        const nlohmann::json step = nlohmann::json::parse(line, nullptr, false);
        if (step.is_discarded() || !step.is_object()) Fail(source, lineNumber, "not a JSON object");
        const auto frameField = step.find("frame");
        if (frameField == step.end() || !frameField->is_number_integer())
            Fail(source, lineNumber, "\"frame\" must be an integer");
        const auto frame = frameField->get<std::int64_t>();
        if (frame < 1) Fail(source, lineNumber, "\"frame\" must be 1 or more");
        if (frame < lastFrame)
            Fail(source, lineNumber,
                 "frame " + std::to_string(frame) + " comes before frame " + std::to_string(lastFrame));
        lastFrame = frame;

        const auto actionField = step.find("action");
        if (actionField == step.end() || !actionField->is_string())
            Fail(source, lineNumber, "\"action\" must be a text");
        // A reference into step, valid until the end of this pass of the loop.
        const auto& action = actionField->get_ref<const std::string&>();
        if (action == "press" || action == "move" || action == "point") {
            // Braces evaluate left to right, so a line lacking both coordinates reports "x".
            const engine::Vector2 at{Coordinate(step, "x", source, lineNumber),
                                     Coordinate(step, "y", source, lineNumber)};
            if (action == "press") {
                script->Press(frame, at, Stamp(step, source, lineNumber));
            } else if (action == "move") {
                script->Move(frame, at, Stamp(step, source, lineNumber));
            } else {
                script->Point(frame, at);
            }
        } else if (action == "release") {
            // A release has no position; an x or y on the line is ignored, as are other fields no
            // branch asks for.
            script->Release(frame, Stamp(step, source, lineNumber));
        } else if (action == "focus" || action == "blur") {
            script->Focus(frame, action == "focus");
        } else if (action == "key" || action == "keydown" || action == "keyup") {
            const auto keyField = step.find("key");
            if (keyField == step.end() || !keyField->is_string()) Fail(source, lineNumber, "\"key\" must be a text");
            const auto key = ParseKeyName(keyField->get_ref<const std::string&>());
            if (!key) Fail(source, lineNumber, "unknown key \"" + keyField->get<std::string>() + "\"");
            if (action == "key") {
                script->Key(frame, *key);
            } else if (action == "keydown") {
                script->KeyDown(frame, *key);
            } else {
                script->KeyUp(frame, *key);
            }
        } else if (action == "wheel") {
            script->Wheel(frame, Coordinate(step, "notches", source, lineNumber));
        } else {
            Fail(source, lineNumber,
                 "unknown action \"" + action +
                     "\" (press, move, release, point, key, keydown, keyup, wheel, focus or blur)");
        }
    }
    return script;
}

std::unique_ptr<engine::ScriptedInput> LoadInputScript(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = path.string() + ": cannot be read";
        return nullptr;
    }
    std::stringstream text;
    // An empty file leaves the text empty and gives a script without steps, not an error.
    text << in.rdbuf();
    try {
        return ReadInputScript(text.str(), path.string());
    } catch (const InputScriptError& e) {
        if (error != nullptr) *error = e.what();
        return nullptr;
    }
}

// Replaces the contents of out with one line, without a newline. A press at (540, 960) in frame
// 12, stamped 0.0015 seconds before it, gives
// {"frame":12,"action":"press","x":540,"y":960,"ago":1500}. Nothing is escaped, which holds while
// key names contain no quotes or backslashes.
void FormatInputStep(const engine::ScriptedInput::Step& step, std::string& out) {
    out.clear();
    out += "{\"frame\":";
    AppendNumber(out, step.frame);
    switch (step.action) {
        case Action::Press:
        case Action::Move:
        case Action::Point:
            out += step.action == Action::Press  ? ",\"action\":\"press\",\"x\":"
                   : step.action == Action::Move ? ",\"action\":\"move\",\"x\":"
                                                 : ",\"action\":\"point\",\"x\":";
            AppendNumber(out, step.position.x);
            out += ",\"y\":";
            AppendNumber(out, step.position.y);
            break;
        case Action::Release: out += ",\"action\":\"release\""; break;
        case Action::Focus: out += ",\"action\":\"focus\""; break;
        case Action::Blur: out += ",\"action\":\"blur\""; break;
        case Action::Wheel:
            out += ",\"action\":\"wheel\",\"notches\":";
            // A wheel step carries its notches in position.x; y is not written.
            AppendNumber(out, step.position.x);
            break;
        case Action::Key:
        case Action::KeyDown:
        case Action::KeyUp:
            out += step.action == Action::Key       ? ",\"action\":\"key\",\"key\":\""
                   : step.action == Action::KeyDown ? ",\"action\":\"keydown\",\"key\":\""
                                                    : ",\"action\":\"keyup\",\"key\":\"";
            out += KeyName(step.key);
            out += '"';
            break;
    }
    const bool stamped = step.action == Action::Press || step.action == Action::Move || step.action == Action::Release;
    // A zero stamp is left out because Stamp reads a missing "ago" as 0. Rounding matters: 1500
    // microseconds held as slightly less in binary would become 1499 if cut off.
    if (stamped && step.secondsBeforeFrame > 0) {
        out += ",\"ago\":";
        AppendNumber(out, static_cast<std::int64_t>(std::llround(step.secondsBeforeFrame * 1e6)));
    }
    out += '}';
}

}  // namespace platform::headless
