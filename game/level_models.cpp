/*
 * Generates the meshes of the level's models from simple solids. A function per model fills a
 * ModelMaker, which keeps one MeshBuilder per part name, so shapes added under one name end up in
 * one mesh with one colour. LevelModels runs these functions in its constructor and keeps the
 * results; Get makes the single instance on the first call and returns it from then on.
 */
#include "game/level_models.h"

#include <array>

namespace starhop {

namespace {
using engine::MeshBuilder;
using engine::Quaternion;
using engine::Vector3;

// Builds a model part by part: each part name gets its own builder.
class ModelMaker {
public:
    // Every part is moved by `offset` (parts that place themselves replace it).
    explicit ModelMaker(Vector3 offset = {}) : offset_(offset) {}

    // Finds the part or adds it on first use, so a misspelt name makes a new part instead of
    // failing. The reference points into a vector: adding another part may move the builders, so a
    // kept reference is good only until the next new name.
    MeshBuilder& operator[](const std::string& part) {
        for (auto& [name, builder] : parts_) {
            if (name == part) return builder;
        }
        parts_.emplace_back(part, MeshBuilder{});
        parts_.back().second.SetPlacement(offset_);
        return parts_.back().second;
    }
    [[nodiscard]] Model Build(const std::string& model) const {
        Model out;
        for (const auto& [name, builder] : parts_) out.push_back({name, builder.Build(model + "." + name)});
        return out;
    }

private:
    Vector3 offset_;
    std::vector<std::pair<std::string, MeshBuilder>> parts_;
};

Model Runner() {
    ModelMaker m;
    m["runnerBody"].Frustum({0, 0.2F, 0}, 0.13F, 0.11F, 0.26F, 10);
    m["runnerBody"].Box({0, 0.04F, 0}, {0.2F, 0.08F, 0.12F});
    m["runnerHead"].Sphere({0, 0.45F, 0}, 0.13F, 2);
    m["runnerAccent"].Box({0, 0.47F, 0.11F}, {0.18F, 0.06F, 0.05F});  // visor
    m["runnerAccent"].Box({0, 0.2F, -0.13F}, {0.14F, 0.16F, 0.05F});  // backpack
    for (const float side : {-1.0F, 1.0F}) {
        MeshBuilder& arm = m["runnerBody"];
        // The side mirrors both the position and the tilt: 20 degrees at +x, -20 at -x. The body
        // shares this builder, so the placement is reset after each arm and does not carry over to
        // later shapes.
        arm.SetPlacement({side * 0.15F, 0.24F, 0}, Quaternion::Euler(0, 0, side * 20));
        arm.Cylinder({}, 0.035F, 0.2F, 6);
        arm.ResetPlacement();
    }
    return m.Build("Runner");
}

Model Shadow() {
    ModelMaker m;
    // Turned a quarter about x, so the flat faces of the cylinder look along z and the disc lies
    // in the xy plane, where its user scales it in x and y.
    m["shadow"].SetPlacement({}, Quaternion::Euler(90, 0, 0));
    m["shadow"].Cylinder({}, 6, 0.02F, 20);
    return m.Build("Shadow");
}

Model Star() {
    ModelMaker m;
    m["star"].StarPrism({}, 0.22F, 0.1F, 0.08F, 5);
    return m.Build("Star");
}

Model Diamond() {
    ModelMaker m;
    m["diamond"].Gem({}, 0.17F, 0.1F, 0.07F, 0.2F, 8);
    return m.Build("Diamond");
}

Model Flycam() {
    ModelMaker m;
    m["flycamBody"].Box({0, 0, 0}, {0.26F, 0.12F, 0.26F});
    m["flycamBody"].Sphere({0, 0.07F, 0}, 0.09F, 1);
    for (const float x : {-1.0F, 1.0F}) {
        for (const float z : {-1.0F, 1.0F}) {
            m["flycamArm"].Box({x * 0.15F, 0.02F, z * 0.15F}, {0.06F, 0.03F, 0.06F});
            m["flycamRotor"].Cylinder({x * 0.19F, 0.06F, z * 0.19F}, 0.09F, 0.015F, 12);
        }
    }
    m["flycamLens"].Sphere({0, -0.03F, -0.13F}, 0.05F, 1);
    return m.Build("Flycam");
}

Model Vehicle(const std::string& name, float length, float height, bool bus) {
    ModelMaker m;
    const float bottom = -0.32F;
    const float body = bottom + 0.08F;
    m["carBody"].Box({0, body + height * 0.3F, 0}, {0.5F, height * 0.6F, length});
    if (bus) {
        m["carBody"].Box({0, body + height * 0.78F, 0.02F}, {0.48F, height * 0.36F, length * 0.96F});
        m["carGlass"].Box({0, body + height * 0.78F, 0.02F}, {0.5F, height * 0.2F, length * 0.9F});
    } else {
        m["carBody"].Box({0, body + height * 0.75F, 0.08F}, {0.44F, height * 0.3F, length * 0.5F});
        m["carGlass"].Box({0, body + height * 0.75F, 0.06F}, {0.46F, height * 0.2F, length * 0.44F});
    }
    for (const float x : {-1.0F, 1.0F}) {
        for (const float z : {-1.0F, 1.0F}) {
            MeshBuilder& wheel = m["carTyre"];
            // Turned so that the cylinder's axis runs along x, as an axle does. Its centre lies
            // one radius, 0.09, above the bottom, so the tyres touch y -0.32.
            wheel.SetPlacement({x * 0.24F, bottom + 0.09F, z * length * 0.33F}, Quaternion::Euler(0, 0, 90));
            wheel.Cylinder({}, 0.09F, 0.07F, 10);
        }
        m["carLight"].Box({x * 0.17F, body + height * 0.3F, -length * 0.5F}, {0.1F, 0.06F, 0.03F});
    }
    m["carTyre"].ResetPlacement();
    return m.Build(name);
}

Model Obstacle() {
    ModelMaker m;
    m["obstacle"].Box({0, -0.05F, 0}, {0.26F, 0.5F, 0.26F});
    for (int k = 0; k < 2; ++k)
        m["obstacleStripe"].Box({0, -0.17F + 0.22F * static_cast<float>(k), 0}, {0.28F, 0.07F, 0.28F});
    m["obstacleGlow"].Gem({0, 0.28F, 0}, 0.12F, 0.06F, 0.05F, 0.08F, 6);
    return m.Build("Obstacle");
}

Model BrokenPiece() {
    ModelMaker m;
    m["obstacle"].SetPlacement({}, Quaternion::Euler(20, 35, 10));
    m["obstacle"].Box({}, {0.12F, 0.1F, 0.09F});
    return m.Build("BrokenPiece");
}

Model RoadSegment() {
    // Laid out from 0 to the length, then centred: the road recycles a segment once the camera
    // passes its middle plus half a length, that is its far end.
    const float length = kRoadSegmentLength;
    // Shifts each part back by 11.4, so z 0 to 22.8 below becomes -11.4 to 11.4.
    ModelMaker m({0, 0, -length * 0.5F});
    const float mid = length * 0.5F;
    constexpr int slices = 24;  // vertices every metre or so, for the world bend
    // Heights are staggered so that overlapping tops do not share a plane and flicker: ground
    // -0.1, surface 0, edge lines and lane marks 0.012, shoulders 0.04. In x the surface ends at
    // 2.6, where the shoulder begins.
    m["roadSurface"].Box({0, -0.05F, mid}, {5.2F, 0.1F, length}, slices);
    m["roadShoulder"].Box({-2.95F, -0.02F, mid}, {0.7F, 0.12F, length}, slices);
    m["roadShoulder"].Box({2.95F, -0.02F, mid}, {0.7F, 0.12F, length}, slices);
    m["ground"].Box({0, -0.2F, mid}, {60, 0.2F, length}, slices);
    for (const float x : {-2.45F, 2.45F}) m["roadEdge"].Box({x, 0, mid}, {0.08F, 0.024F, length}, slices);
    // Dashed lane marks: three lanes.
    for (const float x : {-0.87F, 0.87F}) {
        // The marks sit at z 1, 4.8 and so on to 20. Six steps of 3.8 make exactly the length of
        // 22.8, so the next segment's first mark follows at the same distance. If the length
        // changes, these numbers must change with it, and so must the three lamp steps of 7.6
        // below.
        for (int k = 0; k < 6; ++k) m["laneMark"].Box({x, 0, 1 + 3.8F * static_cast<float>(k)}, {0.07F, 0.024F, 1.6F});
    }
    // Low buildings behind the shoulders, the same on every segment so the strip tiles.
    constexpr std::array<float, 6> heights = {2.2F, 3.6F, 1.6F, 4.4F, 2.8F, 3.2F};
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -7.5F : 7.5F;
        for (int k = 0; k < 5; ++k) {
            const float h = heights[static_cast<std::size_t>((k + side * 3) % 6)];
            const float z = 2 + 4.4F * static_cast<float>(k);
            m["building"].Box({x + (k % 2 == 0 ? 0 : 0.8F) * (side == 0 ? -1.0F : 1.0F), h * 0.5F - 0.1F, z},
                              {3, h, 3.2F});
            // One row fewer than the whole 0.8 steps in the height, which keeps the top row below
            // the roof: 4.4 gives 5 steps and rows at 0.6, 1.4, 2.2 and 3.0.
            for (int row = 0; row + 1 < static_cast<int>(h / 0.8F); ++row) {
                // Centre of the panes, 0.02 in front of the wall that faces the road: -5.98 for a
                // wall at -6. It must repeat the 0.8 shift of the odd buildings, or their windows
                // would hang in the air.
                const float face =
                    side == 0 ? x + 1.52F + (k % 2 == 0 ? 0 : -0.8F) : x - 1.52F + (k % 2 == 0 ? 0 : 0.8F);
                m["window"].Box({face, 0.6F + 0.8F * static_cast<float>(row), z}, {0.05F, 0.35F, 2.2F});
            }
        }
        // Street lamps along the shoulder.
        for (int k = 0; k < 3; ++k) {
            const float lx = side == 0 ? -3.4F : 3.4F;
            const float z = 3.8F + 7.6F * static_cast<float>(k);
            m["lampPost"].Cylinder({lx, 0.9F, z}, 0.04F, 1.8F, 6);
            m["lampPost"].Box({lx * 0.93F, 1.8F, z}, {0.5F, 0.05F, 0.06F});
            m["lampLight"].Box({lx * 0.86F, 1.76F, z}, {0.16F, 0.05F, 0.12F});
        }
    }
    return m.Build("RoadSegment");
}

Model Gate() {
    ModelMaker m;
    for (const float x : {-2.7F, 2.7F}) {
        m["gate"].Box({x, 1.3F, 0}, {0.3F, 2.6F, 0.3F});
        m["gateLight"].Box({x * 0.94F, 1.3F, -0.16F}, {0.06F, 2.4F, 0.04F});
    }
    m["gate"].Box({0, 2.75F, 0}, {5.8F, 0.5F, 0.3F});
    // A chequered band across the top.
    for (int k = 0; k < 14; ++k) {
        const float x = -2.6F + 0.4F * static_cast<float>(k);
        m[k % 2 == 0 ? "gateBanner" : "gateBannerDark"].Box({x + 0.2F, 2.75F + (k % 2 == 0 ? 0.1F : -0.1F), -0.16F},
                                                            {0.4F, 0.2F, 0.04F});
        m[k % 2 == 0 ? "gateBannerDark" : "gateBanner"].Box({x + 0.2F, 2.75F + (k % 2 == 0 ? -0.1F : 0.1F), -0.16F},
                                                            {0.4F, 0.2F, 0.04F});
    }
    return m.Build("Gate");
}

Model Marker() {
    ModelMaker m;
    m["marker"].Torus({}, 0.3F, 0.025F, 24, 6);
    return m.Build("Marker");
}

Model MilestoneBoard() {
    ModelMaker m;
    // The front face lies at z 0.01. The digits are centred on z 0 and 0.035 deep, so they stand
    // out from the board toward -z.
    m["sign"].Box({0, 0, 0.03F}, {1.3F, 0.55F, 0.04F});
    m["signFrame"].Box({0, 0.3F, 0.03F}, {1.4F, 0.05F, 0.06F});
    m["signFrame"].Box({0, -0.3F, 0.03F}, {1.4F, 0.05F, 0.06F});
    return m.Build("MilestoneBoard");
}

// Seven segments: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
Model Digit(int digit) {
    // Indexed by the digit itself with no range check, so the caller must pass 0 to 9. Each string
    // lists the segments to build: 1 is "bc", the two bars at +x.
    static constexpr std::array<const char*, 10> lit = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                                        "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    ModelMaker m;
    constexpr float w = 0.16F, h = 0.15F, t = 0.035F;
    for (const char* s = lit[static_cast<std::size_t>(digit)]; *s != '\0'; ++s) {
        switch (*s) {
            case 'a': m["signText"].Box({0, h, 0}, {w, t, t}); break;
            case 'g': m["signText"].Box({0, 0, 0}, {w, t, t}); break;
            case 'd': m["signText"].Box({0, -h, 0}, {w, t, t}); break;
            case 'b': m["signText"].Box({w * 0.5F, h * 0.5F, 0}, {t, h, t}); break;
            case 'c': m["signText"].Box({w * 0.5F, -h * 0.5F, 0}, {t, h, t}); break;
            case 'e': m["signText"].Box({-w * 0.5F, -h * 0.5F, 0}, {t, h, t}); break;
            default: m["signText"].Box({-w * 0.5F, h * 0.5F, 0}, {t, h, t}); break;
        }
    }
    return m.Build("Digit" + std::to_string(digit));
}

Model PercentSign() {
    ModelMaker m;
    m["signText"].Box({-0.06F, 0.1F, 0}, {0.06F, 0.06F, 0.035F});
    m["signText"].Box({0.06F, -0.1F, 0}, {0.06F, 0.06F, 0.035F});
    // Set after the two dots are added, so only the bar leans.
    m["signText"].SetPlacement({}, Quaternion::Euler(0, 0, -35));
    m["signText"].Box({}, {0.035F, 0.36F, 0.035F});
    return m.Build("Percent");
}
}  // namespace

