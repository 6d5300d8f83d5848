/*
 * Notes whether each listed object was itself switched on before hiding it, and later restores
 * exactly that, so an object that was already off is not turned on.
 */
#include "screens/hide_while_shown.h"

namespace starhop {

void HideWhileShown::OnEnable() {
    wasActive_.assign(hidden.size(), false);
    for (std::size_t k = 0; k < hidden.size(); ++k) {
        if (engine::GameObject* object = hidden[k].Get()) {
            wasActive_[k] = object->activeSelf();
            object->SetActive(false);
        }
    }
}

void HideWhileShown::OnDisable() {
    for (std::size_t k = 0; k < hidden.size() && k < wasActive_.size(); ++k) {
        if (engine::GameObject* object = hidden[k].Get()) object->SetActive(wasActive_[k]);
    }
}

}  // namespace starhop
