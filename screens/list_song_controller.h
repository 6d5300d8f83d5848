#pragma once
// The song list, the game's home screen: one entry per catalogue song under `content`, a preview
// on a disc press (the disc spins, the song loops, the header shows its name and rank), a level
// on a play press of an unlocked song, and for a locked song (kind Ad) an unlock once a rewarded
// video has been watched. Liked flags toggle per song, each heart showing the stored flag. The
// header's PLAY plays the song the header names. The back key closes the settings panel while
// that is open, and otherwise asks whether to quit (the back key again, or Quit, quits).
//
// `content` keeps a first child that is not an entry (position 0); the child at position 1 is
// removed when the list is built, and entries follow from position 1 in catalogue order with
// `privacyPolicyButton` after them. `content` is sized for every song, but within a scroll view
// (`scroll`) only the entries in view (and one beyond each edge) exist: scrolling builds the
// entries that come into view and removes those that leave it, so a catalogue of thousands
// costs a frame what a dozen songs do. Without a scroll view every entry is built. The
// controller places the children of `content` itself: the first at the top, entry i at
// i entries below it, the privacy-policy button after the last song.
//
// Rewarded videos come through `requestRewardedVideo`, filled by whoever can show them; without
// it a request fails at once. When `rewardedVideoAvailable` says none can be shown, or the video
// fails, the song stays locked and `noVideoNote` tells the player. A watched video unlocks the
// song it was asked for, even when another entry was pressed, or the list closed, before the
// answer came.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/prefab.h"
#include "engine/routine.h"
#include "engine/ui_button.h"
#include "engine/ui_scroll_rect.h"
#include "engine/ui_text.h"
#include "screens/item_song.h"
#include "screens/settings_panel.h"
#include "screens/timed_note.h"
#include "screens/wardrobe_panel.h"
#include "services/rewarded_video_request.h"

namespace starhop {

class ListSongController : public engine::Component {
public:
    using VideoRequest = RewardedVideoRequest;

    static constexpr float kContentWidth = 1136;
    static constexpr float kEntryHeight = 265;
    static constexpr float kContentExtraHeight = 862;
    static constexpr float kPreviewDelaySeconds = 0.3F;
    static constexpr float kLevelDelaySeconds = 1;
    static constexpr float kEntrySpacing = 15;  // the gap above each entry, part of kEntryHeight

    engine::Handle<engine::Button> privacyPolicyButton;
    std::string policyURL;
    engine::Handle<engine::GameObject> content;
    engine::Prefab itemSong;  // builds an entry carrying an ItemSong
    engine::Handle<engine::Text> txtShowNameSong;
    engine::Handle<engine::GameObject> panelLoadding;
    std::vector<engine::Handle<engine::GameObject>> startHeader;
    engine::Handle<SettingsPanel> settingsPanel;
    // The diamond balance on the header's wardrobe button, and the wardrobe it opens.
    engine::Handle<engine::Text> txtDiamonds;
    engine::Handle<WardrobePanel> wardrobe;
    engine::Handle<engine::ScrollRect> scroll;  // the viewport of `content`; none: every entry built
    std::string spBtnPlay, spBtnRewars;
    std::string spCD, spCdRewars;
    std::string spHeartLike, spHeartNolike;
    std::string spBgSongChose, spBgSongVideo;
    std::int32_t indexOldRound = 0;
    std::int32_t idSongPlay = 0;
    // The song the header names (the selected one until a preview), which PLAY plays.
    std::int32_t idSongHeader = 0;
    engine::Handle<TimedNote> noVideoNote;
    // "Quit the game?" with Quit and Stay, over the list.
    engine::Handle<engine::GameObject> panelQuit;

    VideoRequest requestRewardedVideo;
    // Whether a rewarded video can be shown now; unset means the request itself answers.
    std::function<bool()> rewardedVideoAvailable;

    void Start() override;
    void Update() override;

    void btnPlayMusicClick(ItemSong& entry);
    void btnPlayClick(ItemSong& entry);
    void btnLikeClick(ItemSong& entry);
    void btnCenterClick();
    void btnSettingsClick();
    void btnWardrobeClick();
    // The stored balance on the wardrobe button.
    void ShowDiamonds();
    void PrivacyPolicyButton();
    // The back key's question: Quit leaves the game, Stay closes the question.
    void AskToQuit();
    void btnQuitClick();
    void btnStayClick();
    [[nodiscard]] bool isAskingToQuit() const;
    // The unlock of `song`, for which the video was asked.
    void OnCompleteVideoAds(std::int32_t song);
    void onCompleteFailed();

    // Builds every entry again, for a catalogue that changed (a song imported or removed).
    void ReloadListSong();

    // The entry of song `position` − 1 (entries stand at catalogue index + 1), or null when that
    // song's entry is not built (out of view) or there is no such song.
    [[nodiscard]] ItemSong* EntryAt(int position) const;
    // Scrolls the least distance that shows song `song`'s whole entry and builds it at once;
    // null for no such song. For the keyboard's focus, and whatever else must reach an entry.
    ItemSong* ShowEntry(int song);
    // The entries built now, in catalogue order.
    [[nodiscard]] const std::vector<engine::Handle<ItemSong>>& BuiltEntries() const { return entries_; }

private:
    void LoadListSong();
    void BuildEntries(engine::GameObject& list);
    // Builds the entries of the songs in view and removes the others, then places the children.
    void SyncEntries();
    [[nodiscard]] ItemSong* BuildEntry(engine::GameObject& list, int song);
    void PlaceChildren(engine::GameObject& list) const;
    [[nodiscard]] float EntryTop(int song) const;
    void setInfoItemSong(ItemSong& entry);
    void PreviewSong(int song, ItemSong* entry);
    void playGame();
    // Asks for the rewarded video that unlocks `song`, or tells the player none can be shown.
    void RequestUnlock(std::int32_t song);
    void ShowNoVideo();
    void ShowHeaderRank(int song);
    engine::Routine PreviewSelectedLater();
    engine::Routine OpenLevelLater();

    // The back key that closed a panel or asked the question does nothing more until let go.
    bool backKeyHandled_ = false;
    std::vector<engine::Handle<ItemSong>> entries_;  // built entries, by song
    bool built_ = false;
};

}  // namespace starhop
