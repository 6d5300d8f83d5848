#include "game/list_song_scene.h"

#include <vector>

#include "ads/ad_requests.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_scroll_rect.h"
#include "engine/ui_text.h"
#include "game/consent_panel_scene.h"
#include "game/scene_nodes.h"
#include "game/screen_layouts.h"
#include "game/settings_panel_scene.h"
#include "game/song_import_controller.h"
#include "game/startup_objects.h"
#include "screens/item_song.h"
#include "screens/list_song_controller.h"

namespace starhop {

namespace {
constexpr float kHeaderHeight = 450;

// Labels and stars only show: a press on them belongs to the entry's background.
void PassPresses(engine::GameObject& object) {
    std::vector<engine::Graphic*> graphics;
    object.GetComponentsInChildren(graphics, true);
    for (engine::Graphic* graphic : graphics) graphic->raycastTarget = false;
}

// One list entry: background, disc, play button, texts and stars, like button.
ItemSong& BuildEntry(engine::Transform* parent, const engine::Handle<ListSongController>& list) {
    ItemSong& entry = ItemSong::Create("ItemSong", parent);
    PlaceRect(entry.gameObject(), {0, 0}, {1000, ListSongController::kEntryHeight - ListSongController::kEntrySpacing});
    engine::GameObject& background = entry.btnBgSong.Get()->gameObject();
    StretchOverParent(*background.GetComponent<engine::RectTransform>());
    background.AddComponent<engine::Image>();
    PlaceRect(entry.btnPlayMusic.Get()->gameObject(), {-380, 0}, {200, 200});
    PlaceRect(entry.btnPlayGame.Get()->gameObject(), {360, 0}, {220, 120});
    engine::GameObject& info = entry.transform().GetChild(3)->gameObject();
    PlaceRect(info, {-20, 0}, {460, 200});
    PassPresses(info);
    engine::GameObject& like = entry.btnLike.Get()->gameObject();
    PlaceRect(like, {440, 80}, {80, 80});
    like.AddComponent<engine::Image>();
    engine::GameObject& video = *entry.txtViewVideo.Get();
    PlaceRect(video, {360, -80}, {300, 60});
    PassPresses(video);
    ApplyScreenLayout(entry.gameObject(), "screens/song_card.json");
    engine::Handle<ItemSong> item(&entry);
    entry.btnLike.Get()->onClick.AddListener([list, item] {
        ListSongController* controller = list.Get();
        ItemSong* pressed = item.Get();
        if (controller != nullptr && pressed != nullptr) controller->btnLikeClick(*pressed);
    });
    return entry;
}
}  // namespace

void BuildListSongScene(const GameContent& content) {
    EnsureSoundManager(content.catalogue);
    OnSongListOpened();
    const ListSongLook look = LoadListSongLook();

    engine::World::BuildScope scope;
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    StretchOverParent(canvas.AddComponent<engine::RectTransform>());
    auto& list = canvas.AddComponent<ListSongController>();
    const engine::Handle<ListSongController> listHandle(&list);

    engine::GameObject& scrollView = UiNode("ScrollView", canvas, {0, 0}, {0, 0});
    StretchOverParent(*scrollView.GetComponent<engine::RectTransform>());
    auto& scroll = scrollView.AddComponent<engine::ScrollRect>();
    engine::GameObject& container = UiNode("Content", scrollView, {0, 0}, {ListSongController::kContentWidth, 0});
    scroll.content = engine::Handle<engine::RectTransform>(container.GetComponent<engine::RectTransform>());
    auto& containerRect = *container.GetComponent<engine::RectTransform>();
    containerRect.anchorMin = {0.5F, 1};
    containerRect.anchorMax = {0.5F, 1};
    containerRect.pivot = {0.5F, 1};
    list.scroll = engine::Handle<engine::ScrollRect>(&scroll);
    UiNode("HeaderSpace", container, {0, 0}, {1000, kHeaderHeight});
    BuildEntry(&container.transform(), listHandle);  // the sample entry, replaced by the built list
    engine::GameObject& policy = UiNode("PrivacyPolicyButton", container, {0, 0}, {600, 120});
    policy.AddComponent<engine::Image>();
    list.privacyPolicyButton = engine::Handle<engine::Button>(&policy.AddComponent<engine::Button>());
    UiNode("Caption", policy, {0, 0}, {600, 120}).AddComponent<engine::Text>().text = "Privacy Policy";

    engine::GameObject& header = UiNode("Header", canvas, {0, 0}, {1080, kHeaderHeight});
    auto& headerRect = *header.GetComponent<engine::RectTransform>();
    headerRect.anchorMin = {0.5F, 1};
    headerRect.anchorMax = {0.5F, 1};
    headerRect.pivot = {0.5F, 1};
    header.AddComponent<engine::Image>();
    auto& name = UiNode("TxtShowNameSong", header, {0, -120}, {900, 100}).AddComponent<engine::Text>();
    list.txtShowNameSong = engine::Handle<engine::Text>(&name);
    for (int k = 0; k < 3; ++k) {
        engine::GameObject& star =
            UiNode("StarHeader", header, {-120.0F + 120.0F * static_cast<float>(k), -230}, {100, 100});
        star.AddComponent<engine::Image>().sprite = "star_lit.png";
        star.SetActive(false);
        list.startHeader.emplace_back(&star);
    }
    engine::GameObject& center = UiNode("BtnCenter", header, {0, -360}, {300, 110});
    center.AddComponent<engine::Image>();
    center.AddComponent<engine::Button>().onClick.AddListener([listHandle] {
        if (ListSongController* controller = listHandle.Get()) controller->btnCenterClick();
    });
    // The volumes and the way to the audio-offset calibration.
    engine::GameObject& settings = UiNode("BtnSettings", header, {420, -60}, {200, 90});
    settings.AddComponent<engine::Image>();
    settings.AddComponent<engine::Button>().onClick.AddListener([listHandle] {
        if (ListSongController* controller = listHandle.Get()) controller->btnSettingsClick();
    });
    UiNode("Caption", settings, {0, 0}, {200, 90}).AddComponent<engine::Text>().text = "Settings";
    list.settingsPanel = engine::Handle<SettingsPanel>(&BuildSettingsPanel(canvas));

    engine::GameObject& overlay = UiNode("PanelLoadding", canvas, {0, 0}, {0, 0});
    StretchOverParent(*overlay.GetComponent<engine::RectTransform>());
    overlay.AddComponent<engine::Image>().sprite = "loading.png";
    overlay.SetActive(false);
    list.panelLoadding = engine::Handle<engine::GameObject>(&overlay);

    list.content = engine::Handle<engine::GameObject>(&container);
    list.itemSong = engine::Prefab("ItemSong", [listHandle](engine::Transform* parent) -> engine::GameObject& {
        return BuildEntry(parent, listHandle).gameObject();
    });
    list.policyURL = look.policyURL;
    list.spBtnPlay = look.spBtnPlay;
    list.spBtnRewars = look.spBtnRewars;
    list.spCD = look.spCD;
    list.spCdRewars = look.spCdRewars;
    list.spHeartLike = look.spHeartLike;
    list.spHeartNolike = look.spHeartNolike;
    list.spBgSongChose = look.spBgSongChose;
    list.spBgSongVideo = look.spBgSongVideo;
    list.requestRewardedVideo = RewardedVideoThroughPacing();
    SongImportController::Build(canvas, list);
    ApplyScreenLayout(canvas, "screens/list_song_screen.json");
    // Last, so it lies over the settings panel it is opened from.
    list.settingsPanel.Get()->consent = HandleOf(BuildConsentPanel(canvas, look.policyURL));
}

}  // namespace starhop
