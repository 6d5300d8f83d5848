#pragma once
// The start panel's difficulty button: the song's difficulties (its own band and each chart's),
// one a press or an Up/Down key while the panel waits for the first tap. The choice is stored per
// song and the level is built again on the chosen chart; a song with one difficulty shows no
// button. Enter and Space stay the run's start, so the button takes no keyboard focus.
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"

namespace starhop {

class DifficultyChoice : public engine::Component {
public:
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Text> caption;
    engine::Handle<engine::Text> keyHint;  // told of the Up/Down keys when there is a choice
    // Builds the level again once the choice is stored; unset: loads the active scene again.
    std::function<void()> rebuildLevel;

    void Start() override;
    void Update() override;

    // The next (`step` 1) or previous (-1) difficulty, round the ends.
    void Step(int step);
    [[nodiscard]] const std::vector<std::string>& difficulties() const { return difficulties_; }
    [[nodiscard]] const std::string& current() const { return current_; }

    // What the button shows for a band: "SuperEasy" as "SUPER EASY".
    [[nodiscard]] static std::string Shown(const std::string& band);

private:
    std::vector<std::string> difficulties_;
    std::string current_;
};

}  // namespace starhop
