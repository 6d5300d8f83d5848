#pragma once
// Keeps its object alive across scene loads, one object per object name: a later object of a
// name already kept destroys itself.
#include <map>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"

namespace starhop {

class GlobalData : public engine::Component {
public:
    void Awake() override;

    // The kept objects by name; an entry whose object is gone no longer counts.
    static inline std::map<std::string, engine::Handle<engine::GameObject>> kept;
};

}  // namespace starhop
