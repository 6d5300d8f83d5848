/*
 * Gives the result screens their song suggestions and the handling of the slots that show them.
 * DrawForSlots picks the songs and shows or hides the slot objects; the screen then puts the songs
 * into its slots, and RenderSlotLook and ShowLike fill those in from the catalogue and the stored
 * progress. A slot's `idsong` is a catalogue index, and it keys the unlock kind, score and rank,
 * whereas likes are stored under the song's own `id`. Nothing is cached here: each call fetches
 * the SoundManager and its catalogue anew.
 */
#include "screens/song_slots.h"

#include <optional>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/ui_image.h"
#include "level/auto_round.h"
#include "level/sound_manager.h"
#include "screens/player_progress_controller.h"

namespace starhop {

const DataSong* Catalogue() {
    const SoundManager* sound = SoundManager::Instance();
    // The pointer is borrowed from the manager's shared catalogue. Do not keep it:
    // SyncUnlockKindsWithCatalogue can replace that catalogue.
    return sound != nullptr ? sound->dataSong.get() : nullptr;
}

void StopMenuMusic() {
    if (SoundManager* sound = SoundManager::Instance()) sound->StopMusic();
}

void PlaySong(int index, bool loop) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayMusic(index, loop);
}
std::string SongName(int index) {
    const DataSong* data = Catalogue();
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (data == nullptr || index < 0 || static_cast<std::size_t>(index) >= data->songs.size()) return {};
    return data->songs[static_cast<std::size_t>(index)].s_Name;
}

std::string SongFacts(int index) {
    const DataSong* data = Catalogue();
    if (data == nullptr || index < 0 || static_cast<std::size_t>(index) >= data->songs.size()) return {};
    return SongFactsText(data->songs[static_cast<std::size_t>(index)]);
}

void SetSprite(const engine::Handle<engine::Button>& button, const std::string& sprite) {
    if (engine::Button* b = button.Get()) {
        if (auto* image = b->GetComponent<engine::Image>()) image->sprite = sprite;
    }
}

SuggestionDraw DrawSuggestions(int catalogueSize, int current) {
    const int n = catalogueSize;
    // Two songs other than the current one need three; with fewer the draw below would never end.
    if (n < 3) {
        // Takes whatever songs remain, in catalogue order: size 2 with current 0 gives first 1 and
        // count 1. Unfilled fields stay 0, which is also a valid song index, so callers must go by
        // `count`.
        SuggestionDraw draw;
        for (int song = 0; song < n; ++song) {
            if (song == current) continue;
            if (draw.count == 0) {
                draw.first = song;
            } else {
                draw.second = song;
            }
            ++draw.count;
        }
        return draw;
    }
    int r1 = engine::Random::Range(0, n);
    while (r1 == current) r1 = engine::Random::Range(0, n);
    // Starting r2 equal to r1 makes the loop draw at least once.
    int r2 = r1;
    while (r2 == r1) {
        r2 = engine::Random::Range(0, n);
        // Setting r2 back to r1 rejects the current song by keeping the loop going. With current 2
        // and r1 4, draws of 2 and 4 are both refused and a draw of 0 ends it with {4, 0, 2}.
        if (r2 == current) r2 = r1;
    }
    return {r1, r2, 2};
}

SuggestionDraw DrawForSlots(const std::array<engine::Handle<engine::GameObject>, 2>& slotObjects) {
    const DataSong* data = Catalogue();
    const int n = data != nullptr ? static_cast<int>(data->songs.size()) : 0;
    // The selected song is passed as the one to leave out. Without a catalogue n is 0, so the
    // count is 0 and both slots are hidden.
    const SuggestionDraw draw = DrawSuggestions(n, PlayerProgressController::MusicPlay());
    if (draw.count < 2) engine::LogWarning("suggestions need three songs, the catalogue has " + std::to_string(n));
    for (std::size_t k = 0; k < slotObjects.size(); ++k) {
        // A slot without a song to offer is hidden rather than showing the current song again.
        if (engine::GameObject* o = slotObjects[k].Get()) o->SetActive(static_cast<int>(k) < draw.count);
    }
    return draw;
}

namespace {
// The disc's spinner sits on the preview button's object; null when the slot has no such button or
// the button has no spinner.
AutoRound* DiscOf(const ItemSong& slot) {
    const engine::Button* disc = slot.btnPlayMusic.Get();
    return disc != nullptr ? disc->GetComponent<AutoRound>() : nullptr;
}
engine::Animator* PulseOf(const ItemSong& slot) {
    const engine::Button* play = slot.btnPlayGame.Get();
    return play != nullptr ? play->GetComponent<engine::Animator>() : nullptr;
}
}  // namespace

