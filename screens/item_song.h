#pragma once
// One song entry on screen: an item of the song list or a suggestion slot of the result panel.
// Every field but `idsong` and `index` is set when the entry's objects are built.
//
// Layout the screens rely on (reached by child position, see the helpers below): child 2 of the
// entry, then its child 1, is the play button's caption label; child 3, then its child 2, holds
// three star holders whose child 0 is the lit star.
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"

namespace starhop {

class ItemSong : public engine::Component {
public:
    static constexpr int kStarCount = 3;

    engine::Handle<engine::Button> btnBgSong;
    int idsong = 0;
    engine::Handle<engine::Button> btnPlayMusic;  // the disc; its object carries an AutoRound
    engine::Handle<engine::Button> btnPlayGame;   // carries an Animator that pulses while enabled
    engine::Handle<engine::Button> btnLike;
    engine::Handle<engine::Text> txtName;
    engine::Handle<engine::Text> txtScore;
    engine::Handle<engine::Text> txtFacts;  // length, tempo and difficulty
    engine::Handle<engine::GameObject> groupStar;
    engine::Handle<engine::GameObject> txtViewVideo;
    int index = 0;

    // The play button's caption, or null when the entry lacks that layout (logged).
    [[nodiscard]] engine::Text* PlayCaption() const;
    // Lit star k (0..2), or null when the entry lacks that layout (logged).
    [[nodiscard]] engine::GameObject* LitStar(int k) const;
    // Hides every lit star, then shows the first `rank` of them (clamped to 0..3).
    void ShowRank(int rank) const;

    // Builds an entry with the layout above under `parent` and returns its ItemSong, fields set:
    //   0 BtnBgSong (Button)   1 BtnPlayMusic (Button, Image, AutoRound)
    //   2 BtnPlayGame (Button, Image, Animator) > 0 Icon (Image), 1 Caption (Text)
    //   3 Info > 0 TxtName, 1 TxtScore, 2 GroupStar > Star0..2 > Lit, 3 TxtFacts
    //   4 BtnLike (Button)     5 TxtViewVideo (Text)
    static ItemSong& Create(const std::string& name, engine::Transform* parent);
};

}  // namespace starhop
