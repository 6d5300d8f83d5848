/*
 * Builds entries for the songs in view and turns presses on them into previews, level starts or
 * unlock requests. SyncEntries does nothing until BuildEntries has set built_, which Start brings
 * about through LoadListSong; from then on Update keeps the entries matched to the scroll
 * position. Songs count from 0, but indexOldRound and EntryAt's position count from 1, so
 * indexOldRound 0 means nothing has been previewed. idSongPlay follows the song last acted on,
 * idSongHeader the one the header names. The stored kind of a song decides between playing it and
 * asking for a video.
 */
#include "screens/list_song_controller.h"

#include "progress/wallet.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "screens/song_slots.h"
#include "screens/song_unlocks.h"
#include "services/send_event_firebase.h"

namespace starhop {

namespace {
void ButtonEvent(std::string_view value) {
    SendEventFirebase::sendEvent1Param("button_click", value, std::string("success"));
}

// With no catalogue the count is 0, so no entry is built and the range checks in ShowEntry and
// PreviewSelectedLater turn down any song.
int CatalogueSize() {
    const DataSong* data = Catalogue();
    return data != nullptr ? static_cast<int>(data->songs.size()) : 0;
}
}  // namespace

void ListSongController::Start() {
    if (PlayerProgressController::firtApp()) {
        // Runs before LoadListSong, because the entries take their look from the stored kinds.
        SyncUnlockKindsWithCatalogue();
        PlayerProgressController::setFirtApp(1);
    }
    LoadListSong();
    ShowDiamonds();
    idSongHeader = PlayerProgressController::MusicPlay();
    if (engine::Text* header = txtShowNameSong.Get()) header->text = SongName(idSongHeader);
    StartRoutine(PreviewSelectedLater());
    // Back from the calibration the player lands where they left, on the settings panel.
    if (SettingsPanel::TakeReopenRequest()) {
        if (SettingsPanel* panel = settingsPanel.Get()) panel->Open();
    }
    engine::Handle<ListSongController> self(this);
    if (engine::Button* policy = privacyPolicyButton.Get()) {
        policy->onClick.AddListener([self] {
            if (ListSongController* list = self.Get()) list->PrivacyPolicyButton();
        });
    }
}

void ListSongController::Update() {
    // Comes before the back-key code, whose early return would otherwise skip the sync on frames
    // without a key press.
    SyncEntries();
    // A quick tap can come and go within one frame: down but no longer held.
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) && !engine::Input::GetKey(engine::KeyCode::Escape)) {
        backKeyHandled_ = false;
        return;
    }
    // One press does one thing: a key held over many frames closes the settings panel, but does
    // not go on to the wardrobe or the quit question until it has been released.
    if (backKeyHandled_) return;
    backKeyHandled_ = true;
    if (SettingsPanel* panel = settingsPanel.Get(); panel != nullptr && panel->isOpen()) {
        panel->Close();
        return;
    }
    if (WardrobePanel* panel = wardrobe.Get(); panel != nullptr && panel->isOpen()) {
        panel->Close();
        return;
    }
    // Leaving by accident would be one key away, so the back key asks first; asked, it quits.
    if (isAskingToQuit()) {
        btnQuitClick();
        return;
    }
    AskToQuit();
}

void ListSongController::AskToQuit() {
    if (engine::GameObject* panel = panelQuit.Get()) {
        panel->SetActive(true);
        return;
    }
    engine::Application::Quit();  // nothing to ask with
}

bool ListSongController::isAskingToQuit() const {
    const engine::GameObject* panel = panelQuit.Get();
    // A panel that is switched on under an inactive parent is not on screen, so it does not count
    // as asking.
    return panel != nullptr && panel->activeInHierarchy();
}

void ListSongController::btnQuitClick() {
    ButtonEvent("btnQuitClick");
    engine::Application::Quit();
}

void ListSongController::btnStayClick() {
    if (engine::GameObject* panel = panelQuit.Get()) panel->SetActive(false);
}

