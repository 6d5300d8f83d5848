// The settings panel on the song list as a player uses it: opened from the header, volumes
// dragged, tapped and stepped with the keys (applied to the previewed song and the effects,
// stored at once, clamped at the ends), the ring on the knob the arrow keys move, closed with
// Escape without quitting, the way to the calibration, and the volumes still there after a restart.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include <string>
#include <string_view>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/player_prefs.h"
#include "engine/quality_governor.h"
#include "engine/quality_settings.h"
#include "engine/rumble.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/ui_layout.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_slider.h"
#include "game/scene_registration.h"
#include "game/song_clips.h"
#include "level/haptics.h"
#include "level/sound_manager.h"
#include "progress/comfort_settings.h"
#include "screens/fps_display.h"
#include "screens/list_song_controller.h"
#include "screens/quality_choice.h"
#include "screens/scene_flow.h"
#include "screens/settings_panel.h"

namespace starhop {
namespace {

// Drives the settings panel with scripted taps, drags and keys while real frames run, then checks
// captions, stored preferences, and the sound, haptics and quality state behind them. OpenPanel
// loads the song list and sets list_ and root_, and the path helpers look up widgets below root_,
// so it has to run before them. Input is scheduled by frame number on input_ and takes effect only
// once Seconds has run past those frames. A restart is imitated by resetting PlayerPrefs, binding
// the same file again and calling OpenPanel once more.
class SettingsPanelFlow : public testing::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked here
        // before anything is built on a half-made world.
        if (HasFatalFailure()) return;
        RegisterGame({{0, "First Song", "first.bin", TypeSong::Default, "1#2#3", 0.5F, "", nullptr},
                      {1, "Second Song", "second.bin", TypeSong::Default, "1#2#3", 0.5F, "", nullptr}});
        engine::Input::SetSource(&input_);
        engine::Screen::SetSize(1080, 1920);
        engine::PlayerPrefs::SetInt("landau", 1);
    }
    void TearDown() override {
        // A quit request is held by Application, not by the scene. The quick-tap test ends with
        // one pending, and it must not carry over into the next test.
        engine::Application::ClearQuitRequest();
        GameWorldTest::TearDown();
    }

