/*
 * Drives CanvasController through the result panel of a level and checks what it shows, stores and
 * loads. The panel tests set player progress, call Load to build the scene in code, press buttons
 * or call the controller directly, then read sprites, captions, stored progress, reported clicks
 * or the active scene. No rewarded video runs: the fixture keeps the two callbacks and a test
 * calls the one for the outcome it wants. Scene changes wait for the end of a frame, so tests run
 * frames before reading the active scene. The last test covers word wrapping alone, without a
 * scene.
 */
#include "screens/canvas_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "engine/animator.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "level/auto_round.h"
#include "level/game_manager.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "screens/timed_note.h"
#include "tests/screens/screens_fixture.h"

namespace starhop {
namespace {

// The result panel of a level: the two suggestion slots and the buttons, in a scene "Level"
// (build index 1) among "ListSong" (0) and "MainGameTheme1" (2).
class SuggestionSlots : public testing::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The list and game scenes stay empty because tests just check that they became active;
        // "Level" alone builds objects.
        engine::SceneManager::Register(kListSongScene, 0, [] {});
        engine::SceneManager::Register("Level", 1, [this] { Build(); });
        engine::SceneManager::Register(kLevelScene, 2, [] {});
    }

    // Loads the level with a catalogue of `songs` and the selected song `current`.
    CanvasController& Load(int songs, int current) {
        // Progress goes in before the scene loads, because the slots are already filled when Load
        // returns. A test that wants locked or liked songs has to store that before calling Load
        // as well.
        Catalogue(songs);
        PlayerProgressController::SetMusicPlay(current);
        engine::SceneManager::LoadScene("Level");
        Frames(2);  // loaded at the end of the first frame, started in the second
        return CanvasController::Instance();
    }

    // Runs on each load of "Level", a reload included, and wires by hand the fields the controller
    // reads. It captures the fixture, so video requests from any of these canvases land in the
    // same counter and callbacks.
    void Build() {
        engine::GameObject::Create("GameManager").AddComponent<GameManager>();
        engine::GameObject& root = engine::GameObject::Create("Canvas");
        auto& canvas = root.AddComponent<CanvasController>();
        canvas.grantContinueWithoutVideo = false;
        // Records the request instead of playing a video. The outcome stays open until a test
        // calls onWatched_ or onFailed_, and a second request replaces both callbacks.
        canvas.requestRewardedVideoForContinue = [this](std::function<void()> watched, std::function<void()> failed) {
            ++videoRequests_;
            onWatched_ = std::move(watched);
            onFailed_ = std::move(failed);
        };
        engine::GameObject& endgame = engine::GameObject::Create("EndgamePanel", &root.transform());
        // The song slots are children of this panel, so while it is inactive they are inactive in
        // the hierarchy too, whatever their own activeSelf says.
        endgame.SetActive(false);
        canvas.endgamePanel = engine::Handle<engine::GameObject>(&endgame);
        canvas.txtNameSong = engine::Handle<engine::Text>(
            &engine::GameObject::Create("TxtNameSong", &endgame.transform()).AddComponent<engine::Text>());
        canvas.txtScore = engine::Handle<engine::Text>(
            &engine::GameObject::Create("TxtScore", &endgame.transform()).AddComponent<engine::Text>());
        for (std::size_t k = 0; k < 2; ++k) {
            ItemSong& item = ItemSong::Create("ItemNewSong" + std::to_string(k), &endgame.transform());
            // Picture reads the Image next to a button without a null check, so the heart needs
            // one here before a test can ask for its sprite.
            item.btnLike.Get()->gameObject().AddComponent<engine::Image>();
            canvas.itemNewSong[k] = engine::Handle<ItemSong>(&item);
            canvas.obItemNewSong[k] = engine::Handle<engine::GameObject>(&item.gameObject());
        }
        engine::GameObject& text = engine::GameObject::Create("ScoreText", &root.transform());
        text.AddComponent<engine::RectTransform>();
        canvas.scoreText = engine::Handle<engine::Text>(&text.AddComponent<engine::Text>());
        engine::GameObject& icon = engine::GameObject::Create("ScoreIcon", &root.transform());
        // Starts away from any position the score test expects, so an icon that was never moved
        // cannot pass.
        icon.AddComponent<engine::RectTransform>().SetAnchoredPosition({300, 300});
        canvas.scoreIcon = engine::Handle<engine::Image>(&icon.AddComponent<engine::Image>());
        // Sprites are compared as strings; each name differs, so Picture tells exactly which field
        // a slot took its sprite from.
        canvas.spBtnPlay = "play";
        canvas.spBtnRewars = "rewards";
        canvas.spCDOpen = "cd_open";
        canvas.spCDLock = "cd_lock";
        canvas.spHeartLike = "heart-like";
        canvas.spHeartNolike = "heart-nolike";
        engine::GameObject& note = engine::GameObject::Create("NoVideoNote", &endgame.transform());
        canvas.noVideoResultNote = engine::Handle<TimedNote>(&note.AddComponent<TimedNote>());
        note.SetActive(false);
    }

