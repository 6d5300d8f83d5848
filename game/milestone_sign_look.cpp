/*
 * Turns the sign's current picture name into lit digit objects, and hides the board's meshes while
 * there is no picture.
 */
#include "game/milestone_sign_look.h"

#include <cctype>

#include "engine/game_object.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"

namespace starhop {

void MilestoneSignLook::Update() {
    const engine::SpriteRenderer* renderer = sign.Get();
    // Work is done only when the name changes; shown_ starts empty, matching the board Start
    // hides.
    if (renderer == nullptr || renderer->sprite == shown_ || !engine::ParticleSystem::simulated()) return;
    shown_ = renderer->sprite;
    ShowBoard(!shown_.empty());
    int tens = -1, ones = -1;
    for (const char c : shown_) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) continue;
        // Keeps the last two digits: "percent_40.png" gives 4 and 0, while a lone 5 leaves tens at
        // -1, which matches no child.
        tens = ones;
        ones = c - '0';
    }
    for (engine::Transform* child : transform().Children()) {
        const std::string& name = child->gameObject().name();
        if (name.size() != 5) continue;
        const int digit = name[4] - '0';
        const bool on = name.starts_with("Tens") ? digit == tens : name.starts_with("Ones") && digit == ones;
        child->gameObject().SetActive(on);
    }
}

void MilestoneSignLook::ShowBoard(bool shown) {
    for (const auto& component : gameObject().Components()) {
        if (auto* mesh = dynamic_cast<engine::MeshRenderer*>(component.get())) mesh->SetEnabled(shown);
    }
}

}  // namespace starhop