void ListSongController::LoadListSong() {
    engine::GameObject* list = content.Get();
    if (list == nullptr) {
        engine::LogError("ListSongController: no content to build the song list in");
        return;
    }
    engine::Transform& parent = list->transform();
    // Destruction waits for the frame's end, so this removes exactly the one child at position 1.
    if (parent.childCount() > 1) engine::Destroy(parent.GetChild(1)->gameObject());
    BuildEntries(*list);
}

void ListSongController::ReloadListSong() {
    engine::GameObject* list = content.Get();
    if (list == nullptr) return;
    for (const engine::Handle<ItemSong>& entry : entries_) {
        if (ItemSong* built = entry.Get()) engine::Destroy(built->gameObject());
    }
    // The old entries stay children until the frame ends. Dropping their handles makes SyncEntries
    // build new ones instead of keeping them. The preview index is reset as well, since after a
    // catalogue change the same number may stand for another song.
    entries_.clear();
    indexOldRound = 0;
    BuildEntries(*list);
}

void ListSongController::BuildEntries(engine::GameObject& list) {
    const int n = CatalogueSize();
    // The height comes from the whole catalogue, not from the entries built, so that songs without
    // an entry can still be scrolled to: ten songs give 265 * 10 + 862 = 3512. The pivot on the
    // top edge makes the content grow downwards.
    if (auto* rect = list.GetComponent<engine::RectTransform>()) {
        rect->sizeDelta = {kContentWidth, kEntryHeight * static_cast<float>(n) + kContentExtraHeight};
        rect->pivot = {0.5F, 1};
    }
    built_ = true;
    SyncEntries();
}

ItemSong* ListSongController::BuildEntry(engine::GameObject& list, int song) {
    auto* entry = itemSong.Instantiate(&list.transform()).GetComponent<ItemSong>();
    if (entry == nullptr) {
        engine::LogError("ListSongController: the entry template '" + itemSong.name() + "' carries no ItemSong");
        return nullptr;
    }
    // Set first, because setInfoItemSong reads the song from the entry.
    entry->idsong = song;
    setInfoItemSong(*entry);
    // The previewed song's disc spins wherever its entry is built again.
    if (song + 1 == indexOldRound && PlayerProgressController::getTypeMusic(song) == TypeSong::Default)
        ShowSlotPlaying(*entry);
    return entry;
}

void ListSongController::SyncEntries() {
    engine::GameObject* list = content.Get();
    if (!built_ || list == nullptr) return;
    const int n = CatalogueSize();
    int first = 0;
    int end = n;
    if (const engine::ScrollRect* view = scroll.Get()) {
        const auto* viewport = view->GetComponent<engine::RectTransform>();
        const float height = viewport != nullptr ? viewport->size().y : 0;
        // Scroll distance measured from the first entry's top. With a first child 200 high,
        // EntryTop(0) is 215, so offset 1000 gives 785. In a viewport 1000 high, floor(785 / 265)
        // - 1 = 1 and ceil(1785 / 265) + 1 = 8, so songs 1 to 7 are built, if the catalogue has
        // that many.
        const float top = view->offset() - EntryTop(0);
        // One entry beyond each edge, so that a frame's scrolling never shows a gap.
        first = std::clamp(static_cast<int>(std::floor(top / kEntryHeight)) - 1, 0, n);
        end = std::clamp(static_cast<int>(std::ceil((top + height) / kEntryHeight)) + 1, first, n);
    }
    // An entry that is gone or waiting for destruction counts as not shown even when its song is
    // in range, so that song gets a new entry.
    const auto shows = [&](const engine::Handle<ItemSong>& entry) {
        const ItemSong* built = entry.Get();
        return built != nullptr && !built->gameObject().IsPendingDestroy() && built->idsong >= first &&
               built->idsong < end;
    };
    if (static_cast<int>(entries_.size()) == end - first && std::all_of(entries_.begin(), entries_.end(), shows)) {
        return;  // the usual frame: the same entries in view
    }
    std::vector<engine::Handle<ItemSong>> kept;
    kept.reserve(static_cast<std::size_t>(end - first));
    std::size_t next = 0;
    // Entries that left the view are destroyed before the erase below, which drops the handles
    // needed to reach them.
    for (const engine::Handle<ItemSong>& entry : entries_) {
        if (shows(entry)) continue;
        if (ItemSong* built = entry.Get()) engine::Destroy(built->gameObject());
    }
    std::erase_if(entries_, [&](const engine::Handle<ItemSong>& entry) { return !shows(entry); });
    // Both sequences run in song order, so one pass merges them: a surviving entry is reused when
    // its song comes up, and any gap is filled by a new one. With songs 3 to 5 surviving and 2 to
    // 6 wanted, only 2 and 6 are built. The handles left after the erase all passed `shows`, hence
    // the unchecked Get().
    for (int song = first; song < end; ++song) {
        if (next < entries_.size() && entries_[next].Get()->idsong == song) {
            kept.push_back(entries_[next++]);
        } else if (ItemSong* built = BuildEntry(*list, song)) {
            kept.emplace_back(built);
        } else {
            break;
        }
    }
    // PlaceChildren reads entries_, so the new list has to be in place before the call.
    entries_ = std::move(kept);
    PlaceChildren(*list);
}

