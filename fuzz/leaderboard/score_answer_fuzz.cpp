// The score server's answers and the journal of unsent runs, as the game reads them: any bytes
// give a verdict, a board, a journal entry or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "leaderboard/run_journal.h"
#include "leaderboard/score_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const long status = size > 0 ? 100 + data[0] * 2 : 200;
    (void)starhop::ReadRunVerdict(status, text);
    std::string error;
    (void)starhop::ReadBoard(text, 10, &error);
    (void)starhop::RunJournal::ParseLine(text, &error);
    return 0;
}
