/*
 * Runs the song list controller inside a loaded scene and checks what the player would see, hear
 * and have stored. Open() fills a catalogue, stores the unlock kinds and loads the list scene,
 * whose builder is Build(); that builder wires the controller's public fields by hand and replaces
 * the rewarded video with two callbacks the fixture holds. The tests then press buttons or call
 * the click handlers, let frames pass, and read cards, music, preferences and the active scene.
 * Stored preferences and inScrollView_ have to be set before Open(), since building and starting
 * the list reads them.
 */
#include "screens/list_song_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/animator.h"
#include "engine/application.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_scroll_rect.h"
#include "level/auto_round.h"
#include "screens/player_progress_controller.h"
#include "screens/scene_flow.h"
#include "screens/timed_note.h"
#include "tests/screens/screens_fixture.h"

namespace starhop {
namespace {

// The song list in a scene "ListSong" beside an empty "MainGameTheme1", over a catalogue whose
// songs listed in `locked_` are of kind Ad. Rewarded videos are held until the test answers.
class ListSongTest : public testing::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The builder captures the fixture, so a scene load runs Build() again and list_ then
        // points at the new controller. The level scene has an empty builder: the tests need no
        // more than its name as the active scene.
        engine::SceneManager::Register(kListSongScene, 1, [this] { Build(); });
        engine::SceneManager::Register(kLevelScene, 2, [] {});
    }
    // A failing ASSERT leaves a test body early, before its own cleanup, so the input source and
    // the quit request are also reset here and cannot reach the next test.
    void TearDown() override {
        engine::Input::SetSource(nullptr);
        engine::Application::ClearQuitRequest();
        ScreensTest::TearDown();
    }

    // Loads a list of `songs` songs with predictable facts: song i is named "Song i" and has 90 +
    // i BPM, so song 3 reads 93. With storeKinds false the preferences hold no kinds yet, and the
    // list has to store them itself. The returned reference holds until the scene is loaded again
    // or left; after that, go through list_.
    ListSongController& Open(int songs, std::vector<int> locked = {}, bool storeKinds = true) {
        auto data = std::make_shared<DataSong>();
        for (int i = 0; i < songs; ++i) {
            Song song;
            song.id = i;
            song.s_Name = "Song " + std::to_string(i);
            song.bpm = static_cast<float>(90 + i);
            song.seconds = 100;
            song.difficulty = "Normal";
            song.typeSong =
                std::find(locked.begin(), locked.end(), i) != locked.end() ? TypeSong::Ad : TypeSong::Default;
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = song.s_Name;
            clip->channels = 2;
            clip->frequency = 44100;
            // The clip lasts 30 seconds while the song claims 100, so the "1:40" on a card can
            // come from the catalogue entry alone and not from the audio.
            clip->frames = 44100 * 30;
            song.audioClip = clip;
            data->songs.push_back(song);
        }
        Catalogue(0).dataSong = data;
        if (storeKinds) {
            for (int i = 0; i < songs; ++i)
                PlayerProgressController::setTypeMusic(i, data->songs[static_cast<std::size_t>(i)].typeSong);
            // Marks the kinds as stored. Without this flag the list treats the launch as the first
            // one and writes the catalogue's kinds over the preferences.
            PlayerProgressController::setFirtApp(1);
        }
        engine::SceneManager::LoadScene(kListSongScene);
        Frames(2);  // built at the end of the first frame, started in the second
        return *list_.Get();
    }