    // Opens the song list and its settings panel with a tap on the header's button.
    SettingsPanel& OpenPanel() {
        engine::SceneManager::LoadScene(kListSongScene);
        Seconds(0.5);
        // Looked up afresh on each call because loading the scene builds new objects. Pointers and
        // panel references taken before a second OpenPanel belong to the earlier scene and must
        // not be used after it.
        list_ = engine::FindFirstObjectByType<ListSongController>();
        EXPECT_NE(list_, nullptr);
        root_ = &list_->gameObject();
        TapAt(Center("Header/BtnSettings"));
        return *list_->settingsPanel.Get();
    }
    [[nodiscard]] engine::Rect RectOf(std::string_view path) const {
        engine::GameObject* widget = engine::FindWidget(*root_, path);
        EXPECT_NE(widget, nullptr) << path;
        // A path that matches nothing has already failed the test above. The empty rectangle lets
        // the helper return without dereferencing null.
        return widget != nullptr ? widget->GetComponent<engine::RectTransform>()->ScreenRect() : engine::Rect{};
    }
    [[nodiscard]] engine::Vector2 Center(std::string_view path) const { return RectOf(path).center(); }
    // The point `share` of the way along the slider at `path`, at its middle height.
    [[nodiscard]] engine::Vector2 Along(std::string_view path, float share) const {
        // A slider starting at x 100 and 400 wide gives x 200 for a share of 0.25. Share 0 is the
        // left edge and share 1 the right edge.
        const engine::Rect rect = RectOf(path);
        return {rect.x + rect.width * share, rect.y + rect.height * 0.5F};
    }
    void TapAt(engine::Vector2 at) {
        // Scheduled for the next frame, since the frame number must still lie ahead when input is
        // read. Three frames at 60 a second then cover the press and the release.
        input_.Tap(engine::Time::frameCount() + 1, at);
        Seconds(3.0 / 60);
    }
    void Drag(engine::Vector2 from, engine::Vector2 to) {
        // The press falls on frame `at`, the six moves on at + 1 to at + 6 and the release on at +
        // 7. That is eight frames, and nine are run. From x 0 to x 600 the moves land on 100, 200
        // and so on up to 600, so the pointer is exactly at `to` before it lets go.
        const std::int64_t at = engine::Time::frameCount() + 1;
        input_.Press(at, from);
        for (int i = 1; i <= 6; ++i) {
            const float t = static_cast<float>(i) / 6.0F;
            input_.Move(at + i, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        input_.Release(at + 7);
        Seconds(9.0 / 60);
    }
    [[nodiscard]] static const engine::AudioSource& Effect(SoundEffect effect) {
        // The enum value is the index into the sound manager's effects, so the order of the two
        // has to match.
        return *SoundManager::Instance()->effects[static_cast<std::size_t>(effect)].Get();
    }
    [[nodiscard]] std::string TextAt(std::string_view path) const {
        return engine::FindWidget(*root_, path)->GetComponent<engine::Text>()->text;
    }

    engine::ScriptedInput input_;
    ListSongController* list_ = nullptr;
    engine::GameObject* root_ = nullptr;
};

TEST_F(SettingsPanelFlow, TheFrameRateSwitchSaysWhatItIsAndIsKeptForTheLevels) {
    OpenPanel();
    EXPECT_EQ(TextAt("PanelSettings/Card/BtnFrameRate/Caption"), "OFF") << "a player never asked for it";
    TapAt(Center("PanelSettings/Card/BtnFrameRate"));
    EXPECT_EQ(TextAt("PanelSettings/Card/BtnFrameRate/Caption"), "ON");
    // A restart keeps it.
    engine::PlayerPrefs::Reset();
    // Binding the file again makes the next checks read what reached the disk, not a value left in
    // memory.
    ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
    EXPECT_TRUE(FPSDisplay::Shown());
    OpenPanel();
    EXPECT_EQ(TextAt("PanelSettings/Card/BtnFrameRate/Caption"), "ON");
    // The second tap goes the other way, so the switch is shown to turn off as well as on.
    TapAt(Center("PanelSettings/Card/BtnFrameRate"));
    EXPECT_FALSE(FPSDisplay::Shown());
}

TEST_F(SettingsPanelFlow, ComfortSwitchesAreStoredAtOnceAndTheBackKeyClosesTheirPanelFirst) {
    OpenPanel();
    TapAt(Center("PanelSettings/Card/BtnComfort"));
    ASSERT_TRUE(list_->settingsPanel.Get()->comfort.Get()->isOpen());
    const char* motion = "PanelSettings/PanelComfort/Card/BtnReducedMotion";
    const char* haptics = "PanelSettings/PanelComfort/Card/BtnHaptics";
    EXPECT_EQ(TextAt(std::string(motion) + "/Caption"), "OFF");
    EXPECT_EQ(TextAt(std::string(haptics) + "/Caption"), "ON") << "haptics are on until switched off";
    TapAt(Center(motion));
    TapAt(Center(haptics));
    EXPECT_EQ(TextAt(std::string(motion) + "/Caption"), "ON");
    EXPECT_EQ(TextAt(std::string(haptics) + "/Caption"), "OFF");
    EXPECT_TRUE(ComfortSettings::ReducedMotion());
    EXPECT_FALSE(ComfortSettings::Haptics());
    // The counters are zeroed right before each call, so pulses from earlier taps cannot be
    // mistaken for this one.
    Haptics::Reset();
    Haptics::MediumImpact();
    EXPECT_EQ(Haptics::pulses(), 0) << "switched off, a landing gives no pulse";
    engine::Rumble::ResetCount();
    Haptics::Rumble(1.0F, 0.7F, 350);
    EXPECT_EQ(engine::Rumble::played(), 0) << "nor does a crash rumble a controller";

    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
    Seconds(3.0 / 60);
    EXPECT_FALSE(list_->settingsPanel.Get()->comfort.Get()->isOpen());
    EXPECT_TRUE(list_->settingsPanel.Get()->isOpen()) << "one back key closes one panel";
    // This button lies on the settings panel, so reaching it again depends on that panel having
    // stayed open. The next tap then turns reduced motion back off.
    TapAt(Center("PanelSettings/Card/BtnComfort"));
    TapAt(Center(motion));
    EXPECT_FALSE(ComfortSettings::ReducedMotion());
}

TEST_F(SettingsPanelFlow, DraggedAndTappedVolumesApplyAtOnceAreStoredAndClamped) {
    SettingsPanel& panel = OpenPanel();
    ASSERT_TRUE(panel.isOpen());
    EXPECT_EQ(TextAt("PanelSettings/Card/TxtMusicValue"), "100%") << "never set: full volume";
    // A reference to the live source, so the volume read after the drag is the one being played,
    // not a copy from before it.
    const engine::AudioSource& preview = *SoundManager::Instance()->music.Get();
    ASSERT_TRUE(preview.isPlaying()) << "the selected song previews behind the panel";

    // A drag of the knob to a quarter turns the previewed song down as it goes and stores it.
    Drag(Center("PanelSettings/Card/SliderMusic/Knob"), Along("PanelSettings/Card/SliderMusic", 0.25F));
    // The fallback of -1 can never be a volume, so a key that was not stored fails here instead of
    // passing for a real level.
    EXPECT_NEAR(engine::PlayerPrefs::GetFloat("MusicVolume", -1), 0.25F, 0.01F);
    EXPECT_NEAR(preview.volume(), 0.25F, 0.01F);
    EXPECT_EQ(TextAt("PanelSettings/Card/TxtMusicValue"), "25%");

    // Dragged past the left end: silent, not below; letting go of the effects plays one at that level.
    Drag(Along("PanelSettings/Card/SliderEffects", 0.5F), {-200, Along("PanelSettings/Card/SliderEffects", 0).y});
    // Compared exactly, unlike the quarter above: x -200 lies off the screen to the left, and
    // clamping has to give precisely 0.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("EffectsVolume", -1), 0.0F);
    // The sample is started even at volume 0, so playing and volume are checked separately.
    EXPECT_TRUE(Effect(SoundEffect::Star).isPlaying());
    EXPECT_EQ(Effect(SoundEffect::Star).volume(), 0.0F);
    EXPECT_EQ(TextAt("PanelSettings/Card/TxtEffectsValue"), "0%");

    // A tap along the track sets that level; the arrow keys step the slider pressed last.
    TapAt(Along("PanelSettings/Card/SliderEffects", 0.6F));
    EXPECT_NEAR(SoundManager::EffectsVolume(), 0.6F, 0.01F);
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::RightArrow);
    Seconds(2.0 / 60);
    // One key step is 0.05, which takes 0.6 to 0.65. The Perfect source is checked too, because
    // the new level has to reach effects other than the Star sample.
    EXPECT_NEAR(SoundManager::EffectsVolume(), 0.65F, 0.01F);
    EXPECT_NEAR(Effect(SoundEffect::Perfect).volume(), 0.65F, 0.01F);
    EXPECT_NEAR(SoundManager::MusicVolume(), 0.25F, 0.01F) << "the music slider kept its value";
    EXPECT_NE(engine::SceneManager::GetActiveScene().name, kLevelScene) << "no press reached the list under the panel";
}

TEST_F(SettingsPanelFlow, TheRingMarksTheKnobTheArrowKeysMove) {
    // Reads root_ when called, so it can be defined before OpenPanel sets it. Testing
    // activeInHierarchy means a ring inside a closed panel counts as not shown, whatever its own
    // flag says.
    const auto ringShown = [this](std::string_view slider) {
        const std::string path = "PanelSettings/Card/" + std::string(slider) + "/Knob/FocusRing";
        const engine::GameObject* ring = engine::FindWidget(*root_, path);
        EXPECT_NE(ring, nullptr) << path;
        return ring != nullptr && ring->activeInHierarchy();
    };
    SettingsPanel& panel = OpenPanel();
    EXPECT_TRUE(ringShown("SliderMusic")) << "the keys move the music first";
    EXPECT_FALSE(ringShown("SliderEffects"));

    // One tap both sets the effects to 0.5 and moves the ring there, so the key step that follows
    // gives 0.55.
    TapAt(Along("PanelSettings/Card/SliderEffects", 0.5F));
    EXPECT_FALSE(ringShown("SliderMusic"));
    EXPECT_TRUE(ringShown("SliderEffects"));
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::RightArrow);
    Seconds(2.0 / 60);
    EXPECT_NEAR(SoundManager::EffectsVolume(), 0.55F, 0.01F) << "the ringed slider is the one that moved";

