/*
 * Hands out slot and generation pairs. Releasing a slot raises its generation before the slot is
 * reused, so the next ticket differs from the old one.
 */
#include "engine/handle.h"

namespace engine::detail {

LifeTable::Ticket LifeTable::Acquire() {
    if (!free_.empty()) {
        const std::uint32_t slot = free_.back();
        free_.pop_back();
        return {slot, generations_[slot]};
    }
    generations_.push_back(0);
    return {static_cast<std::uint32_t>(generations_.size() - 1), 0};
}

void LifeTable::Release(Ticket ticket) {
    if (!IsAlive(ticket)) return;
    ++generations_[ticket.slot];
    free_.push_back(ticket.slot);
}

}  // namespace engine::detail
