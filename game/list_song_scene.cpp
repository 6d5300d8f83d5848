#include "game/list_song_scene.h"

#include <vector>

#include "ads/ad_requests.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_scroll_rect.h"
#include "engine/ui_text.h"
#include "game/screen_layouts.h"
#include "game/song_import_controller.h"
#include "game/startup_objects.h"
#include "screens/item_song.h"
#include "screens/scene_flow.h"
#include "screens/list_song_controller.h"
#include "screens/vertical_list_layout.h"

namespace starhop {

namespace {
constexpr float kHeaderHeight = 450;
constexpr float kEntrySpacing = 15;

engine::RectTransform& Place(engine::GameObject& object, engine::Vector2 at, engine::Vector2 size) {
    auto* rect = object.GetComponent<engine::RectTransform>();
    if (rect == nullptr) rect = &object.AddComponent<engine::RectTransform>();
    rect->SetAnchoredPosition(at);
    rect->sizeDelta = size;
    return *rect;
}

engine::GameObject& Node(const char* name, engine::GameObject& parent, engine::Vector2 at, engine::Vector2 size) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent.transform());
    Place(object, at, size);
    return object;
}

void Fill(engine::RectTransform& rect) {
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
}

// Labels and stars only show: a press on them belongs to the entry's background.
void PassPresses(engine::GameObject& object) {
    std::vector<engine::Graphic*> graphics;
    object.GetComponentsInChildren(graphics, true);
    for (engine::Graphic* graphic : graphics) graphic->raycastTarget = false;
}

// One list entry: background, disc, play button, texts and stars, like button.
ItemSong& BuildEntry(engine::Transform* parent, const engine::Handle<ListSongController>& list) {
    ItemSong& entry = ItemSong::Create("ItemSong", parent);
    Place(entry.gameObject(), {0, 0}, {1000, ListSongController::kEntryHeight - kEntrySpacing});
    engine::GameObject& background = entry.btnBgSong.Get()->gameObject();
    Fill(*background.GetComponent<engine::RectTransform>());
    background.AddComponent<engine::Image>();
    Place(entry.btnPlayMusic.Get()->gameObject(), {-380, 0}, {200, 200});
    Place(entry.btnPlayGame.Get()->gameObject(), {360, 0}, {220, 120});
    engine::GameObject& info = entry.transform().GetChild(3)->gameObject();
    Place(info, {-20, 0}, {460, 200});
    PassPresses(info);
    engine::GameObject& like = entry.btnLike.Get()->gameObject();
    Place(like, {440, 80}, {80, 80});
    like.AddComponent<engine::Image>();
    engine::GameObject& video = *entry.txtViewVideo.Get();
    Place(video, {360, -80}, {300, 60});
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
    Fill(canvas.AddComponent<engine::RectTransform>());
    auto& list = canvas.AddComponent<ListSongController>();
    const engine::Handle<ListSongController> listHandle(&list);

    engine::GameObject& scrollView = Node("ScrollView", canvas, {0, 0}, {0, 0});
    Fill(*scrollView.GetComponent<engine::RectTransform>());
    auto& scroll = scrollView.AddComponent<engine::ScrollRect>();
    engine::GameObject& container = Node("Content", scrollView, {0, 0}, {ListSongController::kContentWidth, 0});
    scroll.content = engine::Handle<engine::RectTransform>(container.GetComponent<engine::RectTransform>());
    auto& containerRect = *container.GetComponent<engine::RectTransform>();
    containerRect.anchorMin = {0.5F, 1};
    containerRect.anchorMax = {0.5F, 1};
    containerRect.pivot = {0.5F, 1};
    container.AddComponent<VerticalListLayout>().spacing = kEntrySpacing;
    Node("HeaderSpace", container, {0, 0}, {1000, kHeaderHeight});
    BuildEntry(&container.transform(), listHandle);  // the sample entry, replaced by the built list
    engine::GameObject& policy = Node("PrivacyPolicyButton", container, {0, 0}, {600, 120});
    policy.AddComponent<engine::Image>();
    list.privacyPolicyButton = engine::Handle<engine::Button>(&policy.AddComponent<engine::Button>());
    Node("Caption", policy, {0, 0}, {600, 120}).AddComponent<engine::Text>().text = "Privacy Policy";

    engine::GameObject& header = Node("Header", canvas, {0, 0}, {1080, kHeaderHeight});
    auto& headerRect = *header.GetComponent<engine::RectTransform>();
    headerRect.anchorMin = {0.5F, 1};
    headerRect.anchorMax = {0.5F, 1};
    headerRect.pivot = {0.5F, 1};
    header.AddComponent<engine::Image>();
    auto& name = Node("TxtShowNameSong", header, {0, -120}, {900, 100}).AddComponent<engine::Text>();
    list.txtShowNameSong = engine::Handle<engine::Text>(&name);
    for (int k = 0; k < 3; ++k) {
        engine::GameObject& star = Node("StarHeader", header, {-120.0F + 120.0F * static_cast<float>(k), -230}, {100, 100});
        star.AddComponent<engine::Image>().sprite = "star_lit.png";
        star.SetActive(false);
        list.startHeader.emplace_back(&star);
    }
    engine::GameObject& center = Node("BtnCenter", header, {0, -360}, {300, 110});
    center.AddComponent<engine::Image>();
    center.AddComponent<engine::Button>().onClick.AddListener([listHandle] {
        if (ListSongController* controller = listHandle.Get()) controller->btnCenterClick();
    });
    // The audio-offset calibration.
    engine::GameObject& timing = Node("BtnTiming", header, {420, -60}, {200, 90});
    timing.AddComponent<engine::Image>();
    timing.AddComponent<engine::Button>().onClick.AddListener([] { engine::SceneManager::LoadScene(kCalibrationScene); });
    Node("Caption", timing, {0, 0}, {200, 90}).AddComponent<engine::Text>().text = "Timing";

    engine::GameObject& overlay = Node("PanelLoadding", canvas, {0, 0}, {0, 0});
    Fill(*overlay.GetComponent<engine::RectTransform>());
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
}

}  // namespace starhop