    // Builds the canvas, the content and the collaborators the controller expects, and assigns
    // them to its fields within the builder, before the controller starts in the following frame.
    void Build() {
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        auto& list = canvas.AddComponent<ListSongController>();
        // A handle and not a pointer, because the scene destroys the controller when another one
        // loads; the handle then tests false, which one test relies on.
        list_ = engine::Handle<ListSongController>(&list);
        engine::Transform* holder = &canvas.transform();
        engine::ScrollRect* scroll = nullptr;
        if (inScrollView_) {  // a 1080 x 1920 viewport
            engine::GameObject& view = engine::GameObject::Create("ScrollView", holder);
            view.AddComponent<engine::RectTransform>().sizeDelta = {1080, 1920};
            scroll = &view.AddComponent<engine::ScrollRect>();
            holder = &view.transform();
        }
        engine::GameObject& content = engine::GameObject::Create("Content", holder);
        auto& contentRect = content.AddComponent<engine::RectTransform>();
        // Both anchors sit at the top centre of the parent, so the content hangs from the top edge
        // and a card's y position is a negative distance below it.
        contentRect.anchorMin = contentRect.anchorMax = {0.5F, 1};
        if (scroll != nullptr) {
            scroll->content = engine::Handle<engine::RectTransform>(&contentRect);
            list.scroll = engine::Handle<engine::ScrollRect>(scroll);
        }
        // The order of these children matters: the header comes first, the sample stands where the
        // cards go, and the policy button comes last. The tests expect the list to remove the
        // sample and to keep the cards between the other two.
        engine::GameObject::Create("Header", &content.transform());
        ItemSong::Create("Sample", &content.transform());
        engine::GameObject& policy = engine::GameObject::Create("Policy", &content.transform());
        list.privacyPolicyButton = engine::Handle<engine::Button>(&policy.AddComponent<engine::Button>());
        list.content = engine::Handle<engine::GameObject>(&content);
        list.itemSong = engine::Prefab("ItemSong", [](engine::Transform* parent) -> engine::GameObject& {
            ItemSong& item = ItemSong::Create("ItemSong", parent);
            // Sprite() reads an Image from the button it is given, and the list sets pictures on
            // these two buttons, so the template adds an Image to both.
            item.btnBgSong.Get()->gameObject().AddComponent<engine::Image>();
            item.btnLike.Get()->gameObject().AddComponent<engine::Image>();
            return item.gameObject();
        });
        list.txtShowNameSong = engine::Handle<engine::Text>(
            &engine::GameObject::Create("Name", &canvas.transform()).AddComponent<engine::Text>());
        engine::GameObject& overlay = engine::GameObject::Create("Loading", &canvas.transform());
        overlay.SetActive(false);
        list.panelLoadding = engine::Handle<engine::GameObject>(&overlay);
        // One star object for each possible rank step; the previewed song's stored rank decides
        // how many of the three are active.
        for (int k = 0; k < 3; ++k)
            list.startHeader.emplace_back(&engine::GameObject::Create("Star", &canvas.transform()));
        list.spBtnPlay = "play";
        list.spBtnRewars = "rewards";
        list.spCD = "cd";
        list.spCdRewars = "cd-lock";
        list.spHeartLike = "heart-like";
        list.spHeartNolike = "heart-nolike";
        list.spBgSongChose = "bg";
        list.spBgSongVideo = "bg-video";
        list.policyURL = "https://starhop.example/privacy";
        engine::GameObject& note = engine::GameObject::Create("NoVideoNote", &canvas.transform());
        list.noVideoNote = engine::Handle<TimedNote>(&note.AddComponent<TimedNote>());
        // Hidden after its component is added, so that a test seeing the note shown knows the list
        // showed it.
        note.SetActive(false);
        engine::GameObject& quit = engine::GameObject::Create("PanelQuit", &canvas.transform());
        quit.SetActive(false);
        list.panelQuit = engine::Handle<engine::GameObject>(&quit);
        // Stands in for the video service: it counts the request and answers nothing. A test plays
        // the service by calling onWatched_ or onFailed_ when it likes, even after the scene has
        // gone, because the fixture owns both callbacks. A second request replaces the callbacks
        // of the first.
        list.requestRewardedVideo = [this](std::function<void()> watched, std::function<void()> failed) {
            ++videoRequests_;
            onWatched_ = std::move(watched);
            onFailed_ = std::move(failed);
        };
    }

