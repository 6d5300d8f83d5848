#pragma once
// The hand-written singleton of a scene component: the first one created becomes the live
// instance; a later copy removes itself (the component only, not its object).
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/log.h"

namespace starhop {

template <class T>
class LiveInstance {
public:
    [[nodiscard]] T* Get() const { return stored_.Get(); }
    // The live one; before there is one, the error line and none.
    [[nodiscard]] T* GetOrReport() const {
        T* live = stored_.Get();
        if (live == nullptr) engine::LogError("InterstitialManager instance is null, is this an error?");
        return live;
    }
    // On creation. True when `self` became the live one.
    bool Claim(T& self) {
        if (stored_.Get() == nullptr) {
            stored_ = engine::Handle<T>(&self);
            return true;
        }
        if (stored_.Get() != &self) engine::Destroy(self);
        return false;
    }
    // On destruction.
    void Release(const T& self) {
        if (stored_.Get() == &self) stored_.Reset();
    }

private:
    engine::Handle<T> stored_;
};

}  // namespace starhop
