/*
 * Builds the object tree of one song entry and later finds parts of it again by child position.
 * The order in which Create adds children is what the lookups depend on: PlayCaption and LitStar
 * walk to their targets by index through Nested, which logs a layout too short for the walk and
 * gives null. ShowRank reaches its stars through LitStar, so an entry without them is left as it
 * is.
 */
#include "screens/item_song.h"

#include <algorithm>
#include <string>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "level/auto_round.h"

namespace starhop {

namespace {
// Child `first` of `root`, then its child `second`; null (logged) when the layout is short.
engine::Transform* Nested(const engine::Transform& root, int first, int second, const char* what) {
    // GetChild is reached only with an index below childCount, first on the root and then on its
    // child. If either check fails, control falls through to the one log line below.
    if (root.childCount() > first) {
        engine::Transform& outer = *root.GetChild(first);
        if (outer.childCount() > second) return outer.GetChild(second);
    }
    engine::LogError(std::string("ItemSong '") + root.gameObject().name() + "': no " + what + " at child " +
                     std::to_string(first) + "/" + std::to_string(second));
    return nullptr;
}
// The new object goes under `parent` straight away, so the order of calls in Create decides the
// child indices.
engine::GameObject& Node(const std::string& name, engine::GameObject& parent) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent.transform());
    object.AddComponent<engine::RectTransform>();
    return object;
}

template <class T>
engine::Handle<T> Widget(const std::string& name, engine::GameObject& parent) {
    return engine::Handle<T>(&Node(name, parent).AddComponent<T>());
}
}  // namespace

ItemSong& ItemSong::Create(const std::string& name, engine::Transform* parent) {
    engine::GameObject& root = engine::GameObject::Create(name, parent);
    root.AddComponent<engine::RectTransform>();
    auto& item = root.AddComponent<ItemSong>();
    item.btnBgSong = Widget<engine::Button>("BtnBgSong", root);
    // The play button does what the background does; the keys stop at that one only.
    item.btnBgSong.Get()->focusable = false;
    engine::GameObject& disc = Node("BtnPlayMusic", root);
    item.btnPlayMusic = engine::Handle<engine::Button>(&disc.AddComponent<engine::Button>());
    disc.AddComponent<engine::Image>();
    disc.AddComponent<AutoRound>();
    // Has to stay the root's third child, with Icon before Caption, because PlayCaption looks for
    // the label at 2/1.
    engine::GameObject& play = Node("BtnPlayGame", root);
    item.btnPlayGame = engine::Handle<engine::Button>(&play.AddComponent<engine::Button>());
    play.AddComponent<engine::Image>();
    play.AddComponent<engine::Animator>();
    Node("Icon", play).AddComponent<engine::Image>();
    Node("Caption", play).AddComponent<engine::Text>();
    engine::GameObject& info = Node("Info", root);
    item.txtName = Widget<engine::Text>("TxtName", info);
    item.txtScore = Widget<engine::Text>("TxtScore", info);
    // Name and score are added first so that the stars land at child 2 of Info, where LitStar
    // looks for them (3/2).
    engine::GameObject& stars = Node("GroupStar", info);
    item.groupStar = engine::Handle<engine::GameObject>(&stars);
    for (int k = 0; k < kStarCount; ++k) {
        engine::GameObject& holder = Node("Star" + std::to_string(k), stars);
        Node("Lit", holder).AddComponent<engine::Image>();
    }
    item.txtFacts = Widget<engine::Text>("TxtFacts", info);
    item.btnLike = Widget<engine::Button>("BtnLike", root);
    engine::GameObject& video = Node("TxtViewVideo", root);
    video.AddComponent<engine::Text>();
    item.txtViewVideo = engine::Handle<engine::GameObject>(&video);
    return item;
}

engine::Text* ItemSong::PlayCaption() const {
    engine::Transform* caption = Nested(transform(), 2, 1, "play caption");
    return caption != nullptr ? caption->gameObject().GetComponent<engine::Text>() : nullptr;
}

engine::GameObject* ItemSong::LitStar(int k) const {
    engine::Transform* holder = Nested(transform(), 3, 2, "star holders");
    // A `k` out of range gives null without a log entry; Nested logs only when the star group
    // itself cannot be reached.
    if (holder == nullptr || k < 0 || k >= holder->childCount()) return nullptr;
    engine::Transform& star = *holder->GetChild(k);
    return star.childCount() > 0 ? &star.GetChild(0)->gameObject() : nullptr;
}

void ItemSong::ShowRank(int rank) const {
    // Rank 2 lights stars 0 and 1; rank 5 is clamped to 3 and lights all three, rank -1 to 0 and
    // lights none.
    const int lit = std::clamp(rank, 0, kStarCount);
    for (int k = 0; k < kStarCount; ++k) {
        engine::GameObject* star = LitStar(k);
        if (star == nullptr) continue;
        star->SetActive(false);
        if (k < lit) star->SetActive(true);
    }
}

}  // namespace starhop
