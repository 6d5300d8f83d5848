// A run's tape as a score server receives it inside a submission: any bytes give a tape within
// its bounds or a TapeError, never a crash; a parsed tape formats back to one that parses alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/run_tape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const engine::RunTape tape = engine::ParseRunTape(text, "fuzz");
        const engine::RunTape again = engine::ParseRunTape(engine::FormatRunTape(tape), "formatted");
        if (again.frames.size() != tape.frames.size() || again.marks.size() != tape.marks.size()) std::abort();
        for (std::size_t i = 0; i < tape.frames.size(); ++i) {
            if (again.frames[i].step != tape.frames[i].step) std::abort();
        }
    } catch (const engine::TapeError&) {}
    return 0;
}