float ListSongController::EntryTop(int song) const {
    const engine::GameObject* list = content.Get();
    float header = 0;
    if (list != nullptr && list->transform().childCount() > 0) {
        if (const auto* rect = list->transform().GetChild(0)->gameObject().GetComponent<engine::RectTransform>())
            header = rect->size().y;
    }
    // With a first child 200 high, song 3 starts at 200 + 15 + 265 * 3 = 1010. An index equal to
    // the catalogue size gives the place just after the last song, which the policy button takes.
    return header + kEntrySpacing + kEntryHeight * static_cast<float>(song);
}

void ListSongController::PlaceChildren(engine::GameObject& list) const {
    // Anchors and pivot all sit at the top centre, and y grows upwards, so a distance down from
    // the top is set as a negative y.
    const auto place = [](engine::GameObject& object, float top) {
        auto* rect = object.GetComponent<engine::RectTransform>();
        if (rect == nullptr) return;
        rect->anchorMin = {0.5F, 1};
        rect->anchorMax = {0.5F, 1};
        rect->pivot = {0.5F, 1};
        rect->SetAnchoredPosition({0, -top});
    };
    engine::Transform& parent = list.transform();
    if (parent.childCount() > 0) place(parent.GetChild(0)->gameObject(), 0);
    // Entries follow the first child in catalogue order; the policy button closes the list.
    int position = 1;
    for (const engine::Handle<ItemSong>& entry : entries_) {
        // No null check is needed as long as this runs right after SyncEntries has filled entries_
        // with live entries.
        ItemSong* built = entry.Get();
        built->transform().SetSiblingIndex(position++);
        place(built->gameObject(), EntryTop(built->idsong));
    }
    if (engine::Button* policy = privacyPolicyButton.Get()) {
        policy->transform().SetAsLastSibling();
        place(policy->gameObject(), EntryTop(CatalogueSize()));
    }
}

ItemSong* ListSongController::ShowEntry(int song) {
    if (song < 0 || song >= CatalogueSize()) return nullptr;
    if (engine::ScrollRect* view = scroll.Get()) {
        const auto* viewport = view->GetComponent<engine::RectTransform>();
        const float height = viewport != nullptr ? viewport->size().y : 0;
        // The range includes the gap above the entry. With a first child 200 high, song 4 spans
        // 1260 to 1510; a viewport 1000 high at offset 0 ends too early, so the offset becomes
        // 510. An entry already wholly in view leaves the offset as it was.
        const float top = EntryTop(song) - kEntrySpacing;
        const float bottom = EntryTop(song) + kEntryHeight - kEntrySpacing;
        float offset = view->offset();
        if (top < offset) offset = top;
        if (bottom > offset + height) offset = bottom - height;
        view->SetOffset(std::clamp(offset, 0.0F, view->maxOffset()));
    }
    // Without this the entry would not exist until the next Update, and EntryAt could return null
    // for a song just scrolled to.
    SyncEntries();
    return EntryAt(song + 1);
}

