/*
 * Checks how a development log call reaches the engine log: which severity each numeric level
 * gets, and that a static switch silences it. Both tests share that switch, so the second turns it
 * back on before it ends.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "services/development.h"

namespace {

using engine::LogSeverity;

TEST(Development, LevelsMapToEngineSeverities) {
    struct Case {
        int level;
        bool written;
        LogSeverity severity;
    };
    // Level 1 writes nothing, so its severity is never compared; 4, 7 and -1 lie outside 0 to 3
    // and come out as errors, like level 0.
    const Case cases[] = {
        {0, true, LogSeverity::Error},  {1, false, LogSeverity::Error}, {2, true, LogSeverity::Warning},
        {3, true, LogSeverity::Info},   {4, true, LogSeverity::Error},  {7, true, LogSeverity::Error},
        {-1, true, LogSeverity::Error},
    };
    starhop::Development::SetActiveLog(true);
    for (const Case& c : cases) {
        engine::LogCapture capture;
        starhop::Development::Log("text", c.level);
        const auto lines = capture.Lines();
        ASSERT_EQ(lines.size(), c.written ? 1u : 0u) << "level " << c.level;
        if (c.written) {
            EXPECT_EQ(lines[0].severity, c.severity) << "level " << c.level;
        }
    }
}

TEST(Development, SwitchedOffWritesNothing) {
    starhop::Development::SetActiveLog(false);
    engine::LogCapture capture;
    starhop::Development::Log("hidden", 0);
    starhop::Development::SetActiveLog(true);
    EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
