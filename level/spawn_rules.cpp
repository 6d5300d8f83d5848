#include "level/spawn_rules.h"

#include "engine/random.h"

namespace starhop {

namespace {
constexpr float kRoadHalfWidth = 0.7F;

[[nodiscard]] float RandomSign() {
    return StarPath::random[static_cast<std::size_t>(engine::Random::RangeInclusive(0, 1))];
}
}  // namespace

float StarPath::Next(float gap) {
    float x = 0;
    if (gap >= 1.0F) {
        x = engine::Random::Range(-kRoadHalfWidth, kRoadHalfWidth);
    } else if (posX >= 0.5F) {
        checkDirection = 1;
        x = posX - 0.5F;
    } else if (posX <= -0.5F) {
        checkDirection = 2;
        x = posX + 0.5F;
    } else if (checkDirection != 0) {
        const int direction = checkDirection;
        checkDirection = 0;
        const float r = engine::Random::Range(0.5F, 0.7F);
        x = direction == 1 ? posX - r : posX + r;
    } else {
        do {
            const float r = engine::Random::Range(-0.4F, 0.4F);
            x = posX + r * RandomSign();
        } while (x < -kRoadHalfWidth || x > kRoadHalfWidth);
    }
    posX = x;
    return x;
}

float FlycamStartX(float starX) {
    // The distance is drawn before the sign: the operands of one expression would be drawn in
    // an order each compiler picks, and a seeded map would differ between builds.
    const auto draw = [starX](float farthest) {
        const float r = engine::Random::Range(0.4F, farthest);
        return starX + r * RandomSign();
    };
    float f = draw(0.7F);
    while (f > kRoadHalfWidth || f < -kRoadHalfWidth) f = draw(0.8F);
    return f;
}

}  // namespace starhop