void ShowSlotPlaying(ItemSong& slot) {
    if (AutoRound* disc = DiscOf(slot)) disc->isRound = true;
    if (engine::Animator* pulse = PulseOf(slot)) pulse->SetEnabled(true);
}

void StopSlotPlaying(ItemSong& slot) {
    if (AutoRound* disc = DiscOf(slot)) {
        // Stopped first, then turned upright; otherwise the disc would rest at whatever angle it
        // had reached.
        disc->isRound = false;
        disc->transform().SetLocalRotation(engine::Quaternion::identity());
    }
    if (engine::Animator* pulse = PulseOf(slot)) {
        pulse->SetEnabled(false);
        pulse->transform().SetLocalRotation(engine::Quaternion::identity());
    }
}

// `other` may be null when there is no second slot. It must not be `pressed` itself, whose pulse
// would then be switched off again.
void PreviewSlot(ItemSong& pressed, ItemSong* other) {
    ShowSlotPlaying(pressed);
    if (other != nullptr) StopSlotPlaying(*other);
    PlaySong(pressed.idsong, true);
    if (AutoRound* disc = DiscOf(pressed)) disc->isRound = true;
}

void RenderSlotLook(ItemSong& slot, const SlotPictures& pictures, bool captionWhenUnlocked) {
    // Only the Default kind counts as unlocked; every other kind gets the locked pictures and the
    // "Ad" caption.
    const bool unlocked = PlayerProgressController::getTypeMusic(slot.idsong) == TypeSong::Default;
    SetSprite(slot.btnPlayMusic, unlocked ? pictures.spCDOpen : pictures.spCDLock);
    SetSprite(slot.btnPlayGame, unlocked ? pictures.spBtnPlay : pictures.spBtnRewars);
    if (engine::GameObject* stars = slot.groupStar.Get()) stars->SetActive(unlocked);
    if (engine::GameObject* video = slot.txtViewVideo.Get()) video->SetActive(!unlocked);
    // An unlocked slot drawn without `captionWhenUnlocked` keeps the caption text it already has.
    if (!unlocked || captionWhenUnlocked) {
        if (engine::Text* caption = slot.PlayCaption()) caption->text = unlocked ? "Play" : "Ad";
    }
    if (engine::Text* t = slot.txtName.Get()) t->text = SongName(slot.idsong);
    if (engine::Text* t = slot.txtFacts.Get()) t->text = SongFacts(slot.idsong);
    if (engine::Text* t = slot.txtScore.Get())
        t->text = std::to_string(PlayerProgressController::getHigScoreMusic(slot.idsong));
    slot.ShowRank(PlayerProgressController::getRankMusic(slot.idsong));
}

namespace {
// The number the liked flag of catalogue song `index` is stored under; nullopt outside it.
std::optional<int> LikeNumber(int index) {
    // Returning nullopt rather than a number keeps "no such song" apart from a song whose id is 0.
    const DataSong* data = Catalogue();
    if (data == nullptr || index < 0 || static_cast<std::size_t>(index) >= data->songs.size()) return std::nullopt;
    return data->songs[static_cast<std::size_t>(index)].id;
}
}  // namespace

void ShowLike(ItemSong& slot, const HeartPictures& pictures) {
    const std::optional<int> number = LikeNumber(slot.idsong);
    // A song outside the catalogue shows as not liked.
    const bool liked = number && PlayerProgressController::getLikeMusic(*number);
    SetSprite(slot.btnLike, liked ? pictures.spHeartNolike : pictures.spHeartLike);
}

bool ToggleLike(ItemSong& slot, const HeartPictures& pictures) {
    const std::optional<int> number = LikeNumber(slot.idsong);
    if (!number) {
        engine::LogError("no song " + std::to_string(slot.idsong) + " to like");
        return false;
    }
    // Stored as 1 or 0. The write comes before ShowLike, which reads the flag back from the store
    // to choose the heart.
    PlayerProgressController::setLikeMusic(*number, PlayerProgressController::getLikeMusic(*number) ? 0 : 1);
    ShowLike(slot, pictures);
    return true;
}

void BindSlotButton(const engine::Handle<engine::Button>& button, std::function<void()> handler) {
    if (engine::Button* b = button.Get()) {
        // Without clearing first, a slot bound again for a new song would run its old handler as
        // well.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(handler));
    }
}

}  // namespace starhop
