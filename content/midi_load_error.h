#pragma once
// The one failure a Standard MIDI File load ends with; the cause says what stopped it.
#include <stdexcept>
#include <string>

namespace starhop {

class MidiLoadError : public std::runtime_error {
public:
    // cause is the failure's own text ("Invalid Var Int"); where tells the place in the file.
    MidiLoadError(std::string cause, std::string where)
        : std::runtime_error("Midi Failed to Load!"), cause_(std::move(cause)), where_(std::move(where)) {}

    [[nodiscard]] const std::string& cause() const { return cause_; }
    [[nodiscard]] const std::string& where() const { return where_; }
    // "Midi Failed to Load!: <cause> (<where>)", for people.
    [[nodiscard]] std::string Describe() const {
        std::string text = std::string(what()) + ": " + cause_;
        if (!where_.empty()) text += " (" + where_ + ")";
        return text;
    }

private:
    std::string cause_;
    std::string where_;
};

}  // namespace starhop
