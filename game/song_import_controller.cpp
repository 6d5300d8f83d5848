/*
 * Carries dropped files through a queue into the import job, one at a time, and turns each outcome
 * into a changed song catalogue, messages on a panel and a reloaded list. Update drives this each
 * frame: it collects files, takes a finished outcome before starting the next job, ages the front
 * message and a pending removal, and gives imported entries a remove button. Finish and
 * RemoveImported both change a copy of the catalogue and publish it through UseCatalogue before
 * the list reloads, since song numbers are positions in it.
 */
#include "game/song_import_controller.h"

#include <cmath>
#include <cstdio>

#include "engine/dropped_files.h"
#include "engine/font_metrics.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui_button.h"
#include "engine/ui_rect_transform.h"
#include "game/scene_nodes.h"
#include "game/screen_layouts.h"
#include "game/song_import_job.h"
#include "import/user_songs.h"
#include "level/sound_manager.h"
#include "screens/item_song.h"
#include "screens/player_progress_controller.h"

namespace starhop {

namespace {
constexpr const char* kMarkName = "ImportedMark";
constexpr const char* kImportedLayout = "screens/imported_song.json";
constexpr float kMessageFontSize = 34;
constexpr float kMessageWidth = 940;
constexpr std::size_t kNameInMessage = 48;  // characters of a song's name a message repeats

// At most `most` characters, the rest replaced by an ellipsis; never cut inside a character.
std::string Shortened(const std::string& text, std::size_t most) {
    // `at` counts bytes while `count` counts decoded characters: with `most` 3, "häuser" stops at
    // byte 4 and gives "häu" followed by the ellipsis.
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size() && count < most; ++count) (void)engine::DecodeUtf8(text, at);
    return at < text.size() ? text.substr(0, at) + "\u2026" : text;
}

// Word-wrapped to the panel's width, so a long reason is read whole rather than shrunk.
std::string Wrapped(const std::string& text) {
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        // When no space is left find gives npos, which min turns into the end of the text, so the
        // last word is taken and the loop ends.
        const std::size_t space = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, space - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word wider than the panel still gets a line of its own, as an empty line is never
        // broken.
        if (!line.empty() && engine::PreferredWidth(longer, kMessageFontSize) > kMessageWidth) {
            out += (out.empty() ? "" : "\n") + line;
            line = word;
        } else {
            line = longer;
        }
        start = space + 1;
    }
    if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// An import's errors and warnings name the file by its whole path; the panel by its name.
std::string NamedByFile(const std::string& text, const std::filesystem::path& file) {
    const std::string path = file.string();
    // Only a path at the very start is replaced: "/music/a.ogg: too short" becomes "a.ogg: too
    // short", and other text passes unchanged.
    return text.rfind(path, 0) == 0 ? file.filename().string() + text.substr(path.size()) : text;
}

// Rounded before it is split, so the seconds never read 60: 59.7 gives "1:00" and 83.6 gives
// "1:24".
std::string Length(float seconds) {
    const auto whole = static_cast<long>(std::lround(seconds));
    char text[48];
    std::snprintf(text, sizeof(text), "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The live catalogue, to be changed by copy: it is shared read-only with whoever holds it.
DataSong CatalogueCopy() {
    const SoundManager* sound = SoundManager::Instance();
    return sound != nullptr && sound->dataSong ? *sound->dataSong : DataSong{};
}

// Publishes a changed catalogue by swapping the shared pointer, so whoever holds the old one keeps
// it unchanged. Ids are rewritten to match positions: with number 1 of three songs removed, the
// song that was 2 becomes 1. Without a sound manager nothing happens.
void UseCatalogue(DataSong catalogue) {
    SoundManager* sound = SoundManager::Instance();
    if (sound == nullptr) return;
    for (std::size_t i = 0; i < catalogue.songs.size(); ++i) catalogue.songs[i].id = static_cast<int>(i);
    // Song numbers may have moved: the preview restarts from scratch.
    sound->StopMusic();
    sound->idOldPlaying = -1;
    sound->dataSong = std::make_shared<const DataSong>(std::move(catalogue));
}
}  // namespace

SongImportController& SongImportController::Build(engine::GameObject& canvas, ListSongController& songList) {
    engine::GameObject& box = UiNode("ImportPanel", canvas, {0, 150}, {1000, 270});
    auto& boxRect = *box.GetComponent<engine::RectTransform>();
    // Both anchors sit at the middle of the canvas's bottom edge, so the 150 given above counts
    // upwards from there.
    boxRect.anchorMin = {0.5F, 0};
    boxRect.anchorMax = {0.5F, 0};
    box.AddComponent<engine::Image>().color = {0.08F, 0.1F, 0.2F, 0.92F};
    engine::GameObject& track = UiNode("ImportTrack", box, {0, -110}, {900, 24});
    track.AddComponent<engine::Image>().color = {0.25F, 0.28F, 0.4F, 1};
    auto& bar = UiNode("ImportFill", track, {0, 0}, {900, 24}).AddComponent<engine::Image>();
    bar.color = {0.35F, 0.85F, 1, 1};
    auto& text = UiNode("ImportText", box, {0, 18}, {960, 210}).AddComponent<engine::Text>();
    text.fontSize = kMessageFontSize;
    // The bar and the text let taps through to the box, whose button dismisses the message.
    for (engine::Graphic* graphic : {static_cast<engine::Graphic*>(&bar), static_cast<engine::Graphic*>(&text)}) {
        graphic->raycastTarget = false;
    }
    box.SetActive(false);
    // The controller lives on the canvas, not on the box, which ShowPanel switches off whenever
    // there is nothing to show.
    auto& controller = canvas.AddComponent<SongImportController>();
    const engine::Handle<SongImportController> self(&controller);
    box.AddComponent<engine::Button>().onClick.AddListener([self] {
        if (SongImportController* shown = self.Get()) shown->DismissMessage();
    });
    controller.list = engine::Handle<ListSongController>(&songList);
    controller.panel = engine::Handle<engine::GameObject>(&box);
    controller.fill = engine::Handle<engine::Image>(&bar);
    controller.label = engine::Handle<engine::Text>(&text);
    return controller;
}

void SongImportController::Update() {
    for (std::filesystem::path& file : engine::TakeDroppedFiles()) queue_.push_back(std::move(file));
    if (!SongImportJob::Busy()) {
        if (std::optional<SongImportOutcome> outcome = SongImportJob::TakeOutcome()) Finish(*outcome);
        // A file leaves the queue only when Start accepts it; a refused one stays in front and is
        // tried again on a later frame.
        if (!queue_.empty() && SongImportJob::Start(queue_.front(), libraryFolder)) queue_.erase(queue_.begin());
    }
    // Only a front message that may expire uses up time; one that stays waits for a tap and holds
    // back those behind it. Unscaled time keeps the countdown independent of the game's time
    // scale.
    if (!messages_.empty() && !messages_.front().stays) {
        messageLeft_ -= engine::Time::unscaledDeltaTime();
        if (messageLeft_ <= 0) DismissMessage();
    }
    ShowPanel();
    if (armedLeft_ > 0) {
        armedLeft_ -= engine::Time::unscaledDeltaTime();
        if (armedLeft_ <= 0) Disarm();
    }
    MarkImportedEntries();
}

void SongImportController::ShowPanel() {
    const bool busy = SongImportJob::Busy();
    engine::GameObject* box = panel.Get();
    if (box != nullptr) box->SetActive(busy || !messages_.empty());
    // With no job running the bar stands full behind the message.
    const float progress = busy ? SongImportJob::Progress() : 1.0F;
    if (engine::Image* bar = fill.Get()) bar->SetFillAmount(progress);
    engine::Text* text = label.Get();
    if (text == nullptr) return;
    // The percentage is cut, not rounded: a progress of 0.999 still reads 99 %.
    const std::string importing = busy ? "Importing " +
                                             Shortened(SongImportJob::File().filename().string(), kNameInMessage) +
                                             "  " + std::to_string(static_cast<int>(progress * 100)) + " %"
                                       : std::string();
    if (messages_.empty()) {
        shownText_.clear();
        text->text = importing;
        return;
    }
    const Message& shown = messages_.front();
    std::string message = shown.text;
    // The hint goes with a message that needs a tap or has others behind it: with three waiting it
    // says "next of 3", the shown one included. A lone passing message gets none.
    if (shown.stays || messages_.size() > 1) {
        message +=
            messages_.size() > 1 ? "  (tap: next of " + std::to_string(messages_.size()) + ")" : "  (tap to close)";
    }
    // Wrapping measures the text word by word, so the result is kept and redone only when the
    // message changes.
    if (message != shownText_) {
        shownText_ = message;
        wrappedText_ = Wrapped(message);
    }
    text->text = importing.empty() ? wrappedText_ : wrappedText_ + "\n" + importing;
}

void SongImportController::DismissMessage() {
    if (messages_.empty()) return;
    messages_.pop_front();
    // The next message starts with its full time, however long this one was shown.
    messageLeft_ = kMessageSeconds;
}

// Removal takes two presses: the first arms the button and writes "Sure?" on it, the second within
// kConfirmSeconds removes the song. A press on another button puts the first caption back and arms
// the new one instead.
void SongImportController::PressRemove(int song, engine::Handle<engine::Text> caption) {
    // Confirmed only on the same, still shown button: a list rebuilt meanwhile asks again.
    if (armedSong_ == song && armedLeft_ > 0 && caption.Get() != nullptr && armedCaption_.Get() == caption.Get()) {
        // Disarmed before the removal, because that reloads the list the button belongs to.
        Disarm();
        RemoveImported(song);
        return;
    }
    // Must come before the caption is saved: if this caption still read "Sure?", that would be
    // kept as its normal text.
    Disarm();
    armedSong_ = song;
    armedLeft_ = kConfirmSeconds;
    armedCaption_ = caption;
    if (engine::Text* text = caption.Get()) {
        armedCaptionText_ = text->text;
        text->text = "Sure?";
    }
}

void SongImportController::Disarm() {
    // A caption that is already gone is skipped, and the armed state is reset all the same.
    if (engine::Text* text = armedCaption_.Get()) text->text = armedCaptionText_;
    armedSong_ = -1;
    armedLeft_ = 0;
    armedCaption_ = {};
}

void SongImportController::ShowMessage(const std::string& text, bool stays) {
    // Only a message that finds the queue empty starts the clock; later ones get their time from
    // DismissMessage.
    if (messages_.empty()) messageLeft_ = kMessageSeconds;
    messages_.push_back({text, stays});
    ShowPanel();
}

void SongImportController::Finish(const SongImportOutcome& outcome) {
    if (!outcome.result) {
        engine::LogWarning("import: " + outcome.error);
        ShowMessage("Cannot import: " + NamedByFile(outcome.error, outcome.file), true);
        return;
    }
    const UserLibrary library(libraryFolder);
    std::optional<Song> song = UserSongEntry(library, outcome.result->song);
    if (!song) {
        ShowMessage("Cannot list " + outcome.file.filename().string() + " (see the log)", true);
        return;
    }
    DataSong catalogue = CatalogueCopy();
    bool replaced = false;
    // Importing a song whose id is already listed overwrites it in place, so it keeps its number
    // and no second entry appears.
    for (Song& existing : catalogue.songs) {
        if (existing.importId == song->importId) {
            existing = *song;
            replaced = true;
        }
    }
    if (!replaced) catalogue.songs.push_back(std::move(*song));
    UseCatalogue(std::move(catalogue));
    const UserSong& entry = outcome.result->song;
    char tempo[32];
    std::snprintf(tempo, sizeof(tempo), "%.0f BPM, ", static_cast<double>(entry.bpm));
    // Queued before the warnings, so the success is read first. A tempo that is not confident is
    // left out; with one, 120 BPM, 400 beats and 185 seconds read "120 BPM, 400 beats, 3:05".
    ShowMessage("Imported \"" + Shortened(entry.s_Name, kNameInMessage) + "\": " + (entry.bpmConfident ? tempo : "") +
                std::to_string(entry.beats) + " beats, " + Length(entry.seconds));
    for (const std::string& warning : outcome.result->warnings) {
        engine::LogWarning("import: " + warning);
        ShowMessage("Warning: " + NamedByFile(warning, outcome.file), true);
    }
    engine::LogInfo("import: " + outcome.file.string() + " stored as " + outcome.result->audio.string());
    if (ListSongController* songList = list.Get()) songList->ReloadListSong();
}

void SongImportController::RemoveImported(int song) {
    DataSong catalogue = CatalogueCopy();
    if (song < 0 || static_cast<std::size_t>(song) >= catalogue.songs.size()) return;
    // A copy, because the name is still needed for the message after the erase below.
    const Song removed = catalogue.songs[static_cast<std::size_t>(song)];
    // A song without an import id did not come from the library, so there is nothing to remove.
    if (removed.importId.empty()) return;
    UserLibrary library(libraryFolder);
    try {
        // An id the library no longer holds is only logged, and the entry still leaves the list.
        // An exception returns early, with catalogue and selection untouched.
        if (!library.Remove(removed.importId))
            engine::LogWarning("import: \"" + removed.s_Name + "\" was no longer stored");
    } catch (const std::exception& error) {
        ShowMessage(std::string("Cannot remove: ") + error.what(), true);
        return;
    }
    catalogue.songs.erase(catalogue.songs.begin() + song);
    // The selection follows its song; the removed song's selection falls back to the first.
    const int selected = PlayerProgressController::MusicPlay();
    // Both tests use the number read before any change: removing song 3 turns a selection of 5
    // into 4 and of 3 into 0, and leaves 1 alone.
    if (selected == song) PlayerProgressController::SetMusicPlay(0);
    if (selected > song) PlayerProgressController::SetMusicPlay(selected - 1);
    UseCatalogue(std::move(catalogue));
    ShowMessage("Removed \"" + Shortened(removed.s_Name, kNameInMessage) + "\"");
    if (ListSongController* songList = list.Get()) songList->ReloadListSong();
}

// Runs each frame, so entries the list has built since the last one get their mark and button
// without the list knowing about imports.
void SongImportController::MarkImportedEntries() {
    ListSongController* songList = list.Get();
    const SoundManager* sound = SoundManager::Instance();
    if (songList == nullptr || sound == nullptr || !sound->dataSong) return;
    const auto& songs = sound->dataSong->songs;
    for (const engine::Handle<ItemSong>& built : songList->BuiltEntries()) {
        ItemSong* entry = built.Get();
        if (entry == nullptr || entry->gameObject().IsPendingDestroy()) continue;
        if (entry->idsong < 0 || static_cast<std::size_t>(entry->idsong) >= songs.size()) continue;
        if (songs[static_cast<std::size_t>(entry->idsong)].importId.empty()) continue;
        engine::Transform& item = entry->transform();
        // The mark child itself records that an entry is done, which keeps the repeated calls from
        // adding a second button.
        bool marked = false;
        for (int c = 0; c < item.childCount(); ++c)
            marked = marked || item.GetChild(c)->gameObject().name() == kMarkName;
        if (marked) continue;
        // The looks come from the layout; the code keeps only what the button does.
        UiNode(kMarkName, entry->gameObject()).AddComponent<engine::Text>().raycastTarget = false;
        engine::GameObject& remove = UiNode("BtnRemove", entry->gameObject());
        remove.AddComponent<engine::Image>();
        auto& caption = UiNode("Caption", remove).AddComponent<engine::Text>();
        caption.raycastTarget = false;
        // Applied once the mark, the button and its caption exist, since a layout only dresses
        // widgets already in the tree.
        ApplyScreenLayout(entry->gameObject(), kImportedLayout);
        const engine::Handle<SongImportController> self(this);
        const engine::Handle<ItemSong> pressed(entry);
        const engine::Handle<engine::Text> shown(&caption);
        remove.AddComponent<engine::Button>().onClick.AddListener([self, pressed, shown] {
            SongImportController* controller = self.Get();
            ItemSong* target = pressed.Get();
            // The song number is read from the entry at the press, not captured when the button
            // was made.
            if (controller != nullptr && target != nullptr) controller->PressRemove(target->idsong, shown);
        });
    }
}

}  // namespace starhop
