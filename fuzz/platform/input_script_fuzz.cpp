// Any bytes either become an input script or raise InputScriptError; a script that was read
// formats back into lines that read again to the same steps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<engine::ScriptedInput> script;
    try {
        script = platform::headless::ReadInputScript(text, "fuzz");
    } catch (const platform::headless::InputScriptError&) {
        return 0;
    }
    std::string lines;
    std::string line;
    for (const auto& step : script->Steps()) {
        platform::headless::FormatInputStep(step, line);
        lines += line;
        lines += '\n';
    }
    const auto again = platform::headless::ReadInputScript(lines, "formatted");
    if (again->Steps().size() != script->Steps().size()) std::abort();
    for (std::size_t i = 0; i < script->Steps().size(); ++i) {
        const auto& a = script->Steps()[i];
        const auto& b = again->Steps()[i];
        if (a.frame != b.frame || a.action != b.action || !(a.position == b.position) || a.key != b.key) std::abort();
    }
    return 0;
}