    // Entries are numbered from 1, in step with the child positions below the header at 0, so song
    // 3 is entry 4. With a scroll view an entry exists just while its card is built, so ask for
    // cards that are in view.
    ItemSong& Entry(int song) {
        ItemSong* entry = list_.Get()->EntryAt(song + 1);
        EXPECT_NE(entry, nullptr) << "no entry for song " << song;
        return *entry;
    }
    // The spinning part sits on the preview button; isRound tells whether it is turning.
    static AutoRound& Disc(const ItemSong& entry) { return *entry.btnPlayMusic.Get()->GetComponent<AutoRound>(); }
    // The animator sits on the play button and is enabled while the card's song is previewed.
    static engine::Animator& Pulse(const ItemSong& entry) {
        return *entry.btnPlayGame.Get()->GetComponent<engine::Animator>();
    }
    // Gives the picture name, which the tests compare with the short names assigned in Build().
    static std::string Sprite(const engine::Handle<engine::Button>& button) {
        return button.Get()->GetComponent<engine::Image>()->sprite;
    }
    // The music source belongs to the sound manager and not to the list scene, so it can be read
    // whichever scene is active.
    static const engine::AudioSource& Music() { return *SoundManager::Instance()->music.Get(); }

    engine::Handle<ListSongController> list_;
    // Read by Build(), so a change takes effect at the next Open().
    bool inScrollView_ = false;
    int videoRequests_ = 0;
    std::function<void()> onWatched_;
    std::function<void()> onFailed_;
};

TEST_F(ListSongTest, TwentySongsGiveOneEntryEachInCatalogueOrderAndAListSizedToFit) {
    // Written before Open() because a card reads rank and score when it is filled in.
    engine::PlayerPrefs::SetInt("rank3", 2);
    engine::PlayerPrefs::SetInt("HigScore3", 41);
    ListSongController& list = Open(20, {5});
    const engine::Transform& content = list.content.Get()->transform();
    // One header, 20 cards and one policy button make 22; a sample left behind would make it 23.
    ASSERT_EQ(content.childCount(), 22) << "header, 20 entries, policy button; the sample is gone";
    EXPECT_EQ(content.GetChild(0)->gameObject().name(), "Header");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Entry(i).idsong, i);
    EXPECT_EQ(&content.GetChild(21)->gameObject(), &list.privacyPolicyButton.Get()->gameObject());
    const auto* rect = list.content.Get()->GetComponent<engine::RectTransform>();
    // The height is 265 units a card plus 862 for the rest: 20 × 265 + 862 = 6162.
    EXPECT_EQ(rect->sizeDelta, (engine::Vector2{1136, 6162}));
    EXPECT_EQ(rect->pivot, (engine::Vector2{0.5F, 1}));

    const ItemSong& open = Entry(3);
    EXPECT_EQ(open.txtName.Get()->text, "Song 3");
    EXPECT_EQ(open.txtScore.Get()->text, "41");
    // 100 seconds are written as 1:40, and 90 + 3 gives the 93 BPM.
    EXPECT_EQ(open.txtFacts.Get()->text, "1:40 \u00b7 93 BPM \u00b7 Normal");
    EXPECT_EQ(open.PlayCaption()->text, "Play");
    EXPECT_EQ(Sprite(open.btnPlayMusic), "cd");
    EXPECT_EQ(Sprite(open.btnPlayGame), "play");
    EXPECT_EQ(Sprite(open.btnBgSong), "bg");
    EXPECT_TRUE(open.groupStar.Get()->activeSelf());
    EXPECT_FALSE(open.txtViewVideo.Get()->activeSelf());
    // Stars are counted from 0, so rank 2 lights stars 0 and 1 and leaves star 2 dark.
    EXPECT_TRUE(open.LitStar(1)->activeSelf());
    EXPECT_FALSE(open.LitStar(2)->activeSelf());

    // A song of kind Ad differs in caption, three pictures and the lower part of the card, where
    // the video hint takes the place of the stars.
    const ItemSong& locked = Entry(5);
    EXPECT_EQ(locked.PlayCaption()->text, "Ad");
    EXPECT_EQ(Sprite(locked.btnPlayMusic), "cd-lock");
    EXPECT_EQ(Sprite(locked.btnPlayGame), "rewards");
    EXPECT_EQ(Sprite(locked.btnBgSong), "bg-video");
    EXPECT_FALSE(locked.groupStar.Get()->activeSelf());
    EXPECT_TRUE(locked.txtViewVideo.Get()->activeSelf());
}

