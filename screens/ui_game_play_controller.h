#pragma once
// A self-contained result screen: on start it offers a continue for 6 seconds, then shows the
// replay panel with the song, `score` and two suggestions. It asks for no ads and reports no
// events: Continue leads straight to the replay panel and a locked suggestion unlocks for free.
#include <array>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/ui_text.h"
#include "screens/item_song.h"

namespace starhop {

class UIGamePlayController : public engine::Component {
public:
    // The last controller created (null once it is gone).
    [[nodiscard]] static UIGamePlayController* Instance() { return instance_.Get(); }

    engine::Handle<engine::GameObject> panelContinue;
    engine::Handle<engine::GameObject> btnNothank;
    int score = 0;
    engine::Handle<engine::GameObject> panelReplay;
    engine::Handle<engine::Text> txtNameSong;
    engine::Handle<engine::Text> txtScore;
    std::array<engine::Handle<ItemSong>, 2> itemNewSong;
    std::array<engine::Handle<engine::GameObject>, 2> obItemNewSong;
    std::string spBtnPlay;
    std::string spBtnRewars;
    std::string spCDOpen;
    std::string spCDLock;
    bool viewVideoUnlockSong = false;
    bool viewVideoContineu = false;
    int idSongNew = 0;
    engine::Handle<ItemSong> itemSong;
    int count = 0;

    UIGamePlayController();
    void Start() override;

    void GameOver();
    void btnContinueClick();
    void btnNothankClick();
    void btnHomeClick();
    void btnShareClick();
    void btnRePlayClick();
    void btnPlayNewSongClick();
    void btnViewNewSongClick();
    void GameStar();
    void btnPlayClick(engine::GameObject& slotObject);
    void btnPlayMusicClick(engine::GameObject& slotObject);

    void loadSongReward();
    void LoadSong(ItemSong& slot);

private:
    engine::Routine Countdown();

    static inline engine::Handle<UIGamePlayController> instance_;
};

}  // namespace starhop
