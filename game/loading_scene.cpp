/*
 * Brings up the start-up services, the sound holder and the ad objects, then builds the loading
 * screen on top of them. The screen's layout must be applied before the progress bar looks up its
 * widgets.
 */
#include "game/loading_scene.h"

#include "ads/ad_requests.h"
#include "engine/game_object.h"
#include "engine/ui_image.h"
#include "engine/ui_layout.h"
#include "engine/ui_rect_transform.h"
#include "game/consent_panel_scene.h"
#include "game/list_song_look.h"
#include "game/scene_nodes.h"
#include "game/screen_layouts.h"
#include "game/startup_objects.h"
#include "screens/loadding.h"
#include "screens/screen_widgets.h"

namespace starhop {

void EnsureGameServices(const GameContent& content) {
    EnsureStartupServices();
    EnsureSoundManager(content.catalogue);
    // Covers only the ad objects and ends with this function; the loading screen opens a scope of
    // its own.
    engine::World::BuildScope scope;
    EnsureAdObjects();
}

void BuildLoadingScene(const GameContent& content) {
    EnsureGameServices(content);

    engine::World::BuildScope scope;
    engine::GameObject& screen = engine::GameObject::Create("Loadding");
    StretchOverParent(screen.AddComponent<engine::RectTransform>());
    screen.AddComponent<engine::Image>();
    screen.AddComponent<Loadding>();
    ApplyScreenLayout(screen, "screens/loading.json");
    auto& progress = screen.AddComponent<LoadingProgress>();
    // The same constant the loading screen waits by, so bar and wait share one length.
    progress.seconds = Loadding::kWaitSeconds;
    // No code here creates these two nodes, so the lookups by path have to follow the layout call.
    progress.fill = FindWidgetComponent<engine::Image>(screen, "Content/ProgressFill");
    progress.label = FindWidgetComponent<engine::Text>(screen, "Content/ProgressText");
    screen.GetComponent<Loadding>()->consent = HandleOf(BuildConsentPanel(screen, LoadListSongLook().policyURL));
}

}  // namespace starhop
