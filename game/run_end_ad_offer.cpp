/*
 * Polls the HUD until a result is requested, then makes a single offer for this component's
 * lifetime; a missing runner counts as zero points.
 */
#include "game/run_end_ad_offer.h"

#include "ads/ad_requests.h"
#include "level/player_controller.h"
#include "screens/canvas_controller.h"

namespace starhop {

void RunEndAdOffer::Update() {
    if (offered_) return;
    const CanvasController* canvas = hud.Get();
    if (canvas == nullptr || !canvas->resultRequested) return;
    offered_ = true;
    const PlayerController* player = runner.Get();
    OfferFullScreenAfterRun(BeatPointsPassed(player != nullptr ? player->indexBeatJump : 0));
}

}  // namespace starhop