void ListSongController::setInfoItemSong(ItemSong& entry) {
    RenderSlotLook(entry, {spBtnPlay, spBtnRewars, spCD, spCdRewars}, true);
    const bool unlocked = PlayerProgressController::getTypeMusic(entry.idsong) == TypeSong::Default;
    SetSprite(entry.btnBgSong, unlocked ? spBgSongChose : spBgSongVideo);
    ShowLike(entry, {spHeartLike, spHeartNolike});
    // Handles instead of references, because the list or the entry may have been destroyed by the
    // time a button is pressed; the press then does nothing.
    engine::Handle<ListSongController> self(this);
    engine::Handle<ItemSong> item(&entry);
    const auto bind = [&](const engine::Handle<engine::Button>& button, void (ListSongController::*action)(ItemSong&)) {
        BindSlotButton(button, [self, item, action] {
            ListSongController* list = self.Get();
            ItemSong* pressed = item.Get();
            if (list != nullptr && pressed != nullptr) (list->*action)(*pressed);
        });
    };
    bind(entry.btnPlayMusic, &ListSongController::btnPlayMusicClick);
    bind(entry.btnBgSong, &ListSongController::btnPlayClick);
    bind(entry.btnPlayGame, &ListSongController::btnPlayClick);
}

ItemSong* ListSongController::EntryAt(int position) const {
    for (const engine::Handle<ItemSong>& entry : entries_) {
        ItemSong* built = entry.Get();
        if (built != nullptr && built->idsong == position - 1 && !built->gameObject().IsPendingDestroy()) return built;
    }
    return nullptr;
}

engine::Routine ListSongController::PreviewSelectedLater() {
    co_await engine::WaitForSeconds{kPreviewDelaySeconds};
    // Read after the wait, so a selection stored in the meantime is the one previewed.
    const int selected = PlayerProgressController::MusicPlay();
    if (selected < 0 || selected >= CatalogueSize()) {
        engine::LogWarning("ListSongController: the selected song " + std::to_string(selected) +
                           " has no entry in the list; nothing is previewed");
        co_return;
    }
    // An entry out of view is previewed all the same: its disc spins once it is scrolled to.
    PreviewSong(selected, EntryAt(selected + 1));
}

void ListSongController::btnPlayMusicClick(ItemSong& entry) { PreviewSong(entry.idsong, &entry); }

void ListSongController::PreviewSong(int song, ItemSong* entry) {
    ButtonEvent("btnPlayMusicClick_idsong_" + std::to_string(song));
    idSongPlay = song;
    // A locked song gets no preview: only idSongPlay changes, while the header, the spinning disc
    // and the music stay with the song before.
    if (PlayerProgressController::getTypeMusic(idSongPlay) != TypeSong::Default) return;
    ItemSong* previous = nullptr;
    if (indexOldRound != idSongPlay + 1) {
        // indexOldRound is already a 1-based position, so it goes to EntryAt as it is: 4 finds the
        // entry of song 3. With nothing previewed yet, the first song's entry stands in. The
        // result is null when that entry is out of view.
        previous = EntryAt(indexOldRound == 0 ? 1 : indexOldRound);
        // Stopping the pressed entry itself would leave its play button still.
        if (previous == entry) previous = nullptr;
    }
    if (entry != nullptr) {
        PreviewSlot(*entry, previous);
    } else {
        // With no entry to hand to PreviewSlot, its two halves are done here: the old disc stops
        // and the new song starts.
        if (previous != nullptr) StopSlotPlaying(*previous);
        PlaySong(song, true);
    }
    idSongHeader = idSongPlay;
    if (engine::Text* header = txtShowNameSong.Get()) header->text = SongName(idSongPlay);
    indexOldRound = idSongPlay + 1;
    ShowHeaderRank(idSongPlay);
}

void ListSongController::ShowHeaderRank(int song) {
    const int rank = PlayerProgressController::getRankMusic(song);
    for (std::size_t k = 0; k < startHeader.size() && k < 3; ++k) {
        engine::GameObject* star = startHeader[k].Get();
        if (star == nullptr) continue;
        star->SetActive(false);
        if (static_cast<int>(k) < rank) star->SetActive(true);
    }
}

