/*
 * Lets the player step through a song's difficulties before the run starts. Start reads the list
 * and the band in force, Update turns keys into steps, and a button press steps forward. Step
 * stores the new band before the level is rebuilt, since the choice is read back from there.
 */
#include "screens/difficulty_choice.h"

#include <algorithm>
#include <cctype>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene_manager.h"
#include "level/game_manager.h"
#include "level/song.h"
#include "screens/player_progress_controller.h"

namespace starhop {

std::string DifficultyChoice::Shown(const std::string& band) {
    std::string shown;
    for (std::size_t i = 0; i < band.size(); ++i) {
        const auto c = static_cast<unsigned char>(band[i]);
        // A space goes only between a small letter and a capital, so "HARD" stays whole. The casts
        // to unsigned char keep the character tests defined for bytes above 127.
        if (i > 0 && std::isupper(c) != 0 && std::islower(static_cast<unsigned char>(band[i - 1])) != 0) shown += ' ';
        shown += static_cast<char>(std::toupper(c));
    }
    return shown;
}

void DifficultyChoice::Start() {
    const Song& song = GameManager::Instance().SongForAnalytics();
    difficulties_ = SongDifficulties(song);
    current_ =
        SongAtDifficulty(song, PlayerProgressController::getDifficultyMusic(PlayerProgressController::MusicPlay()))
            .difficulty;
    engine::Button* pressed = button.Get();
    if (pressed == nullptr) return;
    if (difficulties_.size() < 2) {
        pressed->gameObject().SetActive(false);
        return;
    }
    if (engine::Text* text = caption.Get()) text->text = "\u25c2 " + Shown(current_) + " \u25b8";
    if (engine::Text* hint = keyHint.Get()) hint->text += "  \u00b7  Up/Down: difficulty";
    pressed->onClick.AddListener([this] { Step(1); });
}

void DifficultyChoice::Update() {
    const engine::Button* pressed = button.Get();
    // A hidden button also switches the keys off, which covers songs with a single difficulty.
    if (pressed == nullptr || !pressed->gameObject().activeInHierarchy() || GameManager::Instance().isStartGame) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::UpArrow))
        Step(-1);
    else if (engine::Input::GetKeyDown(engine::KeyCode::DownArrow))
        Step(1);
}

void DifficultyChoice::Step(int step) {
    if (difficulties_.size() < 2 || GameManager::Instance().isStartGame) return;
    const auto at = std::find(difficulties_.begin(), difficulties_.end(), current_);
    const auto count = static_cast<int>(difficulties_.size());
    // A band missing from the list counts as the first one.
    const int index = at == difficulties_.end() ? 0 : static_cast<int>(at - difficulties_.begin());
    // The remainder keeps the sign in C++, so count is added before the second one: with three
    // difficulties, stepping back from 0 gives (-1 + 3) % 3 = 2.
    current_ = difficulties_[static_cast<std::size_t>(((index + step) % count + count) % count)];
    PlayerProgressController::setDifficultyMusic(PlayerProgressController::MusicPlay(), current_);
    if (rebuildLevel) {
        rebuildLevel();
    } else {
        engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex);
    }
}

}  // namespace starhop
