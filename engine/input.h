#pragma once
// Pointer, touch and key input, read by the game as per-frame state. An InputSource fills one
// InputFrame per frame: the desktop backend from window events, headless runs from a script,
// a recording or a bot.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class KeyCode : std::uint8_t {
    None,
    Escape,
    DownArrow,
    UpArrow,
    LeftArrow,
    RightArrow,
    Space,
    Return,
    BackQuote,
    F1,
    A,
    D,
    Tab,
    Shift,  // either shift key
    Pause,  // the Pause key, a game controller's Start
    Count
};

// One change of the primary pointer, stamped when the platform saw it, so that timing does not
// depend on when the next frame began.
struct PointerEvent {
    enum class Kind : std::uint8_t { Down, Move, Up };
    Kind kind = Kind::Move;
    Vector2 position;
    double secondsBeforeFrame = 0;  // how long before the frame began the platform stamped it
};

// A key going down or up, stamped like a pointer event (a tap along to the beat on the keyboard).
struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
    double secondsBeforeFrame = 0;
};

// What happened to the input during one frame. Positions are screen pixels, origin bottom-left.
struct InputFrame {
    static constexpr std::size_t kMaxPointerEvents = 32;
    static constexpr std::size_t kMaxKeyEvents = 16;
    bool pointerDown = false;  // the primary pointer went down during the frame
    bool pointerUp = false;    // the primary pointer went up during the frame
    bool pointerHeld = false;  // the primary pointer is down at the end of the frame
    Vector2 pointerPosition;
    int extraTouches = 0;  // touches beyond the primary one (ignored while multi-touch is off)
    float wheel = 0;       // mouse wheel notches turned during the frame (positive: away from the user)
    std::array<bool, static_cast<std::size_t>(KeyCode::Count)> keysDown{};
    std::array<bool, static_cast<std::size_t>(KeyCode::Count)> keysHeld{};
    // The frame's pointer changes in order; sources that stamp nothing leave it empty.
    std::array<PointerEvent, kMaxPointerEvents> pointerEvents{};
    std::size_t pointerEventCount = 0;
    // The frame's key changes in order (a full list drops the newest).
    std::array<KeyEvent, kMaxKeyEvents> keyEvents{};
    std::size_t keyEventCount = 0;

    // A full list keeps its presses and releases: a move replaces the last move.
    void AddPointerEvent(const PointerEvent& event);
    [[nodiscard]] std::span<const PointerEvent> PointerEvents() const {
        return {pointerEvents.data(), pointerEventCount};
    }
    void AddKeyEvent(const KeyEvent& event) {
        if (keyEventCount < keyEvents.size()) keyEvents[keyEventCount++] = event;
    }
    [[nodiscard]] std::span<const KeyEvent> KeyEvents() const { return {keyEvents.data(), keyEventCount}; }
    // The game has the input focus and is on screen (false while another window has the focus
    // or the game is minimised).
    bool focused = true;
};

// The moment each of a frame's pointer events was taken, kept beside the frame by a platform back
// end until it hands the frame over.
using PointerStamps = std::array<double, InputFrame::kMaxPointerEvents>;
// A platform back end's primary pointer changes: the frame's flags, its event and the event's stamp.
void PointerDownAt(InputFrame& frame, PointerStamps& stamps, Vector2 position, double stamp);
void PointerUpAt(InputFrame& frame, PointerStamps& stamps, Vector2 position, double stamp);
void PointerMoveAt(InputFrame& frame, PointerStamps& stamps, Vector2 position, double stamp);

class InputSource {
public:
    virtual ~InputSource() = default;
    // Called once at the start of every frame with the frame's number.
    virtual void Poll(std::int64_t frame, InputFrame& out) = 0;
};