void ListSongController::btnPlayClick(ItemSong& entry) {
    idSongPlay = entry.idsong;
    if (PlayerProgressController::getTypeMusic(idSongPlay) == TypeSong::Default) {
        // Stored before the level opens, and the same value Start reads back to name the song in
        // the header.
        PlayerProgressController::SetMusicPlay(idSongPlay);
        playGame();
    } else {
        RequestUnlock(idSongPlay);
    }
    ButtonEvent("btnPlayClick");
}

void ListSongController::RequestUnlock(std::int32_t song) {
    // An unset check does not block the request; only a check that is set and answers false ends
    // it here.
    if (rewardedVideoAvailable && !rewardedVideoAvailable()) {
        // No answer would ever come; the player hears why nothing happens.
        engine::LogInfo("no rewarded video can be shown");
        ShowNoVideo();
        return;
    }
    // The unlock goes to the song the video was asked for, even if another entry was pressed
    // before the answer came.
    engine::Handle<ListSongController> self(this);
    auto watched = [self, song] {
        if (ListSongController* list = self.Get()) {
            list->OnCompleteVideoAds(song);
        } else {
            // The list closed before the answer came: the player still earned the song.
            PlayerProgressController::setTypeMusic(song, TypeSong::Default);
        }
    };
    auto failed = [self] {
        if (ListSongController* list = self.Get()) list->onCompleteFailed();
    };
    if (requestRewardedVideo) {
        requestRewardedVideo(std::move(watched), std::move(failed));
    } else {
        // Without a requester the failure is reported at once through the same callback, which was
        // not moved from on this path, so the player sees the same note as after a failed video.
        failed();
    }
}

void ListSongController::ShowNoVideo() {
    if (TimedNote* note = noVideoNote.Get()) note->Show();
}

void ListSongController::OnCompleteVideoAds(std::int32_t song) {
    // The kind is stored first because setInfoItemSong reads it again to choose the background.
    PlayerProgressController::setTypeMusic(song, TypeSong::Default);
    // Entries out of view show the new kind when they are built.
    if (ItemSong* entry = EntryAt(song + 1)) setInfoItemSong(*entry);
}

void ListSongController::onCompleteFailed() {
    engine::LogInfo("onCompleteFailed");
    ShowNoVideo();
}

void ListSongController::playGame() {
    StopMenuMusic();
    StartRoutine(OpenLevelLater());
}

engine::Routine ListSongController::OpenLevelLater() {
    // Shown before the wait, so it covers the list during the delay and not only once loading
    // begins.
    if (engine::GameObject* overlay = panelLoadding.Get()) overlay->SetActive(true);
    co_await engine::WaitForSeconds{kLevelDelaySeconds};
    engine::SceneManager::LoadScene(kLevelScene);
}

void ListSongController::btnCenterClick() {
    ButtonEvent("btnCenterClick");
    // PLAY sits under the name of the previewed song: it plays that song, not the one played last.
    if (PlayerProgressController::getTypeMusic(idSongHeader) != TypeSong::Default) {
        idSongPlay = idSongHeader;
        RequestUnlock(idSongHeader);
        return;
    }
    PlayerProgressController::SetMusicPlay(idSongHeader);
    playGame();
}

void ListSongController::btnSettingsClick() {
    ButtonEvent("btnSettingsClick");
    if (SettingsPanel* panel = settingsPanel.Get()) panel->Open();
}

void ListSongController::btnWardrobeClick() {
    ButtonEvent("btnWardrobeClick");
    if (WardrobePanel* panel = wardrobe.Get()) panel->Open();
}

void ListSongController::ShowDiamonds() {
    // The caption is written only when this is called, so a balance that changes later needs
    // another call to appear.
    if (engine::Text* text = txtDiamonds.Get()) text->text = WardrobePanel::BalanceCaption(Wallet::Balance());
}

void ListSongController::btnLikeClick(ItemSong& entry) {
    // The like also moves idSongPlay, but neither the header nor the running preview changes, so
    // PLAY keeps its song.
    idSongPlay = entry.idsong;
    ToggleLike(entry, {spHeartLike, spHeartNolike});
}

void ListSongController::PrivacyPolicyButton() {
    if (!engine::Application::OpenURL(policyURL))
        engine::LogWarning("ListSongController: the privacy policy page could not be opened");
}

}  // namespace starhop
