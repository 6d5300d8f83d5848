#include "screens/list_song_controller.h"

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

int CatalogueSize() {
    const DataSong* data = Catalogue();
    return data != nullptr ? static_cast<int>(data->songs.size()) : 0;
}
}  // namespace

void ListSongController::Start() {
    if (PlayerProgressController::firtApp()) {
        SyncUnlockKindsWithCatalogue();
        PlayerProgressController::setFirtApp(1);
    }
    LoadListSong();
    idSongHeader = PlayerProgressController::MusicPlay();
    if (engine::Text* header = txtShowNameSong.Get()) header->text = SongName(idSongHeader);
    StartRoutine(PreviewSelectedLater());
    engine::Handle<ListSongController> self(this);
    if (engine::Button* policy = privacyPolicyButton.Get()) {
        policy->onClick.AddListener([self] {
            if (ListSongController* list = self.Get()) list->PrivacyPolicyButton();
        });
    }
}

void ListSongController::Update() {
    // A quick tap can come and go within one frame: down but no longer held.
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) && !engine::Input::GetKey(engine::KeyCode::Escape)) {
        backKeyHandled_ = false;
        return;
    }
    if (backKeyHandled_) return;
    backKeyHandled_ = true;
    if (SettingsPanel* panel = settingsPanel.Get(); panel != nullptr && panel->isOpen()) {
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
    for (int position = 1; position < list->transform().childCount(); ++position) {
        if (EntryAt(position) != nullptr) engine::Destroy(list->transform().GetChild(position)->gameObject());
    }
    indexOldRound = 0;
    BuildEntries(*list);
}

void ListSongController::BuildEntries(engine::GameObject& list) {
    engine::Transform& parent = list.transform();
    const int n = CatalogueSize();
    for (int i = 0; i < n; ++i) {
        auto* entry = itemSong.Instantiate(&parent).GetComponent<ItemSong>();
        if (entry == nullptr) {
            engine::LogError("ListSongController: the entry template '" + itemSong.name() + "' carries no ItemSong");
            return;
        }
        entry->idsong = i;
        setInfoItemSong(*entry);
    }
    if (engine::Button* policy = privacyPolicyButton.Get()) policy->transform().SetAsLastSibling();
    if (auto* rect = list.GetComponent<engine::RectTransform>()) {
        rect->sizeDelta = {kContentWidth, kEntryHeight * static_cast<float>(n) + kContentExtraHeight};
        rect->pivot = {0.5F, 1};
    }
}

void ListSongController::setInfoItemSong(ItemSong& entry) {
    RenderSlotLook(entry, {spBtnPlay, spBtnRewars, spCD, spCdRewars}, true);
    const bool unlocked = PlayerProgressController::getTypeMusic(entry.idsong) == TypeSong::Default;
    SetSprite(entry.btnBgSong, unlocked ? spBgSongChose : spBgSongVideo);
    ShowLike(entry, {spHeartLike, spHeartNolike});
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
    const engine::GameObject* list = content.Get();
    if (list == nullptr || position < 0 || position >= list->transform().childCount()) return nullptr;
    return list->transform().GetChild(position)->gameObject().GetComponent<ItemSong>();
}

engine::Routine ListSongController::PreviewSelectedLater() {
    co_await engine::WaitForSeconds{kPreviewDelaySeconds};
    const int selected = PlayerProgressController::MusicPlay();
    if (ItemSong* entry = EntryAt(selected + 1)) {
        btnPlayMusicClick(*entry);
    } else {
        engine::LogWarning("ListSongController: the selected song " + std::to_string(selected) +
                           " has no entry in the list; nothing is previewed");
    }
}

void ListSongController::btnPlayMusicClick(ItemSong& entry) {
    ButtonEvent("btnPlayMusicClick_idsong_" + std::to_string(entry.idsong));
    idSongPlay = entry.idsong;
    if (PlayerProgressController::getTypeMusic(idSongPlay) != TypeSong::Default) return;
    ItemSong* previous = nullptr;
    if (indexOldRound != idSongPlay + 1) {
        previous = EntryAt(indexOldRound == 0 ? 1 : indexOldRound);
        // Stopping the pressed entry itself would leave its play button still.
        if (previous == &entry) previous = nullptr;
    }
    PreviewSlot(entry, previous);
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
        PlayerProgressController::SetMusicPlay(idSongPlay);
        playGame();
    } else {
        RequestUnlock(idSongPlay);
    }
    ButtonEvent("btnPlayClick");
}

void ListSongController::RequestUnlock(std::int32_t song) {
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
        failed();
    }
}

void ListSongController::ShowNoVideo() {
    if (TimedNote* note = noVideoNote.Get()) note->Show();
}

void ListSongController::OnCompleteVideoAds(std::int32_t song) {
    PlayerProgressController::setTypeMusic(song, TypeSong::Default);
    const engine::GameObject* list = content.Get();
    if (list == nullptr) return;
    for (int position = 1; position < list->transform().childCount(); ++position) {
        ItemSong* entry = EntryAt(position);
        if (entry != nullptr && entry->idsong == song) setInfoItemSong(*entry);
    }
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

void ListSongController::btnLikeClick(ItemSong& entry) {
    idSongPlay = entry.idsong;
    ToggleLike(entry, {spHeartLike, spHeartNolike});
}

void ListSongController::PrivacyPolicyButton() {
    if (!engine::Application::OpenURL(policyURL))
        engine::LogWarning("ListSongController: the privacy policy page could not be opened");
}

}  // namespace starhop