TEST_F(ListSongTest, OpeningPreviewsTheSelectedSongAfterAThirdOfASecond) {
    PlayerProgressController::SetMusicPlay(4);
    engine::PlayerPrefs::SetInt("rank4", 2);
    ListSongController& list = Open(8);
    EXPECT_EQ(list.txtShowNameSong.Get()->text, "Song 4");
    // The two frames run by Open() are too early for the music although the header already names
    // the song; the remaining 0.3 seconds bring the preview.
    EXPECT_FALSE(Music().isPlaying());
    Seconds(0.3);
    EXPECT_TRUE(Music().isPlaying());
    EXPECT_TRUE(Music().loop());
    EXPECT_EQ(Music().clip()->name, "Song 4");
    EXPECT_TRUE(Disc(Entry(4)).isRound);
    EXPECT_TRUE(Pulse(Entry(4)).enabled());
    EXPECT_TRUE(list.startHeader[0].Get()->activeSelf());
    EXPECT_TRUE(list.startHeader[1].Get()->activeSelf());
    EXPECT_FALSE(list.startHeader[2].Get()->activeSelf());
    // Nothing was pressed, yet one click is reported: the preview at opening goes through the same
    // report as a press on the disc, and it does so once.
    EXPECT_EQ(ButtonClicks(), (std::vector<std::string>{"btnPlayMusicClick_idsong_4"}));
    // Counted like the entries, from 1: song 4 gives 5.
    EXPECT_EQ(list.indexOldRound, 5);
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 4) << "previewing does not select";
}

TEST_F(ListSongTest, PreviewingAnotherSongStopsTheFormerDiscAndAgainDoesNotRestart) {
    ListSongController& list = Open(10);
    Seconds(0.3);  // song 0 previewed
    // Calls the handler directly with the card, which is what a press on its disc amounts to,
    // without depending on the button's wiring.
    list.btnPlayMusicClick(Entry(2));
    Seconds(0.5);
    EXPECT_NE(Entry(2).btnPlayMusic.Get()->transform().localRotation(), engine::Quaternion::identity()) << "it spins";
    list.btnPlayMusicClick(Entry(7));
    EXPECT_FALSE(Disc(Entry(2)).isRound);
    EXPECT_FALSE(Pulse(Entry(2)).enabled());
    // Stopping also turns the disc back upright. The half second before made sure it had really
    // turned, otherwise this would hold without any reset.
    EXPECT_EQ(Entry(2).btnPlayMusic.Get()->transform().localRotation(), engine::Quaternion::identity());
    EXPECT_TRUE(Disc(Entry(7)).isRound);
    EXPECT_EQ(list.txtShowNameSong.Get()->text, "Song 7");
    Seconds(1);
    // No frame passes between this reading and the next, so the time has to be equal. A restart
    // would put it back near 0 instead of about one second.
    const float played = Music().time();
    list.btnPlayMusicClick(Entry(7));
    EXPECT_FLOAT_EQ(Music().time(), played) << "the music runs on";
    EXPECT_EQ(Music().clip()->name, "Song 7");
    EXPECT_TRUE(Disc(Entry(7)).isRound);
    EXPECT_TRUE(Pulse(Entry(7)).enabled());
}

TEST_F(ListSongTest, TheDiscOfALockedSongOnlyReportsThePress) {
    ListSongController& list = Open(4, {2});
    Seconds(0.3);
    list.btnPlayMusicClick(Entry(2));
    // The press is remembered in idSongPlay, while indexOldRound stays at 1, the entry of song 0
    // that is still playing. The two fields part company here, so they cannot be used for one
    // another.
    EXPECT_EQ(list.idSongPlay, 2);
    EXPECT_EQ(list.indexOldRound, 1);
    EXPECT_EQ(Music().clip()->name, "Song 0");
    EXPECT_FALSE(Disc(Entry(2)).isRound);
    EXPECT_TRUE(Disc(Entry(0)).isRound);
    EXPECT_EQ(ButtonClicks().back(), "btnPlayMusicClick_idsong_2");
}

