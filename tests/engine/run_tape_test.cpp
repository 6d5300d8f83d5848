// Run tapes: every step comes back exactly as recorded, a tape outside its bounds is refused with
// the frame and the reason, and a frame loop played from a tape repeats the recorded frames.
#include "engine/run_tape.h"

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/run_tape_deck.h"
#include "engine/time.h"
#include "tests/support/engine_test.h"

namespace engine {
namespace {

// One frame for each way a step can be written: rounded to whole microseconds, kept as an exact
// number, zero, and led by the song in both forms. Some frames carry a song time and others none.
RunTape SmallTape() {
    RunTape tape;
    // The count before the first recorded frame, so the six frames are numbers 41 to 46 and the
    // marks at 42 and 43 fall inside them.
    tape.frame = 40;
    tape.gameTime = 1.25;
    tape.unscaledTime = 1.25;
    tape.realTime = 1.5;
    tape.look = 1;
    tape.songs = 9;
    tape.screenWidth = 540;
    tape.screenHeight = 960;
    tape.visualOffset = -0.02;
    tape.frames = {{QuantizedStep(0.016667), false, 0.0},
                   {QuantizedStep(0.0166674), false, std::nullopt},
                   {0.1, false, 12.25},
                   {0.0, false, std::nullopt},
                   {0.016666, true, std::nullopt},
                   {1.0 / 60.0, true, std::nullopt}};
    // Marks are in frame order, and a suspend and a resume take turns; the Watched mark between
    // them does not break the turn. Two marks may share a frame and a phase.
    tape.marks = {{42, TapePhase::Input, TapeEvent::Suspend},
                  {43, TapePhase::Time, TapeEvent::Watched},
                  {43, TapePhase::Time, TapeEvent::Resume}};
    return tape;
}

TEST(RunTape, FormattedAndReadBackEveryStepAndMarkIsExact) {
    const RunTape tape = SmallTape();
    const std::string text = FormatRunTape(tape);
    // Plain numbers are microseconds, so 0.0166674 is rounded to 16667. An x goes before a step
    // written in full seconds, an l before a frame the song led, and @ before a song time. The
    // first frame's @0 shows that a song time of zero is kept apart from none.
    EXPECT_NE(text.find("\n16667@0 16667 x0.1@12.25 0 l16666 lx0.016666666666666666"), std::string::npos) << text;
    const RunTape read = ParseRunTape(text, "tape");
    ASSERT_EQ(read.frames.size(), tape.frames.size());
    for (std::size_t i = 0; i < tape.frames.size(); ++i) {
        // Compared for equality, not nearness: a step off by its last bit would make the replayed
        // times drift from the recorded ones.
        EXPECT_EQ(read.frames[i].step, tape.frames[i].step) << i;
        EXPECT_EQ(read.frames[i].leading, tape.frames[i].leading) << i;
        EXPECT_EQ(read.frames[i].songTime, tape.frames[i].songTime) << i;
    }
    ASSERT_EQ(read.marks.size(), 3U);
    EXPECT_EQ(read.marks[1].event, TapeEvent::Watched);
    EXPECT_EQ(read.marks[1].phase, TapePhase::Time);
    EXPECT_EQ(read.screenHeight, 960);
    EXPECT_EQ(read.visualOffset, -0.02);
    EXPECT_EQ(read.look, 1);
}

TEST(RunTape, ATapeOutsideItsBoundsIsRefusedSayingWhere) {
    const std::string header = R"({"tape":1,"frame":10,"time":0,"unscaled":0,"real":0,"look":0,"songs":8,)"
                               R"("screen":[540,960],"visual":0,"marks":[]})";
    // Each text breaks one rule, and says is the part of the message that names the place. Frames
    // count on from the header, so with "frame":10 the first one is 11 and an error in the second
    // reads "frame 12"; marks count from 1.
    const struct {
        std::string text;
        std::string says;
    } cases[] = {
        {header + "\n16667 l-5", "frame 12: step out of range"},
        {header + "\n16667 x-0.001", "frame 12: a step cannot go back in time"},
        {header + "\n250001", "frame 11: a step of 0.250001 s is longer than 0.25"},
        {header + "\nl16667@3", "frame 11: a frame the song led has no song time of its own"},
        {header + "\n16667 sixteen", "frame 12: \"sixteen\" is not a frame"},
        {"not json\n16667", "the first line is not a JSON header"},
        {R"({"tape":2})", "header \"tape\" must be 1"},
        {R"({"tape":1,"frame":1,"time":0,"unscaled":0,"real":0,"look":0,"songs":8,"screen":[20,960],"visual":0,"marks":[]})",
         "header \"screen\" must be 64 to 16384"},
        {R"({"tape":1,"frame":1,"time":0,"unscaled":0,"real":0,"look":0,"songs":8,"screen":[540,960],"visual":2,"marks":[]})",
         "header \"visual\""},
        {R"({"tape":1,"frame":10,"time":0,"unscaled":0,"real":0,"look":0,"songs":8,"screen":[540,960],"visual":0,)"
         R"("marks":[[12,"Time","suspend"],[11,"Time","resume"]]})"
         "\n1 1 1",
         "mark 2: comes before the mark ahead of it"},
        {R"({"tape":1,"frame":10,"time":0,"unscaled":0,"real":0,"look":0,"songs":8,"screen":[540,960],"visual":0,)"
         R"("marks":[[11,"Time","suspend"],[12,"Time","suspend"]]})"
         "\n1 1 1",
         "mark 2: suspends and resumes must take turns"},
        {R"({"tape":1,"frame":10,"time":0,"unscaled":0,"real":0,"look":0,"songs":8,"screen":[540,960],"visual":0,)"
         R"("marks":[[99,"Time","watched"]]})"
         "\n1 1 1",
         "mark 1: its frame is not one of the tape's"},
    };
    for (const auto& c : cases) {
        try {
            (void)ParseRunTape(c.text, "run.tape");
            // Reached only if the parser takes the bad text. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TapeError& e) {
            // The name given to ParseRunTape has to stand before the reason, so the message tells
            // which tape was refused.
            EXPECT_NE(std::string(e.what()).find("run.tape: " + c.says), std::string::npos) << e.what();
        }
    }
}

// Steps of 5 to 40 ms, different every frame, as a window's are.
class UnevenClock final : public Clock {
public:
    double NextFrameSeconds() override {
        // Whole-number arithmetic, so the sequence is the same in each run: from 3 it gives 26, 7
        // and 18 ms. The remainder is 0 to 35, which keeps the step within 5 to 40.
        step_ = step_ * 7 % 36 + 5;
        return static_cast<double>(step_) / 1000.0;
    }

private:
    int step_ = 3;
};

TEST(RunTape, AFrameLoopPlayedFromATapeRepeatsTheRecordedFramesAndSuspensions) {
    FrameLoop::Reset();
    FrameLoop::SetClock(std::make_unique<UnevenClock>());
    // Recording begins in the middle of a run, so the tape has to carry the frame count and times
    // it starts from.
    FrameLoop::RunFrames(25);
    RunTapeRecorder recorder;
    recorder.Begin(0, 8);
    std::vector<double> times;
    for (int frame = 0; frame < 60; ++frame) {
        if (frame == 20) FrameLoop::SetSuspended(true);
        if (frame == 30) FrameLoop::SetSuspended(false);
        FrameLoop::Tick();
        // Taken after the tick, the same moment at which the replay is compared below.
        times.push_back(Time::timeAsDouble());
    }
    // The tape goes through its text form, so the replay also depends on formatting and parsing
    // being exact.
    const RunTape tape = ParseRunTape(FormatRunTape(recorder.End()), "tape");
    ASSERT_EQ(tape.marks.size(), 2U);

    // Clears the recorded run, its clock included, before Install puts the tape's starting state
    // in; resetting after Install would undo it.
    FrameLoop::Reset();
    RunTapePlayer player(tape);
    player.Install();
    EXPECT_EQ(Time::frameCount(), 25);
    for (std::size_t frame = 0; frame < times.size(); ++frame) {
        FrameLoop::Tick();
        EXPECT_EQ(Time::timeAsDouble(), times[frame]) << frame;
        // The test never calls SetSuspended during the replay: the suspension of frames 20 to 29
        // has to come from the tape's two marks.
        EXPECT_EQ(FrameLoop::IsSuspended(), frame >= 20 && frame < 30) << frame;
    }
    EXPECT_TRUE(player.Finished());
    // Resets the loop while the player, a local object, still exists, so later tests do not start
    // from the replay's state.
    FrameLoop::Reset();
}

}  // namespace
}  // namespace engine
