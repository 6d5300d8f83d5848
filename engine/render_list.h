#pragma once
// The live, enabled components of one kind (drawables, audio sources). One joins in OnEnable and
// leaves in OnDisable, so a renderer walks only what can be seen and a headless run pays one push
// per enable.
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class RenderList {
public:
    [[nodiscard]] static const std::vector<T*>& All() { return items_; }

    static void Add(T& item) {
        if (item.renderListIndex_ != kNone) return;
        item.renderListIndex_ = items_.size();
        items_.push_back(&item);
    }

    static void Remove(T& item) {
        if (item.renderListIndex_ == kNone) return;
        const std::size_t index = item.renderListIndex_;
        items_[index] = items_.back();
        items_[index]->renderListIndex_ = index;
        items_.pop_back();
        item.renderListIndex_ = kNone;
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

private:
    static inline std::vector<T*> items_;
};

}  // namespace engine
