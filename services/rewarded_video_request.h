#pragma once
// How a screen asks for a rewarded video without knowing who shows it: the request calls back
// `onWatched` once the video has been watched to the end, or `onFailed` when none could be shown
// or it was closed early. The ads layer fills it (through the pacing); a screen left without one
// fails the request at once.
#include <functional>

namespace starhop {

using RewardedVideoRequest = std::function<void(std::function<void()> onWatched, std::function<void()> onFailed)>;

}  // namespace starhop
