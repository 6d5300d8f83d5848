#pragma once
// The loading screen of the first scene: 3 s after it opens it brings the stored unlock kinds in
// line with the catalogue (unlocks the player earned stay) and opens the song list, or on the
// very first launch the first song's level (marked by the stored entry "landau"). The stored
// selection is brought into the catalogue first.
// Until the player has made the privacy choices, the consent panel lies over the screen and the
// game goes no further.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "screens/consent_panel.h"

namespace starhop {

class Loadding : public engine::Component {
public:
    static constexpr float kWaitSeconds = 3;

    engine::Handle<ConsentPanel> consent;

    void Start() override;

    // A stored selection outside the catalogue goes back to song 0.
    static void KeepSelectionInCatalogue();

private:
    engine::Routine LoadScene();
};

}  // namespace starhop
