/*
 * Runs the result screen: Start stops the menu music and starts the Countdown routine, which calls
 * GameOver unless viewVideoContineu was set meanwhile. Both click handlers of the continue panel
 * fill the suggestion slots and then call GameOver themselves. The buttons bound in LoadSong
 * preview a slot's song, start it, or, if it is locked, leave its id in idSongNew for
 * btnPlayNewSongClick. The chosen song is handed on through PlayerProgressController before a
 * scene is loaded.
 */
#include "screens/ui_game_play_controller.h"

#include "engine/log.h"
#include "engine/scene_manager.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "screens/song_slots.h"

namespace starhop {

namespace {
void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

UIGamePlayController::UIGamePlayController() { instance_ = engine::Handle<UIGamePlayController>(this); }

void UIGamePlayController::Start() {
    SetActive(panelContinue, false);
    SetActive(panelReplay, false);
    StopMenuMusic();
    StartRoutine(Countdown());
}

engine::Routine UIGamePlayController::Countdown() {
    SetActive(panelContinue, true);
    SetActive(btnNothank, false);
    // btnNothank stays hidden for these first 3 seconds and is switched on for the second 3.
    co_await engine::WaitForSeconds{3};
    SetActive(btnNothank, true);
    co_await engine::WaitForSeconds{3};
    // btnContinueClick sets this flag and has already shown the replay panel, so GameOver is not
    // run again for it.
    if (!viewVideoContineu) GameOver();
}

void UIGamePlayController::GameOver() {
    engine::LogInfo("GameOver");
    SetActive(panelContinue, false);
    if (engine::Text* t = txtNameSong.Get()) t->text = SongName(PlayerProgressController::MusicPlay());
    if (engine::Text* t = txtScore.Get()) t->text = std::to_string(score);
    SetActive(panelReplay, true);
}

void UIGamePlayController::btnContinueClick() {
    engine::LogInfo("btnContinueClick");
    viewVideoContineu = true;
    loadSongReward();
    engine::LogInfo("GameOver");
    GameOver();
}

void UIGamePlayController::btnNothankClick() {
    loadSongReward();
    GameOver();
}

void UIGamePlayController::loadSongReward() {
    const SuggestionDraw draw = DrawForSlots(obItemNewSong);
    count = 0;
    const std::array<int, 2> songs{draw.first, draw.second};
    // With a draw of one song only slot 0 is filled, and draw.second is not taken for a song.
    for (std::size_t k = 0; k < 2 && static_cast<int>(k) < draw.count; ++k) {
        ItemSong* item = itemNewSong[k].Get();
        if (item == nullptr) continue;
        itemSong = engine::Handle<ItemSong>(item);
        // Set before LoadSong, which uses the index to find the slot's object; btnPlayMusicClick
        // later uses it to tell which slot is the other one.
        item->index = static_cast<int>(k);
        item->idsong = songs[k];
        count = 1;
        LoadSong(*item);
    }
}

void UIGamePlayController::LoadSong(ItemSong& slot) {
    RenderSlotLook(slot, {spBtnPlay, spBtnRewars, spCDOpen, spCDLock}, false);
    const engine::Handle<engine::GameObject> object = obItemNewSong[slot.index == 0 ? 0 : 1];
    // Turns a member function into a click handler for this slot. The slot object is captured as a
    // handle and looked up at the click, so a click after the object is gone does nothing.
    auto onSlot = [this, object](void (UIGamePlayController::*handler)(engine::GameObject&)) {
        return [this, object, handler] {
            if (engine::GameObject* o = object.Get()) (this->*handler)(*o);
        };
    };
    BindSlotButton(slot.btnPlayMusic, onSlot(&UIGamePlayController::btnPlayMusicClick));
    // btnBgSong previews the song just as btnPlayMusic does; only btnPlayGame leads on to playing
    // it.
    BindSlotButton(slot.btnBgSong, onSlot(&UIGamePlayController::btnPlayMusicClick));
    BindSlotButton(slot.btnPlayGame, onSlot(&UIGamePlayController::btnPlayClick));
}

void UIGamePlayController::btnPlayClick(engine::GameObject& slotObject) {
    ItemSong* slot = slotObject.GetComponent<ItemSong>();
    if (slot == nullptr) return;
    itemSong = engine::Handle<ItemSong>(slot);
    if (PlayerProgressController::getTypeMusic(slot->idsong) == TypeSong::Default) {
        // The song is selected before the scene is requested, so the choice is already stored when
        // the level loads.
        PlayerProgressController::SetMusicPlay(slot->idsong);
        engine::SceneManager::LoadScene(kLevelBuildIndex);
    } else {
        // A song of any other kind starts nothing here: its id waits for btnPlayNewSongClick.
        idSongNew = slot->idsong;
    }
}

void UIGamePlayController::btnPlayMusicClick(engine::GameObject& slotObject) {
    ItemSong* slot = slotObject.GetComponent<ItemSong>();
    if (slot == nullptr) return;
    itemSong = engine::Handle<ItemSong>(slot);
    PreviewSlot(*slot, itemNewSong[slot->index == 0 ? 1 : 0].Get());
}

void UIGamePlayController::btnPlayNewSongClick() {
    const TypeSong kind = PlayerProgressController::getTypeMusic(idSongNew);
    engine::LogInfo("btnPlayNewSongClick =>" + std::string(TypeSongName(kind)));
    // A locked song takes two presses: the first stores it as Default and returns, the next finds
    // it unlocked, selects it and reloads the active scene.
    if (kind != TypeSong::Default) {
        viewVideoUnlockSong = true;
        PlayerProgressController::setTypeMusic(idSongNew, TypeSong::Default);
        return;
    }
    PlayerProgressController::SetMusicPlay(idSongNew);
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex);
}

void UIGamePlayController::btnHomeClick() { engine::SceneManager::LoadScene(kListSongScene); }
void UIGamePlayController::btnShareClick() { engine::LogInfo("btnShareClick"); }

void UIGamePlayController::btnRePlayClick() {
    engine::LogInfo("btnRePlayClick");
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex);
}

void UIGamePlayController::btnViewNewSongClick() {
    engine::LogInfo("btnViewNewSongClick");
    PlaySong(idSongNew, true);
}

// Plays the selected song once through, whereas btnViewNewSongClick loops the suggested one.
void UIGamePlayController::GameStar() { PlaySong(PlayerProgressController::MusicPlay(), false); }

}  // namespace starhop