    // The scene is not reloaded here, so `panel` stays valid and the same panel is opened again.
    // Its focus was last on the effects and must go back to the music.
    panel.Close();
    TapAt(Center("Header/BtnSettings"));
    ASSERT_TRUE(panel.isOpen());
    EXPECT_TRUE(ringShown("SliderMusic")) << "opened again, the keys move the music again";
    EXPECT_FALSE(ringShown("SliderEffects"));
}

// Key taps as a window sees a quick one: pressed and let go within the frame, so down but not held.
class QuickKeyTaps final : public engine::InputSource {
public:
    // Wraps the other source without owning it, so `inner` has to outlive this object.
    explicit QuickKeyTaps(engine::InputSource& inner) : inner_(inner) {}
    void Poll(std::int64_t frame, engine::InputFrame& out) override {
        // The inner source fills the frame first, since its result is what gets changed. A key
        // that went down in this frame keeps its down flag and loses only its held flag, so code
        // that looks at held alone would miss the tap.
        inner_.Poll(frame, out);
        for (std::size_t k = 0; k < out.keysDown.size(); ++k) {
            if (out.keysDown[k]) out.keysHeld[k] = false;
        }
    }

private:
    engine::InputSource& inner_;
};

TEST_F(SettingsPanelFlow, EscapeClosesThePanelWithoutQuittingAndOnlyTheNextEscapeAsksToQuit) {
    SettingsPanel& panel = OpenPanel();
    ASSERT_TRUE(panel.isOpen());
    // The key goes down at `at` and up twenty frames later, and 22 frames are run to cover both.
    // The panel closes early in that time, leaving the list uncovered while the key is still held.
    const std::int64_t at = engine::Time::frameCount() + 1;
    input_.KeyDown(at, engine::KeyCode::Escape);
    input_.KeyUp(at + 20, engine::KeyCode::Escape);
    Seconds(22.0 / 60);
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(engine::Application::IsQuitRequested()) << "holding the key that closed the panel quits nothing";
    EXPECT_FALSE(list_->isAskingToQuit());
    // A fresh press is needed to get any further, and it only raises the question. The quit
    // request itself must still be unset.
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
    Seconds(2.0 / 60);
    EXPECT_TRUE(list_->isAskingToQuit());
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(SettingsPanelFlow, QuickTapsOfEscapeCloseThePanelThenAskThenQuit) {
    SettingsPanel& panel = OpenPanel();
    QuickKeyTaps quick(input_);
    // From here the game reads its keys through `quick`, while the test goes on scheduling them on
    // input_.
    engine::Input::SetSource(&quick);
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
    Seconds(2.0 / 60);
    // Both are checked after the same tap: the press that closes the panel must not also reach the
    // list and raise the question.
    EXPECT_FALSE(panel.isOpen());
    EXPECT_FALSE(list_->isAskingToQuit());
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
    Seconds(2.0 / 60);
    EXPECT_TRUE(list_->isAskingToQuit());
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
    Seconds(2.0 / 60);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(SettingsPanelFlow, CloseEnterAndTheTimingButtonLeaveThePanel) {
    SettingsPanel& panel = OpenPanel();
    // Aims at the label, not the button, so the press has to pass through the caption to the
    // button under it.
    TapAt(Center("PanelSettings/Card/BtnClose/Caption"));
    EXPECT_FALSE(panel.isOpen());
    TapAt(Center("Header/BtnSettings"));
    ASSERT_TRUE(panel.isOpen());
    // Enter presses the panel's Close, not the song list's Play under it.
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Return);
    // Longer than the second for which the loading overlay shows after Play, so a Play pressed by
    // mistake would have changed the scene by the time it is checked.
    Seconds(1.5);
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kListSongScene);
    TapAt(Center("Header/BtnSettings"));
    ASSERT_TRUE(panel.isOpen());
    TapAt(Center("PanelSettings/Card/BtnTiming"));
    Seconds(0.2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, kCalibrationScene);
}