    // The slots take presses once the result panel shows.
    static void ShowResult() { CanvasController::Instance().endgamePanel.Get()->SetActive(true); }
    // This and the helpers below go through Instance() or SoundManager again on each call, so they
    // follow a reloaded level, unlike a reference kept from an earlier Load. They dereference
    // handles unchecked and need a loaded level.
    static ItemSong& Slot(std::size_t k) { return *CanvasController::Instance().itemNewSong[k].Get(); }
    static AutoRound& Disc(std::size_t k) { return *Slot(k).btnPlayMusic.Get()->GetComponent<AutoRound>(); }
    static engine::Animator& Pulse(std::size_t k) {
        return *Slot(k).btnPlayGame.Get()->GetComponent<engine::Animator>();
    }
    static std::string Picture(const engine::Handle<engine::Button>& b) {
        return b.Get()->GetComponent<engine::Image>()->sprite;
    }
    // Id of the song being previewed, -1 when there is none.
    static int Playing() { return SoundManager::Instance()->idOldPlaying; }

    int videoRequests_ = 0;
    std::function<void()> onWatched_;
    std::function<void()> onFailed_;
};

TEST_F(SuggestionSlots, ThreeSongsAlwaysSuggestTheTwoOthersInEitherOrder) {
    std::set<std::pair<int, int>> seen;
    // With song 1 selected out of 0, 1 and 2, just the pairs (0, 2) and (2, 0) are legal.
    // Reseeding before each load varies the draw but keeps every run repeatable.
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        engine::Random::InitState(seed);
        CanvasController& canvas = Load(3, 1);
        const std::pair<int, int> shown{Slot(0).idsong, Slot(1).idsong};
        EXPECT_TRUE(shown == std::pair(0, 2) || shown == std::pair(2, 0)) << shown.first << "," << shown.second;
        EXPECT_EQ(Slot(0).index, 0);
        EXPECT_EQ(Slot(1).index, 1);
        // Once the slots are filled, count and itemSong are left on the second one.
        EXPECT_EQ(canvas.count, 1);
        EXPECT_EQ(canvas.itemSong.Get(), &Slot(1));
        seen.insert(shown);
    }
    // The checks above admit two pairs, so a set of size 2 means each order came up at least once
    // in the 40 seeds.
    EXPECT_EQ(seen.size(), 2u) << "both orders occur";
}

TEST_F(SuggestionSlots, LargeCatalogueNeverSuggestsTheCurrentSongOrOneSongTwice) {
    // Five songs are left to draw from, so unlike the three-song case a repeat between the slots
    // has to be ruled out by the selection itself.
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        engine::Random::InitState(seed);
        Load(6, 4);
        EXPECT_NE(Slot(0).idsong, 4);
        EXPECT_NE(Slot(1).idsong, 4);
        EXPECT_NE(Slot(0).idsong, Slot(1).idsong);
    }
}

TEST_F(SuggestionSlots, TooSmallCatalogueHidesTheSlotsItCannotFill) {
    struct Case {
        int songs;
        int current;
        bool slot0;
        bool slot1;
        int first;
    };
    // The selected song is never offered, so a catalogue of n songs can fill n - 1 slots. With two
    // songs, selecting 0 leaves song 1 for the first slot and selecting 1 leaves song 0; with one
    // or none, both slots hide.
    for (const Case c : {Case{2, 0, true, false, 1}, Case{2, 1, true, false, 0}, Case{1, 0, false, false, 0},
                         Case{0, 0, false, false, 0}}) {
        // Has to exist before Load, since the message is written while the level starts.
        engine::LogCapture log;
        Load(c.songs, c.current);
        EXPECT_EQ(Slot(0).gameObject().activeSelf(), c.slot0) << c.songs;
        EXPECT_EQ(Slot(1).gameObject().activeSelf(), c.slot1) << c.songs;
        // A hidden slot has no meaningful song, so `first` is compared for a shown slot only.
        if (c.slot0) {
            EXPECT_EQ(Slot(0).idsong, c.first);
        }
        EXPECT_TRUE(log.Contains("suggestions need three songs, the catalogue has " + std::to_string(c.songs)));
    }
}

