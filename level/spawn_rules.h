#pragma once
// Where the items of one beat go. The star wanders across the road from beat to beat; its
// companion fly-cam starts beside it. Every draw uses the engine's global random generator, in
// the order the spawner makes them, so a seeded map is the same on every run.
#include <array>

namespace starhop {

// Lateral wander of the star; carries over from beat to beat for the whole map.
struct StarPath {
    float posX = 0;
    // Pending side correction: 0 none, 1 move left, 2 move right.
    int checkDirection = 0;
    static constexpr std::array<float, 2> random{-1.0F, 1.0F};

    // Lateral position of the next star, `gap` seconds after the previous beat; stored in posX.
    float Next(float gap);
};

// Lateral start of a fly-cam beside a star at `starX`: 0.4..0.8 away, within ±0.7 of the centre.
[[nodiscard]] float FlycamStartX(float starX);

}  // namespace starhop
