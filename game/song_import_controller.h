#pragma once
// The song list's side of importing: a file dropped on the window is imported off the main
// thread under a progress bar, then stands in the list; imported entries carry a mark and a
// Remove button. The live catalogue (the SoundManager's) changes with them. What an import had
// to say waits in a queue: a failure or a warning stays until the player taps it away (several
// dropped files never hide each other's messages); a plain success goes by itself.
#include <deque>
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
    // A Remove tap asks to be confirmed by a second tap within this long, so a stray tap loses no song.
    static constexpr float kConfirmSeconds = 3;

    engine::Handle<ListSongController> list;
    engine::Handle<engine::GameObject> panel;
    engine::Handle<engine::Image> fill;
    engine::Handle<engine::Text> label;
    std::filesystem::path libraryFolder;  // empty: <data dir>/imported

    void Update() override;
    // Removes imported song `song` (a catalogue index) from the library and the list.
    void RemoveImported(int song);
    // Closes the message shown (the panel's tap); the next one waiting shows.
    void DismissMessage();
    [[nodiscard]] std::size_t MessagesWaiting() const { return messages_.size(); }

    // The progress panel at the bottom of `canvas`, with the controller on it.
    static SongImportController& Build(engine::GameObject& canvas, ListSongController& songList);

private:
    void Finish(const struct SongImportOutcome& outcome);
    void MarkImportedEntries();
    // `stays`: until tapped away; otherwise for kMessageSeconds.
    void ShowMessage(const std::string& text, bool stays = false);
    void ShowPanel();
    void PressRemove(int song, engine::Handle<engine::Text> caption);
    void Disarm();

    struct Message {
        std::string text;
        bool stays = false;
    };
    std::vector<std::filesystem::path> queue_;
    std::deque<Message> messages_;
    float messageLeft_ = 0;    // for the front message when it goes by itself
    std::string shownText_;    // the front message as it was last wrapped
    std::string wrappedText_;  // and wrapped to the panel's width
    // The song whose Remove waits for its confirming tap, and that button's caption as the layout set it.
    int armedSong_ = -1;
    float armedLeft_ = 0;
    engine::Handle<engine::Text> armedCaption_;
    std::string armedCaptionText_;
};

}  // namespace starhop
