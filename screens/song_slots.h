#pragma once
// What the result screens share about their two song suggestions: the draw, the look of a slot
// by its unlock kind, the preview that spins one slot's disc and stops the other's, and the
// catalogue and menu music reached through the SoundManager (absent in bare scenes: then no-ops).
#include <array>
#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/ui_button.h"
#include "level/song.h"
#include "screens/item_song.h"

namespace starhop {

struct SlotPictures {
    std::string spBtnPlay;    // play button of an unlocked song
    std::string spBtnRewars;  // play button of a locked song
    std::string spCDOpen;     // disc of an unlocked song
    std::string spCDLock;     // disc of a locked song
};

// What a screen tells the player when a rewarded video was wanted and none can be shown.
inline constexpr const char* kNoVideoText = "No video available right now";

// The two pictures of a like button: shown while the song is not liked, and while it is.
struct HeartPictures {
    std::string spHeartLike;    // not liked
    std::string spHeartNolike;  // liked
};

// `count` songs drawn (2, or fewer when the catalogue cannot offer two songs other than `current`).
struct SuggestionDraw {
    int first = 0;
    int second = 0;
    int count = 0;
};

[[nodiscard]] const DataSong* Catalogue();
[[nodiscard]] std::string SongName(int index);
// Length, tempo and difficulty of catalogue song `index`; empty when unknown.
[[nodiscard]] std::string SongFacts(int index);
void StopMenuMusic();
void PlaySong(int index, bool loop);

// Two different songs, neither `current`, drawn with the engine's random generator.
[[nodiscard]] SuggestionDraw DrawSuggestions(int catalogueSize, int current);
// The draw for the catalogue and the selected song; shows the slot objects it fills and hides
// the others (logged: the catalogue is too small). The songs come in `first`, `second` order.
[[nodiscard]] SuggestionDraw DrawForSlots(const std::array<engine::Handle<engine::GameObject>, 2>& slotObjects);
// Pictures, star group, video label, caption ("Play" only when `captionWhenUnlocked`, "Ad" for a
// locked song), name, best score and rank stars of `slot`'s song.
void RenderSlotLook(ItemSong& slot, const SlotPictures& pictures, bool captionWhenUnlocked);
// The heart of `slot` shows its song's stored liked flag (stored under the song's `id`).
void ShowLike(ItemSong& slot, const HeartPictures& pictures);
// Turns the stored liked flag of `slot`'s song over and shows it; false (logged) when the slot's
// song is not in the catalogue.
bool ToggleLike(ItemSong& slot, const HeartPictures& pictures);
// Sets the picture of the button's image (none: nothing).
void SetSprite(const engine::Handle<engine::Button>& button, const std::string& sprite);
// Replaces whatever the button called before.
void BindSlotButton(const engine::Handle<engine::Button>& button, std::function<void()> handler);
// Spins `pressed`'s disc and pulses its play button, stops `other`'s and turns them back to no
// rotation, then plays `pressed`'s song in a loop.
void PreviewSlot(ItemSong& pressed, ItemSong* other);
// The two halves of it without the music: the disc spinning and the play button pulsing, or
// both still and turned back to no rotation.
void ShowSlotPlaying(ItemSong& slot);
void StopSlotPlaying(ItemSong& slot);

}  // namespace starhop
