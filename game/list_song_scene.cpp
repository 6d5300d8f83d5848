/*
 * Builds the song list's object tree in code, binds its buttons to the list controller, and takes
 * placement from the layout assets. The sound holder and the look come first; then the canvas gets
 * its controller, and the widgets are handed to the controller's fields as they are made. Clicks
 * reach their targets through handles, so a target that is gone can be noticed. Order matters
 * twice: later siblings lie over earlier ones, and the canvas layout is applied only after the
 * widgets it places exist.
 */
#include "game/list_song_scene.h"

#include <memory>
#include <utility>
#include <vector>

#include "ads/ad_requests.h"
#include "ads/ads_setting_manager.h"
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
#include "game/volume_sliders_scene.h"
#include "screens/item_song.h"
#include "screens/list_song_controller.h"
#include "screens/song_slots.h"
#include "screens/timed_note.h"
#include "screens/wardrobe_panel.h"

namespace starhop {

namespace {

// Labels and stars only show: a press on them belongs to the entry's background.
void PassPresses(engine::GameObject& object) {
    std::vector<engine::Graphic*> graphics;
    object.GetComponentsInChildren(graphics, true);
    for (engine::Graphic* graphic : graphics) graphic->raycastTarget = false;
}

// One list entry: background, disc, play button, texts and stars, like button; song_card.json
// places them.
ItemSong& BuildEntry(engine::Transform* parent, const engine::Handle<ListSongController>& list) {
    // Serves both the sample entry and the prefab the list builds from, so the two have the same
    // tree and the same like button wiring.
    ItemSong& entry = ItemSong::Create("ItemSong", parent);
    entry.btnBgSong.Get()->gameObject().AddComponent<engine::Image>();
    // The child is picked by position, the fourth one: if ItemSong::Create adds its children in
    // another order, this line silences the wrong object.
    PassPresses(entry.transform().GetChild(3)->gameObject());
    entry.btnLike.Get()->gameObject().AddComponent<engine::Image>();
    PassPresses(*entry.txtViewVideo.Get());
    // Applied after the images are added, so the layout meets a complete entry.
    ApplyScreenLayout(entry.gameObject(), "screens/song_card.json");
    engine::Handle<ItemSong> item(&entry);
    // The listener holds handles, not references, because a click can come after the list or the
    // entry is gone; both are resolved and checked at each press.
    entry.btnLike.Get()->onClick.AddListener([list, item] {
        ListSongController* controller = list.Get();
        ItemSong* pressed = item.Get();
        if (controller != nullptr && pressed != nullptr) controller->btnLikeClick(*pressed);
    });
    return entry;
}
// "Quit the game?" over the whole list, with Quit and Stay; its look is the layout's.
engine::GameObject& BuildQuitPanel(engine::GameObject& canvas, const engine::Handle<ListSongController>& list) {
    engine::GameObject& panel = UiNode("PanelQuit", canvas);
    panel.AddComponent<engine::Image>();
    engine::GameObject& card = UiNode("Card", panel);
    CallOn(UiNode("BtnQuit", card).AddComponent<engine::Button>().onClick, list, &ListSongController::btnQuitClick);
    CallOn(UiNode("BtnStay", card).AddComponent<engine::Button>().onClick, list, &ListSongController::btnStayClick);
    // Hidden only after both buttons are wired. They sit under the card and the card under the
    // panel, so switching this one object shows or hides the whole question.
    panel.SetActive(false);
    return panel;
}
// The wardrobe's widget tree (see screens/wardrobe_panel.h), built hidden; the layout words it.
WardrobePanel& BuildWardrobePanel(engine::GameObject& canvas, std::shared_ptr<const Economy> economy) {
    engine::GameObject& object = UiNode("PanelWardrobe", canvas);
    object.AddComponent<engine::Image>();
    auto& panel = object.AddComponent<WardrobePanel>();
    // Shared and const: the panel helps keep the economy alive but cannot change it through this
    // pointer.
    panel.economy = std::move(economy);
    const engine::Handle<WardrobePanel> handle(&panel);
    engine::GameObject& card = UiNode("Card", object);
    card.AddComponent<engine::Image>();
    panel.txtBalance = HandleOf(PanelLabel("TxtBalance", card));
    // Makes a button with its caption and returns the caption, which only the two action buttons
    // keep; the others ignore it. The captures by reference hold because the lambda is called only
    // within this function, while the click itself is bound to the panel's handle.
    const auto button = [&card, &handle](const char* name, void (WardrobePanel::*click)()) -> engine::Text& {
        engine::GameObject& node = UiNode(name, card);
        node.AddComponent<engine::Image>();
        engine::Text& caption = PanelLabel("Caption", node);
        CallOn(node.AddComponent<engine::Button>().onClick, handle, click);
        return caption;
    };
    panel.txtSkin = HandleOf(PanelLabel("TxtSkin", card));
    button("BtnSkinPrev", &WardrobePanel::btnSkinPrevClick);
    button("BtnSkinNext", &WardrobePanel::btnSkinNextClick);
    // The caption is stored so the panel can reword the button later; the same goes for the
    // world's action button below.
    panel.txtSkinAction = HandleOf(button("BtnSkinAction", &WardrobePanel::btnSkinActionClick));
    panel.txtWorld = HandleOf(PanelLabel("TxtWorld", card));
    button("BtnWorldPrev", &WardrobePanel::btnWorldPrevClick);
    button("BtnWorldNext", &WardrobePanel::btnWorldNextClick);
    panel.txtWorldAction = HandleOf(button("BtnWorldAction", &WardrobePanel::btnWorldActionClick));
    panel.txtNote = HandleOf(PanelLabel("TxtNote", card));
    button("BtnClose", &WardrobePanel::Close);
    object.SetActive(false);
    return panel;
}
}  // namespace

void BuildListSongScene(const GameContent& content) {
    EnsureSoundManager(content.catalogue);
    OnSongListOpened();
    const ListSongLook look = LoadListSongLook();

    // Lives to the end of the function, so everything below is created inside it, the consent
    // panel included.
    engine::World::BuildScope scope;
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    StretchOverParent(canvas.AddComponent<engine::RectTransform>());
    auto& list = canvas.AddComponent<ListSongController>();
    // Made this early because the entries, the header buttons and the panels below all bind to it.
    const engine::Handle<ListSongController> listHandle(&list);

    engine::GameObject& scrollView = UiNode("ScrollView", canvas);
    auto& scroll = scrollView.AddComponent<engine::ScrollRect>();
    engine::GameObject& container = UiNode("Content", scrollView);
    // Relies on UiNode having given the container a RectTransform.
    scroll.content = engine::Handle<engine::RectTransform>(container.GetComponent<engine::RectTransform>());
    list.scroll = engine::Handle<engine::ScrollRect>(&scroll);
    UiNode("HeaderSpace", container);
    BuildEntry(&container.transform(), listHandle);  // the sample entry, replaced by the built list
    engine::GameObject& policy = UiNode("PrivacyPolicyButton", container);
    policy.AddComponent<engine::Image>();
    list.privacyPolicyButton = engine::Handle<engine::Button>(&policy.AddComponent<engine::Button>());

    engine::GameObject& header = UiNode("Header", canvas);
    header.AddComponent<engine::Image>();
    list.txtShowNameSong = HandleOf(UiNode("TxtShowNameSong", header).AddComponent<engine::Text>());
    for (int k = 0; k < 3; ++k) {
        engine::GameObject& star = UiNode("StarHeader", header);
        star.AddComponent<engine::Image>().sprite = "star_lit.png";
        star.SetActive(false);
        // The three stars share one name, so their order in this vector is what tells them apart.
        // They start hidden.
        list.startHeader.emplace_back(&star);
    }
    engine::GameObject& center = UiNode("BtnCenter", header);
    center.AddComponent<engine::Image>();
    CallOn(center.AddComponent<engine::Button>().onClick, listHandle, &ListSongController::btnCenterClick);
    // The volumes and the way to the audio-offset calibration.
    engine::GameObject& settings = UiNode("BtnSettings", header);
    settings.AddComponent<engine::Image>();
    CallOn(settings.AddComponent<engine::Button>().onClick, listHandle, &ListSongController::btnSettingsClick);
    engine::GameObject& looks = UiNode("BtnWardrobe", header);
    looks.AddComponent<engine::Image>();
    // The wardrobe button's caption doubles as the diamond count, which is why the list keeps it.
    list.txtDiamonds = HandleOf(PanelLabel("Caption", looks));
    CallOn(looks.AddComponent<engine::Button>().onClick, listHandle, &ListSongController::btnWardrobeClick);
    list.noVideoNote = HandleOf(BuildTimedNote("NoVideoNote", canvas, kNoVideoText));
    list.settingsPanel = engine::Handle<SettingsPanel>(&BuildSettingsPanel(canvas));
    WardrobePanel& wardrobe = BuildWardrobePanel(canvas, content.economy);
    // Carries a balance change in the wardrobe to the count in the header. The wardrobe needs no
    // knowledge of the list, and the handle covers a list that is already gone.
    wardrobe.onBalanceChanged = [listHandle] {
        if (ListSongController* shown = listHandle.Get()) shown->ShowDiamonds();
    };
    list.wardrobe = HandleOf(wardrobe);
    list.panelQuit = engine::Handle<engine::GameObject>(&BuildQuitPanel(canvas, listHandle));

    // Added after the settings, wardrobe and quit panels, so it lies over them when shown.
    engine::GameObject& overlay = UiNode("PanelLoadding", canvas);
    overlay.AddComponent<engine::Image>();
    overlay.SetActive(false);
    list.panelLoadding = engine::Handle<engine::GameObject>(&overlay);

    list.content = engine::Handle<engine::GameObject>(&container);
    // The list makes its real entries by calling this with a parent; the captured handle gives
    // each of them a working like button.
    list.itemSong = engine::Prefab("ItemSong", [listHandle](engine::Transform* parent) -> engine::GameObject& {
        return BuildEntry(parent, listHandle).gameObject();
    });
    // Copied rather than moved, because look.policyURL is read again for the consent panel at the
    // end.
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
    // Tested once, while the scene is built: without an ad settings object at this moment the
    // callback is left as the controller has it, and creating the object later does not set it.
    if (AdsSettingManager::Instance() != nullptr)
        list.rewardedVideoAvailable = [] { return RewardedVideoCanBeShown(); };
    // Comes before the layout call, so anything it adds to the canvas is there to be placed.
    SongImportController::Build(canvas, list);
    ApplyScreenLayout(canvas, "screens/list_song_screen.json");
    // Last, so it lies over the settings panel it is opened from.
    list.settingsPanel.Get()->consent = HandleOf(BuildConsentPanel(canvas, look.policyURL));
}

}  // namespace starhop
