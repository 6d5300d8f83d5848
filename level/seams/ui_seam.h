#pragma once
// SEAM: stands in for the engine's user-interface widgets until they exist: a label with its
// preferred width, an image with a picture, a fill and an anchored position, and a button.
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace starhop {

class TextSeam : public engine::Component {
public:
    std::string text;
    float fontSize = 48;
    engine::Vector2 anchoredPosition;
    // Width the text needs; a fixed advance per character stands in for font metrics.
    [[nodiscard]] float preferredWidth() const { return static_cast<float>(text.size()) * fontSize * 0.6F; }
};

class ImageSeam : public engine::Component {
public:
    std::string sprite;
    float fillAmount = 1;
    engine::Vector2 anchoredPosition;
};

class ButtonSeam : public engine::Component {
public:
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Click() {
        for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]();
    }

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace starhop
