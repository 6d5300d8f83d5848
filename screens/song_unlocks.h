#pragma once
// Brings the stored unlock kinds back in line with the catalogue: every song's number becomes
// its catalogue index and its stored kind the catalogue's, so unlocks from earlier runs end.
namespace starhop {

// Works on the catalogue of the live SoundManager; without one it logs and does nothing.
void ResetUnlockKindsFromCatalogue();

}  // namespace starhop