TEST_F(ListSongTest, PlayOpensTheLevelOneSecondAfterTheLoadingOverlay) {
    ListSongController& list = Open(4);
    Seconds(0.3);
    // Clicks the button itself, so this also covers the wiring from the card to the controller.
    Entry(3).btnPlayGame.Get()->Click();
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 3);
    EXPECT_TRUE(list.panelLoadding.Get()->activeSelf());
    EXPECT_FALSE(Music().isPlaying()) << "the menu music stops";
    EXPECT_EQ(ButtonClicks().back(), "btnPlayClick");
    // The overlay stands for one second: 0.95 seconds after the press the list is still active,
    // and 0.1 seconds later the level is.
    Seconds(0.95);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "ListSong");
    Seconds(0.1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainGameTheme1");
}

TEST_F(ListSongTest, TheHeaderPlayButtonPlaysTheSongTheHeaderNames) {
    // Three songs compete here: 1 is stored as selected, 3 was previewed last and 2 was pressed
    // last but is locked. The header names 3, so its button has to play 3 and store it as the
    // selection.
    PlayerProgressController::SetMusicPlay(1);
    ListSongController& list = Open(4, {2});
    Seconds(0.5);
    list.btnPlayMusicClick(Entry(3));
    list.btnPlayMusicClick(Entry(2));  // locked: not previewed, the header keeps song 3
    ASSERT_EQ(list.txtShowNameSong.Get()->text, "Song 3");
    list.btnCenterClick();
    EXPECT_EQ(ButtonClicks().back(), "btnCenterClick");
    EXPECT_TRUE(list.panelLoadding.Get()->activeSelf());
    Seconds(1.05);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainGameTheme1");
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 3);
}

TEST_F(ListSongTest, TheHeaderPlayButtonOnALockedSelectedSongAsksForItsVideo) {
    PlayerProgressController::SetMusicPlay(2);
    ListSongController& list = Open(4, {2});
    list.btnCenterClick();
    ASSERT_EQ(videoRequests_, 1);
    EXPECT_FALSE(list.panelLoadding.Get()->activeSelf());
    // Watching unlocks the song without starting it, so a second press on the header button is
    // needed to open the level.
    onWatched_();
    EXPECT_EQ(PlayerProgressController::getTypeMusic(2), TypeSong::Default);
    list.btnCenterClick();
    Seconds(1.05);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainGameTheme1");
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 2);
}

TEST_F(ListSongTest, OpenedBeforeTheKindsWereStoredTheListStoresThemFirst) {
    // With storeKinds false, the list has to write the kinds before it fills the cards; otherwise
    // the card of song 2 could not read "Ad".
    ListSongController& list = Open(3, {2}, false);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("firtApp"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("typeSong2"), "Ad");
    EXPECT_EQ(Entry(2).PlayCaption()->text, "Ad");
    EXPECT_EQ(list.idSongPlay, 0);
}

TEST_F(ListSongTest, ALockedSongUnlocksOnlyWhenTheVideoIsWatched) {
    engine::LogCapture log;
    ListSongController& list = Open(4, {1});
    // The card's background asks for the video just as its play button does further down.
    Entry(1).btnBgSong.Get()->Click();
    ASSERT_EQ(videoRequests_, 1);
    EXPECT_FALSE(list.panelLoadding.Get()->activeSelf());
    // A failed video is logged and leaves both the stored kind and the card as they were, so the
    // song can be asked for again.
    onFailed_();
    EXPECT_TRUE(log.Contains("onCompleteFailed"));
    EXPECT_EQ(PlayerProgressController::getTypeMusic(1), TypeSong::Ad);
    EXPECT_EQ(Entry(1).PlayCaption()->text, "Ad");

    Entry(1).btnPlayGame.Get()->Click();
    ASSERT_EQ(videoRequests_, 2);
    // The answer also refreshes the card in place: caption, pictures and stars change without the
    // list being opened again.
    onWatched_();
    EXPECT_EQ(PlayerProgressController::getTypeMusic(1), TypeSong::Default);
    EXPECT_EQ(Entry(1).PlayCaption()->text, "Play");
    EXPECT_EQ(Sprite(Entry(1).btnBgSong), "bg");
    EXPECT_EQ(Sprite(Entry(1).btnPlayGame), "play");
    EXPECT_TRUE(Entry(1).groupStar.Get()->activeSelf());

    Entry(1).btnPlayGame.Get()->Click();
    EXPECT_EQ(videoRequests_, 2) << "an unlocked song plays";
    Seconds(1.05);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainGameTheme1");
    EXPECT_EQ(PlayerProgressController::MusicPlay(), 1);
}

