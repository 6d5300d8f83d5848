// Dropping files on the song list: a progress bar while the import runs off the main thread,
// the song in the list afterwards with a mark and a Remove button, a clear message on failure.
#include "game/song_import_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/dropped_files.h"
#include "engine/files.h"
#include "engine/player_prefs.h"
#include "engine/scene_manager.h"
#include "engine/ui_button.h"
#include "engine/ui_rect_transform.h"
#include "game/game_content.h"
#include "game/scene_registration.h"
#include "game/song_import_job.h"
#include "level/sound_manager.h"
#include "screens/item_song.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "services/privacy_consent.h"
#include "tests/import/import_fixture.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

// SetUp boots the game with its real content and waits until the song list is the active scene.
// Tests then drop files or tap buttons, run frames, and compare the live catalogue with the number
// of built-in songs counted at the start.
class SongImportControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The preferences are bound to this test's folder before the first write, so the answers
        // recorded below go there.
        ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
        PrivacyConsent::Record(true, true);        // answered before: the loading screen goes on
        engine::PlayerPrefs::SetInt("landau", 1);  // not the first launch: the song list opens
        PlayerProgressController::setFirtApp(1);
        std::string error;
        std::optional<GameContent> loaded = LoadGameContent(&error);
        ASSERT_TRUE(loaded) << error;
        // The count is taken before the content is moved into the shared pointer, after which
        // `loaded` no longer has a catalogue to rely on.
        builtIn_ = loaded->catalogue->songs.size();
        RegisterScenes(std::make_shared<const GameContent>(std::move(*loaded)));
        ASSERT_TRUE(engine::FrameLoop::Boot());
        Seconds(3.5);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
        controller_ = engine::FindFirstObjectByType<SongImportController>();
        ASSERT_NE(controller_, nullptr);
    }

    // Frames until the import running now has ended and its outcome is shown.
    void UntilImported() {
        // The import works on another thread in real time, so the limit uses the steady clock and
        // not the game's frame time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // This frame lets the controller pick up a dropped file and start the job. Without it
        // Busy() could still be false and the loop would end at once.
        Frames(1);
        while (SongImportJob::Busy() && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            // The short sleep leaves the worker time to run and keeps the loop from racing through
            // thousands of frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Frames(2);
    }

    [[nodiscard]] std::string Label() const { return controller_->label.Get()->text; }
    // The catalogue is looked up on every call, so a check after an import or a removal sees the
    // list as it is then.
    [[nodiscard]] static const DataSong& Live() { return *SoundManager::Instance()->dataSong; }

    std::size_t builtIn_ = 0;
    SongImportController* controller_ = nullptr;
};

TEST_F(SongImportControllerTest, ADroppedFileIsImportedUnderAProgressBarAndCanBeRemovedAgainWithTwoTaps) {
    const std::filesystem::path file = folder_ / "mine.wav";
    ASSERT_TRUE(testing::WriteSong(file, testing::ShortSong(110, 30), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    engine::AddDroppedFile(file);
    Frames(1);
    // A quick import may have finished within that one frame, so full progress is accepted as well
    // as a running job.
    ASSERT_TRUE(SongImportJob::Busy() || SongImportJob::Progress() == 1.0F);
    EXPECT_TRUE(controller_->panel.Get()->activeSelf());
    // rfind from position 0 tests for a prefix, which leaves the rest of the label free to change
    // with the progress.
    EXPECT_EQ(Label().rfind("Importing mine.wav", 0), 0U) << Label();

    UntilImported();
    ASSERT_EQ(Live().songs.size(), builtIn_ + 1);
    // This reference points into the live list, so it is used only before the song is removed.
    const Song& song = Live().songs.back();
    EXPECT_EQ(song.s_Name, "mine");
    // The new song's id equals its index: after ten built-in songs with indices 0 to 9 it would be
    // 10.
    EXPECT_EQ(song.id, static_cast<int>(builtIn_));
    EXPECT_FALSE(song.importId.empty());
    EXPECT_EQ(Label().rfind("Imported \"mine\": 110 BPM, ", 0), 0U) << Label();
    EXPECT_TRUE(controller_->panel.Get()->activeSelf());
    Seconds(SongImportController::kMessageSeconds + 0.1);
    EXPECT_FALSE(controller_->panel.Get()->activeSelf()) << "the message goes after a while";

    // The new entry is marked and offers removal; the built-in ones do not.
    ASSERT_NE(controller_->list.Get()->ShowEntry(static_cast<int>(builtIn_)), nullptr);
    Seconds(1.0 / 60);
    std::vector<engine::Button*> buttons;
    engine::FindObjectsByType(buttons);
    engine::Button* remove = nullptr;
    int removeButtons = 0;
    // The search covers every button in the scene, so a count of exactly one shows that no
    // built-in card on screen offers removal.
    for (engine::Button* button : buttons) {
        if (button->gameObject().name() != "BtnRemove") continue;
        ++removeButtons;
        remove = button;
    }
    ASSERT_EQ(removeButtons, 1);
    // It keeps clear of the card's title and heart and stays on the card.
    const auto screenRect = [](const engine::GameObject& object) {
        return object.GetComponent<engine::RectTransform>()->ScreenRect();
    };
    // Two rectangles are apart when one ends before the other begins on either axis. Touching
    // edges count as apart: x from 0 to 10 and x from 10 to 20 pass, since 0 + 10 <= 10.
    const auto apart = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
    };
    // The button's parent is the card itself, which gives the title, heart and play button of the
    // same entry.
    const auto& card = *remove->transform().parent()->gameObject().GetComponent<ItemSong>();
    const engine::Rect removeRect = screenRect(remove->gameObject());
    EXPECT_TRUE(apart(removeRect, screenRect(card.btnLike.Get()->gameObject())));
    EXPECT_TRUE(apart(removeRect, screenRect(card.txtName.Get()->gameObject())));
    EXPECT_TRUE(apart(removeRect, screenRect(card.btnPlayGame.Get()->gameObject())));
    const engine::Rect cardRect = screenRect(card.gameObject());
    // Two opposite corners are enough, because both rectangles are aligned to the axes.
    EXPECT_TRUE(cardRect.Contains({removeRect.x, removeRect.y}) &&
                cardRect.Contains({removeRect.x + removeRect.width, removeRect.y + removeRect.height}));
    // The song is selected before it is removed, so the later check can show that the selection
    // falls back to 0.
    PlayerProgressController::SetMusicPlay(static_cast<int>(builtIn_));
    // One tap only asks; the question lapses, and a tap then asks again; a second tap removes.
    const auto caption = [&] {
        return remove->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text;
    };
    const std::string layoutCaption = caption();
    remove->Click();
    Frames(2);
    EXPECT_EQ(Live().songs.size(), builtIn_ + 1) << "a single tap removes nothing";
    EXPECT_EQ(caption(), "Sure?");
    Seconds(SongImportController::kConfirmSeconds + 0.1);
    EXPECT_EQ(caption(), layoutCaption) << "the question lapses";
    // This tap comes after the question lapsed, so it must count as a first tap. Only the next one
    // removes the song.
    remove->Click();
    Frames(2);
    ASSERT_EQ(Live().songs.size(), builtIn_ + 1) << "a tap after the question lapsed asks again";
    remove->Click();
    Frames(2);
    EXPECT_EQ(Live().songs.size(), builtIn_);
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 0) << "the removed song was selected";
    EXPECT_EQ(Label(), "Removed \"mine\"");
    // The song must be gone from the stored library too, not only from the list on screen.
    EXPECT_TRUE(UserLibrary().Songs().empty());
}

