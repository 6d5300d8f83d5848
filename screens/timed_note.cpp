/*
 * Show turns the object on and restarts one timer routine, which turns it off after `seconds`.
 */
#include "screens/timed_note.h"

#include "engine/game_object.h"

namespace starhop {

void TimedNote::Show() {
    gameObject().SetActive(true);
    // An earlier timer left running would hide the renewed message too soon.
    if (hide_.IsValid()) StopRoutine(hide_);
    hide_ = StartRoutine(HideLater());
}

bool TimedNote::shown() const { return gameObject().activeInHierarchy(); }

engine::Routine TimedNote::HideLater() {
    co_await engine::WaitForSeconds{seconds};
    hide_ = {};
    gameObject().SetActive(false);
}

}  // namespace starhop