TEST_F(ListSongTest, WithNoVideoToShowTheSongStaysLockedAndThePlayerIsTold) {
    bool available = false;
    ListSongController& list = Open(4, {1});
    // Assigned after Open() and holding `available` by reference, so the list has to ask at each
    // press; flipping the variable below then changes the outcome.
    list.rewardedVideoAvailable = [&available] { return available; };
    const TimedNote& note = *list.noVideoNote.Get();
    Entry(1).btnPlayGame.Get()->Click();
    EXPECT_EQ(videoRequests_, 0) << "no request that no answer would ever come to";
    EXPECT_TRUE(note.shown());
    EXPECT_EQ(PlayerProgressController::getTypeMusic(1), TypeSong::Ad);
    // The note's own duration is read rather than repeated here, with a tenth of a second to
    // spare, so changing the duration does not break the test.
    Seconds(note.seconds + 0.1F);
    EXPECT_FALSE(note.shown()) << "the note goes by itself";

    available = true;  // a video that then fails tells the player too
    Entry(1).btnPlayGame.Get()->Click();
    ASSERT_EQ(videoRequests_, 1);
    // While the request is pending the note stays hidden; it is the failure that brings it up.
    EXPECT_FALSE(note.shown());
    onFailed_();
    EXPECT_TRUE(note.shown());
    EXPECT_EQ(PlayerProgressController::getTypeMusic(1), TypeSong::Ad);
}

TEST_F(ListSongTest, TheVideoUnlocksTheSongItWasAskedForEvenAfterAnotherPress) {
    ListSongController& list = Open(4, {1, 3});
    Entry(1).btnPlayGame.Get()->Click();
    // This press moves idSongPlay from 1 to 3 while the video is pending. The answer therefore has
    // to carry the song it was asked for; reading idSongPlay on arrival would unlock song 3.
    list.btnPlayMusicClick(Entry(3));  // before the answer
    ASSERT_EQ(list.idSongPlay, 3);
    onWatched_();
    EXPECT_EQ(PlayerProgressController::getTypeMusic(1), TypeSong::Default);
    EXPECT_EQ(PlayerProgressController::getTypeMusic(3), TypeSong::Ad);
}

TEST_F(ListSongTest, AVideoWatchedAfterTheListClosedStillUnlocksTheSong) {
    Open(4, {1});
    Entry(1).btnPlayGame.Get()->Click();
    engine::SceneManager::LoadScene(kLevelScene);
    // The change of scene needs a frame to finish. The handle check that follows proves the
    // controller is gone before the answer arrives.
    Frames(1);
    ASSERT_FALSE(list_);
    // The reward has to reach the stored preferences without touching the destroyed controller or
    // its cards.
    onWatched_();
    EXPECT_EQ(PlayerProgressController::getTypeMusic(1), TypeSong::Default);
}

TEST_F(ListSongTest, LikeTogglesTheStoredFlagAndShowsThePictureOfTheFormerValue) {
    ListSongController& list = Open(3);
    list.btnLikeClick(Entry(2));
    EXPECT_TRUE(PlayerProgressController::getLikeMusic(2));
    // The pictures are crossed with respect to their names: a liked song shows "heart-nolike" and
    // an unliked one "heart-like". Keep this in mind before swapping either field.
    EXPECT_EQ(Sprite(Entry(2).btnLike), "heart-nolike");
    list.btnLikeClick(Entry(2));
    EXPECT_FALSE(PlayerProgressController::getLikeMusic(2));
    // The default of -1 tells a stored 0 from a key that was never written: unliking stores 0 and
    // does not delete the key.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Like2", -1), 0);
    EXPECT_EQ(Sprite(Entry(2).btnLike), "heart-like");
}

