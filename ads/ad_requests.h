#pragma once
// The game's entry points into advertising, for the scene assembly: the persistent ad objects,
// the rewarded video that pays for a continue, the first-ad gate and the full-screen offer after
// a run. Every ad request goes through the pacing, which decides.
#include <cstdint>

#include "services/rewarded_video_request.h"

namespace starhop {

class AdHelper;
class AdsSettingManager;

// Creates the object that carries the mediator and the pacing, unless one is alive; the pacing
// keeps it across scene loads.
AdHelper& EnsureAdObjects();

// Asks the pacing for a MultiplyRewards video; without pacing the request fails at once.
[[nodiscard]] RewardedVideoRequest RewardedVideoThroughPacing();

// The player turned down what the rewarded video was for: the mediator's request is withdrawn.
void CancelRewardedVideo();

// Whether a rewarded video can be shown now: the pacing and the mediator are there, and one of
// the mediator's rewarded providers has a video.
[[nodiscard]] bool RewardedVideoCanBeShown();

// The song list opened: starts the first-ad timer (only its first call counts).
void OnSongListOpened();

// A run ended after passing `beatPointsPassed` beat points: the pacing may show an interstitial.
void OfferFullScreenAfterRun(std::int32_t beatPointsPassed);

}  // namespace starhop