TEST_F(SuggestionSlots, SlotsShowTheUnlockKindScoreAndRank) {
    // Song 0 is made locked and song 2 keeps the default, open kind, so one load shows both looks
    // side by side.
    PlayerProgressController::setTypeMusic(0, TypeSong::Ad);
    PlayerProgressController::setHigScoreMusic(0, 12);
    PlayerProgressController::setHigScoreMusic(2, 340);
    PlayerProgressController::setRankMusic(2, 2);
    engine::Random::InitState(1);
    Load(3, 1);
    for (std::size_t k = 0; k < 2; ++k) {
        const ItemSong& slot = Slot(k);
        // The draw decides which slot holds which song, so expectations follow the song id and not
        // the slot number.
        const bool locked = slot.idsong == 0;
        SCOPED_TRACE(slot.idsong);
        EXPECT_EQ(Picture(slot.btnPlayMusic), locked ? "cd_lock" : "cd_open");
        EXPECT_EQ(Picture(slot.btnPlayGame), locked ? "rewards" : "play");
        EXPECT_EQ(slot.groupStar.Get()->activeSelf(), !locked);
        EXPECT_EQ(slot.txtViewVideo.Get()->activeSelf(), locked);
        EXPECT_EQ(slot.PlayCaption()->text, locked ? "Ad" : "Play");
        EXPECT_EQ(slot.txtName.Get()->text, locked ? "Song 0" : "Song 2");
        EXPECT_EQ(slot.txtScore.Get()->text, locked ? "12" : "340");
        // Rank 2 lights stars 0 and 1 and leaves star 2 dark. The locked song has no lit star.
        for (int star = 0; star < 3; ++star) EXPECT_EQ(slot.LitStar(star)->activeSelf(), !locked && star < 2);
    }
}

TEST_F(SuggestionSlots, ALockedSuggestionUnlocksOnlyWhenItsVideoIsWatched) {
    // Both possible suggestions are locked, so slot 0 is locked whichever way the draw falls.
    PlayerProgressController::setTypeMusic(0, TypeSong::Ad);
    PlayerProgressController::setTypeMusic(2, TypeSong::Ad);
    CanvasController& canvas = Load(3, 1);
    ShowResult();
    const int song = Slot(0).idsong;
    const TimedNote& note = *canvas.noVideoResultNote.Get();
    // The press only sends a request and remembers the song in idSongNew; the stored kind changes
    // when the watched callback arrives.
    Slot(0).btnPlayGame.Get()->Click();
    EXPECT_EQ(videoRequests_, 1);
    EXPECT_TRUE(canvas.viewVideoUnlockSong);
    EXPECT_EQ(canvas.idSongNew, song);
    EXPECT_EQ(Slot(0).PlayCaption()->text, "Ad") << "nothing is unlocked before the video is watched";
    EXPECT_EQ(PlayerProgressController::getTypeMusic(song), TypeSong::Ad);
    EXPECT_EQ(ButtonClicks(), (std::vector<std::string>{"btnPlayClick"}));

    onFailed_();
    EXPECT_EQ(PlayerProgressController::getTypeMusic(song), TypeSong::Ad) << "a failed video unlocks nothing";
    EXPECT_TRUE(note.shown());

    Slot(0).btnPlayGame.Get()->Click();
    // Stops the test unless a second request came in, because onWatched_ would otherwise still be
    // the callback of the first, failed one.
    ASSERT_EQ(videoRequests_, 2);
    onWatched_();
    EXPECT_EQ(PlayerProgressController::getTypeMusic(song), TypeSong::Default);
    EXPECT_EQ(Slot(0).PlayCaption()->text, "Play");
    EXPECT_EQ(Picture(Slot(0).btnPlayGame), "play");
    EXPECT_EQ(Playing(), song) << "the unlocked song previews";
    EXPECT_TRUE(Disc(0).isRound);

    // Now that the song is open, pressing the slot's background launches it: the choice is stored
    // at once, the scene changes a frame later.
    Slot(0).btnBgSong.Get()->Click();
    EXPECT_EQ(PlayerProgressController::MusicPlay(), song);
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainGameTheme1");
}

