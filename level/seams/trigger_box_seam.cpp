/*
 * Boxes enter one of two lists, sensors or items, when enabled and leave it when disabled. In the
 * TriggerContacts phase, RunContacts tests sensors against items and calls onContact only for an
 * item the sensor did not touch on its previous pass.
 */
#include "level/seams/trigger_box_seam.h"

#include <algorithm>
#include <cmath>

#include "engine/frame_loop.h"
#include "engine/game_object.h"

namespace starhop {

namespace {
using List = std::vector<engine::Handle<TriggerBoxSeam>>;

// Fills the gap with the last entry, so the list's order is not kept.
void Remove(List& list, const TriggerBoxSeam* box) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Get() == box) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
}
}  // namespace

// The sensor flag picks the list here and again in OnDisable, so it must be set before enabling
// and stay unchanged while enabled. Clearing touching_ makes a re-enabled sensor report items it
// already overlaps as new contacts.
void TriggerBoxSeam::OnEnable() {
    List& list = sensor ? sensors_ : items_;
    if (list.capacity() == 0) list.reserve(1024);
    list.emplace_back(this);
    if (sensor) {
        touching_.clear();
        touching_.reserve(64);
        next_.reserve(64);
    }
}

void TriggerBoxSeam::OnDisable() {
    Remove(sensor ? sensors_ : items_, this);
    touching_.clear();
}

bool TriggerBoxSeam::Overlaps(const TriggerBoxSeam& other) const {
    const engine::Vector3 a = transform().position() + center;
    const engine::Vector3 b = other.transform().position() + other.center;
    const engine::Vector3 sa = engine::Vector3::Scale(size, transform().lossyScale());
    const engine::Vector3 sb = engine::Vector3::Scale(other.size, other.transform().lossyScale());
    // Doubled centre distances are compared with summed full sizes, which avoids halving: sizes 1
    // and 0.5 with centres 0.75 apart give 1.5 <= 1.5, so boxes that just meet count as touching.
    // Rotation is ignored.
    return std::fabs(a.x - b.x) * 2 <= std::fabs(sa.x) + std::fabs(sb.x) &&
           std::fabs(a.y - b.y) * 2 <= std::fabs(sa.y) + std::fabs(sb.y) &&
           std::fabs(a.z - b.z) * 2 <= std::fabs(sa.z) + std::fabs(sb.z);
}

// Must run before the boxes are enabled, since it empties both lists. A repeated call removes the
// earlier system first, so contacts are not run twice a frame.
void TriggerBoxSeam::Install() {
    if (systemId_ != 0) engine::FrameLoop::RemoveSystem(systemId_);
    items_.clear();
    sensors_.clear();
    systemId_ = engine::FrameLoop::AddSystem(engine::FramePhase::TriggerContacts, [] { RunContacts(); });
}

void TriggerBoxSeam::RunContacts() {
    // A contact callback may switch boxes off (collected stars, a dead runner's body), which
    // edits the lists; walk by index and re-check every entry.
    for (std::size_t s = 0; s < sensors_.size(); ++s) {
        TriggerBoxSeam* sensorBox = sensors_[s].Get();
        if (sensorBox == nullptr || !sensorBox->isActiveAndEnabled()) continue;
        sensorBox->next_.clear();
        for (std::size_t i = 0; i < items_.size(); ++i) {
            TriggerBoxSeam* item = items_[i].Get();
            if (item == nullptr || !item->isActiveAndEnabled() || !sensorBox->Overlaps(*item)) continue;
            const std::uint64_t id = item->gameObject().GetInstanceID();
            sensorBox->next_.push_back(id);
            const bool wasTouching =
                std::find(sensorBox->touching_.begin(), sensorBox->touching_.end(), id) != sensorBox->touching_.end();
            if (!wasTouching && sensorBox->onContact) {
                sensorBox->onContact(item->gameObject());
                if (!sensorBox->isActiveAndEnabled()) break;
            }
        }
        // This pass's contacts become the reference for the next one. An item that has moved away
        // drops out and is reported again when it returns.
        sensorBox->touching_.swap(sensorBox->next_);
    }
}

}  // namespace starhop