// Plays back a list of timed actions: press, move and release of the pointer, key presses.
class ScriptedInput final : public InputSource {
public:
    // Key taps a key within one frame; KeyDown holds it until its KeyUp. Point puts the pointer
    // somewhere without a pointer event; Focus and Blur give and take the input focus.
    enum class Action : std::uint8_t { Press, Move, Release, Key, Wheel, KeyDown, KeyUp, Point, Focus, Blur };
    struct Step {
        std::int64_t frame = 0;
        Action action = Action::Press;
        Vector2 position;
        KeyCode key = KeyCode::None;
        double secondsBeforeFrame = 0;  // the stamp its pointer event carries
    };
    void Press(std::int64_t frame, Vector2 position, double secondsBeforeFrame = 0) {
        steps_.push_back({frame, Action::Press, position, KeyCode::None, secondsBeforeFrame});
    }
    void Move(std::int64_t frame, Vector2 position, double secondsBeforeFrame = 0) {
        steps_.push_back({frame, Action::Move, position, KeyCode::None, secondsBeforeFrame});
    }
    void Release(std::int64_t frame, double secondsBeforeFrame = 0) {
        steps_.push_back({frame, Action::Release, {}, KeyCode::None, secondsBeforeFrame});
    }
    void Point(std::int64_t frame, Vector2 position) {
        steps_.push_back({frame, Action::Point, position, KeyCode::None});
    }
    void Focus(std::int64_t frame, bool focused) {
        steps_.push_back({frame, focused ? Action::Focus : Action::Blur, {}, KeyCode::None});
    }
    void Key(std::int64_t frame, KeyCode key, double secondsBeforeFrame = 0) {
        steps_.push_back({frame, Action::Key, {}, key, secondsBeforeFrame});
    }
    void KeyDown(std::int64_t frame, KeyCode key, double secondsBeforeFrame = 0) {
        steps_.push_back({frame, Action::KeyDown, {}, key, secondsBeforeFrame});
    }
    void KeyUp(std::int64_t frame, KeyCode key, double secondsBeforeFrame = 0) {
        steps_.push_back({frame, Action::KeyUp, {}, key, secondsBeforeFrame});
    }
    // Turns the wheel by `notches` (kept in position.x) wherever the pointer is.
    void Wheel(std::int64_t frame, float notches) {
        steps_.push_back({frame, Action::Wheel, {notches, 0}, KeyCode::None});
    }
    void Tap(std::int64_t frame, Vector2 position) {
        Press(frame, position);
        Release(frame + 1);
    }
    void Poll(std::int64_t frame, InputFrame& out) override;
    [[nodiscard]] const std::vector<Step>& Steps() const { return steps_; }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool held_ = false;
    bool focused_ = true;
    Vector2 position_;
    std::array<bool, static_cast<std::size_t>(KeyCode::Count)> keysHeld_{};
};

class Input {
public:
    [[nodiscard]] static bool GetMouseButtonDown(int button) { return button == 0 && frame_.pointerDown; }
    [[nodiscard]] static bool GetMouseButton(int button) {
        return button == 0 && (frame_.pointerHeld || frame_.pointerDown);
    }
    [[nodiscard]] static bool GetMouseButtonUp(int button) { return button == 0 && frame_.pointerUp; }
    [[nodiscard]] static Vector2 mousePosition() { return frame_.pointerPosition; }
    // This frame's stamped pointer changes, oldest first.
    [[nodiscard]] static std::span<const PointerEvent> PointerEvents() { return frame_.PointerEvents(); }
    // This frame's stamped key presses and releases, oldest first.
    [[nodiscard]] static std::span<const KeyEvent> KeyEvents() { return frame_.KeyEvents(); }
    [[nodiscard]] static int touchCount();
    [[nodiscard]] static bool GetKeyDown(KeyCode key) { return frame_.keysDown[static_cast<std::size_t>(key)]; }
    [[nodiscard]] static bool GetKey(KeyCode key) { return frame_.keysHeld[static_cast<std::size_t>(key)]; }
    [[nodiscard]] static bool isFocused() { return frame_.focused; }
    [[nodiscard]] static bool multiTouchEnabled() { return multiTouch_; }
    static void SetMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }

    // Frame loop only.
    static void SetSource(InputSource* source) { source_ = source; }
    [[nodiscard]] static InputSource* Source() { return source_; }
    static void Poll(std::int64_t frame);
    [[nodiscard]] static const InputFrame& CurrentFrame() { return frame_; }
    static void Reset();

private:
    static inline InputFrame frame_;
    static inline InputSource* source_ = nullptr;
    static inline bool multiTouch_ = true;
};

// The screen (or window) size in pixels; headless runs default to a portrait phone.
class Screen {
public:
    [[nodiscard]] static int width() { return width_; }
    [[nodiscard]] static int height() { return height_; }
    static void SetSize(int w, int h) {
        width_ = w;
        height_ = h;
    }

private:
    static inline int width_ = 1080;
    static inline int height_ = 1920;
};

}  // namespace engine
