#pragma once
// A short message that shows for a few seconds and goes by itself ("No video available right
// now"). The note is this component's object; showing it again starts its time anew.
#include "engine/component.h"
#include "engine/routine.h"

namespace starhop {

class TimedNote : public engine::Component {
public:
    float seconds = 3;

    void Show();
    [[nodiscard]] bool shown() const;

private:
    engine::Routine HideLater();
    engine::RoutineHandle hide_;
};

}  // namespace starhop
