// Run submissions as a score server receives them: any bytes give a submission or a
// SubmissionError, never a crash; a parsed one checks its signature and names its run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "leaderboard/run_submission.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const starhop::RunSubmission submission = starhop::ParseRunSubmission(text, "fuzz");
        (void)starhop::HasValidSignature(submission);
        (void)starhop::RunId(submission);
        (void)starhop::ToJson(submission);
    } catch (const starhop::SubmissionError&) {}
    return 0;
}
