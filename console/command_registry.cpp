/*
 * Keeps the console's commands in one list and runs typed lines against it. The convenience forms
 * of Add wrap their callbacks and end in the general one, which stores an overload. Execute splits
 * a line into words, picks the overload whose parameters fit them best and calls it with converted
 * arguments; bad input and standard exceptions come back as text for the user. The Help methods
 * read the same list, in the order of registration.
 */
#include "console/command_registry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>

namespace starhop::console {

namespace {

// Characters go through unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The name is stored in lower case, which lets Execute and Help compare with plain equality after
// lowering what was typed. A name may be added repeatedly; each call adds another overload.
void CommandRegistry::Add(std::string_view operationName, std::vector<CommandParameter> parameters,
                          std::string description, std::string detail,
                          std::function<std::string(const CommandArgs&)> run) {
    commands_.push_back(CommandOverload{Lower(operationName), std::move(parameters), std::move(description),
                                        std::move(detail), std::move(run)});
}

void CommandRegistry::Add(std::string_view operationName, std::string description, std::function<std::string()> run,
                          std::string detail) {
    Add(operationName, {}, std::move(description), std::move(detail),
        [run = std::move(run)](const CommandArgs&) { return run(); });
}

// The kind is forced to Int whatever the caller set, since the wrapper reads an int32 from
// args[0]. Execute stores that type for Int parameters and calls only when the argument count
// matches.
void CommandRegistry::Add(std::string_view operationName, CommandParameter parameter, std::string description,
                          std::function<std::string(std::int32_t)> run, std::string detail) {
    parameter.kind = ArgKind::Int;
    Add(operationName, {std::move(parameter)}, std::move(description), std::move(detail),
        [run = std::move(run)](const CommandArgs& args) { return run(std::get<std::int32_t>(args[0])); });
}

// The text counterpart: any word fits it, including one that looks like a number.
void CommandRegistry::Add(std::string_view operationName, CommandParameter parameter, std::string description,
                          std::function<std::string(const std::string&)> run, std::string detail) {
    parameter.kind = ArgKind::Text;
    Add(operationName, {std::move(parameter)}, std::move(description), std::move(detail),
        [run = std::move(run)](const CommandArgs& args) { return run(std::get<std::string>(args[0])); });
}

// Splits at white space, with double quotes keeping spaces inside a word. A quote is special only
// at the start of a word, and "" gives an empty word. The closing quote ends the word even with no
// space after it, so "a"b gives a and b. The only failure is an unclosed quote.
std::optional<std::vector<std::string>> CommandRegistry::Tokenize(std::string_view line, std::string* error) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        if (i == line.size()) break;
        std::string word;
        if (line[i] == '"') {
            // Kept for the error message, which counts columns from 1.
            const std::size_t open = i++;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Inside quotes a backslash escapes only a quote or another backslash; before
                // anything else it stays, so "C:\dir" keeps its backslash.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                if (error != nullptr) *error = "Unclosed quote at column " + std::to_string(open + 1);
                return std::nullopt;
            }
        } else {
            while (i < line.size() && !IsSpace(line[i])) word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The whole word must be a number: 12x stops early and 2147483648 is out of range, so both give
// nullopt. from_chars takes a minus sign but no plus, hence the skip of a leading plus.
std::optional<std::int32_t> CommandRegistry::ParseInt(std::string_view word) {
    std::int32_t value = 0;
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    if (begin != end && *begin == '+') ++begin;
    if (begin == end) return std::nullopt;
    const auto [last, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || last != end) return std::nullopt;
    return value;
}

std::string CommandRegistry::Usage(const CommandOverload& command) {
    std::string usage = command.name;
    for (const CommandParameter& parameter : command.parameters) {
        usage += " <" + parameter.name + (parameter.kind == ArgKind::Int ? ":int>" : ">");
    }
    return usage;
}

// Returns the command's output or a message saying why it did not run; a blank line gives an empty
// string.
std::string CommandRegistry::Execute(std::string_view line) const {
    std::string error;
    const auto words = Tokenize(line, &error);
    if (!words) return "Cannot read the line: " + error;
    if (words->empty()) return {};
    const std::string name = Lower((*words)[0]);
    const std::size_t argCount = words->size() - 1;

    const CommandOverload* best = nullptr;
    CommandArgs bestArgs;
    // Starts below zero so that an overload without Int parameters, whose count is 0, can still be
    // chosen.
    int bestIntCount = -1;
    std::vector<const CommandOverload*> sameName;
    const CommandOverload* countMatch = nullptr;
    for (const CommandOverload& command : commands_) {
        if (command.name != name) continue;
        sameName.push_back(&command);
        if (command.parameters.size() != argCount) continue;
        // Remembered even if the words turn out not to fit, so that the error can name the
        // argument at fault.
        countMatch = &command;
        CommandArgs args;
        int intCount = 0;
        bool fits = true;
        for (std::size_t i = 0; i < argCount && fits; ++i) {
            const std::string& word = (*words)[i + 1];
            if (command.parameters[i].kind == ArgKind::Int) {
                const auto value = ParseInt(word);
                fits = value.has_value();
                if (fits) args.emplace_back(*value);
                ++intCount;
            } else {
                args.emplace_back(word);
            }
        }
        // The overload with more Int parameters wins: if a name takes either a number or a text, 5
        // goes to the number (1 against 0) and abc to the text. On a tie the one registered first
        // stays.
        if (fits && intCount > bestIntCount) {
            best = &command;
            bestArgs = std::move(args);
            bestIntCount = intCount;
        }
    }
    if (sameName.empty()) return "Unknown command: " + name + ". Type \"help\" to list the commands.";
    if (best == nullptr) {
        // Text parameters always fit, so an overload with the right count can have failed only on
        // a number, and this loop finds it. The message about the number of arguments is thus
        // reached only when no overload has that count.
        if (countMatch != nullptr) {
            for (std::size_t i = 0; i < argCount; ++i) {
                const CommandParameter& parameter = countMatch->parameters[i];
                if (parameter.kind == ArgKind::Int && !ParseInt((*words)[i + 1])) {
                    return "Argument " + parameter.name + " of " + name +
                           " must be a whole number from -2147483648 to 2147483647, not \"" + (*words)[i + 1] +
                           "\". Usage: " + Usage(*countMatch);
                }
            }
        }
        std::string message = "Wrong number of arguments for " + name + ". Usage:";
        for (const CommandOverload* command : sameName) message += "\n  " + Usage(*command);
        return message;
    }
    // A command that throws a standard exception ends as a message; other thrown types pass
    // through to the caller.
    try {
        return best->run(bestArgs);
    } catch (const std::exception& e) {
        return "Command " + name + " failed: " + e.what();
    }
}

std::string CommandRegistry::Help() const {
    std::string text = "Available commands:";
    for (const CommandOverload& command : commands_) {
        text += "\n  " + Usage(command) + " - " + command.description;
        if (!command.detail.empty()) text += "\n      " + command.detail;
    }
    return text;
}

// Lists every overload of one name, matched without regard to case. Each match adds text, so an
// empty result means the name is unknown.
std::string CommandRegistry::Help(std::string_view command) const {
    const std::string name = Lower(command);
    std::string text;
    for (const CommandOverload& overload : commands_) {
        if (overload.name != name) continue;
        if (!text.empty()) text += "\n";
        text += Usage(overload) + "\n  " + overload.description;
        if (!overload.detail.empty()) text += "\n  " + overload.detail;
    }
    if (text.empty()) return "Unknown command: " + name + ". Type \"help\" to list the commands.";
    return text;
}

}  // namespace starhop::console
