#pragma once
// Brings the stored unlock kinds in line with the catalogue at each start: every song's number
// becomes its catalogue index, a song never stored before takes the catalogue's kind, and a
// locked kind that the catalogue has since lifted goes. A song the player already unlocked (by a
// rewarded video, or because it was free) stays unlocked even where the catalogue says "Ad": the
// player paid for it with a video.
namespace starhop {

// Works on the catalogue of the live SoundManager; without one it logs and does nothing.
void SyncUnlockKindsWithCatalogue();

}  // namespace starhop