TEST_F(SuggestionSlots, WithNoVideoToShowALockedSuggestionStaysLockedAndThePlayerIsTold) {
    PlayerProgressController::setTypeMusic(0, TypeSong::Ad);
    PlayerProgressController::setTypeMusic(2, TypeSong::Ad);
    CanvasController& canvas = Load(3, 1);
    // Set after Load because each load builds a new controller. With no video available the press
    // must not reach the request hook at all, hence the count of 0 below.
    canvas.rewardedVideoAvailable = [] { return false; };
    ShowResult();
    const int song = Slot(1).idsong;
    Slot(1).btnPlayGame.Get()->Click();
    EXPECT_EQ(videoRequests_, 0);
    EXPECT_TRUE(canvas.noVideoResultNote.Get()->shown());
    EXPECT_EQ(PlayerProgressController::getTypeMusic(song), TypeSong::Ad);
    EXPECT_EQ(Slot(1).PlayCaption()->text, "Ad");
}

TEST_F(SuggestionSlots, TheHeartOfASuggestionShowsTheStoredLikeAndLikesWithoutLaunching) {
    PlayerProgressController::setLikeMusic(0, 1);
    Load(3, 1);
    ShowResult();
    // Finds the slot that drew song 0, the liked one; with two slots, 1 - liked is the other.
    const std::size_t liked = Slot(0).idsong == 0 ? 0 : 1;
    const std::size_t other = 1 - liked;
    // The pairing to keep: a liked song shows the spHeartNolike sprite, a song without a like
    // shows spHeartLike. Each press flips the stored like and the sprite together.
    EXPECT_EQ(Picture(Slot(liked).btnLike), "heart-nolike");
    EXPECT_EQ(Picture(Slot(other).btnLike), "heart-like");
    Slot(other).btnLike.Get()->Click();
    EXPECT_TRUE(PlayerProgressController::getLikeMusic(Slot(other).idsong));
    EXPECT_EQ(Picture(Slot(other).btnLike), "heart-nolike");
    Slot(liked).btnLike.Get()->Click();
    EXPECT_FALSE(PlayerProgressController::getLikeMusic(0));
    EXPECT_EQ(Picture(Slot(liked).btnLike), "heart-like");
    // Two frames give a wrongly requested scene load the time to take effect and be noticed.
    Frames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Level") << "a heart launches nothing";
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 1);
}

TEST_F(SuggestionSlots, TheDiscOfALockedSuggestionOnlyReportsThePress) {
    PlayerProgressController::setTypeMusic(0, TypeSong::Ad);
    PlayerProgressController::setTypeMusic(2, TypeSong::Ad);
    Load(3, 1);
    ShowResult();
    const int song = Slot(1).idsong;
    Slot(1).btnPlayMusic.Get()->Click();
    EXPECT_EQ(ButtonClicks(), (std::vector<std::string>{"btnPlayMusicClick_idsong_" + std::to_string(song)}));
    // The press is reported with the song id, yet no preview starts, the disc stays still and no
    // video is requested.
    EXPECT_EQ(Playing(), -1);
    EXPECT_FALSE(Disc(1).isRound);
    EXPECT_EQ(PlayerProgressController::getTypeMusic(song), TypeSong::Ad);
    EXPECT_EQ(videoRequests_, 0);
}

TEST_F(SuggestionSlots, PreviewingOneSlotStopsTheOther) {
    Load(3, 1);
    ShowResult();
    Slot(0).btnPlayMusic.Get()->Click();
    // Lets the first disc turn away from zero, so that the check for a rotation of 0 after the
    // switch proves a reset.
    Seconds(0.5);
    EXPECT_TRUE(Disc(0).isRound);
    EXPECT_NE(Disc(0).transform().localEulerAngles().z, 0) << "the disc turns";
    Slot(1).btnPlayMusic.Get()->Click();
    // No frame runs between the press and these checks: stopping one slot and starting the other
    // happens within the click.
    EXPECT_FALSE(Disc(0).isRound);
    EXPECT_EQ(Disc(0).transform().localRotation().EulerAngles().z, 0);
    EXPECT_FALSE(Pulse(0).enabled());
    EXPECT_TRUE(Disc(1).isRound);
    EXPECT_TRUE(Pulse(1).enabled());
    EXPECT_EQ(Playing(), Slot(1).idsong);
    EXPECT_TRUE(SoundManager::Instance()->music.Get()->loop());
}