const LevelModels& LevelModels::Get() {
    static const LevelModels models;
    return models;
}

LevelModels::LevelModels()
    : runner(Runner()),
      shadow(Shadow()),
      star(Star()),
      diamond(Diamond()),
      flycam(Flycam()),
      carSmall(Vehicle("Car", 1.0F, 0.42F, false)),
      truck(Vehicle("Truck", 1.2F, 0.52F, false)),
      bus(Vehicle("Bus", 1.25F, 0.55F, true)),
      obstacle(Obstacle()),
      brokenPiece(BrokenPiece()),
      roadSegment(RoadSegment()),
      gate(Gate()),
      marker(Marker()),
      milestoneBoard(MilestoneBoard()),
      percentSign(PercentSign()) {
    // Pushed in order, so that digits[d] is the model of d; the milestone sign indexes it that
    // way.
    for (int d = 0; d < 10; ++d) digits.push_back(Digit(d));
}

// The pointers lead into this object, which owns the models; they stay good as long as digits is
// not changed. A new member has to be listed here by hand, or checks over the models pass it by.
std::vector<NamedModel> LevelModels::All() const {
    std::vector<NamedModel> all = {{"runner", &runner},
                                   {"shadow", &shadow},
                                   {"star", &star},
                                   {"diamond", &diamond},
                                   {"flycam", &flycam},
                                   {"car", &carSmall},
                                   {"truck", &truck},
                                   {"bus", &bus},
                                   {"obstacle", &obstacle},
                                   {"brokenPiece", &brokenPiece},
                                   {"roadSegment", &roadSegment},
                                   {"gate", &gate},
                                   {"marker", &marker},
                                   {"milestoneBoard", &milestoneBoard},
                                   {"percentSign", &percentSign}};
    for (std::size_t d = 0; d < digits.size(); ++d) all.push_back({"digit" + std::to_string(d), &digits[d]});
    return all;
}

}  // namespace starhop
