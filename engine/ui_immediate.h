#pragma once
// Immediate-mode labels: a component adds a label during its frame (a frame-rate readout, a
// debug line); the renderer draws this frame's labels over the interface and clears them. No
// heap allocation: the texts live in a fixed store and are cut at kMaxText bytes.
#include <array>
#include <cstddef>
#include <string_view>

#include "engine/ui_graphic.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace engine {

struct ImmediateLabel {
    static constexpr std::size_t kMaxText = 96;
    Rect rect;  // screen pixels, origin top-left (the immediate-mode convention)
    float fontSize = 0;
    Color color;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::array<char, kMaxText> text{};
    std::size_t length = 0;
    [[nodiscard]] std::string_view view() const { return {text.data(), length}; }
};

class ImmediateGui {
public:
    static constexpr std::size_t kMaxLabels = 16;
    static constexpr std::size_t kMaxText = ImmediateLabel::kMaxText;
    using Label = ImmediateLabel;

    // Labels beyond kMaxLabels in one frame are dropped.
    static void AddLabel(Rect rect, float fontSize, std::string_view text, Color color, TextAnchor alignment);
    [[nodiscard]] static const Label* begin() { return labels_.data(); }
    [[nodiscard]] static const Label* end() { return labels_.data() + count_; }
    [[nodiscard]] static std::size_t count() { return count_; }
    // The renderer, after drawing them.
    static void Clear() { count_ = 0; }

private:
    static inline std::array<Label, kMaxLabels> labels_{};
    static inline std::size_t count_ = 0;
};

}  // namespace engine