// The quality button steps from following the device through each fixed level and back; each
// press is stored and applied at once, and a fixed level holds whatever the frames cost.
TEST_F(SettingsPanelFlow, TheQualityButtonFixesALevelOrLetsItFollowTheDevice) {
    OpenPanel();
    EXPECT_EQ(TextAt("PanelSettings/Card/BtnQuality/Caption"), "QUALITY: AUTO");
    TapAt(Center("PanelSettings/Card/BtnQuality"));
    EXPECT_EQ(TextAt("PanelSettings/Card/BtnQuality/Caption"), "QUALITY: FASTEST");
    // The first press leaves AUTO for level 0. The stored value, the level in force and the
    // governor's choice are read separately because each press has to update all three.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(QualityChoice::kKey), 0);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(engine::QualityGovernor::Choice(), 0);
    // Five more presses go from level 0 to level 5, the last fixed one, so the press after them
    // wraps round to AUTO.
    for (int level = 1; level <= 5; ++level) TapAt(Center("PanelSettings/Card/BtnQuality"));
    EXPECT_EQ(TextAt("PanelSettings/Card/BtnQuality/Caption"), "QUALITY: FANTASTIC");
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 5);
    TapAt(Center("PanelSettings/Card/BtnQuality"));
    EXPECT_EQ(TextAt("PanelSettings/Card/BtnQuality/Caption"), "QUALITY: AUTO");
    // AUTO is stored as -1, while the governor reports it as no choice at all. The level in force
    // is not checked here, since it is no longer fixed.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(QualityChoice::kKey), -1);
    EXPECT_EQ(engine::QualityGovernor::Choice(), std::nullopt);
}

TEST_F(SettingsPanelFlow, VolumesSurviveARestartThroughTheSettingsStore) {
    OpenPanel();
    // The two levels differ, so music and effects stored or read the wrong way round would show up
    // after the restart.
    TapAt(Along("PanelSettings/Card/SliderMusic", 0.3F));
    TapAt(Along("PanelSettings/Card/SliderEffects", 0.7F));
    // A restart: the store is closed and opened again from its file, the scenes built anew.
    engine::PlayerPrefs::Reset();
    ASSERT_TRUE(engine::PlayerPrefs::Bind(folder_ / "prefs.db"));
    SettingsPanel& panel = OpenPanel();
    // The sliders are read as well as the captions, so both the knobs and the text must have been
    // filled from the stored values when the panel was built and opened.
    EXPECT_NEAR(panel.volumes.Get()->musicSlider.Get()->value(), 0.3F, 0.01F);
    EXPECT_NEAR(panel.volumes.Get()->effectsSlider.Get()->value(), 0.7F, 0.01F);
    EXPECT_EQ(TextAt("PanelSettings/Card/TxtMusicValue"), "30%");
    EXPECT_EQ(TextAt("PanelSettings/Card/TxtEffectsValue"), "70%");
}

}  // namespace
}  // namespace starhop
