#pragma once
// What a level run consumed from its platform besides the input: every frame's game step,
// whether the song led the frame and, where it did not, the song time the game read; when the
// frame loop was suspended and resumed (a full-screen ad) and when the continue's rewarded video
// was watched. The window records it while a level runs; a verifier plays the run again from
// it with the same input and reaches the same result, frame for frame, on any build.
//
// The text: one JSON header line, then the frames as tokens, 64 a line:
//   {"tape":1,"frame":812,"time":13.5,"unscaled":13.5,"real":14.1,"look":1,"songs":9,
//    "screen":[540,960],"visual":0,"marks":[[1903,"Input","suspend"],[2400,"Time","watched"],…]}
//   16667 16666 l16667 l16668 … x0.1@12.25 …
// A token is the step in whole microseconds, or "x" and the step as a shortest decimal where it
// is not whole microseconds; "l" in front when the song led the frame; "@" and the song time
// after a frame the song did not lead, where it changed. The first frame is "frame" + 1.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where in the frame a mark happened (the frame loop's steps, in order; Before: between frames,
// ahead of the next one).
enum class TapePhase : std::uint8_t { Before, Input, Time, Update, Routines, LateUpdate, Contacts, EndOfFrame, Render };
// Unavailable: the game asked whether a rewarded video could be shown and heard no.
enum class TapeEvent : std::uint8_t { Suspend, Resume, Watched, Failed, Unavailable };

struct TapeFrame {
    double step = 0;
    bool leading = false;
    std::optional<double> songTime;  // set on frames the song did not lead where it changed
};

struct TapeMark {
    std::int64_t frame = 0;
    TapePhase phase = TapePhase::Input;
    TapeEvent event = TapeEvent::Suspend;
};

struct RunTape {
    std::int64_t frame = 0;  // the frame in which the level was built; frames[0] is the next one
    double gameTime = 0;     // Time's clocks at the end of that frame
    double unscaledTime = 0;
    double realTime = 0;
    int look = 0;   // the road's look the level chose
    int songs = 0;  // the catalogue's size on the device
    int screenWidth = 0;
    int screenHeight = 0;
    double visualOffset = 0;
    std::vector<TapeFrame> frames;
    std::vector<TapeMark> marks;
};

// Steps longer than this are refused: one step that long would carry the runner through an
// obstacle, which no input could.
inline constexpr double kMaxTapeStep = 0.25;
inline constexpr double kMaxTapeVisualOffset = 0.5;

[[nodiscard]] std::string FormatRunTape(const RunTape& tape);
// Throws TapeError "<source>: <what is wrong>" for text that is no tape, or a tape outside the
// bounds above (steps negative or too long, marks out of order, sizes out of range).
[[nodiscard]] RunTape ParseRunTape(std::string_view text, std::string_view source);

// A step as the window feeds it to the game: whole microseconds, so the tape holds it exactly
// and compactly.
[[nodiscard]] double QuantizedStep(double seconds);

[[nodiscard]] std::string_view TapePhaseName(TapePhase phase);

}  // namespace engine
