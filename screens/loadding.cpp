#include "screens/loadding.h"

#include "engine/dropped_files.h"
#include "engine/log.h"
#include "engine/player_prefs.h"
#include "engine/scene_manager.h"
#include "level/sound_manager.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "screens/song_unlocks.h"
#include "services/privacy_consent.h"

namespace starhop {

namespace {
constexpr const char* kLaunchedBefore = "landau";
}  // namespace

void Loadding::Start() {
    if (ConsentPanel* panel = consent.Get(); panel != nullptr && !PrivacyConsent::Chosen()) panel->Open();
    StartRoutine(LoadScene());
}

void Loadding::KeepSelectionInCatalogue() {
    const SoundManager* holder = SoundManager::Instance();
    // Without a catalogue there is no range to check, so the stored selection stays as it is.
    if (holder == nullptr || !holder->dataSong) return;
    const int selected = PlayerProgressController::MusicPlay();
    const auto songs = holder->dataSong->songs.size();
    // An empty catalogue fails this for every number, even a stored 0.
    if (selected >= 0 && static_cast<std::size_t>(selected) < songs) return;
    // A catalogue that shrank since the last session: the stored song no longer exists.
    engine::LogWarning("stored song " + std::to_string(selected) + " is not in the catalogue (" +
                       std::to_string(songs) + " songs); song 0 is selected");
    PlayerProgressController::SetMusicPlay(0);
}

engine::Routine Loadding::LoadScene() {
    co_await engine::WaitForSeconds{kWaitSeconds};
    // Nothing is reported and no ad personalised before the player has chosen.
    while (consent.Get() != nullptr && !PrivacyConsent::Chosen()) co_await engine::NextFrame{};
    SyncUnlockKindsWithCatalogue();
    KeepSelectionInCatalogue();
    PlayerProgressController::setFirtApp(1);
    // Files to import (dropped, or named with --import) are imported on the song list, even on a
    // first launch; the first song waits for the next one.
    if (engine::PlayerPrefs::HasKey(kLaunchedBefore) || engine::HasDroppedFiles()) {
        engine::SceneManager::LoadScene(kListSongBuildIndex);
        co_return;
    }
    PlayerProgressController::SetMusicPlay(0);
    engine::SceneManager::LoadScene(kLevelBuildIndex);
    engine::PlayerPrefs::SetInt(kLaunchedBefore, 1);
}

}  // namespace starhop
