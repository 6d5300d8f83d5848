#include "engine/quality_governor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/quality_settings.h"
#include "tests/support/engine_test.h"

namespace {

using engine::QualityGovernor;
using engine::QualitySettings;

class QualityGovernorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        QualityGovernor::SetChoice(std::nullopt);
        QualitySettings::SetQualityLevel(5);
    }
    void TearDown() override {
        QualityGovernor::SetChoice(std::nullopt);
        QualitySettings::SetQualityLevel(5);
        EngineTest::TearDown();
    }
    // Runs `seconds` of frames whose work `cost` gives for the level in force; the frames follow
    // each other at the target rate or as slowly as their work makes them.
    void Run(double seconds, const std::function<double(int)>& cost) {
        const double end = now_ + seconds;
        while (now_ < end) {
            const double work = cost(QualitySettings::GetQualityLevel());
            now_ += std::max(work, QualityGovernor::kTargetSeconds);
            QualityGovernor::OnFrame(work, now_);
        }
    }
    double now_ = 0;
};

// 6 ms of work a frame per level step: levels 5, 4 and 3 miss 20 ms, level 2 (18 ms) meets it.
double Heavy(int level) { return 0.006 * (level + 1); }

TEST_F(QualityGovernorTest, TheStartingLevelComesFromAShortMeasurement) {
    Run(2, Heavy);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2) << "stepped down every half second while frames missed";
    Run(30, Heavy);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2) << "18 ms meets the target and leaves no room above";
}

TEST_F(QualityGovernorTest, MissesForSecondsStepDownAndRoomForLongStepsBackUpWithoutSwinging) {
    Run(1, [](int) { return 0.008; });  // a light start keeps the level
    ASSERT_EQ(QualitySettings::GetQualityLevel(), 5);
    Run(1, [](int) { return 0.030; });  // a second of misses is not yet a few seconds
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
    Run(5, [](int level) { return level == 5 ? 0.030 : 0.008; });
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
    Run(20, [](int level) { return level == 5 ? 0.030 : 0.008; });
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 4) << "the level that missed is not tried again at once";
    Run(30, [](int level) { return level == 5 ? 0.030 : 0.008; });
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 4) << "after half a minute it is tried, misses, and is left";
    Run(45, [](int) { return 0.008; });
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5) << "once it runs light, the room takes it back up";
}

TEST_F(QualityGovernorTest, HitchesAreLeftOutAndAFixedChoiceStays) {
    for (int i = 0; i < 10; ++i) {  // scene loads: long single frames among light ones
        now_ += 0.8;
        QualityGovernor::OnFrame(0.8, now_);
        Run(0.3, [](int) { return 0.008; });
    }
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);

    QualityGovernor::SetChoice(1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    Run(10, Heavy);
    Run(30, [](int) { return 0.002; });
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(QualityGovernor::Choice(), 1);
}

}  // namespace
