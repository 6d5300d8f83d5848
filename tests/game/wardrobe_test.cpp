// The wardrobe on the song list: the balance on the header, looks stepped round, bought with
// diamonds only when the balance pays, worn at once, and the back key closing the panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/player_prefs.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "progress/economy.h"
#include "progress/looks.h"
#include "progress/wallet.h"
#include "screens/list_song_controller.h"
#include "screens/scene_flow.h"
#include "screens/wardrobe_panel.h"
#include "tests/game/game_fixture.h"

namespace starhop {
namespace {

// Each list pairs a free look with one priced look. The tests' balances are chosen around the
// prices 120 and 250.
constexpr const char* kEconomy = R"({
  "skins": [{"id": "Classic", "name": "CLASSIC", "price": 0}, {"id": "Comet", "name": "COMET", "price": 120}],
  "worlds": [{"id": "Theme1", "name": "CITY DAY", "price": 0}, {"id": "Dune", "name": "SUNSET DUNES", "price": 250}]
})";

// Each test sets a balance through OpenWardrobe, which loads the song list and opens the panel. It
// then presses the panel's buttons and reads the results back from the labels, Looks and Wallet.
// The two raw pointers belong to the loaded scene, so every OpenWardrobe call has to look them up
// again.
class WardrobeTest : public testing::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the set-up would carry on with a half-built world.
        if (HasFatalFailure()) return;
        economy_ = std::make_shared<Economy>(ReadEconomy(kEconomy, "test economy"));
        auto content = RegisterGame({{0, "First Song", "first.bin", TypeSong::Default, "1#2.5#4", 0.5F, "", nullptr}});
        // The test keeps its own share of the same economy, because Looks needs it to say what is
        // owned and worn.
        content->economy = economy_;
        engine::Input::SetSource(&input_);
        engine::Screen::SetSize(1080, 1920);
    }
    // The balance is stored before the scene loads, so the header already shows it when the list
    // opens. An ASSERT here only leaves this helper, so callers check HasFatalFailure before they
    // touch panel_.
    void OpenWardrobe(int balance) {
        engine::PlayerPrefs::SetInt(Wallet::kBalanceKey, balance);
        engine::PlayerPrefs::SetInt("landau", 1);
        engine::SceneManager::LoadScene(kListSongScene);
        Seconds(0.5);
        list_ = engine::FindFirstObjectByType<ListSongController>();
        ASSERT_NE(list_, nullptr);
        list_->btnWardrobeClick();
        Frames(1);
        panel_ = list_->wardrobe.Get();
        ASSERT_NE(panel_, nullptr);
    }
    [[nodiscard]] std::string Header() const { return list_->txtDiamonds.Get()->text; }

    std::shared_ptr<Economy> economy_;
    engine::ScriptedInput input_;
    ListSongController* list_ = nullptr;
    WardrobePanel* panel_ = nullptr;
};

TEST_F(WardrobeTest, ALookIsBoughtOnlyWhenTheBalancePaysAndIsWornAtOnce) {
    struct Case {
        int balance;
        bool bought;
        int balanceAfter;
        const char* note;
    };
    // The cases sit on both sides of the price: 119 is one short of 120, 120 pays exactly and
    // leaves 0, and 500 leaves 500 - 120 = 380.
    for (const Case& c :
         {Case{0, false, 0, "Not enough diamonds: 120 more"}, Case{119, false, 119, "Not enough diamonds: 1 more"},
          Case{120, true, 0, ""}, Case{500, true, 380, ""}}) {
        // Without this, the Comet bought at balance 120 would still be owned and worn when the 500
        // case starts.
        engine::PlayerPrefs::DeleteAll();
        OpenWardrobe(c.balance);
        if (HasFatalFailure()) return;
        EXPECT_EQ(Header(), "\u25c6 " + std::to_string(c.balance));
        EXPECT_EQ(panel_->shownSkin(), "Classic");
        EXPECT_EQ(panel_->txtSkinAction.Get()->text, "WEARING");
        panel_->btnSkinNextClick();
        EXPECT_EQ(panel_->txtSkin.Get()->text, "COMET");
        EXPECT_EQ(panel_->txtSkinAction.Get()->text, "BUY \u25c6 120");
        panel_->btnSkinActionClick();
        EXPECT_EQ(Looks::Owns(*economy_, LookKind::Skin, "Comet"), c.bought) << c.balance;
        EXPECT_EQ(Looks::WornSkin(*economy_), c.bought ? "Comet" : "Classic") << c.balance;
        EXPECT_EQ(Wallet::Balance(), c.balanceAfter) << c.balance;
        EXPECT_EQ(Header(), "\u25c6 " + std::to_string(c.balanceAfter)) << "the header follows the purchase";
        EXPECT_EQ(panel_->txtBalance.Get()->text, "\u25c6 " + std::to_string(c.balanceAfter));
        EXPECT_EQ(panel_->txtNote.Get()->text, c.note) << c.balance;
        EXPECT_EQ(panel_->txtSkinAction.Get()->text, c.bought ? "WEARING" : "BUY \u25c6 120");
    }
}

TEST_F(WardrobeTest, WorldsBeginWithTheSongsOwnAndAnOwnedLookIsWornForNothing) {
    OpenWardrobe(1000);
    if (HasFatalFailure()) return;
    // The panel steps round a ring of three: AUTO, then CITY DAY and SUNSET DUNES in the economy's
    // order.
    EXPECT_EQ(panel_->shownWorld(), Looks::kAutoWorld);
    EXPECT_EQ(panel_->txtWorldAction.Get()->text, "WEARING");
    panel_->btnWorldNextClick();  // CITY DAY, free
    EXPECT_EQ(panel_->txtWorldAction.Get()->text, "WEAR");
    panel_->btnWorldActionClick();
    EXPECT_EQ(Looks::PickedWorld(*economy_), "Theme1");
    EXPECT_EQ(Wallet::Balance(), 1000);
    panel_->btnWorldPrevClick();  // round to AUTO
    panel_->btnWorldPrevClick();  // and back round the end to SUNSET DUNES
    EXPECT_EQ(panel_->shownWorld(), "Dune");
    panel_->btnWorldActionClick();
    EXPECT_EQ(Looks::PickedWorld(*economy_), "Dune");
    // 1000 - 250 = 750, so the free world worn before it cost nothing.
    EXPECT_EQ(Wallet::Balance(), 750);
    // One step past the last world comes back to AUTO, which can be worn again without a purchase.
    panel_->btnWorldNextClick();
    panel_->btnWorldActionClick();
    EXPECT_EQ(Looks::PickedWorld(*economy_), Looks::kAutoWorld);

    // The back key closes the wardrobe, not the song list.
    input_.Key(engine::Time::frameCount() + 1, engine::KeyCode::Escape);
    // The key press is scripted for the next frame, so frames must run before the panel can react
    // to it.
    Frames(3);
    EXPECT_FALSE(panel_->isOpen());
    EXPECT_FALSE(list_->isAskingToQuit());
}

}  // namespace
}  // namespace starhop