TEST_F(SuggestionSlots, PlayNewSongUnlocksThroughAVideoThenReloadsTheLevelWithIt) {
    PlayerProgressController::setTypeMusic(0, TypeSong::Ad);
    PlayerProgressController::setTypeMusic(2, TypeSong::Ad);
    CanvasController& canvas = Load(3, 1);
    // Picks the song directly instead of pressing a slot, so the button is tested on its own.
    canvas.idSongNew = 2;
    engine::LogCapture log;
    canvas.btnPlayNewSongClick();
    EXPECT_TRUE(log.Contains("btnPlayNewSongClick =>Ad"));
    EXPECT_TRUE(canvas.viewVideoUnlockSong);
    EXPECT_EQ(videoRequests_, 1);
    EXPECT_EQ(PlayerProgressController::getTypeMusic(2), TypeSong::Ad) << "locked until the video is watched";
    onWatched_();
    EXPECT_EQ(PlayerProgressController::getTypeMusic(2), TypeSong::Default);
    EXPECT_FALSE(canvas.viewVideoUnlockSong);
    EXPECT_FALSE(canvas.endgamePanel.Get()->activeSelf()) << "an unlock video does not continue the run";

    // The same button does two jobs by the stored kind: for an Ad song it asked for a video, and
    // now that song 2 is Default it selects the song and loads the level without a further
    // request.
    canvas.btnPlayNewSongClick();
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 2);
    EXPECT_EQ(videoRequests_, 1);
    Frames(1);
    // Build index 1 is "Level", the scene this started in; a launch from a slot goes to index 2
    // instead.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 1) << "the level reloaded";
    EXPECT_EQ(ButtonClicks(), (std::vector<std::string>{"btnPlayMusicClick_idsong_2", "btnPlayMusicClick_idsong_2"}));
}

TEST_F(SuggestionSlots, ResultButtonsReportAndChangeScene) {
    CanvasController& canvas = Load(3, 1);
    canvas.btnShareClick();
    canvas.btnNothankClick();
    // Load leaves the panel hidden, so the two calls above are what brought it up, with the name
    // of the selected song 1 filled in.
    EXPECT_TRUE(canvas.endgamePanel.Get()->activeSelf());
    EXPECT_EQ(canvas.txtNameSong.Get()->text, "Song 1");
    canvas.btnHomeClick();
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "ListSong");
    EXPECT_EQ(ButtonClicks(), (std::vector<std::string>{"button share", "btnNothanks", "back scenes home"}));
}

TEST_F(SuggestionSlots, ScoreIconSitsLeftOfTheScoreByHalfItsWidthAndSixtyUnits) {
    CanvasController& canvas = Load(3, 1);
    // Build sets scoreText but not scoreTextRect, which the controller has filled in by the time
    // Load returns. The height of 40 differs from the icon's 300, so the icon must take it from
    // the text.
    canvas.scoreTextRect.Get()->SetAnchoredPosition({0, 40});
    auto iconX = [&] { return canvas.scoreIcon.Get()->GetComponent<engine::RectTransform>()->anchoredPosition(); };
    canvas.SetScoreText(7);
    EXPECT_EQ(canvas.scoreText.Get()->text, "7");
    const float narrow = canvas.scoreText.Get()->preferredWidth();
    EXPECT_FLOAT_EQ(iconX().x, -0.5F * narrow - 60);
    EXPECT_FLOAT_EQ(iconX().y, 40);
    canvas.SetScoreText(123456);
    const float wide = canvas.scoreText.Get()->preferredWidth();
    ASSERT_GT(wide, narrow) << "the default font measures the text";
    // Equals -0.5 * wide - 60, written as a shift from the first position. With widths of 20 and
    // 120, for example, the icon goes from -70 to -120, moving left by half of the added width.
    EXPECT_FLOAT_EQ(iconX().x, -0.5F * narrow - 60 - 0.5F * (wide - narrow));
}

}  // namespace
}  // namespace starhop

namespace starhop {
namespace {

TEST(LevelErrorLines, WordsWrapAtTheWidthAndTheLastLineTakesTheRest) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // At width 10, "aaaa bbbb" takes 9 characters and a third word would make 14, so it moves
    // down. The third line is the last allowed and keeps "eeee ffff gggg" whole at 14. A single
    // word longer than the width is not split but gets its own line, and empty text gives no lines
    // rather than one empty line.
    const Case cases[] = {
        {"", {}},
        {"short one", {"short one"}},
        {"aaaa bbbb cccc dddd", {"aaaa bbbb", "cccc dddd"}},
        {"aaaa bbbb cccc dddd eeee ffff gggg", {"aaaa bbbb", "cccc dddd", "eeee ffff gggg"}},
        {"averyveryverylongword next", {"averyveryverylongword", "next"}},
    };
    // The arguments after the text are the width in characters and the greatest number of lines.
    for (const Case& c : cases) EXPECT_EQ(CanvasController::WrapWords(c.text, 10, 3), c.lines) << c.text;
}

}  // namespace
}  // namespace starhop
