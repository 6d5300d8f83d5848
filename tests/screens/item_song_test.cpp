/*
 * Checks a song entry built by ItemSong::Create and one attached to a bare object. Parts of the
 * entry are reached by child index, so the first test ties the accessors to their places in the
 * tree, the second drives the stars through a series of ranks, and the last asks an entry without
 * that tree for its parts.
 */
#include "screens/item_song.h"

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "tests/support/engine_test.h"

namespace starhop {
namespace {

class ItemSongTest : public EngineTest {
protected:
};

TEST_F(ItemSongTest, CreatedEntryHasTheLayoutTheScreensReachByPosition) {
    ItemSong& item = ItemSong::Create("Item", nullptr);
    const engine::Transform& root = item.transform();
    ASSERT_NE(item.PlayCaption(), nullptr);
    EXPECT_EQ(&item.PlayCaption()->gameObject(), &root.GetChild(2)->GetChild(1)->gameObject());
    EXPECT_EQ(&item.btnPlayGame.Get()->gameObject(), &root.GetChild(2)->gameObject());
    EXPECT_EQ(item.groupStar.Get(), &root.GetChild(3)->GetChild(2)->gameObject());
    for (int k = 0; k < ItemSong::kStarCount; ++k) {
        ASSERT_NE(item.LitStar(k), nullptr);
        EXPECT_EQ(item.LitStar(k), &root.GetChild(3)->GetChild(2)->GetChild(k)->GetChild(0)->gameObject());
    }
    EXPECT_TRUE(item.btnBgSong && item.btnPlayMusic && item.btnLike && item.txtName && item.txtScore &&
                item.txtViewVideo);
}

TEST_F(ItemSongTest, ShowRankLightsTheFirstStarsOnly) {
    ItemSong& item = ItemSong::Create("Item", nullptr);
    struct Case {
        int rank;
        int lit;
    };
    // One entry serves all cases, so going from rank 3 to rank 1 also proves that stars go out
    // again. Ranks out of range are clamped: 7 lights three stars, -1 none.
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{1, 1}, Case{7, 3}, Case{-1, 0}}) {
        item.ShowRank(c.rank);
        for (int k = 0; k < ItemSong::kStarCount; ++k) {
            EXPECT_EQ(item.LitStar(k)->activeSelf(), k < c.lit) << "rank " << c.rank << " star " << k;
        }
    }
}

TEST_F(ItemSongTest, EntryWithoutTheLayoutIsReportedNotCrashed) {
    engine::GameObject& bare = engine::GameObject::Create("Bare");
    auto& item = bare.AddComponent<ItemSong>();
    engine::LogCapture log;
    EXPECT_EQ(item.PlayCaption(), nullptr);
    EXPECT_EQ(item.LitStar(0), nullptr);
    // With no stars to light, the call has to return without touching anything.
    item.ShowRank(2);
    EXPECT_TRUE(log.Contains("ItemSong 'Bare': no play caption at child 2/1"));
}

}  // namespace
}  // namespace starhop