TEST_F(ListSongTest, EveryHeartShowsTheStoredFlagAndAPressTurnsItOver) {
    PlayerProgressController::setLikeMusic(1, 1);
    PlayerProgressController::setLikeMusic(2, 5);  // any value above 0 is liked
    ListSongController& list = Open(3);
    EXPECT_EQ(Sprite(Entry(0).btnLike), "heart-like");
    EXPECT_EQ(Sprite(Entry(1).btnLike), "heart-nolike");
    EXPECT_EQ(Sprite(Entry(2).btnLike), "heart-nolike");
    list.btnLikeClick(Entry(1));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Like1", -1), 0) << "the press turns the stored flag over";
    EXPECT_EQ(Sprite(Entry(1).btnLike), "heart-like");
    // Rebuilding the cards reads the preferences again, so the hearts have to agree with what the
    // press stored.
    list.ReloadListSong();
    Frames(1);
    EXPECT_EQ(Sprite(Entry(1).btnLike), "heart-like");
    EXPECT_EQ(Sprite(Entry(2).btnLike), "heart-nolike");
}

TEST_F(ListSongTest, TheBackKeyAsksBeforeQuitting) {
    enum class Then { BackKeyAgain, Quit, Stay };
    // Each round opens the list afresh and takes another way out of the question: the back key
    // again, the quit button or the stay button.
    for (const Then then : {Then::BackKeyAgain, Then::Quit, Then::Stay}) {
        engine::ScriptedInput input;
        engine::Input::SetSource(&input);
        ListSongController& list = Open(2);
        Frames(5);
        // Scripted keys are bound to frame numbers. The key is set for the next frame, and the two
        // frames run afterwards cover it.
        input.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
        Frames(2);
        EXPECT_FALSE(engine::Application::IsQuitRequested());
        ASSERT_TRUE(list.isAskingToQuit());
        if (then == Then::BackKeyAgain) input.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
        if (then == Then::Quit) list.btnQuitClick();
        if (then == Then::Stay) list.btnStayClick();
        Frames(2);
        EXPECT_EQ(engine::Application::IsQuitRequested(), then != Then::Stay) << static_cast<int>(then);
        if (then == Then::Stay) {
            EXPECT_FALSE(list.isAskingToQuit());
            // After staying, the question starts over: the next back key has to open it again and
            // not count as the second press.
            input.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
            Frames(2);
            EXPECT_TRUE(list.isAskingToQuit()) << "asked again, not quit";
            EXPECT_FALSE(engine::Application::IsQuitRequested());
        }
        // The request would otherwise outlast the round and fail the next one's first check. The
        // source is detached as well, because `input` is destroyed at the end of the loop body.
        engine::Application::ClearQuitRequest();
        engine::Input::SetSource(nullptr);
    }
}

TEST_F(ListSongTest, ASelectedSongOutsideTheCatalogueIsNotPreviewed) {
    // With three songs the valid numbers are 0 to 2. Number 9 must leave the header empty and the
    // music silent, and the log must say why.
    PlayerProgressController::SetMusicPlay(9);
    engine::LogCapture log;
    ListSongController& list = Open(3);
    Seconds(0.5);
    EXPECT_TRUE(log.Contains("ListSongController: the selected song 9 has no entry in the list; nothing is previewed"));
    EXPECT_EQ(list.txtShowNameSong.Get()->text, "");
    EXPECT_FALSE(Music().isPlaying());
}

