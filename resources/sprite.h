#pragma once
// A picture: a region of a texture with a pivot (0 … 1 of the region, (0.5, 0.5) is the centre).
#include <memory>

#include "engine/math.h"
#include "engine/texture2d.h"

namespace starhop {

struct SpriteRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const SpriteRect&, const SpriteRect&) = default;
};

struct Sprite {
    std::shared_ptr<engine::Texture2D> texture;
    SpriteRect rect;
    engine::Vector2 pivot{0.5F, 0.5F};

    [[nodiscard]] static std::shared_ptr<Sprite> Create(std::shared_ptr<engine::Texture2D> texture, SpriteRect rect,
                                                        engine::Vector2 pivot) {
        return std::make_shared<Sprite>(Sprite{std::move(texture), rect, pivot});
    }
};

}  // namespace starhop
