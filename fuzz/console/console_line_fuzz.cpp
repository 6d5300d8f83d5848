// Typed console lines: every line gets a text back, never a crash, whatever its quotes, numbers
// and overload shape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/command_registry.h"

namespace {

starhop::console::CommandRegistry& Registry() {
    // Built on the first call and kept, so every input meets the same commands. Between them they
    // cover a number, a text, a mixed pair received as CommandArgs, and no arguments at all.
    static starhop::console::CommandRegistry registry = [] {
        starhop::console::CommandRegistry r;
        r.Add(
            "Quality", {"value", starhop::console::ArgKind::Int}, "Change current quality settings.",
            [](std::int32_t v) { return std::to_string(v); }, "Params> 0..5");
        r.Add("Name", {"text", starhop::console::ArgKind::Text}, "Echo.",
              [](const std::string& t) { return "echo:" + t; });
        r.Add("Pair", {{"a", starhop::console::ArgKind::Int}, {"b", starhop::console::ArgKind::Text}}, "Two.", "",
              [](const starhop::console::CommandArgs& args) { return std::to_string(args.size()); });
        r.Add("Help", "Lists commands.", [] { return std::string("help"); });
        return r;
    }();
    return registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating zero, so the view carries its length and may contain zero
    // bytes.
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::string answer = Registry().Execute(line);
    // Empty input counts as blank too, because the search finds nothing. " \t" may go unanswered,
    // while " x" must get a text.
    const bool blank = line.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (answer.empty() && !blank) __builtin_trap();  // every line with words is answered
    (void)Registry().Help(line);
    return 0;
}