TEST_F(SongImportControllerTest, FailuresOfSeveralDroppedFilesEachStayUntilTappedAway) {
    const std::filesystem::path first = folder_ / "notes.mp3";
    // The two files fail for different reasons: this one exists but holds plain text, and the
    // second is never created. The temporary stream closes at the end of the statement, so the
    // text is on disk before the drop.
    std::ofstream(first) << "no music here";
    const std::filesystem::path second = folder_ / "missing.ogg";
    engine::AddDroppedFile(first);
    engine::AddDroppedFile(second);
    // One wait is needed for each file, since a wait ends as soon as no import is running.
    UntilImported();
    UntilImported();
    EXPECT_EQ(Live().songs.size(), builtIn_);
    Seconds(10);  // long past a message that goes by itself
    ASSERT_EQ(controller_->MessagesWaiting(), 2U);
    // Named as dropped, the reason wrapped onto lines of the panel's width.
    std::string label = Label();
    // Line breaks become spaces in this copy, so the comparison does not depend on where the text
    // wraps. The wrapping is checked on the untouched label below.
    std::replace(label.begin(), label.end(), '\n', ' ');
    EXPECT_EQ(label.rfind("Cannot import: notes.mp3: not an audio file this game can read", 0), 0U) << label;
    EXPECT_NE(label.find("(tap: next of 2)"), std::string::npos) << label;
    EXPECT_NE(Label().find('\n'), std::string::npos) << Label();
    // The panel carries the button itself, so this is a tap on the message. It drops the first
    // failure, and the second then shows without a count because it is the last.
    controller_->panel.Get()->GetComponent<engine::Button>()->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(Label(), "Cannot import: missing.ogg: no such file  (tap to close)");
    controller_->panel.Get()->GetComponent<engine::Button>()->onClick.Invoke();
    Frames(1);
    EXPECT_FALSE(controller_->panel.Get()->activeSelf());
}

// Quitting asks a running import to stop: it ends at once and leaves no part file.
TEST_F(SongImportControllerTest, QuittingCancelsARunningImportAndCleansItsPartFile) {
    const std::filesystem::path file = folder_ / "long.wav";
    // Two minutes of audio give the import enough work to be still running when Cancel is called.
    ASSERT_TRUE(testing::WriteSong(file, testing::ShortSong(120, 120), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::filesystem::path library = folder_ / "cancel-library";
    // The job is started directly and no frame runs afterwards, so the controller cannot collect
    // the outcome before the test does.
    ASSERT_TRUE(SongImportJob::Start(file, library));
    const auto started = std::chrono::steady_clock::now();
    SongImportJob::Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // Cancel returns only once the job has ended, so this holds straight away with no waiting
    // loop.
    EXPECT_FALSE(SongImportJob::Busy());
    const std::optional<SongImportOutcome> outcome = SongImportJob::TakeOutcome();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->result);
    EXPECT_NE(outcome->error.find("the import was cancelled"), std::string::npos) << outcome->error;
    std::vector<std::filesystem::path> left;
    // The cancelled import may not have created the folder at all, in which case there is nothing
    // to look through.
    if (engine::ListDirectory(library, left)) {
        for (const auto& entry : left) EXPECT_EQ(entry.filename().string().find(".part"), std::string::npos) << entry;
    }
}

}  // namespace
}  // namespace starhop
