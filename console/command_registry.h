#pragma once
// The developer console's commands: a provider registers its operations, each under its name
// in lower case with a description and an optional detail text; overloads of one name are told
// apart by their number of arguments and by which arguments parse as integers. A typed line is
// split into words (double quotes group words, \" and \\ escape inside them).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace starhop::console {

enum class ArgKind { Int, Text };

struct CommandParameter {
    std::string name;
    ArgKind kind = ArgKind::Text;
};

using CommandArg = std::variant<std::int32_t, std::string>;
using CommandArgs = std::vector<CommandArg>;

struct CommandOverload {
    std::string name;  // lower case
    std::vector<CommandParameter> parameters;
    std::string description;
    std::string detail;
    std::function<std::string(const CommandArgs&)> run;
};

class CommandRegistry {
public:
    void Add(std::string_view operationName, std::vector<CommandParameter> parameters, std::string description,
             std::string detail, std::function<std::string(const CommandArgs&)> run);
    void Add(std::string_view operationName, std::string description, std::function<std::string()> run,
             std::string detail = {});
    void Add(std::string_view operationName, CommandParameter parameter, std::string description,
             std::function<std::string(std::int32_t)> run, std::string detail = {});
    void Add(std::string_view operationName, CommandParameter parameter, std::string description,
             std::function<std::string(const std::string&)> run, std::string detail = {});

    // Runs one typed line and returns the text to print: the command's result, or a message
    // saying what is wrong with the line. Never throws for any line.
    [[nodiscard]] std::string Execute(std::string_view line) const;

    // Every command with its usage and description.
    [[nodiscard]] std::string Help() const;
    // The usage, description and detail of every overload of one command.
    [[nodiscard]] std::string Help(std::string_view command) const;

    [[nodiscard]] const std::vector<CommandOverload>& Commands() const { return commands_; }

    // Splits a line into words; nullopt with `error` set when a quote is not closed.
    [[nodiscard]] static std::optional<std::vector<std::string>> Tokenize(std::string_view line, std::string* error);
    [[nodiscard]] static std::optional<std::int32_t> ParseInt(std::string_view word);
    [[nodiscard]] static std::string Usage(const CommandOverload& command);

private:
    std::vector<CommandOverload> commands_;
};

// An object whose operations become console commands.
class CommandProvider {
public:
    virtual ~CommandProvider() = default;
    virtual void RegisterCommands(CommandRegistry& registry) = 0;
};

}  // namespace starhop::console
