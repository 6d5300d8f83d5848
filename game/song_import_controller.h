#pragma once
// The song list's side of importing: a file dropped on the window is imported off the main
// thread under a progress bar, then stands in the list; imported entries carry a mark and a
// Remove button. The live catalogue (the SoundManager's) changes with them.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "screens/list_song_controller.h"

namespace starhop {

class SongImportController : public engine::Component {
public:
    static constexpr float kMessageSeconds = 5;

    engine::Handle<ListSongController> list;
    engine::Handle<engine::GameObject> panel;
    engine::Handle<engine::Image> fill;
    engine::Handle<engine::Text> label;
    std::filesystem::path libraryFolder;  // empty: <data dir>/imported

    void Update() override;
    // Removes imported song `song` (a catalogue index) from the library and the list.
    void RemoveImported(int song);

    // The progress panel at the bottom of `canvas`, with the controller on it.
    static SongImportController& Build(engine::GameObject& canvas, ListSongController& songList);

private:
    void Finish(const struct SongImportOutcome& outcome);
    void MarkImportedEntries();
    void ShowMessage(const std::string& text);

    std::vector<std::filesystem::path> queue_;
    float messageLeft_ = 0;
};

}  // namespace starhop
