/*
 * Copies each label into the next free slot of a fixed store, so the caller's text need not
 * outlive the call.
 */
#include "engine/ui_immediate.h"

#include <algorithm>

namespace engine {

void ImmediateGui::AddLabel(Rect rect, float fontSize, std::string_view text, Color color, TextAnchor alignment) {
    if (count_ >= kMaxLabels) return;
    Label& label = labels_[count_++];
    label.rect = rect;
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = alignment;
    // Longer text is cut; length marks the end, as no terminator is written.
    label.length = std::min(text.size(), kMaxText);
    std::copy_n(text.begin(), label.length, label.text.begin());
}

}  // namespace engine