TEST_F(ListSongTest, ThePrivacyPolicyButtonOpensTheAddressAsOneArgument) {
    const auto opener = folder_ / "opener";
    const auto record = folder_ / "args";
    // The opener is a shell script that records the number of its arguments and then one argument
    // per line. It writes to a temporary name and renames it, so the waiting loop cannot pick up a
    // half-written record.
    ASSERT_TRUE(engine::WriteFileAtomic(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.string() +
                                                    ".tmp\" && mv \"" + record.string() + ".tmp\" \"" +
                                                    record.string() + "\"\n"));
    // The script is started as a program, so its owner needs the right to execute it.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    engine::Application::SetUrlOpener(opener.string());
    ListSongController& list = Open(2);
    list.privacyPolicyButton.Get()->Click();
    engine::Application::SetUrlOpener("xdg-open");
    std::string args;
    // The opener runs as a separate process, so its record is polled for: 500 tries of 10
    // milliseconds, at most about five seconds.
    for (int i = 0; i < 500 && !engine::ReadFile(record, args); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The leading 1 is the argument count; an address split by a shell would give a higher one.
    EXPECT_EQ(args, "1\nhttps://starhop.example/privacy\n");
}

// In a scroll view only the cards in view and one beyond each edge exist, in catalogue order
// between the header and the policy button, each at its song's place; the previewed song's disc
// spins on whichever card shows it, also one built after scrolling away and back.
TEST_F(ListSongTest, AScrollViewBuildsOnlyTheCardsInViewAndTheyFollowTheScrolling) {
    // Has to come before Open(), which runs Build().
    inScrollView_ = true;
    ListSongController& list = Open(600);
    const auto shown = [&] {
        std::vector<int> songs;
        for (const auto& entry : list.BuiltEntries()) songs.push_back(entry.Get()->idsong);
        return songs;
    };
    // Cards 0..7 reach into the 1920 units below the top (cards start 15 units down, 265 apart).
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(list.content.Get()->GetComponent<engine::RectTransform>()->sizeDelta.y, 265.0F * 600 + 862);
    Seconds(0.3);  // the selected song 0 is previewed
    EXPECT_TRUE(Disc(Entry(0)).isRound);

    ItemSong* far = list.ShowEntry(300);
    ASSERT_NE(far, nullptr);
    Frames(1);  // cards that left the view go at the frame's end
    const std::vector<int> songs = shown();
    ASSERT_FALSE(songs.empty());
    // At the top eight cards are in view; away from it a spare is kept on both sides, so ten is
    // the limit.
    EXPECT_LE(songs.size(), 10U);
    EXPECT_LE(songs.front(), 300);
    EXPECT_GE(songs.back(), 300);
    // Entry 1 belongs to song 0, whose card went when the view moved. Asking for it gives null,
    // not a new card.
    EXPECT_EQ(list.EntryAt(1), nullptr);
    const engine::Transform& content = list.content.Get()->transform();
    ASSERT_EQ(content.childCount(), static_cast<int>(songs.size()) + 2) << "header, the cards, policy button";
    for (std::size_t k = 0; k < songs.size(); ++k) {
        // Child 0 is the header, so the k-th built card is child k + 1.
        const ItemSong* card = content.GetChild(static_cast<int>(k) + 1)->gameObject().GetComponent<ItemSong>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->idsong, songs[k]);
        // The position follows from the song number and not from the place among the built cards:
        // song 300 lies at -(15 + 265 × 300) = -79515.
        EXPECT_EQ(card->GetComponent<engine::RectTransform>()->anchoredPosition().y,
                  -(15.0F + 265.0F * static_cast<float>(songs[k])));
        // Song 0 is the one being previewed and has no card now, so no disc may spin. A card
        // reused from it with its state left on would show here.
        EXPECT_FALSE(Disc(*card).isRound);
    }
    EXPECT_EQ(&content.GetChild(content.childCount() - 1)->gameObject(), &list.privacyPolicyButton.Get()->gameObject());

    // Back to the top, which builds song 0 a new card while its music has gone on playing.
    list.scroll.Get()->SetOffset(0);
    Frames(1);
    EXPECT_EQ(shown().front(), 0);
    EXPECT_TRUE(Disc(Entry(0)).isRound) << "the previewed song's new card spins";
    EXPECT_TRUE(Music().isPlaying());
}

}  // namespace
}  // namespace starhop
